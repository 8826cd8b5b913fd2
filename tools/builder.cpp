// The database builder: from the rows of a company CSV and a schema to the
// database files, written to a temporary directory and moved into place.
//
// The dictionary DIRDAT.WJP is a text file of values in a fixed order of 40
// items (integers, numbers, words ending at a comma or line end, and whole
// lines), lines ending in CR LF; see DictionaryText below for the order.
#include "tools/builder.h"

#include <algorithm>
#include <deque>
#include <fstream>
#include <exception>
#include <map>
#include <memory>
#include <set>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "database/dictionary_reader.h"
#include "database/edition.h"
#include "database/filelayouts.h"
#include "platform/cp437.h"
#include "platform/failure.h"
#include "platform/text.h"
#include "tools/build_error.h"
#include "tools/database_writer.h"
#include "tools/output_directory.h"

namespace seeker::tools {
namespace fs = std::filesystem;
namespace {

// `s` without the blanks at either end.
std::string_view Trimmed(std::string_view s) {
  const size_t a = s.find_first_not_of(' ');
  if (a == std::string_view::npos) return {};
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// An empty text is not a number here, so callers that accept an empty cell test for it first.
bool AllDigits(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Cells are held in code page 437 while messages are UTF-8, hence the conversion.
std::string Quoted(const std::string& s) { return "\"" + Cp437ToUtf8(s) + "\""; }

// The plain letters of an accented letter of code page 437 from code 128
// (Ç) to 154 (Ü), null for any other code.
const char* PlainLetters(unsigned char code) {
  static constexpr const char* kPlain[] = {"C", "u", "e", "a", "a", "a", "a", "c", "e",  "e", "e", "i", "i", "i",
                                           "A", "A", "E", "ae", "AE", "o", "o", "o", "u", "u", "y", "O", "U"};
  return code >= 128 && code < 128 + std::size(kPlain) ? kPlain[code - 128] : nullptr;
}

// The files of the file list, by role, with their numbers.
struct FileList {
  std::vector<std::string> names;  // file i at index i - 1
  std::vector<int> recordLengths;
  // File numbers count from 1, so 0 means no such file; names_ stays 0 when the names are kept in
  // the dictionary.
  int postings = 0, note1 = 0, names_ = 0, firstOrderKey = 0, openCount = 0;
  int recordPositions = 0, recordTexts = 0;
  // Both lists run in the order of the schema's term indexes: element k of each belongs to index k
  // + 1.
  std::vector<int> termBlocks, termEntries;
};

// Numbers the files in a table of fixed slots. The range files have set numbers at its end, other
// files fill the slots before them in turn, and what does not fit goes behind the table. With 22
// slots the first such file gets number 23.
FileList PlanFiles(const Schema& s) {
  FileList l;
  const int slots = format::kRangeFields.back().recordFile;  // 22
  std::vector<std::pair<std::string, int>> table(static_cast<size_t>(slots));
  std::vector<std::pair<std::string, int>> overflow;
  int next = 1;
  auto place = [&](const std::string& name, int length) {
    // Once the counter reaches the first range file it stops moving, so the files placed
    // afterwards go to the overflow list.
    if (next < format::kRangeFields.front().valueFile) {
      table[static_cast<size_t>(next - 1)] = {name, length};
      return next++;
    }
    overflow.push_back({name, length});
    return slots + static_cast<int>(overflow.size());
  };
  l.postings = place(s.files.postings, format::kPostingsRecordBytes);
  // The four note files must be placed one after another in this order: the writer finds them as
  // note1, note1 + 1, note1 + 2 and note1 + 3.
  l.note1 = place(s.files.note1, s.noteLength1);
  place(s.files.note2, s.noteLength2);
  place(s.files.noteBitmap, 1);
  place(s.files.noteLink, format::kNoteLinkRecordBytes);
  if (s.namesInFile) l.names_ = place(s.files.names, s.nameRecordLength);
  // The counter is read before the order key files are placed, so this is 5, or 6 with a name
  // file, as long as these fit before the range files.
  l.openCount = next - 1;
  for (int k = 0; k < format::kOrderKeyFiles; ++k) {
    int n = place(s.files.orderKeys[static_cast<size_t>(k)], 2);
    // The first number is enough, because the key files are later written as firstOrderKey + k.
    if (k == 0) l.firstOrderKey = n;
  }
  l.recordPositions = place(s.files.recordPositions, 4);
  l.recordTexts = place(s.files.recordTexts, 1);
  for (const auto& t : s.termIndexes) {
    l.termBlocks.push_back(place(t.blockFile, s.termBlock + 1));
    l.termEntries.push_back(place(t.entryFile, format::kTermEntryBytes));
  }
  for (size_t i = 0; i < format::kRangeFields.size(); ++i) {
    table[static_cast<size_t>(format::kRangeFields[i].valueFile - 1)] = {s.files.rangeValues[i], 4};
    table[static_cast<size_t>(format::kRangeFields[i].recordFile - 1)] = {s.files.rangeRecords[i], 2};
  }
  for (const auto& [name, length] : table) {
    // A file's number is its place in the list, so an empty slot cannot be left out without
    // renumbering the files after it.
    if (name.empty()) throw BuildError("the file list has a gap before the range files");
    l.names.push_back(name);
    l.recordLengths.push_back(length);
  }
  for (const auto& [name, length] : overflow) {
    l.names.push_back(name);
    l.recordLengths.push_back(length);
  }
  std::set<std::string> seen;
  // Names are compared in upper case, so two that differ only in case clash; on a file system that
  // ignores case one would overwrite the other.
  for (const auto& n : l.names)
    if (!seen.insert(UpperCased(n)).second) throw BuildError("schema: the file name " + n + " is used twice");
  return l;
}

// A record as the passes after the row pass see it: its CSV row, its text
// and the cells of the CSV columns that keys read.
struct RecordView {
  int row = 0;
  std::string_view text;
  std::vector<uint32_t> ends;  // where field k ends in the text (its next marker)
  std::vector<std::string_view> cells;
  // Field k (from 0).
  std::string_view Field(size_t k) const {
    const uint32_t begin = k == 0 ? 1 : ends[k - 1] + 1;
    return text.substr(begin, ends[k] - begin);
  }
};

// The record numbers of many terms, kept in one pool of small chunks so that
// a term met once costs one chunk, not a list of its own. The numbers of a
// term come in ascending order; a number repeated at once is kept once.
class PostingPool {
 public:
  void Add(uint32_t term, uint16_t record) {
    if (term >= count_.size()) {
      count_.resize(term + 1, 0);
      head_.resize(term + 1, kNone);
      tail_.resize(term + 1, kNone);
    }
    if (count_[term] > 0) {
      const Chunk& last = chunks_[tail_[term]];
      if (last.records[last.count - 1] == record) return;
    }
    if (tail_[term] == kNone || chunks_[tail_[term]].count == kChunkRecords) {
      const uint32_t fresh = static_cast<uint32_t>(chunks_.size());
      chunks_.emplace_back();
      if (tail_[term] == kNone) head_[term] = fresh;
      else chunks_[tail_[term]].next = fresh;
      tail_[term] = fresh;
    }
    Chunk& c = chunks_[tail_[term]];
    c.records[c.count++] = record;
    ++count_[term];
  }
  uint32_t Size(uint32_t term) const { return term < count_.size() ? count_[term] : 0; }
  // The record numbers of `term`, two bytes each, low first, after `out`.
  void AppendWords(uint32_t term, Bytes& out) const {
    if (term >= head_.size()) return;
    for (uint32_t at = head_[term]; at != kNone; at = chunks_[at].next)
      for (uint16_t i = 0; i < chunks_[at].count; ++i) format::AppendWord(out, chunks_[at].records[i]);
  }

 private:
  static constexpr uint32_t kNone = 0xFFFFFFFF;
  static constexpr uint16_t kChunkRecords = 6;
  struct Chunk {
    uint16_t records[kChunkRecords];
    uint16_t count = 0;
    uint32_t next = kNone;
  };
  std::deque<Chunk> chunks_;
  std::vector<uint32_t> count_, head_, tail_;
};

// Everything derived from the rows that the files are made of. The record
// texts themselves are on disk: in the record text file, written in stored
// order as the sorted runs are merged.
struct Built {
  std::vector<int> row;          // CSV row index of each record
  std::vector<int> lines;        // CSV line of each row
  std::vector<uint32_t> sizes;   // the text size of each record
  size_t recordBytes = 0;        // the record texts without the window's padding
  std::string edition;           // the hash of the record text file
  long transliterated = 0;       // accented letters written as plain letters
  std::vector<std::vector<std::string>> lists;   // per search field: value texts
  std::vector<std::vector<std::vector<uint16_t>>> postings;  // per search field, per item
  std::vector<std::vector<uint32_t>> ranges;     // per search field: value of each record
  struct Index {
    std::vector<std::string> terms;
    std::string masks;  // maskBytes for each term, in the terms' order
    size_t maskBytes = 0;
    // Per search field of the index: the record numbers of each term, by
    // the number the term got when it was first met; `metNumber[t]` is that
    // number of terms[t].
    std::map<int, PostingPool> postingsByField;
    std::vector<uint32_t> metNumber;
  };
  std::vector<Index> indexes;
  std::vector<Bytes> orderKeys;  // the order-key files
  std::exception_ptr orderKeyFault;  // a numeric key too large to compare
  std::vector<std::string> warnings;

  size_t Records() const { return row.size(); }
};

// The scratch files of a build, in the build directory: sorted runs of rows
// and the rows in stored order. Each entry: the CSV row index, the record
// text after its length, and after the length of the rest, where each field
// of the text ends and the key cells, each cell after its length (numbers
// of 4 bytes, low first).
void PutWord32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
uint32_t Word32(const char* p) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(p[i]);
  return v;
}

// Reads the entries of a scratch file one at a time.
class EntryReader {
 public:
  explicit EntryReader(const fs::path& path) {
    in_.rdbuf()->pubsetbuf(buffer_, sizeof buffer_);
    in_.open(path, std::ios::binary);
    if (!in_) throw BuildError("cannot read " + path.string());
  }
  // The next entry's bytes (row, text and cells as written), false at the end.
  bool Next(std::string& entry) {
    char head[8];
    if (!in_.read(head, 8)) return false;
    const uint32_t textBytes = Word32(head + 4);
    entry.assign(head, 8);
    entry.resize(8 + textBytes + 4);
    in_.read(entry.data() + 8, textBytes + 4);
    const uint32_t cellBytes = Word32(entry.data() + 8 + textBytes);
    entry.resize(entry.size() + cellBytes);
    in_.read(entry.data() + 12 + textBytes, cellBytes);
    if (!in_) throw BuildError("a scratch file of the build was cut short");
    return true;
  }

 private:
  char buffer_[64 * 1024];
  std::ifstream in_;
};

// Appends entries to a scratch file.
class EntryWriter {
 public:
  explicit EntryWriter(const fs::path& path) : path_(path) {
    out_.rdbuf()->pubsetbuf(buffer_, sizeof buffer_);
    out_.open(path, std::ios::binary | std::ios::trunc);
    if (!out_) throw BuildError("cannot write " + path.string());
  }
  void Put(std::string_view entry) { out_.write(entry.data(), static_cast<std::streamsize>(entry.size())); }
  void Close() {
    out_.close();
    if (!out_) throw BuildError("cannot write " + path_.string());
  }

 private:
  fs::path path_;
  char buffer_[64 * 1024];
  std::ofstream out_;
};

std::string_view EntryText(std::string_view entry) { return entry.substr(8, Word32(entry.data() + 4)); }
int EntryRow(std::string_view entry) { return static_cast<int>(Word32(entry.data())); }

// The rows of a run held in memory before it is sorted and written.
constexpr size_t kRunBytes = 2 * 1024 * 1024;
// The scratch files' names: longer than the 12 characters of any database
// file, so that a schema's file names never meet them.
const std::string kRunFile = ".seeker-build-run-";
const std::string kStoredFile = ".seeker-build-stored";

// Texts made anew for each record in the buffers of the last record's, so
// that their storage is kept from record to record.
class ReusedTexts {
 public:
  void Clear() { size_ = 0; }
  std::string& Add() {
    if (size_ == items_.size()) items_.emplace_back();
    std::string& t = items_[size_++];
    t.clear();
    return t;
  }
  // Only the first n texts.
  void Keep(size_t n) { size_ = std::min(size_, n); }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::string& operator[](size_t i) { return items_[i]; }
  std::vector<std::string>::iterator begin() { return items_.begin(); }
  std::vector<std::string>::iterator end() { return items_.begin() + static_cast<std::ptrdiff_t>(size_); }

 private:
  std::vector<std::string> items_;
  size_t size_ = 0;
};

// A hash of texts that also takes a view of one, so that a code is looked
// up without a string made of it.
struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view t) const { return std::hash<std::string_view>{}(t); }
};
// Codes or value texts to value numbers.
using CodeIndex = std::unordered_map<std::string, int, TextHash, std::equal_to<>>;

class Builder {
 public:
  Builder(const Schema& s, const std::vector<std::string>& columns, const std::string& source, const fs::path& dir)
      : s_(s), columns_(columns), source_(source), dir_(dir) {}

