// Reading the dictionary: value kinds, item tables, derived values, lookups
// and the drive search of the loading sequence.
#include <gtest/gtest.h>

#include "database/dictionary.h"
#include "database/dictionary_reader.h"
#include "dictionary_fixture.h"
#include "errors_backend.h"
#include "frame/errors.h"
#include "frame/globals.h"

namespace seeker {
namespace {

using testing::FixtureDatabase;
using testing::ScratchDir;
namespace fs = std::filesystem;

// Checks the dictionary from single values up to a full load, mostly by changing one part of a
// FixtureDatabase and comparing what the parser or the loading sequence makes of it. ParseFailure
// turns a parse into a comparable result: the Failure thrown, or error 0 at location 0 when the
// text is accepted. The parser tests need only the text, while the drive and title tests write the
// files, map drives with UseDrives and install a key capture before LoadDatabase. The lookup
// functions take no dictionary argument, so those tests must first fill the shared `dictionary`.
Failure ParseFailure(const FixtureDatabase& db) {
  try {
    ParseDictionary(db.DictionaryText());
  } catch (const Failure& f) {
    return f;
  }
  return Failure(0, 0);
}

TEST(DictionaryValues, KindsEndAtCommasAndLineEnds) {
  // Covers blanks around a number, a comma inside quotes, and the x after the closing quote, which
  // is skipped up to the next comma. Line, in contrast, keeps its comma.
  DictionaryReader in("  12 , \"A, B\" x,-7\r\nrest of, line\r\n3.5\r\n40000\r\nABC\r\n");
  EXPECT_EQ(in.Integer(), 12);
  EXPECT_EQ(in.Word(), "A, B");
  EXPECT_EQ(in.Integer(), -7);
  EXPECT_EQ(in.Line(), "rest of, line");
  EXPECT_DOUBLE_EQ(in.Number(), 3.5);
  EXPECT_THROW(in.Integer(), Failure);  // 40000 is no 16-bit integer
  try {
    // The refused 40000 has been consumed, so this read meets ABC. That is consumed too, which
    // leaves nothing for the Line call below.
    in.Integer();
  } catch (const Failure& f) {
    EXPECT_EQ(f.error, kErrTypeMismatch);
  }
  try {
    in.Line();
  } catch (const Failure& f) {
    EXPECT_EQ(f.error, kErrInputPastEnd);
  }
}

TEST(DictionaryItems, TablesAreKeptUnderTheirContent) {
  Dictionary d = ParseDictionary(FixtureDatabase().DictionaryText());
  EXPECT_EQ(d.fileCount(), 16);
  EXPECT_EQ(d.fileList[3], "DIRDAT.003");
  EXPECT_EQ(d.fieldCount(), 12);
  EXPECT_EQ(d.recordLength[16], 512);
  EXPECT_EQ(d.outputTemplates[3].count(), 3);
  // Lists count from 1 with a 0 in the unused first slot, so the "8,9" of item 31 is kept as three
  // numbers.
  EXPECT_EQ(d.outputTemplates[2].second, (std::vector<int>{0, 8, 9}));
  EXPECT_EQ(d.hintCount(), 2);
  EXPECT_EQ(d.diskHints[1].error, 61);
  EXPECT_EQ(d.diskHints[1].text, "Disk full: free some space");
  EXPECT_EQ(d.recordCount, 2);
  EXPECT_EQ(d.firstNoteFile, 1);
  EXPECT_EQ(d.openFileCount, 4);
  EXPECT_EQ(d.termIndexes[1].entryCount, 3);
  EXPECT_EQ(d.termIndexes[1].maskLength, 1);
  EXPECT_EQ(d.termIndexes[1].blockFileName, "TERM1.BLK");
  EXPECT_EQ(d.positionBlockSize, 1024);
  EXPECT_EQ(d.windowSize, 4000);
  EXPECT_EQ(d.titleLine, "  TITLE OF THE DIRECTORY");
  EXPECT_EQ(d.fixedItemText, "FIXED");
  EXPECT_EQ(d.exportFieldCodes, (std::vector<int>{0, 1, 3}));
  EXPECT_EQ(d.largestValueList, 3);
  EXPECT_EQ(d.noteBitmapBytes, 1);
}

TEST(DictionaryItems, ALabelLineLosesItsLastCharacterWhateverItIs) {
  Dictionary d = ParseDictionary(FixtureDatabase().DictionaryText());
  // The 1 heading item 30 is the last index, not the count, so two lines follow it: "NAME*" and
  // "CITY:".
  EXPECT_EQ(d.labelTexts, (std::vector<std::string>{"NAME", "CITY"}));
}

TEST(DictionaryItems, PostingsSectionsOf1024And700BytesStartAtRecords0_2_3) {
  Dictionary d = ParseDictionary(FixtureDatabase().DictionaryText());
  // Slot 0 is unused. In units of 512 bytes, byte 1024 begins unit 2 and byte 1024 + 700 = 1724
  // falls in unit 3, which matches the starts expected here.
  EXPECT_EQ(d.sectionStart, (std::vector<long>{0, 0, 2, 3}));
  EXPECT_EQ(d.sectionField[2], 2);
}

// A damaged item 34: section sizes no file can have keep the starts
// ascending and within a byte offset, and an entry cache or block size no
// word can hold is refused.
TEST(DictionaryItems, SizesBeyondEveryFileOrWordAreKeptOrRefusedNotWrapped) {
  FixtureDatabase db;
  db.replaced[34] = "3\r\n1E+30\r\n-1E+30\r\n0,0\r\n1,2,3\r\n";
  Dictionary d = ParseDictionary(db.DictionaryText());
  // The huge first size is held at 2^32, and the negative second size does not pull the third
  // start below the second.
  EXPECT_EQ(d.sectionStart, (std::vector<long>{0, 0, 4294967296L, 4294967296L}));

  // One value at a time is beyond a word: too large, negative, or not a number.
  for (const char* sizes : {"1E+30\r\n1023\r\n", "3000\r\n-1E+30\r\n", "NAN\r\n1023\r\n"}) {
    FixtureDatabase bad;
    bad.replaced[23] = sizes;
    EXPECT_EQ(ParseFailure(bad).error, kErrOverflow) << sizes;
  }
}

struct SizeCase {
  int termBlock;
  int blockBuffer;
};
class BlockBufferTest : public ::testing::TestWithParam<SizeCase> {};
TEST_P(BlockBufferTest, IsTheNextMultipleOf64AboveTheBlockSize) {
  FixtureDatabase db;
  db.termBlock = GetParam().termBlock;
  // A block size that is itself a multiple of 64 still moves up to the next one: 1023 gives 1024,
  // but 1024 gives 1088.
  EXPECT_EQ(ParseDictionary(db.DictionaryText()).blockBufferBytes, GetParam().blockBuffer);
}
INSTANTIATE_TEST_SUITE_P(Sizes, BlockBufferTest,
                         ::testing::Values(SizeCase{1023, 1024}, SizeCase{1024, 1088}, SizeCase{1000, 1024},
                                           SizeCase{63, 64}, SizeCase{64, 128}));

struct CheckCase {
  std::string name;
  // Applied to a fresh fixture, so each case differs from an accepted dictionary only by this
  // change.
  std::function<void(FixtureDatabase&)> change;
  int error;
  int location;
};
// Found by GoogleTest through the argument's namespace, so a failing case is reported by name.
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }
class DictionaryCheckTest : public ::testing::TestWithParam<CheckCase> {};
TEST_P(DictionaryCheckTest, RefusesWithItsErrorAndLocation) {
  FixtureDatabase db;
  GetParam().change(db);
  Failure f = ParseFailure(db);
  EXPECT_EQ(f.error, GetParam().error);
  EXPECT_EQ(f.location, GetParam().location);
}
// Cases expecting 0, 0 are accepted and mark the near side of a limit, as 3000 does against 3001.
// An entry cache of 65538 would become 2 if cut to 16 bits and pass the limit, so it has to be
// refused before that. The names become part of the test names and must be unique, with letters,
// digits and underscores only.
INSTANTIATE_TEST_SUITE_P(
    Cases, DictionaryCheckTest,
    ::testing::Values(
        CheckCase{"EntryCache3000IsAccepted", [](FixtureDatabase& db) { db.entryCache = 3000; }, 0, 0},
        CheckCase{"EntryCache3001", [](FixtureDatabase& db) { db.entryCache = 3001; }, 150, 45},
        CheckCase{"EntryCacheAbove65535", [](FixtureDatabase& db) { db.entryCache = 65538; }, 6, 56},
        CheckCase{"SecondDirectoryShorterIsAccepted", [](FixtureDatabase& db) { db.secondDirectoryLines = 1; }, 0, 0},
        CheckCase{"SecondDirectoryLonger", [](FixtureDatabase& db) { db.secondDirectoryLines = 3; }, 151, 45},
        CheckCase{"TemplateCount3", [](FixtureDatabase& db) {
                    // Item 31 is four counted lists. Only the third differs from the fixture, with
                    // 2 numbers in place of 3.
                    db.replaced[31] = "1\r\n7\r\n2\r\n8,9\r\n2\r\n4,5\r\n1\r\n10\r\n"; }, 203, 46},
        CheckCase{"TemplateCount4", [](FixtureDatabase& db) {
                    // Here the fourth list is empty, and the third has its usual 3 numbers.
                    db.replaced[31] = "1\r\n7\r\n2\r\n8,9\r\n3\r\n4,5,6\r\n0\r\n"; }, 204, 46},
        CheckCase{"TemplateLongerThanFormat3", [](FixtureDatabase& db) {
                    db.replaced[6] = "1\r\n1\r\n2\r\n1,2\r\n1\r\n1\r\n1\r\n3\r\n"; }, 9, 43},
        CheckCase{"ElevenHints", [](FixtureDatabase& db) { db.hints.assign(11, "61x"); }, 9, 44},
        CheckCase{"MenuNumberAbove10", [](FixtureDatabase& db) { db.replaced[28] = "1\r\n11\r\n"; }, 9, 45},
        CheckCase{"SixteenMenus", [](FixtureDatabase& db) { db.replaced[29] = "16\r\n"; }, 9, 45},
        CheckCase{"NoMark", [](FixtureDatabase& db) { db.replaced[1] = "BIGRAC\r\n"; }, kErrDictionaryMark, 43},
        CheckCase{"MarkWrongInItsSixthCharacter", [](FixtureDatabase& db) { db.replaced[1] = "BIGR&D00\r\n"; },
                  kErrDictionaryMark, 43},
        CheckCase{"MarkCutAfterFiveCharacters", [](FixtureDatabase& db) { db.replaced[1] = "BIGR&\r\n"; },
                  kErrDictionaryMark, 43},
        CheckCase{"FileCountNotANumber", [](FixtureDatabase& db) { db.replaced[3] = "X\r\n"; }, 13, 42},
        CheckCase{"PositionBlockNotWholeValues", [](FixtureDatabase& db) { db.positionBlock = 1022; }, 6, 56}),
    [](const auto& info) { return info.param.name; });

class LookupTest : public ::testing::Test {
 protected:
  void SetUp() override { dictionary = ParseDictionary(FixtureDatabase().DictionaryText()); }
};

TEST_F(LookupTest, FieldNamesAndValueTextsLoseTrailingBlanks) {
  EXPECT_EQ(FieldName(0), "FIELD 0");
  EXPECT_EQ(FieldName(12), "FIELD 12");
  EXPECT_EQ(ValueCount(10), 3);
  EXPECT_EQ(ValueText(10, 2), "SIC TWO");
  EXPECT_EQ(ValueText(10, 3), "SIC THREE");
}

TEST_F(LookupTest, Field11NamesValuesOfField10ByNumber) {
  EXPECT_EQ(ValueCount(11), 2);
  // Value 1 of field 11 is the text "2", which is taken as a value number of field 10.
  EXPECT_EQ(ValueText(11, 1), "SIC TWO");
  EXPECT_EQ(ValueText(11, 2), "SIC THREE");
}

TEST_F(LookupTest, FunctionKeysMenusAndHelpTopics) {
  EXPECT_EQ(KeyMenu(1), 6);
  EXPECT_EQ(KeyMenu(3), 1);
  EXPECT_EQ(KeyMenu(10), 0);
  EXPECT_EQ(MenuKey(6), 1);
  EXPECT_EQ(MenuKey(4), 6);
  // No key leads to menu 9, and 0 says so. KeyMenu gives the same answer for a key without a menu.
  EXPECT_EQ(MenuKey(9), 0);
  EXPECT_EQ(MenuGeometryOf(2).tabWidth, 30);
  EXPECT_EQ(MenuGeometryOf(1).tabAttached, 1);
  // Item 29 describes two menus, so a higher number yields zeros.
  EXPECT_EQ(MenuGeometryOf(7).topRow, 0);
  EXPECT_EQ(HelpTopicStart(0), 1);
  EXPECT_EQ(HelpTopicStart(3), 9);
  EXPECT_EQ(TitleLine(), "  TITLE OF THE DIRECTORY");
  EXPECT_EQ(FindHint(71), 2);
  // 75 has no hint, so the second code decides. Without one, the next call gives 0.
  EXPECT_EQ(FindHint(75, 71), 2);
  EXPECT_EQ(FindHint(75), 0);
}

TEST(DictionaryTextFile, NamesAndValuesComeFromTheFileOfItem22) {
  ScratchDir dir("textfile");
  FixtureDatabase db;
  // The fifth length becomes 12, which cuts DIRDAT.005 into records of 12 bytes.
  db.replaced[7] = "16\r\n32,42,1,4,12,1,1,1,1,1,1,1,1,1,1,512\r\n";
  db.replaced[8] = "1\r\n";
  db.replaced[10] = "12\r\n";
  for (int i = 0; i <= 12; ++i) db.replaced[10] += "20,1\r\n";
  db.replaced[11] = "";
  db.replaced[18] = "1\r\n12\r\n5\r\n4\r\n5\r\n";
  // Write leaves DIRDAT.005 empty, so the texts have to be put there afterwards.
  db.Write(dir.path);
  // Record f is the name of field f; records s(10).. are value texts.
  testing::WriteBytes(dir.path / "DIRDAT.005", "FIRST FIELD SIC TWO     SIC THREE   2           ");
  dictionary = ParseDictionary(db.DictionaryText());
  testing::UseDrives({{'C', dir.path}});
  // Set by hand because LoadDatabase, which finds the location, is not called here.
  databaseLocation = "C:";
  EXPECT_EQ(FieldName(1), "FIRST FIELD");
  EXPECT_EQ(ValueText(10, 2), "SIC TWO");
  EXPECT_EQ(ValueText(11, 1), "SIC TWO");  // text 4 holds "2"
}

TEST(DriveSearch, ADictionaryOnDIsFoundWhenCHasNone) {
  ScratchDir c("search-c"), d("search-d");
  FixtureDatabase().Write(d.path);
  testing::UseDrives({{'C', c.path}, {'D', d.path}});
  auto keys = testing::InstallCapture({});
  LoadDatabase();
  EXPECT_EQ(databaseLocation, "D:");
  EXPECT_EQ(DatabaseFileName(2), "D:DIRDAT.002");
  EXPECT_TRUE(IsKeptOpen(4));
  // Item 18 gives 4 as the number of files kept open, so file 5 is the first one outside it.
  EXPECT_FALSE(IsKeptOpen(5));
  EXPECT_EQ(KeptFile(2).recordLength(), 42);
  EXPECT_EQ(KeptFile(1).Get(1).substr(0, 2), " 0");
  EXPECT_EQ(HelpFile().recordLength(), 70);
  // The fixture writes no DIRDAT.406: loading creates it, beside the dictionary that was found.
  EXPECT_TRUE(fs::exists(d.path / "DIRDAT.406"));
  EXPECT_FALSE(fs::exists(c.path / "DIRDAT.406"));
  CloseAllFiles();
  EXPECT_FALSE(IsKeptOpen(1));
}

struct DigitCase {
  std::string digits;
  std::vector<int> expected;  // files 1..3
};
class LocationDigitTest : public ::testing::TestWithParam<DigitCase> {};
// The digits follow the mark in item 1, one for each file. A missing digit or a character that is
// no digit counts as 0, so "1x1" gives 1, 0, 1, while the prefix stays "C:" in each case.
TEST_P(LocationDigitTest, ChoosesAPrefixThatIsAlwaysTheDatabaseLocation) {
  ScratchDir dir("digits");
  FixtureDatabase db;
  db.digits = GetParam().digits;
  db.Write(dir.path);
  testing::UseDrives({{'C', dir.path}});
  auto keys = testing::InstallCapture({});
  LoadDatabase();  // every listed file opened at the location
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(LocationDigit(i), GetParam().expected[static_cast<size_t>(i - 1)]) << i;
    EXPECT_EQ(LocationPrefix(i), "C:");
  }
}
INSTANTIATE_TEST_SUITE_P(Digits, LocationDigitTest,
                         ::testing::Values(DigitCase{"", {0, 0, 0}}, DigitCase{"01", {0, 1, 0}},
                                           DigitCase{"1x1", {1, 0, 1}}));

