// Storing user notes in the four note files and the bitmaps in memory, and
// the word rule of the note search.
#include <gtest/gtest.h>

#include <memory>

#include "platform/failure.h"
#include "platform/faults.h"
#include "search/notes.h"
#include "search_fixture.h"
#include "tests/note_files_check.h"

namespace seeker {
namespace {

// Stores notes in scratch files and searches them. SetUp opens the four files and gathers them,
// with the bitmaps in memory, in one NoteFiles that the note functions take. StoreNote writes the
// text, the link that leads from a record to its text, and one bit per noted record in both copies
// of the bitmap. SearchNotes turns matching notes into a stored set, limited by an active search
// set and by the room in the hit list. FreshStore empties the sets but not the files, so one test
// can search the same notes repeatedly.
class NoteFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::FreshStore();
    testing::ScratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    text1 = std::make_unique<RandomFile>(testing::DosName("NOTE1"), kNote1Width, true);
    text2 = std::make_unique<RandomFile>(testing::DosName("NOTE2"), kNote2Width, true);
    bitmap = std::make_unique<RandomFile>(testing::DosName("BITMAP"), 1, true);
    link = std::make_unique<RandomFile>(testing::DosName("LINK"), 4, true);
    // Record 1 of a text file holds the number of notes, so the first note goes to record 2.
    text1->Put(1, " 0");
    text2->Put(1, " 0");
    // Entry 0 stays empty so that note fields 1 and 2 can be used as indexes directly.
    files.text = {nullptr, text1.get(), text2.get()};
    files.bitmap = bitmap.get();
    files.link = link.get();
    files.records = 100;
    // The bitmaps of both note fields lie one after the other; the second begins at bitmapBytes().
    bitmaps.assign(2 * static_cast<size_t>(files.bitmapBytes()), 0);
    // This points into the vector, which must not be resized afterwards.
    files.bitmaps = bitmaps.data();
  }
  std::string Store(uint32_t record, int k, const std::string& text) {
    // The link is read again before each store, since it tells whether the record already has a
    // text to overwrite.
    NoteLink l = ReadNoteLink(files, record);
    StoreNote(files, record, k, text, l);
    return text;
  }
  // File records hold one byte and count from 1, so byte n in memory is record n + 1 in the file.
  uint8_t BitmapFileByte(int n) { return static_cast<uint8_t>(bitmap->Get(static_cast<uint32_t>(n))[0]); }

  std::unique_ptr<RandomFile> text1, text2, bitmap, link;
  std::vector<uint8_t> bitmaps;
  NoteFiles files;
};

TEST_F(NoteFilesTest, AFirstNoteAppendsATextRecordAndSetsTheBit) {
  Store(10, 1, "Steel and wire");
  EXPECT_EQ(text1->Get(1).substr(0, 3), " 1 ");
  // The 14 characters are padded with blanks to the full record of 30.
  EXPECT_EQ(text1->Get(2), "Steel and wire" + std::string(16, ' '));
  NoteLink l = ReadNoteLink(files, 10);
  EXPECT_EQ(l.text[1], 2);
  EXPECT_EQ(l.text[2], 0);
  // Record 10 is bit 2^(7 - 1) of byte 1 of bitmap 1, in memory and in the file.
  EXPECT_EQ(bitmaps[1], 0x40);
  EXPECT_EQ(BitmapFileByte(2), 0x40);
  EXPECT_TRUE(NoteBit(files, 1, 10));
  EXPECT_FALSE(NoteBit(files, 2, 10));

  Store(10, 2, "Second");
  int bytes = files.bitmapBytes();
  EXPECT_EQ(bitmaps[static_cast<size_t>(bytes + 1)], 0x40);
  EXPECT_EQ(BitmapFileByte(bytes + 2), 0x40);
  RecordNotes notes = ReadNotes(files, 10);
  EXPECT_EQ(notes.text[1], "Steel and wire");
  EXPECT_EQ(notes.text[2], "Second");
  EXPECT_EQ(notes.count, 2);
  EXPECT_EQ(ReadNotes(files, 11).count, 0);
}

TEST_F(NoteFilesTest, AChangedNoteIsRewrittenInPlace) {
  Store(3, 1, "First");
  Store(4, 1, "Other");
  // The third store reuses text record 2: the count stays at 2 and the neighbouring note in record
  // 3 is untouched.
  Store(3, 1, "Changed");
  EXPECT_EQ(text1->Get(1).substr(0, 3), " 2 ");
  EXPECT_EQ(ReadNoteLink(files, 3).text[1], 2);
  EXPECT_EQ(ReadNotes(files, 3).text[1], "Changed");
  EXPECT_EQ(ReadNotes(files, 4).text[1], "Other");
}

