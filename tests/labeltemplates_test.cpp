// Label sheets made from label template files: lengths in each unit the
// files use, the templates that are left out and counted, a template equal
// to another, and files that cannot be read or parsed.
#include "output/labeltemplates.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace seeker {
namespace {

// Points in one millimetre, from 72 points and 25.4 mm to the inch. Centimetres are expected as
// ten times as many millimetres, so 0.4cm is 4 * kMm.
constexpr double kMm = 72.0 / 25.4;

// Builds the input in memory, so these tests need no installed template files. The paper file
// defines A5 alone: the US-Letter and A4 templates below find their paper without it. The third
// string of an entry is its read error, empty when the file was read.
LabelTemplateFiles Files(const std::string& templates) {
  LabelTemplateFiles files;
  files.paperSizes.push_back({"/t/paper-sizes.xml",
                              "<Glabels-paper-sizes><Paper-size id=\"A5\" _name=\"A5\" width=\"148mm\" "
                              "height=\"210mm\"/></Glabels-paper-sizes>",
                              ""});
  // One root element wraps whatever is passed in, so a test can join several templates in one
  // string and have them read as one file.
  files.templates.push_back({"/t/x-templates.xml", "<Glabels-templates>" + templates + "</Glabels-templates>", ""});
  return files;
}

TEST(LabelTemplates, EveryUnitIsConvertedIntoTheSheetsLengths) {
  struct Case {
    const char* what;
    std::string templ;
    const char* name;
    double paperW, paperH, w, h, x0, y0, dx, dy;  // points
    int nx, ny;
  };
  // The expected numbers follow from the attributes: 2.625in is 2.625 * 72 = 189 points, and the
  // pitch 2.78125in is 200.25. A bare number counts as points, just as one with pt does. The last
  // case gives no dx or dy, and the pitch is then the label's own size, 252 by 108.
  const std::vector<Case> cases = {
      {"inches on Letter",
       "<Template brand=\"B\" part=\"1\" size=\"US-Letter\"><Label-rectangle width=\"2.625in\" height=\"1in\">"
       "<Layout nx=\"3\" ny=\"10\" x0=\"0.15625in\" y0=\"0.5in\" dx=\"2.78125in\" dy=\"1in\"/></Label-rectangle></Template>",
       "B 1", 612, 792, 189, 72, 11.25, 36, 200.25, 72, 3, 10},
      {"points without a unit, on A4",
       "<Template brand=\"B\" part=\"2\" size=\"A4\"><Label-rectangle width=\"181.4\" height=\"108\">"
       "<Layout nx=\"3\" ny=\"7\" x0=\"21.2\" y0=\"43.9pt\" dx=\"187.2\" dy=\"108.0\"/></Label-rectangle></Template>",
       "B 2", 210 * kMm, 297 * kMm, 181.4, 108, 21.2, 43.9, 187.2, 108, 3, 7},
      {"millimetres and centimetres on a paper of the size file",
       "<Template brand=\"B\" part=\"3\" size=\"A5\"><Label-rectangle width=\"7cm\" height=\"35mm\">"
       "<Layout nx=\"2\" ny=\"5\" x0=\"0.4cm\" y0=\"17.5mm\" dx=\"70mm\" dy=\"3.5cm\"/></Label-rectangle></Template>",
       "B 3", 148 * kMm, 210 * kMm, 70 * kMm, 35 * kMm, 4 * kMm, 17.5 * kMm, 70 * kMm, 35 * kMm, 2, 5},
      {"a paper of its own, one label without a pitch",
       "<Template brand=\"B\" part=\"4\" size=\"Other\" width=\"4in\" height=\"2in\"><Label-rectangle "
       "width=\"3.5in\" height=\"1.5in\"><Layout nx=\"1\" ny=\"1\" x0=\"0.25in\" y0=\"0.25in\"/></Label-rectangle></Template>",
       "B 4", 288, 144, 252, 108, 18, 18, 252, 108, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TemplateSheets got = SheetsFromTemplates(Files(c.templ));
    // An assertion that ends the test, because sheets[0] is read below and must exist.
    ASSERT_EQ(got.sheets.size(), 1u);
    EXPECT_EQ(got.leftOut, 0);
    const LabelSheet& s = got.sheets[0];
    EXPECT_EQ(s.name, c.name);
    // The tolerance allows for rounding, since factors such as 72 / 25.4 have no exact binary
    // value.
    EXPECT_NEAR(s.paper.width.points(), c.paperW, 1e-9);
    EXPECT_NEAR(s.paper.height.points(), c.paperH, 1e-9);
    EXPECT_NEAR(s.frame.width.points(), c.w, 1e-9);
    EXPECT_NEAR(s.frame.height.points(), c.h, 1e-9);
    EXPECT_EQ(s.grid.nx, c.nx);
    EXPECT_EQ(s.grid.ny, c.ny);
    EXPECT_NEAR(s.grid.x0.points(), c.x0, 1e-9);
    EXPECT_NEAR(s.grid.y0.points(), c.y0, 1e-9);
    EXPECT_NEAR(s.grid.dx.points(), c.dx, 1e-9);
    EXPECT_NEAR(s.grid.dy.points(), c.dy, 1e-9);
  }
}

TEST(LabelTemplates, OnlyOneRectangleInOneRegularGridIsASheet) {
  // A pitch of 100 by 50 leaves gaps of 10 around the 90 by 40 label below, so this pair is
  // acceptable and each case can spoil one thing. The overlapping case widens the label to 190,
  // beyond the pitch of 100.
  const std::string grid = "<Layout nx=\"2\" ny=\"2\" x0=\"0\" y0=\"0\" dx=\"100\" dy=\"50\"/>";
  const std::string rect = "<Label-rectangle width=\"90\" height=\"40\">" + grid + "</Label-rectangle>";
  struct Case {
    const char* what;
    std::string templ;
  };
  const std::vector<Case> left = {
      {"a round label", "<Template brand=\"B\" part=\"R\" size=\"A4\"><Label-round radius=\"20\">" + grid +
                            "</Label-round></Template>"},
      {"a disc label", "<Template brand=\"B\" part=\"C\" size=\"A4\"><Label-cd radius=\"60\" hole=\"8\">" + grid +
                           "</Label-cd></Template>"},
      {"two layouts", "<Template brand=\"B\" part=\"L\" size=\"A4\"><Label-rectangle width=\"90\" height=\"40\">" +
                          grid + grid + "</Label-rectangle></Template>"},
      {"two labels", "<Template brand=\"B\" part=\"T\" size=\"A4\">" + rect + rect + "</Template>"},
      {"an unknown unit", "<Template brand=\"B\" part=\"U\" size=\"A4\"><Label-rectangle width=\"9pc\" height=\"40\">" +
                              grid + "</Label-rectangle></Template>"},
      {"an unknown paper", "<Template brand=\"B\" part=\"P\" size=\"B9\">" + rect + "</Template>"},
      {"labels that overlap", "<Template brand=\"B\" part=\"O\" size=\"A4\"><Label-rectangle width=\"190\" "
                              "height=\"40\">" + grid + "</Label-rectangle></Template>"},
      {"equal to one left out", "<Template brand=\"B\" part=\"E\" equiv=\"R\"/>"},
  };
  // Joins the refused templates for the combined check after the loop. There the equiv to R finds
  // a round label that is itself left out, while alone in its file it finds no R at all; it counts
  // once either way.
  std::string all;
  for (const Case& c : left) {
    SCOPED_TRACE(c.what);
    const TemplateSheets got = SheetsFromTemplates(Files(c.templ));
    EXPECT_TRUE(got.sheets.empty());
    EXPECT_EQ(got.leftOut, 1);
    all += c.templ;
  }
  // Counted together, beside a good one and its equal, which takes its geometry.
  const TemplateSheets got = SheetsFromTemplates(
      Files(all + "<Template brand=\"B\" part=\"G\" size=\"A4\">" + rect + "</Template><Template brand=\"B\" part=\"F\" equiv=\"G\"/>"));
  EXPECT_EQ(got.leftOut, static_cast<int>(left.size()));
  ASSERT_EQ(got.sheets.size(), 2u);
  // F is written after G but comes first, so the sheets are ordered by name and not by their place
  // in the file.
  EXPECT_EQ(got.sheets[0].name, "B F");
  EXPECT_EQ(got.sheets[1].name, "B G");
  // Exact comparison works here because unitless lengths are already points and need no
  // conversion.
  EXPECT_EQ(got.sheets[0].grid.dx.points(), 100);
  EXPECT_EQ(got.sheets[0].frame.width.points(), 90);
}

TEST(LabelTemplates, AFileThatCannotBeReadOrParsedIsSkippedWithItsLine) {
  // The good template comes first and gives no offsets or pitch, which a single label can do
  // without.
  LabelTemplateFiles files = Files(
      "<Template brand=\"B\" part=\"1\" size=\"A4\"><Label-rectangle width=\"90\" height=\"40\">"
      "<Layout nx=\"1\" ny=\"1\"/></Label-rectangle></Template>");
  // Cut off inside a tag, so the text was read but does not parse.
  files.templates.push_back({"/t/cut-templates.xml", "<Glabels-templates><Template brand=\"B\" part=\"2\"", ""});
  files.templates.push_back({"/t/gone-templates.xml", "", "Permission denied"});
  const TemplateSheets got = SheetsFromTemplates(files);
  ASSERT_EQ(got.sheets.size(), 1u);
  EXPECT_EQ(got.sheets[0].name, "B 1");
  ASSERT_EQ(got.skipped.size(), 2u);
  // Only the start is compared, as the rest is the parser's own reason. The next line can be
  // compared whole because its reason is the read error passed in above.
  EXPECT_EQ(got.skipped[0].rfind("seeker: label template file \"/t/cut-templates.xml\" skipped: ", 0), 0u) << got.skipped[0];
  EXPECT_EQ(got.skipped[1], "seeker: label template file \"/t/gone-templates.xml\" skipped: Permission denied");
}

}  // namespace
}  // namespace seeker
