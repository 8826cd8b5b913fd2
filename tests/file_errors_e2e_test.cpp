// Failures a user meets in the real program: saves, loads, exports and notes
// that fail (injected through SEEKER_FAULTS or by a name or path that cannot
// work), a set name that cannot be written during a search, and database
// files cut short. Each ends on one error screen, keeps the user's files and
// set list as they were, and leaves the program usable.
#ifdef SEEKER_BUILDER

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/run_seeker.h"

namespace seeker::testing {
namespace {

namespace fs = std::filesystem;

const std::string kStart = "<Enter><Idle 2><Enter><Enter>";  // to the field menu
// From the field menu: the Sets menu with the five sets of FIVE.STL.
const std::string kLoadFive = "<F5>" + Item(10) + "Y<Enter>FIVE<Enter><Enter>";
std::string SaveAs(const std::string& name) { return Item(11) + name + "<Enter>"; }
// From the Sets menu: set 1 (two records) exported comma-delimited with the
// company name only, the stored order, "Proceed To Export", as OUT.
const std::string kExportOut = Item(6) + "1<Enter>" + Item(1) + "<Home><F9><Enter>Y<Enter><Enter>" + Item(1) +
                               "OUT<Enter>";
// From the Sets menu: a company name search for KOSS, the record shown and
// its first note typed.
const std::string kWriteNote = "<F3>" + Item(2) + "KOSS<Enter><F6><Alt-U>Call Tuesday<Enter>";
// From the field menu: the county search for ADAMS (two companies), and the
// exit question answered.
const std::string kSearchAdams = "<Home><Enter><Enter>";
const std::string kExit = "<F10>Y";

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}


// The lines of the set list panel, as "number found name".
const std::vector<std::string> kFiveSets = {"   1      2   ONE", "   2      5   TWO", "   3      3   THREE",
                                            "   4      2   FOUR", "   5      2   FIVE"};

// Two databases built once: one with the bundled dictionary's hints, one
// whose dictionary has no hints at all. Each test runs on a fresh copy.
class FileErrors : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    root_ = fs::temp_directory_path() / ("seeker-file-errors-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_);
    nlohmann::json schema = nlohmann::json::parse(ReadAll(fs::path(SEEKER_TOOLS_DIR) / "schema" / "industrial.json"));
    schema.erase("hints");
    std::ofstream(root_ / "bare.json") << schema.dump();
    built_ = Build("hinted", "") && Build("bare", "--schema " + Quote((root_ / "bare.json").string()));
  }
  static void TearDownTestSuite() { fs::remove_all(root_); }

  void SetUp() override {
    if (!built_) FAIL() << "the builder could not build the databases";
  }

  // A copy of the database as drive C:, with FIVE.STL beside it.
  fs::path Drive(const std::string& database) {
    std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(test.begin(), test.end(), '/', '_');
    const fs::path drive = root_ / ("c-" + test);
    fs::remove_all(drive);
    fs::copy(root_ / database, drive);
    fs::copy_file(fs::path(SEEKER_TEST_DATA) / "stl" / "FIVE.STL", drive / "FIVE.STL");
    return drive;
  }

  static seeker::testing::Run Program(const fs::path& drive, const std::string& keys, const std::string& faults = "") {
    std::string name = drive.filename().string();
    // No printer: the options' device goes from the screen to the disk.
    return RunSeeker("file-errors-" + name, kStart + keys, {"--drive", "C=" + drive.string(), "--printer", ""},
                     faults.empty() ? "" : "SEEKER_FAULTS=" + Quote(faults));
  }

  // The disk error screen: the report at row 4, the first hint at row 10.
  static void ExpectDiskError(const Screen& s, const std::string& report, const std::string& hint) {
    EXPECT_EQ(s.At(4, 30, static_cast<int>(report.size())), report) << s.Dump();
    EXPECT_EQ(s.At(10, 10, static_cast<int>(hint.size())), hint) << s.Dump();
    EXPECT_TRUE(Shows(s, " PRESS ENTER TO CONTINUE ")) << s.Dump();
  }

