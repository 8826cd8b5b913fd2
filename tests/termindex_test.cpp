// The term index readers: blocks, the entry cache, entries across a block
// end, masks, the directory search, and the postings offsets.
#include <gtest/gtest.h>

#include "database/dictionary.h"
#include "database/filelayouts.h"
#include "database/termindex.h"
#include "dictionary_fixture.h"
#include "errors_backend.h"

namespace seeker {
namespace {

using testing::ScratchDir;
using testing::WriteBytes;
using testing::Word3;

// Checks the readers of a term index, which pair a block file of masks and terms with an entry
// file of 3-byte positions, and then the mask bits and the postings offsets. The fixture tests
// describe their index in the global dictionary through Use, and those that read write small files
// to the scratch directory first. An entry carries no length: it runs from its own position to the
// next one. Here LoadTermBlock comes before ReadTermEntry, while ReadTermEntryByNumber is called
// without it.
class TermIndexTest : public ::testing::Test {
 protected:
  ScratchDir dir{"termindex"};
  // One index with the given directory numbers, block size and mask length.
  void Use(std::vector<long> numbers, int blockSize, int cache, int mask) {
    dictionary = Dictionary{};
    dictionary.termBlockSize = blockSize;
    dictionary.blockBufferBytes = format::BlockBufferSize(blockSize);
    dictionary.entryCacheBytes = static_cast<uint16_t>(cache);
    dictionary.termIndexCount = 1;
    dictionary.termIndexes.resize(2);
    TermIndexInfo& t = dictionary.termIndexes[1];
    t.maskLength = mask;
    t.blockFileName = "T.BLK";
    t.entryFileName = "T.ENT";
    t.directory.assign(numbers.size() + 1, "");
    // Slot 0 is padding, so that the numbers line up with blocks counted from 1.
    t.directoryNumbers = {0};
    for (long n : numbers) t.directoryNumbers.push_back(n);
    // The last number is one past the last entry: {1, 3, 4} puts entries 1 and 2 in block 1, entry
    // 3 in block 2, and gives a count of 3.
    t.entryCount = numbers.back() - 1;
    testing::UseDrives({{'C', dir.path}});
    databaseLocation = "C:";
    // The reader state is not held by the fixture, so a block or cache left by the test before has
    // to be dropped here.
    ResetTermIndexes();
  }
  const TermIndexState& state() { return TermIndexStateOf(1); }
};

TEST_F(TermIndexTest, AnEntryRunsPastItsBlockIntoTheBufferedBytesOfTheNext) {
  // Block size 1000: blocks of 1001 bytes, buffers of 1024.
  std::string blocks(1001, '.');
  blocks[0] = '\x01';
  std::string tail = "ABCDEFGHIJKLMNOPQRSTUV";  // 22 bytes after the mask
  // The mask is byte 990 and 10 letters fill block 1 up to byte 1000; the other 12 open the next
  // block. 1001 + 12 = 1013 bytes fit the 1024-byte buffer, so one load holds the whole entry.
  blocks.replace(990, 11, "\x02" + tail.substr(0, 10));
  blocks += tail.substr(10) + "\x04" "NUTS";
  WriteBytes(dir.path / "T.BLK", blocks);
  // Four positions bound three entries; the last, at byte 17, only marks where entry 3 ends.
  WriteBytes(dir.path / "T.ENT", Word3(7, 0) + Word3(7, 990) + Word3(8, 12) + Word3(8, 17));
  Use({1, 3, 4}, 1000, 30, 1);
  LoadTermBlock(1, 1);
  TermEntry e = ReadTermEntry(1, 2);
  EXPECT_EQ(e.mask, "\x02");
  EXPECT_EQ(e.term, tail);  // 12 + 1001 - 990 = 23 bytes with the mask
  TermEntry next = ReadTermEntryByNumber(1, 3);
  EXPECT_EQ(next.term, "NUTS");
  EXPECT_EQ(state().heldBlock, 2);
}

TEST_F(TermIndexTest, TheEntryCacheReloadsAtEntry1000ButNot999) {
  std::string text(1001, 'x'), entries;
  // Entry e needs records e - 1 and e, 6 bytes from offset 3 * (e - 1), so these 1002 records
  // bound entries 1 to 1001.
  for (int e = 0; e <= 1001; ++e) entries += Word3(1, e);
  WriteBytes(dir.path / "T.BLK", text);
  WriteBytes(dir.path / "T.ENT", entries);
  Use({1, 1002}, 2000, 3000, 0);
  LoadTermBlock(1, 1);
  ReadTermEntry(1, 1);
  EXPECT_EQ(state().cacheStart, 0);
  EXPECT_EQ(state().counts.caches, 1);
  ReadTermEntry(1, 999);  // bytes 2994 to 2999
  EXPECT_EQ(state().counts.caches, 1);
  ReadTermEntry(1, 1000);  // bytes 2997 to 3002
  EXPECT_EQ(state().counts.caches, 2);
  EXPECT_EQ(state().cacheStart, 2997);
  ReadTermEntry(1, 5);  // before the cache: read again from its offset
  EXPECT_EQ(state().cacheStart, 12);
}

TEST_F(TermIndexTest, ANegativeLengthIsADamagedIndex) {
  WriteBytes(dir.path / "T.BLK", "ABCDEFGH");
  // Start 5 and end 2 in the same block give a length of -3.
  WriteBytes(dir.path / "T.ENT", Word3(1, 5) + Word3(1, 2));
  Use({1, 2}, 100, 30, 0);
  try {
    ReadTermEntryByNumber(1, 1);
    FAIL();
  } catch (const Failure& f) {
    EXPECT_EQ(f.error, kErrDamagedIndex);
  }
}

TEST_F(TermIndexTest, AnEntryPastTheBlockFilesEndIsADamagedIndex) {
  WriteBytes(dir.path / "T.BLK", "ABC");
  // The entry would run from byte 0 to byte 8, but the block file holds 3 bytes.
  WriteBytes(dir.path / "T.ENT", Word3(1, 0) + Word3(1, 8));
  Use({1, 2}, 100, 30, 0);
  EXPECT_THROW(ReadTermEntryByNumber(1, 1), Failure);
}

TEST_F(TermIndexTest, TheDirectorySearchFindsTheLineWithTheLargestNumberNotAbove) {
  Use({1, 5, 9, 12}, 100, 30, 0);
  struct Case {
    long entry;
    long block;
  };
  for (Case c : {Case{1, 1}, Case{4, 1}, Case{5, 2}, Case{8, 2}, Case{9, 3}, Case{11, 3}})
    EXPECT_EQ(TermBlockOf(1, c.entry), c.block) << c.entry;
}

TEST(TermMasks, BitNumbersCountFromTheLastMaskByte) {
  // 0x80 in the last byte is bit 8, and 0x01 in the byte before it is bit 9.
  TermEntry two{std::string("\x01\x80", 2), "T"};
  std::vector<int> set;
  for (int b = 1; b <= 16; ++b)
    if (EntryHasField(two, b)) set.push_back(b);
  EXPECT_EQ(set, (std::vector<int>{8, 9}));
  TermEntry one{"\x06", "T"};
  set.clear();
  for (int b = 1; b <= 16; ++b)
    if (EntryHasField(one, b)) set.push_back(b);
  EXPECT_EQ(set, (std::vector<int>{2, 3}));
  EXPECT_FALSE(EntryHasField(TermEntry{"", "T"}, 1));
}

TEST(Postings, TableValuesAndPositionsLieAtTheirByteOffsets) {
  ScratchDir dir("postings");
  dictionary = Dictionary{};
  dictionary.fileList = {"", "POST.DAT"};
  dictionary.recordLength = {0, 512};
  dictionary.postingsFile = 1;
  dictionary.sectionCount = 2;
  // Section 2 starts at record 2, which is byte 2 * 512 = 1024.
  dictionary.sectionStart = {0, 0, 2};
  testing::UseDrives({{'C', dir.path}});
  databaseLocation = "C:";
  EXPECT_EQ(PostingsTableOffset(2, 127), 1024u + 508u);  // last of the first record
  EXPECT_EQ(PostingsTableOffset(2, 128), 1536u);         // first of the second
  // The positions follow 3 + 1 table values of 4 bytes, hence 16; they take 2 bytes each, so the
  // fifth is 8 bytes further on.
  EXPECT_EQ(PostingOffset(2, 3, 1), 1024u + 16u);
  EXPECT_EQ(PostingOffset(2, 3, 5), 1024u + 24u);
  std::string file(1024, '\0');
  file += format::EncodeSingleText(3) + format::EncodeSingleText(0) + format::EncodeSingleText(2) +
          format::EncodeSingleText(2);
  WriteBytes(dir.path / "POST.DAT", file);
  EXPECT_EQ(ReadPostingsTableValue(2, 0), 3);
  EXPECT_EQ(ReadPostingsTableValue(2, 2), ReadPostingsTableValue(2, 3));  // term 2 has no postings
  // Value 4 would start at 1024 + 16 = 1040, just where the file ends.
  EXPECT_THROW(ReadPostingsTableValue(2, 4), Failure);
}

}  // namespace
}  // namespace seeker
