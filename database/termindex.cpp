// LoadTermBlock, ReadTermEntry and ReadTermEntryByNumber over the block
// buffer and entry cache of each term index, and the postings offsets.
#include "database/termindex.h"

#include <algorithm>
#include <cmath>

#include "database/dictionary.h"
#include "database/filelayouts.h"
#include "platform/failure.h"
#include "platform/filescope.h"

namespace seeker {
namespace {

// Looks up terms by entry number in block files and works out byte offsets in the postings file. A
// lookup by number searches the directory for the block, loads it, then reads the entry and its
// successor to find where the text begins and ends. Each index keeps one block and one run of
// entries in state shared by these steps, so nearby lookups need few reads. The state must be
// reset after the dictionary is filled and before a lookup.
std::vector<TermIndexState>& States() {
  static std::vector<TermIndexState> states;
  return states;
}

[[noreturn]] void DamagedIndex() { RaiseAt(kErrDamagedIndex, kLocTermIndex); }

TermIndexState& StateOf(int index) {
  auto& states = States();
  if (index < 1 || index >= static_cast<int>(states.size()) || index >= static_cast<int>(dictionary.termIndexes.size()))
    DamagedIndex();
  return states[static_cast<size_t>(index)];
}

const TermIndexInfo& InfoOf(int index) { return dictionary.termIndexes[static_cast<size_t>(index)]; }

}  // namespace

// Slot 0 stays unused, as indexes count from 1. Buffers lent earlier are dropped, so attaching
// comes after this.
void ResetTermIndexes() {
  auto& states = States();
  states.clear();
  states.resize(dictionary.termIndexes.size());
  for (auto& s : states) {
    s.ownBlock.assign(static_cast<size_t>(dictionary.blockBufferBytes), 0);
    s.ownCache.assign(dictionary.entryCacheBytes, 0);
    s.block = s.ownBlock.data();
    s.cache = s.ownCache.data();
  }
}

// The buffers stay the caller's and must hold blockBufferBytes and entryCacheBytes. What was held
// lived in the old buffers, so it is forgotten.
void AttachTermBuffers(int index, uint8_t* block, uint8_t* cache) {
  TermIndexState& s = StateOf(index);
  s.block = block;
  s.cache = cache;
  s.heldBlock = -1;
  s.cacheStart = -1;
}

const TermIndexState& TermIndexStateOf(int index) { return StateOf(index); }

void LoadTermBlock(int index, long block) {
  TermIndexState& s = StateOf(index);
  if (s.heldBlock == block) return;
  if (block < 1) DamagedIndex();
  // Nothing counts as held until the read returns, so a failure in it cannot leave a half-filled
  // buffer passing for a block.
  s.heldBlock = -1;
  const uint64_t offset = static_cast<uint64_t>(dictionary.termBlockSize + 1) * static_cast<uint64_t>(block - 1);
  s.blockBytes = ReadBlock(databaseLocation + InfoOf(index).blockFileName, offset, s.block,
                           static_cast<size_t>(dictionary.blockBufferBytes));
  ++s.counts.blocks;
  s.heldBlock = block;
}

// Checks only that some block is held, not that it is the entry's own; the caller must load the
// right one.
TermEntry ReadTermEntry(int index, long entry) {
  TermIndexState& s = StateOf(index);
  if (entry < 1 || s.heldBlock < 0) DamagedIndex();
  // The entry and its successor: six bytes from p.
  const long p = format::kTermEntryBytes * (entry - 1);
  const long need = 2 * format::kTermEntryBytes;
  // Both entries must lie in the cache. A refill starts at this entry, which favours ascending
  // reads.
  if (s.cacheStart < 0 || s.cacheStart > p || p + need > s.cacheStart + static_cast<long>(dictionary.entryCacheBytes)) {
    s.cacheStart = -1;
    s.cacheBytes = ReadBlock(databaseLocation + InfoOf(index).entryFileName, static_cast<uint64_t>(p), s.cache,
                             dictionary.entryCacheBytes);
    ++s.counts.caches;
    s.cacheStart = p;
  }
  const long at = p - s.cacheStart;
  if (at + need > static_cast<long>(s.cacheBytes)) DamagedIndex();
  const uint8_t* here = s.cache + at;
  const uint8_t* next = here + format::kTermEntryBytes;
  uint16_t nextOffset = format::GetWord(next + 1);
  // Differing first bytes put the successor in the next block, so its offset is moved on by one
  // block stride. With termBlockSize 1023, offsets 1000 and 20 give 1044 - 1000 = 44 bytes.
  if (here[0] != next[0]) nextOffset = static_cast<uint16_t>(nextOffset + dictionary.termBlockSize + 1);
  const uint16_t ownOffset = format::GetWord(here + 1);
  const auto length = static_cast<int16_t>(static_cast<uint16_t>(nextOffset - ownOffset));
  if (length < 0) DamagedIndex();
  const size_t mask = static_cast<size_t>(InfoOf(index).maskLength);
  // A text shorter than the mask would make the second substr throw.
  if (static_cast<size_t>(ownOffset) + static_cast<size_t>(length) > s.blockBytes || static_cast<size_t>(length) < mask)
    DamagedIndex();
  std::string text(reinterpret_cast<const char*>(s.block + ownOffset), static_cast<size_t>(length));
  return TermEntry{text.substr(0, mask), text.substr(mask)};
}

// Halves the range between lo and hi; the last line serves only as an upper bound. With numbers 1,
// 40, 90, 120 and entry 95, lo goes 1, 2, 3 and block 3 results.
long TermBlockOf(int index, long entry) {
  const TermIndexInfo& info = InfoOf(index);
  long lo = 1;
  long hi = info.directoryLines();
  while (hi - 1 > lo) {
    long mid = lo + (hi - lo) / 2;
    if (entry < info.directoryNumbers[static_cast<size_t>(mid)]) hi = mid;
    else lo = mid;
  }
  return lo;
}

TermEntry ReadTermEntryByNumber(int index, long entry) {
  // Checks the index first, because TermBlockOf uses it unchecked.
  StateOf(index);
  LoadTermBlock(index, TermBlockOf(index, entry));
  return ReadTermEntry(index, entry);
}

bool EntryHasField(const TermEntry& entry, int bitNumber) { return format::MaskHasBit(entry.mask, bitNumber); }

// ---- Postings ----

namespace {
int PostingsRecordLength() {
  int length = RecordLengthOf(dictionary.postingsFile);
  // At least 4 bytes, so that q is never zero as a divisor.
  return length >= 4 ? length : format::kPostingsRecordBytes;
}
}  // namespace

uint64_t SectionOffset(int section) {
  return static_cast<uint64_t>(format::kPostingsRecordBytes) * static_cast<uint64_t>(SectionStart(section));
}

uint64_t PostingsTableOffset(int section, long t) {
  const uint64_t length = static_cast<uint64_t>(PostingsRecordLength());
  const uint64_t q = length / 4;
  const uint64_t value = static_cast<uint64_t>(std::max(t, 0L));
  // With 128-byte records q is 32, so value 70 lies 2 records on, at byte 24.
  return (static_cast<uint64_t>(SectionStart(section)) + value / q) * length + (value % q) * 4;
}

long ReadPostingsTableValue(int section, long t) {
  uint8_t bytes[4] = {0, 0, 0, 0};
  if (ReadBlock(DatabaseFileName(dictionary.postingsFile), PostingsTableOffset(section, t), bytes, 4) < 4)
    RaiseAt(kErrInputPastEnd, kLocPostings);
  double v = format::DecodeSingle(bytes);
  // The negated test also rejects NaN, and the upper bound keeps the cast within a 32-bit long.
  if (!(v >= 0.0) || v > 2147483647.0) RaiseAt(kErrInputPastEnd, kLocPostings);
  return static_cast<long>(v);
}

// Table values 0 to H, 4 bytes each, precede the 2-byte postings: header 10 and position 3 give 44
// + 4 = 48 bytes past the section's start.
uint64_t PostingOffset(int section, long header, long position) {
  return SectionOffset(section) + 4 * static_cast<uint64_t>(std::max(header + 1, 0L)) +
         2 * static_cast<uint64_t>(std::max(position - 1, 0L));
}

}  // namespace seeker