// A store that stops after any of its writes (the next one fails) leaves
// files that agree, a note that reads as the old one or the new one, and the
// bitmaps in memory as they are in the file.
TEST_F(NoteFilesTest, AStoreStoppedAfterAnyWriteLeavesFilesThatAgree) {
  const std::filesystem::path dir = *DriveDirectory('S');
  const testing::NoteFilePaths paths{dir / "NOTE1", dir / "NOTE2", dir / "BITMAP", dir / "LINK"};
  Store(20, 2, "Kept");
  // Each stop on a record of its own that has a first note: the writes of a
  // new second note are the count, the text, the link and the two bitmap
  // bytes; of a changed first note the text and the same three.
  struct Case {
    int k;
    const char* text;
    int writes;
    uint32_t firstRecord;
  };
  for (const Case c : {Case{2, "Second", 5, 30}, Case{1, "Changed", 4, 50}}) {
    for (int stop = 1; stop <= c.writes; ++stop) {
      const uint32_t r = c.firstRecord + static_cast<uint32_t>(stop);
      Store(r, 1, "First");
      const std::string before = ReadNotes(files, r).text[static_cast<size_t>(c.k)];
      ASSERT_EQ(SetFaults("write:" + std::to_string(stop) + ":EIO"), "");
      EXPECT_THROW(Store(r, c.k, c.text), Failure) << c.text << stop;
      SetFaults("");
      EXPECT_EQ(testing::NoteFileProblems(paths, files.records), std::vector<std::string>{}) << c.text << stop;
      const std::string now = ReadNotes(files, r).text[static_cast<size_t>(c.k)];
      EXPECT_TRUE(now == before || now == c.text) << c.text << " " << stop << ": " << now;
      EXPECT_EQ(!now.empty(), NoteBit(files, c.k, r)) << c.text << stop;
      for (int b = 1; b <= 2 * files.bitmapBytes(); ++b)
        EXPECT_EQ(BitmapFileByte(b), bitmaps[static_cast<size_t>(b - 1)]) << c.text << stop << " byte " << b;
      // A run that starts now takes the bitmaps from the file and reads the same.
      std::vector<uint8_t> fromFile;
      for (int b = 1; b <= 2 * files.bitmapBytes(); ++b) fromFile.push_back(BitmapFileByte(b));
      NoteFiles restarted = files;
      restarted.bitmaps = fromFile.data();
      const std::string reread = ReadNotes(restarted, r).text[static_cast<size_t>(c.k)];
      EXPECT_TRUE(reread == before || reread == c.text) << c.text << " " << stop << ": " << reread;
      EXPECT_EQ(!reread.empty(), NoteBit(restarted, c.k, r)) << c.text << stop;
      // Stored whole when tried again.
      Store(r, c.k, c.text);
      EXPECT_EQ(ReadNotes(files, r).text[static_cast<size_t>(c.k)], c.text);
    }
  }
  EXPECT_EQ(ReadNotes(files, 20).text[2], "Kept");
  EXPECT_EQ(testing::NoteFileProblems(paths, files.records), std::vector<std::string>{});
}

// The count in record 1 of a text file that a link cannot follow (negative,
// or past the 16-bit record numbers of a link) is refused before anything
// is written; the last count a link can follow still stores.
TEST_F(NoteFilesTest, ACountNoLinkCanFollowIsRefusedWithNothingWritten) {
  struct Case {
    const char* count;
    bool stored;
  };
  const Case cases[] = {{" 99999", false}, {" 65534", false}, {"-3", false}, {" 99999999999999999999", false},
                        {" 65533", true}};
  for (const Case& c : cases) {
    SetUp();
    text1->Put(1, c.count);
    const uint64_t sizeBefore = text1->size();
    NoteLink link;
    if (c.stored) {
      StoreNote(files, 7, 1, "Last", link);
      EXPECT_EQ(link.text[1], 65535) << c.count;
      EXPECT_EQ(ReadNotes(files, 7).text[1], "Last") << c.count;
      continue;
    }
    try {
      StoreNote(files, 7, 1, "Lost", link);
      ADD_FAILURE() << c.count << " was taken";
    } catch (const Failure& f) {
      EXPECT_EQ(f.error, kErrOverflow) << c.count;
    }
    EXPECT_EQ(text1->size(), sizeBefore) << c.count;
    EXPECT_EQ(text1->Get(1).substr(0, std::string(c.count).size()), c.count);
    EXPECT_EQ(ReadNoteLink(files, 7).text[1], 0) << c.count;
    EXPECT_FALSE(NoteBit(files, 1, 7)) << c.count;
  }
}

