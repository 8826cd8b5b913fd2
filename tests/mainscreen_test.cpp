// The main screen: frame, set list panel, status line, the menu driver's keys
// (window switching, closing and reopening, Alt-C, set list pages), the exit
// question and the main loop's dispatch.
#include "tests/ui_fixture.h"

namespace seeker {
namespace {

using testing::EndsProgram;
using testing::UiTest;

// Plays scripted keys into the main screen and reads the outcome back from the text screen, its
// attributes and the shared globals. RunLoop repeats MainLoopStep until the script runs dry, which
// ends the program inside EndsProgram; tests of a single step call MainLoopStep or RunMenu
// themselves. The panel gets its numbers from two places that must agree: the store holds the
// count of sets, while sizes and names come through hooks that read panelSets. UseSets fills both
// together. The menu driver reports through MenuRun and through selection, menuStates and
// openWindow, which tests set before a run and examine after it.
struct PanelSet {
  long size;
  std::string name;
};
std::vector<PanelSet> panelSets;

class MainScreenTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    panelSets.clear();
    // Set numbers start at 1 and the vector at 0. The hook looks the set up on each call, so a
    // test may fill panelSets after SetUp; at() throws when the panel asks for a set beyond the
    // list.
    mainScreenSources.setSize = [](int k) { return panelSets.at(static_cast<size_t>(k - 1)).size; };
    mainScreenSources.setName = [](int k) { return panelSets.at(static_cast<size_t>(k - 1)).name; };
  }
  void UseSets(int n) {
    panelSets.clear();
    for (int k = 1; k <= n; ++k) panelSets.push_back({k * 10L, "SET NAME " + std::to_string(k)});
    // Only the number of sets changes; the hits in use are passed back as they were, so the
    // remaining workspace is not affected.
    SetStoreExtent(n, hitsUsed);
  }
  // Runs the main loop on `keys` until they are used up.
  void RunLoop(const std::string& keys) {
    Use(keys);
    // The loop has no exit of its own, so a true result means the program ended while waiting for
    // more keys.
    EXPECT_TRUE(EndsProgram([] {
      for (;;) MainLoopStep();
    }));
  }
};

TEST_F(MainScreenTest, NoSetsReadsPageOneOfOne) {
  RunLoop("<Ctrl-PgDn><Ctrl-End>");
  EXPECT_EQ(At(9, 18, 15), "(Page 1 of 1)  ");
  for (int r = 11; r <= 20; ++r) EXPECT_EQ(At(r, 2, 78), std::string(78, ' ')) << r;
  // The page variable counts from 0 while the indicator counts from 1, so an empty list stands on
  // page 0 and reads page 1 of 1.
  EXPECT_EQ(setListPage, 0);
}

TEST_F(MainScreenTest, SetLinesAlignNumbersAndCounts) {
  struct Case { int k; long size; std::string line; };
  // The number takes 4 columns and the count 7, both right-aligned, then come three blanks and the
  // name. The count is shown without its sign: -3 reads 3.
  const Case cases[] = {
      {7, 45, "   7     45   X"},
      {123, 32000, " 123  32000   X"},
      {42, -3, "  42      3   X"},
  };
  for (const auto& c : cases) EXPECT_EQ(SetLineText(c.k, c.size, "X"), c.line) << c.k;
  // 14 columns of numbers and blanks plus a name of 100 would make 114, so the line is cut to 78,
  // the inside of the panel.
  EXPECT_EQ(SetLineText(1, 1, std::string(100, 'N')).size(), 78u);
  // Thirty sets fill three pages of ten exactly and must not open an empty fourth.
  EXPECT_EQ(SetPageIndicator(0, 30), "(Page 1 of 3)  ");
}

