// The builder's binary formats, checked against decoding written out here
// from the format descriptions (not with the writers' own helpers).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "database/filelayouts.h"
#include "tools/database_writer.h"

namespace seeker::tools {
namespace {

// Runs the writers on small inputs and decodes the returned byte strings with At, Word and Single,
// so a mistake in the writers' own helpers cannot hide itself. Words are read low byte first. At
// checks its index, so output that is too short throws and fails the test instead of reading past
// the end. File offsets here count from 0, while records, entries, blocks and stored positions
// count from 1.
uint8_t At(const std::string& b, size_t i) { return static_cast<uint8_t>(b.at(i)); }
unsigned Word(const std::string& b, size_t i) { return At(b, i) | (At(b, i + 1) << 8); }
// Stored single: mantissa bytes 0-2 (sign in bit 7 of byte 2), exponent byte 3.
double Single(const std::string& b, size_t i) {
  // A zero exponent byte means the value 0, whatever the mantissa holds.
  if (At(b, i + 3) == 0) return 0;
  // The leading 1 is not stored; the other 23 bits are a fraction of 2^23. For 10, stored as 00 00
  // 20 84, this gives 1.25, and the exponent 132 - 129 = 3 doubles it three times.
  double m = 1.0 + ((At(b, i) | (At(b, i + 1) << 8) | ((At(b, i + 2) & 0x7F) << 16)) / 8388608.0);
  double v = m;
  for (int e = At(b, i + 3) - 129; e > 0; --e) v *= 2;
  for (int e = At(b, i + 3) - 129; e < 0; ++e) v /= 2;
  return (At(b, i + 2) & 0x80) ? -v : v;
}

TEST(BuilderFormats, SinglesHaveTheStoredBitLayout) {
  struct Case {
    double value;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {0, {0, 0, 0, 0}},       {1, {0, 0, 0, 0x81}},          {2, {0, 0, 0, 0x82}},
      {3, {0, 0, 0x40, 0x82}}, {10, {0, 0, 0x20, 0x84}},      {-1, {0, 0, 0x80, 0x81}},
      {1025, {0, 0x20, 0x00, 0x8B}}, {16777215, {0xFF, 0xFF, 0x7F, 0x98}},
  };
  for (const auto& c : cases) {
    std::string b = format::EncodeSingleText(c.value);
    ASSERT_EQ(b.size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(At(b, i), c.bytes[i]) << c.value << " byte " << i;
    EXPECT_EQ(Single(b, 0), c.value);
  }
}

TEST(BuilderFormats, RecordTextOpensEachFieldWithItsMarker) {
  // The literal is split because a hex escape would take the letters A to D as further digits. An
  // empty field leaves two markers side by side, and a closing marker follows the last field.
  EXPECT_EQ(RecordText({"ABCD", "", "XY"}), std::string("\x7F" "ABCD" "\x80\x81" "XY" "\x82"));
}

TEST(BuilderFormats, RecordPositionsCountFromOneAndEndAfterTheLastRecord) {
  std::vector<Bytes> records{RecordText({"A"}), RecordText({"BCD"}), RecordText({""})};
  RecordFiles f = WriteRecordFiles(records, 8, 100);
  EXPECT_EQ(Single(f.positions, 0), 1);
  EXPECT_EQ(Single(f.positions, 4), 4);    // 3 bytes: marker, A, marker
  EXPECT_EQ(Single(f.positions, 8), 9);    // 5 bytes
  EXPECT_EQ(Single(f.positions, 12), 11);  // 2 bytes, then the end
  // Two blocks of 8 bytes plus the 4 bytes read after the last block.
  EXPECT_EQ(f.positions.size(), 20u);
  EXPECT_EQ(f.texts.substr(3, 5), RecordText({"BCD"}));
  EXPECT_GE(f.texts.size(), 10u + 100u);  // a whole window can be read after the last record
}

TEST(BuilderFormats, TermEntriesRunAcrossABlockEnd) {
  // B = 100: blocks of 101 bytes, buffers of 128 bytes.
  std::vector<std::string> terms, masks;
  for (int i = 0; i < 30; ++i) {
    terms.push_back("TERM" + std::string(1, static_cast<char>('A' + i % 26)) + std::string(static_cast<size_t>(i % 7), 'X') +
                    std::to_string(10 + i));
    masks.push_back(std::string(1, static_cast<char>(1 + i % 3)));
  }
  // The masks are not sorted along, so they pair with the sorted terms by position.
  std::sort(terms.begin(), terms.end());
  TermIndexFiles f = WriteTermIndex(terms, masks, 100, 30);
  const int block = 101, buffer = format::BlockBufferSize(100);
  ASSERT_EQ(buffer, 128);
  bool crossed = false;
  for (size_t e = 0; e < terms.size(); ++e) {
    size_t p = 3 * e;
    unsigned tag = At(f.entries, p), offset = Word(f.entries, p + 1);
    unsigned nextTag = At(f.entries, p + 3), nextOffset = Word(f.entries, p + 4);
    // Offsets count from the start of the entry's own block, so a change of block adds 101. An
    // entry at 95 followed by one at 5 in the next block is 5 - 95 + 101 = 11 bytes long.
    int length = static_cast<int>(nextOffset) - static_cast<int>(offset) + (tag != nextTag ? block : 0);
    ASSERT_GT(length, 0);
    ASSERT_LE(static_cast<int>(offset) + length, buffer);
    crossed |= static_cast<int>(offset) + length > block;
    // The block of an entry is found through the directory.
    size_t lo = 1, hi = f.directory.size();
    // Finds the last block whose first entry is not after entry e + 1. Line lo never names a later
    // entry and line hi always does, which the closing line with E + 1 ensures at the start.
    while (hi - 1 > lo) {
      size_t mid = lo + (hi - lo) / 2;
      if (e + 1 < std::stoul(f.directory[mid - 1].substr(0, 6))) hi = mid;
      else lo = mid;
    }
    std::string text = f.blocks.substr((lo - 1) * block + offset, static_cast<size_t>(length));
    EXPECT_EQ(text, masks[e] + terms[e]) << "entry " << e + 1;
  }
  EXPECT_TRUE(crossed) << "no entry ran past its block; the case is not tested";
  // Directory: line j names the first entry of block j; the last line holds E + 1.
  EXPECT_EQ(f.directory.front(), "000001" + terms.front());
  EXPECT_EQ(f.directory.back().substr(0, 6), "000031");
  // With n blocks the file has (n - 1) * 101 + 128 bytes, the last block being filled to a whole
  // buffer, and the directory has n + 1 lines.
  EXPECT_EQ(f.directory.size(), (f.blocks.size() - buffer) / block + 2);
}

TEST(BuilderFormats, PostingsTablePointsIntoTheRecordNumbers) {
  Bytes s = WritePostingsSection({{1, 2}, {}, {5}});
  ASSERT_EQ(s.size() % 512, 0u);
  const unsigned h = static_cast<unsigned>(Single(s, 0));
  EXPECT_EQ(h, 4u);  // three items: values 1 to 4
  std::vector<double> p;
  for (unsigned t = 1; t <= 4; ++t) p.push_back(Single(s, 4 * t));
  // A list's length is the next start minus its own, so the empty second list repeats 3, and the
  // fourth value only closes the third list.
  EXPECT_EQ(p, (std::vector<double>{1, 3, 3, 4}));
  auto posting = [&](unsigned pos) { return Word(s, 4 * (h + 1) + 2 * (pos - 1)); };
  EXPECT_EQ(posting(1), 1u);
  EXPECT_EQ(posting(2), 2u);
  EXPECT_EQ(posting(3), 5u);
  // The same bytes by the reader's other formula: 4 (H - 1) + 2 P(t) + 6.
  EXPECT_EQ(Word(s, 4 * (h - 1) + 2 * 3 + 6), 5u);
}

TEST(BuilderFormats, PostingsTableValuesCrossA512ByteRecord) {
  std::vector<std::vector<uint16_t>> lists(200);
  // One record per list makes start t equal to t, so the values read below check themselves.
  for (size_t t = 0; t < lists.size(); ++t) lists[t] = {static_cast<uint16_t>(t + 1)};
  Bytes s = WritePostingsSection(lists);
  const int q = 128;
  for (int t : {127, 128, 129}) {  // value 127 ends the first record, 128 starts the second
    size_t record = static_cast<size_t>(t / q + 1);
    size_t byte = static_cast<size_t>((t - q * (t / q)) * 4 + 1);
    EXPECT_EQ(Single(s, (record - 1) * 512 + byte - 1), t) << t;
  }
}

TEST(BuilderFormats, SectionStartsRoundHalvesUp) {
  // 700 bytes are about 1.37 units and count as 1; the 768 below are exactly 1.5 and count as 2.
  EXPECT_EQ(format::SectionStarts({1024, 700}, 512), (std::vector<long>{0, 2, 3}));
  EXPECT_EQ(format::SectionStarts({768}, 512), (std::vector<long>{0, 2}));
}

TEST(BuilderFormats, RangeFilesAreSortedWithTheirRecords) {
  RangeFiles f = WriteRangeFiles({300, 100, 200, 100});
  std::vector<double> values;
  std::vector<unsigned> records;
  for (size_t i = 0; i < 4; ++i) {
    values.push_back(Single(f.values, 4 * i));
    records.push_back(Word(f.records, 2 * i));
  }
  EXPECT_EQ(values, (std::vector<double>{100, 100, 200, 300}));
  // Equal values keep record order: the two 100s give record 2 before 4.
  EXPECT_EQ(records, (std::vector<unsigned>{2, 4, 3, 1}));
}

TEST(BuilderFormats, OrderKeysRankTheRecords) {
  // Equal keys share a rank and the next key takes the following one, so B is 2, not 3.
  Bytes text = WriteOrderKeys({"B", "A", "C", "A"}, false);
  EXPECT_EQ((std::vector<unsigned>{Word(text, 0), Word(text, 2), Word(text, 4), Word(text, 6)}),
            (std::vector<unsigned>{2, 1, 3, 1}));
  // The empty key ranks lowest, before 000003.
  Bytes number = WriteOrderKeys({"000100", "000020", "", "000003"}, true);
  EXPECT_EQ((std::vector<unsigned>{Word(number, 0), Word(number, 2), Word(number, 4), Word(number, 6)}),
            (std::vector<unsigned>{4, 3, 1, 2}));
}

}  // namespace
}  // namespace seeker::tools
