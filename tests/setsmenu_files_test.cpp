// Save Set List and Load Set List driven by keys: where the files land, the
// name rules and the reserved names, the replace question, cancelling a long
// save, a save that may not write, and loads that refuse foreign or damaged
// files without touching the set list.
#include <fcntl.h>
#include <unistd.h>

#include "sets/setcommands.h"
#include "sets/setfile.h"
#include "sets/setlistdialogs.h"
#include "tests/setsmenu_fixture.h"

#include "tests/scratch.h"

namespace seeker::testing {
namespace {

// Drives Save Set List and Load Set List with key scripts and checks the files, the screens and
// the set list they leave. A test puts sets into the store or copies a fixture to drive C:, then
// RunSetsMenu plays Save() or Load() followed by the keys for the questions and boxes that come
// up; a Dump key in the script keeps the screen of that moment for Dumped. The keys must follow
// the order of the boxes: one box more or less shifts the later answers. Scripts that meet a disk
// error make RunSetsMenu return false.
class SetListFilesTest : public SetsMenuTest {
 public:
  fs::path DriveC() const { return dir_ / "c"; }
  // A fixture of tests/data/stl copied to drive C:.
  void Provide(const std::string& fixture) const {
    fs::copy_file(fs::path(SEEKER_TEST_DATA) / "stl" / fixture, DriveC() / fixture);
  }
  static std::string Save() { return Item(kItemSaveSetList); }
  static std::string Load() { return Item(kItemLoadSetList); }

  // Hints for a missing file and for a file that may not be written.
  static void UseDiskHints() {
    // Gives errors 53 and 75 a text of their own. Tests that do not call this see the built-in
    // hint for a missing file instead.
    dictionary.diskHints = {DiskHint{}, DiskHint{53, "Spelling of the file name"}, DiskHint{75, "Write protection"}};
  }