TEST_F(MainScreenTest, FlaggedSetsArePaddedInTheirOwnAttribute) {
  // A negative size is what flags a set. Its attribute has to reach column 79, well past the end
  // of the name, or the bar would break off after the text.
  panelSets = {{5, "KEPT"}, {-7, "DELETED"}};
  SetStoreExtent(2, hitsUsed);
  DrawMainFrame(false);
  DrawSetPage(0);
  EXPECT_EQ(At(11, 2, 15), "   1      5   K");
  EXPECT_EQ(AttrAt(11, 2), AttrSetLine());
  EXPECT_EQ(AttrAt(12, 2), AttrFlaggedSetLine());
  EXPECT_EQ(AttrAt(12, 79), AttrFlaggedSetLine());
}

TEST_F(MainScreenTest, StatusLineKeepsTheWorkspaceColumn) {
  struct Case { int used; std::string tail; };
  // 32000 less 31995 leaves 5, padded to five columns. Both texts are therefore 56 characters long
  // and start in column 41 - 28 = 13, so the line does not shift as the workspace shrinks.
  const Case cases[] = {{0, "   WORKSPACE REMAINING: 32000"}, {31995, "   WORKSPACE REMAINING:     5"}};
  mainScreenSources.searchSetNumber = [] { return 3; };
  for (const auto& c : cases) {
    SetStoreExtent(setCount, c.used);
    DrawStatusLine();
    const std::string text = "SEARCH SET=3   OUTPUT SET=0" + c.tail;
    const int col = 41 - static_cast<int>(text.size()) / 2;
    EXPECT_EQ(At(23, col, static_cast<int>(text.size())), text);
    EXPECT_EQ(AttrAt(23, col), AttrHeading());
    EXPECT_EQ(currentSearchSet, 3);
  }
}

TEST_F(MainScreenTest, MainScreenWithTheFieldMenu) {
  UseSets(12);
  RunLoop("<Down>");
  ExpectScreen("main_field_menu");
}

TEST_F(MainScreenTest, LeftAndRightStepThroughTheMenusOfF1ToF5) {
  struct Case { int from; const char* key; int to; };
  // To the right the order runs Options, Field, Search, and Sets, Help. RunMenu does not draw the
  // neighbour itself: it returns with run.menu naming it and run.prevMenu naming the menu just
  // left.
  const Case cases[] = {
      {MENU_FIELD, "<Right>", MENU_SEARCH},
      {MENU_FIELD, "<Left>", MENU_OPTIONS},
      {MENU_HELP, "<Left>", MENU_SETS},
      {MENU_SETS, "<Right>", MENU_HELP},
  };
  for (const auto& c : cases) {
    Use(c.key);
    UseList(c.from, {"ONE", "TWO"}, 2);
    MenuRun run;
    run.menu = c.from;
    RunMenu(run);
    EXPECT_EQ(run.menu, c.to) << c.from << " " << c.key;
    EXPECT_EQ(run.prevMenu, c.from);
  }
}

TEST_F(MainScreenTest, ClosingAndReopeningKeepsSelectionAndWidth) {
  for (const char* reopen : {"<F3>", "<Esc>"}) {
    selection[MENU_FIELD] = 1;
    RunLoop("<Down><Down><F3><Dump closed>");
    // The keys ran out in the closed state; this time reopen and stop.
    EXPECT_EQ(openWindow, -1);
    // This is a reference to the live slot, so the checks after the second run see the reopened
    // window's position.
    const MenuState& s = menuStates[MENU_FIELD];
    // The sign of the width carries the closed state and the amount keeps the size, so reopening
    // can turn -20 back into 20 without measuring the items again.
    EXPECT_EQ(s.width, -20);
    EXPECT_EQ(Row(3).find("CITY"), std::string::npos);
    for (int r = 3; r <= 7; ++r) EXPECT_EQ(At(r, 30, 30), std::string(30, ' ')) << r;

    selection[MENU_FIELD] = 1;
    RunLoop(std::string("<Down><Down><F3>") + reopen);
    EXPECT_EQ(openWindow, MENU_FIELD) << reopen;
    EXPECT_EQ(selection[MENU_FIELD], 3) << reopen;
    EXPECT_EQ(menuStates[MENU_FIELD].width, 20) << reopen;
    // Item n of a list stands on row topRow + 1 + n, so the third item is on topRow + 4.
    EXPECT_EQ(AttrAt(s.topRow + 4, s.leftColumn), AttrHighlight()) << reopen;
    EXPECT_NE(Row(s.topRow + 4).find("COUNTY"), std::string::npos) << reopen;
  }
}

