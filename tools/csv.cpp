// Reading and writing comma-separated tables for the database builder.
#include "tools/csv.h"

#include "tools/build_error.h"

namespace seeker::tools {

int CsvTable::Column(std::string_view name) const {
  for (size_t i = 0; i < columns.size(); ++i)
    if (columns[i] == name) return static_cast<int>(i);
  return -1;
}

CsvTable ParseCsv(std::string_view text, const std::string& source) {
  CsvTable table;
  size_t pos = 0;
  int line = 1;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") pos = 3;  // byte order mark
  bool header = true;
  while (pos < text.size()) {
    CsvRow row;
    row.line = line;
    std::string field;
    bool done = false;
    while (!done) {
      field.clear();
      if (pos < text.size() && text[pos] == '"') {
        ++pos;
        for (;;) {
          if (pos >= text.size())
            throw BuildError(source + " line " + std::to_string(row.line) +
                             ": a quoted field is not closed");
          char c = text[pos++];
          if (c == '"') {
            if (pos < text.size() && text[pos] == '"') {
              field += '"';
              ++pos;
            } else {
              break;
            }
          } else {
            if (c == '\n') ++line;
            field += c;
          }
        }
        if (pos < text.size() && text[pos] != ',' && text[pos] != '\r' && text[pos] != '\n')
          throw BuildError(source + " line " + std::to_string(line) + ", field " +
                           std::to_string(row.fields.size() + 1) +
                           ": text after the closing quote");
      } else {
        while (pos < text.size() && text[pos] != ',' && text[pos] != '\r' && text[pos] != '\n')
          field += text[pos++];
      }
      row.fields.push_back(field);
      if (pos < text.size() && text[pos] == ',') {
        ++pos;
      } else {
        if (pos < text.size() && text[pos] == '\r') ++pos;
        if (pos < text.size() && text[pos] == '\n') ++pos;
        ++line;
        done = true;
      }
    }
    if (row.fields.size() == 1 && row.fields[0].empty()) continue;  // blank line
    if (header) {
      table.columns = std::move(row.fields);
      header = false;
      continue;
    }
    if (row.fields.size() != table.columns.size())
      throw BuildError(source + " line " + std::to_string(row.line) + ": " +
                       std::to_string(row.fields.size()) + " fields where the header names " +
                       std::to_string(table.columns.size()));
    table.rows.push_back(std::move(row));
  }
  if (header) throw BuildError(source + ": no header row");
  return table;
}

std::string CsvField(std::string_view value) {
  if (value.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(value);
  std::string out = "\"";
  for (char c : value) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

}  // namespace seeker::tools