// The x is ignored on screen 1 and Enter leads to screen 2. Alt-C there changes scheme 1 to 0 and
// starts again at screen 1, so two more Enters are needed, and an empty key list proves that all
// five were read.
TEST(TitleScreens, AltCOnTheSecondScreenShowsBothAgainInTheNewPalette) {
  ScratchDir dir("titles");
  FixtureDatabase().Write(dir.path);
  testing::UseDrives({{'C', dir.path}});
  auto keys = testing::InstallCapture({Key::Character('x'), Key::Character(kEnter), Key::Extended(kScanAltC),
                                       Key::Character(kEnter), Key::Character(kEnter)});
  LoadDatabase();
  LoadScheme(1);
  ShowTitleScreens();
  EXPECT_TRUE(keys->keys.empty());
  EXPECT_EQ(palette.colourScheme, 0);
  EXPECT_EQ(helpTopic, -1);
  EXPECT_EQ(testing::Row(1), "");  // cleared after screen 2
}

TEST(TitleScreens, ShowTheFileAndThePromptOnRow24ThenRow25) {
  ScratchDir dir("titles2");
  FixtureDatabase().Write(dir.path);
  testing::UseDrives({{'C', dir.path}});
  // With no keys the first wait ends in ProgramEnd, which leaves screen 1 on the page for the
  // checks below.
  auto keys = testing::InstallCapture({});
  LoadDatabase();
  LoadScheme(1);
  try {
    ShowTitleScreens();
  } catch (const ProgramEnd&) {  // the keys ran out on screen 1
  }
  EXPECT_EQ(testing::RowAt(1, 1, 3), "111");
  EXPECT_EQ(testing::RowAt(24, 28, 25), " PRESS ENTER TO CONTINUE ");
  // 0x80 is the blink bit of a text-mode attribute, set on top of the highlight colours.
  EXPECT_EQ(System().page.attr(24, 28), AttrHighlight() | 0x80);
}

}  // namespace
}  // namespace seeker
