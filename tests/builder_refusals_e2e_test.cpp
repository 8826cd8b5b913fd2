// The builder run as a program refuses what it must not do: replace an output
// directory holding the user's files or notes or held by a running Seeker,
// read a schema with a value of the wrong type, read a company table that
// names a column twice, read anything but a regular file or a line or file
// beyond its bounds. Each refusal is a message naming what is wrong and
// where, and exit status 1. A build killed at any moment leaves the output
// a whole database, the old or the new one, and the next build tidies up.
#include <gtest/gtest.h>

#ifdef SEEKER_BUILDER

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>

#include "database/dictionary_reader.h"
#include "tools/build_error.h"
#include "tools/builder.h"
#include "tools/csv.h"
#include "tools/embedded.h"
#include "tools/input_file.h"
#include "tools/output_directory.h"
#include "tools/sample.h"
#include "tools/schema.h"

namespace seeker::tools {
namespace {
namespace fs = std::filesystem;
using nlohmann::json;

// Runs the builder through the shell and judges it by its exit status, its stderr and what it
// leaves on disk. Run keeps the captured text in message_, which the checks read before the next
// Run replaces it. The first test prepares an output directory, snapshots a file in it and
// compares after the run; the others write a changed schema or table beside the target and expect
// no database. The mutation test alone stays in the process and calls ParseSchema directly. Slurp
// and Spit move whole files as raw bytes, so the comparisons are exact.
std::string Quote(const std::string& s) { return "'" + s + "'"; }

// A file that cannot be opened gives an empty string and no error of its own.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void Spit(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

class BuilderRefusals : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("builder_refusals_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Runs the builder with `args`; its exit status, stderr in `message_`.
  int Run(const std::string& args) {
    const std::string cmd = Quote(SEEKER_BUILDER) + " " + args + " > /dev/null 2> " + Quote((dir_ / "stderr").string());
    int status = std::system(cmd.c_str());
    message_ = Slurp(dir_ / "stderr");
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  int BuildSample(const fs::path& out) { return Run("--sample 30 --seed 2 --out " + Quote(out.string())); }
  // Starts the builder with `args`, stderr to the file Finish reads. Its
  // address space is capped, so that reading without a bound fails at once
  // instead of filling the machine (not under the address sanitizer, whose
  // shadow memory needs more).
  pid_t Start(const std::vector<std::string>& args) {
    const std::string errors = (dir_ / "stderr").string();
    // Made before the fork: the child of a process with threads must not allocate.
    std::vector<char*> argv{const_cast<char*>(SEEKER_BUILDER)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
#if !defined(__SANITIZE_ADDRESS__)
      const rlimit cap{size_t{1} << 31, size_t{1} << 31};
      ::setrlimit(RLIMIT_AS, &cap);
#endif
      const int null = ::open("/dev/null", O_WRONLY);
      const int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(null, 1);
      ::dup2(err, 2);
      ::execv(SEEKER_BUILDER, argv.data());
      ::_exit(127);
    }
    return pid;
  }
  // Waits for the builder started by Start: its exit status (128 + signal
  // when killed), stderr in `message_`.
  int Finish(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    message_ = Slurp(dir_ / "stderr");
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  int RunArgs(const std::vector<std::string>& args) { return Finish(Start(args)); }
  fs::path dir_;
  std::string message_;
};

// Every file of the directory `dir`, by name, with its bytes.
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (auto& e : fs::directory_iterator(dir)) files[e.path().filename().string()] = Slurp(e.path());
  return files;
}

// The names in the directory `dir`, sorted.
std::vector<std::string> Entries(const fs::path& dir) {
  std::vector<std::string> names;
  for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The note files of the database at `db`: text 1, text 2, bitmap.
std::vector<fs::path> NoteFiles(const fs::path& db) {
  // The dictionary says which files hold the notes: they are three neighbours in its file list,
  // starting at firstNoteFile.
  Dictionary d = ParseDictionary(Slurp(db / "DIRDAT.WJP"));
  std::vector<fs::path> out;
  for (int k = 0; k < 3; ++k) out.push_back(db / d.fileList[static_cast<size_t>(d.firstNoteFile + k)]);
  return out;
}

TEST_F(BuilderRefusals, TheOutputDirectoryIsReplacedOnlyWhenTheBuilderMadeIt) {
  // An ASSERT_EQ in a prepare step leaves only that step; the loop then goes on with whatever
  // stands at the output. The cases with an empty message are those where the builder may replace:
  // nothing there, an empty directory, or its own files, to which the set names in DIRDAT.406
  // belong.
  struct Case {
    const char* what;
    std::function<void(const fs::path& out)> prepare;  // what stands at out
    std::string message;                               // "" = the build goes ahead
    std::string keptFile;                              // a file of the user's that must be left as it was
  } cases[] = {
      {"nothing there", [](const fs::path&) {}, "", ""},
      {"an empty directory", [](const fs::path& out) { fs::create_directory(out); }, "", ""},
      {"an earlier database", [this](const fs::path& out) { ASSERT_EQ(BuildSample(out), 0); }, "", ""},
      {"an earlier database with its set names",
       [this](const fs::path& out) { ASSERT_EQ(BuildSample(out), 0); Spit(out / "DIRDAT.406", std::string(70, 'N')); }, "", ""},
      {"a file", [](const fs::path& out) { Spit(out, "COMPANY\r\nACME\r\n"); }, "is a file, not a directory", "."},
      {"a directory of documents",
       [](const fs::path& out) { fs::create_directory(out); Spit(out / "letter.txt", "Dear"); },
       "is not empty and holds no Seeker database (no DIRDAT.WJP): letter.txt", "letter.txt"},
      {"a saved set list",
       [this](const fs::path& out) { ASSERT_EQ(BuildSample(out), 0); Spit(out / "OHIO.STL", "list"); },
       "holds files that are not part of a Seeker database: OHIO.STL (set lists and exports", "OHIO.STL"},
      {"an export and a folder",
       [this](const fs::path& out) { ASSERT_EQ(BuildSample(out), 0); Spit(out / "EXPORT.TXT", "x"); fs::create_directory(out / "old"); },
       "not part of a Seeker database: EXPORT.TXT, old", "EXPORT.TXT"},
      {"a damaged dictionary", [](const fs::path& out) { fs::create_directory(out); Spit(out / "DIRDAT.WJP", "hello"); },
       "cannot be read as a Seeker dictionary", "DIRDAT.WJP"},
      {"a note bit",
       [this](const fs::path& out) {
         ASSERT_EQ(BuildSample(out), 0);
         std::string bitmap = Slurp(NoteFiles(out)[2]);
         // Sets one bit in the second byte of the bitmap. That alone must make the builder refuse,
         // although the note texts are unchanged.
         bitmap[1] = '\x04';
         Spit(NoteFiles(out)[2], bitmap);
       },
       "holds notes (in DIRDAT.UBM)", "DIRDAT.UBM"},
      {"a note text",
       [this](const fs::path& out) {
         ASSERT_EQ(BuildSample(out), 0);
         std::string text = Slurp(NoteFiles(out)[0]);
         // Overwrites two characters without moving the rest. The 19 characters of the note are
         // then padded to the length of the original text, which doubles the file; this needs a
         // text of at least 19 characters, or the count of blanks would wrap round.
         text.replace(0, 2, " 1");
         Spit(NoteFiles(out)[0], text + "CALL BACK ON MONDAY" + std::string(text.size() - 19, ' '));
       },
       "holds notes (in DIRDAT.UN1)", "DIRDAT.UN1"},
  };
  for (const auto& c : cases) {
    const fs::path out = dir_ / "DB";
    // Each case starts with nothing at the output, whatever the one before left or built there.
    fs::remove_all(out);
    c.prepare(out);
    // "." stands for the output path itself, for the case where it is a plain file.
    const fs::path kept = c.keptFile == "." ? out : out / c.keptFile;
    const std::string before = c.keptFile.empty() ? "" : Slurp(kept);
    // The company table is read from inside the output when it is a file.
    const std::string args = c.keptFile == "." ? "--data " + Quote(out.string()) + " --out " + Quote(out.string())
                                               : "--sample 40 --seed 5 --out " + Quote(out.string());
    const int status = Run(args);
    if (c.message.empty()) {
      EXPECT_EQ(status, 0) << c.what << ": " << message_;
      EXPECT_TRUE(fs::exists(out / "DIRDAT.WJP")) << c.what;
      continue;
    }
    EXPECT_EQ(status, 1) << c.what;
    // The message must begin with the program's name and the output path as given, so that the
    // user sees which directory was refused.
    EXPECT_NE(message_.find("seeker-build: --out " + out.string()), std::string::npos) << c.what << ": " << message_;
    EXPECT_NE(message_.find(c.message), std::string::npos) << c.what << ": got " << message_;
    // Compares contents, since a file rewritten with other bytes would still exist.
    EXPECT_EQ(Slurp(kept), before) << c.what;
    size_t entries = 0;
    for ([[maybe_unused]] auto& e : fs::directory_iterator(dir_)) ++entries;
    EXPECT_EQ(entries, 2u) << c.what;  // DB and the captured stderr, nothing built beside them
  }
}

TEST_F(BuilderRefusals, ASchemaValueOfTheWrongTypeIsNamedByItsPath) {
  const json base = json::parse(*FindEmbeddedFile("industrial.json"));
  // A path in a message joins names with dots and counts list items from 0, as in
  // templates.card[0][1]. In nlohmann JSON a braced list of pairs that start with a string makes
  // an object, so {{"numbers", "7"}} is an object whose value is a text where a number belongs.
  struct Case {
    std::function<void(json&)> change;
    std::string message;
  } cases[] = {
      {[](json& j) { j["namesInFile"] = 3; }, "SCHEMA.json: namesInFile: must be true or false"},
      {[](json& j) { j["sizes"] = 5; }, "SCHEMA.json: sizes: must be an object"},
      {[](json& j) { j["files"] = "DIRDAT"; }, "SCHEMA.json: files: must be an object"},
      {[](json& j) { j["fieldMenu"] = json::array(); }, "SCHEMA.json: fieldMenu: must be an object"},
      {[](json& j) { j["titleLine"] = 12; }, "SCHEMA.json: titleLine: must be a text"},
      {[](json& j) { j["searchFields"][11]["key"] = {{"numbers", "7"}}; }, "SCHEMA.json: searchFields[11].key.numbers: must be a whole number"},
      {[](json& j) { j["searchFields"][2] = 4; }, "SCHEMA.json: searchFields[2]: must be an object"},
      {[](json& j) { j["recordFields"][0] = "COMPANY"; }, "SCHEMA.json: recordFields[0]: must be an object"},
      {[](json& j) { j["orderKeys"][0]["numeric"] = "yes"; }, "SCHEMA.json: orderKeys[0].numeric: must be true or false"},
      {[](json& j) { j["orderKeys"][1] = 7; }, "SCHEMA.json: orderKeys[1]: must be an object"},
      {[](json& j) { j["templates"] = json::array(); }, "SCHEMA.json: templates: must be an object"},
      {[](json& j) { j["templates"]["card"][0][1] = "A"; }, "SCHEMA.json: templates.card[0][1]: must be a whole number"},
      {[](json& j) { j["help"][2] = json::array(); }, "SCHEMA.json: help[2]: must be an object"},
      {[](json& j) { j["termIndexes"][0] = nullptr; }, "SCHEMA.json: termIndexes[0]: must be an object"},
      {[](json& j) { j["exportFields"][0] = true; }, "SCHEMA.json: exportFields[0]: must be an object"},
  };
  for (const auto& c : cases) {
    json j = base;
    c.change(j);
    // The schema goes through a file because the program takes a path; its name, SCHEMA.json, is
    // what the messages start with.
    Spit(dir_ / "SCHEMA.json", j.dump());
    const int status = Run("--sample 20 --schema " + Quote((dir_ / "SCHEMA.json").string()) + " --out " +
                           Quote((dir_ / "DB").string()));
    EXPECT_EQ(status, 1) << c.message;
    EXPECT_NE(message_.find(c.message), std::string::npos) << "want " << c.message << ", got " << message_;
    EXPECT_FALSE(fs::exists(dir_ / "DB")) << c.message;
  }
}

// Every value of the bundled schema replaced by one of each JSON type: the
// reader either takes it or refuses it with a message; nothing else escapes.
TEST_F(BuilderRefusals, NoSchemaMutationEscapesTheReader) {
  const json base = json::parse(*FindEmbeddedFile("industrial.json"));
  // Nine values: whole, negative and fractional numbers, a text, a truth value, null, an empty
  // list, an empty object and a list of mixed types.
  const json replacements[] = {7, -1, 1.5, "X", true, nullptr, json::array(), json::object(), json::array({1, "A"})};
  std::vector<json::json_pointer> paths;
  // Collects the path of each value met, containers as well as the values in them, so that whole
  // sections are replaced too. The root has an empty pointer and is left out. The lambda calls
  // itself, which is why it is held in a std::function.
  std::function<void(const json&, const json::json_pointer&)> walk = [&](const json& j, const json::json_pointer& at) {
    if (!at.empty()) paths.push_back(at);
    if (j.is_object()) {
      for (auto it = j.begin(); it != j.end(); ++it) walk(it.value(), at / it.key());
    } else if (j.is_array()) {
      for (size_t i = 0; i < j.size() && i < 2; ++i) walk(j[i], at / i);  // the items of a list are alike
    }
  };
  walk(base, json::json_pointer());
  // Guards against a walk that finds next to nothing, with which the loops below would pass
  // without testing much.
  ASSERT_GT(paths.size(), 100u);
  size_t refused = 0;
  for (const auto& at : paths) {
    for (const json& value : replacements) {
      json j = base;
      j[at] = value;
      try {
        ParseSchema(j.dump(), "SCHEMA.json");
      } catch (const BuildError& e) {
        ++refused;
        // rfind with position 0 can match only at the start, so this asks for the file name as a
        // prefix.
        EXPECT_EQ(std::string(e.what()).rfind("SCHEMA.json: ", 0), 0u) << e.what();
      } catch (const std::exception& e) {
        // An exception of another type, such as a type error from the JSON library, is reported
        // with the path and value that caused it, and the loop carries on.
        ADD_FAILURE() << at.to_string() << " = " << value.dump() << ": " << e.what();
      }
    }
  }
  // More refusals than paths means that, on average, more than one of the nine values is refused
  // for each path; a reader that took everything would fail here.
  EXPECT_GT(refused, paths.size());
}

TEST_F(BuilderRefusals, AColumnNamedTwiceInTheHeaderIsRefused) {
  // The second header starts with a UTF-8 byte order mark and quotes its second name. Both must be
  // stripped before the comparison, or the two names would look different.
  struct Case {
    std::string header;
    std::string message;
  } cases[] = {
      {"COMPANY,CITY,COMPANY", "line 1: the header names column \"COMPANY\" twice (columns 1 and 3)"},
      {"\xEF\xBB\xBF" "CITY,\"CITY\"", "line 1: the header names column \"CITY\" twice (columns 1 and 2)"},
  };
  const CsvTable sample = ParseCsv(GenerateSampleCsv(3, 1), "sample");
  for (const auto& c : cases) {
    std::string csv = c.header;
    // Appending the full set of sample columns means that no column is missing. It also repeats
    // the names once more, so the message must give the first pair, columns 1 and 3, and not a
    // later one.
    for (const auto& column : sample.columns) {
      csv += ',';
      csv += CsvField(column);
    }
    csv += "\r\n";
    // The columns of a case are its commas plus one: "COMPANY,CITY,COMPANY" has two commas and
    // adds three columns. This needs headers with no comma inside quotes.
    const size_t width = sample.columns.size() + static_cast<size_t>(std::count(c.header.begin(), c.header.end(), ',')) + 1;
    // width - 1 commas make width empty cells. Two rows that match the header keep the messages
    // about missing rows and about the number of fields out of the way.
    for (int r = 0; r < 2; ++r) csv += std::string(width - 1, ',') + "\r\n";
    Spit(dir_ / "COMPANIES.csv", csv);
    EXPECT_EQ(Run("--data " + Quote((dir_ / "COMPANIES.csv").string()) + " --out " + Quote((dir_ / "DB").string())), 1);
    EXPECT_NE(message_.find(c.message), std::string::npos) << "got " << message_;
    EXPECT_FALSE(fs::exists(dir_ / "DB"));
  }
}

// A value longer than a dictionary line can hold would make a database
// the program refuses as damaged: the builder refuses it instead, and a
// value of exactly the longest length builds.
TEST_F(BuilderRefusals, AValueTooLongForTheDictionaryIsRefused) {
  const CsvTable sample = ParseCsv(GenerateSampleCsv(3, 1), "sample");
  const int city = sample.Column("CITY");
  ASSERT_GE(city, 0);
  for (size_t length : {kDictionaryLineLimit, kDictionaryLineLimit + 1}) {
    std::string csv;
    auto line = [&](const std::vector<std::string>& fields) {
      for (size_t i = 0; i < fields.size(); ++i) {
        if (i) csv += ',';
        csv += CsvField(fields[i]);
      }
      csv += "\r\n";
    };
    line(sample.columns);
    for (size_t r = 0; r < sample.rows.size(); ++r) {
      std::vector<std::string> fields = sample.rows[r].fields;
      if (r == 1) fields[static_cast<size_t>(city)] = std::string(length, 'X');
      line(fields);
    }
    Spit(dir_ / "COMPANIES.csv", csv);
    const fs::path out = dir_ / ("DB" + std::to_string(length));
    const int status = Run("--data " + Quote((dir_ / "COMPANIES.csv").string()) + " --out " + Quote(out.string()));
    if (length == kDictionaryLineLimit) {
      EXPECT_EQ(status, 0) << message_;
      EXPECT_TRUE(fs::exists(out / "DIRDAT.WJP"));
    } else {
      EXPECT_EQ(status, 1);
      EXPECT_NE(message_.find("is longer than the 255 characters a dictionary line can hold"), std::string::npos)
          << "got " << message_;
      EXPECT_FALSE(fs::exists(out));
    }
  }
}

// The builder killed at random moments while it replaces a database: the
// output is always one of the two whole databases, never missing or mixed,
// and only the builder's own temporary directories are left beside it,
// which the next build removes.
TEST_F(BuilderRefusals, AKilledBuildLeavesAWholeDatabaseAndTheNextBuildTidiesUp) {
  const std::vector<std::string> seeds{"2", "3"};
  std::vector<std::map<std::string, std::string>> builds;
  for (const auto& seed : seeds) {
    const fs::path ref = dir_ / ("ref" + seed);
    ASSERT_EQ(RunArgs({"--sample", "400", "--seed", seed, "--out", ref.string()}), 0) << message_;
    builds.push_back(Snapshot(ref));
    fs::remove_all(ref);
  }
  ASSERT_FALSE(builds[0] == builds[1]);
  const fs::path beside = dir_ / "beside";
  const fs::path out = beside / "DB";
  fs::create_directories(beside);
  ASSERT_EQ(RunArgs({"--sample", "400", "--seed", seeds[0], "--out", out.string()}), 0) << message_;
  // How long one whole build takes here, so that the kills fall all through it.
  const auto begin = std::chrono::steady_clock::now();
  ASSERT_EQ(RunArgs({"--sample", "400", "--seed", seeds[1], "--out", out.string()}), 0) << message_;
  const auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - begin);
  std::mt19937 random(20261223);
  std::uniform_int_distribution<long> moment(0, took.count() + took.count() / 4);
  int killed = 0;
  for (int round = 0; round < 40; ++round) {
    const auto now = Snapshot(out);
    const size_t current = now == builds[0] ? 0 : 1;
    ASSERT_TRUE(now == builds[current]) << "round " << round;
    const pid_t pid = Start({"--sample", "400", "--seed", seeds[1 - current], "--out", out.string()});
    std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
    ::kill(pid, SIGKILL);
    if (Finish(pid) == 128 + SIGKILL) ++killed;
    const auto after = Snapshot(out);
    EXPECT_TRUE(after == builds[0] || after == builds[1]) << "round " << round << ": " << after.size() << " files";
    for (const auto& name : Entries(beside))
      if (name != "DB") {
        EXPECT_EQ(name.rfind(".DB.building-", 0), 0u) << "round " << round << ": " << name;
      }
  }
  EXPECT_GT(killed, 0);
  ASSERT_EQ(RunArgs({"--sample", "40", "--seed", "9", "--out", out.string()}), 0) << message_;
  EXPECT_EQ(Entries(beside), std::vector<std::string>{"DB"});
}

// Only temporary directories named by the builder, beside this output, whose
// builder no longer runs are leftovers; everything else beside it stays.
TEST_F(BuilderRefusals, TheNextBuildRemovesOnlyLeftoversOfBuildsThatNoLongerRun) {
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  const std::string dead = std::to_string(gone), alive = std::to_string(::getpid());
  struct Case {
    std::string name;
    bool directory;
    bool removed;
  } cases[] = {
      {".DB.building-" + dead + "-a1B2c3", true, true},
      {".DB.building-" + alive + "-a1B2c3", true, false},   // a build that still runs
      {".DB.building-" + dead + "-a1B2c", true, false},     // not a name the builder gives
      {".DB.building-x" + dead + "-a1B2c3", true, false},
      {".DB2.building-" + dead + "-a1B2c3", true, false},   // beside another output
      {"DB.building-" + dead + "-a1B2c3", true, false},
      {".DB.building-" + dead + "-zzzzzz", false, false},  // a file, not a directory
  };
  for (const auto& c : cases) {
    if (c.directory) {
      fs::create_directory(dir_ / c.name);
      Spit(dir_ / c.name / "DIRDAT.WJP", "x");
    } else {
      Spit(dir_ / c.name, "x");
    }
  }
  ASSERT_EQ(BuildSample(dir_ / "DB"), 0) << message_;
  for (const auto& c : cases) EXPECT_EQ(fs::exists(dir_ / c.name), !c.removed) << c.name;
}

TEST_F(BuilderRefusals, ADatabaseHeldByARunningSeekerIsNotReplaced) {
  const fs::path out = dir_ / "DB";
  ASSERT_EQ(BuildSample(out), 0);
  const auto before = Snapshot(out);
  // The lock a running Seeker holds on its database's dictionary.
  const int held = ::open((out / "DIRDAT.WJP").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(Run("--sample 40 --seed 5 --out " + Quote(out.string())), 1);
  EXPECT_NE(message_.find("seeker-build: --out " + out.string() + " is held by a running Seeker"), std::string::npos)
      << message_;
  EXPECT_TRUE(Snapshot(out) == before);
  EXPECT_EQ(Entries(dir_), (std::vector<std::string>{"DB", "stderr"}));
  ::close(held);
  EXPECT_EQ(Run("--sample 40 --seed 5 --out " + Quote(out.string())), 0) << message_;
  EXPECT_FALSE(Snapshot(out) == before);
}

// Only regular files are read as input; a named pipe is refused without
// being opened (the test's writer would otherwise meet the builder at the
// pipe and hand it a table), a device without being read.
TEST_F(BuilderRefusals, OnlyRegularFilesAreReadAsInput) {
  ::mkfifo((dir_ / "PIPE").c_str(), 0600);
  fs::create_directory(dir_ / "FOLDER");
  struct Case {
    std::string option, path, message;
  } cases[] = {
      {"--data", "/dev/zero", "--data /dev/zero is a character device, not a regular file; give the company table as a file"},
      {"--schema", "/dev/zero", "--schema /dev/zero is a character device, not a regular file; give the schema as a file"},
      {"--data", (dir_ / "PIPE").string(), " is a named pipe, not a regular file; give the company table"},
      {"--schema", (dir_ / "PIPE").string(), " is a named pipe, not a regular file; give the schema"},
      {"--data", (dir_ / "FOLDER").string(), " is a directory, not a regular file"},
  };
  const std::string csv = GenerateSampleCsv(3, 1);
  for (const auto& c : cases) {
    std::atomic<bool> released{false}, builderOpened{false};
    std::thread writer;
    if (c.path == (dir_ / "PIPE").string())
      writer = std::thread([&] {
        const int fd = ::open(c.path.c_str(), O_WRONLY);
        if (!released) builderOpened = true;
        if (::write(fd, csv.data(), csv.size()) < 0) builderOpened = true;
        ::close(fd);
      });
    std::vector<std::string> args{c.option, c.path, "--out", (dir_ / "DB").string()};
    if (c.option == "--schema") args.insert(args.end(), {"--sample", "5"});
    EXPECT_EQ(RunArgs(args), 1) << c.option << " " << c.path;
    EXPECT_NE(message_.find("seeker-build: " + c.option + " "), std::string::npos) << message_;
    EXPECT_NE(message_.find(c.message), std::string::npos) << "want " << c.message << ", got " << message_;
    if (writer.joinable()) {
      released = true;
      const int reader = ::open(c.path.c_str(), O_RDONLY | O_NONBLOCK);
      writer.join();
      ::close(reader);
      EXPECT_FALSE(builderOpened) << c.option;
    }
    EXPECT_FALSE(fs::exists(dir_ / "DB"));
  }
}

// A company table line or row longer than the row limit is refused with its
// line number (a carriage return before the line feed is the line end, not
// part of the line; a row may span lines inside quotes); a schema larger than
// its size limit is refused by name.
TEST_F(BuilderRefusals, InputBeyondItsBoundsIsRefusedWhereItIs) {
  const std::string sample = GenerateSampleCsv(5, 1);
  // Short lines inside one quoted cell, together `length` bytes.
  auto manyLines = [](size_t length) {
    std::string cell = "\"";
    while (cell.size() + 1 < length) cell += cell.size() % 64 == 63 ? '\n' : 'y';
    return cell + "\"";
  };
  struct Case {
    int line;          // the line that gets a cell in a column the schema does not use
    size_t length;     // how long that makes the row
    bool quoted;       // the cell is quoted, with line breaks every 64 bytes
    std::string ending;
    bool lastEnds;     // the last line has its line end
    std::string message;  // "" = the table is read
  } cases[] = {
      {4, kCsvRowLimit, false, "\r\n", true, ""},
      {4, kCsvRowLimit, false, "\n", true, ""},
      {6, kCsvRowLimit, false, "\r\n", false, ""},
      {4, kCsvRowLimit, true, "\r\n", true, ""},
      {4, kCsvRowLimit + 1, false, "\r\n", true, "line 4: the line is longer than 262144 bytes"},
      {1, kCsvRowLimit + 1, false, "\n", true, "line 1: the line is longer than 262144 bytes"},
      {6, kCsvRowLimit + 1, false, "\r\n", false, "line 6: the line is longer than 262144 bytes"},
      {4, kCsvRowLimit + 1, true, "\r\n", true, "line 4: the row is longer than 262144 bytes"},
  };
  const fs::path csv = dir_ / "COMPANIES.csv", out = dir_ / "DB";
  for (const auto& c : cases) {
    std::string table;
    size_t pos = 0;
    for (int n = 1; pos < sample.size(); ++n) {
      const size_t end = sample.find("\r\n", pos);
      std::string text = sample.substr(pos, end - pos) + (n == 1 ? ",REMARKS" : ",");
      if (n == c.line) text += c.quoted ? manyLines(c.length - text.size()) : std::string(c.length - text.size(), 'x');
      pos = end + 2;
      table += text + (pos < sample.size() || c.lastEnds ? c.ending : "");
    }
    fs::remove_all(out);
    Spit(csv, table);
    const int status = RunArgs({"--data", csv.string(), "--out", out.string()});
    if (c.message.empty()) {
      EXPECT_EQ(status, 0) << c.line << " " << c.length << ": " << message_;
      continue;
    }
    EXPECT_EQ(status, 1) << c.message;
    EXPECT_NE(message_.find("seeker-build: " + csv.string() + " " + c.message), std::string::npos) << message_;
    EXPECT_FALSE(fs::exists(out));
  }
  const std::string schema(*FindEmbeddedFile("industrial.json"));
  for (size_t size : {kSchemaSizeLimit, kSchemaSizeLimit + 1}) {
    fs::remove_all(out);
    Spit(dir_ / "SCHEMA.json", schema + std::string(size - schema.size(), ' '));
    const int status = RunArgs({"--schema", (dir_ / "SCHEMA.json").string(), "--sample", "5", "--out", out.string()});
    if (size == kSchemaSizeLimit) {
      EXPECT_EQ(status, 0) << message_;
      continue;
    }
    EXPECT_EQ(status, 1);
    EXPECT_NE(message_.find("--schema " + (dir_ / "SCHEMA.json").string() + " is larger than 4194304 bytes"),
              std::string::npos)
        << message_;
    EXPECT_FALSE(fs::exists(out));
  }
}

// Where the file system cannot exchange two directories, the new database's
// files replace the old ones in the output directory itself, which is never
// missing; what the old database had and the new one lacks goes.
TEST_F(BuilderRefusals, WithoutAnExchangeTheFilesAreMovedIntoTheOutput) {
  const fs::path out = dir_ / "DB", built = dir_ / ".DB.building-1-abcdef";
  ASSERT_EQ(RunArgs({"--sample", "30", "--seed", "2", "--out", out.string()}), 0);
  Spit(out / "DIRDAT.406", std::string(70, 'N'));
  ASSERT_EQ(RunArgs({"--sample", "40", "--seed", "3", "--out", built.string()}), 0);
  const auto fresh = Snapshot(built);
  MoveFilesInto(built, out, "DIRDAT.WJP");
  EXPECT_TRUE(Snapshot(out) == fresh);
  EXPECT_FALSE(fs::exists(built));
}

}  // namespace
}  // namespace seeker::tools

#endif  // SEEKER_BUILDER
