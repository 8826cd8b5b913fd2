// The reader of the database dictionary DIRDAT.WJP: its value kinds and the
// items in the order the loading sequence reads them.
//
// DIRDAT.WJP is a text file of lines ending in CR LF. It holds values of four
// kinds: integer (a decimal number kept as a signed 16-bit value), number
// (a decimal number kept in single precision), word (text after leading
// blanks up to the next comma or line end; a value in double quotes may hold
// commas) and line (the rest of the current line). Integers, numbers and words
// end at a comma or a line end, so several may share a line. A count that
// announces a list is an integer and the list follows at once. The 40 items
// stand in a fixed order; see Dictionary for what each holds.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "database/dictionary.h"
#include "platform/textinput.h"

namespace seeker {

// The longest line of a dictionary: its longest item, a value text or a line
// of at most 255 characters.
inline constexpr size_t kDictionaryLineLimit = 255;

// The four value kinds. Each raises at the current location: 62 at the end of
// the file, 13 for text that is no number, 6 for a value out of range. No
// line may be longer than kDictionaryLineLimit: the byte after that raises 6
// as a damaged dictionary does (at a location of items 3 to 36), so that an
// endless line is refused at once.
class DictionaryReader {
 public:
  // Reads the text in memory.
  explicit DictionaryReader(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}
  // Reads the file through its read buffer, a buffer's worth at a time
  // (a whole dictionary in one read when it fits); a read error raises where
  // the reading stands.
  explicit DictionaryReader(TextInput& file) : file_(&file) {}
  int Integer();
  double Number();
  std::string Word();
  std::string Line();
  // The same as Line, into `text` (whose room is reused).
  void LineInto(std::string& text) {
    text.clear();
    AppendLine(text);
  }
  // The same as Line, appended to `text`.
  void AppendLine(std::string& text);
  // An integer that announces a list: 9 when negative or above `limit`.
  int Count(int limit = 32767);

 private:
  // The raw text of an integer, number or word, with its delimiter taken.
  // It stays valid until the next value is read: it lies in the bytes at
  // hand where it can, in `scratch_` otherwise.
  std::string_view Field();
  // The next byte without taking it; -1 at the end.
  int Peek() { return p_ < end_ || Refill() ? static_cast<unsigned char>(*p_) : -1; }
  // The next byte, counted against the line limit; -1 at the end.
  int Get() {
    const int c = Peek();
    if (c < 0) return c;
    ++p_;
    if (c == '\r' || c == '\n') column_ = 0;
    else if (++column_ > kDictionaryLineLimit) RefuseLongLine();
    return c;
  }
  // Appends to `text` the bytes up to the next line end, or also up to the
  // next comma when `atComma`, counted against the line limit.
  void TakeUntil(std::string& text, bool atComma);
  bool Refill();  // the next bufferful of the file; false at its end
  [[noreturn]] static void RefuseLongLine();
  void SkipLineEnd();
  TextInput* file_ = nullptr;
  std::string scratch_;  // a value that does not lie whole in the bytes at hand
  const char* p_ = nullptr;
  const char* end_ = nullptr;
  size_t column_ = 0;
};

// Item 1: the location digits after "BIGR&C"; raises kErrDictionaryMark at
// location 43 when the mark is missing.
std::string ReadMark(DictionaryReader& in);
// The dictionary's tables, items 2 to 36 with their checks: the base name,
// the file list, the fields and their value texts, the output templates,
// the hints, the record count and file numbers, the term index sizes and
// directories, the help topics, function keys, menus and label texts, and
// the postings sections.
void ReadDictionaryTables(DictionaryReader& in, Dictionary& d);
// Item 37; `open` is called with the block and entry file name of each index
// (the loader proves that they open).
using OpenIndexFiles = std::function<void(const std::string& blockFile, const std::string& entryFile)>;
void ReadItem37(DictionaryReader& in, Dictionary& d, const OpenIndexFiles& open);
// Items 38 to 40; `open` is called with each record file name as it is read.
using OpenRecordFile = std::function<void(const std::string& name)>;
void ReadItems38To40(DictionaryReader& in, Dictionary& d, const OpenRecordFile& open);
// The derived values; then the sizes that are kept as 16-bit words (error 6
// at location 56 for a size the readers cannot use).
void DeriveValues(Dictionary& d);
void CheckSizes(const Dictionary& d);

// The whole dictionary from memory, files not opened: for tests and fuzzing.
Dictionary ParseDictionary(std::string_view text);

}  // namespace seeker
