// Where a printout's lines land on paper, without drawing: every built-in
// sheet's labels lie on their page and apart from each other, a label's text
// fits inside it, and the placer breaks pages and fills labels as a printer
// would feed them.
#include "output/pagelayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace seeker {
namespace {

constexpr double kEps = 1e-6;

// The labels a user buys: the page, the grid and one label's size.
struct Stock {
  const char* name;
  const char* paper;
  int nx, ny;
  double widthPt, heightPt;
};
constexpr double kIn = 72.0;
constexpr double kMm = 72.0 / 25.4;

TEST(LabelSheets, TheSheetsOfTheShopsAreKnownWithTheirSizes) {
  const std::vector<Stock> stock = {
      {"LETTER-30", "Letter", 3, 10, 2.625 * kIn, 1 * kIn},   {"LETTER-20", "Letter", 2, 10, 4 * kIn, 1 * kIn},
      {"LETTER-14", "Letter", 2, 7, 4 * kIn, 4.0 / 3 * kIn},   {"LETTER-10", "Letter", 2, 5, 4 * kIn, 2 * kIn},
      {"LETTER-6", "Letter", 2, 3, 4 * kIn, 10.0 / 3 * kIn},   {"A4-21", "A4", 3, 7, 63.5 * kMm, 38.1 * kMm},
      {"A4-24", "A4", 3, 8, 70 * kMm, 37 * kMm},               {"A4-16", "A4", 2, 8, 99.1 * kMm, 33.9 * kMm},
      {"A4-14", "A4", 2, 7, 99.1 * kMm, 38.1 * kMm},           {"A4-8", "A4", 2, 4, 99.1 * kMm, 67.7 * kMm},
  };
  for (const Stock& s : stock) {
    SCOPED_TRACE(s.name);
    const LabelSheet* sheet = FindLabelSheet(s.name);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->paper.name, s.paper);
    EXPECT_EQ(sheet->grid.nx, s.nx);
    EXPECT_EQ(sheet->grid.ny, s.ny);
    EXPECT_NEAR(sheet->frame.width.points(), s.widthPt, 1e-3);
    EXPECT_NEAR(sheet->frame.height.points(), s.heightPt, 1e-3);
  }
  // Names are found in any case.
  EXPECT_EQ(FindLabelSheet("letter-30"), FindLabelSheet("LETTER-30"));
  EXPECT_EQ(FindLabelSheet("LETTER-31"), nullptr);
}

bool Overlap(const Box& a, const Box& b) {
  return a.x + a.width > b.x + kEps && b.x + b.width > a.x + kEps && a.y + a.height > b.y + kEps &&
         b.y + b.height > a.y + kEps;
}

TEST(LabelSheets, EveryLabelLiesOnItsPageApartFromTheOthersAndHoldsItsText) {
  const FontMetrics font;
  for (const LabelSheet& sheet : LabelSheets()) {
    SCOPED_TRACE(sheet.name);
    const double pageW = sheet.paper.width.points();
    const double pageH = sheet.paper.height.points();
    std::vector<Box> boxes;
    for (int i = 0; i < sheet.perSheet(); ++i) {
      const Box b = LabelBox(sheet, i);
      EXPECT_GE(b.x, -kEps) << "label " << i + 1;
      EXPECT_GE(b.y, -kEps) << "label " << i + 1;
      EXPECT_LE(b.x + b.width, pageW + kEps) << "label " << i + 1;
      EXPECT_LE(b.y + b.height, pageH + kEps) << "label " << i + 1;
      for (size_t j = 0; j < boxes.size(); ++j) EXPECT_FALSE(Overlap(boxes[j], b)) << "labels " << j + 1 << " and " << i + 1;
      boxes.push_back(b);
    }
    // Left to right, then top to bottom.
    EXPECT_GT(LabelBox(sheet, 1).x, LabelBox(sheet, 0).x);
    EXPECT_GT(LabelBox(sheet, sheet.grid.nx).y, LabelBox(sheet, 0).y);
    EXPECT_EQ(LabelBox(sheet, sheet.perSheet()).x, LabelBox(sheet, 0).x);  // the next sheet starts over
    EXPECT_EQ(LabelBox(sheet, sheet.perSheet()).y, LabelBox(sheet, 0).y);
    // Five lines of 30 characters inside the label, a margin all round.
    const TextPlacement t = SheetLabelText(sheet, font);
    const double w = sheet.frame.width.points();
    const double h = sheet.frame.height.points();
    EXPECT_GT(t.margin, 0);
    EXPECT_GE(t.left, t.margin - kEps);
    EXPECT_LE(t.left + kSheetLabelColumns * font.advance * t.fontSize, w - t.margin + kEps);
    EXPECT_GE(t.firstBaseline - font.ascent * t.fontSize, t.margin - kEps);
    EXPECT_LE(t.firstBaseline + (kSheetLabelLines - 1) * t.pitch + font.descent * t.fontSize, h - t.margin + kEps);
    EXPECT_GE(t.pitch, (font.ascent + font.descent) * t.fontSize - kEps);  // lines do not run into each other
  }
}

