// The prompt boxes of the Sets menu commands and the set list files: a text
// field in the dialog slot, a set number field, and the one-letter yes/no
// answer typed after a question. Each tells how the user left it: Enter,
// Escape, or a function key that switches to another screen.
#pragma once

#include <string>
#include <vector>

#include "ui/dialogs.h"

namespace seeker {

struct Answer {
  std::string text;      // as typed, letters in capitals unless the case is kept
  bool escaped = false;  // Escape left the box
  int leftFor = 0;       // the menu of a function key that left the box, or 0

  bool entered() const { return !escaped && leftFor == 0; }
};

// A field of `width` characters on line `fieldRow` of the lines (from 1) of a
// box placed in the dialog slot; `fieldCol` 0 centres it. With `windowShown`
// the box is already on screen and only the field is drawn.
Answer AskField(const std::vector<std::string>& lines, int fieldRow, int fieldCol, int width, bool digitsOnly,
                bool windowShown);

// A box of the lines, placed and framed in the dialog slot; the screen behind
// is the caller's to save and restore.
void PlaceBox(const std::vector<std::string>& lines);

// A set number typed in a 3-digit field on line `fieldRow` of the lines, in a
// box placed for them (the box stays for the caller to ask again).
Answer AskSetNumber(const std::vector<std::string>& lines, int fieldRow);

// The number typed in a set number field; an empty answer counts as 0.
int AnswerNumber(const Answer& answer);

// "Enter the number of the set to be used:" in a box of its own, asked
// again with a beep until it names a set with records: the set, Escape, or
// the menu of a function key. The screen behind comes back.
DialogAnswer AskSetWithRecords();

enum class Reply { Yes, No, Escape, LeftFor };
// A question whose one-letter answer is typed after its last line. "Y" and "N"
// (typed letters arrive as capitals) answer it; any other answer asks again.
// `leftFor` receives the menu of a function key. With `beepOnOther` a
// refused answer beeps before the question is asked again.
Reply AskYesNo(const std::vector<std::string>& lines, int& leftFor, bool beepOnOther = false);

}  // namespace seeker
