// The spreadsheet exports in the real program: the workbook and the CSV with
// headings through the Sets menu and F6, read back by openpyxl; the closing
// box and the console naming the files written; a 32,000-record workbook
// cancelled with Escape and cut off by a full disk.
#ifdef SEEKER_BUILDER

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/dictionary_fixture.h"
#include "tests/run_seeker.h"

namespace seeker::testing {
namespace {

namespace fs = std::filesystem;

const std::string kStart = "<Enter><Idle 2><Enter><Enter>";
constexpr int kLarge = 32000;

// A company name search from the field menu; the Sets menu follows.
std::string Company(const std::string& words) { return Item(2) + words + "<Enter>"; }

// Export Data for set 1 in form `form` (4 the workbook, 5 the CSV with
// headings): COMPANY NAME (item 1), TELEPHONE (item 9) and NUMBER OF
// EMPLOYEES (item 12) marked with F9, the size estimate answered Y, the
// stored order, "Proceed To Export", and the name.
std::string ExportKeys(int form, const std::string& name) {
  return Item(6) + "1<Enter>" + Item(form) + "<Home><F9>" + Repeat("<Down>", 8) + "<F9>" + Repeat("<Down>", 3) +
         "<F9><Enter>Y<Enter><Enter>" + Item(1) + "<Dump name>" + name + "<Enter>";
}

// The rows of a workbook as openpyxl reads them, one Python list a line
// (Debian's interpreter, which has Debian's python3-openpyxl).
std::string WorkbookRows(const fs::path& book) {
  return Output("/usr/bin/python3 -c 'import sys, openpyxl\n"
                "for row in openpyxl.load_workbook(sys.argv[1]).active.iter_rows(values_only=True): print(list(row))' " +
                Quote(book.string()) + " 2>&1");
}

// The row of the dump that holds `text`, from 1; 0 when none does.
int RowOf(const Screen& s, const std::string& text) {
  for (int r = 1; r <= 25; ++r)
    if (s.At(r, 1, 80).find(text) != std::string::npos) return r;
  return 0;
}

class SheetExportProgram : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    root_ = fs::temp_directory_path() / ("seeker-sheet-e2e-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_);
    // The small directory of the output tests, and one of 32,000 companies
    // whose names all hold ACME.
    const std::string small = std::string(SEEKER_TEST_DATA) + "/output/companies.csv";
    const fs::path largeCsv = root_ / "large.csv";
    {
      std::ofstream csv(largeCsv, std::ios::binary);
      csv << "COMPANY,DIVISION,STREET,ADDRESS2,CITY,ZIP,COUNTY,PHONE,FAX,PRODUCTS,SALES,EMPLOYEES,"
             "EMPLOYEES_ESTIMATED,IMPORT_EXPORT,YEAR,LOCATION_TYPE,CEO,PLANT_MANAGER,PURCHASING_MANAGER,"
             "ENGINEERING_MANAGER,SALES_MANAGER,CFO,SIC_CODES\n";
      for (int i = 1; i <= kLarge; ++i)
        csv << "ACME PART " << i << ",,1 MAIN ST,,AMLIN,43002,FRANKLIN,(614) 555-0100,,FORGINGS,1200," << 1 + i % 500
            << ",N,,1950,HEADQUARTERS,\"JO SMITH, PRESIDENT\",,,,,,3462 3463\n";
    }
    built_ = Build(small, "small") && Build(largeCsv.string(), "large");
  }
  static void TearDownTestSuite() { fs::remove_all(root_); }
  void SetUp() override {
    if (!built_) FAIL() << "the builder could not build the test databases";
  }

  // Runs the keys on a fresh copy of database `db` as drive C:, in a
  // directory named `dirName` (so that a test chooses how long its path is).
  testing::Run Program(const std::string& db, const std::string& keys, const std::string& env = "",
              const std::string& dirName = "") {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    drive_ = root_ / (dirName.empty() ? name : dirName);
    fs::remove_all(drive_);
    fs::create_directories(drive_.parent_path());
    fs::copy(root_ / db, drive_);
    return RunSeeker("sheet-" + name, keys, {"--drive", "C=" + drive_.string(), "--dump-dir", "."}, env);
  }

