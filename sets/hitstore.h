// The hit store: every set's record numbers one after the other in the hit
// list, the set table that cuts them into sets, and the low-level operations
// on record lists in the work buffers (merge, bitmap expansion, sorting,
// duplicate removal, copying, block reads). Also the division of the layout
// area and the reading of the note bitmaps at start-up.
//
// Record numbers are unsigned 16-bit values, compared unsigned everywhere, and
// stored in the work buffers as two bytes, low byte first. None of the list
// operations raises: they report through their counts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "database/filelayouts.h"
#include "sets/workmem.h"

namespace seeker {

using RecordNumber = uint16_t;

// A place in one of the work buffers: the buffer and a byte offset in it.
struct FarPointer {
  BufferId buffer = BufferId::WorkArea;
  uint32_t offset = 0;
};

// The work area's second list (output order, de-duplicated postings) starts here.
constexpr uint32_t kWorkAreaSecondList = 32000;

// The bytes at a far pointer.
uint8_t* FarBytes(FarPointer at);

// ---- The hit list ----

// Byte offset of hit list position p (from 1).
constexpr uint32_t HitOffset(int position) { return 2u * static_cast<uint32_t>(position - 1); }
// Far pointer to hit list position p (from 1).
constexpr FarPointer HitPosition(int position) { return {BufferId::HitList, HitOffset(position)}; }
// The record at a position (from 1); positions outside 1 to hitCapacity read
// as 0 and are not written.
RecordNumber HitAt(int position);
void SetHitAt(int position, RecordNumber record);

// Positions free after the used count (hitCapacity - hitsUsed).
int FreeCapacity();

// Set when a result had to be cut because the hit list was full.
extern bool cutShort;

// ---- The set table ----

// start(k) and size(k) for set numbers 0 to entries() - 1. A negative size
// marks a deleted set; its absolute value is the number of records it had.
class SetTable {
 public:
  SetTable();
  // Sizes the table once at start-up for the largest value list of the
  // dictionary: max(largest, maxSets) + 2 entries, so that a search may build
  // one temporary set per selected value beyond the last set.
  void Allocate(int largestValueList);
  int entries() const { return static_cast<int>(starts_.size()); }
  // The highest set number a new set may take (start(k + 1) must exist).
  int lastUsableSet() const { return entries() - 2; }
  int start(int k) const { return starts_[Index(k)]; }
  int size(int k) const { return sizes_[Index(k)]; }
  void SetStart(int k, int value) { starts_[Index(k)] = static_cast<int16_t>(value); }
  void SetSize(int k, int value) { sizes_[Index(k)] = static_cast<int16_t>(value); }
  // Every start 1, every size 0.
  void Clear();

