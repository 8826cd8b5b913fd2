// PDF pages in the real program on a database of accented company names: a
// profile printout one record a page and a card printout drawn as a PDF
// read back, with pdftotext at the font's character pitch, as the same
// lines on the same pages as the text printout of the same run, and the
// accented letters as they are, on pages and on labels.
#ifdef SEEKER_BUILDER

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "output/pagelayout.h"
#include "platform/cp437.h"
#include "tests/command_output.h"
#include "tests/run_seeker.h"

namespace seeker::testing {
namespace {

namespace fs = std::filesystem;

// The four companies by words of their names, then "Print a Set" of set 1
// in zip code order.
const std::string kPrintAll =
    "<Enter><Idle 2><Enter><Enter>" + Item(2) + "WORKS OR DIE OR INC OR CO<Enter>" + Item(5) + "1<Enter><Enter>";
const std::string kProfilePerPage = Item(3) + Item(2) + "<Enter>";
const std::string kCards = Item(2) + "<Enter>";
// Mailing labels, the label options as they are; then the start record and
// the start label.
const std::string kLabelFormat = Item(1) + Item(1);
const std::string kLabels = kLabelFormat + "<Enter><Enter>";

std::string TrimRight(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}
bool Blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

using Pages = std::vector<std::vector<std::string>>;

// The pages a text printout makes on paper: a new one at a form feed line
// (none on a fresh page) and after 66 lines; of each, the non-blank lines
// without trailing blanks, in UTF-8.
Pages TextPages(const std::string& bytes) {
  Pages pages(1);
  int onPage = 0;
  size_t at = 0;
  while (at < bytes.size()) {
    size_t end = bytes.find("\r\n", at);
    if (end == std::string::npos) end = bytes.size();
    const std::string line = bytes.substr(at, end - at);
    at = end + 2;
    if (line == "\f") {
      if (onPage > 0) pages.emplace_back();
      onPage = 0;
      continue;
    }
    if (!Blank(line)) pages.back().push_back(TrimRight(Cp437ToUtf8(line)));
    if (++onPage == 66) {
      pages.emplace_back();
      onPage = 0;
    }
  }
  if (onPage == 0 && pages.size() > 1) pages.pop_back();
  return pages;
}

// pdftotext's pages (each ends with a form feed), their non-blank lines
// without trailing blanks and without the page's left margin (the blanks
// before the leftmost text of the document).
Pages PdfTextPages(const std::string& text) {
  Pages pages(1);
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find_first_of("\n\f", at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    if (!Blank(line)) pages.back().push_back(TrimRight(line));
    if (end < text.size() && text[end] == '\f') pages.emplace_back();
    at = end + 1;
  }
  if (pages.back().empty()) pages.pop_back();
  size_t margin = std::string::npos;
  for (const auto& page : pages)
    for (const std::string& line : page) margin = std::min(margin, line.find_first_not_of(' '));
  for (auto& page : pages)
    for (std::string& line : page) line.erase(0, margin);
  return pages;
}

class PdfPages : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    root_ = fs::temp_directory_path() / ("seeker-pdf-pages-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_);
    const std::string csv = std::string(SEEKER_TEST_DATA) + "/output/accented_companies.csv";
    const std::string cmd = Quote(SEEKER_BUILDER) + " --data " + Quote(csv) + " --out " +
                            Quote((root_ / "db").string()) + " > /dev/null 2>&1";
    built_ = std::system(cmd.c_str()) == 0 && fs::exists(root_ / "db" / "DIRDAT.WJP");
  }
  static void TearDownTestSuite() { fs::remove_all(root_); }

