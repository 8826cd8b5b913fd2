// The start of output: the Sets menu's output dialog ("Display a Set") with
// its questions and where Escape leads from each, and F6, which starts at
// once with everything taken from the settings. Both end in the output run.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "options/settings.h"
#include "output/recordformat.h"
#include "ui/dialogs.h"

namespace seeker {

// The texts of the output format question.
extern const std::vector<std::string> kOutputFormatItems;

// The Sets menu items that put a set out: the dialog for the device
// (screen, printer or disk); currentMenu names the screen to go on with.
void OutputFromSetsMenu(int device);

// F6: the output set and every choice from the settings; after a refusal
// the menu F6 was pressed in (or a function key's) follows.
void OutputWithF6();

// Asks the search run's new set to be shown at the next F6 start (the
// "DISPLAY SET FOUND" choice), on the screen whatever the output device.
void ShowSetFoundNext();

// Registers the output screen with the main loop.
void InstallOutput();

// ---- The questions of the Sets menu's output dialog ----

// The questions in the order they are asked, and where else an answer can
// lead: the run (every question asked is answered), back to the menu output
// was started from, or to the menu of the function key pressed.
enum class DialogStep {
  Set, Form, Fields, Size, Order, Format, PrintMode, Options, StartRecord, StartLabel, FileName,
  Run, StartedMenu, KeyMenu
};

// What decides whether a question is asked and where Escape goes from it.
struct DialogFacts {
  int device = kDeviceScreen;
  bool resort = false;  // another order for the same set: its question is not asked
  int exportForm = 0;   // 0 unless the device is the disk
  int setSize = 0;
  int format = kCompanyProfile;
};

// The answers gathered while the dialog runs.
struct DialogState;

// One question of the dialog: how it is asked (its answer kept in the
// state), when it is asked, where Escape goes (before a question that is not
// asked passes on), and where a function key goes.
struct DialogQuestion {
  DialogStep step;
  DialogAnswer (*ask)(DialogState& state);
  bool (*asked)(const DialogFacts& facts);
  DialogStep (*escape)(const DialogFacts& facts);
  DialogStep functionKey;
};
extern const std::array<DialogQuestion, 11> kDialogQuestions;

// Whether the question of `step` is asked.
bool IsAsked(DialogStep step, const DialogFacts& facts);
// The question after `step` that is asked, or the run after the last.
DialogStep NextStep(DialogStep step, const DialogFacts& facts);
// Where Escape in the question of `step` leads: its row's target, the menu
// output was started from when that is the set question during a re-sort,
// and, when the target is not asked, where Escape from the target would
// lead: Escape always backs up to a question the user saw.
DialogStep EscapeStep(DialogStep step, const DialogFacts& facts);

}  // namespace seeker
