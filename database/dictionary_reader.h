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

// Where the dictionary's bytes come from: the file or, for tests, memory.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual int Get() = 0;   // the next byte, -1 at the end
  virtual int Peek() = 0;
};

class FileSource : public ByteSource {
 public:
  explicit FileSource(TextInput& in) : in_(in) {}
  int Get() override { return in_.Get(); }
  int Peek() override { return in_.Peek(); }

 private:
  TextInput& in_;
};

class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::string_view text) : text_(text) {}
  int Get() override { return pos_ < text_.size() ? static_cast<unsigned char>(text_[pos_++]) : -1; }
  int Peek() override { return pos_ < text_.size() ? static_cast<unsigned char>(text_[pos_]) : -1; }

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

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
  explicit DictionaryReader(ByteSource& source) : in_(source) {}
  int Integer();
  double Number();
  std::string Word();
  std::string Line();
  // An integer that announces a list: 9 when negative or above `limit`.
  int Count(int limit = 32767);

 private:
  std::string Field();  // raw text of an integer, number or word
  // The next byte, counted against the line limit; -1 at the end.
  int Get() {
    const int c = in_.Get();
    if (c == '\r' || c == '\n') column_ = 0;
    else if (c >= 0 && ++column_ > kDictionaryLineLimit) RefuseLongLine();
    return c;
  }
  [[noreturn]] static void RefuseLongLine();
  void SkipLineEnd();
  ByteSource& in_;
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