TEST(PageText, SixtySixLinesOfEightyColumnsFitBetweenTheMargins) {
  const FontMetrics font;
  for (const char* name : {"letter", "A4"}) {
    SCOPED_TRACE(name);
    const PaperSize& paper = PaperNamed(name);
    const TextPlacement t = PageText(paper, font);
    const double quarter = 18;
    EXPECT_GE(t.left, quarter - kEps);
    EXPECT_LE(t.left + kPageColumns * font.advance * t.fontSize, paper.width.points() - quarter + kEps);
    // Each line has a slot of one pitch, its descent at the slot's foot;
    // the 66 slots lie between the margins.
    EXPECT_LE(t.fontSize, t.pitch + kEps);
    const double firstSlotTop = t.firstBaseline + font.descent * t.fontSize - t.pitch;
    EXPECT_GE(firstSlotTop, quarter - kEps);
    EXPECT_LE(firstSlotTop + kPageLines * t.pitch, paper.height.points() - quarter + kEps);
    EXPECT_NEAR(firstSlotTop + kPageLines * t.pitch, paper.height.points() - quarter, 0.5);  // the page is used
  }
  EXPECT_EQ(PaperNamed("a4").name, "A4");
  EXPECT_EQ(PaperNamed("legal").name, "Letter");  // a size not known
}

// What the placer asks the drawing to do, one entry a call.
struct Recorder : PageSink {
  struct Shown {
    int page;
    double x, baseline;
    std::string text;
  };
  int pages = 0;
  bool open = false;
  int unbalanced = 0;
  std::vector<Shown> shown;
  void BeginPage() override {
    if (open) ++unbalanced;
    open = true;
    ++pages;
  }
  void Text(double x, double baseline, std::string_view text) override {
    if (!open) ++unbalanced;
    shown.push_back({pages, x, baseline, std::string(text)});
  }
  void EndPage() override {
    if (!open) ++unbalanced;
    open = false;
  }
};

std::string Lines(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& l : lines) bytes += l + "\r\n";
  return bytes;
}

// Numbered lines "L1", "L2", ... from `from`.
std::vector<std::string> Numbered(int from, int count) {
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) {
    std::string line = "L";
    line += std::to_string(from + i);
    lines.push_back(line);
  }
  return lines;
}

TEST(PrintoutPlacer, PagesBreakAfterSixtySixLinesAndAtAFormFeed) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    int pages;
    // The page and the line of the page (from 0) of each drawn line, in order.
    std::vector<std::pair<int, int>> places;
  };
  std::vector<std::string> sixtySeven = Numbered(1, 67);
  std::vector<std::pair<int, int>> sixtySevenPlaces;
  for (int i = 0; i < 66; ++i) sixtySevenPlaces.push_back({1, i});
  sixtySevenPlaces.push_back({2, 0});
  std::vector<std::string> sixtySix = Numbered(1, 66);
  std::vector<std::pair<int, int>> sixtySixPlaces(sixtySevenPlaces.begin(), sixtySevenPlaces.end() - 1);
  const std::vector<Case> cases = {
      {"67 lines", sixtySeven, 2, sixtySevenPlaces},
      {"66 lines fill one page", sixtySix, 1, sixtySixPlaces},
      {"a form feed", {"A", "B", "\f", "C"}, 2, {{1, 0}, {1, 1}, {2, 0}}},
      {"a form feed on a fresh page is none", {"\f", "A", "\f", "\f", "B"}, 2, {{1, 0}, {2, 0}}},
      {"blank lines hold their place", {"A", " ", "", "   ", "B"}, 1, {{1, 0}, {1, 4}}},
      {"a page of blanks is a page", {"A", "\f", " ", "\f", "B"}, 3, {{1, 0}, {3, 0}}},
      {"nothing printed", {}, 1, {}},
  };
  const FontMetrics font;
  const PaperSize& paper = PaperNamed("letter");
  const TextPlacement t = PageText(paper, font);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Recorder sink;
    PrintoutPlacer placer(paper, font, sink);
    placer.Take(Lines(c.lines));
    placer.Finish();
    EXPECT_EQ(sink.pages, c.pages);
    EXPECT_EQ(placer.pages(), c.pages);
    EXPECT_FALSE(sink.open);
    EXPECT_EQ(sink.unbalanced, 0);
    ASSERT_EQ(sink.shown.size(), c.places.size());
    for (size_t i = 0; i < c.places.size(); ++i) {
      EXPECT_EQ(sink.shown[i].page, c.places[i].first) << i;
      EXPECT_NEAR(sink.shown[i].baseline, t.firstBaseline + c.places[i].second * t.pitch, kEps) << i;
      EXPECT_NEAR(sink.shown[i].x, t.left, kEps);
    }
  }
}