TEST_F(MainScreenTest, AnotherKeyFromTheClosedStateLeavesForItsMenu) {
  // F3 closes the window first, so F5 is read in the closed state, where a width left negative
  // would follow the menu out.
  Use("<F3><F5>");
  MenuRun run;
  UseList(MENU_FIELD, {"A", "B"}, 2);
  run.menu = MENU_FIELD;
  RunMenu(run);
  EXPECT_EQ(run.menu, MENU_SETS);
  EXPECT_EQ(run.prevMenu, MENU_FIELD);
  EXPECT_GT(menuStates[MENU_FIELD].width, 0);  // made positive again on return
}

TEST_F(MainScreenTest, AltCRedrawsInTheOtherSchemeKeepingTheSelection) {
  // Two Downs put the highlight on item 3, and the redraw has to bring it back there, on topRow +
  // 4, instead of on item 1.
  RunLoop("<Down><Down><Alt-C>");
  EXPECT_EQ(palette.colourScheme, 0);
  EXPECT_EQ(selection[MENU_FIELD], 3);
  const MenuState& s = menuStates[MENU_FIELD];
  EXPECT_EQ(AttrAt(s.topRow + 4, s.leftColumn), 0x70);  // the highlight in monochrome
  EXPECT_EQ(AttrAt(2, 1), 0x70);                        // upper key bar
  EXPECT_EQ(AttrAt(8, 1), 0x70);                        // set list frame
  EXPECT_EQ(At(9, 18, 15), "(Page 1 of 1)  ");
}

TEST_F(MainScreenTest, SetListPageKeys) {
  UseSets(23);
  struct Step { const char* key; int page; int firstSet; };
  // With 23 sets the pages are 0 to 2 and page p starts with set 10p + 1. Ctrl-PgDn on page 2 and
  // Ctrl-PgUp on page 0 stay where they are.
  const Step steps[] = {{"<Ctrl-End>", 2, 21}, {"<Ctrl-PgUp>", 1, 11}, {"<Ctrl-PgDn>", 2, 21},
                        {"<Ctrl-PgDn>", 2, 21}, {"<Ctrl-Home>", 0, 1}, {"<Ctrl-PgUp>", 0, 1}};
  std::string keys;
  for (const auto& step : steps) {
    keys += step.key;
    // The script grows by one key per step and is replayed from its start, so the page left by the
    // run before must be cleared. The third pass plays End, PgUp, PgDn and goes through pages 2,
    // 1, 2.
    setListPage = 0;
    RunLoop(keys);
    EXPECT_EQ(setListPage, step.page) << keys;
    EXPECT_EQ(At(11, 2, 4), (step.firstSet < 10 ? "   " : "  ") + std::to_string(step.firstSet)) << keys;
  }
  // Page 2 shows sets 21 to 23 only; the window stays over the panel.
  setListPage = 0;
  RunLoop("<Ctrl-End>");
  // Sets 21 to 23 take rows 11 to 13, so row 14 is the first that must be blank.
  EXPECT_EQ(At(14, 2, 10), std::string(10, ' '));
  EXPECT_EQ(At(9, 18, 15), "(Page 3 of 3)  ");
}

