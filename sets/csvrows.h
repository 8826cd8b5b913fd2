// Rows of a comma-separated file (RFC 4180) read one at a time, for lists
// that users bring from other programs (an accounting program's customer
// export, say):
//
//   - the file is UTF-8; a byte-order mark (EF BB BF) at its start is skipped;
//   - fields are separated by commas, records by CR LF, LF or CR;
//   - a field that begins with a double quote runs to the next quote that is
//     not doubled and may hold commas, line breaks and doubled quotes ("");
//   - empty lines are skipped.
//
// Each record's fields come in code page 437, the directory's own: a
// character the code page lacks becomes "?". The record's bytes as they
// stood in the file come too, so that it can be written out again unchanged.
//
// A record that cannot be read (a quote left open at the end of the file,
// text after a closing quote, malformed UTF-8, a NUL byte, or more than
// kCsvRecordLimit bytes) is reported as unreadable and reading goes on with
// the next record; a record too long is passed over up to the next line end.
// Memory is bounded by the record limit: the reader holds one record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace seeker {

// The longest record read, line ends inside quoted fields included.
inline constexpr size_t kCsvRecordLimit = 256 * 1024;

class CsvRowReader {
 public:
  // `next` gives the file's next byte, or -1 at its end.
  explicit CsvRowReader(std::function<int()> next);

  enum class Row { Read, Unreadable, End };
  // The next record that is not an empty line.
  Row Next();

  // The fields of the record read last, in code page 437 (empty when unreadable).
  const std::vector<std::string>& fields() const { return fields_; }
  // Its bytes as they stood, without the line end that closed it (at most
  // kCsvRecordLimit of them).
  const std::string& raw() const { return raw_; }
  // Whether the file began with a byte-order mark.
  bool byteOrderMark() const { return bom_; }

 private:
  int Get();
  int Peek();
  void EndField();
  Row Unreadable();
  void SkipToLineEnd(int c);

  std::function<int()> next_;
  std::vector<std::string> fields_;
  std::string field_;  // the current field's bytes, UTF-8
  std::string raw_;
  std::vector<int> back_;  // bytes read ahead, the next one last
  bool started_ = false;
  bool bom_ = false;
  bool bad_ = false;
  bool nul_ = false;  // the record held a NUL byte (a file that is not text)
};

// A UTF-8 text in code page 437, "?" for a character the code page lacks;
// false when the UTF-8 is malformed.
bool Utf8ToCodePage(const std::string& utf8, std::string& out);

}  // namespace seeker
