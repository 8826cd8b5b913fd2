// The main and procedure error handlers, the error screens and the end of
// the program.
#include "frame/errors.h"

#include <utility>

#include "database/dictionary.h"
#include "database/filelayouts.h"
#include "frame/globals.h"
#include "platform/keyboard.h"
#include "ui/screen.h"

namespace seeker {

// Turns the error number and location code of a failure into a screen and an ErrorOutcome, or into
// the end of the program. Both handlers run inside Guarded, which stops one handler from running
// within another, and prepare keyboard and colours before their decision function takes the first
// rule that fits. Screens that end the run go through EndProgram, whose ProgramEnd exception
// unwinds to main. Otherwise the caller acts on the outcome, while searchDrive, altError and
// currentMenu carry what the next attempt or the main loop needs.
int altError = 0;
int hintShown = 0;
bool printAborted = false;
char searchDrive = 'C';
std::string missingFileName;
namespace {

Key PlainPrinterBox(const std::string& line1, const std::string& line2, const std::string& line3) {
  ClearScreen();
  for (const std::string* line : {&line1, &line2, &line3}) PrintText(*line, true);
  return System().keyboard.Wait();
}
int MenuAsItIs() { return currentMenu; }
void Nothing() {}
int NoField() { return 0; }

// The values follow the field order of ErrorHooks; the two Nothing entries are closeExportFile and
// clearMenuSkips.
constexpr ErrorHooks kDefaultErrorHooks = {PlainPrinterBox, MenuAsItIs, Nothing, Nothing, NoField};

}  // namespace

ErrorHooks errorHooks = kDefaultErrorHooks;

void ResetErrorHooks() { errorHooks = kDefaultErrorHooks; }

namespace {

constexpr const char* kReportText = "ERROR #";
constexpr const char* kReportLineText = " AT LINE ";
constexpr const char* kMemoryLines[] = {
    "OUT OF MEMORY:  THIS PRODUCT REQUIRES APPROX. 480K OF FREE MEMORY",
    "PLEASE REMOVE ENOUGH MEMORY RESIDENT UTILITIES TO PROVIDE",
    "THE NEEDED RAM",
};
constexpr const char* kDiskErrorText = "DISK RELATED ERROR!";
constexpr const char* kDiskErrorBareText = "DISK RELATED ERROR! ";
constexpr const char* kCheckText = "Check system for:    ";
constexpr const char* kOtherText = "Other possibilities:  ";
constexpr const char* kPrinterLines[] = {
    "PRINTER PROBLEM!",
    "Please check your printer before trying to print again.",
    "(press ESCAPE to abort printing)",
};
constexpr const char* kDiagnosticsText = "ERROR=";
constexpr const char* kFieldText = "srt=";

// The file-handle advice: each line with the column it starts at (0 = where
// the cursor is, column 1 after a newline).
struct AdviceLine {
  int column;
  const char* text;
};
// Entries are printed in order, one to a line, and an empty text leaves a blank line.
constexpr AdviceLine kFileHandleAdvice[] = {
    {0, kFileHandlesText},
    {0, ""},
    {0, "Please proceed with ONE of the following options:"},
    {0, ""},
    {13, "Option A:  1) Run the program SETFILES supplied with this"},
    {24, "software package (type SETFILES and press ENTER)."},
    {0, ""},
    {24, "2) Reboot your computer."},
    {0, ""},
    {24, "NOTE-  SETFILES will add the line FILES=20 to the"},
    {24, "file C:\\CONFIG.SYS or make a file C:\\CONFIG.SYS"},
    {24, "if it does not currently exist."},
    {0, ""},
    {13, "Option B:  1) You may edit the CONFIG.SYS file in your root"},
    {24, "directory  with any ASCII text editor.  Look for"},
    {24, "a line reading FILES=xx (where xx is some number)"},
    {24, "and change xx to some number greater than or"},
    {24, "equal to 20.  If there is no line FILES=xx"},
    {24, "then add a line reading FILES=20."},
    {0, ""},
    {24, "2) Reboot your computer."},
};

bool handling = false;  // a handler is running

void NormalColours() { SetColours(palette.normalFg, palette.normalBg); }

// Keys typed before the failure are dropped, so that they cannot answer the printer box or the
// wait for Enter.
void PrepareScreen() {
  System().keyboard.Flush();
  NormalColours();
}

// An error screen that ends the program.
[[noreturn]] void EndAfterScreen() { EndProgram(1, true); }

// Adds its lines at the cursor without clearing, so callers draw their own screen first.
void ShowProcedureDiagnostics(int error, int location) {
  PrintText(kDiagnosticsText, false);
  PrintNumber(error, false);
  PrintNumber(location, true);
  // Free memory: the work buffers' free bytes stand for the text space.
  long freeHits = static_cast<long>(hitCapacity - hitsUsed) * 2;
  // Each free position counts as two bytes: with 1000 hits in use, (32000 - 1000) * 2 gives 62000.
  PrintNumber(freeHits, false);
  PrintNumber(freeHits, false);
  PrintNumber(freeHits, false);
  PrintNumber(65536, true);
  PrintText(kFieldText, false);
  PrintNumber(errorHooks.currentField(), true);
}

void CloseExportFile() { errorHooks.closeExportFile(); }

// The printer problem box; without a dialog lent by the menus, a plain box.
Key AskPrinterProblem() { return errorHooks.printerProblem(kPrinterLines[0], kPrinterLines[1], kPrinterLines[2]); }

// The two locations whose step can be repeated or abandoned by itself; a printer failure elsewhere
// goes back to the main loop.
bool IsPrintStep(int location) { return location == kLocPrintHeader || location == kLocPrintPage; }

// A printer problem: the user retries, or gives the printout up with Escape
// or a function key.
ErrorOutcome PrinterProblem(int location) {
  Key answer = AskPrinterProblem();
  // Escape or a function key gives up printing. A function key also chooses the next menu through
  // KeyMenu, while Escape goes to the menu named by the previousMenu hook.
  if (answer.is(kEscape) || answer.functionNumber() > 0) {
    printAborted = true;
    if (answer.functionNumber() > 0) currentMenu = KeyMenu(answer.functionNumber());
    else currentMenu = errorHooks.previousMenu();
    return IsPrintStep(location) ? ErrorOutcome::AbandonStep : ErrorOutcome::MainLoop;
  }
  // Other keys mean another try: a print step starts again, and elsewhere the main loop runs
  // currentMenu, which stays as it was.
  return IsPrintStep(location) ? ErrorOutcome::RepeatStep : ErrorOutcome::MainLoop;
}

// The order is C to Z, then A and B, so a search begun at C is back at C after 26 letters.
char NextDriveLetter(char letter) {
  if (letter == 'Z') return 'A';
  if (letter == 'B') return 'C';
  return static_cast<char>(letter + 1);
}

// The main handler's decision. The cases are tried in this order and the
// first that applies decides: a printer problem before everything, since a
// printout can fail anywhere.
ErrorOutcome MainDecision(int error, int location) {
  // The printer.
  if (error == kErrDeviceTimeout || error == kErrDeviceFault || error == kErrOutOfPaper) return PrinterProblem(location);
  // Reading the dictionary.
  if (location >= kLocFileItems && location <= kLocPostingsItems) {
    ShowDamagedDictionary();
    EndAfterScreen();
  }
  // No printer port at start-up.
  if (error == kErrDeviceUnavailable && location == kLocDevices) {
    printerAvailable = false;
    return ErrorOutcome::Resume;
  }
  // Memory.
  if (error == kErrOutOfMemory || error == kErrOutOfTextSpace) {
    ShowOutOfMemory();
    EndAfterScreen();
  }
  // Access failures.
  if (error == kErrAccess) {
    if (location >= kLocMainLoop) {
      altError = kErrPathNotFound;
    } else if (location >= kLocFirstItems) {
      ShowTooFewFileHandles();
      EndAfterScreen();
    }
  }
  // The drive search and the term index files.
  if (location == kLocOpenDictionary) {
    searchDrive = NextDriveLetter(searchDrive);
    if (searchDrive == 'C') {
      ShowMissingFile(error, location);
      EndAfterScreen();
    }
    return ErrorOutcome::NextDrive;
  }
  if (location == kLocTermBlockFile || location == kLocTermEntryFile) {
    ShowMissingFile(error, location);
    EndAfterScreen();
  }
  // A missing file during start-up.
  if (error == kErrFileNotFound && location < kLocMainLoop) {
    ShowMissingFile(error, location);
    EndAfterScreen();
  }
  // The dictionary's hints, or the error report. A user's file or a
  // search's database file never ends the program: without a hint of the
  // dictionary the program's own serves.
  // A database file found short while loading stays so however often the
  // loading starts again: its disk error screen ends the program, as the
  // damaged dictionary's screen does.
  const bool damagedAtLoading = error == kErrShortDatabaseFile && location < kLocMainLoop;
  hintShown = FindHint(error, altError);
  if (hintShown > 0) {
    ShowDiskError(hintShown, error, location, true);
  } else if (NeverEndsAt(location) || damagedAtLoading) {
    ShowDiskError(BuiltInHint(error), error, location, true);
  } else {
    ClearScreen();
    ShowErrorReport(error, location);
    ShowManualLine();
    EndAfterScreen();
  }
  if (damagedAtLoading) EndAfterScreen();
  CloseExportFile();
  if (location < kLocMainLoop) {
    CloseAllFiles();
    searchDrive = 'C';
    databaseLocation = "C:";
    return ErrorOutcome::RestartLoading;
  }
  currentMenu = MENU_FIELD;
  errorHooks.clearMenuSkips();
  altError = 0;
  return ErrorOutcome::MainLoop;
}

ErrorOutcome ProcedureDecision(int error, int location, bool existenceTest) {
  if (error == kErrOutOfMemory || error == kErrOutOfTextSpace) {
    ShowOutOfMemory();
    ShowProcedureDiagnostics(error, location);
    EndAfterScreen();
  }
  if (existenceTest) return ErrorOutcome::Resume;
  hintShown = FindHint(error);
  if (hintShown > 0) {
    ShowDiskError(hintShown, error, location, false);
  } else if (NeverEndsAt(location)) {
    ShowDiskError(BuiltInHint(error), error, location, false);
  } else {
    ClearScreen();
    ShowErrorReport(error, location);
    ShowManualLine();
    ShowProcedureDiagnostics(error, location);
    EndAfterScreen();
  }
  CloseExportFile();
  return ErrorOutcome::Resume;
}

// Runs a handler once; a failure inside it ends the program.
template <class F>
ErrorOutcome Guarded(F&& decide) {
  // A handler called while another is still running ends the program instead of starting a second
  // decision.
  if (handling) EndAfterScreen();
  handling = true;
  try {
    ErrorOutcome outcome = decide();
    handling = false;
    return outcome;
  } catch (const Failure&) {
    // The flag is cleared first because EndAfterScreen leaves by an exception.
    handling = false;
    EndAfterScreen();
  } catch (...) {
    // Other exceptions, such as the ProgramEnd of a final screen, must travel on, but not with the
    // flag still set.
    handling = false;
    throw;
  }
}

}  // namespace

// ---- Screens ----

void ShowErrorReport(int error, int location) {
  // The number printed after LINE is the location code of the failing step.
  PrintText(kReportText, false);
  PrintNumber(error, false);
  PrintText(kReportLineText, false);
  PrintNumber(location, true);
}

void ShowManualLine() {
  PrintText(kManualText, true);
  PrintText("", true);
}

void ShowDamagedDictionary() {
  ClearScreen();
  PrintText(kDamagedText, true);
  ShowManualLine();
}

void ShowMissingFile(int error, int location) {
  ClearScreen();
  PrintText(kMissingText, true);
  // Only these three locations name a file; for others, such as the term index files, the screen
  // goes straight to the help lines.
  if (location == kLocOpenDictionary) {
    PrintText(kMissingNameText, false);
    PrintText(format::kDictionaryName, true);
  } else if (location == kLocRecordFiles || location == kLocListedFiles) {
    PrintText(kMissingNameText, false);
    PrintText(missingFileName, true);
  }
  PrintText(kMoreHelpText, true);
  ShowErrorReport(error, location);
  ShowManualLine();
}

void ShowOutOfMemory() {
  ClearScreen();
  for (const char* line : kMemoryLines) PrintText(line, true);
  PrintText("", true);
  ShowManualLine();
}

void ShowTooFewFileHandles() {
  ClearScreen();
  for (const AdviceLine& line : kFileHandleAdvice) {
    // Row 0 stays on the current row, so only the column changes.
    if (line.column > 0) MoveTo(0, line.column);
    PrintText(line.text, true);
  }
}

namespace {

// The disk error screen with `text` first and the hint table's entries but
// entry `skip` below it.
void ShowDiskScreen(const std::string& text, int skip, int error, int location, bool withNumbers) {
  ClearScreen();
  MoveTo(4, 30);
  if (withNumbers) {
    PrintText(kDiskErrorText, false);
    PrintNumber(error, false);
    PrintNumber(location, true);
  } else {
    PrintText(kDiskErrorBareText, true);
  }
  MoveTo(8, 10);
  PrintText(kCheckText, true);
  MoveTo(10, 10);
  PrintText(text, true);
  MoveTo(12, 10);
  PrintText(kOtherText, true);
  PrintText("", true);
  for (int i = 1; i <= dictionary.hintCount(); ++i) {
    if (i == skip) continue;
    MoveTo(0, 10);
    PrintText(dictionary.diskHints[static_cast<size_t>(i)].text, true);
  }
  MoveTo(23, 28);
  PrintText(kEnterPrompt, false);
  Keyboard& keyboard = System().keyboard;
  while (!keyboard.Wait().is(kEnter)) {
  }
}

}  // namespace

void ShowDiskError(int hint, int error, int location, bool withNumbers) {
  ShowDiskScreen(dictionary.diskHints[static_cast<size_t>(hint)].text, hint, error, location, withNumbers);
}

void ShowDiskError(const std::string& text, int error, int location, bool withNumbers) {
  ShowDiskScreen(text, 0, error, location, withNumbers);
}

bool NeverEndsAt(int location) {
  switch (location) {
    case kLocReadRecord:
    case kLocPostings:
    case kLocRangeFiles:
    case kLocSaveSetList:
    case kLocLoadSetList:
    case kLocWriteNote:
    case kLocOrderKeys:
    case kLocExport: return true;
    default: return false;
  }
}

std::string BuiltInHint(int error) {
  switch (error) {
    case kErrFileNotFound: return "File not found - check the name, drive and directory";
    case kErrDiskFull: return "Disk full - free space or use another drive";
    case kErrInputPastEnd: return "File ends too soon - it may be damaged";
    case kErrBadFileName: return "Bad file name - use letters, digits and one dot";
    case kErrDeviceUnavailable: return "Device not available - check that it is connected";
    case kErrDiskNotReady: return "Drive not ready - check the drive and try again";
    case kErrAccess: return "Access denied - the file or directory may be read-only";
    case kErrPathNotFound: return "Path not found - check the drive letter and directory";
    case kErrShortDatabaseFile: return "Damaged database file - copy the database files again";
    default: return "Disk problem - check the drive, the name and the free space";
  }
}

// ---- Handlers ----

ErrorOutcome HandleMainError(int error, int location) {
  // PrepareScreen runs inside the guard too, so a failure there also ends the program.
  return Guarded([&] {
    PrepareScreen();
    return MainDecision(error, location);
  });
}

ErrorOutcome HandleProcedureError(int error, int location, bool existenceTest) {
  return Guarded([&] {
    PrepareScreen();
    return ProcedureDecision(error, location, existenceTest);
  });
}

bool RunMainStep(const std::function<void()>& step) {
  // The start-up's last location must not follow a failure into the main
  // loop, where the handler would take it for a start-up failure.
  currentLocation = kLocMainLoop;
  try {
    step();
    return true;
  } catch (const Failure& f) {
    // The outcome is not passed on: the caller learns only that the step failed and continues from
    // currentMenu. ProgramEnd is not handled here and goes on to main.
    HandleMainError(f);
    return false;
  }
}

void EndProgram(int status, bool onErrorScreen, std::string consoleMessage) {
  System().bios.keyboardFlags = static_cast<uint8_t>(System().bios.keyboardFlags & ~0x60);
  CloseAllFiles();
  throw ProgramEnd{status, onErrorScreen, std::move(consoleMessage)};
}

}  // namespace seeker
