// The hit store: merging, bitmap expansion, duplicate removal, sorting,
// copying, block reads, the set table and the layout area.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include "frame/globals.h"
#include "platform/drives.h"
#include "platform/failure.h"
#include "platform/filescope.h"
#include "sets/hitstore.h"

namespace seeker {
namespace {

using Records = std::vector<RecordNumber>;

// Records lie as consecutive 16-bit words, so record i (from 0) goes to byte offset 2i from `at`.
// No length is checked here; the caller must leave room for the whole list.
void Store(FarPointer at, const Records& records) {
  for (size_t i = 0; i < records.size(); ++i)
    WriteFarWord({at.buffer, at.offset + static_cast<uint32_t>(2 * i)}, records[i]);
}

// Reads back the layout Store writes. The count comes from the caller, since the words carry no
// length or end mark of their own.
Records Load(FarPointer at, size_t count) {
  Records out;
  for (size_t i = 0; i < count; ++i)
    out.push_back(ReadFarWord({at.buffer, at.offset + static_cast<uint32_t>(2 * i)}));
  return out;
}

// The three areas share one buffer, 20000 bytes or 10000 records apart. A longer list in A runs
// into B, and a longer one in B runs into the output. The sort tests put up to 16000 records in A,
// 32000 bytes, which still end below the output.
constexpr FarPointer kListA{BufferId::WorkArea, 0};
constexpr FarPointer kListB{BufferId::WorkArea, 20000};
constexpr FarPointer kOutput{BufferId::WorkArea, 40000};

// What a merge leaves behind: the records it wrote and the operation field of the request, which
// reads 0 once the output was too small for the full result.
struct MergeResult {
  Records records;
  uint16_t operation;
};

// Runs one merge on fresh copies of both lists and checks the output area around the result, so
// that each caller compares just the records and the operation.
MergeResult Merge(const Records& a, const Records& b, uint16_t operation, uint16_t capacity) {
  Store(kListA, a);
  Store(kListB, b);
  // The fill covers four words more than the capacity. It is neither zero nor a value the small
  // cases use, so both a missing clear and a write past the end show up below.
  Store(kOutput, Records(capacity + 4, 0xEEEE));
  MergeRequest request;
  request.a = kListA;
  request.aCount = static_cast<uint16_t>(a.size());
  request.b = kListB;
  request.bCount = static_cast<uint16_t>(b.size());
  request.out = kOutput;
  // The field works both ways: it goes in as the capacity in records and comes back as the number
  // of records written.
  request.outCount = capacity;
  request.operation = operation;
  MergeSorted(request);
  // The output is cleared over the capacity, and nothing is written past it.
  Records all = Load(kOutput, capacity + 4);
  for (size_t i = request.outCount; i < capacity; ++i) EXPECT_EQ(all[i], 0) << "position " << i;
  for (size_t i = capacity; i < all.size(); ++i) EXPECT_EQ(all[i], 0xEEEE) << "past capacity " << i;
  return {Load(kOutput, request.outCount), request.operation};
}

struct MergeCase {
  const char* what;
  Records a;
  Records b;
  uint16_t operation;
  uint16_t capacity;
  Records expected;
  uint16_t operationAfter;
};

TEST(MergeSortedTest, CasesFromTheSetOperations) {
  // Repeats are paired one by one in "and" and "or": {2,2} or {2} pairs the first 2 and keeps the
  // second, giving {2,2}. "Not" instead uses up a whole run of B on one record of A: {5,5,6} not
  // {5,5} loses one 5 and leaves {5,6}. On overflow the output keeps the records that fit and the
  // operation becomes 0; a result that fits exactly leaves the operation unchanged.
  const std::vector<MergeCase> cases = {
      {"not keeps all of A when B misses", {3, 8}, {5}, kMergeNot, 100, {3, 8}, kMergeNot},
      {"not drops the common record", {5, 9}, {5}, kMergeNot, 100, {9}, kMergeNot},
      {"not with empty B", {4}, {}, kMergeNot, 100, {4}, kMergeNot},
      {"not skips repeats in B", {2, 5, 7}, {5, 5, 5}, kMergeNot, 100, {2, 7}, kMergeNot},
      {"and with capacity 1 overflows", {1, 2, 3}, {2, 3, 4}, kMergeAnd, 1, {2}, 0},
      {"and fitting exactly", {1, 2, 3}, {2, 3, 4}, kMergeAnd, 2, {2, 3}, kMergeAnd},
      {"and with empty list", {1, 2}, {}, kMergeAnd, 10, {}, kMergeAnd},
      {"and with capacity 0 and nothing common", {1}, {2}, kMergeAnd, 0, {}, kMergeAnd},
      {"or meets equal values once", {2, 2}, {2}, kMergeOr, 10, {2, 2}, kMergeOr},
      {"or of two sets", {1, 4, 9}, {4, 7}, kMergeOr, 10, {1, 4, 7, 9}, kMergeOr},
      {"or overflows in the tail", {1}, {2, 3, 4}, kMergeOr, 3, {1, 2, 3}, 0},
      {"or of empty lists", {}, {}, kMergeOr, 5, {}, kMergeOr},
      {"unsigned order", {30000, 40000}, {40000, 65535}, kMergeOr, 10, {30000, 40000, 65535}, kMergeOr},
      {"unsigned and", {100, 40000}, {40000}, kMergeAnd, 10, {40000}, kMergeAnd},
      {"not overflows", {1, 2, 3}, {}, kMergeNot, 2, {1, 2}, 0},
      {"not with repeats in both drops one per run of B", {5, 5, 6}, {5, 5}, kMergeNot, 100, {5, 6}, kMergeNot},
      {"not with a repeat in A after B's last", {5, 5}, {5}, kMergeNot, 100, {5}, kMergeNot},
      {"and with repeats in both pairs them", {2, 2, 3}, {2, 2}, kMergeAnd, 100, {2, 2}, kMergeAnd},
      {"or fitting exactly", {1, 4}, {2}, kMergeOr, 3, {1, 2, 4}, kMergeOr},
      {"not fitting exactly", {1, 4}, {4}, kMergeNot, 2, {1}, kMergeNot},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MergeResult r = Merge(c.a, c.b, c.operation, c.capacity);
    EXPECT_EQ(r.records, c.expected);
    EXPECT_EQ(r.operation, c.operationAfter);
  }
}

// Sorting and removing repeats gives the strictly ascending lists on which the merge and the
// standard algorithms must agree. The set may be smaller than `count`, because repeated draws are
// dropped. Record 0 is not drawn.
Records RandomSet(std::mt19937& rng, size_t count) {
  std::uniform_int_distribution<int> pick(1, 65535);
  std::vector<RecordNumber> v;
  for (size_t i = 0; i < count; ++i) v.push_back(static_cast<RecordNumber>(pick(rng)));
  std::sort(v.begin(), v.end());
  v.erase(std::unique(v.begin(), v.end()), v.end());
  return v;
}

TEST(MergeSortedTest, AgreesWithTheStandardSetAlgorithms) {
  // The fixed seed starts the generator alike in each run, so a failing round number can be run
  // again.
  std::mt19937 rng(12345);
  for (int round = 0; round < 200; ++round) {
    // The first 100 rounds take up to 40 records a list, the others up to 4000. A union then has
    // at most 8000 records, so the capacity of 9000 used below cannot overflow.
    std::uniform_int_distribution<size_t> size(0, round < 100 ? 40 : 4000);
    Records a = RandomSet(rng, size(rng));
    Records b = RandomSet(rng, size(rng));
    Records expected;
    std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(expected));
    EXPECT_EQ(Merge(a, b, kMergeAnd, 9000).records, expected) << round;
    expected.clear();
    std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(expected));
    EXPECT_EQ(Merge(a, b, kMergeOr, 9000).records, expected) << round;
    expected.clear();
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(expected));
    EXPECT_EQ(Merge(a, b, kMergeNot, 9000).records, expected) << round;
    // A short output holds the first records of the full result.
    if (expected.size() > 2) {
      // `expected` still holds the difference. With more than two records, half of them is at
      // least 1 and less than all, so the merge is certain to overflow: 3 records give a capacity
      // of 1.
      auto capacity = static_cast<uint16_t>(expected.size() / 2);
      MergeResult cut = Merge(a, b, kMergeNot, capacity);
      EXPECT_EQ(cut.records, Records(expected.begin(), expected.begin() + capacity));
      EXPECT_EQ(cut.operation, 0);
    }
  }
}

