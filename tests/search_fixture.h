// Test fixtures of the searches: a scratch directory, a postings file
// written from posting lists, range value and record-number files, and an
// in-memory term index.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "database/filelayouts.h"
#include "database/termindex.h"
#include "frame/globals.h"
#include "options/settings.h"
#include "platform/drives.h"
#include "search/searchhooks.h"
#include "search/searchstore.h"
#include "sets/hitstore.h"
#include "search/termlookup.h"

#include "tests/scratch.h"

namespace seeker::testing {

using Records = std::vector<Record>;

inline std::filesystem::path ScratchDir(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() / ("seeker-search-" + name + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  RemoveAtExit(dir);
  SetDrive('S', dir);
  return dir;
}

// The program's name of a file in the scratch directory (drive S:).
inline std::string DosName(const std::string& file) { return "S:" + file; }

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string Word(uint16_t v) {
  uint8_t b[2];
  format::PutWord(b, v);
  return std::string(reinterpret_cast<char*>(b), 2);
}

// A postings file with one section at record `startRecord`: item t of the
// lists (from 1) has lists[t - 1] as its postings.
inline std::string WritePostings(const std::filesystem::path& path, const std::vector<Records>& lists,
                                 long startRecord = 1) {
  long items = static_cast<long>(lists.size());
  long header = items + 1;
  std::string bytes(static_cast<size_t>(512 * startRecord), '\0');
  bytes += format::EncodeSingleText(static_cast<double>(header));
  long p = 1;
  for (long t = 1; t <= items + 1; ++t) {
    bytes += format::EncodeSingleText(static_cast<double>(p));
    if (t <= items) p += static_cast<long>(lists[static_cast<size_t>(t - 1)].size());
  }
  for (const auto& list : lists)
    for (Record r : list) bytes += Word(r);
  WriteBytes(path, bytes);
  return DosName(path.filename().string());
}

// A clean hit store, the entire database as the search set, no hooks.
inline void FreshStore() {
  ClearSearchStore();
  ResetSearchHooks();
  searchSetNumber = 0;
  groupMode = GroupMode::SetsOnly;
}

// Appends a set holding `records` directly.
inline int AddStoredSet(const Records& records, const std::string& name = "") {
  PutHits(hitsUsed + 1, records.data(), static_cast<int>(records.size()));
  int k = AppendSearchSet(static_cast<int>(records.size()));
  NameSet(k, name);
  return k;
}

// A term index in memory: entries in ascending order, with their masks, cut
// into blocks of `perBlock` entries.
class MemoryTermSource : public TermSource {
 public:
  MemoryTermSource(std::vector<TermEntry> entries, int perBlock, int maskLength)
      : entries_(std::move(entries)), perBlock_(perBlock), maskLength_(maskLength) {
    for (long e = 1; e <= static_cast<long>(entries_.size()); e += perBlock_) starts_.push_back(e);
    starts_.push_back(static_cast<long>(entries_.size()) + 1);
  }
  long EntryCount() const override { return static_cast<long>(entries_.size()); }
  int DirectoryLines() const override { return static_cast<int>(starts_.size()); }
  long DirectoryNumber(int line) const override { return starts_.at(static_cast<size_t>(line - 1)); }
  std::string DirectoryWord(int line) const override {
    long e = DirectoryNumber(line);
    return e <= EntryCount() ? entries_.at(static_cast<size_t>(e - 1)).term : std::string();
  }
  void LoadBlock(long block) override { held = block; ++blockLoads; }
  TermEntry ReadEntry(long e) override { return entries_.at(static_cast<size_t>(e - 1)); }
  TermEntry ReadEntryByNumber(long e) override {
    held = (e - 1) / perBlock_ + 1;
    return entries_.at(static_cast<size_t>(e - 1));
  }
  int MaskLength() const override { return maskLength_; }

  long held = 0;
  int blockLoads = 0;

 private:
  std::vector<TermEntry> entries_;
  int perBlock_;
  int maskLength_;
  std::vector<long> starts_;
};

}  // namespace seeker::testing
