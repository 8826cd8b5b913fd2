// Matching a customer list to the directory through the Sets menu: a list
// made by tests/lists/make_customer_list.py from a directory CSV, whose set
// and rows not found the script works out from the matching rules; the bad
// inputs, each with its box; a million-row list in bounded memory, and
// Escape during it.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/run_seeker.h"
#include "tests/sample_drive_fixture.h"
#include "tests/scratch.h"

namespace fs = std::filesystem;
using seeker::testing::NonDatabaseFiles;
using seeker::testing::Quote;
using seeker::testing::ReadAll;
using seeker::testing::RunSeeker;
using seeker::testing::Shows;

namespace {

const std::string kToSets = "<Enter><Idle 2><Enter><Enter><F5>";

class ListMatch : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    dir_ = fs::temp_directory_path() / ("seeker-listmatch-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "made");
    const std::string script = fs::path(SEEKER_TEST_DATA).parent_path() / "lists" / "make_customer_list.py";
    const std::string cmd = Quote(SEEKER_BUILDER) + " --sample 2000 --seed 3 --out " + Quote((dir_ / "first").string()) +
                            " --sample-csv " + Quote((dir_ / "sample.csv").string()) + " > /dev/null 2>&1 && python3 " +
                            Quote(script) + " " + Quote((dir_ / "sample.csv").string()) + " " +
                            Quote((dir_ / "made").string()) + " && " + Quote(SEEKER_BUILDER) + " --data " +
                            Quote((dir_ / "made" / "DIRECTORY.CSV").string()) + " --out " +
                            Quote((dir_ / "db").string()) + " > /dev/null 2>&1";
    built_ = std::system(cmd.c_str()) == 0;
  }
  static void TearDownTestSuite() { fs::remove_all(dir_); }

  void SetUp() override {
    if (!built_) FAIL() << "the customer list or its database could not be made";
    drive_ = dir_ / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(drive_);
    fs::copy(dir_ / "db", drive_);
  }

  seeker::testing::Run Seeker(const std::string& name, const std::string& keys) const {
    return RunSeeker("listmatch-" + name, kToSets + keys, {"--drive", "C=" + drive_.string()});
  }

  // The names on the drive that are not the database's own.
  std::vector<std::string> Others() const { return NonDatabaseFiles(drive_); }

  static inline fs::path dir_;
  static inline bool built_ = false;
  fs::path drive_;
};

// The record numbers of set 1 in a saved set list.
std::vector<int> FirstSet(const fs::path& stl) {
  std::istringstream in(ReadAll(stl));
  std::string line;
  std::vector<std::string> lines;
  while (std::getline(in, line)) lines.push_back(line.substr(0, line.find('\r')));
  std::vector<int> records;
  const int size = std::stoi(lines.at(3));
  for (int i = 0; i < size; ++i) records.push_back((std::stoi(lines.at(6 + static_cast<size_t>(i))) + 65536) % 65536);
  return records;
}

// The match of the made list: its heading "Zip/Postal Code" is not one of
// the ZIP headings, so the menu of headings asks for it (the third).
const std::string kMatchCustomers = "<Alt-M>CUSTOMERS.CSV<Enter><Down><Down><Enter>";

