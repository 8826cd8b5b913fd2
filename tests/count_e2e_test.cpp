// The count screen of the real program on a database of twenty companies
// made for it: the rows, shares and bars worked out by hand, both orders,
// the no-value row, a second page, and rows made sets that equal the
// searches they stand for (compared by their saved set lists).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/run_seeker.h"
#include "tests/sample_drive_fixture.h"

#ifdef SEEKER_BUILDER

namespace seeker {
namespace {

namespace fs = std::filesystem;
using testing::Quote;
using testing::ReadAll;
using KeyRun = testing::Run;
using testing::RunSeeker;
using testing::Screen;

// Twenty companies of FRANKLIN county. Employees: two of 1 to 4, six of 5
// to 9, three of 10 to 19, three of 50 to 99, one of 100 to 249, one of
// 1000 or more, four with none. Years: the first fourteen one in each
// decade from the 1870s to the 2000s, the last six none.
const std::vector<std::string> kEmployees = {"1",  "4",  "5",  "9",  "7",   "6",    "8", "5", "10", "19",
                                             "15", "50", "99", "75", "100", "1000", "",  "",  "",   ""};

std::string Csv() {
  std::string csv =
      "COMPANY,DIVISION,STREET,ADDRESS2,CITY,ZIP,COUNTY,PHONE,FAX,PRODUCTS,SALES,EMPLOYEES,EMPLOYEES_ESTIMATED,"
      "IMPORT_EXPORT,YEAR,LOCATION_TYPE,CEO,PLANT_MANAGER,PURCHASING_MANAGER,ENGINEERING_MANAGER,SALES_MANAGER,CFO,"
      "SIC_CODES\n";
  for (int i = 0; i < 20; ++i) {
    const std::string year = i < 14 ? std::to_string(1875 + 10 * i) : "";
    csv += "COMPANY " + std::string(1, static_cast<char>('A' + i)) + " INC,,1 MAIN ST,,AMLIN,43002,FRANKLIN,,,FORGINGS,," +
           kEmployees[static_cast<size_t>(i)] + ",N,," + year + ",HEADQUARTERS,,,,,,,3462\n";
  }
  return csv;
}

// The first screens, the county search (set 1), then the count of set 1.
const std::string kCountyFound = "<Enter><Idle 2><Enter><Enter><Enter>FRA<Enter>";
const std::string kCountSet1 = kCountyFound + "<Alt-B>1<Enter>";
// The field menu of the count: the fourteen countable fields, the last two
// YEAR ESTABLISHED and NUMBER OF EMPLOYEES, the third SIC MAJOR GROUP.
const std::string kEmployeesField = "<End><Enter>";
const std::string kYearsField = "<End><Up><Enter>";
const std::string kMajorGroupField = "<Home><Down><Down><Enter>";

std::string Blocks(int full, bool half) {
  std::string bar;
  for (int i = 0; i < full; ++i) bar += "\u2588";
  if (half) bar += "\u258C";
  return bar;
}

// A row as the screen's interior columns 3 to 78 show it: a blank, the
// value in 30 columns, the count in 6, the share in 6, the bar.
std::string Row(const std::string& value, const std::string& count, const std::string& share, const std::string& bar) {
  std::string line(1, ' ');
  line.append(value).resize(31, ' ');
  line.append(7 - count.size(), ' ').append(count);
  line.append(7 - share.size(), ' ').append(share).append(1, ' ');
  return line.append(bar);
}

// Columns 3 to 78 of a screen row, trailing blanks dropped.
std::string Interior(const Screen& s, int row) {
  std::string text = s.At(row, 3, 76);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

class CountScreen : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    database_ = fs::temp_directory_path() / ("seeker-count-db-" + std::to_string(::getpid()));
    fs::remove_all(database_);
    const fs::path csv = database_.string() + ".csv";
    std::ofstream(csv, std::ios::binary) << Csv();
    const std::string cmd = Quote(SEEKER_BUILDER) + " --data " + Quote(csv.string()) + " --out " +
                            Quote(database_.string()) + " > /dev/null 2>&1";
    built_ = std::system(cmd.c_str()) == 0 && fs::exists(database_ / "DIRDAT.WJP");
    fs::remove(csv);
  }
  static void TearDownTestSuite() { fs::remove_all(database_); }
  void SetUp() override {
    if (!built_) FAIL() << "the builder could not build the database of twenty companies";
  }

