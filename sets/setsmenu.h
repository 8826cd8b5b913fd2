// The Sets menu (F5) and its commands: changing the output and search sets,
// combining sets with And, Or and Not, removing empty sets, deleting one or
// all sets, loading and saving the set list, and the two limit messages.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace seeker {

// The items of the Sets menu, in their order: the eleven of the set list
// commands and output, then the later commands, each after the ones before
// it so that no item's position changes.
enum SetsMenuItem : int {
  kItemChangeOutputSet = 1,
  kItemChangeSearchSet,
  kItemCombineSets,
  kItemDisplaySet,
  kItemPrintSet,
  kItemExportData,
  kItemRemoveEmptySets,
  kItemDeleteSet,
  kItemDeleteAllSets,
  kItemLoadSetList,
  kItemSaveSetList,
  kItemCountSet,
  kItemMatchList,
};
extern const std::vector<std::string> kSetsMenuItems;
constexpr int kSetsHelpTopic = 5;

// The Sets menu screen of the main loop (MENU_SETS).
void SetsMenu();
// Registers the Sets menu with the main loop.
void InstallSetsMenu();

// What the output items start ("Display a Set", "Print a Set", "Export
// Data"), with the device 1 screen, 2 printer or 3 disk. The output side
// puts its dialog in at start-up; until then an item sounds the bell.
struct SetsMenuOutput {
  void (*start)(int device);
};
extern SetsMenuOutput setsMenuOutput;
void ResetSetsMenuOutput();

// The screen Escape in the Sets menu goes back to: the screen before it, or
// the field menu when that was the display or the Sets menu itself.
int SetsMenuEscapeTarget(int screenBefore);

// The commands, each leaving currentMenu at the screen that follows.
void ChangeOutputSetCommand();
void ChangeSearchSetCommand();
void CombineSetsCommand();
void RemoveEmptySetsCommand();
void DeleteSetCommand();
void DeleteAllSetsCommand();

// The limit messages in a box closed by any key. They return the menu of a
// function key F2 to F9 that closed the box, 27 for Escape, or 0.
int ShowSetLimitMessage(int limit, bool shortForm);
int ShowHitLimitMessage(int limit);
std::vector<std::string> SetLimitLines(int limit, bool shortForm);
std::vector<std::string> HitLimitLines(int limit);
// Whether the set list has room for one more set and the hit list for more
// hits; when not, the limit's message, a function key pressed there
// switching to its screen.
bool RoomForNewSet();

// After a change of the set list: the panel on the page of set k and the
// status line current.
void ShowSetListAt(int k);

}  // namespace seeker