  // Before the rows: the columns used and the fixed value lists; `rows`,
  // when known, is the number of rows that follow.
  void Begin(size_t rows = 0);
  // One CSV row, converted, checked and turned into its record text.
  void AddRow(const CsvRow& row);
  // After the last row: the record text file in stored order, the value
  // lists, postings, indexes and order keys.
  Built Finish();

 private:
  [[noreturn]] void Fail(int row, const std::string& column, const std::string& what) const {
    throw BuildError(Failure(row, column, what));
  }
  std::string Failure(int row, const std::string& column, const std::string& what) const {
    return source_ + " line " + std::to_string(b_.lines[static_cast<size_t>(row)]) + ", column " + column + ": " + what;
  }
  int Column(const std::string& name) const {
    for (size_t i = 0; i < columns_.size(); ++i)
      if (columns_[i] == name) return static_cast<int>(i);
    return -1;
  }
  int ColumnIndex(const std::string& name, const std::string& user) const {
    int c = Column(name);
    if (c < 0) throw BuildError(source_ + ": the header has no column \"" + name + "\" (needed by " + user + ")");
    return c;
  }
  // A cell of the row being added.
  const std::string& Cell(int column) const { return text_[static_cast<size_t>(column)]; }
  // The CSV column of a name, looked up once per name.
  int ColumnOf(const std::string& name) {
    auto it = columnOf_.find(name);
    if (it == columnOf_.end()) it = columnOf_.emplace(name, Column(name)).first;
    return it->second;
  }
  // Appends record field k (from 0) of the row being added to `out`.
  void AppendRecordField(int row, size_t k, std::string& out);
  // The key texts of a record; `column` (when given) receives the CSV column
  // they come from, for messages.
  void KeyTexts(const RecordView& record, const SearchField& f, ReusedTexts& out, std::string* column);
  std::string KeyColumn(const RecordView& record, const SearchField& f) {
    std::string column;
    ReusedTexts texts;
    KeyTexts(record, f, texts, &column);
    return column;
  }
  // The steps, in their order.
  void ConvertRow(const CsvRow& row);
  void ListFixedValues();
  // The sorted runs of rows.
  void EndRun();
  // The records in stored order: the record text file and the stored file.
  void StoreRecords();
  // Calls `each` with every record in stored order, from the stored file.
  template <class Each>
  void ScanRecords(Each each);
  // The order-key files, from one scan that also gives each record to `also`.
  template <class Also>
  void TakeOrderKeys(Also also);
  // The lists of distinct values, in the scan of the order keys.
  void ListDistinctValues();
  void ListReferredNumbers();
  // The postings of each value of the value-list fields, each record's value
  // of the range fields, the term indexes and the card's cut items, in one
  // scan.
  void IndexRecords();
  // The postings of one record under the value-list field f; an error message
  // when it has a value that is not in the list.
  std::string PostValueList(const SearchField& f, const RecordView& record, size_t r);
  // One record's value of the range field f, or an error message.
  std::string TakeRangeValue(const SearchField& f, const RecordView& record);
  std::string ShownValue(const RecordView& record, int code) const;

