// Test helper: runs the real program on a key script in a scratch directory
// and gives back its exit status and screen dumps.
#pragma once

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/scratch.h"

namespace seeker::testing {

// Columns c to c + n - 1 (from 1) of a UTF-8 screen line, one character a column.
inline std::string Utf8Columns(const std::string& line, int c, int n) {
  std::string out;
  int col = 1;
  for (size_t i = 0; i < line.size();) {
    size_t len = 1;
    auto b = static_cast<unsigned char>(line[i]);
    if (b >= 0xF0) len = 4; else if (b >= 0xE0) len = 3; else if (b >= 0xC0) len = 2;
    if (col >= c && col < c + n) out += line.substr(i, len);
    i += len;
    ++col;
  }
  return out;
}

struct Screen {
  std::vector<std::string> text;  // 25 lines of 80 characters (UTF-8)
  std::vector<std::string> attr;  // 25 lines of 160 hex digits
  // The text of row r (from 1), columns c to c + n - 1 (from 1), as UTF-8.
  std::string At(int r, int c, int n) const {
    return Utf8Columns(text.at(static_cast<size_t>(r - 1)), c, n);
  }
  int AttrAt(int r, int c) const {
    return std::stoi(attr.at(static_cast<size_t>(r - 1)).substr(static_cast<size_t>((c - 1) * 2), 2), nullptr, 16);
  }
  std::string Dump() const {
    std::string out;
    for (const auto& l : text) out += l + "\n";
    return out;
  }
};

inline std::vector<std::string> ReadLines(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

struct Run {
  int status = -1;
  std::filesystem::path dir;  // the scratch working directory (drive C:)
  std::string stderrText;
  Screen screen(const std::string& name) const {
    return Screen{ReadLines(dir / (name + ".txt")), ReadLines(dir / (name + ".attr"))};
  }
  Screen last() const { return Screen{ReadLines(dir / "last"), ReadLines(dir / "last.attr")}; }
};

// Keys typed n times.
inline std::string Repeat(const std::string& key, int n) {
  std::string keys;
  for (int i = 0; i < n; ++i) keys += key;
  return keys;
}
// Keys that choose item n of the open list (the field menu, the Sets menu,
// a question's menu).
inline std::string Item(int n) { return "<Home>" + Repeat("<Down>", n - 1) + "<Enter>"; }
// Whether the screen shows the text anywhere.
inline bool Shows(const Screen& s, const std::string& text) { return s.Dump().find(text) != std::string::npos; }

inline std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    if (c == '\'') q += "'\\''"; else q += c;
  }
  return q + "'";
}

// Builds the small database of the end-to-end tests, 300 companies of seed
// 1, into `out` in place of what was there; whether it was built.
inline bool BuildSmallSample(const std::filesystem::path& out) {
  std::filesystem::remove_all(out);
  const std::string cmd =
      Quote(SEEKER_BUILDER) + " --sample 300 --seed 1 --out " + Quote(out.string()) + " > /dev/null 2>&1";
  return std::system(cmd.c_str()) == 0 && std::filesystem::exists(out / "DIRDAT.WJP");
}

// The names in the directory that are not the database's own (DIRDAT.*),
// sorted: the set lists and output files a run left on its drive.
inline std::vector<std::string> NonDatabaseFiles(const std::filesystem::path& drive) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(drive)) {
    const std::string n = e.path().filename().string();
    if (n.rfind("DIRDAT.", 0) != 0) names.push_back(n);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A set list that fills the hit list: 32000 hits in 106 sets of records 1
// to 300 and one of records 1 to 200; it takes a while to save.
inline void WriteFullSetList(const std::filesystem::path& p) {
  std::ofstream big(p, std::ios::binary);
  big << "!@#DIRDAT 107 \r\n 32000 \r\n 11 \r\n";
  int next = 1;
  for (int k = 1; k <= 107; ++k) {
    const int size = k <= 106 ? 300 : 200;
    next += size;
    big << " " << size << " \r\n\"PART " << k << "\"\r\n " << next << " \r\n";
  }
  for (int k = 1; k <= 107; ++k)
    for (int r = 1; r <= (k <= 106 ? 300 : 200); ++r) big << " " << r << " \r\n";
}

// A private copy of the bundled sample database, named after `name`, so that
// runs in parallel never share one database (a Seeker refuses a database
// another one holds); removed when the test process ends. Empty when this
// build has no sample.
inline std::filesystem::path CopyOfSample(const std::string& name) {
  namespace fs = std::filesystem;
  const fs::path sample(SEEKER_SAMPLE_DIR);
  if (!fs::exists(sample / "DIRDAT.WJP")) return {};
  const fs::path copy = fs::temp_directory_path() / ("seeker-sample-" + name + "-" + std::to_string(::getpid()));
  fs::remove_all(copy);
  fs::copy(sample, copy, fs::copy_options::recursive);
  RemoveAtExit(copy);
  return copy;
}

// A private copy of a sample of 15,000 companies of seed 1 (the bundled
// sample's default), for tests that count on its sets; the sanitizer build
// bundles a smaller sample. Built once a test process.
inline std::filesystem::path CopyOfFullSample(const std::string& name) {
  namespace fs = std::filesystem;
  static const fs::path built = [] {
    const fs::path d = fs::temp_directory_path() / ("seeker-full-sample-" + std::to_string(::getpid()));
    fs::remove_all(d);
    const std::string build =
        std::string(SEEKER_BUILDER) + " --sample 15000 --seed 1 --out '" + d.string() + "' >/dev/null 2>&1";
    if (std::system(build.c_str()) != 0) return fs::path();
    RemoveAtExit(d);
    return d;
  }();
  if (built.empty()) return {};
  const fs::path copy = fs::temp_directory_path() / ("seeker-full-" + name + "-" + std::to_string(::getpid()));
  fs::remove_all(copy);
  fs::copy(built, copy, fs::copy_options::recursive);
  RemoveAtExit(copy);
  return copy;
}

// An `env` for RunSeeker that gives the program a small address space, so
// that reading without bounds fails there; empty in a sanitizer build, whose
// shadow memory needs a large one.
#if defined(__SANITIZE_ADDRESS__)
inline const std::string kSmallAddressSpace;
#else
inline const std::string kSmallAddressSpace = "ulimit -v 400000 &&";
#endif

// Runs `seeker --keys script` with the extra arguments, in a fresh scratch
// directory named after `name`; `env` is prefixed to the command (e.g.
// "NO_COLOR=1"); `binary` is the program run (a copy of it elsewhere).
inline Run RunSeeker(const std::string& name, const std::string& script,
                     const std::vector<std::string>& args = {}, const std::string& env = "",
                     const std::string& binary = SEEKER_BINARY) {
  Run run;
  run.dir = std::filesystem::temp_directory_path() / ("seeker-test-" + name + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(run.dir);
  std::filesystem::create_directories(run.dir);
  RemoveAtExit(run.dir);
  {
    std::ofstream(run.dir / "script.keys", std::ios::binary) << script;
  }
  std::string cmd = "cd " + Quote(run.dir.string()) + " && " + env + " " + Quote(binary) +
                    " --keys script.keys --screen last";
  for (const auto& a : args) cmd.append(1, ' ').append(Quote(a));
  cmd += " 2> stderr.txt";
  int rc = std::system(cmd.c_str());
  run.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  std::ifstream err(run.dir / "stderr.txt");
  std::stringstream ss;
  ss << err.rdbuf();
  run.stderrText = ss.str();
  return run;
}

}  // namespace seeker::testing