struct BitmapResult {
  Records records;
  uint16_t byteCount;
};

// Places the bitmap at offset 100, well below the output at 40000 even for the longest bitmap used
// here, 8193 bytes.
BitmapResult Expand(const std::vector<uint8_t>& bitmap, uint16_t limit) {
  FarPointer bits{BufferId::WorkArea, 100};
  std::copy(bitmap.begin(), bitmap.end(), FarBytes(bits));
  auto byteCount = static_cast<uint16_t>(bitmap.size());
  // `count` goes in as the limit and comes back as the number of records listed. `byteCount` is
  // passed as a variable too, because the call sets it to 0 when it cuts the list short.
  uint16_t count = limit;
  BitmapToList(bits, byteCount, count, kOutput);
  return {Load(kOutput, count), byteCount};
}

TEST(BitmapToListTest, BitsNumberFromTheTopBitOfTheFirstByte) {
  // 0x81 has its first and last bits set, giving 1 and 8; 0x40 has the second bit of the second
  // byte, giving 8 + 2 = 10.
  BitmapResult r = Expand({0x81, 0x40}, 100);
  EXPECT_EQ(r.records, (Records{1, 8, 10}));
  EXPECT_EQ(r.byteCount, 2);
}

TEST(BitmapToListTest, LimitStopsTheExpansionOnlyWhenMoreBitsAreSet) {
  // Five set bits against a limit of 3 list the first three and set the byte count to 0. That zero
  // is the sign of a cut, as a count equal to the limit also occurs in a complete list, such as
  // the next one.
  BitmapResult five = Expand({0xF8}, 3);  // bits 1 to 5
  EXPECT_EQ(five.records, (Records{1, 2, 3}));
  EXPECT_EQ(five.byteCount, 0);
  BitmapResult three = Expand({0x00, 0x00, 0xE0}, 3);  // bits 17 to 19
  EXPECT_EQ(three.records, (Records{17, 18, 19}));
  EXPECT_EQ(three.byteCount, 3);
}