  const Schema& s_;
  const std::vector<std::string>& columns_;
  std::string source_;
  fs::path dir_;
  std::vector<std::string> text_;  // code page 437 cells of the used columns of the row being added
  std::vector<bool> used_;
  std::vector<int> keyColumns_;  // the CSV columns that keys read, their cells kept with each row
  std::map<int, size_t> keySlot_;  // the place of a key column among them
  std::vector<size_t> keySlotOfField_;  // per search field (from 0) that reads a column: its key column's place
  ReusedTexts keys_;  // the key texts of the record being indexed
  std::string record_;  // the record text being made
  std::vector<uint32_t> ends_;  // where each of its fields ends
  std::string entry_;
  // The run being gathered: entries one after another and where each starts.
  std::string run_;
  std::vector<uint32_t> runStarts_;
  std::vector<fs::path> runs_;
  Built b_;
  std::vector<CodeIndex> codeIndex_;  // per search field: code -> value number
  std::map<std::string, int> columnOf_;
  // Per record field (from 0): its CSV columns and its format.
  enum class FieldFormat { kText, kPhone, kNumber, kValueNumber, kValueNumbers, kSizeClass, kExecutive };
  std::vector<std::vector<int>> recordFieldColumns_;
  std::vector<FieldFormat> recordFieldFormats_;
  std::string upper_;      // a code upper-cased for its lookup
  std::vector<int> seen_;  // the value numbers a record field has written
};

void Builder::Begin(size_t rows) {
  b_.lines.reserve(rows);
  used_.assign(columns_.size(), false);
  for (const auto& f : s_.recordFields) {
    for (const auto& c : f.columns) used_[static_cast<size_t>(ColumnIndex(c, "record field " + std::to_string(f.number)))] = true;
    if (!f.flagColumn.empty()) used_[static_cast<size_t>(ColumnIndex(f.flagColumn, "record field " + std::to_string(f.number)))] = true;
  }
  for (const auto& f : s_.searchFields)
    if (f.key.kind == KeySource::kColumn) {
      int c = ColumnIndex(f.key.column, "search field " + std::to_string(f.number));
      used_[static_cast<size_t>(c)] = true;
      if (keySlot_.emplace(c, keyColumns_.size()).second) keyColumns_.push_back(c);
      keySlotOfField_.resize(s_.searchFields.size());
      keySlotOfField_[static_cast<size_t>(f.number - 1)] = keySlot_.at(c);
    }
  for (const auto& f : s_.recordFields) {
    std::vector<int> columns;
    for (const auto& c : f.columns) columns.push_back(Column(c));
    recordFieldColumns_.push_back(std::move(columns));
    static const std::map<std::string, FieldFormat> kFormats = {
        {"text", FieldFormat::kText},           {"phone", FieldFormat::kPhone},
        {"number", FieldFormat::kNumber},       {"valueNumber", FieldFormat::kValueNumber},
        {"valueNumbers", FieldFormat::kValueNumbers}, {"executive", FieldFormat::kExecutive}};
    auto it = kFormats.find(f.format);
    recordFieldFormats_.push_back(it == kFormats.end() ? FieldFormat::kSizeClass : it->second);
  }
  text_.assign(columns_.size(), std::string());
  const size_t fieldCount = s_.searchFields.size();
  codeIndex_.resize(fieldCount);
  b_.lists.resize(fieldCount);
  b_.postings.resize(fieldCount);
  b_.ranges.resize(fieldCount);
  // Fixed lists first: record fields may store their value numbers.
  ListFixedValues();
}

void Builder::AddRow(const CsvRow& row) {
  const int r = static_cast<int>(b_.lines.size());
  b_.lines.push_back(row.line);
  ConvertRow(row);
  record_.clear();
  size_t n = 1;
  ends_.clear();
  for (size_t k = 0; k < s_.recordFields.size(); ++k) {
    record_ += static_cast<char>(format::kRecordFieldMarkerBase + static_cast<int>(n++));
    AppendRecordField(r, k, record_);
    ends_.push_back(static_cast<uint32_t>(record_.size()));
  }
  record_ += static_cast<char>(format::kRecordFieldMarkerBase + static_cast<int>(n));
  size_t cellBytes = 4 * ends_.size();
  for (int c : keyColumns_) cellBytes += 4 + Cell(c).size();
  if (!run_.empty() && run_.size() + 12 + record_.size() + cellBytes > kRunBytes) EndRun();
  if (run_.capacity() < kRunBytes) run_.reserve(kRunBytes);
  runStarts_.push_back(static_cast<uint32_t>(run_.size()));
  PutWord32(run_, static_cast<uint32_t>(r));
  PutWord32(run_, static_cast<uint32_t>(record_.size()));
  run_ += record_;
  PutWord32(run_, static_cast<uint32_t>(cellBytes));
  for (uint32_t e : ends_) PutWord32(run_, e);
  for (int c : keyColumns_) {
    PutWord32(run_, static_cast<uint32_t>(Cell(c).size()));
    run_ += Cell(c);
  }
}

void Builder::ConvertRow(const CsvRow& row) {
  const int firstMarker = format::kRecordFieldMarkerBase + 1;
  const int lastMarker = format::kRecordFieldMarkerBase + static_cast<int>(s_.recordFields.size()) + 1;
  const int r = static_cast<int>(b_.lines.size()) - 1;
  for (size_t c = 0; c < columns_.size(); ++c) {
    if (!used_[c]) continue;
    const std::string& cell = row.fields[c];
    // Printable ASCII is the same in code page 437.
    if (std::all_of(cell.begin(), cell.end(), [](char ch) { return ch >= 32 && ch < 127; })) {
      text_[c].assign(Trimmed(cell));
      continue;
    }
    size_t bad = 0;
    auto cp = Utf8ToCp437(cell, &bad);
    if (!cp) Fail(r, columns_[c], "a character that code page 437 cannot hold (byte " + std::to_string(bad + 1) + ")");
    std::string plain;
    plain.reserve(cp->size());
    for (unsigned char ch : *cp) {
      if (ch < 32) Fail(r, columns_[c], "a control character (code " + std::to_string(ch) + ")");
      if (ch >= firstMarker && ch <= lastMarker) {
        // The codes that mark fields cannot stand in a record: an accented
        // letter among them is written as its plain letter.
        const char* letters = PlainLetters(ch);
        if (letters == nullptr)
          Fail(r, columns_[c], "the character " + Cp437ToUtf8(std::string(1, static_cast<char>(ch))) +
                                   " (code " + std::to_string(ch) + ") marks fields in a record");
        plain += letters;
        ++b_.transliterated;
        continue;
      }
      plain += static_cast<char>(ch);
    }
    text_[c].assign(Trimmed(plain));
  }
}

void Builder::AppendRecordField(int row, size_t k, std::string& out) {
  const seeker::tools::RecordField& f = s_.recordFields[k];
  const std::vector<int>& cols = recordFieldColumns_[k];
  auto cell = [&](size_t i) -> const std::string& { return Cell(cols[i]); };
  const std::string& column = f.columns.empty() ? f.name : f.columns[0];
  const size_t start = out.size();
  switch (recordFieldFormats_[k]) {
    case FieldFormat::kText:
      for (size_t i = 0; i < cols.size(); ++i) {
        if (cell(i).empty()) continue;
        if (out.size() > start) out += f.separator;
        out += cell(i);
      }
      return;
    case FieldFormat::kPhone: {
      char digits[10];
      size_t count = 0;
      for (char c : cell(0))
        if (c >= '0' && c <= '9') {
          if (count < sizeof digits) digits[count] = c;
          ++count;
        } else if (c != ' ' && c != '-' && c != '(' && c != ')' && c != '.' && c != '/') {
          Fail(row, column, Quoted(cell(0)) + " is not a telephone number");
        }
      if (count == 0) return;
      if (count != 10) Fail(row, column, Quoted(cell(0)) + " is not a telephone number of 10 digits");
      out.append(digits, 3);
      out += ' ';
      out.append(digits + 3, 3);
      out += '-';
      out.append(digits + 6, 4);
      return;
    }
    case FieldFormat::kNumber: {
      const std::string& v = cell(0);
      if (v.empty()) return;
      if (!AllDigits(v)) Fail(row, column, Quoted(v) + " is not a whole number");
      const size_t zeros = std::min(v.find_first_not_of('0'), v.size() - 1);
      const size_t digits = v.size() - zeros;
      if (f.width > 0) {
        if (static_cast<int>(digits) > f.width)
          Fail(row, column, Quoted(v.substr(zeros)) + " has more than " + std::to_string(f.width) + " digits");
        out.append(static_cast<size_t>(f.width) - digits, '0');
      }
      out.append(v, zeros, digits);
      return;
    }
    case FieldFormat::kExecutive:
      if (cell(0).empty()) return;
      out += cell(0);
      if (cell(0).find(',') != std::string::npos || f.title.empty()) return;
      out += ", ";
      out += f.title;
      return;
    default:
      break;
  }
  auto lookup = [&](std::string_view code) {
    const auto& idx = codeIndex_[static_cast<size_t>(f.valueField - 1)];
    upper_.assign(code);
    UpperCase(upper_);
    auto it = idx.find(upper_);
    if (it == idx.end())
      Fail(row, column, "unknown value " + Quoted(std::string(code)) + " for " + s_.Field(f.valueField).name);
    return it->second;
  };
  auto padded = [&](int v, int width) {
    std::string n = std::to_string(v);
    out.append(static_cast<size_t>(width) - std::min(n.size(), static_cast<size_t>(width)), '0');
    out += n;
  };
  if (recordFieldFormats_[k] == FieldFormat::kValueNumber) {
    if (cell(0).empty()) return;
    out += std::to_string(lookup(cell(0)));
    return;
  }
  if (recordFieldFormats_[k] == FieldFormat::kValueNumbers) {
    // The value numbers already written, in the order met: a record lists few.
    std::vector<int>& seen = seen_;
    seen.clear();
    size_t pos = 0;
    const std::string& v = cell(0);
    while (pos < v.size()) {
      size_t end = v.find_first_of(" ;,", pos);
      if (end == std::string::npos) end = v.size();
      const std::string_view code = std::string_view(v).substr(pos, end - pos);
      pos = end + 1;
      if (code.empty()) continue;
      int n = lookup(code);
      if (std::find(seen.begin(), seen.end(), n) == seen.end()) {
        seen.push_back(n);
        padded(n, s_.codeWidth);
      }
    }
    return;
  }
  // sizeClass: the flag ("E" estimated, "A" actual) and the class digit.
  const auto& classes = s_.Field(f.valueField).values;
  char flag = 'A';
  if (!f.flagColumn.empty()) {
    std::string e = UpperCased(Cell(ColumnOf(f.flagColumn)));
    if (e == "Y" || e == "YES" || e == "E" || e == "1") flag = 'E';
    else if (!e.empty() && e != "N" && e != "NO" && e != "A" && e != "0")
      Fail(row, f.flagColumn, Quoted(e) + " is not Y or N");
  }
  const std::string& count = cell(0);
  out += flag;
  if (count.empty()) return;
  if (!AllDigits(count)) Fail(row, column, Quoted(count) + " is not a whole number");
  long n = std::stol(count.substr(0, 9));
  for (size_t i = 0; i < classes.size(); ++i)
    if (n >= classes[i].min && (classes[i].max < 0 || n <= classes[i].max)) {
      out += std::to_string(i + 1);
      return;
    }
  Fail(row, column, "no size class holds " + count);
}

void Builder::KeyTexts(const RecordView& record, const SearchField& f, ReusedTexts& out, std::string* column) {
  const KeySource& k = f.key;
  out.Clear();
  auto firstColumnOf = [&](int rf) {
    const auto& field = s_.recordFields[static_cast<size_t>(rf - 1)];
    return field.columns.empty() ? field.name : field.columns[0];
  };
  switch (k.kind) {
    case KeySource::kColumn: {
      if (column) *column = k.column;
      if (k.split.empty()) {
        const std::string_view text = record.cells[keySlotOfField_[static_cast<size_t>(f.number - 1)]];
        if (!text.empty()) UpperCase(out.Add().assign(text));
      } else {
        // Split after upper-casing, as the separators are matched.
        upper_.assign(record.cells[keySlotOfField_[static_cast<size_t>(f.number - 1)]]);
        UpperCase(upper_);
        const std::string_view text = upper_;
        size_t pos = 0;
        while (pos <= text.size()) {
          size_t end = text.find_first_of(k.split, pos);
          if (end == std::string::npos) end = text.size();
          const std::string_view piece = Trimmed(text.substr(pos, end - pos));
          if (!piece.empty()) out.Add().assign(piece);
          pos = end + 1;
        }
      }
      break;
    }
    case KeySource::kRecordField: {
      if (column) *column = firstColumnOf(k.recordField);
      const std::string_view text = record.Field(static_cast<size_t>(k.recordField - 1));
      if (!text.empty()) UpperCase(out.Add().assign(text));
      break;
    }
    case KeySource::kNumbers: {
      if (column) *column = firstColumnOf(k.recordField);
      const std::string_view text = record.Field(static_cast<size_t>(k.recordField - 1));
      size_t width = static_cast<size_t>(k.width ? k.width : s_.codeWidth);
      for (size_t pos = static_cast<size_t>(k.skip); pos + width <= text.size(); pos += width)
        out.Add().assign(text.substr(pos, width));
      break;
    }
    case KeySource::kFilled:
      for (size_t i = 0; i < k.fields.size(); ++i)
        if (!record.Field(static_cast<size_t>(k.fields[i] - 1)).empty()) out.Add() = std::to_string(i + 1);
      break;
    default:
      break;
  }
  if (k.first > 0)
    for (auto& o : out)
      if (o.size() > static_cast<size_t>(k.first)) o.resize(static_cast<size_t>(k.first));
  if (k.take > 0) out.Keep(static_cast<size_t>(k.take));
}

Built Builder::Finish() {
  EndRun();
  std::string().swap(run_);
  std::vector<uint32_t>().swap(runStarts_);
  StoreRecords();
  // Distinct lists, then lists that refer to another field's values.
  ListDistinctValues();
  ListReferredNumbers();
  IndexRecords();
  std::error_code ec;
  fs::remove(dir_ / kStoredFile, ec);
  return std::move(b_);
}

// No rows, or more than a database holds; `lineOfFirstTooMany` is the CSV
// line of row 65536 when there is one.
void CheckRowCount(const std::string& source, size_t n, int lineOfFirstTooMany) {
  if (n == 0) throw BuildError(source + ": no company rows");
  // Record numbers start at 1 and are kept in 16 bits, which makes 65535 the largest.
  if (n > 65535) throw BuildError(source + ": " + std::to_string(n) + " companies, more than the 65535 records a database can hold (line " + std::to_string(lineOfFirstTooMany) + " is the first too many)");
}

// A value's number is its place in the schema's list, counted from 1. The shown text goes to the
// list and the code to the lookup table, so the two may differ.
void Builder::ListFixedValues() {
  for (const auto& f : s_.searchFields) {
    if (f.listKind != SearchField::kExplicit && f.listKind != SearchField::kTable) continue;
    auto& idx = codeIndex_[static_cast<size_t>(f.number - 1)];
    for (size_t v = 0; v < f.values.size(); ++v) {
      b_.lists[static_cast<size_t>(f.number - 1)].push_back(f.values[v].text);
      // emplace leaves the first number in place and reports the repeat, so a doubled code is
      // refused instead of silently changing its number.
      if (!idx.emplace(f.values[v].code, static_cast<int>(v + 1)).second)
        throw BuildError("schema: " + f.name + " lists the code " + Quoted(f.values[v].code) + " twice");
    }
  }
}

// The key of the stored order in an entry: the field the schema names.
std::string_view OrderKeyOf(std::string_view entry, int field) {
  if (field <= 0) return {};
  const std::string_view text = EntryText(entry);
  const char* ends = entry.data() + 12 + text.size();
  const uint32_t begin = field == 1 ? 1 : Word32(ends + 4 * (field - 2)) + 1;
  return text.substr(begin, Word32(ends + 4 * (field - 1)) - begin);
}

void Builder::EndRun() {
  if (runStarts_.empty()) return;
  std::vector<std::pair<std::string_view, uint32_t>> order;
  order.reserve(runStarts_.size());
  for (uint32_t start : runStarts_) order.push_back({OrderKeyOf(std::string_view(run_).substr(start), s_.storedOrderField), start});
  std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  runs_.push_back(dir_ / (kRunFile + std::to_string(runs_.size() + 1)));
  EntryWriter out(runs_.back());
  for (size_t i = 0; i < order.size(); ++i) {
    const uint32_t start = order[i].second;
    const size_t textBytes = Word32(run_.data() + start + 4);
    const size_t cellBytes = Word32(run_.data() + start + 8 + textBytes);
    out.Put(std::string_view(run_).substr(start, 12 + textBytes + cellBytes));
  }
  out.Close();
  run_.clear();
  runStarts_.clear();
}

void Builder::StoreRecords() {
  // The runs merged, rows of equal keys in CSV order (an earlier run before
  // a later one), into the record text file and the stored file.
  std::vector<std::unique_ptr<EntryReader>> readers;
  std::vector<std::string> heads(runs_.size());
  std::vector<std::string_view> keys(runs_.size());
  std::vector<bool> live(runs_.size());
  auto next = [&](size_t i) {
    live[i] = readers[i]->Next(heads[i]);
    if (live[i]) keys[i] = OrderKeyOf(heads[i], s_.storedOrderField);
  };
  for (size_t i = 0; i < runs_.size(); ++i) {
    readers.push_back(std::make_unique<EntryReader>(runs_[i]));
    next(i);
  }
  const fs::path textPath = dir_ / s_.files.recordTexts;
  EntryWriter texts(textPath);
  EntryWriter stored(dir_ / kStoredFile);
  ContentHash hash;
  b_.row.reserve(b_.lines.size());
  b_.sizes.reserve(b_.lines.size());
  for (;;) {
    size_t best = runs_.size();
    std::string_view bestKey;
    for (size_t i = 0; i < runs_.size(); ++i) {
      if (!live[i]) continue;
      if (best == runs_.size() || keys[i] < bestKey) {
        best = i;
        bestKey = keys[i];
      }
    }
    if (best == runs_.size()) break;
    const std::string_view text = EntryText(heads[best]);
    texts.Put(text);
    hash.Add(text);
    stored.Put(heads[best]);
    b_.row.push_back(EntryRow(heads[best]));
    b_.sizes.push_back(static_cast<uint32_t>(text.size()));
    b_.recordBytes += text.size();
    next(best);
  }
  const std::string window(static_cast<size_t>(s_.recordWindow), '\0');
  texts.Put(window);
  hash.Add(window);
  texts.Close();
  stored.Close();
  b_.edition = hash.Text();
  readers.clear();
  std::error_code ec;
  for (const auto& run : runs_) fs::remove(run, ec);
}

template <class Each>
void Builder::ScanRecords(Each each) {
  EntryReader in(dir_ / kStoredFile);
  RecordView v;
  v.ends.resize(s_.recordFields.size());
  v.cells.resize(keyColumns_.size());
  for (size_t r = 0; in.Next(entry_); ++r) {
    v.row = EntryRow(entry_);
    v.text = EntryText(entry_);
    size_t at = 12 + v.text.size();
    for (uint32_t& e : v.ends) {
      e = Word32(entry_.data() + at);
      at += 4;
    }
    for (size_t c = 0; c < v.cells.size(); ++c) {
      const uint32_t n = Word32(entry_.data() + at);
      v.cells[c] = std::string_view(entry_).substr(at + 4, n);
      at += 4 + n;
    }
    each(v, r);
  }
}

void Builder::ListDistinctValues() {
  std::vector<const SearchField*> fields;
  for (const auto& f : s_.searchFields)
    if (f.listKind == SearchField::kDistinct) fields.push_back(&f);
  // Gathered in hash tables, put in byte order once at the end.
  std::vector<std::unordered_set<std::string, TextHash, std::equal_to<>>> values(fields.size());
  TakeOrderKeys([&](const RecordView& v) {
    for (size_t i = 0; i < fields.size(); ++i) {
      KeyTexts(v, *fields[i], keys_, nullptr);
      for (const auto& t : keys_) values[i].insert(t);
    }
  });
  for (size_t i = 0; i < fields.size(); ++i) {
    size_t fi = static_cast<size_t>(fields[i]->number - 1);
    std::vector<std::string> sorted;
    sorted.reserve(values[i].size());
    for (auto it = values[i].begin(); it != values[i].end();) sorted.push_back(std::move(values[i].extract(it++).value()));
    std::sort(sorted.begin(), sorted.end());
    int n = 0;
    for (const auto& t : sorted) {
      b_.lists[fi].push_back(t);
      codeIndex_[fi][t] = ++n;
    }
  }
}

void Builder::ListReferredNumbers() {
  std::vector<const SearchField*> fields;
  for (const auto& f : s_.searchFields)
    if (f.listKind == SearchField::kRefer) fields.push_back(&f);
  if (fields.empty()) return;
  // A field's first unknown value ends the build; of several fields, the
  // first field's.
  std::vector<std::set<int>> numbers(fields.size());
  std::vector<std::string> failures(fields.size());
  ScanRecords([&](const RecordView& v, size_t) {
    for (size_t i = 0; i < fields.size(); ++i) {
      if (!failures[i].empty()) continue;
      const auto& refer = codeIndex_[static_cast<size_t>(fields[i]->referField - 1)];
      KeyTexts(v, *fields[i], keys_, nullptr);
      for (auto& t : keys_) {
        auto it = refer.find(t);
        if (it == refer.end()) {
          failures[i] = Failure(v.row, KeyColumn(v, *fields[i]), "unknown value " + Quoted(t) + " for " + fields[i]->name);
          break;
        }
        numbers[i].insert(it->second);
      }
    }
  });
  for (const auto& f : failures)
    if (!f.empty()) throw BuildError(f);
  for (size_t i = 0; i < fields.size(); ++i) {
    size_t fi = static_cast<size_t>(fields[i]->number - 1);
    int n = 0;
    for (int x : numbers[i]) {
      b_.lists[fi].push_back(std::to_string(x));
      codeIndex_[fi][std::to_string(x)] = ++n;  // keyed by the referred number
    }
  }
}

std::string Builder::PostValueList(const SearchField& f, const RecordView& record, size_t r) {
  size_t fi = static_cast<size_t>(f.number - 1);
  auto& lists = b_.postings[fi];
  const auto* index = &codeIndex_[fi];
  const CodeIndex* refer = f.listKind == SearchField::kRefer ? &codeIndex_[static_cast<size_t>(f.referField - 1)] : nullptr;
  KeyTexts(record, f, keys_, nullptr);
  for (auto& v : keys_) {
    int number = 0;
    if (f.key.kind == KeySource::kNumbers || f.key.kind == KeySource::kFilled) {
      // The numbers the builder wrote are a few digits: read them here, and
      // anything else as before.
      if (!v.empty() && v.size() < 9 && AllDigits(v)) {
        number = 0;
        for (char c : v) number = number * 10 + (c - '0');
      } else {
        number = std::stoi(v);
      }
    } else {
      std::string_view code = v;
      std::string referred;
      if (refer) {
        auto it = refer->find(v);
        if (it != refer->end()) referred = std::to_string(it->second);
        code = referred;
      }
      auto it = index->find(code);
      if (it == index->end()) return Failure(record.row, KeyColumn(record, f), "unknown value " + Quoted(v) + " for " + f.name);
      number = it->second;
    }
    if (number < 1 || number > static_cast<int>(lists.size()))
      return Failure(record.row, KeyColumn(record, f), "value number " + std::to_string(number) + " is not in the list of " + f.name);
    auto& l = lists[static_cast<size_t>(number - 1)];
    if (l.empty() || l.back() != r + 1) l.push_back(static_cast<uint16_t>(r + 1));
  }
  return "";
}

std::string Builder::TakeRangeValue(const SearchField& f, const RecordView& record) {
  auto& values = b_.ranges[static_cast<size_t>(f.number - 1)];
  KeyTexts(record, f, keys_, nullptr);
  std::string v = keys_.empty() ? "" : keys_[0];
  if (v.empty()) {
    values.push_back(0);
    return "";
  }
  if (!AllDigits(v)) return Failure(record.row, KeyColumn(record, f), Quoted(v) + " is not a whole number for the range field " + f.name);
  v.erase(0, std::min(v.find_first_not_of('0'), v.size() - 1));
  if (static_cast<int>(v.size()) > f.rangeWidth)
    return Failure(record.row, KeyColumn(record, f), Quoted(v) + " is longer than the " + std::to_string(f.rangeWidth) + " digits of " + f.name);
  unsigned long x = std::stoul(v);
  if (x >= (1ul << 24)) return Failure(record.row, KeyColumn(record, f), Quoted(v) + " is above 16777215, the largest range value");
  values.push_back(static_cast<uint32_t>(x));
  return "";
}

// The index terms of a text: its words (letters, digits, apostrophes and the
// characters above 127) upper-cased, without apostrophes at either end, cut
// to `maxLength`; each given to `each` in `term`, a buffer kept between calls.
template <class Each>
void ForEachIndexTerm(std::string_view text, int maxLength, std::string& term, Each each) {
  auto word = [](unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '\'' || c >= 128;
  };
  size_t pos = 0;
  while (pos < text.size()) {
    while (pos < text.size() && !word(static_cast<unsigned char>(text[pos]))) ++pos;
    size_t end = pos;
    while (end < text.size() && word(static_cast<unsigned char>(text[end]))) ++end;
    size_t from = pos, to = end;
    pos = end;
    while (from < to && text[from] == '\'') ++from;
    while (to > from && text[to - 1] == '\'') --to;
    if (from == to) continue;
    term.assign(text.substr(from, std::min(to - from, static_cast<size_t>(maxLength))));
    UpperCase(term);
    each(term);
  }
}

// The text a laid-out item shows of record field `code`, label text aside:
// coded values as their value texts, the employee count without its leading
// zeros, "N/A" for a missing value that the reader expects.
std::string Builder::ShownValue(const RecordView& record, int code) const {
  const seeker::tools::RecordField& f = s_.recordFields[static_cast<size_t>(code - 1)];
  const std::string stored(record.Field(static_cast<size_t>(code - 1)));
  auto valueText = [&](long n) {
    const auto& list = b_.lists[static_cast<size_t>(f.valueField - 1)];
    if (n < 1 || n > static_cast<long>(list.size())) return std::string();
    std::string text = list[static_cast<size_t>(n - 1)];
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  };
  std::string text = stored;
  if (f.format == "valueNumber" && !stored.empty()) {
    text = valueText(std::stol(stored));
  } else if (f.format == "valueNumbers") {
    text.clear();
    const size_t w = static_cast<size_t>(std::max(1, s_.codeWidth));
    for (size_t p = 0; p + w <= stored.size(); p += w) {
      if (p > 0) text += '|';
      text += valueText(std::stol(stored.substr(p, w)));
    }
  } else if (f.format == "sizeClass") {
    text = stored.size() < 2 ? std::string() : valueText(stored.back() - '0') + (stored[0] == 'E' ? "  E" : "");
  }
  if (code == 12) text.erase(0, std::min(text.find_first_not_of('0'), text.size()));
  const bool expected = code == 5 || code == 7 || code == 8 || code == 9 || code == 11 || code == 12 || code == 13;
  if (text.empty() && expected) text = "N/A";
  return text;
}

// Ranks of the keys of n records among the distinct keys, from 1, as 16-bit
// words; `key(r)` is the key of record r.
template <class KeyOf>
Bytes RankedKeys(size_t n, KeyOf key) {
  std::vector<uint32_t> order(n);
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return key(a) < key(b); });
  std::vector<uint16_t> rank(n);
  uint16_t number = 0;
  for (size_t i = 0; i < order.size(); ++i) {
    if (i == 0 || key(order[i - 1]) < key(order[i])) ++number;
    rank[order[i]] = number;
  }
  Bytes out;
  out.reserve(2 * n);
  for (uint16_t k : rank) format::AppendWord(out, k);
  return out;
}