  static bool Build(const std::string& csv, const std::string& name) {
    const std::string cmd = Quote(SEEKER_BUILDER) + " --data " + Quote(csv) + " --out " +
                            Quote((root_ / name).string()) + " > /dev/null 2>&1";
    return std::system(cmd.c_str()) == 0 && fs::exists(root_ / name / "DIRDAT.WJP");
  }

  static inline fs::path root_;
  static inline bool built_ = false;
  fs::path drive_;
};

const std::string kWorkbookRows =
    "['COMPANY NAME', 'TELEPHONE', 'NUMBER OF EMPLOYEES']\n"
    "['ACME FORGE CO - PRESS DIV', '614-555-0100', 45]\n"
    "['BOLT WORKS INC', '614-555-0200', 8]\n";

TEST_F(SheetExportProgram, BothFormsThroughTheSetsMenuAndTheClosingBoxSaysWhereTheyWent) {
  const testing::Run run = Program("small", kStart + Company("ACME OR BOLT") + ExportKeys(4, "BOOK") + "<Dump book><Enter>" +
                                       Item(11) + "LIST<Enter><Dump list><Enter>", "", "b");
  ASSERT_EQ(run.status, 0) << run.stderrText;
  // The field menu shows the names without their width part.
  EXPECT_TRUE(Shows(run.screen("name"), "Save with what name")) << run.screen("name").Dump();
  EXPECT_EQ(WorkbookRows(drive_ / "BOOK.XLSX"), kWorkbookRows);
  const struct {
    const char* dump;
    const char* result;
    fs::path file;
  } boxes[] = {
      {"book", "Your set is exported", drive_ / "BOOK.XLSX"},
      {"list", "Your Set List is saved", drive_ / "LIST.STL"},
  };
  for (const auto& b : boxes) {
    SCOPED_TRACE(b.dump);
    const Screen s = run.screen(b.dump);
    const int row = RowOf(s, b.result);
    ASSERT_GT(row, 0) << s.Dump();
    const std::string path = b.file.string();
    ASSERT_LE(path.size(), 72u) << "the test's path would be shortened";
    // The path on the row under the result, centred like it; the prompt under it.
    const std::string line = s.At(row + 1, 1, 80);
    EXPECT_NE(line.find(" " + path + " "), std::string::npos) << s.Dump();
    EXPECT_NE(s.At(row + 2, 1, 80).find(" PRESS ENTER TO CONTINUE "), std::string::npos) << s.Dump();
  }
  EXPECT_EQ(run.stderrText, "seeker: wrote " + (drive_ / "BOOK.XLSX").string() + "\nseeker: wrote " +
                                (drive_ / "LIST.STL").string() + "\n");
}

TEST_F(SheetExportProgram, TheCsvWithHeadingsAndF6WithTheWorkbook) {
  // The CSV through the Sets menu makes the selection; F6 with the device
  // stepped twice to DISK and the form three times to SPREADSHEET (XLSX)
  // writes SAVE.XLSX.
  const testing::Run run = Program("small", kStart + Company("ACME OR BOLT") + ExportKeys(5, "TABLE") + "<Enter>" + "<F2>" +
                                       Item(7) + Item(7) + Repeat(Item(10), 3) + "<Dump options><F6><Dump f6><Enter>");
  ASSERT_EQ(run.status, 0) << run.stderrText;
  EXPECT_NE(run.screen("options").At(14, 18, 80 - 18).find("Export Format:           SPREADSHEET (XLSX)"),
            std::string::npos)
      << run.screen("options").Dump();
  EXPECT_EQ(ReadBytes(drive_ / "TABLE.CSV"),
            "COMPANY NAME,TELEPHONE,NUMBER OF EMPLOYEES\r\n"
            "ACME FORGE CO - PRESS DIV,614-555-0100,45\r\n"
            "BOLT WORKS INC,614-555-0200,8\r\n");
  EXPECT_TRUE(Shows(run.screen("f6"), "Your set is exported")) << run.screen("f6").Dump();
  EXPECT_EQ(WorkbookRows(drive_ / "SAVE.XLSX"), kWorkbookRows);
}

TEST_F(SheetExportProgram, ALongPathIsShortenedFromTheLeftInABoxOf76Columns) {
  const std::string deep = std::string(40, 'd') + "/" + std::string(40, 'e');
  const testing::Run run = Program("small", kStart + Company("ACME OR BOLT") + ExportKeys(4, "BOOK") + "<Dump book><Enter>", "",
                          deep);
  ASSERT_EQ(run.status, 0) << run.stderrText;
  const Screen s = run.screen("book");
  const int row = RowOf(s, "Your set is exported");
  ASSERT_GT(row, 0) << s.Dump();
  const std::string path = (drive_ / "BOOK.XLSX").string();
  ASSERT_GT(path.size(), 72u);
  // 72 columns of text, "..." and the path's last 69 characters, in a box of
  // 76 columns centred on the screen: its frame in columns 3 and 78.
  EXPECT_EQ(s.At(row + 1, 5, 72), "..." + path.substr(path.size() - 69)) << s.Dump();
  EXPECT_EQ(s.At(row + 1, 3, 1), "║") << s.Dump();
  EXPECT_EQ(s.At(row + 1, 78, 1), "║") << s.Dump();
  EXPECT_EQ(run.stderrText, "seeker: wrote " + path + "\n");
}

// The 32,000 companies' workbook: Escape at its first record leaves the
// earlier file; a file-size limit (SIGXFSZ ignored, so writes fail with
// EFBIG) cuts it off: the disk error screen, then the field menu with the
// set list as it was, and no file.
TEST_F(SheetExportProgram, ALargeWorkbookCancelledOrCutOffLeavesTheEarlierFile) {
  const std::string keys = kStart + Company("ACME") + "<Dump found>" + ExportKeys(4, "BIG") + "Y<Enter>";
  struct Case {
    const char* what;
    std::string more;
    std::string env;
  };
  const Case cases[] = {
      {"escape", "<Busy><Esc><Dump end><Enter><Dump after>", ""},
      {"full disk", "<Dump end><Enter><Dump after>", "ulimit -f 256 && trap '' XFSZ &&"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path drive = root_ / "large-run";
    fs::remove_all(drive);
    fs::copy(root_ / "large", drive);
    { std::ofstream(drive / "BIG.XLSX", std::ios::binary) << "EARLIER"; }
    const testing::Run run = RunSeeker("sheet-large", keys + c.more, {"--drive", "C=" + drive.string(), "--dump-dir", "."}, c.env);
    ASSERT_EQ(run.status, 0) << run.stderrText;
    // The search fills the workspace: the set is marked as cut short.
    const std::string set = "   1  " + std::to_string(kLarge) + "   *COMPANY NAME: ACME";
    ASSERT_TRUE(Shows(run.screen("found"), set)) << run.screen("found").Dump();
    const Screen end = run.screen("end");
    const Screen after = run.screen("after");
    if (c.env.empty()) {
      EXPECT_TRUE(Shows(end, "Your export is cancelled")) << end.Dump();
    } else {
      EXPECT_TRUE(Shows(end, "DISK RELATED ERROR!")) << end.Dump();
      EXPECT_TRUE(Shows(after, "COMPANY NAME")) << after.Dump();  // the field menu
    }
    // The set list as it was (the field menu covers the end of the set's name).
    EXPECT_TRUE(Shows(after, set.substr(0, 26))) << after.Dump();
    EXPECT_EQ(NonDatabaseFiles(drive), std::vector<std::string>{"BIG.XLSX"});
    EXPECT_TRUE(ReadBytes(drive / "BIG.XLSX") == "EARLIER");
    EXPECT_EQ(run.stderrText, "");
  }
}

}  // namespace
}  // namespace seeker::testing

#endif  // SEEKER_BUILDER
