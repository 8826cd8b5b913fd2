// Seeker's entry point: the command line, the choice of backend (a terminal,
// or a key script for runs without one), and the end of the run.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "frame/startup.h"
#include "options/settings.h"
#include "output/labeltemplates.h"
#include "output/pagelayout.h"
#include "platform/dblock.h"
#include "platform/drives.h"
#include "platform/failure.h"
#include "platform/keyboard.h"
#include "platform/keyscript.h"
#include "platform/outputmodule.h"
#include "platform/printer.h"
#include "platform/sample.h"
#include "platform/terminal.h"
#include "platform/textoutput.h"

namespace fs = std::filesystem;
using namespace seeker;

namespace {

// Reads the command line, prepares the platform and runs the program through StartUp until it
// returns or a ProgramEnd brings back the exit status. Drives, printer and backend are set up
// before StartUp, and the colour setting comes after the backend because it asks whether that has
// colours. Input comes from a key script with --keys and from a terminal otherwise. Unusable
// options or scripts end with status 2 before StartUp is reached.
std::string ReadAll(std::istream& in) {
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Seeker: find companies in a directory of manufacturers, keep them as sets, "
               "and put them out to the screen, a printer, labels or an export file."};
  std::string keysFile;
  std::string dumpDir = ".";
  std::string screenPath;
  bool mono = false;
  std::vector<std::string> drives;
  std::string printer;
  bool printerGiven = false;
  std::string labelSheet;
  bool listSheets = false;
  app.set_version_flag("--version", std::string("seeker ") + SEEKER_VERSION);
  // One line an option, as in the README's table of the command line.
  app.get_formatter()->column_width(22);
  app.add_option("--drive", drives, "Map drive letter X to directory DIR (repeatable)")->option_text("X=DIR");
  auto* printerOption =
      app.add_option("--printer", printer, "LPT1: append to FILE, pipe to '|COMMAND', or cups:QUEUE")->option_text("FILE");
  app.add_option("--label-sheet", labelSheet, "Labels printed to a PDF file go on this sheet")->option_text("NAME");
  app.add_flag("--label-sheets", listSheets, "List the label sheets known, one a line, and end");
  app.add_flag("--mono", mono, "Start in the monochrome scheme");
  app.add_option("--keys", keysFile, "Run without a terminal, typing a key script (- for stdin)")->option_text("FILE");
  app.add_option("--dump-dir", dumpDir, "Where <Dump NAME> of a key script writes its screens")
      ->check(CLI::ExistingDirectory)
      ->option_text("DIR");
  app.add_option("--screen", screenPath, "At the end of a key-script run, write PATH and PATH.attr")
      ->option_text("PATH");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // --help and --version end here with 0; a wrong option with 2.
    return app.exit(e) == 0 ? 0 : 2;
  }
  printerGiven = printerOption->count() > 0;
  if (printerGiven) SetPrinter(printer);
  // The sheets of the host's label template files join the built-in ones; a
  // file that cannot be read is said in one line and left out. Sheets serve
  // only printouts drawn as PDF, so the files (over a thousand templates)
  // are read only for such a printer or when a sheet is asked for by name:
  // every other start stays as quick as it was.
  TemplateSheets templates;
  if (listSheets || !labelSheet.empty() || PrinterDraws()) {
    templates = LoadTemplateSheets();
    for (const std::string& line : templates.skipped) std::cerr << line << "\n";
  }
  if (listSheets) {
    for (const LabelSheet& sheet : LabelSheets()) std::cout << LabelSheetLine(sheet) << "\n";
    if (templates.leftOut > 0) std::cout << LeftOutLine(templates.leftOut) << "\n";
    return 0;
  }
  if (!labelSheet.empty()) {
    const LabelSheet* sheet = FindLabelSheet(labelSheet);
    if (!sheet) {
      std::cerr << "seeker: unknown label sheet \"" << labelSheet << "\"; the sheets are:\n";
      for (const LabelSheet& known : LabelSheets()) std::cerr << "  " << known.name << "\n";
      return 2;
    }
    SetDefaultLabelSheet(static_cast<int>(sheet - LabelSheets().data()) + 2);
  }

  bool sampleMapped = false;
  for (const auto& d : drives) {
    if (d.size() < 3 || d[1] != '=' || !std::isalpha(static_cast<unsigned char>(d[0]))) {
      std::cerr << "seeker: --drive needs the form X=DIR, not \"" << d << "\"\n";
      return 2;
    }
    fs::path dir = d.substr(2);
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
      std::cerr << "seeker: --drive " << d[0] << ": \"" << dir.string() << "\" is not a directory\n";
      return 2;
    }
    SetDrive(d[0], fs::absolute(dir));
    if (std::toupper(static_cast<unsigned char>(d[0])) == 'D') sampleMapped = true;
  }
  // An installed sample that cannot be written is used through the user's
  // own copy; what was done is said on the console before the first screen.
  if (!sampleMapped) {
    if (auto sample = DriveDirectory('D')) {
      SampleChoice choice = ChooseSampleDrive(*sample, UserDataDirectory());
      SetDrive('D', choice.dir);
      for (const auto& line : choice.notices) std::cerr << line << "\n";
    }
  }

  bool noColour = mono || std::getenv("NO_COLOR") != nullptr;
  if (!keysFile.empty()) {
    std::string script;
    if (keysFile == "-") {
      script = ReadAll(std::cin);
    } else {
      std::ifstream in(keysFile, std::ios::binary);
      if (!in) {
        std::cerr << "seeker: cannot read the key script \"" << keysFile << "\"\n";
        return 2;
      }
      script = ReadAll(in);
    }
    try {
      InstallBackend(std::make_unique<ScriptBackend>(ParseKeyScript(script), fs::path(dumpDir), !noColour));
    } catch (const ScriptError& e) {
      std::cerr << "seeker: key script \"" << keysFile << "\": " << e.what() << "\n";
      return 2;
    }
  } else {
    std::string why;
    auto backend = CreateTerminalBackend(&why);
    if (!backend) {
      std::cerr << "seeker: " << why << "\n";
      return 2;
    }
    InstallBackend(std::move(backend));
  }

  Platform& sys = System();
  if (noColour || !sys.backend->HasColours()) sys.bios.equipment |= 0x30;

  int status = 0;
  bool onErrorScreen = false;
  std::string consoleMessage;
  try {
    StartUp();
  } catch (const ProgramEnd& end) {
    status = end.status;
    onErrorScreen = end.onErrorScreen;
    consoleMessage = end.message;
  } catch (const Failure& f) {
    // Every failure has a handler; one that escapes them ends the run.
    sys.backend->Finish(false);
    std::cerr << "seeker: unhandled error " << f.error << " at " << f.location << "\n";
    return 1;
  }
  if (!consoleMessage.empty()) {
    // A run refused before it began writes nothing, not even its screen.
    sys.backend->Finish(false);
    std::cerr << consoleMessage << "\n";
    return status;
  }
  try {
    if (!screenPath.empty()) WriteScreenDump(sys.page, screenPath, screenPath + ".attr");
  } catch (const std::exception& e) {
    std::cerr << "seeker: " << e.what() << "\n";
    status = status == 0 ? 2 : status;
  }
  sys.backend->Present();
  sys.backend->Finish(onErrorScreen);
  // Where the run's saves went, one line a file, once the terminal is back.
  for (const auto& written : FilesWritten()) std::cerr << "seeker: wrote " << ShownHostName(written) << "\n";
  // A run that went on without its database lock says so once the terminal is back.
  if (const std::string notice = DatabaseLockNotice(); !notice.empty()) std::cerr << notice << "\n";
  // A printout or workbook refused for want of the output module says why.
  if (const std::string notice = OutputModuleNotice(); !notice.empty()) std::cerr << notice << "\n";
  return status;
}
