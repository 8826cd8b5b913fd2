// Shared layout of the database files, used by the program's readers and by
// the database builder's writers so that the two cannot drift apart: the
// fixed names and record sizes, the layout of the record, term index and
// postings files, the binary numbers and the division of the layout area.
//
// Stored single-precision values use the binary floating-point format of the
// database (not IEEE 754): bytes 0 to 2 hold the mantissa, low byte first,
// with the sign in the top bit of byte 2 (1 = negative) and an implied leading
// 1 in its place; byte 3 holds the exponent. The value is 0 when byte 3 is 0,
// otherwise +-(1 + m / 2^23) * 2^(byte 3 - 129). 16-bit integers are two
// bytes, low byte first.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

namespace seeker::format {

// ---- Fixed names ----
inline constexpr std::string_view kDictionaryName = "DIRDAT.WJP";
inline constexpr std::string_view kDictionaryMagic = "BIGR&C";
inline constexpr std::string_view kHelpSuffix = ".232";
inline constexpr std::string_view kSetNameSuffix = ".406";
inline constexpr std::string_view kTitleSuffix = ".3B";  // + digit 1 or 2

// ---- Record sizes ----
inline constexpr int kHelpRecordBytes = 70;     // one help line per record
inline constexpr int kSetNameRecordBytes = 70;  // one set name per record
inline constexpr int kTitleScreenBytes = 2000;  // 80 x 25 characters, no attributes
inline constexpr int kNoteLinkRecordBytes = 4;   // two 16-bit note record numbers

// ---- The record files ----
// The record text file holds the texts of records 1 to N back to back,
// positions counted from 1. A record is its fields in order: field n opens
// after the first byte of value 126 + n and ends before the first byte of
// value 127 + n, the last field F closed by 127 + F. The record position file
// holds N + 1 stored singles: value r (at byte 4 (r - 1)) is the position of
// record r's first byte, value N + 1 the position after the last record, so
// record r is P(r) .. P(r + 1) - 1, at most 32767 bytes. Both files are padded
// at the end so that a full position block and a full record window can
// always be read.
inline constexpr int kRecordFieldMarkerBase = 126;  // field n opens after byte 126 + n
inline constexpr int kMaxRecordBytes = 32767;

// ---- The term index files ----
// A term index lists entries 1..E in ascending byte order of their texts; an
// entry text is the field mask (m bytes) followed by the term. Its block
// directory (in the dictionary) names the first entry of each block: six
// characters of entry number, then the term; the last line holds E + 1.
// The term block file holds the entry texts back to back, cut into blocks of
// B + 1 bytes, block j (from 1) at byte (B + 1)(j - 1); every block holds the
// start of an entry, and a text may run past its block by as much as the
// block buffer exceeds B + 1. The term entry file holds three bytes per entry
// (entry e at 3 (e - 1)): a block tag (the block number's low byte), then the
// text's offset in its block (16 bits, low byte first), and one more entry
// E + 1 marking the end. An entry's length is the next offset minus its own
// in 16-bit arithmetic, B + 1 added to the next offset when the tags differ.
// The block file is padded so that a whole block buffer can be read at its
// last block, the entry file so that a whole entry cache can be read at its
// end.
inline constexpr int kTermEntryBytes = 3;        // block tag, 16-bit offset in block
inline constexpr int kDirectoryNumberWidth = 6;  // directory line: 6-digit entry number, term

// ---- The postings file ----
// The postings file is cut into sections of whole records of 512 bytes,
// section s at byte 512 start(s) (SectionStarts). A section opens with a
// table of stored singles: value 0 is a header H = T + 1 for the T terms of
// the section, value t the start P(t) (from 1) of the postings of term t,
// P(t + 1) their end. The postings are the 16-bit record numbers of the terms
// in turn, each term's ascending; position p lies at byte
// 512 start(s) + 4 (H + 1) + 2 (p - 1).
inline constexpr int kPostingsRecordBytes = 512;

// ---- Binary numbers ----
// 16-bit words, low byte first.
inline uint16_t GetWord(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline void PutWord(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v & 0xFF);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void AppendWord(std::string& out, uint16_t v) {
  uint8_t b[2];
  PutWord(b, v);
  out.append(reinterpret_cast<const char*>(b), 2);
}

// Decodes a stored single-precision value.
inline double DecodeSingle(const uint8_t* p) {
  if (p[3] == 0) return 0.0;
  uint32_t m = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
               (static_cast<uint32_t>(p[2] & 0x7F) << 16);
  double v = std::ldexp(1.0 + static_cast<double>(m) / 8388608.0, static_cast<int>(p[3]) - 129);
  return (p[2] & 0x80) ? -v : v;
}

// Encodes a whole number (|v| below 2^24, so exactly) as a stored single.
inline std::array<uint8_t, 4> EncodeSingle(double value) {
  std::array<uint8_t, 4> out{0, 0, 0, 0};
  if (value == 0.0) return out;
  bool negative = value < 0;
  double a = negative ? -value : value;
  int e = 0;
  double f = std::frexp(a, &e);  // a = f * 2^e, f in [0.5, 1)
  // a = (1 + m/2^23) * 2^(e-1): exponent byte = e - 1 + 129
  auto m = static_cast<uint32_t>(std::llround((f * 2.0 - 1.0) * 8388608.0));
  if (m >= 8388608u) {  // rounding carried into the next power of two
    m = 0;
    ++e;
  }
  int exponent = e + 128;
  out[0] = static_cast<uint8_t>(m & 0xFF);
  out[1] = static_cast<uint8_t>((m >> 8) & 0xFF);
  out[2] = static_cast<uint8_t>(((m >> 16) & 0x7F) | (negative ? 0x80 : 0));
  out[3] = static_cast<uint8_t>(exponent);
  return out;
}

inline std::string EncodeSingleText(double value) {
  auto b = EncodeSingle(value);
  return std::string(reinterpret_cast<const char*>(b.data()), 4);
}

// Term entry bit numbers: bit b (from 1) of a mask of m bytes is the bit of
// value 2^((b - 1) mod 8) in mask byte m - (b - 1) / 8, mask bytes from 1.
inline bool MaskHasBit(std::string_view mask, int b) {
  int m = static_cast<int>(mask.size());
  int byteIndex = m - (b - 1) / 8;  // from 1
  if (b < 1 || byteIndex < 1) return false;
  return (static_cast<uint8_t>(mask[static_cast<size_t>(byteIndex - 1)]) >> ((b - 1) % 8)) & 1;
}
inline void MaskSetBit(std::string& mask, int b) {
  int m = static_cast<int>(mask.size());
  int byteIndex = m - (b - 1) / 8;
  if (b < 1 || byteIndex < 1) return;
  auto& byte = mask[static_cast<size_t>(byteIndex - 1)];
  byte = static_cast<char>(static_cast<uint8_t>(byte) | (1u << ((b - 1) % 8)));
}

// Block buffer size of a term index: the next multiple of 64 strictly above B.
inline int BlockBufferSize(int termBlockSize) { return 64 * (termBlockSize / 64 + 1); }

// Note bitmap size for N records: INT(N / 8) + 1 bytes per bitmap.
inline int NoteBitmapBytes(long records) { return static_cast<int>(records / 8 + 1); }

}  // namespace seeker::format

// ---- Writer-side layout facts (used by the database builder) ----
#include <utility>
#include <vector>

namespace seeker::format {

// Range fields and the file-list numbers of their value and record-number files.
struct RangeFieldFiles {
  int field;
  int valueFile;
  int recordFile;
};
inline constexpr std::array<RangeFieldFiles, 4> kRangeFields{{{6, 15, 19}, {9, 16, 20}, {15, 17, 21}, {16, 18, 22}}};

// Field-mask bit numbers of the free-term fields: 3 -> bit 1, 2 -> bit 2, 9 -> bit 3.
inline constexpr std::array<std::pair<int, int>, 3> kFieldMaskBits{{{3, 1}, {2, 2}, {9, 3}}};

inline constexpr int kHelpTopicCount = 7;       // Function Keys .. Mailing Labels
inline constexpr int kHelpPageLines = 18;       // the viewer shows 18 lines
inline constexpr int kMaxHints = 10;            // dictionary item 14
inline constexpr int kMaxFunctionKeys = 10;     // dictionary item 28
inline constexpr int kMaxMenus = 15;            // dictionary item 29
inline constexpr int kOrderKeyFiles = 5;        // output orders 2 to 6
inline constexpr int kFirstHandleCheckFiles = 15;  // files opened at once at start-up
inline constexpr int kRecordLookBehind = 2000;  // a record window starts this far before its record
inline constexpr int kPostingsPerSectionMax = 1 << 24;  // posting positions stay exact singles

// ---- The layout area ----
// The program's first work buffer holds, one after the other in paragraphs of
// 16 bytes: the screen saves, the two note bitmaps, per term index its entry
// cache and block buffer, the record position block, the record window and
// the shared line area. The builder refuses a database whose areas would not
// fit; the loader divides the buffer with the same function.
inline constexpr int kLayoutAreaBytes = 65536;
inline constexpr int kLayoutParagraphs = kLayoutAreaBytes / 16;  // 4096
inline constexpr int kScreenSaveBytes = 5 * 4000;  // the screen save stack: five whole screens
inline constexpr int kSharedLineBytes = 15200;  // the larger of 200 x 76 and 200 x 75

// Paragraphs taken by an area of n bytes: INT((n + 3) / 16) + 1.
constexpr int LayoutParagraphs(long n) { return static_cast<int>((n + 3) / 16 + 1); }

// The sizes of one term index's areas.
struct TermIndexSizes {
  int entryCacheBytes = 0;
  int blockBufferBytes = 0;
};

// What the layout area must hold.
struct LayoutSizes {
  long records = 0;  // N, the records of the database
  std::vector<TermIndexSizes> termIndexes;
  int positionBlockBytes = 0;  // S
  int recordWindowBytes = 0;   // W
};

struct TermIndexAreas {
  uint32_t entryCache = 0;
  uint32_t blockBuffer = 0;
};

// Byte offsets of every area in the layout area, in their order.
struct LayoutAreas {
  uint32_t screenSave = 0;
  uint32_t noteBitmaps = 0;
  std::vector<TermIndexAreas> termIndexes;  // index k at [k - 1]
  uint32_t positionBlock = 0;
  uint32_t recordWindow = 0;
  uint32_t lineArea = 0;
  int paragraphs = 0;  // paragraphs of 16 bytes taken by all areas
};

// Places every area after the one before it; `paragraphs` may come out above
// kLayoutParagraphs, and then the areas do not fit.
inline LayoutAreas PlaceLayoutAreas(const LayoutSizes& sizes) {
  LayoutAreas areas;
  int next = 0;  // the next free paragraph
  auto take = [&](long bytes) {
    uint32_t offset = static_cast<uint32_t>(next) * 16;
    next += LayoutParagraphs(bytes);
    return offset;
  };
  areas.screenSave = take(kScreenSaveBytes);
  areas.noteBitmaps = take(2L * NoteBitmapBytes(sizes.records));
  for (const TermIndexSizes& index : sizes.termIndexes) {
    TermIndexAreas a;
    a.entryCache = take(index.entryCacheBytes);
    a.blockBuffer = take(index.blockBufferBytes);
    areas.termIndexes.push_back(a);
  }
  areas.positionBlock = take(sizes.positionBlockBytes);
  areas.recordWindow = take(sizes.recordWindowBytes);
  areas.lineArea = take(kSharedLineBytes);
  areas.paragraphs = next;
  return areas;
}

// Start record of each postings section from the section sizes in bytes:
// section 1 at record 0, each next one after its size divided by the record
// length, rounded to the nearest whole record (halves upward).
inline std::vector<long> SectionStarts(const std::vector<double>& sizes, int recordLength) {
  std::vector<long> starts{0};
  for (double size : sizes)
    starts.push_back(starts.back() + static_cast<long>(std::floor(size / recordLength + 0.5)));
  return starts;
}

}  // namespace seeker::format