TEST(BitmapToListTest, NumbersWrapAfter65535) {
  std::vector<uint8_t> bitmap(8193, 0);
  bitmap[8191] = 0x01;  // bit 65536 wraps to 0
  bitmap[8192] = 0x80;  // bit 65537 wraps to 1
  EXPECT_EQ(Expand(bitmap, 10).records, (Records{0, 1}));
}

TEST(UniqueCopyTest, DropsOnlyRepeatsOfTheRecordBefore) {
  // The last 7 survives because it follows an 8. To lose every repeat, a list must be sorted
  // first.
  Store(kListA, {7, 7, 8, 7});
  uint16_t count = 4;
  UniqueCopy(kListA, kOutput, count);
  EXPECT_EQ(Load(kOutput, count), (Records{7, 8, 7}));
}

TEST(UniqueCopyTest, KeepsARecordOfZeroAndWorksInPlace) {
  // The leading 0 has no record before it, so it must not pass for a repeat of some initial value.
  // The same pointer serves as source and output.
  Store(kListA, {0, 0, 1, 1, 1, 65535});
  uint16_t count = 6;
  UniqueCopy(kListA, kListA, count);
  EXPECT_EQ(Load(kListA, count), (Records{0, 1, 65535}));
}

TEST(SortTest, SortsUnsignedWithRepeats) {
  std::mt19937 rng(7);
  for (size_t n : {1u, 2u, 3u, 5u, 16u, 1000u, 16000u}) {
    Records v(n);
    // Lists under 20 records draw from six values, so that repeats are likely; the longer ones
    // draw from the full 16-bit range.
    std::uniform_int_distribution<int> pick(0, n < 20 ? 5 : 65535);
    for (auto& x : v) x = static_cast<RecordNumber>(pick(rng));
    Store(kListA, v);
    // The bounds are byte offsets of the first and the last record, both inclusive: n records end
    // at 2(n - 1), and a single record has both bounds at 0.
    SortRecords(BufferId::WorkArea, 0, static_cast<uint32_t>(2 * (n - 1)));
    std::sort(v.begin(), v.end());
    EXPECT_EQ(Load(kListA, n), v) << n;
  }
  // Taken as signed words, 40000 would be -25536 and this pair would already be in order, so just
  // an unsigned comparison swaps it.
  Store(kListA, {40000, 30000});
  SortRecords(BufferId::WorkArea, 0, 2);
  EXPECT_EQ(Load(kListA, 2), (Records{30000, 40000}));
}