TEST_F(ListMatch, TheMadeListGivesTheSetAndTheRowsNotFoundTheRulesGive) {
  fs::copy_file(dir_ / "made" / "CUSTOMERS.CSV", drive_ / "CUSTOMERS.CSV");
  const auto run = Seeker("made", kMatchCustomers + "<Dump box><Enter><End><Up><Up><Enter>OUT<Enter><Enter>");
  ASSERT_EQ(run.status, 0) << run.stderrText;
  long rows = 0, matched = 0, companies = 0, notFound = 0, unreadable = 0;
  std::istringstream(ReadAll(dir_ / "made" / "EXPECTED-COUNTS.TXT")) >> rows >> matched >> companies >> notFound >>
      unreadable;
  ASSERT_EQ(rows, 1000);
  const auto box = run.screen("box");
  EXPECT_TRUE(Shows(box, "1000 rows read: " + std::to_string(matched) + " matched " + std::to_string(companies) +
                             " companies (set 1)."))
      << box.Dump();
  EXPECT_TRUE(Shows(box, std::to_string(notFound) + " rows were not found, " + std::to_string(unreadable) +
                             " of them could not be read."))
      << box.Dump();
  // A host path longer than the box's 66 columns is shown by its end.
  std::string path = (drive_ / "CUSTOMERS-UNMATCHED.CSV").string();
  if (path.size() > 66) path = "..." + path.substr(path.size() - 63);
  EXPECT_TRUE(Shows(box, path)) << box.Dump();

  std::vector<int> expected;
  std::istringstream set(ReadAll(dir_ / "made" / "EXPECTED-SET.TXT"));
  for (int r; set >> r;) expected.push_back(r);
  EXPECT_EQ(FirstSet(drive_ / "OUT.STL"), expected);
  EXPECT_EQ(ReadAll(drive_ / "CUSTOMERS-UNMATCHED.CSV"), ReadAll(dir_ / "made" / "EXPECTED-UNMATCHED.CSV"));
  EXPECT_NE(ReadAll(drive_ / "OUT.STL").find("\"MATCHED: C:CUSTOMERS.CSV\""), std::string::npos);
  // The set is recorded as loaded, not as something to run again.
  EXPECT_NE(ReadAll(drive_ / "OUT.STL.HIS").find("LOADED 1 "), std::string::npos);
}

TEST_F(ListMatch, AnEarlierFileOfRowsNotFoundIsKeptWhenTheReplaceQuestionSaysNo) {
  fs::copy_file(dir_ / "made" / "CUSTOMERS.CSV", drive_ / "CUSTOMERS.CSV");
  std::ofstream(drive_ / "CUSTOMERS-UNMATCHED.CSV") << "earlier\n";
  const auto run = Seeker("keep", kMatchCustomers + "<Dump asked>N<Enter><Dump box><Enter>");
  EXPECT_TRUE(Shows(run.screen("asked"), "C:CUSTOMERS-UNMATCHED.CSV already exists.")) << run.screen("asked").Dump();
  EXPECT_TRUE(Shows(run.screen("box"), "The rows not found were not written; the earlier file is kept:"));
  EXPECT_EQ(ReadAll(drive_ / "CUSTOMERS-UNMATCHED.CSV"), "earlier\n");
  EXPECT_EQ(Others(), (std::vector<std::string>{"CUSTOMERS-UNMATCHED.CSV", "CUSTOMERS.CSV"}));
}

TEST_F(ListMatch, AHostPathIsTakenAsTypedAndItsRowsNotFoundGoBesideIt) {
  const fs::path host = dir_ / (std::string("host-") + std::to_string(::getpid()));
  fs::create_directories(host);
  fs::copy_file(dir_ / "made" / "CUSTOMERS.CSV", host / "Customers.csv", fs::copy_options::overwrite_existing);
  const auto run = Seeker("host", "<Alt-M>" + (host / "Customers.csv").string() + "<Enter><Down><Down><Enter><Dump box>");
  EXPECT_TRUE(Shows(run.screen("box"), (host / "Customers-UNMATCHED.csv").string())) << run.screen("box").Dump();
  EXPECT_EQ(ReadAll(host / "Customers-UNMATCHED.csv"), ReadAll(dir_ / "made" / "EXPECTED-UNMATCHED.CSV"));
}

