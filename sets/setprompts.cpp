// Prompt boxes over the text entry of the menu driver.
#include "sets/setprompts.h"

#include <algorithm>
#include <cstdlib>

#include "frame/globals.h"
#include "frame/menudriver.h"
#include "search/searchstore.h"
#include "ui/dialogs.h"
#include "ui/menus.h"
#include "ui/screen.h"

namespace seeker {

namespace {

// A value no screen has: left in currentMenu while a box is open, so that a
// function key (which puts its menu there) can be told from Enter.
constexpr int kNoScreenYet = -1;

int Length(const std::string& s) { return static_cast<int>(s.size()); }

int LongestLine(const std::vector<std::string>& lines) {
  int width = 0;
  for (const auto& line : lines) width = std::max(width, Length(line));
  return width;
}

}  // namespace

// Works by leaving a marker in currentMenu while the box is open. Enter and Escape put the
// caller's screen back, but after a function key currentMenu keeps the key's menu, which leftFor
// repeats. Callers test escaped and leftFor before they use the text.
Answer AskField(const std::vector<std::string>& lines, int fieldRow, int fieldCol, int width, bool digitsOnly,
                bool windowShown) {
  const int screen = currentMenu;
  currentMenu = kNoScreenYet;
  // Set on each call, so a digits-only field does not leave its rule to the next box.
  menuRun.digitsOnly = digitsOnly ? 1 : 0;
  int escaped = 0;
  Answer answer;
  answer.text = AskText(MENU_DIALOG, lines, fieldRow, fieldCol, width, escaped, 1, windowShown ? 1 : 0);
  answer.escaped = escaped == -1;
  if (!answer.escaped && currentMenu != kNoScreenYet) {
    answer.leftFor = currentMenu;
  } else {
    currentMenu = screen;
  }
  return answer;
}

void PlaceBox(const std::vector<std::string>& lines) { PlaceDialog(MENU_DIALOG, lines, 0, 0); }

Answer AskSetNumber(const std::vector<std::string>& lines, int fieldRow) {
  PlaceBox(lines);
  return AskField(lines, fieldRow, 0, 3, true, false);
}

// Stops at the first character that is not a digit: "12 " gives 12, and an empty text gives 0. The
// fields that feed it are 3 wide, so n stays at 999 or below; a much wider field could overflow
// the int.
int AnswerNumber(const Answer& answer) {
  int n = 0;
  for (char c : answer.text) {
    if (c < '0' || c > '9') break;
    n = n * 10 + (c - '0');
  }
  return n;
}

Reply AskYesNo(const std::vector<std::string>& question, int& leftFor, bool beepOnOther) {
  // The last line gets one column more for the answer, which stands right
  // after its text.
  std::vector<std::string> lines = question;
  const int lastLength = Length(lines.back());
  lines.back() += ' ';
  const int width = LongestLine(lines);
  // Column 2 is the first text column inside the frame. A last line of 21 characters that is also
  // the longest gives width 22, no centring shift, and the answer at column 2 + 0 + 21 = 23.
  const int fieldCol = 2 + HalfUp(width - (lastLength + 1)) + lastLength;
  // Each way out of the loop is a break, so that PopScreen below always matches this push.
  PushScreen();
  Reply reply = Reply::Escape;
  for (;;) {
    PlaceBox(lines);
    Answer answer = AskField(lines, static_cast<int>(lines.size()), fieldCol, 1, false, false);
    if (answer.escaped) break;
    if (answer.leftFor != 0) {
      // leftFor is written only here; for the other replies it keeps the caller's value.
      leftFor = answer.leftFor;
      reply = Reply::LeftFor;
      break;
    }
    if (answer.text == "Y") { reply = Reply::Yes; break; }
    if (answer.text == "N") { reply = Reply::No; break; }
    if (beepOnOther) Beep();
  }
  PopScreen();
  return reply;
}

DialogAnswer AskSetWithRecords() {
  static const std::vector<std::string> kSetQuestion = {"Enter the number", "of the set to be", "   used:        "};
  constexpr int kSetFieldLine = 3;
  constexpr int kSetFieldColumn = 11;
  PushScreen();
  PlaceDialog(MENU_DIALOG, kSetQuestion, 0, 0);
  DialogAnswer choice;
  bool shown = false;
  for (;;) {
    // The first pass draws the window, later ones only the field.
    const Answer answer = AskField(kSetQuestion, kSetFieldLine, kSetFieldColumn, 3, true, shown);
    shown = true;
    if (answer.escaped) {
      choice = DialogAnswer::Escape();
      break;
    }
    if (answer.leftFor != 0) {
      choice = DialogAnswer::LeaveFor(answer.leftFor);
      break;
    }
    const int k = AnswerNumber(answer);
    // The range is tested first, so SetSizeOf sees only numbers from 1 to setCount; an empty
    // answer counts as 0 and is refused with the beep.
    if (k >= 1 && k <= setCount && SetSizeOf(k) > 0) {
      choice = DialogAnswer::Taken(k);
      break;
    }
    Beep();
  }
  PopScreen();
  return choice;
}

}  // namespace seeker