  void MakeTwoSets() {
    AddSet({1, 40000}, "FIRST, WITH A COMMA");
    AddSet({5}, "SECOND");
    lastSetCreated = 2;
  }
};

// Without a drive the file goes to C:, lower case is made upper case, and .STL is added only when
// the name has no extension. In each script the first Enter ends the name and the second closes
// the completion box.
TEST_F(SetListFilesTest, NamesLandWhereTheySay) {
  MakeTwoSets();
  RunSetsMenu(Save() + "MYSETS<Enter><Enter>");
  RunSetsMenu(Save() + "a:mysets<Enter><Enter>");
  RunSetsMenu(Save() + "C:OTHER.LST<Enter><Enter>");
  EXPECT_EQ(FilesIn(DriveC()), (std::vector<std::string>{"MYSETS.STL", "OTHER.LST"}));
  EXPECT_EQ(FilesIn(dir_ / "a"), std::vector<std::string>{"MYSETS.STL"});
  EXPECT_EQ(ReadFile(DriveC() / "MYSETS.STL").substr(0, 14), "!@#DIRDAT 2 \r\n");
  EXPECT_EQ(ReadFile(DriveC() / "MYSETS.STL"), ReadFile(dir_ / "a" / "MYSETS.STL"));
}

TEST_F(SetListFilesTest, TheNameBoxNamesTheDriveAndTheCompletionBoxFollows) {
  MakeTwoSets();
  RunSetsMenu(Save() + "<Dump ask>MYSETS<Enter><Dump done><Enter>");
  const std::string ask = Dumped("ask");
  EXPECT_NE(ask.find("Save with what name on C"), std::string::npos) << ask;
  EXPECT_NE(ask.find("(or include a drive spec)"), std::string::npos) << ask;
  const std::string done = Dumped("done");
  EXPECT_NE(done.find("Your Set List is saved"), std::string::npos) << done;
  EXPECT_NE(done.find(" PRESS ENTER TO CONTINUE "), std::string::npos) << done;
  EXPECT_EQ(currentMenu, MENU_SETS);
}

struct NameRuleCase {
  const char* name;
  NameCheck check;
};

class NameRules : public SetListFilesTest, public ::testing::WithParamInterface<NameRuleCase> {};

TEST_P(NameRules, DecideWhatIsAskedAgain) { EXPECT_EQ(CheckName(GetParam().name), GetParam().check); }

// No name generator is given, so each test is named by its position in the list, and a case put in
// the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    Names, NameRules,
    ::testing::Values(NameRuleCase{"", NameCheck::Refused}, NameRuleCase{"MY SETS", NameCheck::Refused},
                      NameRuleCase{"ABCDEFGHI", NameCheck::Refused}, NameRuleCase{"ABCDEFGH", NameCheck::Accepted},
                      NameRuleCase{"ABCDEFGHI.STL", NameCheck::Accepted},
                      NameRuleCase{"A:ABCDEFGHI", NameCheck::Accepted},
                      NameRuleCase{"\\WORK\\ABCDEFGHI", NameCheck::Accepted},
                      NameRuleCase{"DIRDAT", NameCheck::Accepted}, NameRuleCase{"DIRDAT.STL", NameCheck::Reserved},
                      NameRuleCase{"A:DIRDAT.406", NameCheck::Reserved},
                      // Names that can never name a file.
                      NameRuleCase{".", NameCheck::Unusable}, NameRuleCase{"..", NameCheck::Unusable},
                      NameRuleCase{"A:..", NameCheck::Unusable}, NameRuleCase{"WORK\\.", NameCheck::Unusable},
                      NameRuleCase{"...", NameCheck::Unusable}, NameRuleCase{"A:", NameCheck::Unusable},
                      NameRuleCase{"WORK\\", NameCheck::Unusable}, NameRuleCase{"\\", NameCheck::Unusable},
                      NameRuleCase{"WORK\\\\SETS", NameCheck::Unusable},
                      NameRuleCase{"\\\\SETS", NameCheck::Unusable},
                      NameRuleCase{"MY*SETS", NameCheck::Unusable}, NameRuleCase{"SETS?", NameCheck::Unusable},
                      NameRuleCase{"A/B", NameCheck::Unusable}, NameRuleCase{"A|B", NameCheck::Unusable},
                      NameRuleCase{"A:B:C", NameCheck::Unusable}, NameRuleCase{"1:SETS", NameCheck::Unusable},
                      NameRuleCase{"SE\tTS", NameCheck::Unusable},
                      // Names that may: dots that climb, the top directory,
                      // a path that may not exist.
                      NameRuleCase{"..\\SETS", NameCheck::Accepted}, NameRuleCase{".\\SETS", NameCheck::Accepted},
                      NameRuleCase{"\\SETS", NameCheck::Accepted}, NameRuleCase{"X\\Y", NameCheck::Accepted},
                      NameRuleCase{"SETS.", NameCheck::Accepted}));

TEST_F(SetListFilesTest, ANineLetterNameIsAskedForAgain) {
  MakeTwoSets();
  // No box comes between the two names, so MYSETS is typed straight after the first Enter. That
  // MYSETS.STL is the only file shows that nothing of the refused name stayed in the name box.
  RunSetsMenu(Save() + "ABCDEFGHI<Enter><Dump again>MYSETS<Enter><Enter>");
  EXPECT_NE(Dumped("again").find("Save with what name on C"), std::string::npos);
  EXPECT_EQ(FilesIn(DriveC()), std::vector<std::string>{"MYSETS.STL"});
}

TEST_F(SetListFilesTest, AnUnusableNameIsRefusedWithABoxAndAskedAgainBeforeAnyFileIsTouched) {
  MakeTwoSets();
  RunSetsMenu(Save() + "WORK\\<Enter><Dump box><Enter><Dump again>MYSETS<Enter><Enter>");
  const std::string box = Dumped("box");
  EXPECT_NE(box.find("WORK\\"), std::string::npos) << box;
  EXPECT_NE(box.find("cannot be used as a file name."), std::string::npos) << box;
  EXPECT_NE(Dumped("again").find("Save with what name on C"), std::string::npos) << Dumped("again");
  EXPECT_EQ(FilesIn(DriveC()), std::vector<std::string>{"MYSETS.STL"});
  EXPECT_EQ(currentMenu, MENU_SETS);
}

TEST_F(SetListFilesTest, DirdatIsSavedButRefusedOnLoadAsReserved) {
  MakeTwoSets();
  // The save accepts the bare name and adds .STL to it, while the load refuses the completed
  // DIRDAT.STL.
  RunSetsMenu(Save() + "DIRDAT<Enter><Enter>");
  EXPECT_EQ(FilesIn(DriveC()), std::vector<std::string>{"DIRDAT.STL"});
  // The file was saved while set 1 still had 2 hits, so a load that went through would turn the -2
  // below back into 2.
  DeleteSet(1);
  RunSetsMenu(Load() + "Y<Enter>DIRDAT<Enter><Dump reserved> " + "N<Enter>");
  const std::string box = Dumped("reserved");
  EXPECT_NE(box.find("DIRDAT.STL"), std::string::npos) << box;
  EXPECT_NE(box.find("is a reserved file name."), std::string::npos) << box;
  EXPECT_EQ(setTable.size(1), -2);
  EXPECT_EQ(currentMenu, MENU_SETS);
}

TEST_F(SetListFilesTest, AnExistingFileIsReplacedOnlyAfterYes) {
  MakeTwoSets();
  WriteFile(DriveC() / "MYSETS.STL", "EARLIER");
  // X is neither answer and N declines, so the earlier bytes must still be there; the second
  // script shows that a small y counts as yes.
  RunSetsMenu(Save() + "MYSETS<Enter><Dump replace>X<Enter>N<Enter><Esc>");
  const std::string box = Dumped("replace");
  EXPECT_NE(box.find("C:MYSETS.STL already exists."), std::string::npos) << box;
  EXPECT_NE(box.find("Replace current file? (Y/N)"), std::string::npos) << box;
  EXPECT_TRUE(ReadFile(DriveC() / "MYSETS.STL") == "EARLIER");
  RunSetsMenu(Save() + "MYSETS<Enter>y<Enter><Enter>");
  EXPECT_EQ(ReadFile(DriveC() / "MYSETS.STL").substr(0, 3), "!@#");
}

TEST_F(SetListFilesTest, EscapeDuringALongSaveKeepsTheEarlierFile) {
  // All positions of the hit store are filled to make the save long enough for the Escape to reach
  // it while it runs.
  AddRun(1, hitCapacity, "EVERYTHING");
  WriteFile(DriveC() / "MYSETS.STL", "EARLIER");
  RunSetsMenu(Save() + "MYSETS<Enter>Y<Enter><Busy><Esc><Dump cancelled><Enter>");
  EXPECT_NE(Dumped("cancelled").find("Your Set List save is cancelled"), std::string::npos) << Dumped("cancelled");
  EXPECT_TRUE(ReadFile(DriveC() / "MYSETS.STL") == "EARLIER");
  EXPECT_EQ(FilesIn(DriveC()), std::vector<std::string>{"MYSETS.STL"});
  EXPECT_EQ(currentMenu, MENU_SETS);
}

TEST_F(SetListFilesTest, AFunctionKeyDuringASaveCancelsItAndSwitches) {
  AddRun(1, 1000, "MANY");
  // F3 does two things: it cancels the save and takes the program to the field menu. No earlier
  // file exists, so drive C: must end up empty.
  RunSetsMenu(Save() + "MYSETS<Enter><Busy><F3><Enter>");
  EXPECT_TRUE(FilesIn(DriveC()).empty());
  EXPECT_EQ(currentMenu, MENU_FIELD);
}

TEST_F(SetListFilesTest, ASaveThatMayNotWriteEndsOnTheDiskErrorScreenAndKeepsTheEarlierFile) {
  MakeTwoSets();
  UseDiskHints();
  WriteFile(DriveC() / "MYSETS.STL", "EARLIER");
  bool ended = true;
  const bool ran = WithoutWriteRights(DriveC(), [&] { ended = RunSetsMenu(Save() + "MYSETS<Enter>Y<Enter><Enter>"); });
  if (!ran) GTEST_SKIP() << "the directory could not be made read-only";
  EXPECT_FALSE(ended);
  EXPECT_TRUE(PageShows("DISK RELATED ERROR!")) << page().dumpText();
  EXPECT_TRUE(PageShows("Write protection")) << page().dumpText();
  EXPECT_FALSE(PageShows("Your Set List is saved"));
  EXPECT_TRUE(ReadFile(DriveC() / "MYSETS.STL") == "EARLIER");
  EXPECT_EQ(FilesIn(DriveC()), std::vector<std::string>{"MYSETS.STL"});
  EXPECT_EQ(setCount, 2);
}

TEST_F(SetListFilesTest, ASaveThatCannotCreateItsFileShowsTheNumberedDiskErrorAndThenTheFieldMenu) {
  MakeTwoSets();
  UseDiskHints();
  // A directory already bears the name the save wants, which gives error 75 although drive C: can
  // be written. No replace question comes up for it: the script goes straight from the name to the
  // error screen.
  fs::create_directory(DriveC() / "MYSETS.STL");
  const bool ended = RunSetsMenu(Save() + "MYSETS<Enter><Dump error><Enter>");
  EXPECT_FALSE(ended);
  EXPECT_NE(Dumped("error").find("DISK RELATED ERROR! 75 "), std::string::npos) << Dumped("error");
  EXPECT_EQ(Dumped("error").find("Your Set List is saved"), std::string::npos);
  EXPECT_EQ(currentMenu, MENU_FIELD);
  EXPECT_TRUE(fs::is_directory(DriveC() / "MYSETS.STL"));
  EXPECT_EQ(setCount, 2);
}

TEST_F(SetListFilesTest, ALoadReplacesTheSetListAndItsReferences) {
  AddSet({1, 2, 3}, "OLD");
  // All three point at set 1 of the old list; after the load that number means another set, so
  // each has to go back to 0.
  chosenOutputSet = chosenSearchSet = lastSetDisplayed = 1;
  Provide("THREE.STL");
  RunSetsMenu(Load() + "<Dump question>Y<Enter>THREE<Enter><Dump loaded><Enter>");
  EXPECT_NE(Dumped("question").find("DO YOU WANT TO CONTINUE? (Y/N)"), std::string::npos);
  EXPECT_NE(Dumped("loaded").find("Your Set List is loaded"), std::string::npos) << Dumped("loaded");
  ASSERT_EQ(setCount, 3);
  EXPECT_EQ(hitsUsed, 7);
  EXPECT_EQ(setTable.size(2), -4);
  EXPECT_EQ(ReadSetName(1), "NAME: STEEL");
  EXPECT_EQ(ReadSetName(3), "COMBINE: 1 OR 2");
  EXPECT_EQ(Records(3), (std::vector<int>{3, 7, 100, 32767, 40000}));
  EXPECT_EQ(lastSetCreated, 3);
  EXPECT_EQ(chosenOutputSet + chosenSearchSet + lastSetDisplayed, 0);
  RunSetsMenu("");
  EXPECT_NE(Row(13).find("  3      5   COMBINE: 1 OR 2"), std::string::npos) << Row(13);
  // Sets are listed from row 11, so row 12 is set 2, the deleted one, which has the attribute of
  // flagged lines.
  EXPECT_EQ(page().attr(12, 10), AttrFlaggedSetLine());
}

TEST_F(SetListFilesTest, ASavedListLoadsBackTheSame) {
  MakeTwoSets();
  // Deleting before adding gives the sizes -2, 1 and 2, so the file has to carry a deleted set in
  // front of live ones.
  DeleteSet(1);
  AddSet({7, 8}, "THIRD");
  const SetList before = CurrentSetList();
  RunSetsMenu(Save() + "ROUND<Enter><Enter>");
  DeleteAllSets();
  RunSetsMenu(Load() + "Y<Enter>ROUND<Enter><Enter>");
  const SetList after = CurrentSetList();
  EXPECT_EQ(after.sizes, before.sizes);
  EXPECT_EQ(after.nextStarts, before.nextStarts);
  EXPECT_EQ(after.names, before.names);
  EXPECT_EQ(after.records, before.records);
  EXPECT_EQ(ReadSetName(1), "FIRST, WITH A COMMA");
}

TEST_F(SetListFilesTest, ASeventyFiveCharacterNameIsKeptAsItsFirstSixtyNine) {
  Provide("LONGNAME.STL");
  RunSetsMenu(Load() + "Y<Enter>LONGNAME<Enter><Enter>");
  // ReadSetListFile passes on names of up to 255 characters, so the cut to 69 is made later than
  // the reading.
  const std::string name = ReadSetName(1);
  ASSERT_EQ(name.size(), 69u);
  EXPECT_EQ(name.substr(0, 12), "LONG NAME AB");
  // The panel shows it left of the menu window.
  RunSetsMenu("");
  // Number, size and blanks take 14 columns, which leaves the first 26 characters of the name in
  // the 40 compared.
  EXPECT_EQ(At(11, 2, 40), ("   1      1   " + name).substr(0, 40));
}

struct RefusedLoad {
  const char* fixture;
  const char* typed;
  const char* message;
};

class RefusedLoads : public SetListFilesTest, public ::testing::WithParamInterface<RefusedLoad> {};

TEST_P(RefusedLoads, LeaveTheSetListAsItWas) {
  MakeTwoSets();
  const SetList before = CurrentSetList();
  Provide(GetParam().fixture);
  // The blank after the first dump closes the refusal box; the load question then comes back, and
  // N leaves it for the Sets menu.
  RunSetsMenu(Load() + "Y<Enter>" + GetParam().typed + "<Enter><Dump refused> <Dump again>N<Enter>");
  const std::string box = Dumped("refused");
  EXPECT_NE(box.find(std::string("C:") + GetParam().fixture), std::string::npos) << box;
  EXPECT_NE(box.find(GetParam().message), std::string::npos) << box;
  EXPECT_NE(Dumped("again").find("Loading a Set List will erase ALL"), std::string::npos);
  const SetList after = CurrentSetList();
  EXPECT_EQ(after.sizes, before.sizes);
  EXPECT_EQ(after.records, before.records);
  EXPECT_EQ(after.names, before.names);
  EXPECT_EQ(currentMenu, MENU_SETS);
}

INSTANTIATE_TEST_SUITE_P(
    Files, RefusedLoads,
    ::testing::Values(RefusedLoad{"OTHERDB.STL", "OTHERDB", "is not a Set List saved by this program."},
                      RefusedLoad{"DAMAGED.STL", "DAMAGED", "is damaged"}),
    [](const ::testing::TestParamInfo<RefusedLoad>& info) {
      // Test names may hold only letters, digits and underscores, so the typed name is used and
      // not the fixture's, which has a dot.
      return std::string(info.param.typed);
    });

TEST_F(SetListFilesTest, AMissingFileShowsTheDiskErrorScreenAndThenTheFieldMenu) {
  MakeTwoSets();
  UseDiskHints();
  const bool ended = RunSetsMenu(Load() + "Y<Enter>NOSUCH<Enter><Dump error><Enter>");
  EXPECT_FALSE(ended);
  EXPECT_NE(Dumped("error").find("DISK RELATED ERROR!"), std::string::npos) << Dumped("error");
  EXPECT_EQ(currentMenu, MENU_FIELD);
  EXPECT_EQ(setCount, 2);
}

TEST_F(SetListFilesTest, AMissingFileWithoutAHintShowsTheBuiltInHintAndKeepsTheList) {
  MakeTwoSets();
  // UseDiskHints is not called here, so error 53 falls back on the built-in text.
  EXPECT_FALSE(RunSetsMenu(Load() + "Y<Enter>NOSUCH<Enter><Dump error><Enter>"));
  const std::string error = Dumped("error");
  EXPECT_NE(error.find("DISK RELATED ERROR! 53  420"), std::string::npos) << error;
  EXPECT_NE(error.find("File not found - check the name, drive and directory"), std::string::npos) << error;
  EXPECT_EQ(setCount, 2);
  EXPECT_EQ(setTable.size(1), 2);
  EXPECT_EQ(HitAt(setTable.start(1) + 1), 40000u);
  EXPECT_EQ(currentMenu, MENU_FIELD);
}

TEST_F(SetListFilesTest, NoOrEscapeAtTheLoadQuestionLeavesTheList) {
  MakeTwoSets();
  Provide("THREE.STL");
  // Three ways out: N at the question, Escape at the question, and Escape at the name box after
  // Yes. THREE.STL lies ready, so a load that went ahead would raise setCount to 3.
  RunSetsMenu(Load() + "N<Enter>");
  RunSetsMenu(Load() + "<Esc>");
  RunSetsMenu(Load() + "Y<Enter><Esc>");
  EXPECT_EQ(setCount, 2);
  EXPECT_EQ(currentMenu, MENU_SETS);
}

}  // namespace
}  // namespace seeker::testing