// The texts of one key for every record, in one buffer.
struct KeyTextsOfRecords {
  std::string texts;
  std::vector<uint32_t> starts{0};
  void Add(std::string_view t) {
    texts += t;
    starts.push_back(static_cast<uint32_t>(texts.size()));
  }
  std::string_view At(size_t r) const { return std::string_view(texts).substr(starts[r], starts[r + 1] - starts[r]); }
};

template <class Also>
void Builder::TakeOrderKeys(Also also) {
  const size_t n = b_.Records();
  // Numeric keys are compared as numbers (empty = 0).
  const size_t keyCount = static_cast<size_t>(format::kOrderKeyFiles);
  std::vector<KeyTextsOfRecords> textKeys(keyCount);
  std::vector<std::vector<unsigned long>> numberKeys(keyCount);
  for (size_t k = 0; k < keyCount; ++k) {
    if (s_.orderKeys[k].numeric) numberKeys[k].reserve(n);
    else textKeys[k].starts.reserve(n + 1);
  }
  ScanRecords([&](const RecordView& v, size_t) {
    also(v);
    for (size_t k = 0; k < keyCount; ++k) {
      const OrderKey& key = s_.orderKeys[k];
      std::string_view value = v.Field(static_cast<size_t>(key.recordField - 1));
      if (key.chars > 0) value = value.substr(0, static_cast<size_t>(key.chars));
      if (key.numeric) {
        const std::string digits(value);
        unsigned long number = 0;
        if (AllDigits(digits)) {
          try {
            number = std::stoul(digits);
          } catch (const std::out_of_range&) {
            // Told when the key files are written, after the rows' faults.
            if (!b_.orderKeyFault) b_.orderKeyFault = std::current_exception();
          }
        }
        numberKeys[k].push_back(number);
      } else {
        upper_.assign(value);
        UpperCase(upper_);
        textKeys[k].Add(upper_);
      }
    }
  });
  for (size_t k = 0; k < keyCount; ++k) {
    if (s_.orderKeys[k].numeric)
      b_.orderKeys.push_back(RankedKeys(n, [&](uint32_t r) { return numberKeys[k][r]; }));
    else
      b_.orderKeys.push_back(RankedKeys(n, [&](uint32_t r) { return textKeys[k].At(r); }));
    textKeys[k] = KeyTextsOfRecords();
    std::vector<unsigned long>().swap(numberKeys[k]);
  }
}

