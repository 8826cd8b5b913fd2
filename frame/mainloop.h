// The main loop: it dispatches currentMenu to the field and help menus of its
// own and to the screens that the subsystems register, places the menus by
// the dictionary's geometry and lends the error handlers the driver's side.
#pragma once

namespace seeker {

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
// No screen registered for any menu.
void ResetScreens();

}  // namespace seeker
