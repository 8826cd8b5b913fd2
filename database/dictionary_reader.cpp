// Reading DIRDAT.WJP: the four value kinds and the items 1 to 40 with the
// consistency checks of the loading sequence.
#include "database/dictionary_reader.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "database/filelayouts.h"
#include "platform/failure.h"

namespace seeker {
namespace {

// Turns the text of the database dictionary into a filled Dictionary. Values are taken strictly in
// sequence from a byte source, so the order of the reads is the file format, and one read too many
// or too few shifts everything after it. The steps run from the mark through the tables, item 37
// and items 38 to 40 to the derived values and the size checks. Optional callbacks let a caller
// open the named files on the way. The shared currentLocation is moved on ahead of each group of
// items, and unacceptable input goes out through Raise.
bool IsBlank(int c) { return c == ' ' || c == '\t'; }

std::string TrimBlanks(std::string s) {
  while (!s.empty() && IsBlank(static_cast<unsigned char>(s.back()))) s.pop_back();
  return s;
}

double ParseDecimal(std::string_view text) {
  if (text.empty()) return 0.0;  // an empty value reads as 0
  // Most values are a few plain digits, read as strtod would read them.
  if (text.size() <= 9) {
    size_t i = text[0] == '-' ? 1 : 0;
    long v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) v = v * 10 + (text[i] - '0');
    if (i == text.size() && i > (text[0] == '-' ? 1u : 0u)) return text[0] == '-' ? -static_cast<double>(v) : static_cast<double>(v);
  }
  // strtod reads a NUL-terminated text.
  const std::string copy(text);
  const char* begin = copy.c_str();
  char* end = nullptr;
  errno = 0;
  double v = std::strtod(begin, &end);
  if (end == begin || *end != '\0') Raise(kErrTypeMismatch);
  if (errno == ERANGE || !std::isfinite(v)) Raise(kErrOverflow);
  // Hexadecimal and infinity spellings are not decimal numbers.
  for (const char* p = begin; p < end; ++p)
    if (*p == 'x' || *p == 'X' || *p == 'i' || *p == 'I' || *p == 'n' || *p == 'N') Raise(kErrTypeMismatch);
  return v;
}

// The number at the start of a directory line: its first six characters as a
// decimal number, 0 when they hold none.
long DirectoryNumber(const std::string& line) {
  std::string head = line.substr(0, format::kDirectoryNumberWidth);
  size_t i = 0;
  while (i < head.size() && IsBlank(static_cast<unsigned char>(head[i]))) ++i;
  long v = 0;
  // Stops at the first character that isn't a digit, so a head of two blanks and 12ab gives 12.
  // The short head also keeps the sum far from overflowing.
  for (; i < head.size() && head[i] >= '0' && head[i] <= '9'; ++i) v = v * 10 + (head[i] - '0');
  return v;
}

// The first CR or LF in [p, end), or `end`: sixteen bytes at a time where
// the host compares them in one step (a dictionary line is mostly shorter,
// so one step finds its end), then eight at a time while they last (on a
// little-endian host, where the first byte is the lowest).
const char* LineEnd(const char* p, const char* end) {
#if defined(__SSE2__)
  const __m128i crs = _mm_set1_epi8('\r');
  const __m128i lfs = _mm_set1_epi8('\n');
  for (; end - p >= 16; p += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const int marks = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, crs), _mm_cmpeq_epi8(bytes, lfs)));
    if (marks != 0) return p + std::countr_zero(static_cast<unsigned>(marks));
  }
#endif
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kHighs = 0x8080808080808080ull;
  for (; std::endian::native == std::endian::little && end - p >= 8; p += 8) {
    uint64_t word;
    std::memcpy(&word, p, 8);
    const uint64_t cr = word ^ (kOnes * '\r');
    const uint64_t lf = word ^ (kOnes * '\n');
    // The lowest marked byte is the first CR or LF (the marks above it may
    // be false ones).
    const uint64_t marks = ((cr - kOnes) & ~cr & kHighs) | ((lf - kOnes) & ~lf & kHighs);
    if (marks) return p + std::countr_zero(marks) / 8;
  }
  while (p < end && *p != '\r' && *p != '\n') ++p;
  return p;
}

// Reads exactly count values into elements 1 to count; element 0 stays 0, so the list can be
// indexed by the dictionary's own numbers.
std::vector<int> IntegerList(DictionaryReader& in, int count) {
  std::vector<int> list(static_cast<size_t>(count) + 1, 0);
  for (int i = 1; i <= count; ++i) list[static_cast<size_t>(i)] = in.Integer();
  return list;
}