void Builder::IndexRecords() {
  const size_t n = b_.Records();
  // Value lists and range fields: the first failure of the first field in
  // the fields' order ends the build.
  std::vector<std::string> failures(s_.searchFields.size());
  for (const auto& f : s_.searchFields) {
    size_t fi = static_cast<size_t>(f.number - 1);
    if (f.entryType == 2 || f.entryType == 3) {
      if (b_.lists[fi].size() > 32767)
        failures[fi] = source_ + ": " + f.name + " would list " + std::to_string(b_.lists[fi].size()) + " values, more than a list can hold (32767)";
      else
        b_.postings[fi].resize(b_.lists[fi].size());
    }
    if (f.entryType == 4) b_.ranges[fi].reserve(n);
  }
  // Term indexes: terms get numbers as they are met.
  struct Terms {
    std::unordered_map<std::string, uint32_t> numberOf;
    uint32_t count = 0;
    std::string masks;  // maskBytes per term
    std::map<int, PostingPool> lists;  // per search field
  };
  std::vector<Terms> terms(s_.termIndexes.size());
  for (size_t k = 0; k < terms.size(); ++k)
    for (int f : s_.termIndexes[k].fields) terms[k].lists[f];
  // The card's items that its rules cut to a width (item 7 to 37
  // characters, item 9 to 30, item 10 to 17): the widest value and the
  // records whose label and value do not fit.
  struct CutItem {
    size_t item, width;
    int code = 0;
    std::string label;
    size_t widest = 0;
    long cut = 0;
  };
  std::vector<CutItem> cutItems;
  const std::vector<TemplateItem>& card = s_.templates[1];
  for (auto [item, width] : {std::pair<size_t, size_t>{7, 37}, {9, 30}, {10, 17}}) {
    if (item > card.size()) continue;
    const TemplateItem& t = card[item - 1];
    if (t.code < 1 || t.code > static_cast<int>(s_.recordFields.size())) continue;
    const std::string label =
        t.label >= 0 && t.label < static_cast<int>(s_.labels.size()) ? s_.labels[static_cast<size_t>(t.label)] : "";
    cutItems.push_back({item, width, t.code, label});
  }
  std::string term, mask;
  ScanRecords([&](const RecordView& v, size_t r) {
    for (const auto& f : s_.searchFields) {
      std::string& failure = failures[static_cast<size_t>(f.number - 1)];
      if (!failure.empty()) continue;
      if (f.entryType == 2 || f.entryType == 3) failure = PostValueList(f, v, r);
      if (f.entryType == 4) failure = TakeRangeValue(f, v);
    }
    for (size_t k = 0; k < terms.size(); ++k) {
      const TermIndexDef& def = s_.termIndexes[k];
      Terms& t = terms[k];
      for (int f : def.fields) {
        auto& fieldLists = t.lists[f];
        for (int rf : s_.Field(f).key.fields) {
          ForEachIndexTerm(v.Field(static_cast<size_t>(rf - 1)), s_.maxTermLength, term, [&](const std::string& word) {
            auto it = t.numberOf.find(word);
            if (it == t.numberOf.end()) {
              it = t.numberOf.emplace(word, t.count).first;
              ++t.count;
              t.masks.append(static_cast<size_t>(def.maskBytes), '\0');
            }
            if (def.maskBytes > 0) {
              const size_t at = static_cast<size_t>(def.maskBytes) * it->second;
              mask.assign(t.masks, at, static_cast<size_t>(def.maskBytes));
              format::MaskSetBit(mask, FieldMaskBit(f));
              t.masks.replace(at, mask.size(), mask);
            }
            fieldLists.Add(it->second, static_cast<uint16_t>(r + 1));
          });
        }
      }
    }
    for (CutItem& c : cutItems) {
      const std::string value = ShownValue(v, c.code);
      if (value.empty()) continue;
      c.widest = std::max(c.widest, value.size());
      if (c.label.size() + value.size() > c.width) ++c.cut;
    }
  });
  for (const auto& f : failures)
    if (!f.empty()) throw BuildError(f);
  // Each index's terms in ascending byte order, their postings with them.
  for (size_t k = 0; k < terms.size(); ++k) {
    Terms& t = terms[k];
    // The terms taken out of the table by the numbers they got.
    std::vector<std::string> termOf(t.count);
    for (auto it = t.numberOf.begin(); it != t.numberOf.end();) {
      auto node = t.numberOf.extract(it++);
      termOf[node.mapped()] = std::move(node.key());
    }
    std::unordered_map<std::string, uint32_t>().swap(t.numberOf);
    Built::Index index;
    index.metNumber.resize(t.count);
    for (uint32_t i = 0; i < t.count; ++i) index.metNumber[i] = i;
    std::sort(index.metNumber.begin(), index.metNumber.end(),
              [&](uint32_t x, uint32_t y) { return termOf[x] < termOf[y]; });
    const size_t maskBytes = static_cast<size_t>(s_.termIndexes[k].maskBytes);
    index.maskBytes = maskBytes;
    index.masks.reserve(t.masks.size());
    for (uint32_t i : index.metNumber) index.masks.append(t.masks, maskBytes * i, maskBytes);
    std::string().swap(t.masks);
    // The terms put in their order where they stand, cycle by cycle.
    std::vector<bool> placed(t.count, false);
    for (uint32_t start = 0; start < t.count; ++start) {
      if (placed[start]) continue;
      std::string held = std::move(termOf[start]);
      uint32_t at = start;
      for (;;) {
        placed[at] = true;
        const uint32_t from = index.metNumber[at];
        if (from == start) break;
        termOf[at] = std::move(termOf[from]);
        at = from;
      }
      termOf[at] = std::move(held);
    }
    index.terms = std::move(termOf);
    index.postingsByField = std::move(t.lists);
    b_.indexes.push_back(std::move(index));
  }
  for (const CutItem& c : cutItems) {
    if (c.cut == 0) continue;
    b_.warnings.push_back("card item " + std::to_string(c.item) + " holds " + std::to_string(c.width) +
                          " characters, but its label " + Quoted(c.label) + " and the widest value (" +
                          std::to_string(c.widest) + " characters) take " + std::to_string(c.label.size() + c.widest) +
                          ": " + std::to_string(c.cut) + (c.cut == 1 ? " record shows it" : " records show it") + " cut");
  }
}

