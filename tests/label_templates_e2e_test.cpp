// Label sheets of the installed label template files, in the real program:
// a sheet chosen by its product code prints to the geometry its template
// file gives (read here by a parser of the test's own and measured on the
// rendered page), --label-sheets lists them, and a damaged copy of a
// template file is skipped with one line.
#ifdef SEEKER_BUILDER

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "tests/command_output.h"
#include "tests/run_seeker.h"

namespace seeker::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kTemplates = "/usr/share/libglabels-3.0/templates";

// A length of a template file in points.
double Points(const std::string& text) {
  const double v = std::stod(text);
  if (text.find("in") != std::string::npos) return v * 72;
  if (text.find("mm") != std::string::npos) return v * 72 / 25.4;
  if (text.find("cm") != std::string::npos) return v * 720 / 25.4;
  return v;
}

std::string Attribute(const std::string& element, const std::string& name) {
  std::smatch m;
  if (!std::regex_search(element, m, std::regex("\\s" + name + "=\"([^\"]*)\""))) return "";
  return m[1];
}

// What a template of the file says, following "equiv" to its maker's other one.
struct Template {
  std::string size;
  double w = 0, h = 0, x0 = 0, y0 = 0, dx = 0, dy = 0;
  int nx = 0, ny = 0;
};
Template Find(const std::string& file, const std::string& brand, const std::string& part) {
  std::smatch m;
  const std::regex start("<Template brand=\"" + brand + "\" part=\"" + part + "\"[^>]*>");
  if (!std::regex_search(file, m, start)) return {};
  const std::string head = m[0];
  if (!Attribute(head, "equiv").empty()) return Find(file, brand, Attribute(head, "equiv"));
  const std::string body = file.substr(static_cast<size_t>(m.position(0)), file.find("</Template>", static_cast<size_t>(m.position(0))) - static_cast<size_t>(m.position(0)));
  std::smatch label, layout;
  std::regex_search(body, label, std::regex("<Label-rectangle[^>]*>"));
  std::regex_search(body, layout, std::regex("<Layout[^>]*>"));
  const std::string l = label[0], g = layout[0];
  return {Attribute(head, "size"), Points(Attribute(l, "width")), Points(Attribute(l, "height")), Points(Attribute(g, "x0")),
          Points(Attribute(g, "y0")), Points(Attribute(g, "dx")), Points(Attribute(g, "dy")), std::stoi(Attribute(g, "nx")),
          std::stoi(Attribute(g, "ny"))};
}

bool HaveFiles() {
  return fs::exists(kTemplates / "avery-us-templates.xml") && Have("pdftoppm");
}

const std::string kStart = "<Enter><Idle 2><Enter><Enter>";

TEST(LabelTemplateSheets, ASheetChosenByItsProductCodePrintsToItsTemplatesGeometry) {
  if (!HaveFiles()) GTEST_SKIP() << "glabels-data or poppler-utils is not installed";
  struct Case {
    const char* code;
    const char* file;
    const char* brand;
    const char* part;  // the template holding the numbers
  };
  const std::vector<Case> cases = {
      {"5160", "avery-us-templates.xml", "Avery", "5160"},      // inches on US Letter
      {"l7160", "avery-iso-templates.xml", "Avery", "L7160"},   // points, through its equal 7160, on A4
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const Template t = Find(ReadBytes(kTemplates / c.file), c.brand, c.part);
    ASSERT_GT(t.nx, 0);
    const fs::path drive = CopyOfFullSample(std::string("tpl-") + c.code);
    // TOOL: 358 companies; labels from record 349, 10 and the title label.
    const std::string keys = kStart + Item(2) + "TOOL<Enter>" + Item(5) + "1<Enter>" + Item(1) + Item(1) + Item(1) +
                             "349<Enter><Enter><Idle 20>";
    const testing::Run run = RunSeeker(std::string("tpl-") + c.code, keys,
                              {"--drive", "D=" + drive.string(), "--printer", "labels.pdf", "--label-sheet", c.code});
    ASSERT_EQ(run.status, 0) << run.stderrText;
    const fs::path pdf = run.dir / "labels.pdf";
    ASSERT_TRUE(fs::exists(pdf));
    // The page is the template's paper.
    const std::string info = Output("pdfinfo " + Quote(pdf.string()));
    std::smatch page;
    ASSERT_TRUE(std::regex_search(info, page, std::regex("Page size: +([0-9.]+) x ([0-9.]+) pts"))) << info;
    EXPECT_NEAR(std::stod(page[1]), t.size == "A4" ? 210 * 72 / 25.4 : 612, 0.01);
    EXPECT_NEAR(std::stod(page[2]), t.size == "A4" ? 297 * 72 / 25.4 : 792, 0.01);
    // Labels 1 to 11 of the template's grid hold the text, the others none.
    const std::string stem = (run.dir / "page").string();
    ASSERT_EQ(std::system(("pdftoppm -gray -r 100 -singlefile " + Quote(pdf.string()) + " " + Quote(stem)).c_str()), 0);
    std::ofstream rects(stem + ".rects");
    for (int j = 0; j < t.ny; ++j)
      for (int i = 0; i < t.nx; ++i)
        rects << t.x0 + i * t.dx << ' ' << t.y0 + j * t.dy << ' ' << t.w << ' ' << t.h << ' ' << (j * t.nx + i < 11) << '\n';
    rects.close();
    const std::string report = Output("python3 " + Quote(std::string(SEEKER_TEST_DATA) + "/../pdf_boxes.py") + " " +
                                      Quote(stem + ".pgm") + " 100 " + Quote(stem + ".rects") + " 2; echo rc=$?");
    EXPECT_NE(report.find("rc=0"), std::string::npos) << report;
  }
}