std::vector<int> CountedIntegers(DictionaryReader& in) { return IntegerList(in, in.Count()); }

std::vector<std::string> CountedLines(DictionaryReader& in, int count) {
  std::vector<std::string> list(static_cast<size_t>(count) + 1);
  for (int i = 1; i <= count; ++i) in.LineInto(list[static_cast<size_t>(i)]);
  return list;
}

// Texts 1..count after an empty text 0, a line each.
TextList CountedTexts(DictionaryReader& in, int count) {
  TextList list;
  list.Reserve(static_cast<size_t>(count) + 1);
  list.Add([](std::string&) {});
  for (int i = 1; i <= count; ++i) list.Add([&](std::string& all) { in.AppendLine(all); });
  return list;
}

}  // namespace

// ---- Value kinds ----

void DictionaryReader::RefuseLongLine() {
  const bool rest = currentLocation >= kLocFileItems && currentLocation <= kLocPostingsItems;
  RaiseAt(kErrOverflow, rest ? currentLocation : kLocFileItems);
}

bool DictionaryReader::Refill() {
  if (!file_) return false;
  const std::string_view chunk = file_->TakeBuffered();
  p_ = chunk.data();
  end_ = chunk.data() + chunk.size();
  return !chunk.empty();
}

void DictionaryReader::TakeUntil(std::string& text, bool atComma) {
  for (;;) {
    if (p_ == end_ && !Refill()) return;
    const char* q = p_;
    if (atComma) {
      while (q < end_ && *q != '\r' && *q != '\n' && *q != ',') ++q;
    } else {
      // A line ends at its CR as a rule: that is looked for first, then an
      // LF before it; no further than one byte past the line limit.
      q = LineEnd(p_, p_ + std::min(static_cast<size_t>(end_ - p_), kDictionaryLineLimit - column_ + 1));
    }
    const auto n = static_cast<size_t>(q - p_);
    if (column_ + n > kDictionaryLineLimit) RefuseLongLine();
    column_ += n;
    text.append(p_, n);
    p_ = q;
    if (q < end_) return;
  }
}

// Consumes a line end (CR, CR LF or LF) when one is next.
void DictionaryReader::SkipLineEnd() {
  if (end_ - p_ >= 2 && p_[0] == '\r' && p_[1] == '\n') {
    p_ += 2;
    column_ = 0;
    return;
  }
  int c = Peek();
  if (c == '\r') {
    Get();
    if (Peek() == '\n') Get();
  } else if (c == '\n') {
    Get();
  }
}