TEST(PrintoutPlacer, LinesSplitAcrossPiecesAndALastLineWithoutItsEnd) {
  const FontMetrics font;
  Recorder sink;
  PrintoutPlacer placer(PaperNamed("letter"), font, sink);
  for (std::string_view piece : {"FIR", "ST\r", "\nSEC", "OND\r\nTH", "IRD"}) placer.Take(piece);
  placer.Finish();
  ASSERT_EQ(sink.shown.size(), 3u);
  EXPECT_EQ(sink.shown[0].text, "FIRST");
  EXPECT_EQ(sink.shown[1].text, "SECOND");
  EXPECT_EQ(sink.shown[2].text, "THIRD");
  EXPECT_EQ(sink.pages, 1);
}

// The label of the sheet (from 0) whose rectangle holds a point.
int LabelAt(const LabelSheet& sheet, double x, double y) {
  for (int i = 0; i < sheet.perSheet(); ++i) {
    const Box b = LabelBox(sheet, i);
    if (x >= b.x && x <= b.x + b.width && y >= b.y && y <= b.y + b.height) return i;
  }
  return -1;
}

// A printout's labels: label n's five text lines "n.1" to "n.5" and a blank.
std::string PrintedLabels(int count) {
  std::vector<std::string> lines;
  for (int n = 1; n <= count; ++n) {
    for (int k = 1; k <= 5; ++k) lines.push_back(std::to_string(n) + "." + std::to_string(k));
    lines.push_back(" ");
  }
  return Lines(lines);
}

TEST(PrintoutPlacer, LabelsFillTheSheetFromTheStartLabel) {
  struct Case {
    const char* sheet;
    int start;
    int labels;
    int pages;
  };
  const std::vector<Case> cases = {
      {"LETTER-30", 1, 31, 2}, {"LETTER-30", 1, 30, 1}, {"LETTER-30", 7, 24, 1}, {"LETTER-30", 7, 25, 2},
      {"A4-21", 21, 2, 2},     {"A4-8", 3, 15, 3},      {"LETTER-6", 1, 0, 1},
  };
  const FontMetrics font;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.sheet) + " from " + std::to_string(c.start) + ", " + std::to_string(c.labels));
    const LabelSheet& sheet = *FindLabelSheet(c.sheet);
    const TextPlacement t = SheetLabelText(sheet, font);
    Recorder sink;
    PrintoutPlacer placer(sheet, c.start, font, sink);
    placer.Take(PrintedLabels(c.labels));
    placer.Finish();
    EXPECT_EQ(sink.pages, c.pages);
    EXPECT_EQ(sink.unbalanced, 0);
    ASSERT_EQ(sink.shown.size(), static_cast<size_t>(5 * c.labels));
    for (size_t i = 0; i < sink.shown.size(); ++i) {
      const int n = static_cast<int>(i / 5);  // the printout's label, from 0
      const int k = static_cast<int>(i % 5);  // its line
      const int slot = c.start - 1 + n;       // the sheet label counted over all sheets
      const auto& s = sink.shown[i];
      EXPECT_EQ(s.text, std::to_string(n + 1) + "." + std::to_string(k + 1));
      EXPECT_EQ(s.page, 1 + slot / sheet.perSheet()) << s.text;
      EXPECT_EQ(LabelAt(sheet, s.x, s.baseline), slot % sheet.perSheet()) << s.text;
      const Box b = LabelBox(sheet, slot % sheet.perSheet());
      EXPECT_NEAR(s.baseline - b.y, t.firstBaseline + k * t.pitch, kEps) << s.text;
    }
  }
}

TEST(PrintoutPlacer, ALabelShowsFiveLinesOfThirtyCharactersAndNoFormFeed) {
  const LabelSheet& sheet = *FindLabelSheet("LETTER-30");
  Recorder sink;
  PrintoutPlacer placer(sheet, 1, FontMetrics{}, sink);
  const std::string wide(40, 'W');
  placer.Take(Lines({"\f", wide, "B", " ", "D", "E", "SIXTH", "N2", "\f"}));
  placer.Finish();
  ASSERT_EQ(sink.shown.size(), 5u);
  EXPECT_EQ(sink.shown[0].text, std::string(30, 'W'));
  EXPECT_EQ(sink.shown[3].text, "E");
  // The sixth line of a label is its gap; the next line starts label 2.
  EXPECT_EQ(LabelAt(sheet, sink.shown[4].x, sink.shown[4].baseline), 1);
  EXPECT_EQ(sink.shown[4].text, "N2");
  EXPECT_EQ(sink.pages, 1);
  // A start label beyond the sheet is its last label, one before it the first.
  for (const auto& [start, slot] : std::vector<std::pair<int, int>>{{0, 0}, {31, 29}}) {
    Recorder s2;
    PrintoutPlacer p2(sheet, start, FontMetrics{}, s2);
    p2.Take(Lines({"X"}));
    p2.Finish();
    ASSERT_EQ(s2.shown.size(), 1u);
    EXPECT_EQ(LabelAt(sheet, s2.shown[0].x, s2.shown[0].baseline), slot) << start;
  }
}

}  // namespace
}  // namespace seeker
