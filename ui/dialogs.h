// Dialogs and the helpers under them: message boxes in the dialog slot, the
// Enter and any-key waits, text entry through the menu driver, keyboard
// reads and polls, the lock-key setters, and the small text and number
// operations every screen shares.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keyboard.h"
#include "platform/keys.h"

namespace seeker {

// ---- Message lines and the one-shot box options ----

// Lines of the next dialog, entries 1 to 26, and their number.
constexpr int kMaxMessageLines = 26;
extern std::array<std::string, kMaxMessageLines + 1> messageLines;
extern int messageCount;
// messageLines 1 to messageCount as a list (first entry = line 1).
std::vector<std::string> MessageLineList();

// Set just before a message box; the box resets all five to 0 after drawing.
extern int msgBlink;      // -1 the emphasised line blinks; 1 no line is emphasised
extern int msgEmphasis;   // number of the emphasised line; 0 = the last line
extern int msgBright;     // 8: every line bright and none emphasised
extern int msgRowOffset;  // rows to move the box down from its centred place
extern int msgColOffset;  // columns to move the box right
// All five back to 0, as after a box.
void ResetMessageBoxOptions();

// Dialog texts.
inline constexpr std::string_view kAnyKeyPrompt = " PRESS ANY KEY TO CONTINUE ";
inline constexpr std::string_view kSearchingBanner = "  SEARCHING  ";
inline constexpr std::string_view kCombiningBanner = "  COMBINING  ";

// ---- Dialog windows (lines: first entry = line 1) ----

// The top row of a dialog window of `rows` rows: (25 - rows) / 2 - 2,
// halves upward, plus `rowOffset`; never on the set list panel's top edge.
int DialogTopRow(int rows, int rowOffset);
// Geometry of a dialog window in `slot` (always MENU_DIALOG) for the lines.
void PlaceDialog(int slot, const std::vector<std::string>& lines, int rowOffset, int colOffset);
// A framed box of lines in the dialog slot, placed with the box options; the
// screen behind is not saved.
void MessageBox(const std::vector<std::string>& lines);
// The box with " PRESS ANY KEY TO CONTINUE " under the lines, waiting for a key;
// the screen and the dialog slot are restored. Returns 0 for an ordinary key,
// 27 for Escape, or the menu of F2 to F9.
int MessageBoxAnyKey(const std::vector<std::string>& lines);
// After a box closed by a key (as MessageBoxAnyKey returns it): the screen
// of a function key follows; Escape and an ordinary key leave currentMenu.
void FollowKey(int key);
// A one-line box shown while long work runs ("  SEARCHING  ", "  COMBINING  ").
void ShowBanner(std::string_view text, int rowOffset, bool blink);
// "Your <subject> is <result>" with the Enter prompt under it; with `where`
// (a file's host path in code page 437), a line between them names the file
// written, shortened from the left with "..." to kOutcomePathWidth.
void ShowOutcome(std::string_view subject, std::string_view result, std::string_view where = {});
// The box with its frame is at most 76 columns wide.
constexpr int kOutcomePathWidth = 72;
// The path as the closing box shows it; a box of other lines may give its
// own width.
std::string OutcomePath(std::string_view where, int width = kOutcomePathWidth);

// What others lend the dialogs; each default does nothing, and
// ResetDialogHooks brings the defaults back.
struct DialogHooks {
  // Runs after the SEARCHING banner (resets the search's interrupt key).
  void (*searchBanner)();
  // Runs after ShowOutcome (closes an open export file).
  void (*outcomeClosed)();
};
extern DialogHooks dialogHooks;
void ResetDialogHooks();

// ---- Text entry ----

// A text field in a dialog: its place, width (also its most characters),
// the text so far and the cursor column.
struct TextField {
  int row = 0;
  int startColumn = 0;
  int width = 0;
  std::string text;
  int cursorColumn = 0;
  bool digitsOnly = false;
};

// Runs the menu driver in text mode on `slot`, which the caller has placed
// with PlaceDialog. The caller may set menuRun.digitsOnly, menuRun.keepCase
// and menuRun.initialText first; all three are reset when the dialog returns.
// Returns the entered text; `escaped` is -1 after Escape. When the user
// leaves with a function key, currentMenu becomes that key's menu (callers
// compare it with their own); given `leftFor`, it gets that menu instead (0
// when no function key left the field) and currentMenu stays as it was, so
// that a key whose menu is the caller's own is told apart from Enter.
std::string AskText(int slot, const std::vector<std::string>& lines, int fieldRow, int fieldCol, int width,
                    int& escaped, int frameShown, int windowShown, int* leftFor = nullptr);
// AskText with the standard width: 3 for a digits-only field, 21 otherwise.
std::string AskTextStandard(int slot, const std::vector<std::string>& lines, int fieldRow, int fieldCol,
                            int& escaped, int frameShown, int windowShown);
// A self-contained box: saves the screen, adds a line of `width` blanks for
// the field under the lines, asks, and restores the screen. `lines` grows by
// that line. `leftFor` as for AskText.
std::string AskTextBox(std::vector<std::string>& lines, int& escaped, int slot, int width, int rowOffset,
                       int colOffset, int* leftFor = nullptr);
// How a question was left: answered (`value` is what it gives: the item
// chosen, a number, or 1 for a question that only goes on), Escape (one
// question back), or a function key (`key`, the menu it leaves for).
struct DialogAnswer {
  int value = 0;
  bool escaped = false;
  int key = 0;
  static DialogAnswer Taken(int value) { return {value, false, 0}; }
  static DialogAnswer Escape() { return {0, true, 0}; }
  static DialogAnswer LeaveFor(int menu) { return {0, false, menu}; }
  bool taken() const { return !escaped && key == 0; }
};

// A list of items in the dialog slot, placed like a dialog `rowOffset` rows
// below the centre, over the screen (saved and restored), with the highlight
// on the first item and no title; over the display (menuRun.viewerFrame)
// the set list page keys do nothing. The value taken is the item chosen.
DialogAnswer AskListChoice(const std::vector<std::string>& items, int rowOffset);
// Runs a list the caller has placed and sized in the dialog slot, over the
// screen (saved and restored), highlight on the first item; with `groupKeys`
// F7 to F9 mark items, and `groupChosen` tells whether Enter took marks.
DialogAnswer RunDialogList(bool groupKeys = false, bool* groupChosen = nullptr);

// Writes the prompt lines centred in the window interior.
void DrawPromptLines(const std::vector<std::string>& lines, int slot);
// Draws the field in the highlight with its initial text and cursor mark.
void DrawTextField(TextField& field);
// One character key into the field (Backspace, refusals, cursor mark).
void EditField(Key key, TextField& field);
// Overwrites the blinking cursor cell of a field that is not full.
void ClearFieldCursor(const TextField& field);

// ---- Waiting for keys ----

enum class EnterAnswer { Continue, Redraw };
// " PRESS ENTER TO CONTINUE " at row, col; Enter continues, Alt-C (only on the
// first screen and the title screens) switches the palette and asks for a redraw.
EnterAnswer WaitForEnter(int row, int col);

struct InterruptKey {
  int result = 0;           // 27 Escape, the menu of F2 to F9, otherwise 0
  bool keyPressed = false;  // a key was read and not consumed by help or exit
};
// Reads one key between steps of long work (an interrupt poll), or waits for
// one (a waiting read) when a dialog waits for the user.
InterruptKey PollInterruptKey(ReadKind kind = ReadKind::Interrupt);
// The next key or none, without waiting.
Key ReadKey();
// Discards every waiting key.
void FlushKeyboard();
// The tick counter, about 18.2 a second.
uint32_t ReadTicks();
// Whether the user can see the screen now (not while the terminal is too
// small for it).
bool ScreenVisible();

// ---- Lock keys (top four bits of the keyboard flag byte) ----
constexpr uint8_t kInsertBit = 0x80, kCapsLockBit = 0x40, kNumLockBit = 0x20, kScrollLockBit = 0x10;
uint8_t SaveLockToggles();
void RestoreLockToggles(uint8_t bits);
void SetCapsLock(bool on);
void SetNumLock(bool on);

// ---- Text and number operations ----
void TrimRight(std::string& text);
std::string TrimmedRight(std::string text);
// " 5" for 5, "-5" for -5.
std::string NumberText(long n);
// The same without the leading blank.
std::string Digits(long n);
// The 16-bit word with the bits of a whole number 0 to 65535; above that kErrNotAWord.
int16_t ToWord(long value);
// Entry `index` (from 0) of a table of `width`-byte texts at `segment`.
void PutFixedText(uint8_t* segment, int index, int width, std::string_view text);
std::string GetFixedText(const uint8_t* segment, int index, int width);

// ---- Yes/no questions ----
enum class YesNo { Yes, No, Other };
// "Y"/"y" yes, "N"/"n" no, anything else neither.
YesNo YesNoAnswer(Key key);

// Rounds a / 2 to the nearest whole number, halves upward (a may be negative).
constexpr int HalfUp(int a) { return (a + 1 >= 0) ? (a + 1) / 2 : -((-(a + 1) + 1) / 2); }

}  // namespace seeker