// ---- Dictionary text ----

class DictionaryText {
 public:
  void Line(const std::string& s) {
    if (s.find_first_of("\r\n") != std::string::npos) throw BuildError("a dictionary line holds a line break");
    // The program refuses a longer line as a damaged dictionary: a value
    // text (a city, a county, ...) that long cannot go into its lists.
    if (s.size() > kDictionaryLineLimit)
      throw BuildError("the text \"" + s.substr(0, 40) + "...\" is longer than the " +
                       std::to_string(kDictionaryLineLimit) + " characters a dictionary line can hold");
    text_ += s;
    text_ += "\r\n";
  }
  void Int(long v) {
    if (v < -32768 || v > 32767) throw BuildError("the dictionary value " + std::to_string(v) + " does not fit a 16-bit integer");
    Line(std::to_string(v));
  }
  void Number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", v);
    Line(buf);
  }
  void Word(const std::string& s) {
    if (s.find_first_of(",\"") != std::string::npos) Line("\"" + s + "\"");
    else Line(s);
  }
  template <class T>
  void IntList(const std::vector<T>& v) {
    Int(static_cast<long>(v.size()));
    for (auto x : v) Int(static_cast<long>(x));
  }
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closed before the test, so that an error in writing out the last buffered bytes is seen as
  // well.
  out.close();
  if (!out) throw BuildError("cannot write " + path.string());
}


// ---- The steps of BuildDatabase ----

// What the database files are made from, beyond the built records.
struct Contents {
  long records = 0;
  FileList files;
  Bytes recordPositions;
  size_t recordBytes = 0;  // the record texts without the window's padding
  std::vector<TermIndexFiles> indexFiles;
  std::vector<double> sectionSizes;
  // Runs beside sectionSizes: element i names the search field whose postings section i holds.
  std::vector<int> sectionFields;
  // Value texts: in the dictionary from text 1, or in the name file after
  // the field names; the first text of each field, then the end.
  std::vector<int> valueStarts;
  std::vector<std::string> valueTexts;
  int firstNoteField = 0;
  // The help file's lines and the first line of each topic, then the end.
  std::vector<std::string> helpLines;
  std::vector<int> topicStarts;
};

int CsvLine(const Built& b, size_t record) { return b.lines[static_cast<size_t>(b.row[record])]; }

// The record position file, refused when a record is too long for a record
// or for the record window, or when the texts outgrow exact positions. The
// texts are written with the files.
void WriteRecords(const Schema& s, const std::string& source, const Built& b, Contents& c) {
  const std::vector<uint32_t>& sizes = b.sizes;
  size_t longest = 0, longestAt = 0;
  for (size_t r = 0; r < b.Records(); ++r) {
    if (sizes[r] > static_cast<size_t>(format::kMaxRecordBytes))
      throw BuildError(source + " line " + std::to_string(CsvLine(b, r)) + ": the record is " +
                       std::to_string(sizes[r]) + " bytes long, more than 32767");
    if (sizes[r] > longest) {
      longest = sizes[r];
      longestAt = r;
    }
  }
  if (static_cast<long>(longest) + format::kRecordLookBehind > s.recordWindow)
    throw BuildError(source + " line " + std::to_string(CsvLine(b, longestAt)) + ": the record is " +
                     std::to_string(longest) + " bytes long; the record window of " + std::to_string(s.recordWindow) +
                     " bytes (sizes.recordWindow) must hold 2000 bytes more than the longest record");
  c.recordPositions = WriteRecordPositions(sizes, s.positionBlock);
  c.recordBytes = b.recordBytes;
  if (c.recordBytes + 1 >= (1u << 24))
    throw BuildError(source + ": the record texts add up to " + std::to_string(c.recordBytes) +
                     " bytes; record positions are exact only up to 16777215");
}

// The program's layout area must hold screens, bitmaps, caches, blocks and the window.
void CheckLayoutArea(const Schema& s, long records) {
  format::LayoutSizes layout;
  layout.records = records;
  layout.termIndexes.assign(s.termIndexes.size(), {s.entryCache, format::BlockBufferSize(s.termBlock)});
  layout.positionBlockBytes = s.positionBlock;
  layout.recordWindowBytes = s.recordWindow;
  // A paragraph is 16 bytes, so the message multiplies by 16 to show bytes.
  const long paragraphs = format::PlaceLayoutAreas(layout).paragraphs;
  if (paragraphs > format::kLayoutParagraphs)
    throw BuildError("schema: with " + std::to_string(records) + " records the program's layout area would need " +
                     std::to_string(paragraphs * 16) + " bytes of 65536; lower sizes.recordWindow, entryCache, termBlock or positionBlock");
}

// The term index files; no directory may be longer than the first.
void WriteTermIndexes(const Schema& s, const Built& b, Contents& c) {
  for (size_t k = 0; k < b.indexes.size(); ++k) {
    const Built::Index& index = b.indexes[k];
    c.indexFiles.push_back(WriteTermIndex(
        index.terms,
        [&](size_t e) { return std::string_view(index.masks).substr(e * index.maskBytes, index.maskBytes); },
        s.termBlock, s.entryCache));
    if (b.indexes[k].terms.size() + 1 > 999999) throw BuildError("term index " + std::to_string(k + 1) + " has more than 999998 terms");
    if (k > 0 && c.indexFiles[k].directory.size() > c.indexFiles[0].directory.size())
      throw BuildError("schema: term index " + std::to_string(k + 1) + " needs " + std::to_string(c.indexFiles[k].directory.size()) +
                       " directory lines, more than the " + std::to_string(c.indexFiles[0].directory.size()) + " of term index 1");
  }
}

// The postings file, written into `dir` section by section: one section per
// searchable field (value lists and free terms).
void WritePostings(const fs::path& dir, const Schema& s, const Built& b, Contents& c) {
  const fs::path path = dir / c.files.names[static_cast<size_t>(c.files.postings - 1)];
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (const auto& f : s.searchFields) {
    size_t fi = static_cast<size_t>(f.number - 1);
    size_t size = 0;
    if (f.entryType == 2 || f.entryType == 3) {
      std::vector<const std::vector<uint16_t>*> lists;
      for (const auto& l : b.postings[fi]) lists.push_back(&l);
      size = WritePostingsSection(out, lists);
    } else if (f.entryType == 1 || f.entryType == 6) {
      const Built::Index& index = b.indexes[0];
      static const PostingPool kNone;
      auto it = index.postingsByField.find(f.number);
      const PostingPool& pool = it == index.postingsByField.end() ? kNone : it->second;
      std::vector<uint32_t> sizes;
      sizes.reserve(index.metNumber.size());
      for (uint32_t met : index.metNumber) sizes.push_back(pool.Size(met));
      size = WritePostingsSection(out, sizes, [&](size_t t, Bytes& words) { pool.AppendWords(index.metNumber[t], words); });
    } else {
      continue;
    }
    c.sectionSizes.push_back(static_cast<double>(size));
    c.sectionFields.push_back(f.number);
  }
  out.close();
  if (!out) throw BuildError("cannot write " + path.string());
  if (c.sectionFields.empty()) throw BuildError("schema: no searchable field has postings");
}

void GatherValueTexts(const Schema& s, const Built& b, Contents& c) {
  // In the name file the field names come first, so with 10 search fields the first value text is
  // number 11. In the dictionary the value texts start at 1.
  int first = s.namesInFile ? static_cast<int>(s.searchFields.size()) + 1 : 1;
  for (size_t fi = 0; fi < s.searchFields.size(); ++fi) {
    // Noted before the field's texts are added. A field without a list gets the same start as the
    // field after it, which makes its range empty.
    c.valueStarts.push_back(first + static_cast<int>(c.valueTexts.size()));
    for (const auto& v : b.lists[fi]) c.valueTexts.push_back(v);
  }
  c.valueStarts.push_back(first + static_cast<int>(c.valueTexts.size()));
  // The starts are written as 16-bit integers, and the last one is the largest, so testing it
  // covers the others.
  if (c.valueStarts.back() > 32767)
    throw BuildError("the value lists hold " + std::to_string(c.valueTexts.size()) + " texts in all, more than 32767");
  if (s.namesInFile)
    for (const auto& v : c.valueTexts)
      if (static_cast<int>(v.size()) > s.nameRecordLength)
        throw BuildError("the value text \"" + Cp437ToUtf8(v) + "\" is longer than nameRecordLength");
}

// Note fields: the two fields of entry type 5, the first one last.
int FirstNoteField(const Schema& s) {
  int firstNoteField = 0;
  for (const auto& f : s.searchFields)
    if (f.entryType == 5) firstNoteField = f.number;
  // The loop has kept the last field of type 5, and the one before it must be of that type too.
  // For fields 8 and 9 the result is 9; a result below 2 leaves no field before it.
  if (firstNoteField < 2 || s.Field(firstNoteField - 1).entryType != 5)
    throw BuildError("schema: the user note fields must be two neighbouring fields of entry type 5");
  return firstNoteField;
}

void GatherHelp(const Schema& s, Contents& c) {
  for (const auto& t : s.help) {
    // Help lines count from 1, so topics of 3 and 5 lines start at 1 and 4, and the closing entry
    // is 9.
    c.topicStarts.push_back(static_cast<int>(c.helpLines.size()) + 1);
    c.helpLines.insert(c.helpLines.end(), t.lines.begin(), t.lines.end());
  }
  c.topicStarts.push_back(static_cast<int>(c.helpLines.size()) + 1);
}