TEST_F(MainScreenTest, RedrawSetPageKeepsTheOpenWindow) {
  UseSets(12);
  // Nine items under a top row of 3 stand on rows 5 to 13, so the window overlaps the panel, whose
  // lines begin on row 11. Row 13 holds the ninth item.
  UseList(MENU_SETS, std::vector<std::string>(9, "A LONG MENU ITEM TEXT"), 9);
  menuStates[MENU_SETS].topRow = 3;
  menuStates[MENU_SETS].tabColumn = 10;
  // With no keys to read, RunMenu draws the window and ends at its first wait, leaving it open on
  // the screen.
  Use("");
  MenuRun run;
  run.menu = MENU_SETS;
  EXPECT_TRUE(EndsProgram([&] { RunMenu(run); }));
  const std::string windowRow = At(13, 10, 25);
  // Page index 1 shows sets 11 and 12. The panel must change around the window, and no saved
  // screen may remain on the stack afterwards.
  RedrawSetPage(1);
  EXPECT_EQ(At(13, 10, 25), windowRow);
  EXPECT_EQ(At(11, 60, 4), "    ");  // set 11's short line ends before column 60
  EXPECT_EQ(At(11, 2, 4), "  11");
  EXPECT_EQ(ScreenStackDepth(), 0);
}

TEST_F(MainScreenTest, EscapeInADialogReturnsEscapedAndLeavesPrevMenu) {
  Use("ab<Esc>");
  std::vector<std::string> lines = {"Question", "     "};
  PlaceDialog(MENU_DIALOG, lines, 0, 0);
  SetMenuItems(lines);
  MenuRun run;
  run.textMode = 1;
  run.menu = MENU_DIALOG;
  run.fieldWidth = 5;
  // The field is the second dialog line, whose five blanks match fieldWidth. Text typed before
  // Escape is still handed back, in capitals, so a caller has to look at escaped before using it.
  run.fieldRow = 2;
  run.prevMenu = MENU_SETS;
  run.frameShown = 1;
  RunMenu(run);
  EXPECT_EQ(run.escaped, -1);
  EXPECT_EQ(run.prevMenu, MENU_SETS);
  EXPECT_EQ(run.enteredText, "AB");
}

TEST_F(MainScreenTest, TextFieldTurnsNumLockOnAndRestoresTheLocks) {
  System().bios.keyboardFlags = kCapsLockBit | kInsertBit;
  Use("1<Enter>");
  std::vector<std::string> lines = {"Number?", "   "};
  PlaceDialog(MENU_DIALOG, lines, 0, 0);
  menuRun.digitsOnly = 1;
  int escaped = 0;
  // A member function of a local class cannot use the automatic variables of the function around
  // it, so the byte it records is static.
  static uint8_t seen;
  seen = 0;
  AskTextStandard(MENU_DIALOG, lines, 2, 0, escaped, 1, 0);
  EXPECT_EQ(System().bios.keyboardFlags, kCapsLockBit | kInsertBit);
  // While the field was open Num Lock was on and Caps Lock off.
  Use("<Enter>");
  menuRun.digitsOnly = 1;
  // The lock bits differ only while the field is open, and a check after the call would miss that.
  // The probe looks at the moment the field asks for a key, then supplies Enter so that the field
  // closes.
  struct Probe : Backend {
    void Fetch(ReadKind, Keyboard& k) override {
      seen = System().bios.keyboardFlags;
      k.Push(Key::Character(kEnter));
    }
    void Present() override {}
    uint32_t Ticks() override { return 0; }
    bool HasColours() const override { return true; }
    void Finish(bool) override {}
  };
  InstallBackend(std::make_unique<Probe>());
  AskTextStandard(MENU_DIALOG, lines, 2, 0, escaped, 1, 0);
  EXPECT_EQ(seen & (kCapsLockBit | kNumLockBit), kNumLockBit);
}

