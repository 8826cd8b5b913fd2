// Dialogs: box placement, message boxes and banners, text fields, the Enter
// wait, interrupt polls, lock keys and the text and number operations.
#include "platform/text.h"
#include "tests/ui_fixture.h"

namespace seeker {
namespace {

using testing::EndsProgram;
using testing::UiTest;

// Adds nothing to the shared fixture; the separate type gives these tests a suite name of their
// own.
class DialogsTest : public UiTest {};

TEST_F(DialogsTest, PlaceDialogCentresTheWindow) {
  struct Case { int count; int topRow; };
  const Case cases[] = {{3, 9}, {2, 10}, {1, 10}, {14, 6}};
  for (const auto& c : cases) {
    std::vector<std::string> lines(static_cast<size_t>(c.count), "LINE");
    // One line of 16 characters among short ones shows that the widest line decides the column: it
    // stays 32, (80 - 16) / 2, for 1 line as for 14.
    lines[0] = std::string(16, 'X');
    PlaceDialog(MENU_DIALOG, lines, 0, 0);
    const MenuState& s = menuStates[MENU_DIALOG];
    EXPECT_EQ(s.topRow, c.topRow) << c.count << " lines";
    EXPECT_EQ(s.leftColumn, 32) << c.count << " lines";
    // A list of more than 13 lines gets a window of 10 rows, so the 14 lines start at row 6 with
    // only part of them in view.
    EXPECT_EQ(s.visibleRows, c.count > 13 ? 10 : c.count);
    EXPECT_EQ(s.tabAttached, 0);
  }
  // Two lines without an offset stand at row 10, so -2 alone would give row 8; the placement stops
  // at 9.
  PlaceDialog(MENU_DIALOG, {"A", "B"}, -2, 0);  // would stand on the panel's top edge
  EXPECT_EQ(menuStates[MENU_DIALOG].topRow, 9);
}

TEST_F(DialogsTest, SearchingBannerStandsOnRows17To21AndBlinks) {
  int resets = 0;
  // A lambda without captures cannot use the local count, so it goes through this static pointer,
  // which is set again on each run because the local is a new variable each time.
  static int* counter;
  counter = &resets;
  dialogHooks.searchBanner = [] { ++*counter; };
  ShowBanner(kSearchingBanner, 7, true);
  // The hook goes before the first check, since a failed ASSERT returns at once and would leave a
  // hook pointing at a dead local.
  ResetDialogHooks();
  const MenuState& s = menuStates[MENU_DIALOG];
  EXPECT_EQ(page().ch(17, s.leftColumn - 1), kFrameTopLeft);
  EXPECT_EQ(page().ch(21, s.leftColumn - 1), kFrameBottomLeft);
  EXPECT_EQ(page().ch(22, s.leftColumn - 1), ' ');
  // The find result counts from 0 and screen columns from 1, hence col + 1 below. A missing text
  // gives npos, which becomes -1 here and fails the ASSERT.
  const int col = static_cast<int>(Row(19).find("SEARCHING"));
  ASSERT_GT(col, 0) << Row(19);
  // Adding 128 sets the top bit of a text-mode attribute, the blink bit.
  EXPECT_EQ(AttrAt(19, col + 1), AttrHighlight() + 128);
  EXPECT_EQ(resets, 1);
  EXPECT_EQ(msgBlink, 0);
  EXPECT_EQ(msgRowOffset, 0);
}

TEST_F(DialogsTest, MessageBoxEmphasisOptions) {
  struct Case { const char* name; int blink, emphasis, bright; std::vector<int> attrs; };
  // Normal, bright and highlighted attributes. Bright is normal with the intensity bit 8 added:
  // 0x17 + 8 = 0x1F. In the last case it also replaces the highlight of the final line.
  const int n = 0x17, b = 0x1F, h = 0x74;
  const Case cases[] = {
      {"default: last line", 0, 0, 0, {n, n, h}},
      {"emphasis on line 1", 0, 1, 0, {h, n, n}},
      {"blinking", -1, 0, 0, {n, n, h + 128}},
      {"no emphasis", 1, 0, 0, {n, n, n}},
      {"all bright", 0, 0, 8, {b, b, b}},
  };
  for (const auto& c : cases) {
    ClearScreen();
    msgBlink = c.blink;
    msgEmphasis = c.emphasis;
    msgBright = c.bright;
    MessageBox({"FIRST LINE", "SECOND", "THIRD LINE"});
    const MenuState& s = menuStates[MENU_DIALOG];
    for (int k = 1; k <= 3; ++k) {
      const int row = s.topRow + 1 + k;
      // The lines differ in length, so a shorter one may begin further right; the attribute is
      // read at its first visible character.
      int col = s.leftColumn + 1;
      while (page().ch(row, col) == ' ') ++col;
      EXPECT_EQ(AttrAt(row, col), c.attrs[static_cast<size_t>(k - 1)]) << c.name << " line " << k;
    }
    // The box uses up its options, so the next message starts from the defaults again.
    EXPECT_EQ(msgBlink + msgEmphasis + msgBright, 0);
  }
}

TEST_F(DialogsTest, DigitsOnlyFieldOfWidthThree) {
  TextField field{10, 30, 3, "", 30, true};
  DrawTextField(field);
  EXPECT_EQ(At(10, 30, 1), "_");
  EXPECT_EQ(AttrAt(10, 30), AttrHighlight() + 128);
  // The leading zero stays because the field holds text, not a number. Once three digits fill it,
  // the cursor mark is gone and the next two keys change nothing.
  for (char c : std::string("042")) EditField(Key::Character(static_cast<uint8_t>(c)), field);
  EditField(Key::Character('7'), field);  // full
  EditField(Key::Character('A'), field);  // not a digit
  EXPECT_EQ(field.text, "042");
  EXPECT_EQ(At(10, 30, 4), "042 ");
  // Removing the 2 frees the third cell, so the blinking mark returns at column 30 + 2 = 32.
  EditField(Key::Character(kBackspace), field);
  EXPECT_EQ(field.text, "04");
  EXPECT_EQ(At(10, 30, 3), "04_");
  EXPECT_EQ(AttrAt(10, 32), AttrHighlight() + 128);
}

TEST_F(DialogsTest, FieldRefusesTabAndFormFeedAndKeepsOtherCharacters) {
  TextField field{5, 10, 5, "", 10, false};
  DrawTextField(field);
  for (uint8_t c : {uint8_t('A'), uint8_t(kTab), uint8_t(kFormFeed), uint8_t('-'), uint8_t(1)})
    EditField(Key::Character(c), field);
  // The control character 1 is kept, so the field does not refuse every code below the blank.
  EXPECT_EQ(field.text, std::string("A-\x01"));
  TextField empty{5, 10, 5, "", 10, false};
  DrawTextField(empty);
  EditField(Key::Character(kBackspace), empty);  // nothing to remove
  EXPECT_EQ(empty.text, "");
}

TEST_F(DialogsTest, AFullInitialTextShowsNoCursorMark) {
  TextField field{8, 20, 4, "ABCD", 0, false};
  DrawTextField(field);
  EXPECT_EQ(At(8, 20, 5), "ABCD ");
  EXPECT_EQ(AttrAt(8, 24), AttrNormal());  // the cell after the field is untouched
  for (int c = 20; c < 24; ++c) EXPECT_EQ(AttrAt(8, c), AttrHighlight());
}

TEST_F(DialogsTest, AskTextBoxTakesTypedTextAndRestoresTheScreen) {
  WriteText("BEHIND THE BOX", 12, 30, 0x17);
  const std::string before = page().dumpText();
  Use("steel<Enter>");
  std::vector<std::string> lines = {"Enter a word"};
  int escaped = 0;
  std::string text = AskTextBox(lines, escaped, MENU_DIALOG, 21, 0, 0);
  EXPECT_EQ(text, "STEEL");
  EXPECT_EQ(escaped, 0);
  // The caller's own list is changed: the box adds a line to it, so a list used for a second
  // question would have grown.
  EXPECT_EQ(lines.size(), 2u);
  EXPECT_EQ(page().dumpText(), before);
  EXPECT_EQ(ScreenStackDepth(), 0);
}

TEST_F(DialogsTest, AskTextKeepsCaseEscapesAndLeavesForAFunctionKey) {
  struct Case { const char* keys; int keepCase; std::string text; int escaped; int menu; };
  const Case cases[] = {
      {"Mixed Case<Enter>", 1, "Mixed Case", 0, MENU_FIELD},
      {"abc<Esc>", 0, "ABC", -1, MENU_FIELD},
      {"abc<F5>", 0, "ABC", 0, MENU_SETS},
  };
  // The text comes back in all three cases, so it cannot tell a caller how the entry ended. Esc is
  // seen in the escaped flag (-1), a function key only in the changed current menu, which is why
  // both are set afresh on each pass.
  for (const auto& c : cases) {
    Use(c.keys);
    currentMenu = MENU_FIELD;
    menuRun.keepCase = c.keepCase;
    std::vector<std::string> lines = {"Printout title"};
    int escaped = 0;
    std::string text = AskTextBox(lines, escaped, MENU_DIALOG, 40, 0, 0);
    EXPECT_EQ(text, c.text) << c.keys;
    EXPECT_EQ(escaped, c.escaped) << c.keys;
    EXPECT_EQ(currentMenu, c.menu) << c.keys;
    EXPECT_EQ(menuRun.keepCase, 0);
  }
}

TEST_F(DialogsTest, InitialTextAndDigitsOnlyAreOneShot) {
  // Backspace shortens the initial 12 to 1, and the 7 makes it 17, so typing continues the initial
  // text and does not replace it.
  Use("<BS>7<Enter>");
  std::vector<std::string> lines = {"How many?"};
  PlaceDialog(MENU_DIALOG, lines, 0, 0);
  menuRun.digitsOnly = 1;
  menuRun.initialText = "12";
  int escaped = 0;
  std::string text = AskTextStandard(MENU_DIALOG, lines, 2, 0, escaped, 1, 0);
  EXPECT_EQ(text, "17");
  EXPECT_EQ(menuRun.digitsOnly, 0);
  EXPECT_EQ(menuRun.initialText, "");
}

TEST_F(DialogsTest, WaitForEnterTakesAltCOnlyOnTheFirstAndTitleScreens) {
  struct Case { int topic; EnterAnswer answer; int scheme; };
  const Case cases[] = {{0, EnterAnswer::Redraw, 0}, {-1, EnterAnswer::Redraw, 0}, {3, EnterAnswer::Continue, 1},
                        {1, EnterAnswer::Continue, 1}};
  for (const auto& c : cases) {
    // Alt-C moves the scheme from 1 to 0 in the first two cases, so each pass has to start from 1
    // again.
    LoadScheme(1);
    helpTopic = c.topic;
    // The x is passed over for every topic. Where Alt-C counts, it ends the wait before Enter is
    // read; elsewhere it is passed over too and Enter gives the answer.
    Use("x<Alt-C><Enter>");
    EXPECT_EQ(WaitForEnter(25, 28), c.answer) << c.topic;
    EXPECT_EQ(palette.colourScheme, c.scheme) << c.topic;
  }
  LoadScheme(1);
  helpTopic = 3;
  Use("<Enter>");
  WaitForEnter(25, 28);
  EXPECT_EQ(At(25, 28, 25), " PRESS ENTER TO CONTINUE ");
  EXPECT_EQ(AttrAt(25, 28), 0x74);
}

TEST_F(DialogsTest, InterruptPollsTakeOnlyBusyKeys) {
  struct Case { const char* keys; int result; bool pressed; };
  const Case cases[] = {
      {"<Busy><Esc>", 27, true},
      {"<Busy>a", 0, true},
      {"<Busy><F5>", MENU_SETS, true},
      {"<Busy><F4>", MENU_SEARCH, true},
      {"<Busy><Down>", 0, true},
      {"<Esc>", 0, false},  // a key for a later prompt stays in the script
  };
  for (const auto& c : cases) {
    Use(c.keys);
    // A result of 0 does not mean that no key came: a letter or Down is taken and reported as
    // pressed, but asks for nothing.
    InterruptKey k = PollInterruptKey();
    EXPECT_EQ(k.result, c.result) << c.keys;
    EXPECT_EQ(k.keyPressed, c.pressed) << c.keys;
  }
}

TEST_F(DialogsTest, AnyKeyBoxWaitsAndRestores) {
  const std::string before = page().dumpText();
  Use("<F6>");
  EXPECT_EQ(MessageBoxAnyKey({"PRINTER PROBLEM!"}), MENU_OUTPUT);
  EXPECT_EQ(page().dumpText(), before);
  EXPECT_EQ(ScreenStackDepth(), 0);
  Use("<F10>n<Esc>");  // the exit question declined does not end the wait
  EXPECT_EQ(MessageBoxAnyKey({}), 27);
}

TEST_F(DialogsTest, ShowOutcomeWaitsForEnterAndClosesTheExport) {
  static int closed;
  // The static keeps its value between runs in one process, so it is cleared here.
  closed = 0;
  dialogHooks.outcomeClosed = [] { ++closed; };
  helpTopic = 5;
  Use("<Enter>");
  ShowOutcome("Set List save", "cancelled");
  ResetDialogHooks();
  const MenuState& s = menuStates[MENU_DIALOG];
  // The box is still on the page after the call returns, unlike the any-key box, which puts the
  // old screen back.
  EXPECT_NE(Row(s.topRow + 2).find("Your Set List save is cancelled"), std::string::npos);
  EXPECT_NE(Row(s.topRow + 3).find(" PRESS ENTER TO CONTINUE "), std::string::npos);
  EXPECT_EQ(closed, 1);
}

TEST_F(DialogsTest, LockKeys) {
  System().bios.keyboardFlags = 0xFF;
  // The upper four bits of the keyboard flags are the toggles, the lower four the shift keys held
  // down; only the toggles are saved.
  EXPECT_EQ(SaveLockToggles(), 0xF0);
  SetCapsLock(false);
  SetNumLock(false);
  // Caps Lock is 0x40 and Num Lock 0x20, so 0xFF - 0x60 = 0x9F.
  EXPECT_EQ(System().bios.keyboardFlags, 0x9F);
  // The low half of 0x6F is dropped, and so are the held-key bits that were still set, which
  // leaves 0x60.
  RestoreLockToggles(0x6F);
  EXPECT_EQ(System().bios.keyboardFlags, 0x60);
}

TEST_F(DialogsTest, NumbersAndWords) {
  // The place of the minus sign is kept as a blank for zero and positive numbers; Digits gives no
  // such blank.
  EXPECT_EQ(NumberText(5), " 5");
  EXPECT_EQ(NumberText(0), " 0");
  EXPECT_EQ(NumberText(-5), "-5");
  EXPECT_EQ(Digits(32000), "32000");
  struct Case { long value; int16_t word; };
  // Values from 32768 to 65535 wrap to the negative word with the same 16 bits: 65535 - 65536 =
  // -1. 65536 needs a 17th bit and fails with error 160.
  for (const Case c : {Case{65535, -1}, Case{32768, -32768}, Case{32767, 32767}, Case{0, 0}})
    EXPECT_EQ(ToWord(c.value), c.word) << c.value;
  try {
    ToWord(65536);
    ADD_FAILURE() << "65536 was taken";
  } catch (const Failure& f) {
    EXPECT_EQ(f.error, 160);
  }
}

TEST_F(DialogsTest, TextOperations) {
  std::string s = "abc XyZ 9";
  UpperCase(s);
  EXPECT_EQ(s, "ABC XYZ 9");
  std::string t = "NAME   ";
  TrimRight(t);
  EXPECT_EQ(t, "NAME");
  std::string blank = "   ";
  TrimRight(blank);
  EXPECT_EQ(blank, "");
  EXPECT_EQ(YesNoAnswer(Key::Character('y')), YesNo::Yes);
  EXPECT_EQ(YesNoAnswer(Key::Character('N')), YesNo::No);
  EXPECT_EQ(YesNoAnswer(Key::Character('x')), YesNo::Other);
}

TEST_F(DialogsTest, FixedTexts) {
  std::array<uint8_t, 32> table;
  table.fill('#');
  // Entries count from 0, so entry 2 of width 5 fills bytes 10 to 14. The # marks at 9 and 15 show
  // that the padding stays inside the entry.
  PutFixedText(table.data(), 2, 5, "ABC");
  EXPECT_EQ(std::string(table.begin() + 10, table.begin() + 15), "ABC  ");
  EXPECT_EQ(table[9], '#');
  EXPECT_EQ(table[15], '#');
  PutFixedText(table.data(), 0, 5, "TOO LONG");
  // A text that is too long is cut to the width, so entry 0 cannot run into entry 1. Reading
  // returns the padding blanks as well.
  EXPECT_EQ(GetFixedText(table.data(), 0, 5), "TOO L");
  EXPECT_EQ(GetFixedText(table.data(), 2, 5), "ABC  ");
}

}  // namespace
}  // namespace seeker
