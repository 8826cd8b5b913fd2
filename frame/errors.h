// The two error handlers, their screens and the end of the program. The main
// handler serves start-up and the screens of the main loop; the procedure
// handler serves the shared operations and dialogs. Each decides by the error
// number and the location code, shows its screen and either says how to go on
// or ends the program through EndProgram.
#pragma once

#include <functional>
#include <string>

#include "platform/failure.h"
#include "platform/keys.h"

namespace seeker {

// How the failing code goes on after HandleMainError or HandleProcedureError.
// Ending the program never returns: EndProgram throws ProgramEnd.
enum class ErrorOutcome {
  Resume,           // continue after the failing step
  NextDrive,        // the drive search tries the dictionary on the next drive letter
  RestartLoading,   // restart the database loading from the drive search at C:
  MainLoop,         // the main loop takes over (currentMenu says where)
  AbandonStep,      // the printout header or page is abandoned; its step returns
  RepeatStep,       // the printout header or page is printed again from its start
};

// The handlers' state.
extern int altError;        // 76 while a 75 at a location of 200 or above is handled
extern int hintShown;       // the hint entry shown last, 0 when none
extern bool printAborted;   // the user gave up on the printer
extern char searchDrive;    // drive letter of the dictionary search
// The file named by the missing-file screen at locations 49 and 50 (with its
// prefix); the loader sets it before each open.
extern std::string missingFileName;

// What other parts of the program lend the handlers. Each default works on
// its own: a plain printer box, the menu left as it is, nothing to close or
// clear, field 0. The main loop puts the menu driver's side in at start-up
// (InstallMenuErrorHooks); ResetErrorHooks brings the defaults back.
struct ErrorHooks {
  // Shows the printer problem box with the three lines and returns the key
  // that closed it.
  Key (*printerProblem)(const std::string& line1, const std::string& line2, const std::string& line3);
  // The menu that Escape from the printer box returns to (prevMenu).
  int (*previousMenu)();
  // Closes the export file when one is open.
  void (*closeExportFile)();
  // Clears the window and frame skip flags of the menu request.
  void (*clearMenuSkips)();
  // The current field number, shown by the procedure diagnostics.
  int (*currentField)();
};
extern ErrorHooks errorHooks;
void ResetErrorHooks();

ErrorOutcome HandleMainError(int error, int location);
inline ErrorOutcome HandleMainError(const Failure& f) { return HandleMainError(f.error, f.location); }
// `existenceTest` marks the failure of a test that opens a file only to learn
// whether it exists: the caller marks the file as missing and goes on.
ErrorOutcome HandleProcedureError(int error, int location, bool existenceTest = false);

// Runs one step of the main loop at location kLocMainLoop (the step may name
// places of its own) and hands a failure to the main handler: true when the
// step finished, false when the main loop takes over.
bool RunMainStep(const std::function<void()>& step);

// Switches Caps Lock and Num Lock off, closes every file and ends the
// program: status 0 after the exit question, 1 after an error screen.
// `consoleMessage`, when given, is printed on the console after the terminal
// is put back.
[[noreturn]] void EndProgram(int status = 0, bool onErrorScreen = false, std::string consoleMessage = {});

// The screens, drawn with the console writers in the normal colours.
void ShowErrorReport(int error, int location);  // one line, at the cursor
void ShowManualLine();
void ShowDamagedDictionary();
void ShowMissingFile(int error, int location);
void ShowOutOfMemory();
void ShowTooFewFileHandles();
// The disk error screen with hint `hint` first; `withNumbers` for the main
// handler. Waits for Enter.
void ShowDiskError(int hint, int error, int location, bool withNumbers);
// The same screen with a text of the program's own first; every entry of the
// dictionary's hint table follows it.
void ShowDiskError(const std::string& text, int error, int location, bool withNumbers);

// The places where a failure never ends the program: saving or loading a set
// list, writing an export file or a user note, and reading the database files
// of a search, a sort or a record's text. When the dictionary's hint table has no entry for
// the error, the disk error screen shows BuiltInHint instead, and the
// program goes on at the field menu.
bool NeverEndsAt(int location);
// The program's own hint for an error number; a general one for a number it
// has no words for.
std::string BuiltInHint(int error);

// Texts of the screens.
inline constexpr const char* kDamagedText = "ILLEGAL OR DAMAGED SYSTEM FILE";
inline constexpr const char* kManualText = "REFER TO THE ERROR SECTION OF THE MANUAL FOR POSSIBLE SOLUTIONS";
inline constexpr const char* kMissingText = "SYSTEM FILE MISSING FROM DISK";
inline constexpr const char* kMissingNameText = "One of the missing files is ";
inline constexpr const char* kMoreHelpText = "IF YOU NEED ADDITIONAL HELP:";
inline constexpr const char* kFileHandlesText =
    "You must change the number of files set in your CONFIG.SYS file to 20 or more.";

}  // namespace seeker
