// Record layout in the real program on a dictionary of its own: a card whose
// item 8 is the county, and a profile that joins the two user notes on one
// line, each on the screen and on the printer port.
#ifdef SEEKER_BUILDER

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/run_seeker.h"

namespace seeker::testing {
namespace {

namespace fs = std::filesystem;

const std::string kStart = "<Enter><Idle 2><Enter><Enter>";

std::string Repeat(const std::string& key, int n) {
  std::string keys;
  for (int i = 0; i < n; ++i) keys += key;
  return keys;
}
std::string Item(int n) { return "<Home>" + Repeat("<Down>", n - 1) + "<Enter>"; }
// The company name search for ACME, the only company; the Sets menu follows.
const std::string kFindAcme = Item(2) + "ACME<Enter>";
// Both notes typed in the display, which then ends for the Sets menu.
const std::string kAddNotes = "<F6><Alt-U>Ruiz, Buyer<Enter>Samples sent<Enter><Esc>";

std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
std::string Pad(const std::string& text, size_t width) { return text + std::string(width - text.size(), ' '); }
std::string CrLf(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}
bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

const std::string kPrintedNotice = "CALDEN VANTORIUM CO OHIO MANUFACTURERS REGISTER - SAMPLE DATA";

// The bundled schema with the county, unlabelled, as item 8 of the card
// (where the year stands), and the profile's items 21 and 22 the two notes
// labelled "USER NAME: " and "USER DATA: " (the employees and the estimate
// flag after them); note text file 1 has records of 36 characters.
class LayoutFixture : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    root_ = fs::temp_directory_path() / ("seeker-layout-fixture-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_);
    nlohmann::json schema = nlohmann::json::parse(ReadBytes(fs::path(SEEKER_TOOLS_DIR) / "schema" / "industrial.json"));
    nlohmann::json& labels = schema["labels"];
    const int userName = static_cast<int>(labels.size());
    labels.push_back("USER NAME: ");
    labels.push_back("USER DATA: ");
    schema["templates"]["card"][7] = {7, 0};
    nlohmann::json& profile = schema["templates"]["profile"];
    profile[20] = {101, userName};
    profile[21] = {102, userName + 1};
    profile[22] = {12, 15};
    profile[23] = {124, 0};
    schema["sizes"]["note1Length"] = 36;
    std::ofstream(root_ / "layout.json") << schema.dump();
    const std::string csv = std::string(SEEKER_TEST_DATA) + "/output/layout_companies.csv";
    const std::string cmd = Quote(SEEKER_BUILDER) + " --data " + Quote(csv) + " --schema " +
                            Quote((root_ / "layout.json").string()) + " --out " + Quote((root_ / "db").string()) +
                            " > /dev/null 2>&1";
    built_ = std::system(cmd.c_str()) == 0 && fs::exists(root_ / "db" / "DIRDAT.WJP");
  }
  static void TearDownTestSuite() { fs::remove_all(root_); }
  void SetUp() override {
    if (!built_) FAIL() << "the builder could not build the fixture database";
  }

  testing::Run Program(const std::string& keys) {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    const fs::path drive = root_ / ("c-" + name);
    fs::remove_all(drive);
    fs::copy(root_ / "db", drive);
    testing::Run run = RunSeeker("layout-" + name, keys,
                                 {"--drive", "C=" + drive.string(), "--dump-dir", ".", "--printer", "printout.txt"});
    EXPECT_EQ(run.status, 0) << run.stderrText;
    return run;
  }

  // The record header, the heading bar and the window's rows against the
  // record's lines 0 to the last.
  static void ExpectRecord(const Screen& s, const std::string& header, const std::vector<std::string>& lines) {
    auto inside = [](std::string text) {
      text.resize(78, ' ');
      return text;
    };
    EXPECT_EQ(s.At(5, 2, 78), inside(header)) << s.Dump();
    EXPECT_EQ(s.At(6, 2, 78), inside(" " + lines.front()));
    for (int r = 0; r < 17; ++r) {
      const size_t l = static_cast<size_t>(r) + 1;
      EXPECT_EQ(s.At(7 + r, 2, 78), inside(l < lines.size() ? " " + lines[l] : "")) << "window row " << r + 1;
    }
  }

