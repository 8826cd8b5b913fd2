// Run-time failures: an error number in the program's numbering and the
// location code of the step that failed, plus the mapping from operating
// system errors to those numbers.
#pragma once

#include <exception>
#include <string>

namespace seeker {

// Error numbers of the operating-system kind used across the program.
enum ErrorNumber : int {
  kErrOutOfMemory = 7,
  kErrOutOfTextSpace = 14,
  kErrDeviceTimeout = 24,
  kErrDeviceFault = 25,
  kErrOutOfPaper = 27,
  kErrFileNotFound = 53,
  kErrDiskFull = 61,
  kErrInputPastEnd = 62,
  kErrBadFileName = 64,
  kErrDeviceUnavailable = 68,
  kErrDiskNotReady = 71,
  kErrAccess = 75,
  kErrPathNotFound = 76,
  kErrLayoutTooLarge = 152,  // the layout area cannot hold the database's areas
};

// Location codes that the handlers decide by, beyond those of the loading
// sequence (database/dictionary_reader.h).
enum LocationCode : int {
  kLocLayout = 100,       // dividing the layout area at start-up
  kLocMainLoop = 200,     // a screen of the main loop whose step names no place of
                          // its own: every failure after start-up lies at 200 or above
  kLocPrintHeader = 208,  // printing a printout's header
  kLocPrintPage = 7600,   // printing a printout's page
};

// The location code of the step now running; a raised failure carries it.
// Steps set it before they do something that can fail, as in `currentLocation = 41;`.
extern int currentLocation;

struct Failure : std::exception {
  int error;
  int location;
  Failure(int err, int loc) : error(err), location(loc) {}
  const char* what() const noexcept override { return "seeker failure"; }
};

// Raises `error` at the current location.
[[noreturn]] void Raise(int error);
[[noreturn]] void RaiseAt(int error, int location);

// Maps an errno value to the program's error number.
int MapErrno(int err);

// The program ends: thrown by EndProgram and by the key-script runner when
// the script is used up; main catches it, restores the terminal and exits.
struct ProgramEnd {
  int status;
  bool onErrorScreen;
};

}  // namespace seeker
