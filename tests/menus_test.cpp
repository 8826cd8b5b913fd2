// Menu windows: framing and the tab shift, paging, the page indicator, both
// type-ahead searches, the group marks and their selection list.
#include "tests/ui_fixture.h"

namespace seeker {
namespace {

using testing::UiTest;

// Calls the menu window functions directly, without the key loop, and checks the screen they
// leave. A window is built in a fixed order: SizeMenu settles the width, DrawMenuFrame draws the
// border and places the window, and DrawMenuItems fills in the lines. The variable prev then
// passes from call to call, so that later moves can redraw just what changed. Position, selection,
// typed prefix and marks live in globals indexed by menu or item, which tests set up with UseList
// and read back after each call.
class MenusTest : public UiTest {
 protected:
  // Draws a list window of `menu` as the driver does and returns prev.
  int DrawList(int menu) {
    MenuState& s = menuStates[static_cast<size_t>(menu)];
    // A local copy, because the sizing and framing calls change the width they are given.
    int width = s.width;
    SizeMenu(width, menu, s.itemCount, 0);
    DrawMenuFrame(width, s.visibleRows, menu);
    // This value makes the first draw write the whole page. Callers need the prev that comes back
    // for their next move or search.
    int prev = kForceFullDraw;
    DrawMenuItems(menu, 0, prev);
    return prev;
  }
  static std::vector<std::string> Numbered(int n) {
    std::vector<std::string> items;
    for (int i = 1; i <= n; ++i) items.push_back("ITEM " + std::to_string(i));
    return items;
  }
  int Sel(int menu) { return selection[static_cast<size_t>(menu)]; }
};

TEST_F(MenusTest, PageKeysOnTwentyFiveItemsWithElevenRows) {
  UseList(MENU_SETS, Numbered(25), 11);
  int prev = DrawList(MENU_SETS);
  struct Step { uint8_t scan; int expected; };
  // PgDn adds the 11 rows of the window and stops at the end: 1, 12, 23, then 25 instead of 34.
  // PgUp subtracts them: 25, 14, 3, then 1 instead of -8. Up on the first item stays there.
  const Step steps[] = {{kScanPgDn, 12}, {kScanPgDn, 23}, {kScanPgDn, 25},
                        {kScanPgUp, 14}, {kScanPgUp, 3}, {kScanPgUp, 1},
                        {kScanEnd, 25}, {kScanHome, 1}, {kScanUp, 1}, {kScanDown, 2}};
  for (const auto& step : steps) {
    MoveSelection(MENU_SETS, Key::Extended(step.scan), prev);
    EXPECT_EQ(Sel(MENU_SETS), step.expected) << "after scan " << int(step.scan);
  }
}

TEST_F(MenusTest, PageIndicatorOnlyForListsLongerThanTheWindow) {
  UseList(MENU_SETS, Numbered(25), 11);
  int prev = DrawList(MENU_SETS);
  MoveSelection(MENU_SETS, Key::Extended(kScanEnd), prev);
  const MenuState& s = menuStates[MENU_SETS];
  // The indicator has its own line, directly above the bottom border.
  const int row = s.topRow + s.visibleRows + 2;
  EXPECT_NE(Row(row).find("(Page 3 of 3)"), std::string::npos) << Row(row);
  // The indicator stands centred in the interior (width 13, interior 15).
  EXPECT_EQ(At(row, s.leftColumn + 1, 13), "(Page 3 of 3)");

  // Wipes the first window, whose indicator could otherwise be found by the check below.
  ClearScreen();
  // Eleven items fit eleven rows exactly, and a single page shows no indicator. The row checked is
  // again topRow + 11 + 2.
  UseList(MENU_SETS, Numbered(11), 11);
  DrawList(MENU_SETS);
  EXPECT_EQ(Row(menuStates[MENU_SETS].topRow + 13).find("Page"), std::string::npos);
}

TEST_F(MenusTest, AMoveInsideThePageRewritesOnlyTheTwoBars) {
  UseList(MENU_SETS, Numbered(25), 11);
  int prev = DrawList(MENU_SETS);
  // Forgets the rows written by the first draw, so that only those of the move are counted.
  page().clearChanges();
  MoveSelection(MENU_SETS, Key::Extended(kScanDown), prev);
  const MenuState& s = menuStates[MENU_SETS];
  std::vector<int> changed;
  for (int r = 1; r <= 25; ++r)
    if (page().rowChanged(r)) changed.push_back(r);
  // Items 1 and 2 stand on topRow + 2 and topRow + 3: the old bar loses its highlight, the new one
  // gains it, and no other row is touched.
  EXPECT_EQ(changed, (std::vector<int>{s.topRow + 2, s.topRow + 3}));
  EXPECT_EQ(AttrAt(s.topRow + 3, s.leftColumn), AttrHighlight());
  EXPECT_EQ(AttrAt(s.topRow + 2, s.leftColumn), AttrNormal());
}

TEST_F(MenusTest, SortedTypeAheadFollowsThePrefix) {
  UseList(MENU_SETS, {"ALPHA", "BETA", "BRAVO", "CHARLIE"}, 4);
  int prev = DrawList(MENU_SETS);
  struct Step { Key key; int selected; const char* prefix; };
  // B finds BETA and BR finds BRAVO. BRX fits nothing, so the X is dropped and the bar stays. The
  // first Backspace searches again for B; the second empties the prefix and leaves the bar alone.
  // A letter without a match on an empty prefix still moves the bar, but is not kept.
  const Step steps[] = {
      {Key::Character('B'), 2, "B"},
      {Key::Character('R'), 3, "BR"},
      {Key::Character('X'), 3, "BR"},  // rejected
      {Key::Character(kBackspace), 2, "B"},
      {Key::Character(kBackspace), 2, ""},
      {Key::Character('Z'), 4, ""},  // nothing starts with Z: the search ends on CHARLIE
  };
  const MenuState& s = menuStates[MENU_SETS];
  for (const auto& step : steps) {
    // The -1 asks for the search in a sorted list; 0 asks for the first-letter mode.
    TypeAheadSearch(step.key, typedPrefix, MENU_SETS, -1, prev);
    EXPECT_EQ(Sel(MENU_SETS), step.selected) << "key " << step.key.raw();
    EXPECT_EQ(typedPrefix, step.prefix) << "key " << step.key.raw();
    const int bar = s.barRow + 1;
    // Column leftColumn is kept for the mark, so the text starts one to the right. The typed
    // letters have their own attribute, and the first column after them must be back to the
    // highlight.
    for (size_t i = 0; i < typedPrefix.size(); ++i)
      EXPECT_EQ(AttrAt(bar, s.leftColumn + 1 + static_cast<int>(i)), AttrPrefix());
    EXPECT_EQ(AttrAt(bar, s.leftColumn + 1 + static_cast<int>(typedPrefix.size())), AttrHighlight());
  }
}

TEST_F(MenusTest, SortedTypeAheadSearchesFromTheFirstItemAfterABackspace) {
  // The county list: a Backspace that leaves "ASH" must find the first ASH
  // county, before the one the longer prefix had chosen.
  UseList(MENU_SETS, {"ADAMS", "ALLEN", "ASHLAND", "ASHTABULA", "ATHENS", "AUGLAIZE", "BELMONT", "BROWN", "BUTLER",
                      "CARROLL", "CHAMPAIGN", "CLARK"}, 12);
  int prev = DrawList(MENU_SETS);
  struct Step { Key key; int selected; const char* prefix; };
  // Going back to A moves up to ADAMS, item 1, although ASHLAND also fits: each search takes the
  // first match in the list, not the nearest one.
  const Step steps[] = {
      {Key::Character('A'), 1, "A"},
      {Key::Character('S'), 3, "AS"},
      {Key::Character('H'), 3, "ASH"},
      {Key::Character('T'), 4, "ASHT"},
      {Key::Character(kBackspace), 3, "ASH"},
      {Key::Character('T'), 4, "ASHT"},
      {Key::Character(kBackspace), 3, "ASH"},
      {Key::Character(kBackspace), 3, "AS"},
      {Key::Character(kBackspace), 1, "A"},
  };
  for (const auto& step : steps) {
    TypeAheadSearch(step.key, typedPrefix, MENU_SETS, -1, prev);
    EXPECT_EQ(Sel(MENU_SETS), step.selected) << "prefix " << typedPrefix;
    EXPECT_EQ(typedPrefix, step.prefix);
  }
}

TEST_F(MenusTest, FirstLetterModeStepsThroughTheMatches) {
  UseList(MENU_HELP, {"Function Keys", "Options", "Field", "Search", "Sets", "Display", "Mailing Labels"}, 7);
  selection[MENU_HELP] = 3;
  int prev = DrawList(MENU_HELP);
  // From item 3, S finds Search (4), then Sets (5), then wraps round to Search. No prefix builds
  // up in this mode, and a letter without a match leaves the bar where it is.
  for (int expected : {4, 5, 4}) {
    TypeAheadSearch(Key::Character('S'), typedPrefix, MENU_HELP, 0, prev);
    EXPECT_EQ(Sel(MENU_HELP), expected);
    EXPECT_TRUE(typedPrefix.empty());
  }
  TypeAheadSearch(Key::Character('Q'), typedPrefix, MENU_HELP, 0, prev);
  EXPECT_EQ(Sel(MENU_HELP), 4);
}

TEST_F(MenusTest, GroupMarksBuildTheSelectionList) {
  struct Mark { int item; int mark; };
  struct Case { const char* name; int count; std::vector<Mark> marks; std::vector<int> expected; };
  // Mark 1 opens a range downwards, mark 2 closes one from above and mark 3 picks a single item. A
  // lone closing mark on 4 reaches back to item 1; a lone opening mark on 7 runs on to the last
  // item.
  const Case cases[] = {
      {"down on 2, up on 5", 9, {{2, 1}, {5, 2}}, {2, 3, 4, 5}},
      {"and a check on 8", 9, {{2, 1}, {5, 2}, {8, 3}}, {2, 3, 4, 5, 8}},
      {"up alone on 4", 9, {{4, 2}}, {1, 2, 3, 4}},
      {"down alone on 7 of 9", 9, {{7, 1}}, {7, 8, 9}},
      {"no marks", 9, {}, {}},
  };
  for (const auto& c : cases) {
    // The list is set up anew for each case, and the last case expects nothing left over from the
    // marks before it.
    UseList(MENU_SEARCH + 1, Numbered(c.count), 9);
    DrawList(MENU_SEARCH + 1);
    for (const auto& m : c.marks) {
      selection[MENU_SEARCH + 1] = m.item;
      // The selection was set by hand, so a full draw brings the bar to that item before it is
      // marked.
      int prev = kForceFullDraw;
      DrawMenuItems(MENU_SEARCH + 1, 0, prev);
      ToggleMark(m.mark, MENU_SEARCH + 1);
    }
    // Entries after selectedLast do not count. With no marks it is -1, which makes the range
    // empty.
    std::vector<int> got(selectedItems.begin(), selectedItems.begin() + (selectedLast + 1));
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

TEST_F(MenusTest, TheSameMarkTwiceRemovesIt) {
  UseList(MENU_SETS, Numbered(5), 5);
  DrawList(MENU_SETS);
  selection[MENU_SETS] = 1;
  int prev = kForceFullDraw;
  DrawMenuItems(MENU_SETS, 0, prev);
  const MenuState& s = menuStates[MENU_SETS];
  ToggleMark(2, MENU_SETS);
  // Character 24 is the up arrow of the PC character set. The mark stands in the column left of
  // the item text.
  EXPECT_EQ(page().ch(s.barRow + 1, s.leftColumn), 24);
  ToggleMark(2, MENU_SETS);
  EXPECT_EQ(itemMarks[1], 0);
  EXPECT_EQ(page().ch(s.barRow + 1, s.leftColumn), ' ');
  EXPECT_EQ(selectedLast, -1);
  ToggleMark(3, MENU_SETS);
  ToggleMark(1, MENU_SETS);  // another mark replaces it
  EXPECT_EQ(itemMarks[1], 1);
}

TEST_F(MenusTest, ATabWindowTooFarRightMovesLeft) {
  MenuState& s = menuStates[MENU_SETS];
  s.topRow = 3;
  s.tabColumn = 70;
  s.tabAttached = 1;
  s.tabWidth = 4;
  int width = 28;
  DrawMenuFrame(width, 2, MENU_SETS);
  // Unmoved, the window would start in column 71 and its right border would fall on 71 + 30 = 101.
  // Moving it 22 columns left puts that border on 79 and the left one on 48.
  EXPECT_EQ(s.leftColumn, 71 - 22);
  EXPECT_EQ(page().ch(3, 48), kFrameTopLeft);
  EXPECT_EQ(page().ch(3, 79), kFrameTopRight);
  // The top border breaks off at 71 and resumes at 76, leaving the tab's four columns open. The
  // gap stays under the tab, whose position does not change when the window moves.
  EXPECT_EQ(page().ch(3, 71), kFrameBottomRight);
  for (int c = 72; c <= 75; ++c) EXPECT_EQ(page().ch(3, c), ' ') << c;
  EXPECT_EQ(page().ch(3, 76), kFrameBottomLeft);
  EXPECT_EQ(page().ch(3, 77), kFrameHorizontal);
  EXPECT_EQ(page().ch(8, 48), kFrameBottomLeft);
  EXPECT_EQ(page().ch(8, 79), kFrameBottomRight);
  EXPECT_EQ(AttrAt(3, 48), AttrBright());
}

TEST_F(MenusTest, FrameWidthGrowsToTitleTabAndLeastWidth) {
  struct Case { const char* title; int tabAttached; int tabWidth; int width; int expected; };
  // The width is raised to the largest need: at least 13, the 21 letters of the title, or the
  // tab's 16 plus 2. A width already above these is kept.
  const Case cases[] = {
      {"", 0, 0, 5, 13},
      {"A LONGER WINDOW TITLE", 0, 0, 5, 21},
      {"", 1, 16, 5, 18},
      {"", 0, 0, 40, 40},
  };
  for (const auto& c : cases) {
    windowTitle = c.title;
    MenuState& s = menuStates[MENU_OPTIONS];
    s.tabColumn = 2;
    s.tabAttached = c.tabAttached;
    s.tabWidth = c.tabWidth;
    int width = c.width;
    DrawMenuFrame(width, 1, MENU_OPTIONS);
    EXPECT_EQ(width, c.expected) << c.title << " " << c.tabWidth;
  }
}

TEST_F(MenusTest, SizeMenuComputesOrKeepsTheWidth) {
  UseList(MENU_SETS, {"AB", "A LONGER ITEM", std::string(90, 'X')}, 3);
  // Width 0 means measure the items; the one of 90 characters runs into the limit. A negative
  // width belongs to a closed window and simply becomes positive, whatever the items need.
  int width = 0;
  SizeMenu(width, MENU_SETS, 3, 0);
  EXPECT_EQ(width, maxListWidth);
  width = -20;
  SizeMenu(width, MENU_SETS, 3, 0);
  EXPECT_EQ(width, 20);
}

TEST_F(MenusTest, FieldAndSearchMenuTextsComeFromTheDictionary) {
  EXPECT_EQ(MenuItemText(1, MENU_FIELD, 0), "COMPANY NAME");
  // Texts are numbered from 1, so entry 0 is a filler. With field 3 current its list starts at
  // text 1, and the trailing blanks of RED are dropped.
  dictionary.valueListStart = {1, 1, 1, 1, 3, 3};
  dictionary.valueTexts = {"", "RED  ", "BLUE", "GREEN"};
  currentField = 3;  // a value-list field
  EXPECT_EQ(MenuItemText(1, MENU_SEARCH, 0), "RED");
  SetMenuItems({"PROMPT"});
  // A last argument of 1 takes the text from the lines given to SetMenuItems, even for a menu that
  // otherwise reads the dictionary.
  EXPECT_EQ(MenuItemText(1, MENU_SEARCH, 1), "PROMPT");
}

}  // namespace
}  // namespace seeker