 protected:
  void SetUp() override {
    if (!built_) FAIL() << "the builder could not build the accented database";
    if (!Have("pdftotext")) GTEST_SKIP() << "poppler-utils is not installed";
  }
  // A run on its own copy of the database as drive D:.
  testing::Run Print(const std::string& name, const std::string& keys, const std::string& printer,
            std::vector<std::string> args = {}, const std::string& env = "") {
    const fs::path drive = root_ / ("d-" + name);
    fs::remove_all(drive);
    fs::copy(root_ / "db", drive);
    args.insert(args.begin(), {"--drive", "D=" + drive.string(), "--printer", printer});
    return RunSeeker("pdf-pages-" + name, keys, args, env);
  }
  static fs::path root_;
  static bool built_;
};
fs::path PdfPages::root_;
bool PdfPages::built_ = false;

TEST_F(PdfPages, ProfilesAndCardsReadBackAsTheLinesAndPagesOfTheTextPrintout) {
  struct Case {
    const char* what;
    std::string form;   // keys from the format question to the start record
    const char* paper;  // PAPERSIZE
    double widthPt, heightPt;
    int pages;          // of the text printout, worked out from its lines
  };
  // Profiles one a page: the title block's page, then a page a company.
  // Cards: the title card and four of 18 lines each, 90 lines: two pages.
  const std::vector<Case> cases = {
      {"profiles on Letter", kProfilePerPage, "letter", 612, 792, 5},
      {"profiles on A4", kProfilePerPage, "a4", 595.276, 841.89, 5},
      {"cards on Letter", kCards, "letter", 612, 792, 2},
      {"cards on A4", kCards, "a4", 595.276, 841.89, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string env = std::string("PAPERSIZE=") + c.paper;
    // The alignment prompt of the text printer takes a key; a PDF has none.
    const testing::Run text = Print("text", kPrintAll + c.form + "x<Idle 20>", "printout.txt", {}, env);
    ASSERT_EQ(text.status, 0) << text.stderrText;
    const testing::Run pdf = Print("pdf", kPrintAll + c.form + "<Idle 20>", "printout.pdf", {}, env);
    ASSERT_EQ(pdf.status, 0) << pdf.stderrText;
    const fs::path file = pdf.dir / "printout.pdf";
    ASSERT_TRUE(fs::exists(file));
    // The character pitch: 80 columns across and 66 lines down between
    // margins of a quarter inch, the smaller of the two fits.
    const FontMetrics font;
    const double size = std::min((c.widthPt - 36) / (80 * font.advance), (c.heightPt - 36) / 66);
    const std::string pitch = std::to_string(size * font.advance);
    const Pages expected = TextPages(ReadBytes(text.dir / "printout.txt"));
    const Pages got = PdfTextPages(Output("pdftotext -layout -fixed " + pitch + " " + Quote(file.string()) + " -"));
    EXPECT_EQ(static_cast<int>(expected.size()), c.pages);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t p = 0; p < expected.size(); ++p) {
      SCOPED_TRACE("page " + std::to_string(p + 1));
      EXPECT_FALSE(expected[p].empty());
      EXPECT_EQ(got[p], expected[p]);
    }
  }
}

TEST_F(PdfPages, AccentedNamesAreReadBackAsTheyAre) {
  // The builder keeps Ü, Ö and Ñ and writes É, Å and Æ as plain letters.
  const std::vector<std::string> names = {"MÜLLER GEAR WORKS", "JÜRGEN MÜLLER, PRESIDENT", "ÖDÖN KISS",
                                          "IÑIGO PEÑA",        "KÖNIG TOOL & DIE",         "BJÖRN ASTRÖM",
                                          "PEÑA CASTINGS INC", "NESTLE MACHINE CO"};
  struct Case {
    const char* what;
    std::string keys;
    std::vector<std::string> args;
    size_t names;  // how many of `names` the printout shows
  };
  const std::vector<Case> cases = {
      {"profiles", kPrintAll + kProfilePerPage + "<Idle 20>", {}, names.size()},
      // A label shows the company, the contact and the address: four of them.
      {"labels on a sheet", kPrintAll + kLabels + "<Idle 20>", {"--label-sheet", "LETTER-30"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const testing::Run run = Print("accents", c.keys, "accents.pdf", c.args);
    ASSERT_EQ(run.status, 0) << run.stderrText;
    const std::string text = Output("pdftotext -layout " + Quote((run.dir / "accents.pdf").string()) + " -");
    for (size_t i = 0; i < c.names; ++i) EXPECT_NE(text.find(names[i]), std::string::npos) << names[i] << "\n" << text;
    for (const char* company : {"MÜLLER GEAR WORKS", "KÖNIG TOOL & DIE", "PEÑA CASTINGS INC"})
      EXPECT_NE(text.find(company), std::string::npos) << company << "\n" << text;
    EXPECT_EQ(text.find("NESTLÉ"), std::string::npos);
  }
}

// Words that name 9403 companies of the 15,000-company sample; labels of records
// 7404 to 9403 of them in zip code order on the 30-up sheet: the title
// label and 2,000 companies.
const std::string kTwoThousandLabels = "<Enter><Idle 2><Enter><Enter>" + Item(2) + "INC OR CO OR CORP<Enter>" +
                                       Item(5) + "1<Enter><Enter>" + kLabelFormat +
                                       "7404<Enter><Enter>";

TEST(PdfLabels, EscapeDuringTwoThousandLabelsLeavesNoFileAndAnEarlierOneIntact) {
  if (!Have("pdfinfo")) GTEST_SKIP() << "poppler-utils is not installed";
  const fs::path dir = fs::temp_directory_path() / ("seeker-pdf-2000-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  RemoveAtExit(dir);
  const fs::path pdf = dir / "labels.pdf";
  struct Case {
    const char* what;
    bool earlier;  // a file of that name before the printout
    bool escape;
  };
  const std::vector<Case> cases = {
      {"printed whole", false, false}, {"escaped", false, true}, {"escaped over an earlier file", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(pdf);
    if (c.earlier) std::ofstream(pdf) << "earlier";
    const fs::path drive = CopyOfFullSample("pdf-2000");
    ASSERT_FALSE(drive.empty()) << "cannot build the sample";
    const testing::Run run = RunSeeker("pdf-2000", kTwoThousandLabels + (c.escape ? "<Busy><Esc>" : "") + "<Idle 3>",
                                       {"--drive", "D=" + drive.string(), "--printer", pdf.string(),
                                        "--label-sheet", "LETTER-30"});
    ASSERT_EQ(run.status, 0) << run.stderrText;
    if (!c.escape) {
      // 2,001 labels, 30 a sheet: 67 pages.
      EXPECT_NE(Output("pdfinfo " + Quote(pdf.string())).find("Pages:           67\n"), std::string::npos);
    } else if (c.earlier) {
      EXPECT_EQ(ReadBytes(pdf), "earlier");
    } else {
      EXPECT_FALSE(fs::exists(pdf));
    }
    for (const auto& e : fs::directory_iterator(dir)) EXPECT_EQ(e.path(), pdf) << "left behind";
  }
}

}  // namespace
}  // namespace seeker::testing

#endif
