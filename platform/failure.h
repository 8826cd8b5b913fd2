// Run-time failures: the program's one list of error numbers and location
// codes, the failure that carries them, and the mapping from operating
// system errors to those numbers.
#pragma once

#include <exception>
#include <string>

namespace seeker {

// Every error number of the program, with what it means. The numbers up to
// 76 are those of the operating-system kind (MapErrno gives them for errno
// values); the higher ones are the program's own checks.
enum ErrorNumber : int {
  kErrOverflow = 6,              // a dictionary value outside its kind's range
  kErrOutOfMemory = 7,
  kErrSubscript = 9,             // a dictionary count outside its table
  kErrTypeMismatch = 13,         // text in the dictionary where a number belongs
  kErrOutOfTextSpace = 14,
  kErrDeviceTimeout = 24,        // the printer did not answer
  kErrDeviceFault = 25,          // the printer or its command failed
  kErrOutOfPaper = 27,
  kErrBadFileNumber = 52,        // a file of the program that is not open
  kErrFileNotFound = 53,
  kErrDiskFull = 61,
  kErrInputPastEnd = 62,         // a file ends before what its positions promise
  kErrBadFileName = 64,
  kErrDeviceUnavailable = 68,    // no printer
  kErrDiskNotReady = 71,
  kErrAccess = 75,               // a file that cannot be opened as asked
  kErrPathNotFound = 76,
  kErrPopScreenEmpty = 100,      // a whole screen restored with the save stack empty
  kErrPopRegionEmpty = 101,      // a screen region restored with the save stack empty
  kErrScreenStackFull = 103,     // a sixth screen saved
  kErrDamagedIndex = 110,        // a term index whose files contradict each other
  kErrShortDatabaseFile = 111,   // a record, postings, range or key file shorter than its
                                 // layout requires: a damaged database
  kErrDictionaryMark = 149,      // dictionary item 1 does not start with "BIGR&C"
  kErrEntryCacheSize = 150,      // dictionary item 23 not a multiple of 3
  kErrDirectorySize = 151,       // a term block directory longer than the first
  kErrLayoutTooLarge = 152,      // the layout area cannot hold the database's areas
  kErrNotAWord = 160,            // a whole number above 65535 where a 16-bit word belongs
  kErrTooManyOptionRows = 170,   // more rows than the options screen holds
  kErrTooManyLabelRows = 171,    // more rows than the label options screen holds
  kErrTemplateCount1 = 201,      // dictionary item 31: a count of output template 1
  kErrTemplateCount2 = 202,      // to 4 differs from the one in item 6
  kErrTemplateCount3 = 203,
  kErrTemplateCount4 = 204,
};

// Every location code: the step that was running when a failure was raised.
// The handlers decide by them (frame/errors.cpp). Codes below kLocMainLoop
// belong to start-up, the loading sequence first.
enum LocationCode : int {
  kLocOpenDictionary = 41,   // opening the dictionary on the drive searched
  kLocFirstItems = 42,       // dictionary items 1, 2 and the count of item 3
  kLocFileItems = 43,        // dictionary items 3 to 12
  kLocFieldItems = 44,       // dictionary items 13 to 22
  kLocIndexItems = 45,       // dictionary items 23 to 30
  kLocPostingsItems = 46,    // dictionary items 31 to 36
  kLocTermBlockFile = 47,    // opening a term block file
  kLocTermEntryFile = 48,    // opening a term entry file
  kLocRecordFiles = 49,      // opening the record files
  kLocListedFiles = 50,      // opening the other files the dictionary lists
  kLocFileHandles = 51,      // counting the file handles the run needs
  kLocDevices = 52,          // opening the printer port
  kLocKeptFiles = 54,        // opening the files kept open for the run
  kLocLastItems = 55,        // dictionary items 39 and 40
  kLocSizeItems = 56,        // checking the sizes kept as 16-bit words
  kLocSetNameFile = 57,      // opening the set name file
  kLocRecordSizes = 58,      // the record files against their last record position
  kLocLayout = 100,          // dividing the layout area at start-up
  kLocMainLoop = 200,        // a screen of the main loop whose step names no place of
                             // its own: every failure after start-up lies at 200 or above
  kLocPrintHeader = 208,     // printing a printout's header
  kLocReadRecord = 310,      // reading a record's text
  kLocTermIndex = 320,       // reading a term index
  kLocPostings = 330,        // reading the postings file
  kLocRangeFiles = 340,      // reading a range field's value and record-number files
  kLocSaveSetList = 410,     // saving a set list
  kLocLoadSetList = 420,     // loading a set list
  kLocWriteNote = 560,       // writing a user note
  kLocOrderKeys = 640,       // reading an output-order key file
  kLocExport = 660,          // creating or writing an export file
  kLocPrintPage = 7600,      // printing a printout's page
};

// The location code of the step now running; a raised failure carries it.
// Steps set it before they do something that can fail, as in `currentLocation = 41;`.
extern int currentLocation;

// Makes `location` the current one for the life of a step and puts the one
// before it back when the step ends.
class AtLocation {
 public:
  explicit AtLocation(int location) : before_(currentLocation) { currentLocation = location; }
  ~AtLocation() { currentLocation = before_; }
  AtLocation(const AtLocation&) = delete;
  AtLocation& operator=(const AtLocation&) = delete;

 private:
  int before_;
};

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
  // A line for the console, printed once the terminal is back to normal.
  std::string message = {};
};

}  // namespace seeker
