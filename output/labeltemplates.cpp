// Turning label template files into label sheets.
#include "output/labeltemplates.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>

#include "platform/text.h"

namespace seeker {
namespace {

using D = Distance;

// A length of a template file: a number and its unit (points without one).
std::optional<Distance> Length(const char* text) {
  // An absent attribute reads as an empty string in pugixml, so a missing length and an unreadable
  // one both end as nothing.
  if (!text || !*text) return std::nullopt;
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  // strtod also accepts "inf" and "nan", hence the finite test. Zero passes, so a caller that
  // needs a positive length must test for it.
  if (end == text || !std::isfinite(v) || v < 0) return std::nullopt;
  // Whatever follows the number must be exactly the unit: "8.5in" gives 8.5 inches, but "8.5 in"
  // leaves " in" and is refused.
  const std::string unit(end);
  if (unit.empty() || unit == "pt") return D::Pt(v);
  if (unit == "in") return D::In(v);
  if (unit == "mm") return D::Mm(v);
  if (unit == "cm") return D::Mm(v * 10);
  return std::nullopt;
}

// The fallback stands in only for an absent attribute. One that is present but unreadable gives
// nothing, so that the template is refused rather than laid out with a guessed position.
std::optional<Distance> LengthOr(const pugi::xml_node& node, const char* name, Distance fallback) {
  const pugi::xml_attribute a = node.attribute(name);
  if (!a) return fallback;
  return Length(a.value());
}

// The plain attribute wins; without it, or when it is empty, the same name with "_" in front is
// read, as "_description" for "description".
std::string Translatable(const pugi::xml_node& node, const char* name) {
  const std::string plain = node.attribute(name).value();
  if (!plain.empty()) return plain;
  return node.attribute((std::string("_") + name).c_str()).value();
}

std::string ParseError(const TemplateFileText& file, const pugi::xml_parse_result& r) {
  return "seeker: label template file \"" + file.path.string() + "\" skipped: " + r.description() +
         " at byte " + std::to_string(r.offset);
}

std::string ReadError(const TemplateFileText& file) {
  return "seeker: label template file \"" + file.path.string() + "\" skipped: " + file.error;
}

// The sheet of one template, or nothing when it is not one rectangle in one
// regular grid on a page of known size.
std::optional<LabelSheet> Sheet(const pugi::xml_node& t, const std::map<std::string, PaperSize>& papers) {
  LabelSheet sheet;
  sheet.name = std::string(t.attribute("brand").value()) + " " + t.attribute("part").value();
  sheet.description = Translatable(t, "description");
  const std::string size = t.attribute("size").value();
  // "Other" takes the page size from the template itself; every other size is an id that must
  // already be in `papers`.
  if (size == "Other") {
    const auto w = Length(t.attribute("width").value());
    const auto h = Length(t.attribute("height").value());
    if (!w || !h) return std::nullopt;
    sheet.paper = {"Other", *w, *h};
  } else {
    const auto paper = papers.find(size);
    if (paper == papers.end()) return std::nullopt;
    sheet.paper = paper->second;
  }
  pugi::xml_node label;
  int labels = 0;
  for (const pugi::xml_node& child : t.children()) {
    // Every label shape is counted here, not just rectangles, so that a template mixing a
    // rectangle with another shape is refused below instead of losing one of them.
    if (std::string(child.name()).rfind("Label-", 0) != 0) continue;
    ++labels;
    label = child;
  }
  if (labels != 1 || std::string(label.name()) != "Label-rectangle") return std::nullopt;
  const auto w = Length(label.attribute("width").value());
  const auto h = Length(label.attribute("height").value());
  if (!w || !h || w->points() <= 0 || h->points() <= 0) return std::nullopt;
  sheet.frame = {*w, *h};
  pugi::xml_node layout;
  int layouts = 0;
  for (const pugi::xml_node& l : label.children("Layout")) {
    ++layouts;
    layout = l;
  }
  if (layouts != 1) return std::nullopt;
  // A missing or non-numeric count becomes 0, which the range test below refuses.
  const int nx = layout.attribute("nx").as_int(0);
  const int ny = layout.attribute("ny").as_int(0);
  if (nx < 1 || ny < 1 || nx * ny > 1000) return std::nullopt;
  const auto x0 = LengthOr(layout, "x0", D::Pt(0));
  const auto y0 = LengthOr(layout, "y0", D::Pt(0));
  // Without a pitch the labels touch: dx is then the label's width and dy its height.
  const auto dx = LengthOr(layout, "dx", *w);
  const auto dy = LengthOr(layout, "dy", *h);
  if (!x0 || !y0 || !dx || !dy) return std::nullopt;
  // A grid whose labels overlap is no sheet of labels.
  if ((nx > 1 && dx->points() < w->points() - 0.01) || (ny > 1 && dy->points() < h->points() - 0.01))
    return std::nullopt;
  // A single column or row skips the overlap test, since its pitch separates nothing. The 0.01
  // point of slack absorbs rounding between units, as with a pitch of 25.4 mm and a width of 1 in.
  sheet.grid = {nx, ny, *x0, *y0, *dx, *dy};
  return sheet;
}

// Parses a file's text into `doc`; a file that could not be read or parsed
// gets its one line in `skipped` instead.
bool Parsed(const TemplateFileText& file, pugi::xml_document& doc, std::vector<std::string>& skipped) {
  if (!file.error.empty()) {
    skipped.push_back(ReadError(file));
    return false;
  }
  const pugi::xml_parse_result r = doc.load_buffer(file.text.data(), file.text.size());
  if (!r) {
    skipped.push_back(ParseError(file, r));
    return false;
  }
  return true;
}

}  // namespace

// The order of the passes matters: paper sizes first, because Sheet looks them up; then the
// templates; then the equals, which may stand before the template they name; the sort last,
// because `byName` holds positions in the unsorted list.
TemplateSheets SheetsFromTemplates(const LabelTemplateFiles& files) {
  TemplateSheets result;
  std::map<std::string, PaperSize> papers;
  for (const TemplateFileText& file : files.paperSizes) {
    pugi::xml_document doc;
    if (!Parsed(file, doc, result.skipped)) continue;
    for (const pugi::xml_node& p : doc.child("Glabels-paper-sizes").children("Paper-size")) {
      const auto w = Length(p.attribute("width").value());
      const auto h = Length(p.attribute("height").value());
      const std::string id = p.attribute("id").value();
      // emplace keeps the first entry of an id, so a later file cannot change a size already read.
      if (w && h && !id.empty()) papers.emplace(id, PaperSize{id, *w, *h});
    }
  }
  // Without a paper size file the two sizes every template file uses.
  papers.emplace("US-Letter", PaperSize{"US-Letter", D::In(8.5), D::In(11)});
  // As an entry already present stays, a size read from a file takes precedence over these two.
  papers.emplace("A4", PaperSize{"A4", D::Mm(210), D::Mm(297)});

  std::set<std::string> names;
  // A template may name another of its maker as its equal ("equiv"): it
  // takes that one's geometry under its own name.
  struct Equal {
    std::string name, of;
  };
  std::vector<Equal> equals;
  std::map<std::string, size_t> byName;
  for (const TemplateFileText& file : files.templates) {
    pugi::xml_document doc;
    if (!Parsed(file, doc, result.skipped)) continue;
    for (const pugi::xml_node& t : doc.child("Glabels-templates").children("Template")) {
      const std::string brand = t.attribute("brand").value();
      const std::string part = t.attribute("part").value();
      if (brand.empty() || part.empty()) {
        ++result.leftOut;
        continue;
      }
      const std::string name = brand + " " + part;
      // Names are compared without regard to case across all the files, and the first one wins.
      // The name is taken before the template is examined, so a refused template still blocks a
      // later one of the same name; such repeats are not counted in `leftOut`.
      if (!names.insert(UpperCased(name)).second) continue;
      if (const char* equiv = t.attribute("equiv").value(); *equiv) {
        // `equiv` holds only the part: brand "Acme" with equiv "10" refers to "Acme 10".
        equals.push_back({name, brand + " " + equiv});
        continue;
      }
      std::optional<LabelSheet> sheet = Sheet(t, papers);
      if (!sheet) {
        ++result.leftOut;
        continue;
      }
      // The size before the push is the index the new sheet will get. An index stays valid while
      // the vector grows, where a pointer would not.
      byName.emplace(UpperCased(name), result.sheets.size());
      result.sheets.push_back(std::move(*sheet));
    }
  }
  for (const Equal& e : equals) {
    // Equals are not entered in `byName`, so the reference must name a template with a geometry of
    // its own, not another equal.
    const auto of = byName.find(UpperCased(e.of));
    if (of == byName.end()) {
      ++result.leftOut;
      continue;
    }
    // Copied before the push, which may move the vector's elements. Paper, frame, grid and
    // description all come from the named sheet.
    LabelSheet sheet = result.sheets[of->second];
    sheet.name = e.name;
    result.sheets.push_back(std::move(sheet));
  }
  // Offered by maker and product code, in the order of their names.
  std::stable_sort(result.sheets.begin(), result.sheets.end(), [](const LabelSheet& a, const LabelSheet& b) {
    // Names compare as text, so "Acme 10" comes before "Acme 9".
    return UpperCased(a.name) < UpperCased(b.name);
  });
  return result;
}

std::string LeftOutLine(int leftOut) {
  return std::to_string(leftOut) + " label templates left out: not a rectangular label in a regular grid";
}

// The sheets are handed to AddLabelSheets here, while the skipped files and the count left out are
// only returned, for the caller to report.
TemplateSheets LoadTemplateSheets() {
  TemplateSheets sheets = SheetsFromTemplates(ReadLabelTemplateFiles());
  AddLabelSheets(sheets.sheets);
  return sheets;
}

}  // namespace seeker
