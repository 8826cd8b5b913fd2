// Comma-separated tables (RFC 4180): fields separated by commas, records by
// CR LF or LF, a field in double quotes may hold commas, line breaks and
// doubled quotes. The first record names the columns.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace seeker::tools {

struct CsvRow {
  int line = 0;  // line of the file on which the row starts, from 1
  std::vector<std::string> fields;
};

struct CsvTable {
  std::vector<std::string> columns;  // from the header row
  std::vector<CsvRow> rows;          // data rows, header excluded
  // Index of a column by name (exact match), or -1.
  int Column(std::string_view name) const;
};

// Parses a whole CSV text; `source` names the file in messages. Throws
// BuildError for an unterminated quote, text after a closing quote or a row
// whose field count differs from the header's.
CsvTable ParseCsv(std::string_view text, const std::string& source);

// One field as CSV text: quoted when it holds a comma, quote or line break.
std::string CsvField(std::string_view value);

}  // namespace seeker::tools