  static void ExpectSets(const Screen& s, const std::vector<std::string>& lines) {
    for (size_t i = 0; i < lines.size(); ++i)
      EXPECT_EQ(s.At(11 + static_cast<int>(i), 2, static_cast<int>(lines[i].size())), lines[i]) << s.Dump();
  }

 private:
  static bool Build(const std::string& name, const std::string& options) {
    const std::string cmd = Quote(SEEKER_BUILDER) + " --sample 300 --seed 1 " + options + " --out " +
                            Quote((root_ / name).string()) + " > /dev/null 2>&1";
    return std::system(cmd.c_str()) == 0 && fs::exists(root_ / name / "DIRDAT.WJP");
  }

  static inline fs::path root_;
  static inline bool built_ = false;
};

// ---- Saves, loads, exports and notes that fail ----

const std::string kDiskFullHint = "The disk is full: free some space or export to another drive.";

struct FaultCase {
  const char* label;
  const char* database;  // "hinted" or "bare"
  const char* faults;    // SEEKER_FAULTS
  std::string keys;      // typed in the Sets menu with FIVE loaded
  std::string report;    // row 4 from column 30
  std::string hint;      // row 10 from column 10
  std::map<std::string, std::string> earlier;  // files on C: before the run
  std::vector<std::string> kept;               // database files that must not change
  int adamsSet = 6;      // the number the search after the error gives its set
};
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.label; }

class FaultTable : public FileErrors, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FaultTable, OneErrorScreenThenTheFieldMenuWithEverythingKept) {
  const FaultCase& c = GetParam();
  const fs::path drive = Drive(c.database);
  for (const auto& [name, bytes] : c.earlier) std::ofstream(drive / name, std::ios::binary) << bytes;
  std::map<std::string, std::string> before;
  for (const std::string& name : c.kept) before[name] = ReadAll(drive / name);
  const std::string fiveBefore = ReadAll(drive / "FIVE.STL");

  const seeker::testing::Run run = Program(drive, kLoadFive + c.keys + "<Dump error><Enter><Dump after>" + kSearchAdams +
                                     "<Dump again>" + kExit, c.faults);
  EXPECT_EQ(run.status, 0) << run.stderrText;
  ExpectDiskError(run.screen("error"), c.report, c.hint);
  const Screen after = run.screen("after");
  EXPECT_TRUE(Shows(after, "COMPANY NAME")) << after.Dump();  // the field menu
  EXPECT_FALSE(Shows(after, "DISK RELATED ERROR!")) << after.Dump();
  ExpectSets(after, kFiveSets);
  // The program goes on: a search adds its set after the five.
  const Screen again = run.screen("again");
  ExpectSets(again, kFiveSets);
  const std::string adams = "   " + std::to_string(c.adamsSet) + "      2   COUNTY: ADAMS";
  EXPECT_EQ(again.At(10 + c.adamsSet, 2, static_cast<int>(adams.size())), adams) << again.Dump();

