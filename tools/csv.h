// Comma-separated tables (RFC 4180): fields separated by commas, records by
// CR LF or LF, a field in double quotes may hold commas, line breaks and
// doubled quotes. The first record names the columns.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace seeker::tools {

// The longest row of a company table, line ends inside quoted fields
// included: four times the largest record the program can read (its record
// window is a 16-bit size), room enough for doubled quotes and columns the
// schema does not use. A line of the table file is held to the same length.
inline constexpr size_t kCsvRowLimit = 256 * 1024;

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

// Reads the rows of a CSV text one at a time: the header when made, then
// each data row (blank lines skipped) into a reused row. Throws BuildError
// as ParseCsv does.
class CsvReader {
 public:
  CsvReader(std::string_view text, const std::string& source);
  // Reads the text in pieces from `read` (which fills up to n bytes at dst
  // and returns how many, 0 at the end), holding no more than two rows of
  // the longest kind at a time.
  using ReadFunction = std::function<size_t(char* dst, size_t n)>;
  CsvReader(ReadFunction read, const std::string& source);
  const std::vector<std::string>& Columns() const { return columns_; }
  // The next data row into `row`; false after the last.
  bool Next(CsvRow& row);

 private:
  void ReadHeader();
  // The next record of any kind into `row`; false at the end of the text.
  bool NextRecord(CsvRow& row);
  // Makes sure that the text holds the longest row from the reading
  // position on, or all that is left.
  void Fill();
  ReadFunction read_;
  std::string buffer_;  // the pieces read and not yet passed, when reading in pieces
  bool atEnd_ = true;
  std::string_view text_;
  const std::string& source_;
  size_t pos_ = 0;
  int line_ = 1;
  std::vector<std::string> columns_;
};

// Parses a whole CSV text; `source` names the file in messages. Throws
// BuildError for an unterminated quote, text after a closing quote, a row
// longer than kCsvRowLimit or a row whose field count differs from the
// header's.
CsvTable ParseCsv(std::string_view text, const std::string& source);

// One field as CSV text: quoted when it holds a comma, quote or line break.
std::string CsvField(std::string_view value);

}  // namespace seeker::tools