// The question of a column stands clear of the menu of headings, and a file
// of more headings than the menu's rows has them on further pages.
TEST_F(ListMatch, TheHeadingsMenuLeavesItsQuestionClearAndPagesManyHeadings) {
  std::string heading, row;
  for (int i = 1; i <= 20; ++i) {
    if (i > 1) heading += ',', row += ',';
    heading.append("Column ").append(std::to_string(i));
    row.append(std::to_string(i));
  }
  std::ofstream(drive_ / "WIDE.CSV", std::ios::binary) << heading << "\r\n" << row << "\r\n";
  // The name is asked first, then the ZIP code.
  const auto run = Seeker("wide", "<Alt-M>WIDE<Enter><Dump asked><Esc><Dump zip>");
  for (const char* name : {"asked", "zip"}) {
    const auto screen = run.screen(name);
    const std::string question = std::string(name) == "asked" ? "Which column holds the company name?"
                                                              : "Which column holds the ZIP code?";
    EXPECT_TRUE(Shows(screen, question)) << screen.Dump();
    EXPECT_TRUE(Shows(screen, "(ESCAPE: the list has none)")) << screen.Dump();
    EXPECT_TRUE(Shows(screen, "(Page 1 of 3)")) << screen.Dump();
    EXPECT_TRUE(Shows(screen, "WORKSPACE REMAINING: 32000")) << screen.Dump();
  }
  EXPECT_TRUE(Shows(run.screen("asked"), "Column 9")) << run.screen("asked").Dump();
  EXPECT_FALSE(Shows(run.screen("asked"), "Column 10")) << run.screen("asked").Dump();
}