TEST(SortTest, AlreadyOrderedAndReversedInputsOfTheFullHitList) {
  Records up(32000);
  for (size_t i = 0; i < up.size(); ++i) up[i] = static_cast<RecordNumber>(i + 1);
  Records down(up.rbegin(), up.rend());
  // Ordered and reversed lists are where a simple quicksort can turn quadratic or recurse very
  // deeply, hence the run at 32000 records, the full store.
  for (const Records* input : {&up, &down}) {
    Store(HitPosition(1), *input);
    SortRecords(BufferId::HitList, HitOffset(1), HitOffset(32000));
    EXPECT_EQ(Load(HitPosition(1), 32000), up);
  }
}

TEST(SortWithTagsTest, TagIIsTheOldPositionOfTheIthSmallestKey) {
  const std::vector<Records> inputs = {
      {50, 10, 40000, 20, 30000}, {5}, {9, 3}, {3, 9}, {7, 7, 7, 1, 7}, {65535, 0, 32768, 32767}};
  for (const Records& keys : inputs) {
    Store(kListA, keys);
    uint32_t last = static_cast<uint32_t>(2 * (keys.size() - 1));
    // The tag range has the same length as the key range. The test does not fill it first, so the
    // call has to number the positions itself. Keys {50,10,40000,20,30000} sort to 10, 20, 50,
    // 30000, 40000 with tags 2, 4, 1, 5, 3.
    SortWithTags(BufferId::WorkArea, 0, last, BufferId::WorkArea, 30000, 30000 + last);
    Records sorted = Load(kListA, keys.size());
    Records tags = Load({BufferId::WorkArea, 30000}, keys.size());
    EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end()));
    Records seen = tags;
    std::sort(seen.begin(), seen.end());
    for (size_t i = 0; i < keys.size(); ++i) {
      // Equal keys may receive their tags in any order: for {7,7,7,1,7} the test asks that each
      // position occurs once and that the tag leads back to an equal key.
      EXPECT_EQ(seen[i], i + 1);  // the tags are a permutation of 1..n
      EXPECT_EQ(keys[tags[i] - 1], sorted[i]) << "tag " << i;
    }
  }
}

TEST(SortWithTagsTest, TagsMayLieInAnotherBuffer) {
  Store(kListA, {3, 1, 2});
  SortWithTags(BufferId::WorkArea, 0, 4, BufferId::HitList, 10, 14);
  EXPECT_EQ(Load({BufferId::HitList, 10}, 3), (Records{2, 3, 1}));
}

TEST(ReverseRecordsTest, ReversesOddAndEvenRanges) {
  Store(kListA, {1, 2, 3, 4, 5});
  ReverseRecords(BufferId::WorkArea, 0, 8);
  EXPECT_EQ(Load(kListA, 5), (Records{5, 4, 3, 2, 1}));
  // The range starts at the second record, so the 5 in front stays and 4, 3, 2, 1 turn round.
  ReverseRecords(BufferId::WorkArea, 2, 8);
  EXPECT_EQ(Load(kListA, 5), (Records{5, 1, 2, 3, 4}));
}

TEST(FarCopyTest, CopiesFromTheLowestAddressUpwards) {
  uint8_t* w = BufferSegment(BufferId::WorkArea);
  for (int i = 0; i < 8; ++i) w[i] = static_cast<uint8_t>('a' + i);
  FarCopy({BufferId::WorkArea, 2}, {BufferId::WorkArea, 0}, 6);  // down: safe
  EXPECT_EQ(std::string(reinterpret_cast<char*>(w), 8), "cdefghgh");
  // The source is the first argument. Copying upwards by one byte reads each byte just after it
  // was overwritten, so the first "c" spreads over the range. A memmove would give "ccdefhgh"
  // instead.
  FarCopy({BufferId::WorkArea, 0}, {BufferId::WorkArea, 1}, 4);  // up: repeats
  EXPECT_EQ(std::string(reinterpret_cast<char*>(w), 8), "ccccchgh");
}

