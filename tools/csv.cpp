// Reading and writing comma-separated tables for the database builder.
#include "tools/csv.h"

#include <unordered_map>
#include <utility>

#include "tools/build_error.h"

namespace seeker::tools {

// Reads CSV text one record at a time and writes single values back as CSV fields. Both
// constructors read the header at once, so the column names are known before the first call of
// Next. Next takes its records from NextRecord, passes over blank ones and checks the field count
// against the header. NextRecord first calls Fill, which keeps enough text ahead when the input
// comes in pieces, and stores the new position and line number only once a whole record is parsed.
int CsvTable::Column(std::string_view name) const {
  for (size_t i = 0; i < columns.size(); ++i)
    if (columns[i] == name) return static_cast<int>(i);
  return -1;
}

// The reader keeps a view of the text and a reference to the source name, so both must outlive it.
CsvReader::CsvReader(std::string_view text, const std::string& source) : text_(text), source_(source) { ReadHeader(); }

CsvReader::CsvReader(ReadFunction read, const std::string& source)
    : read_(std::move(read)), atEnd_(false), source_(source) {
  ReadHeader();
}

// With the whole text given, atEnd_ is true from the start, so this returns at once and text_
// keeps viewing the caller's text. In pieces, the bytes already passed are dropped and the buffer
// is filled to twice the look-ahead, so that one filling serves many short rows.
void CsvReader::Fill() {
  // A row's checks look at most this far past its start.
  constexpr size_t kAhead = kCsvRowLimit + 2;
  if (atEnd_ || text_.size() - pos_ >= kAhead) return;
  buffer_.erase(0, pos_);
  pos_ = 0;
  size_t have = buffer_.size();
  buffer_.resize(2 * kAhead);
  while (have < buffer_.size()) {
    // A short read is not the end; only a count of 0 is.
    const size_t n = read_(buffer_.data() + have, buffer_.size() - have);
    if (n == 0) {
      atEnd_ = true;
      break;
    }
    have += n;
  }
  buffer_.resize(have);
  // Erasing and resizing shift or move the bytes, so the view must be set anew; a view of the text
  // taken before Fill is no longer valid.
  text_ = buffer_;
}

void CsvReader::ReadHeader() {
  Fill();
  if (text_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;  // byte order mark
  CsvRow header;
  while (NextRecord(header)) {
    if (header.fields.size() == 1 && header.fields[0].empty()) continue;  // blank line
    columns_ = std::move(header.fields);
    // A column named twice would leave it to chance which one the builder reads.
    std::unordered_map<std::string_view, size_t> seen;
    for (size_t i = 0; i < columns_.size(); ++i) {
      auto [at, fresh] = seen.emplace(columns_[i], i);
      if (!fresh)
        throw BuildError(source_ + " line " + std::to_string(header.line) + ": the header names column \"" +
                         columns_[i] + "\" twice (columns " + std::to_string(at->second + 1) + " and " +
                         std::to_string(i + 1) + ")");
    }
    return;
  }
  throw BuildError(source_ + ": no header row");
}

bool CsvReader::NextRecord(CsvRow& row) {
  Fill();
  if (pos_ >= text_.size()) return false;
  const std::string_view text = text_;
  size_t pos = pos_;
  int line = line_;
  row.line = line;
  const size_t start = pos;
  auto bounded = [&] {
    if (pos - start > kCsvRowLimit)
      throw BuildError(source_ + " line " + std::to_string(row.line) + ": the row is longer than " +
                       std::to_string(kCsvRowLimit) + " bytes, the longest row the builder reads");
  };
  size_t count = 0;
  bool done = false;
  while (!done) {
    // Strings left from the previous row are reused with their memory; a new one is added only
    // when this row has more fields than any slot so far.
    if (count == row.fields.size()) row.fields.emplace_back();
    std::string& field = row.fields[count];
    field.clear();
    if (pos < text.size() && text[pos] == '"') {
      ++pos;
      for (;;) {
        if (pos >= text.size())
          throw BuildError(source_ + " line " + std::to_string(row.line) + ": a quoted field is not closed");
        char c = text[pos++];
        // Checked at every byte, so that an unclosed quote stops at the row limit and never runs
        // past the text that Fill provided.
        bounded();
        if (c == '"') {
          if (pos < text.size() && text[pos] == '"') {
            field += '"';
            ++pos;
          } else {
            break;
          }
        } else {
          // Line breaks inside quotes count too, so the next row's line number stays that of the
          // file.
          if (c == '\n') ++line;
          field += c;
        }
      }
      if (pos < text.size() && text[pos] != ',' && text[pos] != '\r' && text[pos] != '\n')
        throw BuildError(source_ + " line " + std::to_string(line) + ", field " + std::to_string(count + 1) +
                         ": text after the closing quote");
    } else {
      // A plain loop: find_first_of looks each byte up in the set of three.
      size_t end = pos;
      while (end < text.size() && text[end] != ',' && text[end] != '\n' && text[end] != '\r') ++end;
      const size_t from = pos;
      pos = end;
      bounded();
      field.assign(text.substr(from, end - from));
    }
    ++count;
    if (pos < text.size() && text[pos] == ',') {
      ++pos;
    } else {
      // CR LF, LF, a lone CR and the end of the text all end the record, so the last row needs no
      // line break.
      if (pos < text.size() && text[pos] == '\r') ++pos;
      if (pos < text.size() && text[pos] == '\n') ++pos;
      ++line;
      done = true;
    }
  }
  // Drops the fields left over from a longer earlier row.
  row.fields.resize(count);
  pos_ = pos;
  line_ = line;
  return true;
}

bool CsvReader::Next(CsvRow& row) {
  while (NextRecord(row)) {
    // In a table of one column, a row with an empty value looks the same as a blank line and is
    // skipped as well.
    if (row.fields.size() == 1 && row.fields[0].empty()) continue;  // blank line
    if (row.fields.size() != columns_.size())
      throw BuildError(source_ + " line " + std::to_string(row.line) + ": " + std::to_string(row.fields.size()) +
                       " fields where the header names " + std::to_string(columns_.size()));
    return true;
  }
  return false;
}

CsvTable ParseCsv(std::string_view text, const std::string& source) {
  CsvReader reader(text, source);
  CsvTable table;
  table.columns = reader.Columns();
  CsvRow row;
  while (reader.Next(row)) {
    table.rows.push_back(std::move(row));
    // The move took the row's field storage away, so room for the next row is set aside in one
    // step.
    row.fields.reserve(table.columns.size());
  }
  return table;
}

// Inner quotes are doubled: the value 5" pipe, long becomes "5"" pipe, long".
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
