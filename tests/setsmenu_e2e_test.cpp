// The Sets menu in the real program: a small database built once, key
// scripts from the first screen through F5, set lists loaded from fixtures,
// combined, saved, a long save cancelled, and a save that may not write.
#ifdef SEEKER_BUILDER

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/run_seeker.h"

namespace seeker::testing {
namespace {

namespace fs = std::filesystem;

// The first screen and the two title screens, then the Sets menu.
const std::string kToSetsMenu = "<Enter><Idle 2><Enter><Enter><F5>";

// Keys that choose item n of the Sets menu.
const std::string kLoadFive = Item(10) + "Y<Enter>FIVE<Enter><Enter>";

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class SetsMenuProgram : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    database_ = fs::temp_directory_path() / ("seeker-setsmenu-db-" + std::to_string(::getpid()));
    built_ = BuildSmallSample(database_);
  }
  static void TearDownTestSuite() { fs::remove_all(database_); }

  void SetUp() override {
    if (!built_) FAIL() << "the builder could not build the sample database";
    // A parameterised test's name holds a slash.
    std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(test.begin(), test.end(), '/', '_');
    drive_ = fs::temp_directory_path() / ("seeker-setsmenu-c-" + std::to_string(::getpid()) + "-" + test);
    fs::remove_all(drive_);
    fs::copy(database_, drive_);
    fs::copy_file(fs::path(SEEKER_TEST_DATA) / "stl" / "FIVE.STL", drive_ / "FIVE.STL");
  }
  void TearDown() override {
    if (!drive_.empty()) {
      fs::permissions(drive_, fs::perms::owner_all);
      fs::remove_all(drive_);
    }
  }

  seeker::testing::Run Seeker(const std::string& name, const std::string& keys, std::vector<std::string> args = {}) {
    args.insert(args.begin(), {"--drive", "C=" + drive_.string()});
    return RunSeeker(name, kToSetsMenu + keys, args);
  }

  // The database files and the set lists on drive C: that are not the
  // database's own.
  std::vector<std::string> SetListFiles() const { return NonDatabaseFiles(drive_); }

  static fs::path database_;
  static bool built_;
  fs::path drive_;
};

fs::path SetsMenuProgram::database_;
bool SetsMenuProgram::built_ = false;

TEST_F(SetsMenuProgram, ALoadedListCombinedWithOrShowsTheNewSet) {
  seeker::testing::Run run = Seeker("combine", kLoadFive + Item(3) + "<Down><Enter>3<Enter>5<Enter><Enter><Enter><Dump combined>");
  ASSERT_EQ(run.status, 0) << run.stderrText;
  const Screen s = run.screen("combined");
  const std::vector<std::string> expected = {
      "   1      2   ONE", "   2      5   TWO",  "   3      3   THREE",
      "   4      2   FOUR", "   5      2   FIVE", "   6      4   COMBINE: 3 OR 5",
  };
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(s.At(11 + static_cast<int>(i), 2, static_cast<int>(expected[i].size())), expected[i]) << s.Dump();
  }
  EXPECT_NE(s.At(23, 2, 78).find("SEARCH SET=0   OUTPUT SET=6   WORKSPACE REMAINING: 31982"), std::string::npos)
      << s.Dump();
}

TEST_F(SetsMenuProgram, SavedListsLandAtTheDatabaseLocationOrTheDriveGiven) {
  const fs::path driveA = drive_.string() + "-a";
  fs::remove_all(driveA);
  fs::create_directories(driveA);
  seeker::testing::Run run = Seeker("save", kLoadFive + Item(11) + "MYSETS<Enter><Enter>" + Item(11) + "A:MYSETS<Enter><Enter>",
                   {"--drive", "A=" + driveA.string()});
  ASSERT_EQ(run.status, 0) << run.stderrText;
  // Each saved list has its companion history beside it.
  EXPECT_EQ(SetListFiles(), (std::vector<std::string>{"FIVE.STL", "MYSETS.STL", "MYSETS.STL.HIS"}));
  EXPECT_TRUE(ReadAll(drive_ / "MYSETS.STL") == ReadAll(drive_ / "FIVE.STL"));
  EXPECT_TRUE(fs::exists(driveA / "MYSETS.STL.HIS"));
  EXPECT_TRUE(ReadAll(driveA / "MYSETS.STL") == ReadAll(drive_ / "FIVE.STL"));
  fs::remove_all(driveA);
}