TEST(FarMemoryTest, WordsTextsAndArithmetic) {
  FarPointer at{BufferId::LayoutArea, 30000};
  WriteFarWord(at, 0xBEEF);
  EXPECT_EQ(FarBytes(at)[0], 0xEF);  // low byte first
  EXPECT_EQ(ReadFarWord(at), 0xBEEF);
  WriteFarText(at, "HELLO");
  // The length of the string sets how many bytes are read, so three blanks fetch "HEL" out of
  // "HELLO".
  std::string text(3, ' ');
  ReadFarText(at, text);
  EXPECT_EQ(text, "HEL");

  uint16_t a = 65535;
  // Word arithmetic wraps at 65536: 65535 + 2 gives 1, and 1 - 3 gives 65534. Division by zero
  // leaves the value as it was.
  AddWord(a, 2);
  EXPECT_EQ(a, 1);
  SubWord(a, 3);
  EXPECT_EQ(a, 65534);
  DivWord(a, 0);
  EXPECT_EQ(a, 65534);
  DivWord(a, 2);
  EXPECT_EQ(a, 32767);
}

// Gives each test a temporary directory of its own, reached as drive T, so that files are opened
// by drive names as in the program.
class BlockFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("seeker-hitstore-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    SetDrive('T', dir_);
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    ResetDrives();
  }
  void WriteFile(const std::string& name, const std::string& bytes) {
    // Opening the stream empties an existing file, so a second call with the same name replaces
    // the contents. Binary mode keeps the bytes as given.
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }
  std::filesystem::path dir_;
};

TEST_F(BlockFileTest, ReadBlockOfAMissingFileLeavesTheDestination) {
  FarPointer at{BufferId::WorkArea, 500};
  WriteFarText(at, "KEEP");
  // `count` is the number of bytes wanted on the way in and the number read on the way out. A
  // missing file shows as 0, not as an exception.
  uint16_t count = 4;
  ReadBlock(at, count, 0, 0, "T:NOSUCH.DAT");
  EXPECT_EQ(count, 0);
  std::string text(4, ' ');
  ReadFarText(at, text);
  EXPECT_EQ(text, "KEEP");
}

TEST_F(BlockFileTest, ReadBlockFromAnOffsetAndPastTheEnd) {
  WriteFile("DATA.BIN", "0123456789");
  FarPointer at{BufferId::WorkArea, 500};
  uint16_t count = 4;
  ReadBlock(at, count, 3, 0, "T:DATA.BIN");
  EXPECT_EQ(count, 4);
  std::string text(4, ' ');
  ReadFarText(at, text);
  EXPECT_EQ(text, "3456");
  count = 100;
  ReadBlock(at, count, 8, 0, "T:DATA.BIN");
  EXPECT_EQ(count, 2);
  count = 4;
  // The file offset is passed as a low and a high word, so (0, 1) means 65536, far past the end of
  // this 10-byte file.
  ReadBlock(at, count, 0, 1, "T:DATA.BIN");  // offset 65536
  EXPECT_EQ(count, 0);
}

TEST_F(BlockFileTest, ReadBlockRefusesLongNamesAndStopsAtTheBufferEnd) {
  WriteFile("DATA.BIN", std::string(100, 'x'));
  uint16_t count = 4;
  ReadBlock({BufferId::WorkArea, 0}, count, 0, 0, "T:" + std::string(121, 'A') + ".BIN");
  EXPECT_EQ(count, 0);
  count = 100;
  // The file holds enough for the 100 bytes asked for, but just 10 remain between this address and
  // the end of the buffer, and the count is cut to that.
  ReadBlock({BufferId::WorkArea, kWorkBufferBytes - 10}, count, 0, 0, "T:DATA.BIN");
  EXPECT_EQ(count, 10);
}

TEST_F(BlockFileTest, NoteBitmapsAreReadIntoTheirAreaAndAShortFileLeavesZeros) {
  LayoutSizes sizes;
  sizes.records = 20;  // 2 x 3 bytes
  LayoutAreas areas = DivideLayoutArea(sizes);
  uint8_t* bitmaps = BufferSegment(BufferId::LayoutArea) + areas.noteBitmaps;
  // The fill reaches two bytes past the six of the bitmaps. Inside the area it must give way to
  // file bytes or zeros; byte 6 must keep 0x55, which shows where the reading stops.
  std::fill(bitmaps, bitmaps + 8, 0x55);
  WriteFile("NOTES.BMP", "\x81\x40");
  EXPECT_EQ(ReadNoteBitmaps("T:NOTES.BMP", sizes.records, areas), 2);
  EXPECT_EQ(std::vector<uint8_t>(bitmaps, bitmaps + 7), (std::vector<uint8_t>{0x81, 0x40, 0, 0, 0, 0, 0x55}));
  WriteFile("NOTES.BMP", "ABCDEFGH");
  // The file has 8 bytes, but the read ends at the size of the two bitmaps.
  EXPECT_EQ(ReadNoteBitmaps("T:NOTES.BMP", sizes.records, areas), 6);
  EXPECT_EQ(bitmaps[5], 'F');
  EXPECT_EQ(bitmaps[6], 0x55);
}

