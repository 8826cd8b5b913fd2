// The term index and the postings file readers. The files' layout is
// described in database/filelayouts.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace seeker {

struct TermEntry {
  std::string mask;  // the first m bytes
  std::string term;  // the rest
};

struct TermReadCounts {
  long blocks = 0;
  long caches = 0;
};

// The read state of one term index: the block held and the entry cache.
struct TermIndexState {
  long heldBlock = -1;
  size_t blockBytes = 0;
  long cacheStart = -1;  // entry file offset of the cache, -1 when empty
  size_t cacheBytes = 0;
  std::vector<uint8_t> ownBlock;
  std::vector<uint8_t> ownCache;
  uint8_t* block = nullptr;
  uint8_t* cache = nullptr;
  TermReadCounts counts;
};

// Clears the state of every index (start-up) and sizes the buffers from the
// dictionary.
void ResetTermIndexes();
// Points index k's block buffer and entry cache at buffers in the layout area.
void AttachTermBuffers(int index, uint8_t* block, uint8_t* cache);
const TermIndexState& TermIndexStateOf(int index);

// Makes block j (from 1) of index k the one held.
void LoadTermBlock(int index, long block);
// Entry e of index k, whose block must be held. Raises 110 at location 320
// for a negative length or an entry that its files do not hold whole.
TermEntry ReadTermEntry(int index, long entry);
// Finds and loads the block of entry e, then reads the entry.
TermEntry ReadTermEntryByNumber(int index, long entry);
// The block of entry e: the directory line with the largest number not above e.
long TermBlockOf(int index, long entry);
// Whether the entry's field mask holds bit number b.
bool EntryHasField(const TermEntry& entry, int bitNumber);

// ---- Postings ----
// Byte offset of section s in the postings file.
uint64_t SectionOffset(int section);
// Byte offset of table value t of section s (record start(s) + INT(t / q) + 1
// at byte (t mod q) * 4 + 1, q = record length / 4).
uint64_t PostingsTableOffset(int section, long t);
// Table value t of section s (value 0 is the header H). Raises 62 at
// location 330 when the file is shorter.
long ReadPostingsTableValue(int section, long t);
// Byte offset of posting position p (from 1) of a section with header H.
uint64_t PostingOffset(int section, long header, long position);

}  // namespace seeker
