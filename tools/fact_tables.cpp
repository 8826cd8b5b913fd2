// Loading the bundled fact tables from the embedded files.
#include "tools/fact_tables.h"

#include <algorithm>
#include <map>
#include <set>

#include "tools/build_error.h"
#include "tools/csv.h"
#include "tools/embedded.h"

namespace seeker::tools {
namespace {

// Turns the embedded CSV and text files into one set of tables, built on the first call of Facts
// and shared from then on. Load goes through Bundled, which throws a BuildError when a table is
// absent, then upper-cases titles and place names and sorts codes and places. FactTableValues
// derives its lists from those tables, so their order there is the order of the values.
std::string Upper(std::string s) {
  for (auto& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

std::string_view Bundled(std::string_view name) {
  auto f = FindEmbeddedFile(name);
  if (!f) throw BuildError("the bundled table " + std::string(name) + " is missing from this build");
  return *f;
}

// Splits at line feeds, drops a trailing carriage return and skips lines left empty. A last line
// without a line feed still counts.
std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> out;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(pos, end - pos));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) out.push_back(line);
    pos = end + 1;
  }
  return out;
}

FactTables Load() {
  FactTables t;
  auto sic = ParseCsv(Bundled("sic-1987.csv"), "sic-1987.csv");
  for (const auto& row : sic.rows) {
    int group = std::stoi(row.fields[2]);
    // Keeps groups 20 to 39; the sample generator subtracts 20 to index its word table.
    if (group < 20 || group > 39) continue;
    t.sic.push_back({row.fields[0], Upper(row.fields[1]), row.fields[2], Upper(row.fields[3])});
  }
  std::sort(t.sic.begin(), t.sic.end(), [](const SicCode& a, const SicCode& b) { return a.code < b.code; });
  auto places = ParseCsv(Bundled("ohio-places.csv"), "ohio-places.csv");
  for (const auto& row : places.rows) t.places.push_back({row.fields[0], Upper(row.fields[1]), Upper(row.fields[2])});
  std::sort(t.places.begin(), t.places.end(), [](const Place& a, const Place& b) { return a.zip < b.zip; });
  t.firstNames = Lines(Bundled("first-names.txt"));
  t.lastNames = Lines(Bundled("last-names.txt"));
  return t;
}

}  // namespace

const FactTables& Facts() {
  static const FactTables tables = Load();
  return tables;
}

std::optional<std::vector<ValueDef>> FactTableValues(std::string_view name) {
  std::vector<ValueDef> out;
  const auto& f = Facts();
  if (name == "sic-manufacturing") {
    for (const auto& s : f.sic) out.push_back({s.code + " " + s.title, s.code});
  } else if (name == "sic-major-groups") {
    // Many codes share a group; the map keeps one entry for each, in ascending order.
    std::map<std::string, std::string> groups;
    for (const auto& s : f.sic) groups[s.group] = s.groupTitle;
    for (const auto& [g, title] : groups) out.push_back({g + " " + title, g});
  } else if (name == "ohio-counties") {
    // The set removes the repeats, as several ZIP codes may lie in one county.
    std::set<std::string> counties;
    for (const auto& p : f.places) counties.insert(p.county);
    for (const auto& c : counties) out.push_back({c, c});
  } else {
    return std::nullopt;
  }
  return out;
}

}  // namespace seeker::tools