  EXPECT_TRUE(ReadAll(drive / "FIVE.STL") == fiveBefore);
  for (const auto& [name, bytes] : c.earlier) EXPECT_TRUE(ReadAll(drive / name) == bytes) << name;
  for (const auto& [name, bytes] : before) EXPECT_TRUE(ReadAll(drive / name) == bytes) << name;
  for (const auto& e : fs::directory_iterator(drive))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << "left behind: " << e.path();
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FaultTable,
    ::testing::Values(
        FaultCase{"DiskFullSavingASetList", "hinted", "write:1:ENOSPC:*.STL", SaveAs("MYSETS") + "Y<Enter>",
                  "DISK RELATED ERROR! 61  410", kDiskFullHint, {{"MYSETS.STL", "EARLIER SET LIST"}}, {}},
        FaultCase{"DiskFullExporting", "hinted", "write:1:ENOSPC:*.CSV", kExportOut + "Y<Enter>",
                  "DISK RELATED ERROR! 61  660", kDiskFullHint, {{"OUT.CSV", "earlier\r\n"}}, {}},
        // F6 with the options' device on disk and the form print-to-disk.
        FaultCase{"DiskFullPrintingToDisk", "bare", "write:1:ENOSPC:*.P2D",
                  "<F2>" + Item(7) + Item(7) + Item(10) + Item(10) + "<F6>Y<Enter><Idle 5>",
                  "DISK RELATED ERROR! 61  660",
                  "Disk full - free space or use another drive", {{"SAVE.P2D", "earlier\r\n"}}, {}},
        FaultCase{"DiskFullWritingANote", "hinted", "write:1:ENOSPC:DIRDAT.U*", kWriteNote,
                  "DISK RELATED ERROR! 61  560", kDiskFullHint, {},
                  {"DIRDAT.UN1", "DIRDAT.UN2", "DIRDAT.UBM", "DIRDAT.ULK"}, 7},
        // The load of FIVE.STL is the first open of a set list.
        FaultCase{"AccessDeniedSaving", "hinted", "open:2:EACCES:*.STL", SaveAs("MYSETS") + "Y<Enter>",
                  "DISK RELATED ERROR! 75  410", "The file cannot be opened: it may be read-only or in use.",
                  {{"MYSETS.STL", "EARLIER SET LIST"}}, {}},
        FaultCase{"PathThatDoesNotExist", "bare", "", SaveAs("NOSUCH\\SETS"), "DISK RELATED ERROR! 76  410",
                  "Path not found - check the drive letter and directory", {}, {}},
        FaultCase{"MissingSetListOnLoad", "bare", "", Item(10) + "Y<Enter>NOSUCH<Enter>",
                  "DISK RELATED ERROR! 53  420", "File not found - check the name, drive and directory", {}, {}},
        FaultCase{"ErrorWithoutAHint", "bare", "write:1:ENOSPC:*.STL", SaveAs("MYSETS") + "Y<Enter>",
                  "DISK RELATED ERROR! 61  410", "Disk full - free space or use another drive",
                  {{"MYSETS.STL", "EARLIER SET LIST"}}, {}}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return info.param.label; });

// ---- A name that can never work ----

// Without a hint in the dictionary such a name used to end the program with
// the error report; it is refused at the prompt before any file is touched.
TEST_F(FileErrors, ANameThatCanNeverWorkIsRefusedAtThePromptAndAskedAgain) {
  for (const std::string name : {".", "WORK\\"}) {
    const fs::path drive = Drive("bare");
    const seeker::testing::Run run = Program(drive, kLoadFive + SaveAs(name) + "<Dump box><Enter><Dump again><Esc><Esc>" +
                                       kSearchAdams + "<Dump after>" + kExit);
    EXPECT_EQ(run.status, 0) << name << run.stderrText;
    const Screen box = run.screen("box");
    EXPECT_TRUE(Shows(box, "cannot be used as a file name.")) << box.Dump();
    EXPECT_TRUE(Shows(run.screen("again"), "Save with what name on C")) << run.screen("again").Dump();
    ExpectSets(run.screen("after"), kFiveSets);
    EXPECT_EQ(run.screen("after").At(16, 2, 27), "   6      2   COUNTY: ADAMS") << run.screen("after").Dump();
    EXPECT_EQ(NonDatabaseFiles(drive), std::vector<std::string>{"FIVE.STL"}) << name;
  }
}

// ---- A set name that cannot be written during a search ----

struct NameFaultCase {
  const char* label;
  std::string keys;  // from the field menu
  const char* line;  // the set's line in the panel afterwards
};
void PrintTo(const NameFaultCase& c, std::ostream* os) { *os << c.label; }
class SetNameFault : public FileErrors, public ::testing::WithParamInterface<NameFaultCase> {};

