// Message boxes, waits, text entry, keyboard helpers and the shared text and
// number operations.
#include "ui/dialogs.h"

#include <algorithm>
#include <cstdlib>

#include "database/dictionary.h"
#include "frame/globals.h"
#include "frame/mainscreen.h"
#include "frame/menudriver.h"
#include "platform/failure.h"
#include "ui/menus.h"
#include "ui/screen.h"

namespace seeker {

// Builds the dialogs on the shared menu state: PlaceDialog puts a window's geometry into its
// menuStates slot, framing may widen that slot, and text is then centred from the final width.
// Questions fill a MenuRun, hand it to RunMenu and turn what comes back into text, a choice or a
// menu to go to. The box options and some menuRun fields are globals set just before a call and
// cleared by it. The key waits, lock-key bits and text helpers below serve these dialogs and other
// screens.
std::array<std::string, kMaxMessageLines + 1> messageLines;
int messageCount = 0;

int msgBlink = 0;
int msgEmphasis = 0;
int msgBright = 0;
int msgRowOffset = 0;
int msgColOffset = 0;

void ResetMessageBoxOptions() { msgBlink = msgEmphasis = msgBright = msgRowOffset = msgColOffset = 0; }

namespace {
void Nothing() {}
// The defaults are real functions that do nothing, so the hooks are called without a null check.
constexpr DialogHooks kDefaultDialogHooks = {Nothing, Nothing};
}  // namespace

DialogHooks dialogHooks = kDefaultDialogHooks;

void ResetDialogHooks() { dialogHooks = kDefaultDialogHooks; }

std::vector<std::string> MessageLineList() {
  // Clamped so that a count of 30 gives 26 lines and -1 gives an empty list; entry 0 of the array
  // is never returned.
  int n = std::clamp(messageCount, 0, kMaxMessageLines);
  return {messageLines.begin() + 1, messageLines.begin() + 1 + n};
}

namespace {

int TextLength(const std::string& s) { return static_cast<int>(s.size()); }

void ResetBoxOptions() { msgBlink = msgEmphasis = msgBright = msgRowOffset = msgColOffset = 0; }

// Frames the dialog slot as placed and returns its adjusted width.
int FrameDialog(int rows) {
  MenuState& slot = menuStates[MENU_DIALOG];
  int width = slot.width;
  // DrawMenuFrame takes the width by reference and may raise it to the window title's length or to
  // its minimum of 13, so text must be centred only after framing.
  DrawMenuFrame(width, rows, MENU_DIALOG);
  slot.width = width;
  return width;
}

int CentredColumn(int length) {
  const MenuState& slot = menuStates[MENU_DIALOG];
  // leftColumn is the first column inside the frame and the 1 skips the margin beside it: width 20
  // and length 10 give leftColumn + 6.
  return slot.leftColumn + 1 + HalfUp(slot.width - length);
}

}  // namespace

// ---- Dialog windows ----

int DialogTopRow(int rows, int rowOffset) {
  // Ten rows give HalfUp(11) = 6. Five rows give HalfUp(16) = 8, which the next line moves to 9;
  // the test follows the offset, so a shifted box avoids row 8 too.
  const int top = HalfUp(21 - rows) + rowOffset;
  return top == 8 ? 9 : top;  // never on the set list panel's top edge
}

void PlaceDialog(int slot, const std::vector<std::string>& lines, int rowOffset, int colOffset) {
  MenuState& s = menuStates[static_cast<size_t>(slot)];
  int count = static_cast<int>(lines.size());
  s.itemCount = count;
  // Up to 13 lines show whole; 14 or more are paged by 10.
  s.visibleRows = count > 13 ? 10 : count;
  int width = 0;
  for (const auto& line : lines) width = std::max(width, TextLength(line));
  s.width = width;
  s.topRow = DialogTopRow(s.visibleRows, rowOffset);
  // For width 20 and no offset this is 29: the interior of 22 columns runs from 30 to 51, the
  // frame from 29 to 52, with 28 columns free on either side.
  s.tabColumn = HalfUp(78 - width) + colOffset;
  s.leftColumn = s.tabColumn + 1;
  // Without this, a tab left by an earlier use of the slot would open a gap in the frame's top
  // edge and could widen it.
  s.tabAttached = 0;
  s.tabWidth = 0;
}

void MessageBox(const std::vector<std::string>& lines) {
  PlaceDialog(MENU_DIALOG, lines, msgRowOffset, msgColOffset);
  int count = static_cast<int>(lines.size());
  FrameDialog(count);
  const MenuState& slot = menuStates[MENU_DIALOG];
  int emphasised = (msgBlink == 1 || msgBright == 8) ? 0 : (msgEmphasis != 0 ? msgEmphasis : count);
  auto lineAttr = static_cast<uint8_t>(AttrNormal() + msgBright);
  // 128 is the blink bit of a text attribute.
  auto emphasisAttr = static_cast<uint8_t>(AttrHighlight() + (msgBlink == -1 ? 128 : 0));
  for (int k = 1; k <= count; ++k) {
    const std::string& line = lines[static_cast<size_t>(k - 1)];
    WriteText(line, slot.topRow + 1 + k, CentredColumn(TextLength(line)), k == emphasised ? emphasisAttr : lineAttr);
  }
  ResetBoxOptions();
}

int MessageBoxAnyKey(const std::vector<std::string>& lines) {
  PushScreen();
  // The box may open over another dialog that uses the same slot, and MessageBox overwrites the
  // geometry, so the slot is copied here and put back after the key.
  MenuState kept = menuStates[MENU_DIALOG];
  std::vector<std::string> withPrompt = lines;
  // As the last line, the prompt gets the default emphasis.
  withPrompt.emplace_back(kAnyKeyPrompt);
  MessageBox(withPrompt);
  InterruptKey key;
  // Help that was closed and an exit that was not taken report no key, so the box stays up and
  // waits again.
  do {
    key = PollInterruptKey(ReadKind::Waiting);
  } while (!key.keyPressed);
  menuStates[MENU_DIALOG] = kept;
  PopScreen();
  return key.result;
}

void FollowKey(int key) {
  if (key != 0 && key != 27) currentMenu = key;
}

void ShowBanner(std::string_view text, int rowOffset, bool blink) {
  // Only these two options are set here; others that are still pending apply to the banner as
  // well.
  msgRowOffset = rowOffset;
  if (blink) msgBlink = -1;
  MessageBox({std::string(text)});
  // The hook depends on the exact text, blanks included, so a banner worded differently does not
  // run it.
  if (text == kSearchingBanner) dialogHooks.searchBanner();
}

std::string OutcomePath(std::string_view where, int width) {
  constexpr std::string_view kCut = "...";
  if (static_cast<int>(where.size()) <= width) return std::string(where);
  // For width 72 and a path of 80 characters, the last 69 follow the three dots. The width must be
  // at least 3, or the unsigned subtraction wraps.
  return std::string(kCut) + std::string(where.substr(where.size() - (static_cast<size_t>(width) - kCut.size())));
}

void ShowOutcome(std::string_view subject, std::string_view result, std::string_view where) {
  std::vector<std::string> lines = {"Your " + std::string(subject) + " is " + std::string(result)};
  if (!where.empty()) lines.push_back(OutcomePath(where));
  // These blanks reserve the row for the Enter prompt and keep the window at least 25 columns
  // wide.
  lines.emplace_back(25, ' ');
  const int count = static_cast<int>(lines.size());
  // A palette switch comes back as Redraw, and the whole box is then placed and drawn again so
  // that its attributes are taken afresh.
  for (;;) {
    PlaceDialog(MENU_DIALOG, lines, 0, 0);
    FrameDialog(count);
    const MenuState& slot = menuStates[MENU_DIALOG];
    for (int k = 0; k + 1 < count; ++k) {
      const std::string& line = lines[static_cast<size_t>(k)];
      WriteText(line, slot.topRow + 2 + k, CentredColumn(TextLength(line)), AttrNormal());
    }
    // The prompt lands on the reserved blank line: with two lines it is row topRow + 3, just under
    // the first.
    if (WaitForEnter(slot.topRow + 1 + count, CentredColumn(25)) == EnterAnswer::Continue) break;
  }
  dialogHooks.outcomeClosed();
}

// ---- Text entry ----

std::string AskText(int slot, const std::vector<std::string>& lines, int fieldRow, int fieldCol, int width,
                    int& escaped, int frameShown, int windowShown, int* leftFor) {
  SetMenuItems(lines);
  MenuState& s = menuStates[static_cast<size_t>(slot)];
  s.itemCount = s.visibleRows = static_cast<int>(lines.size());
  MenuRun ask;
  ask.textMode = 1;
  ask.menu = slot;
  ask.fieldWidth = width;
  ask.fieldRow = fieldRow;
  ask.fieldCol = fieldCol;
  ask.frameShown = frameShown;
  ask.windowShown = windowShown;
  // The caller's requests wait in the global menuRun and are copied into this local run. They are
  // cleared after RunMenu so that the next entry does not inherit them.
  ask.digitsOnly = menuRun.digitsOnly;
  ask.keepCase = menuRun.keepCase;
  ask.initialText = menuRun.initialText;
  ask.viewerFrame = menuRun.viewerFrame;  // over the display: no set list page keys
  // An entry in a main screen's own window (the term and range entries) is
  // that screen for the menu the user goes to next.
  ask.prevMenu = menuRun.prevMenu;
  RunMenu(ask);
  menuRun.prevMenu = ask.prevMenu;
  menuRun.digitsOnly = 0;
  menuRun.keepCase = 0;
  // The initial text must go too, or the next field would open with this one's text.
  menuRun.initialText.clear();
  escaped = ask.escaped;
  if (leftFor != nullptr) {
    *leftFor = ask.menu != slot && ask.escaped != -1 ? ask.menu : 0;
  } else if (ask.menu != slot) {
    currentMenu = ask.menu;
  }
  // A title left here would widen the next frame and appear in it.
  windowTitle.clear();
  return ask.enteredText;
}

std::string AskTextStandard(int slot, const std::vector<std::string>& lines, int fieldRow, int fieldCol,
                            int& escaped, int frameShown, int windowShown) {
  int width = menuRun.digitsOnly == 1 ? 3 : 21;
  return AskText(slot, lines, fieldRow, fieldCol, width, escaped, frameShown, windowShown);
}

DialogAnswer RunDialogList(bool groupKeys, bool* groupChosen) {
  selection[MENU_DIALOG] = 1;
  MenuRun pick;
  pick.menu = MENU_DIALOG;
  pick.typeAhead = 0;
  pick.frameShown = 1;
  pick.groupKeys = groupKeys ? 1 : 0;
  pick.viewerFrame = menuRun.viewerFrame;
  PushScreen();
  RunMenu(pick);
  PopScreen();
  DialogAnswer choice;
  // Escape is tested first, so it wins even if the run also changed its menu.
  if (pick.escaped == -1) {
    choice.escaped = true;
  } else if (pick.menu != MENU_DIALOG) {
    choice.key = pick.menu;
  } else {
    choice.value = selection[MENU_DIALOG];
  }
  if (groupChosen) *groupChosen = pick.groupChosen != 0;
  return choice;
}

DialogAnswer AskListChoice(const std::vector<std::string>& items, int rowOffset) {
  // The title is set aside because DrawMenuFrame would widen the list to fit it.
  const std::string keptTitle = windowTitle;
  windowTitle.clear();
  SetMenuItems(items);
  PlaceDialog(MENU_DIALOG, items, rowOffset, 0);
  MenuState& slot = menuStates[MENU_DIALOG];
  // Overrides the paging of PlaceDialog, so a list of 14 items keeps 14 visible rows instead of
  // 10.
  slot.itemCount = slot.visibleRows = static_cast<int>(items.size());
  slot.width = 0;
  const DialogAnswer choice = RunDialogList();
  windowTitle = keptTitle;
  return choice;
}

std::string AskTextBox(std::vector<std::string>& lines, int& escaped, int slot, int width, int rowOffset,
                       int colOffset, int* leftFor) {
  PushScreen();
  lines.emplace_back(static_cast<size_t>(std::max(width, 0)), ' ');
  PlaceDialog(slot, lines, rowOffset, colOffset);
  // A digits-only request from the caller is dropped here, while keepCase and initialText still
  // pass through to AskText.
  menuRun.digitsOnly = 0;
  // The blank line was added last, so the number of lines is also the row of the field.
  std::string text = AskText(slot, lines, static_cast<int>(lines.size()), 0, width, escaped, 1, 0, leftFor);
  PopScreen();
  return text;
}

void DrawPromptLines(const std::vector<std::string>& lines, int slot) {
  const MenuState& s = menuStates[static_cast<size_t>(slot)];
  for (size_t k = 1; k <= lines.size(); ++k) {
    const std::string& line = lines[k - 1];
    WriteText(line, s.topRow + 1 + static_cast<int>(k), s.leftColumn + 1 + HalfUp(s.width - TextLength(line)),
              AttrNormal());
  }
}

namespace {
const std::string kCursorMark = "_";
void WriteCursorMark(const TextField& field) {
  // Adding 128 makes the mark blink.
  WriteText(kCursorMark, field.row, field.cursorColumn, AttrHighlight() + 128);
}
}  // namespace

void DrawTextField(TextField& field) {
  // The full width is blanked first so that nothing of a longer earlier text remains.
  WriteText(std::string(static_cast<size_t>(field.width), ' '), field.row, field.startColumn, AttrHighlight());
  // This shortens the stored text itself, not just what is drawn.
  if (TextLength(field.text) > field.width) field.text.resize(static_cast<size_t>(field.width));
  WriteText(field.text, field.row, field.startColumn, AttrHighlight());
  field.cursorColumn = field.startColumn + TextLength(field.text);
  // A full field has no mark, since it would fall one column outside. With width 3 starting at
  // column 10, "12" puts it in column 12, the last cell.
  if (TextLength(field.text) < field.width) WriteCursorMark(field);
}

void EditField(Key key, TextField& field) {
  if (!key.isChar()) return;
  uint8_t c = key.ch();
  int length = TextLength(field.text);
  if (c == kBackspace) {
    if (length > 0) {
      field.text.pop_back();
      WriteText(" ", field.row, field.startColumn + length - 1, AttrHighlight());
      // Wipes the old cursor mark. For "abc" starting at column 10, the c in 12 and the mark in 13
      // are blanked and the cursor goes to 12; a full field had no mark to wipe.
      if (length < field.width) WriteText(" ", field.row, field.startColumn + length, AttrHighlight());
      field.cursorColumn = field.startColumn + length - 1;
    }
  } else {
    bool refused = (field.digitsOnly && (c < '0' || c > '9')) || c == kTab || c == kFormFeed;
    // A character typed into a full field is ignored, so the text never grows past the width here.
    if (!refused && length < field.width) {
      field.text.push_back(static_cast<char>(c));
      WriteText(std::string(1, static_cast<char>(c)), field.row, field.cursorColumn, AttrHighlight());
      ++field.cursorColumn;
    }
  }
  if (TextLength(field.text) < field.width) WriteCursorMark(field);
}

void ClearFieldCursor(const TextField& field) {
  if (TextLength(field.text) < field.width) WriteText(" ", field.row, field.cursorColumn, AttrHighlight());
}

// ---- Waiting for keys ----

EnterAnswer WaitForEnter(int row, int col) {
  // Keys typed ahead are discarded, so an earlier Enter cannot close the box before it is read.
  FlushKeyboard();
  WriteText(kEnterPrompt, row, col, AttrHighlight());
  for (;;) {
    Key key = System().keyboard.Wait();
    if (key.is(kEnter)) return EnterAnswer::Continue;
    if (key.isScan(kScanAltC) && (helpTopic == 0 || helpTopic == -1)) {
      TogglePalette();
      // Nothing is redrawn here; the caller must draw its box again and call once more.
      return EnterAnswer::Redraw;
    }
  }
}

InterruptKey PollInterruptKey(ReadKind kind) {
  // A waiting read blocks until a key comes; an interrupt read may return none, which leaves
  // result 0 and keyPressed false.
  Key key = kind == ReadKind::Waiting ? System().keyboard.Wait() : System().keyboard.Read(kind);
  InterruptKey out;
  if (key.none()) return out;
  out.keyPressed = true;
  if (key.isExtended()) {
    if (key.isScan(kScanF1)) {
      int left = ShowHelp(helpTopic);
      if (left == 0) {
        out.keyPressed = false;
        return out;
      }
      // Help can be left with a function key, whose scan code then counts as if pressed here: F3
      // in help gives KeyMenu(3).
      key = Key::Extended(static_cast<uint8_t>(left));
    }
    int f = key.functionNumber();
    if (f >= 2 && f <= 9) {
      out.result = KeyMenu(f);
    } else if (f == 10) {
      ConfirmExit();
      // Getting here means ConfirmExit returned, so the program goes on and the key counts as used
      // up.
      out.keyPressed = false;
    }
    // Other extended keys, such as the arrows, count as pressed with result 0.
    return out;
  }
  if (key.is(kEscape)) out.result = 27;
  return out;
}

Key ReadKey() { return System().keyboard.Read(ReadKind::Interrupt); }

void FlushKeyboard() { System().keyboard.Flush(); }

// Without a backend the counter stays at 0, so elapsed time cannot be measured.
uint32_t ReadTicks() { return System().backend ? System().backend->Ticks() : 0; }

bool ScreenVisible() { return !System().backend || System().backend->PageVisible(); }

// ---- Lock keys ----

uint8_t SaveLockToggles() { return System().bios.keyboardFlags & 0xF0; }
void RestoreLockToggles(uint8_t bits) { System().bios.keyboardFlags = bits & 0xF0; }

static void SetLockBit(uint8_t bit, bool on) {
  uint8_t& flags = System().bios.keyboardFlags;
  // Only the given bit changes; the other flags in the byte are kept.
  flags = on ? (flags | bit) : (flags & static_cast<uint8_t>(~bit));
}
void SetCapsLock(bool on) { SetLockBit(kCapsLockBit, on); }
void SetNumLock(bool on) { SetLockBit(kNumLockBit, on); }

// ---- Text and number operations ----

void TrimRight(std::string& text) {
  size_t end = text.find_last_not_of(' ');
  // A text of blanks alone has no last character to keep and becomes empty. Only blanks are cut,
  // not tabs.
  text.erase(end == std::string::npos ? 0 : end + 1);
}

std::string TrimmedRight(std::string text) {
  TrimRight(text);
  return text;
}

std::string NumberText(long n) {
  std::string text(n >= 0 ? 1 : 0, ' ');
  text += std::to_string(n);
  return text;
}

std::string Digits(long n) { return std::to_string(n); }

int16_t ToWord(long value) {
  if (value > 65535 || value < -32768) Raise(kErrNotAWord);
  // Values from 32768 up keep their bits but turn negative: 40000 becomes -25536 and 65535 becomes
  // -1. Negative input down to -32768 passes unchanged.
  return static_cast<int16_t>(value >= 32768 ? value - 65536 : value);
}

void PutFixedText(uint8_t* segment, int index, int width, std::string_view text) {
  // Neither the index nor the table's size is checked, so the caller must keep the entry inside
  // it. Longer text is cut, shorter text is padded with blanks, and no terminator is written.
  uint8_t* entry = segment + static_cast<ptrdiff_t>(index) * width;
  for (int i = 0; i < width; ++i)
    entry[i] = i < static_cast<int>(text.size()) ? static_cast<uint8_t>(text[static_cast<size_t>(i)]) : ' ';
}

std::string GetFixedText(const uint8_t* segment, int index, int width) {
  const uint8_t* entry = segment + static_cast<ptrdiff_t>(index) * width;
  // The padding blanks come back too; TrimRight removes them.
  return std::string(reinterpret_cast<const char*>(entry), static_cast<size_t>(width));
}

YesNo YesNoAnswer(Key key) {
  if (key.is('Y') || key.is('y')) return YesNo::Yes;
  if (key.is('N') || key.is('n')) return YesNo::No;
  return YesNo::Other;
}

}  // namespace seeker