  // A run on a fresh copy of the database as drive C:, dumps in the run's directory.
  KeyRun Program(const std::string& name, const std::string& keys) {
    drive_ = fs::temp_directory_path() / ("seeker-count-c-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(drive_);
    fs::copy(database_, drive_);
    testing::RemoveAtExit(drive_);
    KeyRun run = RunSeeker("count-" + name, keys, {"--drive", "C=" + drive_.string(), "--dump-dir", "."});
    EXPECT_EQ(run.status, 0) << run.stderrText;
    return run;
  }

  static inline fs::path database_;
  static inline bool built_ = false;
  fs::path drive_;
};

TEST_F(CountScreen, EmployeeBandsLargestFirstThenInTheirOrder) {
  const KeyRun run = Program("bands", kCountSet1 + kEmployeesField + "<Dump byCount>S<Dump inOrder>");
  // Largest 6: a bar of 29 columns; 3 is 14.5 columns, 2 is 9.67 (9.5), 1
  // is 4.83 (5), the four without a value 19.33 (19.5). Shares of 20. Ties
  // (10-19 and 50-99, 100-249 and 1000 and more) keep the bands' order.
  const std::string six = Blocks(29, false), three = Blocks(14, true), two = Blocks(9, true), one = Blocks(5, false),
                    four = Blocks(19, true);
  const Screen byCount = run.screen("byCount");
  EXPECT_EQ(Interior(byCount, 4), " Set 1  COUNTY: FRANKLIN                                       20 companies")
      << byCount.Dump();
  EXPECT_EQ(Interior(byCount, 5), " Counted by NUMBER OF EMPLOYEES                               largest first");
  const std::vector<std::string> largestFirst = {
      Row("5-9", "6", "30.0", six),         Row("10-19", "3", "15.0", three), Row("50-99", "3", "15.0", three),
      Row("1-4", "2", "10.0", two),         Row("100-249", "1", "5.0", one),  Row("1000 and more", "1", "5.0", one),
      Row("(NO VALUE)", "4", "20.0", four),
  };
  for (size_t i = 0; i < largestFirst.size(); ++i) EXPECT_EQ(Interior(byCount, 7 + static_cast<int>(i)), largestFirst[i]) << i;
  EXPECT_EQ(Interior(byCount, 14), "");
  // One value a company: no note under the rows, and one page.
  EXPECT_EQ(Interior(byCount, 19), "");
  EXPECT_EQ(Interior(byCount, 21), " ENTER=New set   S=Order   W=Write CSV");
  // The highlight on the first row.
  EXPECT_EQ(byCount.AttrAt(7, 10), byCount.AttrAt(7, 3));
  EXPECT_NE(byCount.AttrAt(7, 10), byCount.AttrAt(8, 10));

  const Screen inOrder = run.screen("inOrder");
  EXPECT_EQ(Interior(inOrder, 5), " Counted by NUMBER OF EMPLOYEES                               in list order");
  const std::vector<std::string> ownOrder = {
      Row("1-4", "2", "10.0", two),       Row("5-9", "6", "30.0", six),     Row("10-19", "3", "15.0", three),
      Row("50-99", "3", "15.0", three),   Row("100-249", "1", "5.0", one),  Row("1000 and more", "1", "5.0", one),
      Row("(NO VALUE)", "4", "20.0", four),
  };
  for (size_t i = 0; i < ownOrder.size(); ++i) EXPECT_EQ(Interior(inOrder, 7 + static_cast<int>(i)), ownOrder[i]) << i;
}

TEST_F(CountScreen, DecadesOnTwoPagesWithTheNoValueRowLast) {
  const KeyRun run = Program("decades", kCountSet1 + kYearsField + "<Dump first><PgDn><Dump second>");
  // Fourteen decades of one company each (ties: in their order) and six
  // without a year, the largest: 29 columns for 6, 4.83 (5) for 1.
  const Screen first = run.screen("first");
  for (int i = 0; i < 12; ++i) {
    const int decade = 1870 + 10 * i;
    EXPECT_EQ(Interior(first, 7 + i),
              Row(std::to_string(decade) + "-" + std::to_string(decade + 9), "1", "5.0", Blocks(5, false)))
        << first.Dump();
  }
  EXPECT_NE(Interior(first, 21).find("(Page 1 of 2)"), std::string::npos) << first.Dump();
  const Screen second = run.screen("second");
  EXPECT_EQ(Interior(second, 7), Row("1990-1999", "1", "5.0", Blocks(5, false))) << second.Dump();
  EXPECT_EQ(Interior(second, 8), Row("2000-2009", "1", "5.0", Blocks(5, false)));
  EXPECT_EQ(Interior(second, 9), Row("(NO VALUE)", "6", "30.0", Blocks(29, false)));
  EXPECT_EQ(Interior(second, 10), "");
  EXPECT_NE(Interior(second, 21).find("(Page 2 of 2)"), std::string::npos);
  // PgDn took the highlight to the first row of the page.
  EXPECT_NE(second.AttrAt(7, 10), second.AttrAt(8, 10));
}

// Rows made sets and the searches they stand for, each run saving its set
// list: the lists and their histories are the same files.
TEST_F(CountScreen, RowsMadeSetsAreTheSearchesInTheCountedSet) {
  const std::string save = "<End><Up><Up><Enter>C:LIST<Enter>";
  const std::string drilled = kCountSet1 + kEmployeesField + "<Enter><Esc>" + "<Alt-B>1<Enter>" +
                              kMajorGroupField + "<Enter><Dump made><Esc>" + save;
  KeyRun a = Program("drilled", drilled);
  const fs::path drillDrive = drive_;
  // The same two searches typed with set 1 as the search set.
  const std::string searched = kCountyFound + "<Home><Down><Enter>1<Enter>" +  // Change Search Set 1, field menu
                               "<End><Up><Up><Enter>5<Enter>9<Enter>" +          // NUMBER OF EMPLOYEES 5 to 9
                               "<F3><Home><Down><Down><Down><Down><Enter>34<Enter>" + save;
  KeyRun b = Program("searched", searched);
  const Screen made = a.screen("made");
  EXPECT_NE(Interior(made, 20).find("Set 3 made, 20: SIC MAJOR GROUP: 34 "), std::string::npos) << made.Dump();
  const std::string listA = ReadAll(drillDrive / "LIST.STL"), listB = ReadAll(drive_ / "LIST.STL");
  ASSERT_FALSE(listA.empty());
  EXPECT_NE(listA.find("NUMBER OF EMPLOYEES: 5-9 (in #1)"), std::string::npos) << listA;
  EXPECT_EQ(listA, listB);
  EXPECT_EQ(ReadAll(drillDrive / "LIST.STL.HIS"), ReadAll(drive_ / "LIST.STL.HIS"));
}

}  // namespace
}  // namespace seeker

#endif