TEST(LayoutAreaTest, AreasFollowEachOtherOnParagraphs) {
  // These figures fit the size plus 4 bytes, rounded up to whole paragraphs of 16: 12 + 4 is
  // exactly one paragraph, 13 + 4 needs a second, and 20004 bytes need 1251.
  EXPECT_EQ(format::LayoutParagraphs(20000), 1251);
  EXPECT_EQ(format::LayoutParagraphs(12), 1);
  EXPECT_EQ(format::LayoutParagraphs(13), 2);
  LayoutSizes sizes;
  sizes.records = 15000;  // bitmaps 2 x 1876 = 3752 bytes: 235 paragraphs
  sizes.termIndexes = {{100, 576}, {13, 64}};
  sizes.positionBlockBytes = 1024;
  sizes.recordWindowBytes = 4000;
  LayoutAreas a = DivideLayoutArea(sizes);
  EXPECT_EQ(a.screenSave, 0u);
  // Each offset is the sum of the paragraphs before it, times 16. The term indexes take 7 and 37
  // paragraphs (100 and 576 bytes), then 2 and 5 (13 and 64 bytes). Changing the size of one area
  // moves all that follow it.
  EXPECT_EQ(a.noteBitmaps, 1251u * 16);
  ASSERT_EQ(a.termIndexes.size(), 2u);
  EXPECT_EQ(a.termIndexes[0].entryCache, (1251u + 235) * 16);
  EXPECT_EQ(a.termIndexes[0].blockBuffer, (1251u + 235 + 7) * 16);
  EXPECT_EQ(a.termIndexes[1].entryCache, (1251u + 235 + 7 + 37) * 16);
  EXPECT_EQ(a.termIndexes[1].blockBuffer, (1251u + 235 + 7 + 37 + 2) * 16);
  EXPECT_EQ(a.positionBlock, (1251u + 235 + 7 + 37 + 2 + 5) * 16);
  EXPECT_EQ(a.recordWindow, a.positionBlock + 65 * 16);
  EXPECT_EQ(a.lineArea, a.recordWindow + 251 * 16);
  EXPECT_EQ(a.paragraphs, static_cast<int>(a.lineArea / 16) + 951);
  // The position block's paragraphs hold the S + 4 bytes read into it.
  EXPECT_GE(a.recordWindow - a.positionBlock, 1024u + 4);
}

TEST(LayoutAreaTest, ExactlyFullIsAcceptedOneParagraphMoreIsError152) {
  // Fixed areas: 1251 screen + 1 bitmap (N = 0) + 951 line area + 1 + 1.
  LayoutSizes sizes;
  sizes.records = 0;
  sizes.positionBlockBytes = 0;
  const int fixed = 1251 + 1 + 951 + 1;
  // The 3 taken off leaves 1891 * 16 - 3 bytes; with the 4 added to each area that is one byte
  // over 1891 paragraphs, so the window takes 1892 and the total is 2204 + 1892 = 4096, or 65536
  // bytes. Another 16 bytes add exactly one paragraph.
  sizes.recordWindowBytes = (4096 - fixed - 1) * 16 - 3;  // takes 4096 - fixed paragraphs
  EXPECT_EQ(DivideLayoutArea(sizes).paragraphs, 4096);
  sizes.recordWindowBytes += 16;
  // Cleared so that a location left by an earlier test cannot account for the 100 expected below.
  currentLocation = 0;
  try {
    DivideLayoutArea(sizes);
    FAIL() << "a layout of 4097 paragraphs was accepted";
  } catch (const Failure& f) {
    EXPECT_EQ(f.error, 152);
    EXPECT_EQ(f.location, 100);
  }
}