// A set name file the disk refuses: the user is told once, in one box, and
// the set keeps its name; later sets neither fail nor tell again.
TEST_P(SetNameFault, IsToldOnceAndTheSetKeepsItsName) {
  const seeker::testing::Run run = Program(Drive("hinted"), GetParam().keys + "<Dump told><Enter><Dump after>" +
                                               "<F3><Home><Enter><Down><Enter><Dump more>" + kExit,
                          "write:1:ENOSPC:DIRDAT.406");
  EXPECT_EQ(run.status, 0) << run.stderrText;
  const Screen told = run.screen("told");
  EXPECT_FALSE(Shows(told, "DISK RELATED ERROR!")) << told.Dump();
  EXPECT_TRUE(Shows(told, "The set names cannot be stored in the database directory:")) << told.Dump();
  EXPECT_TRUE(Shows(told, "Your set names are kept for this session.")) << told.Dump();
  const Screen after = run.screen("after");
  EXPECT_FALSE(Shows(after, "The set names cannot be stored")) << after.Dump();
  // The search ends as usual, in the Sets menu, with the set under its name.
  EXPECT_TRUE(Shows(after, "Change Output Set")) << after.Dump();
  const std::string line = GetParam().line;
  EXPECT_TRUE(Shows(after, line)) << after.Dump();
  // The next search goes on as usual, without telling again.
  const Screen more = run.screen("more");
  EXPECT_FALSE(Shows(more, "The set names cannot be stored")) << more.Dump();
  EXPECT_TRUE(Shows(more, line)) << more.Dump();
  EXPECT_TRUE(Shows(more, "   2      4   COUNTY: ALLEN")) << more.Dump();
}

INSTANTIATE_TEST_SUITE_P(
    Searches, SetNameFault,
    ::testing::Values(NameFaultCase{"OneValue", kSearchAdams, "   1      2   COUNTY: ADAMS"},
                      // Two values marked and grouped under a typed name.
                      NameFaultCase{"GroupedValues", "<Home><Enter><F9><Down><F9><Enter>BOTH<Enter>",
                                    "   1      6   GROUPED SETS (OR): BOTH"}),
    [](const ::testing::TestParamInfo<NameFaultCase>& info) { return info.param.label; });

// ---- Database files cut short ----

struct ShortFileCase {
  const char* label;
  std::vector<std::string> files;  // cut to `keep` bytes
  uintmax_t keep;
  std::string keys;  // from the Sets menu with FIVE loaded
  const char* report;
};
void PrintTo(const ShortFileCase& c, std::ostream* os) { *os << c.label; }
class ShortDatabaseFile : public FileErrors, public ::testing::WithParamInterface<ShortFileCase> {};

TEST_P(ShortDatabaseFile, IsReportedAsADamagedDatabase) {
  const ShortFileCase& c = GetParam();
  const fs::path drive = Drive("hinted");
  for (const std::string& name : c.files) fs::resize_file(drive / name, c.keep);
  const seeker::testing::Run run = Program(drive, kLoadFive + c.keys + "<Dump error><Enter><Dump after>" + kExit);
  EXPECT_EQ(run.status, 0) << run.stderrText;
  ExpectDiskError(run.screen("error"), c.report, "Damaged database file - copy the database files again");
  const Screen after = run.screen("after");
  EXPECT_TRUE(Shows(after, "COMPANY NAME")) << after.Dump();
  ExpectSets(after, kFiveSets);
  EXPECT_EQ(after.At(16, 2, 10), "          ") << after.Dump();  // no set added
}

// The sample has 300 records: range value files of 1200 bytes, record-number
// and key files of 600.
INSTANTIATE_TEST_SUITE_P(
    Files, ShortDatabaseFile,
    ::testing::Values(
        ShortFileCase{"Postings", {"DIRDAT.PST"}, 16, "<F3>" + kSearchAdams, "DISK RELATED ERROR! 111  330"},
        ShortFileCase{"RangeValues", {"DIRDAT.VZP"}, 1196, "<F3>" + Item(6) + "1<Enter><Enter>",
                      "DISK RELATED ERROR! 111  340"},
        ShortFileCase{"RangeRecords", {"DIRDAT.RZP"}, 598, "<F3>" + Item(6) + "1<Enter><Enter>",
                      "DISK RELATED ERROR! 111  340"},
        // Set 1 displayed by company name in the first format, its label
        // options proceeded with: every key file one key short.
        ShortFileCase{"OrderKeys",
                      {"DIRDAT.KCI", "DIRDAT.KCN", "DIRDAT.KCO", "DIRDAT.KEM", "DIRDAT.KSI"},
                      598,
                      Item(4) + "1<Enter><Down><Enter><Enter><Enter>",
                      "DISK RELATED ERROR! 111  640"}),
    [](const ::testing::TestParamInfo<ShortFileCase>& info) { return info.param.label; });

}  // namespace
}  // namespace seeker::testing

#endif  // SEEKER_BUILDER