// One column of an output template: the field codes or the label numbers.
std::vector<int> TemplateColumn(const std::vector<TemplateItem>& items, int TemplateItem::*column) {
  std::vector<int> v;
  for (const auto& i : items) v.push_back(i.*column);
  return v;
}

// ---- The dictionary, item by item ----

// Items 1 to 12: the mark, the file list, the fields and their value texts.
void PutFilesAndFields(DictionaryText& d, const Schema& s, const Contents& c) {
  // The mark is followed by one 0 for each file of the list.
  d.Word(std::string(format::kDictionaryMagic) + std::string(c.files.names.size(), '0'));  // 1
  d.Word(s.baseName);                                                                       // 2
  d.Int(static_cast<long>(c.files.names.size()));                                           // 3
  for (const auto& name : c.files.names) d.Line(name);
  std::vector<int> types;
  for (const auto& f : s.searchFields) types.push_back(f.entryType);
  d.IntList(types);  // 4
  std::vector<int> owners;
  for (const auto& f : s.recordFields) owners.push_back(f.searchField);
  d.IntList(owners);  // 5
  // The templates are written in another order here than in item 31; swapping either order would
  // give a template the other's codes or labels.
  for (int k : {2, 0, 1, 3}) d.IntList(TemplateColumn(s.templates[k], &TemplateItem::code));  // 6: profile, label, card, fourth
  d.IntList(c.files.recordLengths);  // 7
  d.Int(s.namesInFile ? 1 : 0);      // 8
  d.IntList(c.valueStarts);          // 9
  d.Int(static_cast<long>(s.searchFields.size()));  // 10
  d.Line(std::to_string(s.fieldMenuWidth) + "," + std::to_string(s.fieldMenuTypeAhead));
  // With a name file the width lines stand alone. Without one a name follows each of them, and
  // this line is the name that belongs to the field menu's own widths.
  if (!s.namesInFile) d.Line("FIELDS");
  for (const auto& f : s.searchFields) {
    d.Line(std::to_string(f.listWidth) + "," + std::to_string(f.typeAhead));
    if (!s.namesInFile) d.Line(f.name);
  }
  if (!s.namesInFile) {  // 11
    d.Int(static_cast<long>(c.valueTexts.size()));
    for (const auto& v : c.valueTexts) d.Line(v);
  }
  d.IntList(s.fieldMenuOrder);  // 12
}

// Items 13 to 22: the export widths, the hints, the record count and the file numbers.
void PutHintsAndFileNumbers(DictionaryText& d, const Schema& s, const Contents& c) {
  std::vector<int> widths;
  for (const auto& e : s.exportFields) widths.push_back(e.width);
  d.IntList(widths);  // 13
  d.Int(static_cast<long>(s.hints.size()));  // 14
  for (const auto& h : s.hints) d.Line(std::to_string(h.error) + h.text);
  // Written through Number, because a record count can reach 65535 and Int stops at 32767.
  d.Number(static_cast<double>(c.records));  // 15
  d.Int(s.handleBase);                       // 16
  d.Word(s.baseName);                        // 17
  d.Int(c.files.note1);                      // 18
  d.Int(c.firstNoteField);                   // 19
  d.Int(c.files.firstOrderKey);              // 20
  d.Int(c.files.openCount);                  // 21
  d.Int(c.files.names_);                     // 22
}

// Items 23 to 30: the term index sizes and directories, the help topics, the
// function keys, the menus and the label texts.
void PutIndexesAndScreens(DictionaryText& d, const Schema& s, const Contents& c) {
  d.Number(s.entryCache);  // 23
  d.Number(s.termBlock);   // 24
  d.Int(static_cast<long>(c.indexFiles.size()));  // 25
  for (const auto& ix : c.indexFiles) {           // 26
    d.Int(static_cast<long>(ix.directory.size()));
    for (const auto& line : ix.directory) d.Line(line);
  }
  d.Int(0);
  d.IntList(c.topicStarts);   // 27
  d.IntList(s.functionKeys);  // 28
  d.Int(static_cast<long>(s.menus.size()));  // 29
  for (const auto& m : s.menus)
    d.Line(std::to_string(m.top) + "," + std::to_string(m.tabColumn) + "," + std::to_string(m.tabFlag) + "," + std::to_string(m.tabWidth));
  // The count is one less than the number of lines that follow, which fits labels numbered from 0:
  // five labels are announced as 4.
  d.Int(static_cast<long>(s.labels.size()) - 1);  // 30: the reader drops each line's last character
  for (const auto& l : s.labels) d.Line(l + "*");
}

// Items 31 to 36: the templates' label numbers, the titles and the postings sections.
void PutLabelsAndPostings(DictionaryText& d, const Schema& s, const Contents& c) {
  for (int k : {0, 1, 2, 3}) d.IntList(TemplateColumn(s.templates[k], &TemplateItem::label));  // 31: label, card, profile, fourth
  d.Int(c.files.postings);  // 32
  d.Line(s.productTitle);   // 33
  d.Line(s.dataNotice);
  d.Int(static_cast<long>(c.sectionSizes.size()));  // 34
  // The last size is held back for item 35. WritePostings has refused a schema without sections,
  // so there is a last one to take.
  for (size_t i = 0; i + 1 < c.sectionSizes.size(); ++i) d.Number(c.sectionSizes[i]);
  d.Number(c.sectionSizes.back());  // 35
  d.Number(0);
  for (int f : c.sectionFields) d.Int(f);  // 36
}

// Items 37 to 40: the term index and record file names, the record window,
// the title line and the export fields.
void PutFileNamesAndExports(DictionaryText& d, const Schema& s, const Contents&) {
  // No count is written here, since item 25 has already given the number of term indexes.
  for (size_t k = 0; k < s.termIndexes.size(); ++k) {  // 37
    d.Int(s.termIndexes[k].maskBytes);
    d.Word(s.termIndexes[k].blockFile);
    d.Word(s.termIndexes[k].entryFile);
  }
  d.Line(s.files.recordPositions);  // 38
  // Int refuses more than 32767, so a larger block is written as 32767.
  d.Int(s.positionBlock > 32767 ? 32767 : s.positionBlock);
  d.Line(s.files.recordTexts);
  d.Int(0);  // 39
  d.Number(s.recordWindow);
  d.Line(s.titleLine);
  d.Line(s.productTitle);
  d.Int(s.codeWidth);
  d.Int(0);
  d.Word(s.stateText);
  d.Int(static_cast<long>(s.exportFields.size()));  // 40
  for (const auto& e : s.exportFields) d.Line(e.name);
  for (const auto& e : s.exportFields) d.Int(e.code);
}

// The dictionary text: the item groups in the order the program reads them.
std::string ComposeDictionary(const Schema& s, const Contents& c) {
  DictionaryText d;
  // The group functions share one signature so they can stand in this list, and that is why the
  // last one takes contents it does not use. Their order is the order of the items in the file.
  for (auto put : {PutFilesAndFields, PutHintsAndFileNumbers, PutIndexesAndScreens, PutLabelsAndPostings,
                   PutFileNamesAndExports})
    put(d, s, c);
  return d.Text();
}

// ---- The files ----

// Every file of the database into `dir`.
void WriteDatabaseFiles(const fs::path& dir, const Schema& s, const Built& b, const Contents& c,
                        const std::string& dictionaryText) {
  const FileList& files = c.files;
  const long n = c.records;
  auto put = [&](int number, const Bytes& bytes) { WriteFile(dir / files.names[static_cast<size_t>(number - 1)], bytes); };
  WriteFile(dir / format::kDictionaryName, dictionaryText);
  WriteFile(dir / (s.baseName + std::string(format::kHelpSuffix)), FixedRecords(c.helpLines, format::kHelpRecordBytes));
  for (int k = 0; k < 2; ++k) {
    std::vector<std::string> screen = s.titleScreens[k];
    screen.resize(25);
    WriteFile(dir / (s.baseName + std::string(format::kTitleSuffix) + std::to_string(k + 1)), FixedRecords(screen, 80));
  }
  put(files.note1, std::string(static_cast<size_t>(s.noteLength1), ' '));
  put(files.note1 + 1, std::string(static_cast<size_t>(s.noteLength2), ' '));
  put(files.note1 + 2, std::string(2 * static_cast<size_t>(format::NoteBitmapBytes(n)), '\0'));
  put(files.note1 + 3, std::string(static_cast<size_t>(format::kNoteLinkRecordBytes * n), '\0'));
  if (s.namesInFile) {
    std::vector<std::string> names;
    for (const auto& f : s.searchFields) names.push_back(f.name);
    names.insert(names.end(), c.valueTexts.begin(), c.valueTexts.end());
    put(files.names_, FixedRecords(names, s.nameRecordLength));
  }
  put(files.recordPositions, c.recordPositions);
  // The record texts were written as the records were put in order; the
  // edition stamp is the hash of that file as written.
  WriteFile(dir / (s.baseName + std::string(kEditionSuffix)), b.edition + "\r\n");
  for (size_t k = 0; k < c.indexFiles.size(); ++k) {
    put(files.termBlocks[k], c.indexFiles[k].blocks);
    put(files.termEntries[k], c.indexFiles[k].entries);
  }
  for (size_t i = 0; i < format::kRangeFields.size(); ++i) {
    int field = format::kRangeFields[i].field;
    std::vector<uint32_t> values(static_cast<size_t>(n), 0);
    if (field <= static_cast<int>(s.searchFields.size()) && s.Field(field).entryType == 4) values = b.ranges[static_cast<size_t>(field - 1)];
    RangeFiles rf = WriteRangeFiles(values);
    put(format::kRangeFields[i].valueFile, rf.values);
    put(format::kRangeFields[i].recordFile, rf.records);
  }
  if (b.orderKeyFault) std::rethrow_exception(b.orderKeyFault);
  for (int k = 0; k < format::kOrderKeyFiles; ++k) put(files.firstOrderKey + k, b.orderKeys[static_cast<size_t>(k)]);
}

// ---- What the output directory may hold ----

std::string ReadAll(const fs::path& path) {
  // A file that cannot be opened gives an empty text and no error, so callers that must tell the
  // two apart test the file themselves.
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return bytes;
}

