// The viewer's keys as a table of states and keys, without a screen; the
// pacing of the speed keys; the answers of the jump dialog.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "database/dictionary.h"
#include "frame/globals.h"
#include "output/viewer.h"
#include "platform/keys.h"

namespace seeker {
namespace {

// Checks the viewer's key handling as a plain state machine: a test builds a ViewerState, passes
// it with one key to ViewerKey, and compares the returned action with the state the call has
// changed. Keys that need the run's help take two calls' worth of cases, one without an answer,
// which yields a request such as Print, and one with it, which changes the state. Positions count
// from 0, while lines and the record numbers shown to the user count from 1. The remaining tests
// cover the wait between records, the header text and the reading of a typed record number.
Key Ext(int scan) { return Key::Extended(static_cast<uint8_t>(scan)); }
Key Ch(char c) { return Key::Character(static_cast<uint8_t>(c)); }

// A state with one record to a row, so the row's first record and the position are the same. Label
// tests set rowFirst and across themselves afterwards.
ViewerState Viewing(int count, int position, int top, int last) {
  ViewerState s;
  s.count = count;
  s.position = s.rowFirst = position;
  s.topLine = top;
  s.lastLine = last;
  return s;
}

// One row of the key table. The last two fields have defaults, so a row names them only when the
// key gets an answer or the record's length changes.
struct KeyCase {
  const char* what;
  ViewerState before;
  Key key;
  ViewerAction action;
  int position;  // after the key
  int topLine;
  std::optional<ViewerAnswer> answer = std::nullopt;  // what the run brings back to an Alt key
  std::optional<int> lastLine = std::nullopt;         // after the key, when it changes
};

// The same state with labels on, which is enough to make Alt-U refuse notes.
ViewerState LabelsViewing(int count, int position, int top, int last) {
  ViewerState s = Viewing(count, position, top, last);
  s.labels = true;
  return s;
}
// The answer after notes or printing: the record's new last line, with 0 in the record number's
// place.
ViewerAnswer Lines(int last) { return ViewerAnswer{last, 0}; }
// The answer of the jump dialog: a record number counted from 1, with -1 in the last line's place.
ViewerAnswer Record(long n) { return ViewerAnswer{-1, n}; }

TEST(ViewerKeys, EveryDisplayKeyOnTheScreen) {
  const Key altU = Ext(kScanAltU), altP = Ext(kScanAltP), altJ = Ext(kScanAltJ);
  const std::vector<KeyCase> cases = {
      {"Up at the top does nothing", Viewing(10, 3, 1, 30), Ext(kScanUp), ViewerAction::None, 3, 1},
      {"Up below the top", Viewing(10, 3, 4, 30), Ext(kScanUp), ViewerAction::ScrollDown, 3, 3},
      {"Down while lines follow", Viewing(10, 3, 1, 30), Ext(kScanDown), ViewerAction::ScrollUp, 3, 2},
      {"Down on the last line", Viewing(10, 3, 30, 30), Ext(kScanDown), ViewerAction::None, 3, 30},
      {"PgDn with a page to go", Viewing(10, 3, 1, 18), Ext(kScanPgDn), ViewerAction::RedrawWindow, 3, 16},
      {"PgDn on a short record", Viewing(10, 3, 1, 17), Ext(kScanPgDn), ViewerAction::None, 3, 1},
      {"PgUp stops at line 1", Viewing(10, 3, 9, 40), Ext(kScanPgUp), ViewerAction::RedrawWindow, 3, 1},
      {"PgUp on line 1", Viewing(10, 3, 1, 40), Ext(kScanPgUp), ViewerAction::RedrawWindow, 3, 1},
      {"PgUp by 15", Viewing(10, 3, 20, 40), Ext(kScanPgUp), ViewerAction::RedrawWindow, 3, 5},
      {"Home", Viewing(10, 3, 20, 40), Ext(kScanHome), ViewerAction::RedrawWindow, 3, 1},
      {"End shows the last 17 lines", Viewing(10, 3, 1, 40), Ext(kScanEnd), ViewerAction::RedrawWindow, 3, 24},
      {"End on a short record", Viewing(10, 3, 1, 12), Ext(kScanEnd), ViewerAction::RedrawWindow, 3, 1},
      // A changed record's position is the record shown next.
      {"Right before the last", Viewing(10, 3, 5, 40), Ext(kScanRight), ViewerAction::ChangeRecord, 4, 5},
      {"Ctrl-PgDn as Right", Viewing(10, 3, 5, 40), Ext(kScanCtrlPgDn), ViewerAction::ChangeRecord, 4, 5},
      {"Right on the last", Viewing(10, 9, 5, 40), Ext(kScanRight), ViewerAction::None, 9, 5},
      {"Left", Viewing(10, 3, 5, 40), Ext(kScanLeft), ViewerAction::ChangeRecord, 2, 5},
      {"Ctrl-PgUp as Left", Viewing(10, 3, 5, 40), Ext(kScanCtrlPgUp), ViewerAction::ChangeRecord, 2, 5},
      {"Left on the second", Viewing(10, 1, 5, 40), Ext(kScanLeft), ViewerAction::ChangeRecord, 0, 5},
      {"Left on the first stays there", Viewing(10, 0, 5, 40), Ext(kScanLeft), ViewerAction::ChangeRecord, 0, 5},
      {"Ctrl-Home to the first", Viewing(10, 6, 1, 40), Ext(kScanCtrlHome), ViewerAction::ChangeRecord, 0, 1},
      {"Ctrl-Left to the first", Viewing(10, 6, 1, 40), Ext(kScanCtrlLeft), ViewerAction::ChangeRecord, 0, 1},
      {"Ctrl-End to the last", Viewing(10, 2, 1, 40), Ext(kScanCtrlEnd), ViewerAction::ChangeRecord, 9, 1},
      {"Ctrl-Right to the last", Viewing(10, 2, 1, 40), Ext(kScanCtrlRight), ViewerAction::ChangeRecord, 9, 1},
      {"Left in a set of one", Viewing(1, 0, 1, 40), Ext(kScanLeft), ViewerAction::ChangeRecord, 0, 1},
      {"Ctrl-End in a set of one", Viewing(1, 0, 1, 40), Ext(kScanCtrlEnd), ViewerAction::ChangeRecord, 0, 1},
      {"Enter opens the action menu", Viewing(10, 2, 1, 40), Ch('\r'), ViewerAction::ActionMenu, 2, 1},
      {"Escape", Viewing(10, 2, 1, 40), Ch(27), ViewerAction::Leave, 2, 1},
      {"F1", Viewing(10, 2, 1, 40), Ext(kScanF1), ViewerAction::Help, 2, 1},
      {"F10", Viewing(10, 2, 1, 40), Ext(kScanF10), ViewerAction::Exit, 2, 1},
      {"F6 is not a viewer key", Viewing(10, 2, 1, 40), Ext(kScanF6), ViewerAction::None, 2, 1},
      {"F8 neither", Viewing(10, 2, 1, 40), Ext(kScanF8), ViewerAction::None, 2, 1},
      {"a letter neither", Viewing(10, 2, 1, 40), Ch('x'), ViewerAction::None, 2, 1},
      // Alt-U, Alt-P and Alt-J alone ask the run for the note editor, the
      // printer or the jump dialog; with the answer they change the state.
      {"Alt-U asks for the note editor", Viewing(10, 2, 4, 40), altU, ViewerAction::AddNotes, 2, 4},
      {"Alt-U's notes: the end of the record shows", Viewing(10, 2, 4, 40), altU, ViewerAction::RedrawWindow, 2, 30,
       Lines(46), 46},
      {"Alt-U's notes on a short record: from line 1", Viewing(10, 2, 1, 8), altU, ViewerAction::RedrawWindow, 2, 1,
       Lines(12), 12},
      {"Alt-U's notes filling the window exactly", Viewing(10, 2, 1, 8), altU, ViewerAction::RedrawWindow, 2, 1,
       Lines(17), 17},
      {"Alt-U's notes one line past the window", Viewing(10, 2, 1, 8), altU, ViewerAction::RedrawWindow, 2, 2,
       Lines(18), 18},
      {"Alt-U on labels is refused", LabelsViewing(10, 2, 1, 5), altU, ViewerAction::NotesRefused, 2, 1},
      {"Alt-U on labels takes no notes", LabelsViewing(10, 2, 1, 5), altU, ViewerAction::NotesRefused, 2, 1,
       Lines(9)},
      {"Alt-P asks for the printer", Viewing(10, 2, 4, 40), altP, ViewerAction::Print, 2, 4},
      {"Alt-P's record laid out again", Viewing(10, 2, 4, 18), altP, ViewerAction::RedrawWindow, 2, 4, Lines(40), 40},
      {"Alt-J asks for a number", Viewing(10, 2, 4, 40), altJ, ViewerAction::Jump, 2, 4},
      {"Alt-J to record 1", Viewing(10, 6, 4, 40), altJ, ViewerAction::ChangeRecord, 0, 4, Record(1)},
      {"Alt-J to record 7", Viewing(10, 2, 4, 40), altJ, ViewerAction::ChangeRecord, 6, 4, Record(7)},
      {"Alt-J to the last record", Viewing(10, 2, 4, 40), altJ, ViewerAction::ChangeRecord, 9, 4, Record(10)},
      {"Alt-J to record 0 asks again", Viewing(10, 2, 4, 40), altJ, ViewerAction::Jump, 2, 4, Record(0)},
      {"Alt-J past the set asks again", Viewing(10, 2, 4, 40), altJ, ViewerAction::Jump, 2, 4, Record(11)},
      {"Alt-J above 32000 asks again", Viewing(10, 2, 4, 40), altJ, ViewerAction::Jump, 2, 4, Record(-1)},
  };
  // Each case works on a copy, so that the line count before the key is still there to compare
  // with.
  for (const KeyCase& c : cases) {
    ViewerState s = c.before;
    const ViewerStep step = ViewerKey(s, c.key, c.answer);
    EXPECT_EQ(step.action, c.action) << c.what;
    EXPECT_EQ(s.position, c.position) << c.what;
    EXPECT_EQ(s.topLine, c.topLine) << c.what;
    // A case that names no new last line expects the old one to be kept.
    EXPECT_EQ(s.lastLine, c.lastLine.value_or(c.before.lastLine)) << c.what;
    // None of these keys may ask for a new order; only Alt-R does, in its own test below.
    EXPECT_FALSE(s.resort) << c.what;
  }
}

// Left is counted from the row's first label and Right from its last. With three across and
// position 8 the row starts at 6, so Left gives 6 - 3 = 3; with position 2, Right gives 2 + 1 = 3.
TEST(ViewerKeys, LabelRowsMoveByTheLabelsAcross) {
  // The position is the row's last label: Left goes back to the first label
  // of the row before, Right to the first of the row after.
  struct Case {
    const char* what;
    int across;
    int position;  // the row's last label
    int key;
    int next;      // the first label of the row shown next
  };
  const std::vector<Case> cases = {
      {"two across, Left from labels 3 and 4", 2, 3, kScanLeft, 0},
      {"two across, Left from labels 5 and 6", 2, 5, kScanLeft, 2},
      {"two across, Right from labels 3 and 4", 2, 3, kScanRight, 4},
      {"three across, Left from labels 4 to 6", 3, 5, kScanLeft, 0},
      {"three across, Left from labels 7 to 9", 3, 8, kScanLeft, 3},
      {"three across, Right from labels 1 to 3", 3, 2, kScanRight, 3},
  };
  for (const Case& c : cases) {
    ViewerState s = Viewing(9, c.position, 1, 5);
    // The row's first label is derived from its last: position 5 with three across gives 3.
    s.rowFirst = c.position - c.across + 1;
    s.across = c.across;
    s.labels = true;
    EXPECT_EQ(ViewerKey(s, Ext(c.key)).action, ViewerAction::ChangeRecord) << c.what;
    EXPECT_EQ(s.position, c.next) << c.what;
  }
}

TEST(ViewerKeys, FunctionKeysLeaveForTheirMenus) {
  // ViewerKey finds the menu of a function key in this global table, so it has to be filled first;
  // the index is the key's number, with slot 0 unused.
  dictionary.keyMenu = {0, MENU_HELP, MENU_OPTIONS, MENU_FIELD, MENU_SEARCH, MENU_SETS, MENU_OUTPUT, 0, 0, 0, 0};
  const std::vector<int> menus = {MENU_OPTIONS, MENU_FIELD, MENU_SEARCH, MENU_SETS};
  // F1 is left out because it gives Help rather than Leave; the table test above covers it.
  for (int f = 2; f <= 5; ++f) {
    ViewerState s = Viewing(10, 2, 1, 40);
    // The scan codes of these keys follow each other, so F2 is kScanF1 + 1.
    const ViewerStep step = ViewerKey(s, Ext(kScanF1 + f - 1));
    EXPECT_EQ(step.action, ViewerAction::Leave) << f;
    EXPECT_EQ(step.menu, menus[static_cast<size_t>(f - 2)]) << f;
  }
}

// Moving to the last position, 10 - 1 = 9, leaves no record after this one, while the resort flag
// tells the caller why the set ended.
TEST(ViewerKeys, AltRAsksForAnotherOrderAndEndsTheSet) {
  ViewerState s = Viewing(10, 2, 1, 40);
  EXPECT_EQ(ViewerKey(s, Ext(kScanAltR)).action, ViewerAction::ChangeRecord);
  EXPECT_TRUE(s.resort);
  EXPECT_EQ(s.position, 9);
}

// With screen off, keys that move, edit, jump or print give None and leave the state alone. Escape
// must still end the run and a digit must still set the speed, so both are checked after the loop.
TEST(ViewerKeys, PrintingAndExportsIgnoreTheViewerKeys) {
  for (Key key : {Ext(kScanUp), Ext(kScanDown), Ext(kScanRight), Ext(kScanLeft), Ext(kScanAltU), Ext(kScanAltJ),
                  Ext(kScanAltP), Ext(kScanAltR), Ext(kScanEnd), Ext(kScanCtrlHome), Ch('\r')}) {
    ViewerState s = Viewing(10, 2, 3, 40);
    s.screen = false;
    EXPECT_EQ(ViewerKey(s, key).action, ViewerAction::None);
    EXPECT_EQ(s.position, 2);
    EXPECT_EQ(s.topLine, 3);
    EXPECT_FALSE(s.resort);
  }
  ViewerState s = Viewing(10, 2, 3, 40);
  s.screen = false;
  EXPECT_EQ(ViewerKey(s, Ch(27)).action, ViewerAction::Leave);
  ViewerKey(s, Ch('0'));
  EXPECT_EQ(s.speed, '0');
}

// A new speed starts its wait from zero, so ticks counted under the old speed do not shorten it.
// The digit 0 is the exception and leaves the count at 12.
TEST(ViewerPacing, DigitsSetTheSpeedAndRestartTheWait) {
  ViewerState s = Viewing(10, 2, 1, 40);
  s.ticksWaited = 40;
  ViewerKey(s, Ch('7'));
  EXPECT_EQ(s.speed, '7');
  EXPECT_EQ(s.ticksWaited, 0);
  s.ticksWaited = 12;
  ViewerKey(s, Ch('0'));  // a pause keeps the count; the loop clears it every step
  EXPECT_EQ(s.speed, '0');
  EXPECT_EQ(s.ticksWaited, 12);
}

// The wait is 9 minus the digit in seconds, doubled for labels, at 18.2 timer ticks a second.
// Speed 5 waits 4 seconds, or 72.8 ticks, and 8 seconds for labels; speed 9 does not wait at all.
TEST(ViewerPacing, DelayOfEachSpeed) {
  struct Case {
    char speed;
    bool labels;
    double seconds;
  };
  for (const Case& c : std::vector<Case>{{'9', false, 0}, {'9', true, 0}, {'5', false, 4}, {'5', true, 8},
                                         {'1', false, 8}, {'1', true, 16}}) {
    EXPECT_DOUBLE_EQ(DelayTicks(c.speed, c.labels), c.seconds * 18.2) << c.speed << c.labels;
  }
}

// Position 1 is shown as record 2. On the screen the header is padded to 76 characters with the
// line numbers against the right edge, 12 characters here; off the screen it is the record part
// alone with a space after it.
TEST(ViewerHeader, RecordAndLineNumbers) {
  ViewerState s = Viewing(381, 1, 3, 20);
  const std::string header = RecordHeader(s);
  EXPECT_EQ(header.size(), 76u);
  EXPECT_EQ(header.substr(0, 17), " RECORD #2 OF 381");
  EXPECT_EQ(header.substr(76 - 12), "LINE 3 of 20");
  s.screen = false;
  EXPECT_EQ(RecordHeader(s), " RECORD #2 OF 381 ");
}

// Digits are read up to the first character that does not fit, and a fraction is rounded, so 7X
// gives 7 and 2.5 gives 3. Text without a number gives 0 and anything above 32000 gives -1; the
// key table shows that both make Alt-J ask again.
TEST(ViewerJump, AnswersReadAsRecordNumbers) {
  struct Case {
    const char* text;
    long number;
  };
  for (const Case& c : std::vector<Case>{{"", 0},
                                         {"X", 0},
                                         {"12", 12},
                                         {"2.5", 3},
                                         {"2.4", 2},
                                         {"7X", 7},
                                         {"32000", 32000},
                                         {"32001", -1},
                                         {"99999", -1}}) {
    EXPECT_EQ(AnswerRecordNumber(c.text), c.number) << c.text;
  }
}

}  // namespace
}  // namespace seeker