// Each bad input: its box, then the Sets menu with no set made and no file
// of rows not found.
TEST_F(ListMatch, BadInputsGetTheirBoxAndTheSetsMenuWithNothingMade) {
  struct Case {
    std::string name;
    std::function<void(const fs::path&)> make;
    std::string keys;  // after the name
    std::string box;
  };
  auto text = [](std::string content) { return [content](const fs::path& p) { std::ofstream(p, std::ios::binary) << content; }; };
  const std::vector<Case> cases = {
      {"EMPTY.CSV", text(""), "", "is empty."},
      {"BOMONLY.CSV", text("\xEF\xBB\xBF\r\n\r\n"), "", "is empty."},
      {"BINARY.CSV", text(std::string("PK\x03\x04\0\0\x14\0", 8) + "junk"), "", "is not a CSV file"},
      {"LATIN1.CSV", text("Soci\xE9t\xE9,Zip\r\nA,44101\r\n"), "", "is not a CSV file"},
      {"NOHEAD.CSV", text("12,44101,2165550100\r\n13,44102,2165550101\r\n"), "", "has no heading row"},
      {"NOCOLS.CSV", text("Colour,Size\r\nred,3\r\n"), "<Esc><Esc><Esc>", "has no telephone column"},
      {"NAMEONLY.CSV", text("Company,City\r\nKOSS,AMLIN\r\n"), "<Down><Esc><Esc>", "has no telephone column"},
      {"PIPE.CSV", [](const fs::path& p) { ::mkfifo(p.c_str(), 0644); }, "", "is a pipe or a device"},
      {"FOLDER.CSV", [](const fs::path& p) { fs::create_directory(p); }, "", "is a directory"},
      {"MISSING.CSV", [](const fs::path&) {}, "", "does not exist."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(drive_ / c.name);
    c.make(drive_ / c.name);
    const auto run = Seeker("bad", "<Alt-M>" + c.name + "<Enter>" + c.keys + "<Dump box><Enter><Dump after>");
    EXPECT_EQ(run.status, 0) << run.stderrText;
    EXPECT_TRUE(Shows(run.screen("box"), "C:" + c.name)) << run.screen("box").Dump();
    EXPECT_TRUE(Shows(run.screen("box"), c.box)) << run.screen("box").Dump();
    const auto after = run.screen("after");
    EXPECT_TRUE(Shows(after, "Match a List of Companies")) << after.Dump();
    EXPECT_TRUE(Shows(after, "WORKSPACE REMAINING: 32000")) << after.Dump();
    for (const auto& n : Others()) EXPECT_EQ(n.find("UNMATCHED"), std::string::npos) << n;
    fs::remove_all(drive_ / c.name);
  }
}

TEST_F(ListMatch, ARowThatCannotBeReadIsCountedAndWrittenOut) {
  std::ofstream(drive_ / "ROWS.CSV", std::ios::binary) << "Name,ZIP,Phone\r\n"
                                                        << "\"ACME\" TOOL,44101,\r\n"  // text after a quote
                                                        << "ONE,44101\r\n"             // a field short
                                                        << "NOWHERE CO,49999,(999) 555-0000\r\n";
  const auto run = Seeker("rows", "<Alt-M>ROWS<Enter><Dump box>");
  EXPECT_TRUE(Shows(run.screen("box"), "3 rows read: 0 matched 0 companies (set 1).")) << run.screen("box").Dump();
  EXPECT_TRUE(Shows(run.screen("box"), "3 rows were not found, 2 of them could not be read."));
  EXPECT_EQ(ReadAll(drive_ / "ROWS-UNMATCHED.CSV"),
            "Name,ZIP,Phone\r\n\"ACME\" TOOL,44101,\r\nONE,44101\r\nNOWHERE CO,49999,(999) 555-0000\r\n");
}

// The most memory (kB of resident set) a run of `keys` took.
long PeakMemory(const fs::path& drive, const std::string& keys, int& status) {
  const fs::path dir = drive.string() + "-run";
  fs::create_directories(dir);
  std::ofstream(dir / "script.keys", std::ios::binary | std::ios::trunc) << keys;
  const std::string mapping = "C=" + drive.string();
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    ::execl(SEEKER_BINARY, SEEKER_BINARY, "--keys", "script.keys", "--screen", "last", "--drive", mapping.c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  struct rusage usage {};
  int raw = 0;
  ::wait4(pid, &raw, 0, &usage);
  status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return usage.ru_maxrss;
}

// A million rows (about 60 MB) are matched in a bounded amount of memory: the
// program's own need (the directory's index, one row at a time) and no
// more. Escape during the run makes no set and leaves no file.
TEST_F(ListMatch, AMillionRowsAreMatchedInBoundedMemoryAndEscapeLeavesNothing) {
  {
    std::ofstream big(drive_ / "BIG.CSV", std::ios::binary);
    big << "Company,Zip,Phone,Note\r\n";
    for (int i = 0; i < 1000000; ++i)
      big << "Nowhere Tool and Die " << i << ",4" << (i % 10000 + 10000) << ",(999) 555-" << (1000 + i % 9000)
          << ",a row of the million\r\n";
  }
  ASSERT_GT(fs::file_size(drive_ / "BIG.CSV"), 60u * 1000 * 1000);
  int status = -1;
  const long small = PeakMemory(drive_, kToSets, status);
  ASSERT_EQ(status, 0);
  const long peak = PeakMemory(drive_, kToSets + "<Alt-M>BIG<Enter><Enter>", status);
  ASSERT_EQ(status, 0);
  // The bound: 24 MB above a run that matches nothing, well under the file.
  // (AddressSanitizer keeps freed memory in quarantine, so its build holds
  // far more than the program asks for: the bound is checked elsewhere.)
#if !defined(__SANITIZE_ADDRESS__)
  EXPECT_LT(peak - small, 24 * 1024) << "peak " << peak << " kB, without a match " << small << " kB";
#else
  static_cast<void>(peak - small);
#endif
  ASSERT_TRUE(fs::exists(drive_ / "BIG-UNMATCHED.CSV"));
  EXPECT_EQ(fs::file_size(drive_ / "BIG-UNMATCHED.CSV"), fs::file_size(drive_ / "BIG.CSV"));
  fs::remove(drive_ / "BIG-UNMATCHED.CSV");

  const auto run = Seeker("cancel", "<Alt-M>BIG<Enter><Busy><Esc><Dump cancelled><Enter><Dump after>");
  EXPECT_TRUE(Shows(run.screen("cancelled"), "Your match is cancelled")) << run.screen("cancelled").Dump();
  EXPECT_TRUE(Shows(run.screen("after"), "WORKSPACE REMAINING: 32000")) << run.screen("after").Dump();
  EXPECT_EQ(Others(), (std::vector<std::string>{"BIG.CSV"}));
}

}  // namespace
