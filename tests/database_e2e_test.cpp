// The database through the real program: a database built by seeker-build,
// damaged or incomplete in one way per case, on drive D: with no dictionary
// on C:. Each case gives its screen and exit status 1 and leaves the database
// directory as it was. A whole database on D: starts into the title screens
// and the main screen.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <tuple>

#include "run_seeker.h"
#include "tools/schema.h"

namespace seeker {
namespace {
namespace fs = std::filesystem;
using testing::RunSeeker;

constexpr const char* kManual = "REFER TO THE ERROR SECTION OF THE MANUAL FOR POSSIBLE SOLUTIONS";
constexpr const char* kMissing = "SYSTEM FILE MISSING FROM DISK";
constexpr const char* kDamaged = "ILLEGAL OR DAMAGED SYSTEM FILE";
constexpr const char* kHelp = "IF YOU NEED ADDITIONAL HELP:";

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string TrimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Every file of a directory with its size, modification time and bytes.
using Listing = std::map<std::string, std::tuple<uintmax_t, fs::file_time_type, std::string>>;
Listing ListDirectory(const fs::path& dir) {
  Listing out;
  for (const auto& e : fs::directory_iterator(dir))
    out[e.path().filename().string()] = {fs::file_size(e.path()), fs::last_write_time(e.path()), Slurp(e.path())};
  return out;
}

// The dictionary as its CR LF lines.
std::vector<std::string> DictionaryLines(const fs::path& dir) {
  std::string text = Slurp(dir / "DIRDAT.WJP");
  std::vector<std::string> lines;
  for (size_t pos = 0; pos < text.size();) {
    size_t end = text.find("\r\n", pos);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(pos, end - pos));
    pos = end + 2;
  }
  return lines;
}
void WriteDictionary(const fs::path& dir, const std::vector<std::string>& lines) {
  std::ofstream out(dir / "DIRDAT.WJP", std::ios::binary | std::ios::trunc);
  for (const auto& l : lines) out << l << "\r\n";
}

class DatabaseEndToEnd : public ::testing::Test {
 protected:
  // One small database per test suite, copied for every case.
  static void SetUpTestSuite() {
    built_ = fs::temp_directory_path() / ("seeker-e2e-built-" + std::to_string(::getpid()));
    fs::remove_all(built_);
    std::string cmd = std::string("'") + SEEKER_BUILDER + "' --sample 200 --seed 3 --out '" + built_.string() + "' > /dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  }
  static void TearDownTestSuite() { fs::remove_all(built_); }

  // A fresh copy of the built database.
  fs::path Copy(const std::string& name) {
    fs::path d = fs::temp_directory_path() / ("seeker-e2e-db-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(d);
    fs::copy(built_, d);
    copies_.push_back(d);
    return d;
  }
  void TearDown() override {
    for (const auto& d : copies_) fs::remove_all(d);
  }

  // Starts the program with `db` as drive D:, passes the first screen and
  // expects it to end on an error screen whose first rows are `rows`,
  // leaving `db` untouched.
  void ExpectErrorScreen(const std::string& name, const fs::path& db, const std::vector<std::string>& rows) {
    Listing before = ListDirectory(db);
    auto run = RunSeeker(name, "<Enter>", {"--drive", "D=" + db.string()});
    EXPECT_EQ(run.status, 1) << run.stderrText;
    auto screen = run.last();
    ASSERT_EQ(screen.text.size(), 25u) << run.stderrText;
    for (size_t r = 0; r < rows.size(); ++r)
      EXPECT_EQ(TrimRight(screen.text[r]), rows[r]) << "row " << r + 1 << "\n" << screen.Dump();
    for (size_t r = rows.size(); r < 25; ++r) EXPECT_EQ(TrimRight(screen.text[r]), "") << "row " << r + 1;
    EXPECT_TRUE(ListDirectory(db) == before) << name << ": the database directory changed";
    fs::remove_all(run.dir);
  }

  static fs::path built_;
  std::vector<fs::path> copies_;
};
fs::path DatabaseEndToEnd::built_;

struct DamageCase {
  std::string name;
  std::function<void(std::vector<std::string>&)> edit;  // dictionary lines, from 0
  std::vector<std::string> rows;
};

TEST_F(DatabaseEndToEnd, DamagedDictionariesShowTheirScreens) {
  const std::vector<std::string> damaged = {kDamaged, kManual};
  // Line 0 is item 1, line 1 item 2, line 2 the file count of item 3; the
  // file names follow, then the field count of item 4.
  const std::vector<DamageCase> cases = {
      {"NoMark", [](auto& l) { l[0] = "BIGR-C" + l[0].substr(6); }, damaged},
      {"MarkInLowerCase", [](auto& l) { l[0] = "bigr&c" + l[0].substr(6); }, damaged},
      {"EmptyFirstItem", [](auto& l) { l[0] = ""; }, damaged},
      {"FieldCountNotANumber", [](auto& l) { l[3 + std::stoul(l[2])] = "X"; }, damaged},
      {"FieldCountNegative", [](auto& l) { l[3 + std::stoul(l[2])] = "-3"; }, damaged},
      {"FileCountRunsPastTheEnd", [](auto& l) { l[2] = "999"; }, damaged},
      {"DictionaryCutAfterTheFileList", [](auto& l) { l.resize(3 + std::stoul(l[2]) + 2); }, damaged},
      // The count of item 3 is read before the damaged-dictionary checks begin.
      {"FileCountNotANumber", [](auto& l) { l[2] = "X"; }, {"ERROR # 13  AT LINE  42", kManual}},
      // No line is longer than the longest item, 255 characters: the base
      // name's line and a field name's line, one character too long.
      {"BaseNameLineTooLong", [](auto& l) { l[1].resize(256, ' '); }, damaged},
      {"FieldNameLineTooLong", [](auto& l) { l[3 + std::stoul(l[2]) + 1].resize(256, ' '); }, damaged},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path db = Copy(c.name);
    auto lines = DictionaryLines(db);
    c.edit(lines);
    WriteDictionary(db, lines);
    ExpectErrorScreen(c.name, db, c.rows);
  }
}

TEST_F(DatabaseEndToEnd, NoDictionaryOnAnyDriveNamesTheDictionary) {
  fs::path empty = Copy("empty");
  for (const auto& e : fs::directory_iterator(empty)) fs::remove(e.path());
  ExpectErrorScreen("nodictionary", empty,
                    {kMissing, "One of the missing files is DIRDAT.WJP", kHelp, "ERROR # 53  AT LINE  41", kManual});
}

TEST_F(DatabaseEndToEnd, EachListedFileMissingInTurnShowsItsScreen) {
  const tools::Schema& schema = tools::BundledSchema();
  const std::string blockFile = schema.termIndexes.at(0).blockFile, entryFile = schema.termIndexes.at(0).entryFile;
  auto lines = DictionaryLines(built_);
  const size_t count = std::stoul(lines.at(2));
  ASSERT_GE(count, 15u);
  for (size_t i = 0; i < count; ++i) {
    const std::string name = lines.at(3 + i);
    SCOPED_TRACE(name);
    std::vector<std::string> rows;
    if (name == blockFile) {
      rows = {kMissing, kHelp, "ERROR # 53  AT LINE  47", kManual};  // term block file, opened as the dictionary is read
    } else if (name == entryFile) {
      rows = {kMissing, kHelp, "ERROR # 53  AT LINE  48", kManual};  // term entry file, opened as the dictionary is read
    } else if (name == schema.files.recordPositions || name == schema.files.recordTexts) {
      rows = {kMissing, "One of the missing files is D:" + name, kHelp, "ERROR # 53  AT LINE  49", kManual};
    } else {
      rows = {kMissing, "One of the missing files is D:" + name, kHelp, "ERROR # 53  AT LINE  50", kManual};
    }
    fs::path db = Copy("listed" + std::to_string(i + 1));
    ASSERT_TRUE(fs::remove(db / name)) << name;
    ExpectErrorScreen("listed" + std::to_string(i + 1), db, rows);
    fs::remove_all(db);
  }
}

TEST_F(DatabaseEndToEnd, MissingRecordAndTermIndexFilesAreNamedByTheirStep) {
  const tools::Schema& schema = tools::BundledSchema();
  struct Case {
    std::string file;
    std::vector<std::string> rows;
  };
  const std::vector<Case> cases = {
      {schema.files.recordPositions,
       {kMissing, "One of the missing files is D:" + schema.files.recordPositions, kHelp, "ERROR # 53  AT LINE  49", kManual}},
      {schema.files.recordTexts,
       {kMissing, "One of the missing files is D:" + schema.files.recordTexts, kHelp, "ERROR # 53  AT LINE  49", kManual}},
      {schema.termIndexes.at(0).blockFile, {kMissing, kHelp, "ERROR # 53  AT LINE  47", kManual}},
      {schema.termIndexes.at(0).entryFile, {kMissing, kHelp, "ERROR # 53  AT LINE  48", kManual}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    fs::path db = Copy("named-" + c.file);
    // Both record files gone: the position file is opened first and named.
    fs::remove(db / c.file);
    ExpectErrorScreen("named-" + c.file, db, c.rows);
  }
  fs::path both = Copy("bothrecordfiles");
  fs::remove(both / schema.files.recordPositions);
  fs::remove(both / schema.files.recordTexts);
  ExpectErrorScreen("bothrecordfiles", both,
                    {kMissing, "One of the missing files is D:" + schema.files.recordPositions, kHelp,
                     "ERROR # 53  AT LINE  49", kManual});
}

// The title screens, then the main screen with the field menu.
void ExpectStartIntoTheMainScreen(const testing::Run& run) {
  EXPECT_EQ(run.status, 0) << run.stderrText;
  auto title1 = run.screen("title1"), title2 = run.screen("title2"), main = run.screen("main");
  ASSERT_EQ(title1.text.size(), 25u) << run.stderrText;
  ASSERT_EQ(title2.text.size(), 25u);
  ASSERT_EQ(main.text.size(), 25u);
  EXPECT_EQ(title1.At(24, 28, 25), " PRESS ENTER TO CONTINUE ");
  EXPECT_EQ(title2.At(25, 28, 25), " PRESS ENTER TO CONTINUE ");
  EXPECT_NE(title1.Dump(), title2.Dump());
  // The field menu lists the fields in dictionary order, 11 to a page.
  const auto& fields = tools::BundledSchema().searchFields;
  ASSERT_GT(fields.size(), 11u);
  for (size_t i = 0; i < 11; ++i)
    EXPECT_EQ(TrimRight(main.At(5 + static_cast<int>(i), 36, 22)), fields[i].name) << main.Dump();
  const std::string pages = " (Page 1 of " + std::to_string((fields.size() + 10) / 11) + ")";
  EXPECT_NE(main.At(16, 35, 24).find(pages), std::string::npos) << main.Dump();
  auto page2 = run.screen("page2");
  ASSERT_EQ(page2.text.size(), 25u);
  for (size_t i = 11; i < fields.size(); ++i)
    EXPECT_EQ(TrimRight(page2.At(5 + static_cast<int>(i - 11), 36, 22)), fields[i].name) << page2.Dump();
  EXPECT_NE(main.Dump().find("SEARCH SET=0   OUTPUT SET=0"), std::string::npos) << main.Dump();
}

constexpr const char* kStartScript = "<Enter><Dump title1><Enter><Dump title2><Enter><Dump main><PgDn><Dump page2>";

TEST_F(DatabaseEndToEnd, ADictionaryOnDWhileCHasNoneStartsIntoTheMainScreen) {
  fs::path db = Copy("whole");
  auto run = RunSeeker("whole", kStartScript, {"--drive", "D=" + db.string()});
  ExpectStartIntoTheMainScreen(run);
  // The set name file is the only file the start creates, beside the others on D:.
  EXPECT_TRUE(fs::exists(db / "DIRDAT.406"));
  EXPECT_FALSE(fs::exists(run.dir / "DIRDAT.406"));
  fs::remove_all(run.dir);
}

// Lines of the longest item's length load as they did.
TEST_F(DatabaseEndToEnd, LinesOfTheLongestItemsLengthLoad) {
  fs::path db = Copy("longest");
  auto lines = DictionaryLines(db);
  lines[1].resize(255, ' ');
  lines[3 + std::stoul(lines[2]) + 1].resize(255, ' ');
  WriteDictionary(db, lines);
  auto run = RunSeeker("longest", kStartScript, {"--drive", "D=" + db.string()});
  ExpectStartIntoTheMainScreen(run);
  fs::remove_all(run.dir);
}

// A dictionary of one endless line (a gigabyte of zero bytes after its
// first line) is refused as damaged within a small address space.
TEST_F(DatabaseEndToEnd, AnEndlessDictionaryLineIsRefusedInLittleMemory) {
  fs::path db = Copy("endless");
  const std::string first = DictionaryLines(db).at(0) + "\r\n";
  {
    std::ofstream(db / "DIRDAT.WJP", std::ios::binary | std::ios::trunc) << first;
  }
  fs::resize_file(db / "DIRDAT.WJP", 1ull << 30);
  auto run = RunSeeker("endless", "<Enter>", {"--drive", "D=" + db.string()}, testing::kSmallAddressSpace);
  EXPECT_EQ(run.status, 1) << run.stderrText;
  const auto screen = run.last();
  ASSERT_EQ(screen.text.size(), 25u) << run.stderrText;
  EXPECT_EQ(TrimRight(screen.text[0]), kDamaged) << screen.Dump();
  fs::remove_all(run.dir);
}

// A database file that is a named pipe, a device or a directory is no file:
// the start-up shows it as missing, without waiting on it. The help file is
// opened at location 52; a dictionary that is no file leaves no dictionary
// on any drive.
TEST_F(DatabaseEndToEnd, ADatabaseFileThatIsNoFileIsMissing) {
  struct Case {
    std::string name;
    std::string file;
    std::function<void(const fs::path&)> make;
    std::vector<std::string> rows;
  };
  const std::vector<std::string> help = {kMissing, kHelp, "ERROR # 53  AT LINE  52", kManual};
  const std::vector<std::string> dictionary = {kMissing, "One of the missing files is DIRDAT.WJP", kHelp,
                                               "ERROR # 53  AT LINE  41", kManual};
  const std::vector<Case> cases = {
      {"HelpPipe", "DIRDAT.232", [](const fs::path& p) { ::mkfifo(p.c_str(), 0600); }, help},
      {"HelpDevice", "DIRDAT.232", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, help},
      {"HelpDirectory", "DIRDAT.232", [](const fs::path& p) { fs::create_directory(p); }, help},
      {"DictionaryPipe", "DIRDAT.WJP", [](const fs::path& p) { ::mkfifo(p.c_str(), 0600); }, dictionary},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path db = Copy(c.name);
    fs::remove(db / c.file);
    c.make(db / c.file);
    auto run = RunSeeker(c.name, "<Enter>", {"--drive", "D=" + db.string()}, "timeout 60");
    EXPECT_EQ(run.status, 1) << run.stderrText;
    auto screen = run.last();
    ASSERT_EQ(screen.text.size(), 25u) << run.stderrText;
    for (size_t r = 0; r < c.rows.size(); ++r)
      EXPECT_EQ(TrimRight(screen.text[r]), c.rows[r]) << "row " << r + 1 << "\n" << screen.Dump();
    fs::remove_all(run.dir);
  }
}

TEST_F(DatabaseEndToEnd, NoOptionsStartsOnTheSample) {
  if (!fs::exists(fs::path(SEEKER_SAMPLE_DIR) / "DIRDAT.WJP")) GTEST_SKIP() << "no sample database in this build";
  // The one run on the bundled sample itself (drive D: when no option says
  // otherwise); every other run works on a copy, so that none refuses it.
  auto run = RunSeeker("sample", kStartScript);
  ExpectStartIntoTheMainScreen(run);
  fs::remove_all(run.dir);
}

}  // namespace
}  // namespace seeker
