// Record retrieval: stored singles, the position block, the record window,
// files shorter than their positions promise, and the field accessor.
#include <gtest/gtest.h>

#include "database/dictionary.h"
#include "database/filelayouts.h"
#include "database/buffers.h"
#include "database/records.h"
#include "database/termindex.h"
#include "sets/hitstore.h"
#include "sets/workmem.h"
#include "dictionary_fixture.h"
#include "errors_backend.h"

namespace seeker {
namespace {

using testing::ScratchDir;
using testing::WriteBytes;
namespace fs = std::filesystem;

// A number and the four bytes it is stored as; each pair is checked in both directions.
struct SingleCase {
  double value;
  std::array<uint8_t, 4> bytes;
};
class StoredSingleTest : public ::testing::TestWithParam<SingleCase> {};
TEST_P(StoredSingleTest, DecodesAndEncodesTheStoredFormat) {
  EXPECT_EQ(format::DecodeSingle(GetParam().bytes.data()), GetParam().value);
  EXPECT_EQ(format::EncodeSingle(GetParam().value), GetParam().bytes);
}
// The last byte is the exponent, 0x81 for values from 1 up to 2, and the three before it hold the
// fraction, lowest byte first, with the sign in the third byte's top bit. 1500 is 1.46484375 *
// 2^10: the exponent is 0x81 + 10 = 0x8B, and 0.46484375 * 128 = 59.5 gives 0x3B and then 0x80 for
// the half. 16777215 fills all 24 bits of precision.
INSTANTIATE_TEST_SUITE_P(Values, StoredSingleTest,
                         ::testing::Values(SingleCase{0, {0, 0, 0, 0}}, SingleCase{1, {0, 0, 0, 0x81}},
                                           SingleCase{-1, {0, 0, 0x80, 0x81}}, SingleCase{2, {0, 0, 0, 0x82}},
                                           SingleCase{3, {0, 0, 0x40, 0x82}}, SingleCase{1500, {0, 0x80, 0x3B, 0x8B}},
                                           SingleCase{40000, {0, 0x40, 0x1C, 0x90}},
                                           SingleCase{16777215, {0xFF, 0xFF, 0x7F, 0x98}}));

// Record files built from a list of record lengths; record r is marker 127,
// then letters, then marker 128.
class RecordFilesTest : public ::testing::Test {
 protected:
  ScratchDir dir{"records"};
  // Writes both files and points the dictionary at them. Positions count from 1, and each is the
  // sum of the lengths before it plus 1: lengths 3000, 3000, 3000 give 1, 3001, 6001 and the end
  // value 9001.
  void Build(const std::vector<long>& lengths, int blockSize = 1024, int window = 4000) {
    std::string positions, text;
    long position = 1;
    for (size_t r = 0; r < lengths.size(); ++r) {
      positions += format::EncodeSingleText(static_cast<double>(position));
      std::string rec(static_cast<size_t>(lengths[r]), static_cast<char>('A' + r % 26));
      // A record of one byte or none has no room for two markers and keeps its letters.
      if (rec.size() >= 2) {
        rec.front() = '\x7F';
        rec.back() = '\x80';
      }
      text += rec;
      position += lengths[r];
    }
    // One value more than there are records: a record's end is the next one's start, so the last
    // record needs this closing value.
    positions += format::EncodeSingleText(static_cast<double>(position));
    WriteBytes(dir.path / "POS.DAT", positions);
    WriteBytes(dir.path / "TXT.DAT", text);
    dictionary = Dictionary{};
    dictionary.positionFileName = "POS.DAT";
    dictionary.textFileName = "TXT.DAT";
    dictionary.positionBlockSize = blockSize;
    dictionary.windowSize = window;
    dictionary.recordCount = static_cast<long>(lengths.size());
    testing::UseDrives({{'C', dir.path}});
    databaseLocation = "C:";
    // The store outlives a single test, so it is reset here; the tests count their block and
    // window loads from this point.
    ResetRecordStore();
  }
  RecordStore& store() { return Records(); }
};

// A block of 1024 bytes holds 256 values of four bytes. Record 256 starts at the last value of
// block 0 and ends at the first value of block 1, yet it must be read with one block load. Its
// letter is 'A' + 255 % 26 = 'V'.
TEST_F(RecordFilesTest, Record256EndsWithTheFourBytesAfterBlock0And257LoadsBlock1) {
  Build(std::vector<long>(300, 3));
  EXPECT_EQ(ReadRecord(256), "\x7F" "V\x80");
  EXPECT_EQ(store().heldBlock(), 0);
  EXPECT_EQ(store().counts().positionBlocks, 1);
  EXPECT_EQ(ReadRecord(257), "\x7F" "W\x80");
  EXPECT_EQ(store().heldBlock(), 1);
  EXPECT_EQ(store().counts().positionBlocks, 2);
}

TEST_F(RecordFilesTest, Record40000LiesInBlock156AtPlace64) {
  // Lengths 3 to 9 in turn, so that a record's length and letter together
  // tell it from its neighbours up to 182 places away.
  std::vector<long> lengths;
  for (long r = 0; r < 40001; ++r) lengths.push_back(3 + r % 7);
  Build(lengths);
  std::string r = ReadRecord(40000);
  EXPECT_EQ(store().heldBlock(), 156);  // 256 values a block: 156 * 256 + 64 = 40000
  // Record 40000 has the length 3 + 39999 % 7 = 4 and the letter 'A' + 39999 % 26 = 'L'.
  EXPECT_EQ(r, "\x7F" "LL\x80");
  // The 39999 records before it: 5714 runs of the lengths 3 to 9 (42 bytes
  // each) and one record of 3 bytes.
  EXPECT_EQ(store().windowStart() + store().lastOffset(), 5714u * 42u + 3u);
}

TEST_F(RecordFilesTest, ANewWindowStarts2000BytesBeforeItsRecord) {
  Build({1499, 7500, 10, 10, 10}, 1024, 12000);
  ReadRecord(3);  // position 9000
  // The start is a file offset from 0: 9000 - 2000 = 7000. The record's first byte is at offset
  // 8999, which is 1999 into the window.
  EXPECT_EQ(store().windowStart(), 7000u);
  EXPECT_EQ(store().lastOffset(), 1999u);
  ResetRecordStore();
  ReadRecord(2);  // position 1500
  // Position 1500 is less than 2000 bytes into the file, so the window starts at 0 instead of
  // before it.
  EXPECT_EQ(store().windowStart(), 0u);
  EXPECT_EQ(store().lastOffset(), 1499u);
}

TEST_F(RecordFilesTest, ReadingBackwardsInsideTheWindowReadsNothingMore) {
  // All 500 bytes fit in the window of 4000, which starts at 0 for record 5, so record 4 is
  // already in memory.
  Build(std::vector<long>(10, 50));
  EXPECT_EQ(ReadRecord(5).size(), 50u);
  EXPECT_EQ(store().counts().windows, 1);
  EXPECT_EQ(ReadRecord(4).size(), 50u);
  EXPECT_EQ(store().counts().windows, 1);
  EXPECT_EQ(store().counts().positionBlocks, 1);
}

TEST_F(RecordFilesTest, ARecordOutsideTheWindowLoadsANewOne) {
  Build({3000, 3000, 3000}, 1024, 6000);
  ReadRecord(1);
  ReadRecord(2);  // ends at 6000, past the window of 0..4000
  EXPECT_EQ(store().counts().windows, 2);
  // Record 2 is at position 3001, and 3001 - 2000 = 1001.
  EXPECT_EQ(store().windowStart(), 1001u);
}

TEST_F(RecordFilesTest, TheAttachedBuffersAreUsed) {
  Build(std::vector<long>(10, 5));
  // The block buffer has four bytes more than the block size, room for the value that ends the
  // block's last record.
  std::vector<uint8_t> block(1028, 0), window(4000, 0);
  store().Attach(block.data(), window.data());
  EXPECT_EQ(ReadRecord(2), "\x7F" "BBB\x80");
  // Record 1 fills bytes 0 to 4, so record 2's opening marker is at 5 and its position, the second
  // value in the block, is 6.
  EXPECT_EQ(window[5], 0x7F);
  EXPECT_EQ(format::DecodeSingle(block.data() + 4), 6.0);
}

// The damage is done after Build and before the first read of the record.
struct ShortCase {
  std::string name;
  std::function<void(const fs::path&)> damage;
  uint32_t record;
};
// GoogleTest finds this by argument lookup and prints the case by its name instead of its raw
// bytes.
void PrintTo(const ShortCase& c, std::ostream* os) { *os << c.name; }
// The base already is a Test, so only the parameter interface is added; TestWithParam would bring
// in a second Test base.
class ShortRecordFilesTest : public RecordFilesTest, public ::testing::WithParamInterface<ShortCase> {};
TEST_P(ShortRecordFilesTest, AreADamagedDatabase) {
  Build(std::vector<long>(10, 100));
  GetParam().damage(dir.path);
  try {
    ReadRecord(GetParam().record);
    FAIL() << "read a record the files do not hold";
  } catch (const Failure& f) {
    EXPECT_EQ(f.error, kErrShortDatabaseFile);
    EXPECT_EQ(f.location, kLocReadRecord);
  }
}
// Undamaged, the text is 1000 bytes and the positions are 11 * 4 = 44. Cut to 950, the text ends
// inside record 10, which takes bytes 901 to 1000; cut to 42, the positions keep only half of the
// end value.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShortRecordFilesTest,
    ::testing::Values(
        ShortCase{"TextFileCutInsideTheRecord", [](const fs::path& d) { fs::resize_file(d / "TXT.DAT", 950); }, 10},
        ShortCase{"PositionFileCutBeforeTheEndValue", [](const fs::path& d) { fs::resize_file(d / "POS.DAT", 42); }, 10},
        ShortCase{"NoPositionFile", [](const fs::path& d) { fs::remove(d / "POS.DAT"); }, 1},
        ShortCase{"NoTextFile", [](const fs::path& d) { fs::remove(d / "TXT.DAT"); }, 1},
        ShortCase{"RecordNumberZero", [](const fs::path&) {}, 0},
        ShortCase{"PositionsPastTheTextFile",
                  [](const fs::path& d) {
                    WriteBytes(d / "POS.DAT", format::EncodeSingleText(5000) + format::EncodeSingleText(5010));
                  }, 1},
        ShortCase{"EndBeforeStart",
                  [](const fs::path& d) {
                    // The length comes out negative: 10 - 50 = -40.
                    WriteBytes(d / "POS.DAT", format::EncodeSingleText(50) + format::EncodeSingleText(10));
                  }, 1},
        ShortCase{"RecordLongerThan32767",
                  [](const fs::path& d) {
                    WriteBytes(d / "POS.DAT", format::EncodeSingleText(1) + format::EncodeSingleText(40000));
                  }, 1}),
    [](const auto& info) { return info.param.name; });

TEST_F(RecordFilesTest, AShortReadAtTheFilesEndHoldingTheRecordIsNormal) {
  Build(std::vector<long>(10, 100));  // the window asks for 4000 of 1000 bytes
  // Record 10 ends on the file's last byte, so a window filled only in part still holds it whole.
  EXPECT_EQ(ReadRecord(10).size(), 100u);
}

struct FieldCase {
  std::string record;
  int field;
  std::string expected;
};
class FieldTextTest : public ::testing::TestWithParam<FieldCase> {};
// Field n lies between the bytes 126 + n and 127 + n, so the marker that closes one field opens
// the next.
TEST_P(FieldTextTest, TakesTheBytesBetweenTheMarkers) {
  EXPECT_EQ(FieldText(GetParam().record, GetParam().field), GetParam().expected);
}
// Field 2 is empty because its two markers touch. The literal is split after \x7F because a hex
// escape takes in every hex digit that follows, and A to D are hex digits.
const std::string kRecord = "\x7F" "ABCD\x80\x81" "XY\x82";
INSTANTIATE_TEST_SUITE_P(
    Cases, FieldTextTest,
    ::testing::Values(FieldCase{kRecord, 1, "ABCD"}, FieldCase{kRecord, 2, ""}, FieldCase{kRecord, 3, "XY"},
                      FieldCase{kRecord, 4, ""},
                      // no closing marker: the field runs to the record's end
                      FieldCase{"\x7F" "AB\x80" "CDE", 2, "CDE"},
                      // no opening marker: from the start of the text
                      FieldCase{"LEAD\x80", 1, "LEAD"}, FieldCase{"", 1, ""}, FieldCase{kRecord, 0, ""},
                      FieldCase{kRecord, 200, ""}));

}  // namespace
}  // namespace seeker

namespace seeker {
namespace {

// The order matters: the database is loaded before its sizes are taken to divide the area, and the
// readers are given their areas before the first read.
TEST(LayoutAreaBuffers, TheReadersUseTheirAreasOfTheLayoutArea) {
  testing::ScratchDir dir("layout");
  testing::FixtureDatabase db;
  db.Write(dir.path);
  testing::UseDrives({{'C', dir.path}});
  auto keys = testing::InstallCapture({});
  LoadDatabase();
  LayoutAreas areas = DivideLayoutArea(DatabaseLayoutSizes());
  UseLayoutArea(Work().layoutArea.data(), areas);
  EXPECT_EQ(ReadRecord(2), db.records[1]);
  const uint8_t* window = Work().layoutArea.data() + areas.recordWindow;
  // Only record 2 was asked for, but the window begins at the start of the text, so record 1 lies
  // at its front.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(window), db.records[0].size()), db.records[0]);
  EXPECT_EQ(ReadTermEntryByNumber(1, 2).term, "BOLT");
  const uint8_t* block = Work().layoutArea.data() + areas.termIndexes[0].blockBuffer;
  EXPECT_EQ(block[1], 'A');  // the first entry's text after its mask
}

}  // namespace
}  // namespace seeker
