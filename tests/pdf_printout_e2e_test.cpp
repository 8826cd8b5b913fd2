// PDF printouts in the real program: labels on a sheet land in the sheet's
// labels (measured on the rendered page), the font is embedded, a start on
// a part-used sheet, and a printout given up leaves an earlier file intact.
#ifdef SEEKER_BUILDER

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "output/pagelayout.h"
#include "tests/command_output.h"
#include "tests/run_seeker.h"

namespace seeker::testing {
namespace {

namespace fs = std::filesystem;

const std::string kStart = "<Enter><Idle 2><Enter><Enter>";
// TOOL names 358 companies of the bundled sample; "Print a Set" of set 1 in
// zip code order as mailing labels, the label options taken as they are,
// from record `start`, then the start label question.
std::string PrintLabels(int start) {
  return kStart + Item(2) + "TOOL<Enter>" + Item(5) + "1<Enter>" + Item(1) + Item(1) + Item(1) +
         std::to_string(start) + "<Enter>";
}

// A run on its own copy of the sample as drive D: (a running Seeker holds
// its database).
Run Print(const std::string& name, const std::string& keys, std::vector<std::string> args) {
  const fs::path drive = CopyOfFullSample("pdf-" + name);
  args.insert(args.begin(), {"--drive", "D=" + drive.string()});
  return RunSeeker(name, keys, args);
}

bool HaveTools() { return Have("pdftoppm") && Have("pdffonts"); }

// Renders page `page` and measures it against the sheet: labels `from` to
// `to` (from 1) hold text, the others are blank.
void ExpectLabels(const fs::path& pdf, int page, const LabelSheet& sheet, int from, int to) {
  SCOPED_TRACE("page " + std::to_string(page));
  const fs::path dir = pdf.parent_path();
  const std::string stem = (dir / ("page" + std::to_string(page))).string();
  ASSERT_EQ(std::system(("pdftoppm -gray -r 100 -singlefile -f " + std::to_string(page) + " -l " +
                         std::to_string(page) + " " + Quote(pdf.string()) + " " + Quote(stem))
                            .c_str()),
            0);
  std::ofstream rects(stem + ".rects");
  for (int i = 0; i < sheet.perSheet(); ++i) {
    const Box b = LabelBox(sheet, i);
    rects << b.x << ' ' << b.y << ' ' << b.width << ' ' << b.height << ' ' << (i + 1 >= from && i + 1 <= to) << '\n';
  }
  rects.close();
  const std::string report = Output("python3 " + Quote(std::string(SEEKER_TEST_DATA) + "/../pdf_boxes.py") +
                                    " " + Quote(stem + ".pgm") + " 100 " + Quote(stem + ".rects") + " 2; echo rc=$?");
  EXPECT_NE(report.find("rc=0"), std::string::npos) << report;
}

TEST(PdfPrintout, ThirtyOneLabelsFillTheSheetAndOneLabelOfTheNextWithTheFontEmbedded) {
  if (!HaveTools()) GTEST_SKIP() << "poppler-utils is not installed";
  // Records 329 to 358: 30 labels and the title label.
  const testing::Run run = Print("pdf-31", PrintLabels(329) + "<Enter><Idle 20>",
                            {"--printer", "labels.pdf", "--label-sheet", "letter-30"});
  ASSERT_EQ(run.status, 0) << run.stderrText;
  const fs::path pdf = run.dir / "labels.pdf";
  ASSERT_TRUE(fs::exists(pdf));
  EXPECT_NE(Output("pdfinfo " + Quote(pdf.string())).find("Pages:           2"), std::string::npos);
  const std::string fonts = Output("pdffonts " + Quote(pdf.string()));
  EXPECT_NE(fonts.find("DejaVuSansMono"), std::string::npos) << fonts;
  EXPECT_NE(fonts.find(" yes "), std::string::npos) << fonts;  // embedded
  const LabelSheet& sheet = *FindLabelSheet("LETTER-30");
  ExpectLabels(pdf, 1, sheet, 1, 30);
  ExpectLabels(pdf, 2, sheet, 1, 1);
  // The title label is the first; its lines as the printer gets them.
  const std::string text = Output("pdftotext -layout -f 1 -l 1 " + Quote(pdf.string()) + " -");
  EXPECT_EQ(text.rfind("******************************", 0), 0u) << text;
}

TEST(PdfPrintout, AStartAtLabelSevenLeavesTheFirstSixBlankOnAnA4Sheet) {
  if (!HaveTools()) GTEST_SKIP() << "poppler-utils is not installed";
  // 10 records and the title label from label 7 of a 21-up sheet: labels 7 to 17.
  const testing::Run run = Print("pdf-start7", PrintLabels(349) + "7<Enter><Idle 20>",
                            {"--printer", "labels.PDF", "--label-sheet", "A4-21"});
  ASSERT_EQ(run.status, 0) << run.stderrText;
  const fs::path pdf = run.dir / "labels.PDF";
  ASSERT_TRUE(fs::exists(pdf));
  EXPECT_NE(Output("pdfinfo " + Quote(pdf.string())).find("Pages:           1"), std::string::npos);
  ExpectLabels(pdf, 1, *FindLabelSheet("A4-21"), 7, 17);
}

TEST(PdfPrintout, TheStartLabelQuestionTakesOnlyLabelsOfTheSheet) {
  struct Case {
    const char* what;
    std::string answer;  // typed at the question
    bool asksAgain;
  };
  const std::vector<Case> cases = {
      {"0", "0<Enter>", true}, {"31", "31<Enter>", true}, {"letters", "AB<Enter>", true}, {"30", "30<Enter>", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const testing::Run run = Print("pdf-ask", PrintLabels(358) + c.answer + "<Idle 5><Dump after>",
                              {"--printer", "x.pdf", "--label-sheet", "LETTER-30", "--dump-dir", "."});
    ASSERT_EQ(run.status, 0) << run.stderrText;
    std::ifstream in(run.dir / "after.txt");
    std::stringstream screen;
    screen << in.rdbuf();
    EXPECT_EQ(screen.str().find("Start at which label of the first sheet?") != std::string::npos, c.asksAgain);
    EXPECT_EQ(fs::exists(run.dir / "x.pdf"), !c.asksAgain);
  }
}

TEST(PdfPrintout, EscapeAndAFunctionKeyAtTheStartLabelQuestion) {
  // Escape goes back to the start record question; F3 leaves for the field
  // menu. Neither prints.
  const testing::Run back = Print("pdf-esc", PrintLabels(358) + "<Esc><Dump after>",
                             {"--printer", "x.pdf", "--label-sheet", "LETTER-30", "--dump-dir", "."});
  ASSERT_EQ(back.status, 0) << back.stderrText;
  std::ifstream a(back.dir / "after.txt");
  std::stringstream s1;
  s1 << a.rdbuf();
  EXPECT_NE(s1.str().find("Begin printing with what record number?"), std::string::npos) << s1.str();
  const testing::Run left = Print("pdf-f3", PrintLabels(358) + "<F3><Dump after>",
                             {"--printer", "x.pdf", "--label-sheet", "LETTER-30", "--dump-dir", "."});
  ASSERT_EQ(left.status, 0) << left.stderrText;
  std::ifstream b(left.dir / "after.txt");
  std::stringstream s2;
  s2 << b.rdbuf();
  EXPECT_EQ(s2.str().find("Start at which label"), std::string::npos);
  EXPECT_NE(s2.str().find("COMPANY NAME"), std::string::npos) << s2.str();
  EXPECT_FALSE(fs::exists(back.dir / "x.pdf"));
  EXPECT_FALSE(fs::exists(left.dir / "x.pdf"));
}

TEST(PdfPrintout, EscapeDuringAPrintoutLeavesNoFileAndAnEarlierOneIntact) {
  // Escape while the labels print, polled between them.
  for (const bool earlier : {false, true}) {
    SCOPED_TRACE(earlier ? "an earlier file" : "no earlier file");
    const fs::path dir = fs::temp_directory_path() / ("seeker-pdf-cancel-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    RemoveAtExit(dir);
    const fs::path pdf = dir / "kept.pdf";
    fs::remove(pdf);
    if (earlier) std::ofstream(pdf) << "earlier";
    const testing::Run run = Print("pdf-cancel", PrintLabels(1) + "<Enter><Busy><Esc><Idle 3>",
                              {"--printer", pdf.string(), "--label-sheet", "LETTER-30"});
    ASSERT_EQ(run.status, 0) << run.stderrText;
    EXPECT_EQ(fs::exists(pdf), earlier);
    if (earlier) {
      std::ifstream in(pdf);
      std::string text;
      std::getline(in, text);
      EXPECT_EQ(text, "earlier");
    }
    for (const auto& e : fs::directory_iterator(dir)) EXPECT_EQ(e.path(), pdf) << "left behind";
  }
}

TEST(PdfPrintout, TheSheetsAreListedAndAnUnknownOneIsRefused) {
  const std::string list = Output(Quote(SEEKER_BINARY) + " --label-sheets");
  EXPECT_NE(list.find("LETTER-30   Letter  3 x 10    2.625 x 1 in\n"), std::string::npos) << list;
  EXPECT_NE(list.find("A4-21       A4      3 x 7     63.5 x 38.1 mm\n"), std::string::npos) << list;
  const std::string refused = Output(Quote(SEEKER_BINARY) + " --label-sheet NONE 2>&1; echo rc=$?");
  EXPECT_NE(refused.find("unknown label sheet \"NONE\""), std::string::npos) << refused;
  EXPECT_NE(refused.find("  A4-8\n"), std::string::npos) << refused;
  EXPECT_NE(refused.find("rc=2"), std::string::npos) << refused;
}

}  // namespace
}  // namespace seeker::testing

#endif