TEST_F(MainScreenTest, ExitQuestion) {
  System().bios.keyboardFlags = kCapsLockBit | kNumLockBit;
  // The x is neither answer, so the question must still be standing when the keys run out.
  Use("<F10>x<Dump asked>");
  MenuRun run;
  UseList(MENU_FIELD, {"A"}, 1);
  run.menu = MENU_FIELD;
  // Starts at -1 so that the 0 checked at the end can only come from the program's own exit.
  int status = -1;
  // The keys run out while the question waits.
  EXPECT_TRUE(EndsProgram([&] { RunMenu(run); }));
  EXPECT_EQ(page().ch(12, 21), kFrameTopLeft);
  EXPECT_EQ(page().ch(16, 21), kFrameBottomLeft);
  EXPECT_EQ(page().ch(16, 60), kFrameBottomRight);
  EXPECT_EQ(At(14, 23, 36), std::string(kExitQuestion));
  EXPECT_EQ(AttrAt(14, 23), AttrNormal());
  // The screen under the question is still saved, because the run ended before an answer could
  // take it back.
  EXPECT_EQ(ScreenStackDepth(), 1);

  // "N" restores the screen and the dialog slot.
  ResetScreenStack();
  Use("<F10>n");
  MenuState slot = menuStates[MENU_DIALOG];
  // The question uses the dialog slot itself. A recognisable top row of 5 shows whether the slot
  // gets its old contents back.
  slot.topRow = 5;
  menuStates[MENU_DIALOG] = slot;
  std::string before;
  EXPECT_TRUE(EndsProgram([&] {
    RunMenu(run);
  }));
  EXPECT_EQ(Row(14).find("Are you sure"), std::string::npos);
  EXPECT_EQ(menuStates[MENU_DIALOG].topRow, 5);
  EXPECT_EQ(ScreenStackDepth(), 0);

  ResetScreenStack();
  System().bios.keyboardFlags = kCapsLockBit | kNumLockBit | kScrollLockBit;
  Use("<F10>Y");
  EXPECT_TRUE(EndsProgram([&] { RunMenu(run); }, &status));
  EXPECT_EQ(status, 0);
  // Leaving with Y clears Caps Lock and Num Lock and blanks the screen row where the question
  // stood.
  EXPECT_EQ(System().bios.keyboardFlags & (kCapsLockBit | kNumLockBit), 0);
  EXPECT_EQ(Row(14), std::string(80, ' '));
}

TEST_F(MainScreenTest, EnterReportsAGroupOnlyWithMarks) {
  struct Case { const char* keys; int groupChosen; int groupKeys; int selected; };
  // selectedLast is the index of the last entry and -1 when there is none, hence the + 1 below.
  // Enter alone gives 0 and leaves groupKeys set; marks on items 1 and 2 give 2, set groupChosen
  // and clear groupKeys.
  const Case cases[] = {{"<Enter>", 0, 1, 0}, {"<F9><Down><F9><Enter>", 1, 0, 2}};
  for (const auto& c : cases) {
    Use(c.keys);
    UseList(MENU_SEARCH, {"A", "B", "C"}, 3);
    MenuRun run;
    run.menu = MENU_SEARCH;
    run.groupKeys = 1;
    currentField = 0;
    menuStates[MENU_SEARCH].itemCount = 3;
    // Static, so that the hook can read it without a capture.
    static std::vector<std::string> words;
    words = {"A", "B", "C"};
    wordListLine = [](int i) { return words.at(static_cast<size_t>(i)); };
    RunMenu(run);
    EXPECT_EQ(run.groupChosen, c.groupChosen) << c.keys;
    EXPECT_EQ(run.groupKeys, c.groupKeys) << c.keys;
    EXPECT_EQ(selectedLast + 1, c.selected) << c.keys;
    EXPECT_EQ(run.menu, MENU_SEARCH);
  }
  // The hook is global and would otherwise go on serving this test's words.
  wordListLine = [](int) { return std::string(); };
}

