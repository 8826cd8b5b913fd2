// The Sets menu driven by keys: its items, the set number prompts and their
// refusals, the Combine box, the yes/no questions and the limit messages.
#include "sets/setsmenu.h"

#include <sstream>

#include "sets/setcommands.h"
#include "tests/setsmenu_fixture.h"

namespace seeker::testing {
namespace {

// Five sets; set 3 holds 1, 4, 9 and set 5 holds 4, 7.
void MakeFiveSets() {
  // The fixture stores sets straight away without touching lastSetCreated, so the helper sets it
  // by hand and then has the derived set numbers worked out again. The five sets hold 2 + 5 + 3 +
  // 2 + 2 = 14 hits, a total the workspace check relies on.
  SetsMenuTest::AddSet({2, 3}, "ONE");
  SetsMenuTest::AddSet({1, 2, 3, 4, 5}, "TWO");
  SetsMenuTest::AddSet({1, 4, 9}, "THREE");
  SetsMenuTest::AddSet({4, 8}, "FOUR");
  SetsMenuTest::AddSet({4, 7}, "FIVE");
  lastSetCreated = 5;
  UpdateSetNumbers();
}

TEST_F(SetsMenuTest, TheMenuShowsItsElevenItems) {
  // The script holds a dump and no key, so the menu draws itself, finds no key to read and ends
  // the run, which is why true is expected.
  EXPECT_TRUE(RunSetsMenu("<Dump sets>"));
  const std::string screen = page().dumpText();
  for (const std::string& item : kSetsMenuItems) EXPECT_NE(screen.find(item), std::string::npos) << item;
  EXPECT_EQ(helpTopic, kSetsHelpTopic);
}

TEST_F(SetsMenuTest, ThreeOrFiveMakesSetSixNamedAfterItsOperands) {
  MakeFiveSets();
  // Item 3 opens the operators with And highlighted, so one Down picks Or. The empty Enter after 5
  // closes the list of numbers, and the last Enter accepts the proposed name unchanged.
  RunSetsMenu(Item(3) + "<Down><Enter>" + "3<Enter>5<Enter><Enter>" + "<Enter>");
  ASSERT_EQ(setCount, 6);
  // Set 3 holds 1, 4, 9 and set 5 holds 4, 7. Record 4 is in both but is stored once, and the
  // result stays in ascending order.
  EXPECT_EQ(Records(6), (std::vector<int>{1, 4, 7, 9}));
  EXPECT_EQ(ReadSetName(6), "COMBINE: 3 OR 5");
  EXPECT_EQ(lastSetCreated, 6);
  EXPECT_EQ(currentMenu, MENU_SETS);
  // The panel and the status line follow.
  EXPECT_TRUE(PageShows("  6      4   COMBINE: 3 OR 5")) << page().dumpText();
  // The five sets use 14 hits and the new one 4, so 32000 - 18 = 31982 remain.
  EXPECT_TRUE(PageShows("WORKSPACE REMAINING: 31982"));
}

TEST_F(SetsMenuTest, NotTakesExactlyTwoSetsAndThenAsksForTheName) {
  MakeFiveSets();
  // No empty Enter follows the second number: Not closes the list by itself after two sets, so the
  // next keys already go to the name prompt. An extra Enter here would be taken as the answer to
  // that prompt.
  RunSetsMenu(Item(3) + "<Down><Down><Enter>" + "5<Enter>3<Enter>" + "SEVENS<Enter>");
  ASSERT_EQ(setCount, 6);
  // The order of the operands counts: 4, 7 without 1, 4, 9 leaves 7, while 3 NOT 5 would leave 1
  // and 9.
  EXPECT_EQ(Records(6), std::vector<int>{7});
  EXPECT_EQ(ReadSetName(6), "COMBINE: SEVENS");
}

// One row of keys and the set they must produce. The numbers include the empty Enter that closes
// the list; the test adds the one that accepts the name. The label becomes part of the test's
// name, so it may hold only letters and digits.
struct RefusalCase {
  const char* label;
  const char* numbers;  // typed into the Combine box
  std::vector<int> records;
  const char* name;
};

class CombineRefusals : public SetsMenuTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(CombineRefusals, AreAskedAgainWithoutAMessage) {
  MakeFiveSets();
  // A deleted set keeps its number, so the count stays at 5 and the new set is number 6 in each
  // case, whether or not the case types a 4.
  DeleteSet(4);
  RunSetsMenu(Item(3) + "<Down><Enter>" + GetParam().numbers + "<Enter>");
  ASSERT_EQ(setCount, 6);
  EXPECT_EQ(Records(6), GetParam().records);
  EXPECT_EQ(ReadSetName(6), GetParam().name);
}

// A refused number leaves no trace in the result or its name. With five sets, 9, 0 and 6 are all
// out of range, so only 3 and 5 remain. In the last case Enter is refused with no number typed and
// again with one; then 3 OR 1 joins 1, 4, 9 with 2, 3.
INSTANTIATE_TEST_SUITE_P(
    SetNumbers, CombineRefusals,
    ::testing::Values(
        RefusalCase{"RepeatedNumber", "3<Enter>3<Enter>5<Enter><Enter>", {1, 4, 7, 9}, "COMBINE: 3 OR 5"},
        RefusalCase{"DeletedSet", "4<Enter>3<Enter>4<Enter>5<Enter><Enter>", {1, 4, 7, 9}, "COMBINE: 3 OR 5"},
        RefusalCase{"BeyondTheSetCount", "9<Enter>0<Enter>3<Enter>6<Enter>5<Enter><Enter>", {1, 4, 7, 9},
                    "COMBINE: 3 OR 5"},
        RefusalCase{"EmptyBeforeTwoSets", "<Enter>3<Enter><Enter>1<Enter><Enter>", {1, 2, 3, 4, 9},
                    "COMBINE: 3 OR 1"}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return info.param.label; });

TEST_F(SetsMenuTest, TheCombineBoxShowsTheOperatorAndTheNumbersTyped) {
  MakeFiveSets();
  // The dump comes while the box waits for a third number, so the operator already stands in front
  // of the empty field.
  RunSetsMenu(Item(3) + "<Enter>" + "2<Enter>3<Enter><Dump box><Esc>");
  // The dump was taken with the box up; Escape then left without a set.
  EXPECT_EQ(setCount, 5);
  const std::string dumped = Dumped("box");
  EXPECT_NE(dumped.find("Combine with And:"), std::string::npos) << dumped;
  EXPECT_NE(dumped.find("2  AND 3  AND _"), std::string::npos) << dumped;
}

TEST_F(SetsMenuTest, LongCombinationsMoveToTheNextLineAndScroll) {
  // Set k holds just record k, so the sixteen sets combined have no record in common and the
  // result must hold exactly 16 hits.
  for (int k = 1; k <= 20; ++k) AddSet({k}, "S");
  std::string keys;
  for (int k = 1; k <= 16; ++k) keys += std::to_string(k) + "<Enter>";
  RunSetsMenu(Item(3) + "<Down><Enter>" + keys + "<Dump box><Enter><Enter>");
  const std::string dumped = Dumped("box");
  // A line of 28 holds five numbers with the first, four after; the first
  // line (1 to 5) has scrolled away.
  EXPECT_EQ(dumped.find("1  OR 2  OR 3"), std::string::npos) << dumped;
  // A number takes three columns and "OR " three more. The first line needs 3 + 4 * 6 = 27 of its
  // 28 columns for five numbers; a later line starts with the operator, so four numbers take 24
  // and a fifth would need 30.
  EXPECT_NE(dumped.find("║ OR 6  OR 7  OR 8  OR 9       ║"), std::string::npos) << dumped;
  EXPECT_NE(dumped.find("║ OR 10 OR 11 OR 12 OR 13      ║"), std::string::npos) << dumped;
  EXPECT_NE(dumped.find("║ OR 14 OR 15 OR 16 OR _       ║"), std::string::npos) << dumped;
  ASSERT_EQ(setCount, 21);
  EXPECT_EQ(setTable.size(21), 16);
}

// Columns 27 to 54 of rows 12 to 14 of a dump: the three lines below the
// Combine box's title (a box of four 28-character lines has its frame on
// rows 9 and 16, columns 25 and 56, and its text from column 27).
std::vector<std::string> CombineLines(const std::string& dumped) {
  // Screen rows count from 1 and the vector from 0, hence the r - 1 below. The cut is made by
  // columns, not bytes, because the frame characters take several bytes each in UTF-8. A dump with
  // too few rows makes at() throw.
  std::vector<std::string> rows;
  std::istringstream in(dumped);
  for (std::string line; std::getline(in, line);) rows.push_back(line);
  std::vector<std::string> lines;
  for (int r = 12; r <= 14; ++r) lines.push_back(Utf8Columns(rows.at(static_cast<size_t>(r - 1)), 27, 28));
  return lines;
}

// Pads with blanks to the width of the box's text. The text must be plain ASCII of at most 28
// characters, since the length is counted in bytes and the subtraction is unsigned.
std::string Line28(const std::string& text) { return text + std::string(28 - text.size(), ' '); }

TEST_F(SetsMenuTest, TheNumbersStartOnTheThirdLineOfTheBoxAndScrollWhenTheFourthIsFull) {
  for (int k = 1; k <= 12; ++k) AddSet({k}, "S");
  std::string keys = Item(3) + "<Down><Enter><Dump first>";
  for (int k = 1; k <= 12; ++k) {
    keys += std::to_string(k) + "<Enter>";
    // The dumps are taken at the turning points: 4 leaves one place on the line, 6 is the first
    // number on the next line, 9 fills that line and forces the scroll, and 11 lies past the
    // scroll.
    if (k == 4 || k == 6 || k == 9 || k == 11) keys += "<Dump after" + std::to_string(k) + ">";
  }
  RunSetsMenu(keys + "<Enter><Enter>");
  ASSERT_EQ(setCount, 13);
  const std::string blank = Line28("");
  // The field of three columns shows "_" and two blanks where the next
  // number goes.
  EXPECT_EQ(CombineLines(Dumped("first")), (std::vector<std::string>{blank, Line28("_"), blank}));
  EXPECT_EQ(CombineLines(Dumped("after4")),
            (std::vector<std::string>{blank, Line28("1  OR 2  OR 3  OR 4  OR _"), blank}));
  // Five numbers fill the line; the sixth goes on the fourth line.
  EXPECT_EQ(CombineLines(Dumped("after6")), (std::vector<std::string>{blank, Line28("1  OR 2  OR 3  OR 4  OR 5"),
                                                                      Line28("OR 6  OR _")}));
  // The fourth line holds four; the tenth scrolls the three lines up by one.
  EXPECT_EQ(CombineLines(Dumped("after9")),
            (std::vector<std::string>{Line28("1  OR 2  OR 3  OR 4  OR 5"), Line28("OR 6  OR 7  OR 8  OR 9"),
                                      Line28("OR _")}));
  // Two more numbers fit on the new line without another scroll, so the upper two lines are the
  // same as after 9.
  EXPECT_EQ(CombineLines(Dumped("after11")),
            (std::vector<std::string>{Line28("1  OR 2  OR 3  OR 4  OR 5"), Line28("OR 6  OR 7  OR 8  OR 9"),
                                      Line28("OR 10 OR 11 OR _")}));
  // The title stays on the box's first line.
  EXPECT_NE(Dumped("after9").find("║ " + Line28("Combine with Or:") + " ║"), std::string::npos) << Dumped("after9");
}

TEST_F(SetsMenuTest, EscapeAtTheFirstNumberOffersTheOperatorsAgain) {
  MakeFiveSets();
  // Escape must lead back to the operators with And highlighted, because a single Down then has to
  // reach Or. The name shows that the second choice was used and that nothing was left over from
  // the first.
  RunSetsMenu(Item(3) + "<Enter><Esc>" + "<Down><Enter>3<Enter>5<Enter><Enter><Enter>");
  EXPECT_EQ(ReadSetName(6), "COMBINE: 3 OR 5");
}

TEST_F(SetsMenuTest, AFunctionKeyInTheNamePromptKeepsTheNameAndSwitches) {
  MakeFiveSets();
  // F3 takes the place of Enter: the text typed so far becomes the name, and the key still
  // switches to the menu the fixture assigns to it.
  RunSetsMenu(Item(3) + "<Down><Enter>3<Enter>5<Enter><Enter>" + "MINE<F3>");
  EXPECT_EQ(ReadSetName(6), "COMBINE: MINE");
  EXPECT_EQ(currentMenu, MENU_FIELD);
}

TEST_F(SetsMenuTest, ADoubleQuoteInATypedNameIsStoredAsAnApostrophe) {
  MakeFiveSets();
  // The quotes are typed like other characters. They are replaced when the name is stored, and the
  // text goes behind the COMBINE prefix as with a plain name.
  RunSetsMenu(Item(3) + "<Down><Enter>3<Enter>5<Enter><Enter>" + "\"BIG\"<Enter>");
  EXPECT_EQ(ReadSetName(6), "COMBINE: 'BIG'");
}

TEST_F(SetsMenuTest, ACombinationThatFillsTheHitListIsCancelledWithoutANamePrompt) {
  // The filler leaves 7 places and sets 2 and 3 take 4 of them, so 3 are free. The union 1, 2, 3,
  // 4 needs 4 and cannot be stored.
  AddRun(1000, hitCapacity - 3 - 4, "FILLER");
  AddSet({1, 2}, "A");
  AddSet({3, 4}, "B");
  RunSetsMenu(Item(3) + "<Down><Enter>" + "2<Enter>3<Enter><Enter>");
  ASSERT_EQ(setCount, 4);
  // The cancelled combination still takes a set number, with no hits and a name that tells what
  // happened, but it does not count as the last set created.
  EXPECT_EQ(setTable.size(4), 0);
  EXPECT_EQ(ReadSetName(4), "COMBINE: 2 OR 3 cancelled - insufficient memory");
  EXPECT_EQ(lastSetCreated, 0);
  EXPECT_EQ(currentMenu, MENU_SETS);
}

TEST_F(SetsMenuTest, CombineRefusesToStartAtEitherLimit) {
  for (int k = 1; k <= maxSets; ++k) AddSet({k}, "S");
  // The blank after the dump is a key of its own: it dismisses the message.
  RunSetsMenu(Item(3) + "<Dump limit> ");
  const std::string sets = Dumped("limit");
  EXPECT_NE(sets.find("of sets allowed (250)."), std::string::npos) << sets;
  EXPECT_NE(sets.find("Change the F2 Groups Search to GROUP ONLY"), std::string::npos);
  // The figure is what is left under the limit: 250 - 250 = 0.
  EXPECT_NE(sets.find("select fewer menu items (0 or less)"), std::string::npos);
  EXPECT_EQ(setCount, maxSets);

  DeleteAllSets();
  // One set with all the hits reaches the hit limit while the set count stays far below its own,
  // so the other message must appear.
  AddRun(1, hitCapacity, "ALL");
  // Here F4 dismisses the message and also switches to the search menu, unlike the blank above.
  RunSetsMenu(Item(3) + "<Dump limit><F4>");
  const std::string hits = Dumped("limit");
  EXPECT_NE(hits.find("of hits allowed (32000)."), std::string::npos) << hits;
  EXPECT_NE(hits.find("Delete a Set, or Delete All Sets"), std::string::npos);
  EXPECT_EQ(currentMenu, MENU_SEARCH);
  EXPECT_EQ(setCount, 1);
}

TEST_F(SetsMenuTest, TheSetLimitMessageHasAShortForm) {
  // Only the counters are moved; no sets are made. With 240 in use, 250 - 240 = 10 more are
  // allowed, the number in the short form.
  SetStoreExtent(240, hitsUsed);
  const std::vector<std::string> expected = {"This operation will exceed the maximum number",
                                             "of sets allowed (250).",
                                             "You MUST take one of the following actions:",
                                             "select fewer menu items (10 or less)",
                                             "or",
                                             "DELETE some sets and REMOVE EMPTY SETS (see F5 menu)."};
  EXPECT_EQ(SetLimitLines(250, true), expected);
  // The long form has two more lines; the advice about the Groups Search option is absent from the
  // short one.
  EXPECT_EQ(SetLimitLines(250, false).size(), expected.size() + 2);
}

TEST_F(SetsMenuTest, DeleteASetLeavesItInReverseColours) {
  AddSet({1, 2}, "ONE");
  AddSet({3, 4, 5}, "TWO");
  AddSet({6}, "THREE");
  AddSet({7, 8}, "FOUR");
  RunSetsMenu(Item(8) + "9<Enter>0<Enter>2<Enter>");
  // Deleting turns the size negative and keeps its amount, which is how the panel can still show 3
  // hits for the set.
  EXPECT_EQ(setTable.size(2), -3);
  RunSetsMenu("<Dump deleted>");
  // Set k stands on row 10 + k, so row 12 is the deleted set 2 and row 11 its neighbour in normal
  // colours.
  EXPECT_EQ(page().attr(12, 10), AttrFlaggedSetLine());
  EXPECT_EQ(page().attr(11, 10), AttrSetLine());
  EXPECT_NE(Row(12).find("  2      3   TWO"), std::string::npos) << Row(12);
  // A deleted set is refused the second time.
  RunSetsMenu(Item(8) + "2<Enter><Esc>");
  EXPECT_EQ(setTable.size(2), -3);

  // Remove Empty Sets renumbers 3 and 4 to 2 and 3 with their names.
  RunSetsMenu(Item(7) + "X<Enter>y<Enter>");
  EXPECT_EQ(setCount, 3);
  RunSetsMenu("<Dump removed>");
  EXPECT_NE(Row(12).find("  2      1   THREE"), std::string::npos) << Row(12);
  EXPECT_NE(Row(13).find("  3      2   FOUR"), std::string::npos) << Row(13);
  EXPECT_EQ(page().attr(12, 10), AttrSetLine());
}

// The search set in use is let go with the deleted set, and the status line
// then shows it as the options derive it: with "LAST SET CREATED" that is the
// set the last set created falls back to, with "SELECTED SET" the entire
// database.
struct DeleteSearchSetCase {
  // The option under test and the status text it must lead to. The blank after the digit in the
  // text keeps 4 from matching a longer number such as 40.
  const char* label;
  int searchSetChoice;
  const char* statusLine;
};

class DeletingTheSearchSet : public SetsMenuTest, public ::testing::WithParamInterface<DeleteSearchSetCase> {};

TEST_P(DeletingTheSearchSet, ShowsTheDerivedSearchSet) {
  MakeFiveSets();
  // The last set created and the chosen set are both 5, so either option derives search set 5
  // before the deletion and the two cases differ only afterwards.
  chosenSearchSet = 5;
  settings.row(kRowSearchSet).current = GetParam().searchSetChoice;
  UpdateSetNumbers();
  ASSERT_EQ(searchSetNumber, 5);
  RunSetsMenu(Item(8) + "5<Enter>");
  EXPECT_EQ(lastSetCreated, 4);
  EXPECT_EQ(chosenSearchSet, 0);
  EXPECT_NE(Row(23).find(GetParam().statusLine), std::string::npos) << Row(23);
}

INSTANTIATE_TEST_SUITE_P(
    Choices, DeletingTheSearchSet,
    ::testing::Values(DeleteSearchSetCase{"LastSetCreated", kSearchLastCreated, "SEARCH SET=4 "},
                      DeleteSearchSetCase{"SelectedSet", kSearchSelected, "SEARCH SET=0 "}),
    [](const ::testing::TestParamInfo<DeleteSearchSetCase>& info) { return info.param.label; });

TEST_F(SetsMenuTest, ChangeSearchSetRefuses250AndTakesEnterAsTheEntireDatabase) {
  for (int k = 1; k <= maxSets; ++k) AddSet({k}, "S");
  // All 250 sets exist and hold a hit, so 250 is refused for its number alone and the prompt goes
  // on to take 7.
  RunSetsMenu(Item(2) + "250<Enter>" + "7<Enter>");
  EXPECT_EQ(chosenSearchSet, 7);
  EXPECT_EQ(searchSetNumber, 7);
  EXPECT_EQ(settings.searchSet(), kSearchSelected);
  EXPECT_EQ(currentMenu, MENU_FIELD);

  // An empty Enter is an answer here, meaning set 0, whereas the output set prompt refuses it.
  RunSetsMenu(Item(2) + "999<Enter>" + "<Enter>");
  EXPECT_EQ(searchSetNumber, 0);
  EXPECT_EQ(settings.searchSet(), kSearchEntireDatabase);
  EXPECT_EQ(currentMenu, MENU_FIELD);
}

TEST_F(SetsMenuTest, ChangeOutputSetTakesOnlyASetWithHits) {
  MakeFiveSets();
  DeleteSet(2);
  // Enter alone, 0, the deleted set 2 and 6, which is beyond the count, are each refused before 4
  // is taken.
  RunSetsMenu(Item(1) + "<Enter>0<Enter>2<Enter>6<Enter>4<Enter>");
  EXPECT_EQ(chosenOutputSet, 4);
  EXPECT_EQ(outputSetNumber, 4);
  EXPECT_EQ(settings.outputSet(), kOutputSelected);
  EXPECT_EQ(currentMenu, MENU_SETS);
  EXPECT_NE(Row(23).find("OUTPUT SET=4"), std::string::npos) << Row(23);
}

TEST_F(SetsMenuTest, EscapeInAPromptReturnsToTheMenuAndAFunctionKeySwitches) {
  MakeFiveSets();
  RunSetsMenu(Item(1) + "<Esc>");
  EXPECT_EQ(currentMenu, MENU_SETS);
  EXPECT_EQ(chosenOutputSet, 0);
  RunSetsMenu(Item(8) + "3<F2>");
  EXPECT_EQ(currentMenu, MENU_OPTIONS);
  // The typed 3 is dropped when F2 switches menus, so the set keeps its size. In the name prompt
  // the typed text is kept instead.
  EXPECT_EQ(setTable.size(3), 3);
}

TEST_F(SetsMenuTest, DeleteAllSetsTakesOnlyYesOrNo) {
  MakeFiveSets();
  RunSetsMenu(Item(9) + "X<Enter>1<Enter>n<Enter>");
  EXPECT_EQ(setCount, 5);
  // Each wrong answer brings the question back, and it takes a y to clear the sets together with
  // their hits.
  RunSetsMenu(Item(9) + "<Enter>Q<Enter>y<Enter>");
  EXPECT_EQ(setCount, 0);
  EXPECT_EQ(hitsUsed, 0);
  EXPECT_EQ(lastSetCreated, 0);
  EXPECT_EQ(setListPage, 0);
}

// What the output side is asked to start, one device a call.
std::vector<int> startedDevices;

TEST_F(SetsMenuTest, TheOutputItemsStartOutputOnTheirOwnDevices) {
  MakeFiveSets();
  const std::vector<int> sizes = {setTable.size(1), setTable.size(2), setTable.size(3), setTable.size(4),
                                  setTable.size(5)};
  startedDevices.clear();
  // The hook is global, so it has to be reset after the runs or later tests would still record
  // into this list.
  setsMenuOutput.start = [](int device) { startedDevices.push_back(device); };
  for (int item : {kItemDisplaySet, kItemPrintSet, kItemExportData}) RunSetsMenu(Item(item));
  ResetSetsMenuOutput();
  EXPECT_EQ(startedDevices, (std::vector<int>{1, 2, 3}));  // screen, printer, disk
  EXPECT_EQ(setCount, 5);
  EXPECT_EQ((std::vector<int>{setTable.size(1), setTable.size(2), setTable.size(3), setTable.size(4),
                              setTable.size(5)}),
            sizes);
}

// A script backend that counts its bells.
class BellBackend : public ScriptBackend {
 public:
  using ScriptBackend::ScriptBackend;
  // Counts the bell instead of passing it on, so a test can tell one bell from none or several.
  void Beep() override { ++bells; }
  int bells = 0;
};

TEST_F(SetsMenuTest, WithoutAnOutputSideEachOutputItemSoundsTheBellAndStays) {
  MakeFiveSets();
  ResetSetsMenuOutput();
  for (int item : {kItemDisplaySet, kItemPrintSet, kItemExportData}) {
    auto backend = std::make_unique<BellBackend>(ParseKeyScript(Item(item)), dir_, true);
    // The plain pointer is taken before ownership moves to the installed backend. It may be used
    // only until the next turn installs another one, so the count is read within the same turn.
    BellBackend* bells = backend.get();
    InstallBackend(std::move(backend));
    currentMenu = MENU_SETS;
    try {
      SetsMenu();
    } catch (const ProgramEnd&) {
    }
    EXPECT_EQ(bells->bells, 1) << "item " << item;
    EXPECT_EQ(currentMenu, MENU_SETS) << "item " << item;
    EXPECT_EQ(setCount, 5);
  }
}

TEST_F(SetsMenuTest, EscapeGoesBackToTheScreenBefore) {
  EXPECT_EQ(SetsMenuEscapeTarget(MENU_OPTIONS), MENU_OPTIONS);
  EXPECT_EQ(SetsMenuEscapeTarget(MENU_SEARCH), MENU_SEARCH);
  // Options and Search are returned to as they are; Sets and Output as the screen before both lead
  // to the field menu.
  EXPECT_EQ(SetsMenuEscapeTarget(MENU_SETS), MENU_FIELD);
  EXPECT_EQ(SetsMenuEscapeTarget(MENU_OUTPUT), MENU_FIELD);
}

}  // namespace
}  // namespace seeker::testing
