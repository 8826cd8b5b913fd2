// The label sheets, the places of the lines on a page and on a label, and
// the division of a printout's lines into pages and labels.
#include "output/pagelayout.h"

#include <algorithm>
#include <cstdio>

#include "platform/text.h"

namespace seeker {
namespace {

// Turns a stream of printout bytes into text placed on pages or label sheets. PageText or
// SheetLabelText fits the type to the paper or label once, when a PrintoutPlacer is built. Take
// then cuts the bytes into lines, Line works out each one's place, and Open and Close bracket the
// pages given to the PageSink. Places are worked out in points, whatever unit a sheet's lengths
// are given in.
constexpr double kPointsPerInch = 72.0;
constexpr double kMmPerInch = 25.4;
constexpr double kPageMargin = 0.25 * kPointsPerInch;
constexpr int kLinesOfSheetLabel = 6;  // the printout's label: 5 text lines and one blank

using D = Distance;

const PaperSize kLetter{"Letter", D::In(8.5), D::In(11)};
const PaperSize kA4{"A4", D::Mm(210), D::Mm(297)};

// The built-in sheets: their page, one label's size, and the grid (across,
// down, the first label's corner, the pitch).
const std::vector<LabelSheet> kBuiltInSheets = {
    {"LETTER-30", "30 labels of 1\" x 2 5/8\"", kLetter, {D::In(2.625), D::In(1)},
     {3, 10, D::In(0.1875), D::In(0.5), D::In(2.75), D::In(1)}},
    {"LETTER-20", "20 labels of 1\" x 4\"", kLetter, {D::In(4), D::In(1)},
     {2, 10, D::In(0.15625), D::In(0.5), D::In(4.1875), D::In(1)}},
    {"LETTER-14", "14 labels of 1 1/3\" x 4\"", kLetter, {D::In(4), D::Pt(96)},
     {2, 7, D::In(0.15625), D::Pt(60), D::In(4.1875), D::Pt(96)}},
    {"LETTER-10", "10 labels of 2\" x 4\"", kLetter, {D::In(4), D::In(2)},
     {2, 5, D::In(0.15625), D::In(0.5), D::In(4.1875), D::In(2)}},
    {"LETTER-6", "6 labels of 3 1/3\" x 4\"", kLetter, {D::In(4), D::Pt(240)},
     {2, 3, D::In(0.15625), D::In(0.5), D::In(4.1875), D::Pt(240)}},
    {"A4-21", "21 labels of 63.5 x 38.1 mm", kA4, {D::Mm(63.5), D::Mm(38.1)},
     {3, 7, D::Mm(7.25), D::Mm(15.15), D::Mm(66), D::Mm(38.1)}},
    {"A4-24", "24 labels of 70 x 37 mm", kA4, {D::Mm(70), D::Mm(37)},
     {3, 8, D::Mm(0), D::Mm(0.5), D::Mm(70), D::Mm(37)}},
    {"A4-16", "16 labels of 99.1 x 33.9 mm", kA4, {D::Mm(99.1), D::Mm(33.9)},
     {2, 8, D::Mm(4.65), D::Mm(12.9), D::Mm(101.6), D::Mm(33.9)}},
    {"A4-14", "14 labels of 99.1 x 38.1 mm", kA4, {D::Mm(99.1), D::Mm(38.1)},
     {2, 7, D::Mm(4.65), D::Mm(15.15), D::Mm(101.6), D::Mm(38.1)}},
    {"A4-8", "8 labels of 99.1 x 67.7 mm", kA4, {D::Mm(99.1), D::Mm(67.7)},
     {2, 4, D::Mm(4.65), D::Mm(13.1), D::Mm(101.6), D::Mm(67.7)}},
};

// A length as the table gives it: up to three decimals, without trailing zeros.
std::string LengthText(double v) {
  char text[32];
  // The three fixed decimals put a point in the text, where the stripping of zeros stops: 70 goes
  // from "70.000" to "70." to "70", and 2.625 stays whole.
  std::snprintf(text, sizeof text, "%.3f", v);
  std::string s = text;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

// An empty line counts as blanks too.
bool OnlyBlanks(std::string_view line) { return line.find_first_not_of(' ') == std::string_view::npos; }

// The sheets known: the built-in ones, then those added.
std::vector<LabelSheet>& Sheets() {
  static std::vector<LabelSheet> sheets = kBuiltInSheets;
  return sheets;
}

}  // namespace

double Distance::points() const {
  switch (unit) {
    case Unit::In: return value * kPointsPerInch;
    case Unit::Mm: return value * kPointsPerInch / kMmPerInch;
    case Unit::Pt: break;
  }
  return value;
}

const std::vector<LabelSheet>& LabelSheets() { return Sheets(); }

void AddLabelSheets(const std::vector<LabelSheet>& sheets) {
  // Growing the list can move its sheets, so a pointer from FindLabelSheet taken earlier may no
  // longer hold.
  Sheets().insert(Sheets().end(), sheets.begin(), sheets.end());
}

const LabelSheet* FindLabelSheet(std::string_view name) {
  const std::string wanted = UpperCased(std::string(name));
  // The leading blank makes the code a whole last word: "5160" matches a name ending in " 5160"
  // but not one ending in "A5160".
  const std::string code = " " + wanted;
  const LabelSheet* byCode = nullptr;
  int codes = 0;
  for (const LabelSheet& sheet : Sheets()) {
    const std::string known = UpperCased(sheet.name);
    // A full name wins at once, even when code matches were met before it.
    if (known == wanted) return &sheet;
    if (known.size() > code.size() && known.compare(known.size() - code.size(), code.size(), code) == 0) {
      byCode = &sheet;
      ++codes;
    }
  }
  // Two or more names ending in the code leave the choice open, so none is returned.
  return codes == 1 ? byCode : nullptr;
}

std::string LabelSheetLine(const LabelSheet& sheet) {
  const LabelFrame& f = sheet.frame;
  // The label's size in the unit of its width, as a label box states it.
  const bool mm = f.width.unit == Distance::Unit::Mm;
  // A width in points is shown in inches, and the height follows the width's unit: LETTER-14, 4 in
  // by 96 pt, reads "4 x 1.333 in".
  const double per = mm ? kPointsPerInch / kMmPerInch : kPointsPerInch;
  std::string line = sheet.name;
  line.resize(std::max<size_t>(line.size() + 2, 12), ' ');
  line += sheet.paper.name;
  line.resize(std::max<size_t>(line.size() + 2, 20), ' ');
  line += std::to_string(sheet.grid.nx) + " x " + std::to_string(sheet.grid.ny);
  line.resize(std::max<size_t>(line.size() + 2, 30), ' ');
  line += LengthText(f.width.points() / per) + " x " + LengthText(f.height.points() / per) + (mm ? " mm" : " in");
  return line;
}

const PaperSize& PaperNamed(std::string_view name) {
  const std::string upper = UpperCased(std::string(name));
  if (upper == "A4") return kA4;
  return kLetter;
}

Box LabelBox(const LabelSheet& sheet, int index) {
  const SheetGrid& g = sheet.grid;
  // Both remainders wrap, so an index past the last label starts the grid again. On LETTER-30,
  // index 4 gives column 1 and row 1, whose corner lies at 211.5 and 108 points.
  const int i = index % g.nx;
  const int j = (index / g.nx) % g.ny;
  return {g.x0.points() + i * g.dx.points(), g.y0.points() + j * g.dy.points(), sheet.frame.width.points(),
          sheet.frame.height.points()};
}

TextPlacement SheetLabelText(const LabelSheet& sheet, const FontMetrics& font) {
  const double w = sheet.frame.width.points();
  const double h = sheet.frame.height.points();
  TextPlacement t;
  // A margin of 6 % of the label's smaller side, between 3 and 9 points.
  t.margin = std::clamp(0.06 * std::min(w, h), 3.0, 9.0);
  const double lineEms = font.ascent + font.descent;
  // The smaller of two sizes wins, one filling the width with 30 characters, the other the height
  // with 5 lines. LETTER-30 is 189 by 72 points with a margin of 4.32, which gives about 9.99 by
  // width and 10.89 by height, so the width decides.
  t.fontSize = std::min((w - 2 * t.margin) / (kSheetLabelColumns * font.advance),
                        (h - 2 * t.margin) / (kSheetLabelLines * lineEms));
  t.pitch = t.fontSize * lineEms;
  t.left = t.margin;
  const double block = kSheetLabelLines * t.pitch;
  t.firstBaseline = t.margin + (h - 2 * t.margin - block) / 2 + font.ascent * t.fontSize;
  return t;
}

TextPlacement PageText(const PaperSize& paper, const FontMetrics& font) {
  const double w = paper.width.points();
  const double h = paper.height.points();
  TextPlacement t;
  t.pitch = (h - 2 * kPageMargin) / kPageLines;
  // The size is capped at the pitch. On Letter the pitch is 756 / 66 = 11.45 points and the width
  // would allow 11.96, so the pitch decides; on A4 the width does, with 11.61 against 12.21.
  t.fontSize = std::min((w - 2 * kPageMargin) / (kPageColumns * font.advance), t.pitch);
  t.left = kPageMargin;
  // Each line's baseline sits in its slot of the page with room for the descent.
  t.firstBaseline = kPageMargin + t.pitch - font.descent * t.fontSize;
  return t;
}

PrintoutPlacer::PrintoutPlacer(const PaperSize& paper, const FontMetrics& font, PageSink& sink)
    : text_(PageText(paper, font)), sink_(sink) {}

// A start label outside the sheet moves to the nearest end: 0 starts at the first label, 99 on
// LETTER-30 at the last. The sheet is kept by pointer and the sink by reference, so both must
// outlive the placer.
PrintoutPlacer::PrintoutPlacer(const LabelSheet& sheet, int startLabel, const FontMetrics& font, PageSink& sink)
    : sheet_(&sheet), text_(SheetLabelText(sheet, font)), sink_(sink),
      label_(std::clamp(startLabel, 1, sheet.perSheet()) - 1) {}

void PrintoutPlacer::Take(std::string_view bytes) {
  for (;;) {
    const size_t end = bytes.find('\n');
    if (end == std::string_view::npos) break;
    std::string_view piece = bytes.substr(0, end);
    bytes.remove_prefix(end + 1);
    // The start of this line came with an earlier call. Its CR is looked for only after joining,
    // because a call may end between CR and LF.
    if (!partial_.empty()) {
      partial_.append(piece);
      std::string whole = std::move(partial_);
      partial_.clear();
      if (!whole.empty() && whole.back() == '\r') whole.pop_back();
      Line(whole);
      continue;
    }
    if (!piece.empty() && piece.back() == '\r') piece.remove_suffix(1);
    Line(piece);
  }
  partial_.append(bytes);
}

void PrintoutPlacer::Finish() {
  if (!partial_.empty()) {
    std::string last = std::move(partial_);
    partial_.clear();
    if (last.back() == '\r') last.pop_back();
    Line(last);
  }
  if (pages_ == 0) Open();
  Close();
}

void PrintoutPlacer::Open() {
  // A page opens only when a line needs one, so a printout that exactly fills its last page leaves
  // no empty page after it.
  if (open_) return;
  sink_.BeginPage();
  open_ = true;
  ++pages_;
}

void PrintoutPlacer::Close() {
  if (!open_) return;
  sink_.EndPage();
  open_ = false;
}

void PrintoutPlacer::Line(std::string_view line) {
  if (sheet_) {
    // Labels are fed without form feeds; one stands for nothing on a sheet.
    if (line == "\f") return;
    Open();
    if (line_ < kSheetLabelLines && !OnlyBlanks(line)) {
      const Box box = LabelBox(*sheet_, label_);
      const std::string_view shown = line.substr(0, kSheetLabelColumns);
      sink_.Text(box.x + text_.left, box.y + text_.firstBaseline + line_ * text_.pitch, shown);
    }
    if (++line_ < kLinesOfSheetLabel) return;
    line_ = 0;
    if (++label_ < sheet_->perSheet()) return;
    label_ = 0;
    Close();
    return;
  }
  if (line == "\f") {
    // A full page has already closed itself and set line_ to 0, so a form feed right after its
    // 66th line adds no empty page.
    if (line_ > 0) Close();
    line_ = 0;
    return;
  }
  Open();
  if (!OnlyBlanks(line)) sink_.Text(text_.left, text_.firstBaseline + line_ * text_.pitch, line);
  if (++line_ < kPageLines) return;
  line_ = 0;
  Close();
}

}  // namespace seeker
