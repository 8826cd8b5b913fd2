// The main screen and its key loop: the menu request record, the menu driver
// RunMenu, the main frame with its key bars, the set list panel and status
// line, the closed-window state, the exit question, and the main loop that
// dispatches to the screens the subsystems register.
#pragma once

#include <string>
#include <string_view>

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
  int escaped = 0;       // -1 when Escape ended a dialog
  int typeAhead = -1;    // type-ahead mode of the list; back to -1 on return
};

// The request record of the main screens.
extern MenuRun menuRun;

// Shows the window of run.menu and runs the key loop until a key ends it.
void RunMenu(MenuRun& run);
// The main screens' form: runs menuRun on `menu` and leaves the next menu in
// currentMenu; typeAhead back to -1, the help topic of the request back to 0
// and the window title cleared afterwards.
void RunMainMenu(int menu);

// Runs forever; the program ends through ConfirmExit or the error screens.
// A failure inside a screen goes to the main error handler, and the loop goes
// on with the screen that the handler leaves in currentMenu.
[[noreturn]] void MainLoop();
// Lends the error handlers the menu driver's side: the printer problem box,
// the previous menu, the skip flags of menuRun and the current field
// (MainLoop does it before the first screen).
void InstallMenuErrorHooks();
// Places menus 1 to 15 as the dictionary's menu geometry says (MainLoop
// does it before the first screen).
void LoadMenuGeometry();
// One pass of the main loop for currentMenu (tests and the loop itself).
void MainLoopStep();

// A screen of another subsystem, run by the main loop for its menu.
using ScreenHandler = void (*)();
void RegisterScreen(int menu, ScreenHandler handler);

// ---- The main frame ----
inline constexpr std::string_view kUpperKeyBar =
    "  F1 = Help      F2 = Options      F3 = Field      F4 = Search      F5 = Sets   ";
inline constexpr std::string_view kSetListHeading = " Set   #Found";
inline constexpr std::string_view kPageKeysHint = "(Ctrl-PgUp/PgDn changes Set List page)";
inline constexpr std::string_view kExitQuestion = "Are you sure you want to exit? (Y/N)";
constexpr int setsPerPage = 10;

void DrawMainFrame(bool viewerFrame);
void DrawStatusLine();
void DrawSetPage(int page);
void ClearSetPanel();
void RedrawSetPage(int page);
// The text of set line k (number, count, name), cut to 78 characters.
std::string SetLineText(int k, long size, std::string_view name);
// "(Page p of P)  " for the set list.
std::string SetPageIndicator(int page, int count);

// The exit question; returns only when the user declines.
void ConfirmExit();

// ---- What the main screen shows of other subsystems ----
struct MainScreenSources {
  // Size (negative: flagged) and name of set k, 1 to the set count.
  long (*setSize)(int k) = nullptr;
  std::string (*setName)(int k) = nullptr;
  // The search and output set numbers derived from the settings.
  int (*searchSetNumber)() = nullptr;
  int (*outputSetNumber)() = nullptr;
  // The "Output Device:" choice text ("Screen ", "Printer", "Disk   ").
  std::string (*outputDeviceLabel)() = nullptr;
};
extern MainScreenSources mainScreenSources;
// The search set the status line showed last; the search run uses it.
extern int currentSearchSet;

}  // namespace seeker