  static inline fs::path root_;
  static inline bool built_ = false;
};

// The telephone line padded to column 38 and TUSCARAWAS after it are 48
// characters: the line breaks at the padding's last blank and the county
// continues alone. The notes end the card, note 1 without its blanks.
const std::vector<std::string> kCard = {"ACME FORGE CO",
                                        "PRESS DIV",
                                        "ADDR:   P O BOX 12",
                                        "        AMLIN, OH  43002",
                                        "PHONE:  614 555-0100",
                                        "TUSCARAWAS",
                                        Pad("EMPL: 45", 30) + "SALES $K: 1200",
                                        "EXECS:  JO SMITH, PLANT MANAGER",
                                        "        AL BAKER, SALES MANAGER",
                                        "SIC:    3462 IRON AND STEEL FORGINGS",
                                        "NAME:   Ruiz, Buyer",
                                        "DATA:   Samples sent"};

// The profile: the joined notes are the fifth right-hand item, beside the
// import/export line. Note 1 is 36 characters, so the line of 125
// characters breaks at column 77 inside its blanks; the rest, 25 blanks and
// note 2, follows the 11 blanks of the continuation.
const std::vector<std::string> kProfile = {
    "ACME FORGE CO",
    Pad("DIVISION: PRESS DIV", 53) + "COUNTY: TUSCARAWAS",
    Pad("ADDRESS:  P O BOX 12", 53) + "PHONE: 614 555-0100",
    Pad("          AMLIN, OH  43002", 53) + "FAX: N/A",
    Pad("ANNUAL SALES ($000): 1200", 53) + "ESTABLISHED: 1950",
    Pad("IMPORT/EXPORT: EXPORT", 53) + "USER NAME: Ruiz, Buyer",
    std::string(36, ' ') + "USER DATA: Samples sent",
    "PERSONNEL: JO SMITH, PLANT MANAGER",
    "           AL BAKER, SALES MANAGER",
    "SIC CODES: 3462 IRON AND STEEL FORGINGS",
    "           3463 NONFERROUS FORGINGS",
    "           3499 FABRICATED METAL PRODUCTS, NOT ELSEWHERE CLASSIFIED",
    "PRODUCTS: FORGINGS",
    "EMPLOYEES: 45"};

TEST_F(LayoutFixture, CardBreaksTheTelephoneLineBeforeTheCounty) {
  // "Display a Set" of set 1 as a card; then "Print a Set" of set 1 as a
  // card from record 1, the alignment prompt answered.
  const testing::Run run = Program(kStart + kFindAcme + kAddNotes + Item(4) + "1<Enter>" + Item(2) + "<Dump card>" +
                                   "<Esc>" + Item(5) + "1<Enter>" + Item(2) + "<Enter>x<Idle 10><Dump after>");
  ExpectRecord(run.screen("card"), Pad(" RECORD #1 OF 1", 64) + "LINE 1 of 11", kCard);
  // The card prints its lines 0 to 11 in 47 columns, the data notice from
  // its sixth character and lines of one blank up to 18 lines.
  std::vector<std::string> printed;
  for (const std::string& line : kCard) printed.push_back(Pad(line, 47));
  printed.push_back(kPrintedNotice);
  while (printed.size() < 18) printed.push_back(" ");
  const std::string printout = ReadBytes(run.dir / "printout.txt");
  EXPECT_TRUE(EndsWith(printout, CrLf(printed))) << printout;
  EXPECT_TRUE(run.screen("after").Dump().find("Change Output Set") != std::string::npos) << run.screen("after").Dump();
}

TEST_F(LayoutFixture, ProfileKeepsNoteOnesBlanksBeforeNoteTwo) {
  // "Display a Set" of set 1 as a profile; then "Print a Set" of set 1 as a
  // profile, consecutive, from record 1.
  const testing::Run run = Program(kStart + kFindAcme + kAddNotes + Item(4) + "1<Enter>" + Item(3) + "<Dump profile>" +
                                   "<Esc>" + Item(5) + "1<Enter>" + Item(3) + Item(1) +
                                   "<Enter>x<Idle 10><Dump after>");
  ExpectRecord(run.screen("profile"), Pad(" RECORD #1 OF 1", 64) + "LINE 1 of 13", kProfile);
  // Consecutive printing: the record header and dots, every line in 76
  // columns, the data notice from its sixth character and two empty lines.
  std::vector<std::string> printed = {" RECORD #1 OF 1 " + std::string(63, '.')};
  for (const std::string& line : kProfile) printed.push_back(Pad(line, 76));
  printed.insert(printed.end(), {kPrintedNotice, "", ""});
  const std::string printout = ReadBytes(run.dir / "printout.txt");
  EXPECT_TRUE(EndsWith(printout, CrLf(printed))) << printout;
  EXPECT_TRUE(run.screen("after").Dump().find("Change Output Set") != std::string::npos) << run.screen("after").Dump();
}

}  // namespace
}  // namespace seeker::testing

#endif  // SEEKER_BUILDER