 private:
  size_t Index(int k) const;
  std::vector<int16_t> starts_;
  std::vector<int16_t> sizes_;
};

extern SetTable setTable;

// The start-up state: no sets, no hits, not cut short, every start 1 and
// every size 0. Records in the hit list are not touched.
void ResetHitStore();

// The one writer of setCount and hitsUsed: the store holds sets 1 to `count`
// in hit positions 1 to `used`, and the next set starts after them
// (start(count + 1) = used + 1). Before the set table is allocated only the
// two counts are kept.
void SetStoreExtent(int count, int used);

// Makes the `written` records at the free positions after the used count
// set number setCount + 1: start(k + 1) = start(k) + written, size(k) =
// written, the used count and the set count follow. `written` is cut to the
// free capacity. Returns the new set number, or 0 when the set table has no
// room for it (nothing changes then). The set's name is the caller's.
int AppendSet(int written);

// Removes the records of set k from the hit list: the records of every later
// set move down by size(k) positions, and start(k + 1) .. start(setCount + 1)
// and the used count decrease by size(k). Size(k) itself is left for the
// caller (it becomes negative on a delete). Nothing happens when size(k) <= 0.
void RemoveSetRecords(int k);

// The highest-numbered set with at least one hit, or 0.
int LastSetWithHits();

// ---- Merging ----

enum MergeOperation : uint16_t { kMergeAnd = 1, kMergeOr = 2, kMergeNot = 3 };

// The parameter block of MergeSorted.
struct MergeRequest {
  FarPointer a;
  uint16_t aCount = 0;
  FarPointer b;
  uint16_t bCount = 0;
  FarPointer out;
  uint16_t outCount = 0;   // in: capacity in records; out: records written
  uint16_t operation = 0;  // in: MergeOperation; out: unchanged, or 0 on overflow
};

// Merges two ascending lists into the output (And: in both; Or: in either;
// Not: in A but not in B). The output is cleared over its whole capacity
// first and must not overlap either input. Counts are cut to what fits in
// the buffers from their offsets. When a record is to be written
// and the output already holds its capacity, the merge stops: the count is
// the capacity and the operation word becomes 0.
void MergeSorted(MergeRequest& request);

// ---- Lists ----

// Expands `byteCount` bitmap bytes into the record numbers of their set bits
// (most significant bit first, bits numbered from 1). `limitCount` is the
// most records to write on the way in and the number written on the way out;
// when a set bit is found with the list already full, expansion stops and
// `byteCount` becomes 0 to mark the list incomplete.
void BitmapToList(FarPointer bitmap, uint16_t& byteCount, uint16_t& limitCount, FarPointer list);

// Copies `count` records, leaving out each one equal to the record before it
// in the source; `count` becomes the number copied. The destination may be
// the source itself or lie below it.
void UniqueCopy(FarPointer source, FarPointer destination, uint16_t& count);

// Sorts the records at byte offsets first to last (both inclusive) of one
// buffer in place, ascending, unsigned.
void SortRecords(BufferId buffer, uint32_t firstOffset, uint32_t lastOffset);

// Fills the tags with 1, 2, 3, ... and sorts the keys ascending, moving each
// tag with its key: afterwards tag i is the position (from 1) that the i-th
// smallest key had before the sort. The tag range holds as many words as the
// key range.
void SortWithTags(BufferId keyBuffer, uint32_t keyFirst, uint32_t keyLast, BufferId tagBuffer,
                  uint32_t tagFirst, uint32_t tagLast);

// Reverses the order of the records at byte offsets first to last.
void ReverseRecords(BufferId buffer, uint32_t firstOffset, uint32_t lastOffset);

// Copies bytes from the lowest address upwards, so a copy to a lower offset
// inside one buffer is safe.
void FarCopy(FarPointer source, FarPointer destination, uint32_t byteCount);

// ---- Far memory access ----

// Fills `text`, whose length is already set, with that many bytes.
void ReadFarText(FarPointer at, std::string& text);
void WriteFarText(FarPointer at, std::string_view text);
uint16_t ReadFarWord(FarPointer at);
void WriteFarWord(FarPointer at, uint16_t value);

// 16-bit arithmetic: a + b and a - b modulo 65536, and the unsigned quotient,
// which leaves a as it is when b is 0.
void AddWord(uint16_t& a, uint16_t b);
void SubWord(uint16_t& a, uint16_t b);
void DivWord(uint16_t& a, uint16_t b);

// ---- Block reads ----

constexpr size_t kMaxBlockFileName = 123;

// Reads up to `byteCount` bytes from byte offset (high * 65536 + low) of the
// named file into far memory; `byteCount` becomes the number read, or 0 when
// the name is too long or the open, the move or the read fails. A read never
// goes past the end of the destination buffer. It never raises.
void ReadBlock(FarPointer destination, uint16_t& byteCount, uint16_t offsetLow, uint16_t offsetHigh,
               std::string_view fileName);

// ---- The layout area ----

// The areas' sizes and places (database/filelayouts.h, shared with the builder).
using format::LayoutAreas;
using format::LayoutSizes;
using format::TermIndexAreas;
using format::TermIndexSizes;

// Divides the layout area. Raises kErrLayoutTooLarge at kLocLayout when the
// areas need more than 4096 paragraphs.
LayoutAreas DivideLayoutArea(const LayoutSizes& sizes);

// The division made at start-up.
extern LayoutAreas layoutAreas;

// Reads the two note bitmaps, 2 x (INT(N / 8) + 1) bytes from byte 0 of the
// named file, into the note bitmap area; the area is cleared first, so a
// shorter or missing file leaves zeros. Returns the number of bytes read.
int ReadNoteBitmaps(std::string_view fileName, long records, const LayoutAreas& areas);

}  // namespace seeker