TEST_F(MainScreenTest, UnregisteredScreensShowTheMainScreenWithoutAWindow) {
  // No screen is registered for this menu yet, so the step falls back to the bare main screen and
  // waits there for keys.
  currentMenu = MENU_SETS;
  Use("<Dump none>");
  EXPECT_TRUE(EndsProgram([] { MainLoopStep(); }));
  EXPECT_EQ(openWindow, -1);

  static int ran;
  ran = 0;
  // Once registered, the screen runs in place of that fallback. It picks what comes next by
  // setting currentMenu before it returns.
  RegisterScreen(MENU_SETS, [] {
    ++ran;
    currentMenu = MENU_FIELD;
  });
  currentMenu = MENU_SETS;
  MainLoopStep();
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(currentMenu, MENU_FIELD);
}

TEST_F(MainScreenTest, EnterInTheFieldMenuChoosesTheFieldAndGoesToSearch) {
  // Starts away from 1 to show that choosing a field sends its search list back to the first item.
  selection[MENU_SEARCH] = 4;
  Use("<Down><Down><Enter>");
  MainLoopStep();
  EXPECT_EQ(currentField, 3);
  EXPECT_EQ(currentMenu, MENU_SEARCH);
  EXPECT_EQ(selection[MENU_SEARCH], 1);
  EXPECT_EQ(helpTopic, 3);
}

TEST_F(MainScreenTest, LeavingTheFieldMenuByAnyKeyMakesTheHighlightedFieldCurrent) {
  // Field 1 was current with item 4 of its search list highlighted. A field
  // newly made current starts its list on item 1; the same field keeps it.
  struct Case {
    const char* keys;
    int field;
    int menu;
    int searchItem;
  };
  // The closed window still counts: Down, F3, F2 leaves with item 2 current. Down then Up ends on
  // field 1 again, which is no change, so its list stays on item 4. End reaches item 4, the last
  // field.
  for (const Case& c : {Case{"<Down><Down><F4>", 3, MENU_SEARCH, 1}, Case{"<Down><F5>", 2, MENU_SETS, 1},
                        Case{"<Down><Right>", 2, MENU_SEARCH, 1}, Case{"<Down><F3><F2>", 2, MENU_OPTIONS, 1},
                        Case{"<Down><F3><Esc><Down><F4>", 3, MENU_SEARCH, 1}, Case{"<F4>", 1, MENU_SEARCH, 4},
                        Case{"<Down><Up><F5>", 1, MENU_SETS, 4}, Case{"<End><Left>", 4, MENU_OPTIONS, 1}}) {
    // Each case changes all four globals, so they are set again before the next one.
    currentField = 1;
    currentMenu = MENU_FIELD;
    selection[MENU_FIELD] = 1;
    selection[MENU_SEARCH] = 4;
    Use(c.keys);
    MainLoopStep();
    EXPECT_EQ(currentField, c.field) << c.keys;
    EXPECT_EQ(currentMenu, c.menu) << c.keys;
    EXPECT_EQ(selection[MENU_SEARCH], c.searchItem) << c.keys;
  }
}

TEST_F(MainScreenTest, LowerKeyBarNamesTheOutputDevice) {
  mainScreenSources.outputDeviceLabel = [] { return std::string("Printer"); };
  DrawMainFrame(false);
  EXPECT_EQ(At(25, 1, 12), "  F6=Printer");
  // The label from the hook ends exactly in column 12 and the next key starts in column 13. The
  // arrow takes one screen column.
  EXPECT_EQ(At(25, 13, 13), "   F7=Group ↓");
  EXPECT_EQ(AttrAt(25, 1), AttrLowerKeyBar());
  EXPECT_EQ(At(21, 22, 38), std::string(kPageKeysHint));
  DrawMainFrame(true);
  const std::string notice = dataNotice;
  EXPECT_EQ(At(1, 41 - static_cast<int>(notice.size()) / 2, static_cast<int>(notice.size())), notice);
}

}  // namespace
}  // namespace seeker
