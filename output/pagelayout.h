// Where the lines of a printout go on paper: the label sheets as data (a
// page size, one label's size, and the grid of labels on the page), the
// rectangle of each label and the place of each of its lines, the lines of
// a page fitted between its margins, and the division of a printout's
// lines into pages and labels. Nothing here draws; the drawing follows
// these places.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace seeker {

// A length with its unit; points (1/72 inch) are what a page is drawn in.
struct Distance {
  enum class Unit { Pt, In, Mm };
  double value = 0;
  Unit unit = Unit::Pt;
  static constexpr Distance Pt(double v) { return {v, Unit::Pt}; }
  static constexpr Distance In(double v) { return {v, Unit::In}; }
  static constexpr Distance Mm(double v) { return {v, Unit::Mm}; }
  double points() const;
};

struct PaperSize {
  std::string name;  // "Letter", "A4"
  Distance width;
  Distance height;
};

// One label's shape.
struct LabelFrame {
  Distance width;
  Distance height;
};

// The grid of labels: nx across and ny down, the first label's top left
// corner at (x0, y0) from the page's top left, the next ones dx and dy on.
struct SheetGrid {
  int nx = 1;
  int ny = 1;
  Distance x0, y0, dx, dy;
};

// A sheet of labels: its page, its labels and their grid.
struct LabelSheet {
  std::string name;         // what the "Label Sheet:" row and --label-sheet use
  std::string description;  // what the sheet is, in a few words
  PaperSize paper;
  LabelFrame frame;
  SheetGrid grid;
  int perSheet() const { return grid.nx * grid.ny; }
};

// The sheets Seeker knows: the built-in ones, then those added.
const std::vector<LabelSheet>& LabelSheets();
// Adds sheets after those known (at start-up, before any sheet is used).
void AddLabelSheets(const std::vector<LabelSheet>& sheets);
// The sheet of that name (letters in any case), or of that product code
// when a single sheet's name is a maker and that code; null otherwise.
const LabelSheet* FindLabelSheet(std::string_view name);
// One line of the sheet list: name, paper, across x down, label size.
std::string LabelSheetLine(const LabelSheet& sheet);

// The paper sizes pages are printed on, by name in any case ("letter",
// "a4"); Letter for a name Seeker does not know.
const PaperSize& PaperNamed(std::string_view name);

// A rectangle on the page, in points from its top left corner.
struct Box {
  double x = 0, y = 0, width = 0, height = 0;
};

// The rectangle of label `index` (from 0, left to right and top to bottom).
Box LabelBox(const LabelSheet& sheet, int index);

// What the drawing needs of the monospace font, in ems: the advance of a
// character and the ascent and descent of its lines.
struct FontMetrics {
  double advance = 1233.0 / 2048;  // DejaVu Sans Mono
  double ascent = 1901.0 / 2048;
  double descent = 483.0 / 2048;
};

// The label text of a sheet: the most characters and lines a label holds.
constexpr int kSheetLabelColumns = 30;
constexpr int kSheetLabelLines = 5;

// Where text goes: the font size, and line k's baseline starts at
// (left, firstBaseline + k * pitch) from the box's (or page's) top left.
struct TextPlacement {
  double fontSize = 0;
  double left = 0;
  double firstBaseline = 0;
  double pitch = 0;
  double margin = 0;  // the label's margin on each side (labels only)
};

// The text of every label of a sheet: 30 characters and 5 lines fitted
// inside the label with a margin, the block centred from top to bottom.
TextPlacement SheetLabelText(const LabelSheet& sheet, const FontMetrics& font);

// A page of text: 66 lines between margins of a quarter inch at the top and
// the bottom, 80 columns fitted to the width between margins of a quarter inch.
constexpr int kPageLines = 66;
constexpr int kPageColumns = 80;
TextPlacement PageText(const PaperSize& paper, const FontMetrics& font);

// Receives the pages and the lines placed on them (texts in code page 437,
// positions in points from the page's top left corner, at the baseline).
class PageSink {
 public:
  virtual ~PageSink() = default;
  virtual void BeginPage() = 0;
  virtual void Text(double x, double baseline, std::string_view text) = 0;
  virtual void EndPage() = 0;
};

// Takes a printout's bytes, lines ended by CR LF as the printer gets them,
// and places each line. On pages: a new page after 66 lines or at a line
// holding a form feed (a form feed on a page with no line yet is none). On
// a sheet: each label of the printout is 6 lines, its first 5 the label's
// text, put into the sheet's labels in turn from label `startLabel` (from
// 1) of the first sheet. Lines of blanks open their page but are not drawn.
class PrintoutPlacer {
 public:
  PrintoutPlacer(const PaperSize& paper, const FontMetrics& font, PageSink& sink);
  PrintoutPlacer(const LabelSheet& sheet, int startLabel, const FontMetrics& font, PageSink& sink);
  void Take(std::string_view bytes);
  // Places a last line left without its line end and ends the open page;
  // a printout without a line gets one empty page.
  void Finish();
  const TextPlacement& placement() const { return text_; }
  int pages() const { return pages_; }

 private:
  void Line(std::string_view line);
  void Open();
  void Close();
  const LabelSheet* sheet_ = nullptr;
  TextPlacement text_;
  PageSink& sink_;
  std::string partial_;
  bool open_ = false;
  int line_ = 0;   // lines on the page, or of the label
  int label_ = 0;  // the label of the sheet being filled, from 0
  int pages_ = 0;
};

}  // namespace seeker
