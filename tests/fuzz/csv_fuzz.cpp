// Fuzz target: the builder's CSV reader. A table it accepts has as many
// fields in every row as its header names, and written back field by field
// it reads back the same. A BuildError is a refused table; anything else is
// a fault.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tests/fuzz/fuzz_support.h"
#include "tools/build_error.h"
#include "tools/csv.h"

namespace {

std::string Line(const std::vector<std::string>& fields) {
  std::string out;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out += ',';
    out += seeker::tools::CsvField(fields[i]);
  }
  return out + "\r\n";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace seeker::tools;
  CsvTable table;
  try {
    table = ParseCsv(seeker::fuzz::AsText(data, size), "fuzz.csv");
  } catch (const BuildError&) {
    return 0;
  }
  for (const CsvRow& row : table.rows)
    if (row.fields.size() != table.columns.size() || row.line < 1) __builtin_trap();

  // Rows of one empty field are blank lines, which the reader skips, and a
  // header of one empty column cannot be told from a blank line.
  if (table.columns.size() == 1 && table.columns[0].empty()) return 0;
  // A first column that begins with a byte order mark loses it when read again.
  if (table.columns[0].rfind("\xEF\xBB\xBF", 0) == 0) return 0;
  if (table.columns.size() == 1) {
    for (const CsvRow& row : table.rows)
      if (row.fields[0].empty()) return 0;
  }
  std::string text = Line(table.columns);
  for (const CsvRow& row : table.rows) text += Line(row.fields);
  CsvTable again = ParseCsv(text, "again.csv");
  if (again.columns != table.columns || again.rows.size() != table.rows.size()) __builtin_trap();
  for (size_t i = 0; i < table.rows.size(); ++i)
    if (again.rows[i].fields != table.rows[i].fields) __builtin_trap();
  return 0;
}
