// The menu driver: the request record that a screen fills in, RunMenu that
// shows its window and runs the keys until one ends it, and RunMainMenu, the
// form the main screens use.
#pragma once

#include <string>

namespace seeker {

// The request that a screen hands to the menu driver, and what it returns.
struct MenuRun {
  int textMode = 0;      // 0 list; otherwise prompt lines and a text field
  int menu = 0;          // the menu; on return the menu to go to
  int groupKeys = 0;     // 1: F7 to F9 set marks; reset when Enter reports a group
  int groupChosen = 0;   // 1: Enter with marks; the selection list holds them
  int helpTopic = 0;     // topic shown by F1 (0: the global helpTopic)
  int windowShown = 0;   // window already on screen: skip drawing it once
  int frameShown = 0;    // main frame already on screen: skip drawing it once
  int digitsOnly = 0;    // text mode: digits only; reset on leaving
  int fieldWidth = 0;    // text mode: width and most characters of the field
  int fieldRow = 0;      // text mode: field row from the window's top edge
  int fieldCol = 0;      // text mode: field column in the window, or centred
  int viewerFrame = 0;   // draw rows 1 and 2 only, no set list page keys
  int keepCase = 0;      // text mode: keep letters as typed; reset on leaving
  std::string initialText;  // text mode: the field's text at the start
  std::string enteredText;  // text mode: the field's text on return
  int prevMenu = 0;      // the menu the driver was entered with (not dialog/output)
  int escaped = 0;       // -1 when Escape ended a dialog, or a menu that backs up
  int escapeBacks = 0;   // 1: Escape in the open window returns with escaped -1
                         // instead of closing it; reset on return
  int typeAhead = -1;    // type-ahead mode of the list; back to -1 on return
};


// The request record of the main screens.
extern MenuRun menuRun;
// A Sets menu command asked for by its key on a main screen, which leaves
// for the Sets menu: Alt-B "Count a Set by Field", Alt-M "Match a List of
// Companies". The Sets menu runs it at once and clears it.
enum class SetsCommandAsked { None, CountSet, MatchList };
extern SetsCommandAsked setsCommandAsked;
// menuRun back to its start values.
void ResetMenuDriver();

// Shows the window of run.menu and runs the key loop until a key ends it.
void RunMenu(MenuRun& run);
// The main screens' form: runs menuRun on `menu` and leaves the next menu in
// currentMenu; typeAhead back to -1, the help topic of the request back to 0
// and the window title cleared afterwards.
void RunMainMenu(int menu);

}  // namespace seeker
