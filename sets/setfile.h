// Set list files (".STL"): the whole set list with every hit as a text file
// of CR LF lines. Numbers are written in decimal with a leading blank when
// not negative (a minus sign otherwise) and a trailing blank. In order:
//
//   "!@#", the database base name, a blank and the set count   !@#DIRDAT 3
//   the used count of the hit list                               7
//   the number 11 (ignored when loading)                         11
//   for each set k: size(k) (negative when deleted), the name
//   between double quotes, start(k + 1)                          -4 / "NAME" / 3
//   for each hit list position 1 to the used count: the record
//   number as a signed 16-bit value (40000 is written -25536)
//
// start(1) is not written; it is always 1. A double quote in a name is
// written as an apostrophe so that the name reads back as one item.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "sets/hitstore.h"

namespace seeker {

inline constexpr std::string_view kSetListMagic = "!@#";
inline constexpr std::string_view kSetListExtension = ".STL";
inline constexpr int kSaveCommandNumber = 11;

// A whole set list as a file holds it.
struct SetList {
  std::vector<int> sizes;          // size(k) at [k - 1]
  std::vector<int> nextStarts;     // start(k + 1) at [k - 1]
  std::vector<std::string> names;  // name of set k at [k - 1]
  std::vector<RecordNumber> records;  // hit list position p at [p - 1]

  int setCount() const { return static_cast<int>(sizes.size()); }
  int used() const { return static_cast<int>(records.size()); }
};

// The set list in the store: the set table, the names from the set name file
// and the hits of positions 1 to the used count.
SetList CurrentSetList();

// Replaces the whole store with a checked set list: set table, set count,
// used count, hits and the names in the set name file. The cut-short flag is
// set when the used count is 32000, cleared otherwise.
void InstallSetList(const SetList& list);

// The line text of a number: " 7 ", "-4 ".
std::string SetListNumber(int value);

enum class SaveResult { Saved, Cancelled };

// Writes a set list file. `cancelRequested` is asked after each set and after
// each record line (the interrupt poll of the save); true cancels the save.
// The file is written beside its target and takes the target's name only
// when complete, so a cancelled or failed save leaves an earlier file as it
// was and no file of its own. Disk errors raise the mapped error number.
// `beforeCommit`, when given, gets the hash of the whole file (as
// ContentHash gives it) once every line is written, before the file takes
// its name: what is written there is in place before the set list is.
SaveResult WriteSetListFile(std::string_view dosName, std::string_view baseName, const SetList& list,
                            const std::function<bool()>& cancelRequested = {},
                            const std::function<void(const std::string&)>& beforeCommit = {});

enum class LoadStatus {
  Loaded,
  NotASetList,       // the first line is not "!@#" and this database's base name
  Unreadable,        // a line is missing or is not a number where one belongs
  TooManySets,       // a set count above 250
  TooManyHits,       // a used count above 32000
  StartsDisagree,    // starts, sizes and the used count do not agree
  RecordOutOfRange,  // a record number outside 1 to the database's records
  NotAscending,      // a set not ascending without repeats
};

// Reads and checks a whole set list file into `list` without touching the
// store. `recordCount` is the number of records of the database. Only a
// result of Loaded leaves a usable list. A file that cannot be opened or
// read raises the mapped error number.
LoadStatus ReadSetListFile(std::string_view dosName, std::string_view baseName, long recordCount,
                           SetList& list);

// The text shown after the file name when a load is refused:
// "is not a Set List saved by this program." or which damage was found.
std::string_view LoadStatusText(LoadStatus status);

}  // namespace seeker