// The set table and the hit store are global, so they are reset both before and after each test.
class SetTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setTable.Allocate(0);
    ResetHitStore();
  }
  void TearDown() override {
    setTable.Allocate(0);
    ResetHitStore();
  }
  // Appends a set of the given records at the free end.
  int Add(const Records& records) {
    // Hit positions count from 1, so the first free one is hitsUsed + 1. The records must be in
    // place first, because AppendSet is given just their number.
    Store(HitPosition(hitsUsed + 1), records);
    return AppendSet(static_cast<int>(records.size()));
  }
  // The invariants of the table against the used count.
  void ExpectConsistent() {
    EXPECT_EQ(setTable.start(1), 1);
    for (int k = 1; k <= setCount; ++k) {
      int size = setTable.size(k);
      // Each set starts where the one before it ends. A negative size marks a set whose records
      // were removed; it takes no room. Sizes 3, 2, 0, 4 give the starts 1, 4, 6, 6 and 10.
      EXPECT_EQ(setTable.start(k + 1) - setTable.start(k), size >= 0 ? size : 0) << k;
    }
    // The entry after the last set holds the first free position, so the table needs one more
    // entry than there are sets.
    EXPECT_EQ(setTable.start(setCount + 1) - 1, hitsUsed);
  }
};

TEST_F(SetTableTest, SizedFromTheLargestValueList) {
  EXPECT_EQ(setTable.entries(), 252);
  setTable.Allocate(400);
  // Two entries more than the value list asked for; with 0 or 30 the table has its smallest size,
  // 252.
  EXPECT_EQ(setTable.entries(), 402);
  EXPECT_EQ(setTable.lastUsableSet(), 400);
  setTable.Allocate(30);
  EXPECT_EQ(setTable.entries(), 252);
}

TEST_F(SetTableTest, AppendingAndRemovingKeepTheTableConsistent) {
  EXPECT_EQ(Add({1, 4, 9}), 1);
  EXPECT_EQ(Add({4, 7}), 2);
  EXPECT_EQ(Add({}), 3);
  EXPECT_EQ(Add({2, 3, 5, 40000}), 4);
  EXPECT_EQ(hitsUsed, 9);
  EXPECT_EQ(FreeCapacity(), 32000 - 9);
  ExpectConsistent();
  EXPECT_EQ(LastSetWithHits(), 4);

  RemoveSetRecords(2);
  // The removal closes the gap in the records, and the caller then negates the size. Both steps
  // are needed before the table is consistent again, since a positive size would still claim two
  // records.
  setTable.SetSize(2, -setTable.size(2));
  EXPECT_EQ(hitsUsed, 7);
  ExpectConsistent();
  EXPECT_EQ(Load(HitPosition(1), 7), (Records{1, 4, 9, 2, 3, 5, 40000}));
  EXPECT_EQ(setTable.start(4), 4);

  RemoveSetRecords(4);
  setTable.SetSize(4, -4);
  ExpectConsistent();
  // Set 4 is now removed, set 3 was empty from the start and set 2 went earlier, which leaves set
  // 1.
  EXPECT_EQ(LastSetWithHits(), 1);
}

TEST_F(SetTableTest, AppendIsCutToTheFreeCapacityAndStopsAtTheTableEnd) {
  // No set exists but 31990 hits count as used, so an append of 50 gets 32000 - 31990 = 10.
  SetStoreExtent(0, 31990);  // as if earlier sets held the hits
  EXPECT_EQ(AppendSet(50), 1);
  EXPECT_EQ(setTable.size(1), 10);
  EXPECT_EQ(hitsUsed, 32000);
  EXPECT_EQ(FreeCapacity(), 0);

  ResetHitStore();
  // Empty sets use up table entries without using hits, so here the table fills while the store
  // stays empty. The 251st append returns 0, which is no valid set number.
  for (int k = 1; k <= 250; ++k) ASSERT_EQ(AppendSet(0), k);
  EXPECT_EQ(AppendSet(0), 0);
  EXPECT_EQ(setCount, 250);
  ResetHitStore();
  EXPECT_EQ(setCount, 0);
  EXPECT_EQ(setTable.start(7), 1);
  EXPECT_EQ(setTable.size(7), 0);
}

}  // namespace
}  // namespace seeker