std::string_view DictionaryReader::Field() {
  while (IsBlank(Peek())) Get();
  if (Peek() < 0) Raise(kErrInputPastEnd);
  if (*p_ != '"') {
    // A value whose delimiter and the byte after it are at hand is taken
    // where it stands: its delimiter is then taken without a further read.
    const char* q = p_;
    while (q < end_ && *q != '\r' && *q != '\n' && *q != ',') ++q;
    if (end_ - q >= 2) {
      const auto n = static_cast<size_t>(q - p_);
      if (column_ + n > kDictionaryLineLimit) RefuseLongLine();
      column_ += n;
      std::string_view text(p_, n);
      while (!text.empty() && IsBlank(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
      p_ = q;
      if (*p_ == ',') Get(); else SkipLineEnd();
      return text;
    }
  }
  std::string& text = scratch_;
  text.clear();
  if (Peek() == '"') {
    Get();
    for (int c = Get(); c >= 0 && c != '"' && c != '\r' && c != '\n'; c = Get()) text += static_cast<char>(c);
    // Anything between the closing quote and the delimiter is dropped.
    while (Peek() >= 0 && Peek() != ',' && Peek() != '\r' && Peek() != '\n') Get();
  } else {
    TakeUntil(text, true);
    text = TrimBlanks(std::move(text));
  }
  if (Peek() == ',') Get(); else SkipLineEnd();
  return text;
}

int DictionaryReader::Integer() {
  // Rounds to a whole number before the range test: 32767.4 passes as 32767, while 32767.5 becomes
  // 32768 and overflows. In the default rounding mode halves go to the even neighbour, so 2.5
  // gives 2 and 3.5 gives 4.
  double v = std::nearbyint(ParseDecimal(Field()));
  if (v < -32768.0 || v > 32767.0) Raise(kErrOverflow);
  return static_cast<int>(v);
}

double DictionaryReader::Number() {
  double v = ParseDecimal(Field());
  // The range has to be tested before the cast, because converting a double beyond the range of
  // float is undefined.
  if (std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max())) Raise(kErrOverflow);
  // Going through float keeps single precision only: 16777217 comes back as 16777216.
  return static_cast<double>(static_cast<float>(v));
}

std::string DictionaryReader::Word() { return std::string(Field()); }

std::string DictionaryReader::Line() {
  std::string text;
  LineInto(text);
  return text;
}

void DictionaryReader::AppendLine(std::string& text) {
  if (Peek() < 0) Raise(kErrInputPastEnd);
  // A line whose end is at hand within the line limit is taken in one piece.
  const size_t room = kDictionaryLineLimit - column_ + 1;
  const char* stop = p_ + std::min(static_cast<size_t>(end_ - p_), room);
  const char* q = LineEnd(p_, stop);
  if (q < stop) {
    const auto n = static_cast<size_t>(q - p_);
    column_ += n;
    text.append(p_, n);
    p_ = q;
    if (end_ - p_ >= 2 && p_[0] == '\r' && p_[1] == '\n') {
      p_ += 2;
      column_ = 0;
      return;
    }
  } else {
    TakeUntil(text, false);
  }
  SkipLineEnd();
}

// Bounds a count before it sizes a list, so callers can add 1 and cast it to size_t without
// checking again.
int DictionaryReader::Count(int limit) {
  int n = Integer();
  if (n < 0 || n > limit) Raise(kErrSubscript);
  return n;
}

// ---- Items ----

std::string ReadMark(DictionaryReader& in) {
  currentLocation = kLocFirstItems;
  std::string first = in.Word();
  // A word shorter than the mark compares unequal too, so the substr below never starts past the
  // end of the word.
  if (first.substr(0, format::kDictionaryMagic.size()) != format::kDictionaryMagic)
    RaiseAt(kErrDictionaryMark, kLocFileItems);
  return first.substr(format::kDictionaryMagic.size());
}

void ReadDictionaryTables(DictionaryReader& in, Dictionary& d) {
  currentLocation = kLocFirstItems;
  d.auxiliaryBaseName = in.Word();                          // 2
  int files = in.Count();                                   // 3
  currentLocation = kLocFileItems;
  d.fileList = CountedLines(in, files);
  d.entryType = CountedIntegers(in);                        // 4
  d.recordFieldSearchField = CountedIntegers(in);           // 5
  // 6: first template column, formats 3, 1, 2, 4; the table is sized by c3.
  for (int format : {3, 1, 2, 4}) {
    int count = in.Count();
    if (format != 3 && count > d.outputTemplates[3].count()) Raise(kErrSubscript);
    d.outputTemplates[static_cast<size_t>(format)].first = IntegerList(in, count);
  }
  d.recordLength = CountedIntegers(in);                     // 7
  d.textSource = in.Integer();                              // 8
  int starts = in.Count();                                  // 9
  d.valueListStart.assign(static_cast<size_t>(starts) + 1, 1);
  for (int i = 1; i <= starts; ++i) d.valueListStart[static_cast<size_t>(i)] = in.Integer();
  int fields = in.Count(32766);                             // 10: fields 0..n
  d.listWidth.assign(static_cast<size_t>(fields) + 1, 0);
  d.listTypeAhead.assign(static_cast<size_t>(fields) + 1, 0);
  d.fieldNames.assign(static_cast<size_t>(fields) + 1, std::string());
  for (int i = 0; i <= fields; ++i) {
    d.listWidth[static_cast<size_t>(i)] = in.Integer();
    d.listTypeAhead[static_cast<size_t>(i)] = in.Integer();
    if (d.textSource == 0) d.fieldNames[static_cast<size_t>(i)] = in.Line();
  }
  d.valueTexts = TextList{""};                              // 11
  if (d.textSource == 0) d.valueTexts = CountedTexts(in, in.Count());
  d.fieldMenuFields = CountedIntegers(in);                  // 12

  currentLocation = kLocFieldItems;
  d.exportFieldWidths = CountedIntegers(in);                // 13
  int hints = in.Count(kMaxDiskHints);                      // 14
  d.diskHints.assign(static_cast<size_t>(hints) + 1, DiskHint{});
  for (int i = 1; i <= hints; ++i) {
    std::string line = in.Line();
    DiskHint& h = d.diskHints[static_cast<size_t>(i)];
    h.error = std::atoi(line.substr(0, 2).c_str());
    h.text = line.size() > 2 ? line.substr(2) : std::string();
  }
  d.recordCountValue = in.Number();                         // 15
  d.baseHandle = in.Integer();                              // 16
  in.Word();                                                // 17, ignored
  d.firstNoteFile = in.Integer();                           // 18
  d.firstNoteField = in.Integer();                          // 19
  d.firstOrderFile = in.Integer();                          // 20
  d.openFileCount = in.Integer();                           // 21
  d.textFile = in.Integer();                                // 22

  currentLocation = kLocIndexItems;
  d.entryCacheValue = in.Number();                          // 23
  if (std::fmod(d.entryCacheValue, 3.0) != 0.0) Raise(kErrEntryCacheSize);
  d.termBlockValue = in.Number();                           // 24
  d.termIndexCount = in.Count();                            // 25
  d.termIndexes.assign(static_cast<size_t>(d.termIndexCount) + 1, TermIndexInfo{});
  int firstLines = 0;
  for (int k = 1; k <= d.termIndexCount; ++k) {             // 26
    int lines = in.Count();
    if (k == 1) firstLines = lines;
    else if (lines > firstLines) Raise(kErrDirectorySize);
    TermIndexInfo& t = d.termIndexes[static_cast<size_t>(k)];
    t.directory = CountedLines(in, lines);
    t.directoryNumbers.assign(static_cast<size_t>(lines) + 1, 0);
    for (int j = 1; j <= lines; ++j)
      t.directoryNumbers[static_cast<size_t>(j)] = DirectoryNumber(t.directory[static_cast<size_t>(j)]);
  }
  if (d.termIndexCount > 0) in.Integer();                   // 26, the count after the last directory
  int topics = in.Count();                                  // 27
  d.helpTopicStart.assign(static_cast<size_t>(topics) + 1, 1);
  for (int i = 1; i <= topics; ++i) d.helpTopicStart[static_cast<size_t>(i)] = in.Integer();
  d.keyMenuCount = in.Count(kFunctionKeys);                 // 28
  d.keyMenu.fill(0);
  for (int k = 1; k <= d.keyMenuCount; ++k) {
    int menu = in.Integer();
    if (menu < 0 || menu > kFunctionKeys) Raise(kErrSubscript);
    d.keyMenu[static_cast<size_t>(k)] = menu;
  }
  d.menuGeometryCount = in.Count(kMaxMenuGeometry);         // 29
  d.menuGeometry.fill(MenuGeometry{});
  for (int m = 1; m <= d.menuGeometryCount; ++m) {
    MenuGeometry& g = d.menuGeometry[static_cast<size_t>(m)];
    g.topRow = in.Integer();
    g.tabColumn = in.Integer();
    g.tabAttached = in.Integer();
    g.tabWidth = in.Integer();
  }
  int labels = in.Count(32766);                             // 30: texts 0..n
  d.labelTexts.assign(static_cast<size_t>(labels) + 1, std::string());
  for (int i = 0; i <= labels; ++i) {
    std::string line = in.Line();
    if (!line.empty()) line.pop_back();
    d.labelTexts[static_cast<size_t>(i)] = line;
  }

  currentLocation = kLocPostingsItems;
  // 31: second template column, formats 1, 2, 3, 4, each as long as its first.
  const int errors[] = {kErrTemplateCount1, kErrTemplateCount2, kErrTemplateCount3, kErrTemplateCount4};
  for (int format = 1; format <= kOutputFormats; ++format) {
    OutputTemplate& t = d.outputTemplates[static_cast<size_t>(format)];
    int count = in.Integer();
    if (count != t.count()) Raise(errors[format - 1]);
    t.second = IntegerList(in, count);
  }
  d.postingsFile = in.Integer();                            // 32
  in.Line();                                                // 33, ignored
  in.Line();
  d.sectionCount = in.Count();                              // 34
  if (d.sectionCount < 1) Raise(kErrSubscript);
  d.sectionSize.assign(static_cast<size_t>(d.sectionCount), 0.0);
  for (int s = 1; s < d.sectionCount; ++s) d.sectionSize[static_cast<size_t>(s)] = in.Number();
  in.Number();                                              // 35, ignored
  in.Number();
  d.sectionField = IntegerList(in, d.sectionCount);         // 36
}

void ReadItem37(DictionaryReader& in, Dictionary& d, const OpenIndexFiles& open) {
  for (int k = 1; k <= d.termIndexCount; ++k) {
    TermIndexInfo& t = d.termIndexes[static_cast<size_t>(k)];
    currentLocation = kLocTermBlockFile;
    t.maskLength = in.Integer();
    if (t.maskLength < 0) Raise(kErrSubscript);
    t.blockFileName = in.Word();
    currentLocation = kLocTermEntryFile;
    t.entryFileName = in.Word();
    // Runs once per index, after both names are known and before the next index is read. An empty
    // callback just skips the opening.
    if (open) open(t.blockFileName, t.entryFileName);
  }
}

void ReadItems38To40(DictionaryReader& in, Dictionary& d, const OpenRecordFile& open) {
  currentLocation = kLocRecordFiles;
  d.positionFileName = in.Line();                           // 38
  // The file is opened as soon as its name is read, so a failure there comes before any complaint
  // about the values that follow.
  if (open) open(d.positionFileName);
  d.positionBlockSize = in.Integer();
  d.textFileName = in.Line();
  if (open) open(d.textFileName);
  currentLocation = kLocLastItems;
  in.Integer();                                             // 39, ignored
  d.windowSize = in.Integer();
  d.titleLine = in.Line();
  in.Line();                                                // ignored
  d.lookupWidth = in.Integer();
  in.Integer();                                             // ignored
  d.fixedItemText = in.Word();
  int names = in.Count();                                   // 40
  d.exportFieldNames = CountedLines(in, names);
  d.exportFieldCodes = IntegerList(in, names);
}

void DeriveValues(Dictionary& d) {
  // Counts and sizes kept as 16-bit words; a stored value outside a word
  // (CheckSizes refuses it) is taken as 0 here rather than converted.
  auto word = [](double v) { return v >= 0 && v <= 65535 ? v : 0.0; };
  d.recordCount = static_cast<long>(word(d.recordCountValue));
  d.noteBitmapBytes = format::NoteBitmapBytes(d.recordCount);
  d.largestValueList = 0;
  for (size_t i = 1; i < d.valueListStart.size(); ++i) {
    int diff = d.valueListStart[i] - d.valueListStart[i - 1];
    if (diff > d.largestValueList) d.largestValueList = diff;
  }
  d.entryCacheBytes = static_cast<uint16_t>(word(d.entryCacheValue));
  d.termBlockSize = static_cast<int>(word(d.termBlockValue));
  d.blockBufferBytes = format::BlockBufferSize(d.termBlockSize);
  for (size_t k = 1; k < d.termIndexes.size(); ++k) {
    TermIndexInfo& t = d.termIndexes[k];
    t.entryCount = t.directoryLines() >= 1 ? t.directoryNumbers.back() - 1 : 0;
  }
  // Section s + 1 starts after section s, its size in records rounded, halves up.
  d.sectionStart.assign(static_cast<size_t>(d.sectionCount) + 1, 0);
  int postingsLength = d.postingsFile >= 1 && d.postingsFile < static_cast<int>(d.recordLength.size())
                           ? d.recordLength[static_cast<size_t>(d.postingsFile)]
                           : format::kPostingsRecordBytes;
  if (postingsLength <= 0) postingsLength = format::kPostingsRecordBytes;
  // A damaged size may be any number: a section is kept to 0 .. 2^32
  // records, which leaves every start a byte offset can name.
  constexpr double kMostSectionRecords = 4294967296.0;
  for (int s = 1; s < d.sectionCount; ++s) {
    double records = std::floor(d.sectionSize[static_cast<size_t>(s)] / postingsLength + 0.5);
    if (!(records >= 0)) records = 0;
    d.sectionStart[static_cast<size_t>(s) + 1] =
        d.sectionStart[static_cast<size_t>(s)] + static_cast<long>(std::min(records, kMostSectionRecords));
  }
}

// Must follow DeriveValues because it tests derived values beside the stored ones. The stored
// cache size is tested first, so the 16-bit copy is known to be complete when it is compared.
void CheckSizes(const Dictionary& d) {
  currentLocation = kLocSizeItems;
  auto word = [](double v) { return v >= 0 && v <= 65535; };
  if (!word(d.entryCacheValue) || !word(d.termBlockValue)) Raise(kErrOverflow);
  // The readers need room for an entry and its successor, and whole blocks
  // of position values.
  if (d.entryCacheBytes < 2 * format::kTermEntryBytes) Raise(kErrOverflow);
  if (d.positionBlockSize <= 0 || d.positionBlockSize % 4 != 0) Raise(kErrOverflow);
  // The limit itself is refused: 2000 raises and 2001 passes.
  if (d.windowSize <= 2000) Raise(kErrOverflow);
  if (d.recordCountValue < 0 || d.recordCountValue > 65535) Raise(kErrOverflow);
}

Dictionary ParseDictionary(std::string_view text) {
  DictionaryReader in(text);
  Dictionary d;
  d.locationDigits = ReadMark(in);
  ReadDictionaryTables(in, d);
  ReadItem37(in, d, nullptr);
  ReadItems38To40(in, d, nullptr);
  DeriveValues(d);
  CheckSizes(d);
  return d;
}

}  // namespace seeker
