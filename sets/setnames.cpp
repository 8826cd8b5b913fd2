// The set name file of the run.
#include "sets/setnames.h"

#include <map>
#include <memory>

#include "database/dictionary.h"
#include "database/format.h"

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

// Names kept while no set name file is open, as their stored records.
std::map<int, std::string>& MemoryNames() {
  static std::map<int, std::string> names;
  return names;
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

}  // namespace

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
}

void UseSetNameFile(RandomFile& file) {
  OwnedFile().reset();
  NameFile() = &file;
  loaderHooks.setNameFileClosing = CloseSetNameFile;
}

void CloseSetNameFile() {
  NameFile() = nullptr;
  OwnedFile().reset();
}

bool SetNameFileOpen() { return NameFile() != nullptr; }

void WriteSetName(int setNumber, std::string_view name) {
  if (NameFile()) {
    WriteSetName(*NameFile(), setNumber, name);
  } else if (setNumber >= 1) {
    MemoryNames()[setNumber] = NameRecord(name);
  }
}

std::string ReadSetName(int setNumber) {
  if (NameFile()) return ReadSetName(*NameFile(), setNumber);
  if (setNumber < 1) return " ";
  auto it = MemoryNames().find(setNumber);
  return it == MemoryNames().end() ? std::string() : NameOfRecord(it->second);
}

}  // namespace seeker