// The set list panel and the status line of a screen: rows 9 to 23 beside the
// menu windows, which differ between the Sets menu and the field menu.
std::string SetListOf(const Screen& s) {
  std::string out;
  for (int r = 10; r <= 15; ++r) out += s.At(r, 2, 31) + "\n";
  return out + s.At(23, 2, 78);
}

// The bundled dictionary's hints, by error number, as the disk error screen shows them.
const std::string kPathHint = "The path was not found: check the drive letter and directory.";
const std::string kFileHint = "The file was not found: check its name, drive and directory.";

TEST_F(SetsMenuProgram, ASaveOnAnUnmappedDriveIsAPathNotFoundAndLeavesTheSetList) {
  seeker::testing::Run run =
      Seeker("unmapped", kLoadFive + "<Dump before>" + Item(11) + "A:TEST<Enter><Dump error><Enter><Dump after>");
  ASSERT_EQ(run.status, 0) << run.stderrText;
  const std::string error = run.screen("error").Dump();
  EXPECT_NE(error.find("DISK RELATED ERROR! 76 "), std::string::npos) << error;
  EXPECT_NE(error.find(kPathHint), std::string::npos) << error;
  EXPECT_EQ(error.find("Your Set List is saved"), std::string::npos) << error;
  const Screen after = run.screen("after");
  EXPECT_NE(after.Dump().find("COMPANY NAME"), std::string::npos) << after.Dump();  // the field menu
  EXPECT_EQ(after.Dump().find("Save Set List"), std::string::npos) << after.Dump();
  EXPECT_EQ(SetListOf(after), SetListOf(run.screen("before")));
  EXPECT_NE(SetListOf(after).find("   5      2   FIVE"), std::string::npos) << after.Dump();
  EXPECT_EQ(SetListFiles(), std::vector<std::string>{"FIVE.STL"});
}

TEST_F(SetsMenuProgram, LoadingAFileThatDoesNotExistIsAFileNotFoundAndLeavesTheSetList) {
  seeker::testing::Run run = Seeker("nosuch", kLoadFive + "<Dump before>" + Item(10) +
                                                  "Y<Enter>NOSUCH<Enter><Dump error><Enter><Dump after>");
  ASSERT_EQ(run.status, 0) << run.stderrText;
  const std::string error = run.screen("error").Dump();
  EXPECT_NE(error.find("DISK RELATED ERROR! 53 "), std::string::npos) << error;
  EXPECT_NE(error.find(kFileHint), std::string::npos) << error;
  EXPECT_EQ(error.find("A database file is missing"), std::string::npos) << error;
  const Screen after = run.screen("after");
  EXPECT_NE(after.Dump().find("COMPANY NAME"), std::string::npos) << after.Dump();
  EXPECT_EQ(after.Dump().find("Load Set List"), std::string::npos) << after.Dump();
  EXPECT_EQ(SetListOf(after), SetListOf(run.screen("before")));
  EXPECT_NE(SetListOf(after).find("   5      2   FIVE"), std::string::npos) << after.Dump();
}

