// The set name file: one 70-byte record per set number, record k holding the
// name of set k cut to 69 characters, the marker "@" and blank padding. The
// file is opened at start-up and stays open for the run.
#pragma once

#include <string>
#include <string_view>

#include "platform/files.h"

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

// The names of the run's sets, in the open set name file. Without one (tests,
// tools) the names are kept in memory with the same cutting and marker rules.
void WriteSetName(int setNumber, std::string_view name);
std::string ReadSetName(int setNumber);

}  // namespace seeker