TEST(LabelTemplateSheets, TheSheetsAreListedWithTheTemplatesLeftOutCounted) {
  if (!HaveFiles()) GTEST_SKIP() << "glabels-data is not installed";
  const std::string list = Output(Quote(SEEKER_BINARY) + " --label-sheets");
  // Built-in ones first, then those of the files by maker and product code.
  EXPECT_EQ(list.rfind("LETTER-30 ", 0), 0u);
  EXPECT_NE(list.find("\nAvery 5160  US-Letter  3 x 10  2.625 x 1 in\n"), std::string::npos);
  EXPECT_NE(list.find("\nAvery L7160  A4     3 x 7     2.519 x 1.5 in\n"), std::string::npos);  // 181.4 x 108 pt
  EXPECT_TRUE(std::regex_search(list, std::regex("\n[0-9]+ label templates left out: not a rectangular label in a "
                                                 "regular grid\n$")))
      << list.substr(list.size() - 200);
}

TEST(LabelTemplateSheets, ADamagedCopyOfATemplateFileIsSkippedWithItsLine) {
  if (!HaveFiles()) GTEST_SKIP() << "glabels-data is not installed";
  const fs::path dir = fs::temp_directory_path() / ("seeker-templates-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  RemoveAtExit(dir);
  for (const char* name : {"paper-sizes.xml", "avery-us-templates.xml"}) fs::copy(kTemplates / name, dir / name);
  const std::string iso = ReadBytes(kTemplates / "avery-iso-templates.xml");
  std::ofstream(dir / "avery-iso-templates.xml", std::ios::binary) << iso.substr(0, iso.size() / 2);
  const std::string out = Output("SEEKER_LABEL_TEMPLATES=" + Quote(dir.string()) + " " + Quote(SEEKER_BINARY) +
                                 " --label-sheets 2>" + Quote((dir / "err").string()) + "; echo rc=$?");
  EXPECT_NE(out.find("rc=0"), std::string::npos);
  const std::string err = ReadBytes(dir / "err");
  EXPECT_EQ(err.rfind("seeker: label template file \"" + (dir / "avery-iso-templates.xml").string() + "\" skipped: ", 0), 0u)
      << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(out.find("\nAvery 5160 "), std::string::npos);
  EXPECT_EQ(out.find("\nAvery L7160 "), std::string::npos);
  // A run of the program with a printer that draws starts as well, the line
  // on its console; with a text printer the files are not read at all.
  const testing::Run run = RunSeeker("tpl-damaged", "<Enter><Idle 2><Enter><Enter>", {"--printer", "labels.pdf"},
                                     "SEEKER_LABEL_TEMPLATES=" + Quote(dir.string()));
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.stderrText.find("avery-iso-templates.xml\" skipped: "), std::string::npos) << run.stderrText;
  const testing::Run text = RunSeeker("tpl-text", "<Enter><Idle 2><Enter><Enter>", {"--printer", "labels.txt"},
                                      "SEEKER_LABEL_TEMPLATES=" + Quote(dir.string()));
  EXPECT_EQ(text.status, 0);
  EXPECT_EQ(text.stderrText.find("skipped"), std::string::npos) << text.stderrText;
}

}  // namespace
}  // namespace seeker::testing

#endif