// Names are compared without surrounding spaces and in upper case, so a file copied under a
// lower-case name is still recognised.
std::string UpperName(std::string name) {
  const size_t begin = name.find_first_not_of(' ');
  name = begin == std::string::npos ? "" : name.substr(begin, name.find_last_not_of(' ') - begin + 1);
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

std::string NameList(const std::vector<std::string>& names) {
  std::string out;
  // At most five names are shown: seven files give five names and the words and 2 more.
  const size_t shown = std::min<size_t>(names.size(), 5);
  for (size_t i = 0; i < shown; ++i) out += (i ? ", " : "") + names[i];
  if (names.size() > shown) out += " and " + std::to_string(names.size() - shown) + " more";
  return out;
}

// Whether the note file `name` (text files: record 1 holds the count; the
// bitmap: a bit per record) holds a note. Unreadable counts as holding one.
bool HoldsNotes(const fs::path& file, bool bitmap, int recordLength) {
  std::error_code ec;
  // A missing note file holds nothing that could be lost, unlike one that exists but cannot be
  // opened.
  if (!fs::exists(file, ec)) return false;
  std::ifstream in(file, std::ios::binary);
  if (!in) return true;
  const std::string bytes = ReadAll(file);
  // One set bit anywhere is enough, so the bytes are compared with zero and the records are not
  // looked at.
  if (bitmap) return bytes.find_first_not_of('\0') != std::string::npos;
  const std::string first = bytes.substr(0, static_cast<size_t>(std::max(recordLength, 1)));
  if (first.find_first_not_of(' ') == std::string::npos) return false;
  // The first record counts as a note unless it is made of blanks and zeros. Text that does not
  // read as a number also counts, which keeps the directory when in doubt.
  return std::atol(first.c_str()) != 0 || first.find_first_not_of(" 0") != std::string::npos;
}

// `outDir` may be replaced only when it does not exist, is empty, or is an
// earlier database holding nothing but the files the builder writes and the
// set name file, with no notes in its note files. Anything else would be
// lost with it, so the build is refused with a message naming what is there.
void CheckReplaceable(const fs::path& outDir, const std::string& given, DictionaryLock* keep = nullptr) {
  const std::string shown = "--out " + given;
  const std::string advice = "; give a directory that does not exist, an empty one or an earlier Seeker database";
  std::error_code ec;
  const fs::file_status st = fs::symlink_status(outDir, ec);
  if (st.type() == fs::file_type::not_found) return;
  if (ec) throw BuildError(shown + ": cannot be examined: " + ec.message());
  if (st.type() == fs::file_type::symlink) throw BuildError(shown + " is a symbolic link, not a directory" + advice);
  if (st.type() != fs::file_type::directory) throw BuildError(shown + " is a file, not a directory" + advice);
  ProbeDatabaseLock(outDir, shown, keep);
  std::vector<std::string> present;
  std::vector<std::string> subdirectories;
  for (fs::directory_iterator it(outDir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (it->symlink_status(ec).type() == fs::file_type::regular)
      present.push_back(name);
    else
      subdirectories.push_back(name);
  }
  if (ec) throw BuildError(shown + ": cannot be read: " + ec.message());
  std::sort(present.begin(), present.end());
  std::sort(subdirectories.begin(), subdirectories.end());
  if (present.empty() && subdirectories.empty()) return;
  const std::string dictionaryName(format::kDictionaryName);
  auto hasDictionary = std::find(present.begin(), present.end(), dictionaryName) != present.end();
  if (!hasDictionary) {
    present.insert(present.end(), subdirectories.begin(), subdirectories.end());
    throw BuildError(shown + " is not empty and holds no Seeker database (no " + dictionaryName + "): " +
                     NameList(present) + advice);
  }
  Dictionary d;
  try {
    d = ParseDictionary(ReadAll(outDir / dictionaryName));
  } catch (const Failure&) {
    throw BuildError(shown + ": its " + dictionaryName + " cannot be read as a Seeker dictionary, so the directory is kept" +
                     advice);
  }
  std::set<std::string> ours{UpperName(dictionaryName)};
  for (const std::string& base : {d.auxiliaryBaseName, std::string("DIRDAT")}) {
    ours.insert(UpperName(base + std::string(format::kHelpSuffix)));
    ours.insert(UpperName(base + std::string(format::kSetNameSuffix)));
    ours.insert(UpperName(base + std::string(kEditionSuffix)));
    for (int k = 1; k <= 2; ++k) ours.insert(UpperName(base + std::string(format::kTitleSuffix) + std::to_string(k)));
  }
  for (size_t i = 1; i < d.fileList.size(); ++i) ours.insert(UpperName(d.fileList[i]));
  std::vector<std::string> others = subdirectories;
  for (const auto& name : present)
    if (!ours.count(UpperName(name))) others.push_back(name);
  std::sort(others.begin(), others.end());
  if (!others.empty())
    throw BuildError(shown + " holds files that are not part of a Seeker database: " + NameList(others) +
                     " (set lists and exports are saved in the database directory); move them elsewhere or build into "
                     "another directory");
  const int first = d.firstNoteFile;
  std::vector<std::string> withNotes;
  if (first >= 1 && static_cast<size_t>(first + 3) < d.fileList.size()) {
    for (int k = 0; k < 3; ++k) {
      const std::string& name = d.fileList[static_cast<size_t>(first + k)];
      const size_t n = static_cast<size_t>(first + k);
      const int length = n < d.recordLength.size() ? d.recordLength[n] : 1;
      if (HoldsNotes(outDir / name, k == 2, length)) withNotes.push_back(name);
    }
  }
  if (!withNotes.empty())
    throw BuildError(shown + " holds notes (in " + NameList(withNotes) +
                     "), which a new database would lose; build into another directory");
}

// Fills a temporary directory beside `outDir` and puts it in outDir's place
// only once `fill` has written every file; on a failure nothing is left.
// What stands at `outDir` is checked again before the swap, since the user
// may have saved files there, or started Seeker on it, while the build ran.
template <class Fill>
void ReplaceDirectory(const fs::path& outDir, Fill fill) {
  fs::path target = fs::absolute(outDir);
  if (target.filename().empty()) target = target.parent_path();
  CheckReplaceable(target, outDir.string());
  fs::path parent = target.parent_path();
  std::error_code ec;
  fs::create_directories(parent, ec);
  RemoveLeftoverBuilds(target);
  const fs::path temp = MakeBuildDirectory(target);
  try {
    fill(temp);
    // Held from the last check through the exchange and the old tree's removal.
    DictionaryLock held;
    CheckReplaceable(target, outDir.string(), &held);
    SwapIntoPlace(temp, target);
  } catch (const fs::filesystem_error& e) {
    fs::remove_all(temp, ec);
    throw BuildError(std::string("cannot write the database: ") + e.what());
  } catch (...) {
    fs::remove_all(temp, ec);
    throw;
  }
}

// Every file but the record texts (written as the records were put in
// order) into the build directory `dir`.
BuildSummary WriteDatabase(const Schema& s, const Built& b, const std::string& source, const fs::path& dir) {
  Contents c;
  c.records = static_cast<long>(b.Records());
  c.files = PlanFiles(s);
  WriteRecords(s, source, b, c);
  CheckLayoutArea(s, c.records);
  WriteTermIndexes(s, b, c);
  WritePostings(dir, s, b, c);
  GatherValueTexts(s, b, c);
  c.firstNoteField = FirstNoteField(s);
  GatherHelp(s, c);
  const std::string dictionaryText = ComposeDictionary(s, c);
  WriteDatabaseFiles(dir, s, b, c, dictionaryText);
  BuildSummary summary;
  summary.records = c.records;
  summary.terms = static_cast<long>(b.indexes[0].terms.size());
  summary.recordBytes = static_cast<long>(c.recordBytes);
  for (size_t r = 0; r < b.Records(); ++r) summary.csvLineOfRecord.push_back(CsvLine(b, r));
  summary.transliterated = b.transliterated;
  summary.warnings = b.warnings;
  return summary;
}

// The build in a temporary directory beside `outDir`, which takes outDir's
// place when every file is written: the records' runs are sorted there, and
// the large files are written there as they are made. `feed` gives each
// row to the builder.
template <typename Feed>
BuildSummary BuildInto(const Schema& s, const std::vector<std::string>& columns, size_t rows, Feed feed,
                       const std::string& source, const fs::path& outDir) {
  BuildSummary summary;
  ReplaceDirectory(outDir, [&](const fs::path& dir) {
    Builder builder(s, columns, source, dir);
    builder.Begin(rows);
    feed(builder);
    const Built b = builder.Finish();
    summary = WriteDatabase(s, b, source, dir);
  });
  return summary;
}

}  // namespace

BuildSummary BuildDatabase(const Schema& s, const CsvTable& table, const std::string& source, const fs::path& outDir) {
  CheckReplaceable(fs::absolute(outDir), outDir.string());
  CheckRowCount(source, table.rows.size(), table.rows.size() > 65535 ? table.rows[65535].line : 0);
  return BuildInto(
      s, table.columns, table.rows.size(),
      [&](Builder& builder) {
        for (const auto& row : table.rows) builder.AddRow(row);
      },
      source, outDir);
}

namespace {

// The build from a CSV read twice from its start by the readers `open` makes.
template <typename OpenReader>
BuildSummary BuildFromRows(const Schema& s, OpenReader open, const std::string& source, const fs::path& outDir) {
  CheckReplaceable(fs::absolute(outDir), outDir.string());
  // A first reading checks the table and counts its rows, so that its faults
  // are found before those of the rows' values.
  size_t rows = 0;
  int lineOfFirstTooMany = 0;
  CsvRow row;
  std::vector<std::string> columns;
  {
    CsvReader reader = open();
    columns = reader.Columns();
    while (reader.Next(row))
      if (++rows == 65536) lineOfFirstTooMany = row.line;
  }
  CheckRowCount(source, rows, lineOfFirstTooMany);
  return BuildInto(
      s, columns, rows,
      [&](Builder& builder) {
        CsvReader reader = open();
        while (reader.Next(row)) builder.AddRow(row);
      },
      source, outDir);
}

}  // namespace

BuildSummary BuildDatabaseFromCsv(const Schema& s, std::string_view csv, const std::string& source, const fs::path& outDir) {
  return BuildFromRows(s, [&] { return CsvReader(csv, source); }, source, outDir);
}

BuildSummary BuildDatabaseFromFile(const Schema& s, InputStream& csv, const std::string& source,
                                   const fs::path& outDir) {
  return BuildFromRows(
      s,
      [&] {
        csv.Rewind();
        return CsvReader([&csv](char* dst, size_t n) { return csv.Read(dst, n); }, source);
      },
      source, outDir);
}

}  // namespace seeker::tools
