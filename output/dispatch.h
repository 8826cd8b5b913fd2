// The start of output: the Sets menu's output dialog ("Display a Set") with
// its questions and where Escape leads from each, and F6, which starts at
// once with everything taken from the settings. Both end in the output run.
#pragma once

#include <string>
#include <vector>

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

}  // namespace seeker
