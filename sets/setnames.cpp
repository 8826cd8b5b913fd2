// The set names of the run: kept in memory, and written to the set name file
// while it takes them.
#include "sets/setnames.h"

#include <map>
#include <memory>

#include "database/dictionary.h"
#include "database/filelayouts.h"
#include "platform/failure.h"

namespace seeker {
namespace {

// The file the names go to: one this module opened, or the one start-up
// opened and lent it.
std::unique_ptr<RandomFile>& OwnedFile() {
  static std::unique_ptr<RandomFile> file;
  return file;
}
RandomFile*& NameFile() {
  static RandomFile* file = nullptr;
  return file;
}

// The run's names, as their stored records.
std::map<int, std::string>& MemoryNames() {
  static std::map<int, std::string> names;
  return names;
}

// Whether the run's names no longer reach a set name file, and whether the
// user has been told so.
struct FileState {
  bool refused = false;
  bool told = false;
};
FileState& State() {
  static FileState state;
  return state;
}

std::string NameRecord(std::string_view name) {
  std::string record(name.substr(0, kSetNameLength));
  record += kSetNameMarker;
  return record;
}

std::string NameOfRecord(std::string_view record) {
  size_t marker = record.find(kSetNameMarker);
  if (marker == std::string_view::npos) return std::string();
  return std::string(record.substr(0, marker));
}

void TellOnce() {
  FileState& state = State();
  if (state.told) return;
  state.told = true;
  setNameHooks.namesNotStored();
}

void Nothing() {}
constexpr SetNameHooks kDefaultSetNameHooks = {Nothing};

}  // namespace

SetNameHooks setNameHooks = kDefaultSetNameHooks;

void ResetSetNameHooks() { setNameHooks = kDefaultSetNameHooks; }

void WriteSetName(RandomFile& file, int setNumber, std::string_view name) {
  if (setNumber < 1) return;
  file.Put(static_cast<uint32_t>(setNumber), NameRecord(name));
}

std::string ReadSetName(RandomFile& file, int setNumber) {
  if (setNumber < 1) return " ";
  return NameOfRecord(file.Get(static_cast<uint32_t>(setNumber)));
}

void OpenSetNameFile(std::string_view dosName) {
  OwnedFile() = std::make_unique<RandomFile>(dosName, format::kSetNameRecordBytes, true);
  NameFile() = OwnedFile().get();
  State() = FileState{};
}

void UseSetNameFile(RandomFile& file) {
  OwnedFile().reset();
  NameFile() = &file;
  State() = FileState{};
  loaderHooks.setNameFileClosing = CloseSetNameFile;
}

void CloseSetNameFile() {
  NameFile() = nullptr;
  OwnedFile().reset();
}

bool SetNameFileOpen() { return NameFile() != nullptr; }

void SetNameFileUnavailable() {
  CloseSetNameFile();
  State() = FileState{true, false};
}

void WriteSetName(int setNumber, std::string_view name) {
  if (setNumber < 1) return;
  MemoryNames()[setNumber] = NameRecord(name);
  FileState& state = State();
  if (state.refused) {
    TellOnce();
    return;
  }
  if (!NameFile()) return;
  try {
    WriteSetName(*NameFile(), setNumber, name);
  } catch (const Failure&) {
    // The names stay right in memory; the file is left as it is.
    state.refused = true;
    CloseSetNameFile();
    TellOnce();
  }
}

std::string ReadSetName(int setNumber) {
  if (setNumber < 1) return " ";
  auto it = MemoryNames().find(setNumber);
  return it == MemoryNames().end() ? std::string() : NameOfRecord(it->second);
}

void ClearSetNames() { MemoryNames().clear(); }

}  // namespace seeker
