// seeker-shot: renders screen dumps of key-script runs (NAME.txt and
// NAME.attr) to PNG pictures in the program's colours.
#include <CLI/CLI.hpp>
#include <iostream>

#include "tools/shot/render.h"

// Parses the options, then runs ReadDump, RenderDump and WritePng as one nested call, so writing
// starts only after the dump has been read and drawn. An exception from any of the three is
// printed to standard error and gives exit status 1.
int main(int argc, char** argv) {
  CLI::App app{"Renders a Seeker screen dump (NAME.txt and NAME.attr) to a PNG picture."};
  app.set_version_flag("--version", std::string("seeker-shot ") + SEEKER_VERSION);
  std::string dump, out, font = SEEKER_FONT;
  int size = 16;
  app.add_option("dump", dump, "the dump without its ending: NAME for NAME.txt and NAME.attr")->required();
  app.add_option("png", out, "the picture to write")->required();
  app.add_option("--font", font, "monospace TrueType font")->check(CLI::ExistingFile);
  app.add_option("--size", size, "font size in pixels")->check(CLI::Range(6, 64));
  // The macro returns from main itself after help, version or a bad option.
  CLI11_PARSE(app, argc, argv);
  try {
    seeker::shot::WritePng(seeker::shot::RenderDump(seeker::shot::ReadDump(dump), font, size), out);
  } catch (const std::exception& e) {
    std::cerr << "seeker-shot: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
