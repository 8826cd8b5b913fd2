// The names of the run's sets. They are kept in memory, which is what the
// panel shows and a saved set list writes, and in the set name file: one
// 70-byte record per set number, record k holding the name of set k cut to
// 69 characters, the marker "@" and blank padding. The file is opened at
// start-up and stays open for the run.
#pragma once

#include <string>
#include <string_view>

#include "platform/randomfile.h"

namespace seeker {

constexpr int kSetNameLength = 69;
constexpr char kSetNameMarker = '@';

// Record k of an open set name file (70-byte records).
void WriteSetName(RandomFile& file, int setNumber, std::string_view name);
// The text before the first "@" of record k; set numbers 0 or below read as
// a single blank, and a record never written reads as an empty text.
std::string ReadSetName(RandomFile& file, int setNumber);

// Opens (creating it when missing) the set name file of the run.
void OpenSetNameFile(std::string_view dosName);
// Writes the names to a set name file that is already open (start-up's).
void UseSetNameFile(RandomFile& file);
void CloseSetNameFile();
bool SetNameFileOpen();
// The run has a set name file that could not be opened for writing: the
// names stay in memory, and the first name written tells the user so.
void SetNameFileUnavailable();

// What the set names lend the screens: how the user is told, once a run,
// that the names cannot be stored in the database directory. The default
// tells nothing; the Sets menu puts its message box in at start-up.
struct SetNameHooks {
  void (*namesNotStored)();
};
extern SetNameHooks setNameHooks;
void ResetSetNameHooks();

// The names of the run's sets, with the same cutting and marker rules as the
// file. Every name is kept in memory and read from there; it also goes to
// the set name file when one is open. A write the file refuses (read only,
// disk full) is told once; the file is not written again in this run, and
// work goes on with the names in memory.
void WriteSetName(int setNumber, std::string_view name);
std::string ReadSetName(int setNumber);
// Forgets the names kept in memory (the set name file keeps its records).
void ClearSetNames();

}  // namespace seeker