TEST_F(SetsMenuProgram, EscapeDuringALongSaveLeavesTheEarlierFileUntouched) {
  WriteFullSetList(drive_ / "BIG.STL");
  std::ofstream(drive_ / "MYSETS.STL", std::ios::binary) << "EARLIER SET LIST";
  seeker::testing::Run run = Seeker("cancel", Item(10) + "Y<Enter>BIG<Enter><Enter><Dump loaded>" + Item(11) +
                                 "MYSETS<Enter>Y<Enter><Busy><Esc><Dump cancelled><Enter>");
  ASSERT_EQ(run.status, 0) << run.stderrText;
  EXPECT_NE(run.screen("loaded").Dump().find("WORKSPACE REMAINING:     0"), std::string::npos)
      << run.screen("loaded").Dump();
  EXPECT_NE(run.screen("cancelled").Dump().find("Your Set List save is cancelled"), std::string::npos)
      << run.screen("cancelled").Dump();
  EXPECT_TRUE(ReadAll(drive_ / "MYSETS.STL") == "EARLIER SET LIST");
  EXPECT_EQ(SetListFiles(), (std::vector<std::string>{"BIG.STL", "FIVE.STL", "MYSETS.STL"}));
}

TEST_F(SetsMenuProgram, ASaveIntoAReadOnlyDirectoryEndsOnTheDiskErrorScreen) {
  if (std::system("command -v setpriv > /dev/null 2>&1") != 0) GTEST_SKIP() << "no setpriv";
  // The program runs as an ordinary user: the database on C: and its scratch
  // directory it may write, drive A: it may only read.
  const fs::path scratch = drive_.string() + "-run";
  const fs::path driveA = drive_.string() + "-a";
  for (const fs::path& d : {scratch, driveA}) {
    fs::remove_all(d);
    fs::create_directories(d);
  }
  std::ofstream(driveA / "MYSETS.STL", std::ios::binary) << "EARLIER SET LIST";
  for (const fs::path& d : {scratch, drive_}) {
    fs::permissions(d, fs::perms::all);
    for (const auto& e : fs::directory_iterator(d)) fs::permissions(e.path(), fs::perms::all);
  }
  fs::permissions(driveA, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  std::ofstream(scratch / "script.keys", std::ios::binary)
      << kToSetsMenu + kLoadFive + Item(11) + "A:MYSETS<Enter>Y<Enter><Dump error><Enter><Dump after>";
  const std::string cmd = "cd " + Quote(scratch.string()) +
                          " && setpriv --reuid=65534 --regid=65534 --clear-groups " + Quote(SEEKER_BINARY) +
                          " --keys script.keys --screen last --drive C=" + Quote(drive_.string()) +
                          " --drive A=" + Quote(driveA.string()) + " 2> stderr.txt";
  const int rc = std::system(cmd.c_str());
  const std::string error = ReadAll(scratch / "error.txt");
  const std::string after = ReadAll(scratch / "after.txt");
  const bool ran = !error.empty();
  fs::remove_all(scratch);
  if (!ran) GTEST_SKIP() << "the program could not run as an ordinary user (" << rc << ")";
  EXPECT_NE(error.find("DISK RELATED ERROR!"), std::string::npos) << error;
  EXPECT_NE(error.find("read-only"), std::string::npos) << error;
  EXPECT_EQ(after.find("Your Set List is saved"), std::string::npos) << after;
  EXPECT_TRUE(ReadAll(driveA / "MYSETS.STL") == "EARLIER SET LIST");
  EXPECT_EQ(std::distance(fs::directory_iterator(driveA), fs::directory_iterator()), 1);
  fs::permissions(driveA, fs::perms::owner_all);
  fs::remove_all(driveA);
}

// Which window the screen shows in the room of the menus (rows 3 to 20), by
// a text only that window holds; "" for none or for more than one.
std::string WindowShown(const Screen& s) {
  const std::vector<std::pair<std::string, std::string>> windows = {
      {"sets menu", "Change Output Set"}, {"term entry", "Free Term Entry For:"}, {"county list", "ASHTABULA"},
      {"options", "Group Search:"},       {"field menu", "PRIMARY SIC"},
  };
  std::string shown;
  for (const auto& [name, text] : windows) {
    bool found = false;
    for (int r = 3; r <= 20; ++r) found = found || s.At(r, 1, 80).find(text) != std::string::npos;
    if (!found) continue;
    if (!shown.empty()) return "";
    shown = name;
  }
  return shown;
}

struct BackUpCase {
  const char* label;
  std::string keys;  // typed in the Sets menu, opened from the field menu
  const char* shown;
};
void PrintTo(const BackUpCase& c, std::ostream* os) { *os << c.label; }

class SetsMenuBackUp : public SetsMenuProgram, public ::testing::WithParamInterface<BackUpCase> {};

// Escape in the Sets menu goes back to the screen that was active before it;
// from the display, or from the Sets menu itself after one of its commands,
// it goes to the field menu.
TEST_P(SetsMenuBackUp, EscapeGoesToTheScreenBefore) {
  seeker::testing::Run run = Seeker(GetParam().label, GetParam().keys + "<Dump back>");
  ASSERT_EQ(run.status, 0) << run.stderrText;
  const Screen s = run.screen("back");
  EXPECT_EQ(WindowShown(s), GetParam().shown) << s.Dump();
}

const std::string kProducts = "<Home><Down><Down>";  // item 3 of the field menu

INSTANTIATE_TEST_SUITE_P(
    Screens, SetsMenuBackUp,
    ::testing::Values(
        BackUpCase{"FieldMenu", "<Esc>", "field menu"},
        BackUpCase{"TermEntry", "<Esc>" + kProducts + "<Enter><F5><Esc>", "term entry"},
        BackUpCase{"TermEntryTyped", "<Esc>" + kProducts + "<Enter>STE<F5><Esc>", "term entry"},
        BackUpCase{"ValueList", "<Esc><Home><Enter><Down><F5><Esc>", "county list"},
        BackUpCase{"Options", "<F2><F5><Esc>", "options"},
        // From the display, even when the display was started elsewhere.
        BackUpCase{"Display", kLoadFive + "<F2><F6><F5><Esc>", "field menu"},
        // After a command that comes back to the Sets menu, and after F5 in
        // the prompt of a command: the screen before is the Sets menu itself.
        BackUpCase{"AfterItsCommand", "<F2><F5>" + kLoadFive + Item(1) + "2<Enter><Esc>", "field menu"},
        BackUpCase{"FromItsPrompt", "<F2><F5>" + kLoadFive + Item(1) + "<F5><Esc>", "field menu"},
        // F5 closes the window; Escape reopens it, the next one backs up.
        BackUpCase{"ClosedAndReopened", "<Esc>" + kProducts + "<Enter><F5><F5><Esc><Dump reopened><Esc>", "term entry"},
        BackUpCase{"ClosedOnly", "<Esc>" + kProducts + "<Enter><F5><F5>", ""},
        BackUpCase{"ReopenedOnly", "<Esc>" + kProducts + "<Enter><F5><F5><Esc>", "sets menu"}),
    [](const ::testing::TestParamInfo<BackUpCase>& info) { return info.param.label; });

// F4 opens the field highlighted in the field menu, not the one chosen last.
TEST_F(SetsMenuProgram, F4OpensTheFieldHighlighted) {
  seeker::testing::Run run = Seeker("f4", "<Esc><Home><Enter><Dump county><F3><Down><Down><F4><Dump terms>");
  ASSERT_EQ(run.status, 0) << run.stderrText;
  EXPECT_EQ(WindowShown(run.screen("county")), "county list") << run.screen("county").Dump();
  const Screen s = run.screen("terms");
  EXPECT_EQ(WindowShown(s), "term entry") << s.Dump();
  EXPECT_NE(s.Dump().find("PRODUCTS"), std::string::npos) << s.Dump();
}

}  // namespace
}  // namespace seeker::testing

#endif  // SEEKER_BUILDER