TEST_F(NoteFilesTest, SearchWithinASearchSetNamesItWithABlank) {
  Store(3, 1, "steel");
  Store(4, 1, "steel");
  // Becomes set 1. Record 3 has the word but is outside the set, and record 50 is in the set but
  // has no note, which leaves record 4.
  testing::AddStoredSet({4, 50});
  searchSetNumber = 1;
  NoteSearchOutcome out = SearchNotes(files, 1, "USER NAME", "STEEL");
  EXPECT_EQ(SetRecords(out.set), (testing::Records{4}));
  EXPECT_EQ(SetNameOf(out.set), "USER NAME: STEEL (in # 1)");
}

TEST_F(NoteFilesTest, EscapeDuringTheScanLeavesNoSet) {
  Store(3, 1, "steel");
  Store(4, 1, "steel");
  // 27 is the code of Escape, returned at the first poll, before a result can be stored.
  searchHooks.poll = [] { return 27; };
  NoteSearchOutcome out = SearchNotes(files, 1, "USER NAME", "STEEL");
  EXPECT_TRUE(out.escaped);
  EXPECT_EQ(setCount, 0);
}

// The candidates against the room left in the hit list: a list that fills
// the room, or is cut to it, marks the set and names the shortage.
TEST_F(NoteFilesTest, TheRoomLeftDecidesTheCutShortMark) {
  for (uint32_t r : {2u, 9u, 33u, 64u, 100u}) Store(r, 1, "steel");
  // A note in the other field with the same word must not turn up in searches of field 1.
  Store(50, 2, "steel");
  struct Case {
    int room;
    testing::Records found;
    std::string name;
  };
  const std::vector<Case> cases = {
      {6, {2, 9, 33, 64, 100}, "USER NAME: STEEL"},
      {5, {2, 9, 33, 64, 100}, "*USER NAME: STEEL cancelled - insufficient memory"},
      {3, {2, 9, 33}, "*USER NAME: STEEL cancelled - insufficient memory"},
  };
  for (const auto& c : cases) {
    testing::FreshStore();
    // Filler hits use up the list until exactly c.room places remain.
    testing::AddStoredSet(testing::Records(static_cast<size_t>(hitCapacity - c.room), 7));
    NoteSearchOutcome out = SearchNotes(files, 1, "USER NAME", "STEEL");
    ASSERT_FALSE(out.unavailable) << c.room;
    EXPECT_EQ(SetRecords(out.set), c.found) << c.room;
    EXPECT_EQ(SetNameOf(out.set), c.name) << c.room;
  }
  testing::FreshStore();
  NoteSearchOutcome second = SearchNotes(files, 2, "USER DATA", "STEEL");
  EXPECT_EQ(SetRecords(second.set), (testing::Records{50}));
  // A note field without a note holding the word: unavailable, no set.
  testing::FreshStore();
  EXPECT_TRUE(SearchNotes(files, 2, "USER DATA", "WIRE").unavailable);
  EXPECT_EQ(setCount, 0);
}

struct MatchCase {
  const char* note;
  const char* word;
  bool prefix;
  bool matches;
};

TEST(NoteWords, AWordCountsOnlyAtWordBoundaries) {
  // Case is ignored. A hyphen ends a word, but an apostrophe and a digit belong to it. The prefix
  // flag frees only the end of the word: steelworks then matches, while 2steel still fails at its
  // start.
  const std::vector<MatchCase> cases = {
      {"Steel and wire", "STEEL", false, true},
      {"Stainless-steelworks", "STEEL", false, false},
      {"Stainless-steelworks", "STEEL", true, true},
      {"O'STEEL", "STEEL", false, false},
      {"O'STEEL", "STEEL", true, false},
      {"cold steel", "STEEL", false, true},
      {"steel2", "STEEL", false, false},
      {"2steel", "STEEL", true, false},
      {"steelsteel steel", "STEEL", false, true},  // the next occurrence is tried
      {"STEEL AND WIRE CO", "STEEL AND WIRE", false, true},
      {"anything", "", true, true},
  };
  for (const auto& c : cases) EXPECT_EQ(NoteMatches(c.note, c.word, c.prefix), c.matches) << c.note << " / " << c.word;
}

}  // namespace
}  // namespace seeker
