// The hit store and the record-list operations on the work buffers.
#include "sets/hitstore.h"
#include "sets/history.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>
#include <span>
#include <vector>

#include "database/filelayouts.h"
#include "frame/globals.h"
#include "platform/failure.h"
#include "platform/filescope.h"

namespace seeker {

int hitsUsed = 0;
int setCount = 0;
bool cutShort = false;
SetTable setTable;
LayoutAreas layoutAreas;

namespace {

// One record (16-bit word) of a buffer, by byte offset.
RecordNumber Get(const uint8_t* base, uint32_t offset) { return format::GetWord(base + offset); }
void Put(uint8_t* base, uint32_t offset, RecordNumber value) { format::PutWord(base + offset, value); }

// Records that fit in a buffer from a far pointer on.
uint32_t RoomWords(FarPointer at) {
  return at.offset >= kWorkBufferBytes ? 0 : (kWorkBufferBytes - at.offset) / 2;
}

void Exchange(uint8_t* base, uint32_t i, uint32_t j) {
  RecordNumber t = Get(base, i);
  Put(base, i, Get(base, j));
  Put(base, j, t);
}

// The quicksort of SortRecords over a range of an odd byte length. Offsets
// are byte offsets of records (lo and hi inclusive). The middle record is
// the pivot; the scans stop on records not below and not above it, swap them and go on
// until they cross. The smaller side is sorted by recursion and the larger by
// iteration, which keeps the depth logarithmic; the sides are disjoint, so
// the result is the same in whichever order they are sorted.
void QuickSort(uint8_t* keys, int64_t lo, int64_t hi) {
  auto swap = [&](int64_t i, int64_t j) { Exchange(keys, static_cast<uint32_t>(i), static_cast<uint32_t>(j)); };
  auto key = [&](int64_t i) { return Get(keys, static_cast<uint32_t>(i)); };
  while (hi - lo >= 4) {  // three records or more
    int64_t middle = lo + ((hi - lo) / 4) * 2;
    RecordNumber pivot = key(middle);
    int64_t i = lo;
    int64_t j = hi;
    while (i <= j) {
      while (key(i) < pivot) i += 2;
      while (key(j) > pivot) j -= 2;
      if (i <= j) {
        if (i != j) swap(i, j);
        i += 2;
        j -= 2;
      }
    }
    // Left part lo..j, right part i..hi.
    if (j - lo < hi - i) {
      if (lo < j) QuickSort(keys, lo, j);
      lo = i;
    } else {
      if (i < hi) QuickSort(keys, i, hi);
      hi = j;
    }
  }
  if (hi - lo == 2 && key(lo) > key(hi)) swap(lo, hi);
}

// Sorts n 16-bit words (at keys + 2i) ascending, and with `tags` the words
// at tags + 2i along with them, by a stable radix sort of two byte passes
// (low byte, then high byte): each pass counts its byte's values and moves
// every word to its value's next place, with no comparison to mispredict. A
// pass whose byte is the same in every word is left out. Equal keys keep
// their order, which the quicksort's contract leaves open. The keys and tags
// are read out before anything is written, so the two ranges may lie in
// different buffers. Each pass moves the two halves of its input side by
// side, each with its own places, so that runs of one value (keys nearly in
// order) do not wait on one counter.
void RadixSort(uint8_t* keys, uint8_t* tags, uint32_t n) {
  // Each entry: the key in the high half, the tag in the low half; a buffer
  // holds at most kWorkBufferBytes / 2 words.
  // Static, not thread_local: a thread-local block of this size would be
  // allocated and cleared at every start of the program.
  static std::array<uint32_t, kWorkBufferBytes / 2> first, second;
  n = std::min<uint32_t>(n, kWorkBufferBytes / 2);
  if (n == 0) return;
  uint32_t* from = first.data();
  uint32_t* to = second.data();
  const uint32_t mid = n / 2;
  // counts[pass][half][value]: of the pass's input, first half and second.
  uint32_t counts[2][2][256] = {};
  for (uint32_t i = 0; i < n; ++i) from[i] = format::GetWord(keys + 2 * i) << 16 | (tags ? format::GetWord(tags + 2 * i) : 0u);
  // Counts the values of the entries' byte at `shift`, the halves side by side.
  auto countHalves = [&](const uint32_t* entries, int shift, uint32_t (&count)[2][256]) {
    std::memset(count, 0, sizeof count);
    for (uint32_t i = 0; i < mid; ++i) {
      ++count[0][(entries[i] >> shift) & 0xFF];
      ++count[1][(entries[mid + i] >> shift) & 0xFF];
    }
    if (n - mid > mid) ++count[1][(entries[n - 1] >> shift) & 0xFF];
  };
  countHalves(from, 16, counts[0]);
  countHalves(from, 24, counts[1]);
  for (int pass = 0; pass < 2; ++pass) {
    uint32_t(&count)[2][256] = counts[pass];
    const int shift = 16 + 8 * pass;
    const uint32_t value0 = (from[0] >> shift) & 0xFF;
    if (count[0][value0] + count[1][value0] == n) continue;  // one value: already in order
    // The first half's places of a value, then the second half's.
    uint32_t places[2][256];
    uint32_t next = 0;
    for (int v = 0; v < 256; ++v) {
      places[0][v] = next;
      places[1][v] = next + count[0][v];
      next += count[0][v] + count[1][v];
    }
    auto move = [&](uint32_t half, uint32_t entry) { to[places[half][(entry >> shift) & 0xFF]++] = entry; };
    for (uint32_t i = 0; i < mid; ++i) {
      move(0, from[i]);
      move(1, from[mid + i]);
    }
    if (n - mid > mid) move(1, from[n - 1]);
    std::swap(from, to);
    // The next pass's halves are those of the order this pass made.
    if (pass == 0) countHalves(from, 24, counts[1]);
  }
  for (uint32_t i = 0; i < n; ++i) {
    format::PutWord(keys + 2 * i, static_cast<uint16_t>(from[i] >> 16));
    if (tags) format::PutWord(tags + 2 * i, static_cast<uint16_t>(from[i] & 0xFFFF));
  }
}

// The steps of a merge of lists that may repeat only what B does not (And,
// Or, and Not when B has no repeats) while both lists last: each step writes
// a record (And: the two when equal, Or: the smaller, Not: A's) and counts it
// when the operation keeps it, and moves on in A when A's record is not
// above B's and in B when B's is not above A's, with no branch on the
// records. The next record of each list is read ahead, so that a step waits
// only for the comparison. Returns the records written.
template <uint16_t Op>
uint32_t BranchFreeMerge(const uint8_t* a, uint32_t na, const uint8_t* b, uint32_t nb, uint8_t* out, uint32_t& ia,
                         uint32_t& ib) {
  uint32_t written = 0;
  auto step = [&](uint32_t x, uint32_t y) {
    Put(out, written * 2, static_cast<RecordNumber>(Op == kMergeNot ? x : std::min(x, y)));
    written += Op == kMergeNot ? x < y : Op == kMergeOr ? 1u : static_cast<uint32_t>(x == y);
  };
  if (ia < na && ib < nb) {
    uint32_t x = Get(a, ia * 2), y = Get(b, ib * 2);
    while (ia + 1 < na && ib + 1 < nb) {
      const uint32_t nextX = Get(a, ia * 2 + 2), nextY = Get(b, ib * 2 + 2);
      const uint32_t inA = x <= y, inB = y <= x;
      step(x, y);
      ia += inA;
      ib += inB;
      // Masks in place of a choice, which a compiler could make a branch.
      x ^= (x ^ nextX) & (0u - inA);
      y ^= (y ^ nextY) & (0u - inB);
    }
  }
  while (ia < na && ib < nb) {
    const uint32_t x = Get(a, ia * 2), y = Get(b, ib * 2);
    step(x, y);
    ia += x <= y;
    ib += y <= x;
  }
  return written;
}

}  // namespace

uint8_t* FarBytes(FarPointer at) { return BufferSegment(at.buffer) + at.offset; }

RecordNumber HitAt(int position) {
  if (position < 1 || position > hitCapacity) return 0;
  return Get(BufferSegment(BufferId::HitList), HitOffset(position));
}

void SetHitAt(int position, RecordNumber record) {
  if (position < 1 || position > hitCapacity) return;
  Put(BufferSegment(BufferId::HitList), HitOffset(position), record);
}

int FreeCapacity() { return hitCapacity - hitsUsed; }

// ---- The set table ----

SetTable::SetTable() { Allocate(0); }

void SetTable::Allocate(int largestValueList) {
  size_t entries = static_cast<size_t>(std::max(largestValueList, maxSets)) + 2;
  starts_.assign(entries, 1);
  sizes_.assign(entries, 0);
}

void SetTable::Clear() {
  std::fill(starts_.begin(), starts_.end(), static_cast<int16_t>(1));
  std::fill(sizes_.begin(), sizes_.end(), static_cast<int16_t>(0));
}

size_t SetTable::Index(int k) const {
  assert(k >= 0 && k < entries());
  return static_cast<size_t>(k);
}

void ResetHitStore() {
  ClearHistory();  // an empty list has no history
  cutShort = false;
  setTable.Clear();
  SetStoreExtent(0, 0);
}

void SetStoreExtent(int count, int used) {
  setCount = count;
  hitsUsed = used;
  if (count + 1 < setTable.entries()) setTable.SetStart(count + 1, used + 1);
}

int AppendSet(int written) {
  int k = setCount + 1;
  if (k > setTable.lastUsableSet()) return 0;
  written = std::clamp(written, 0, FreeCapacity());
  setTable.SetStart(k, hitsUsed + 1);
  setTable.SetSize(k, written);
  SetStoreExtent(k, hitsUsed + written);
  return k;
}

void RemoveSetRecords(int k) {
  if (k < 1 || k > setCount) return;
  int removed = setTable.size(k);
  if (removed <= 0) return;
  int from = setTable.start(k + 1);
  int to = setTable.start(k);
  int moving = hitsUsed - from + 1;
  if (moving > 0)
    FarCopy(HitPosition(from), HitPosition(to), static_cast<uint32_t>(moving) * 2);
  for (int j = k + 1; j <= setCount; ++j) setTable.SetStart(j, setTable.start(j) - removed);
  SetStoreExtent(setCount, hitsUsed - removed);
}

int LastSetWithHits() {
  for (int k = setCount; k >= 1; --k)
    if (setTable.size(k) > 0) return k;
  return 0;
}

// ---- Merging ----

void MergeSorted(MergeRequest& request) {
  const uint8_t* a = FarBytes(request.a);
  const uint8_t* b = FarBytes(request.b);
  uint8_t* out = FarBytes(request.out);
  const uint32_t capacity = std::min<uint32_t>(request.outCount, RoomWords(request.out));
  uint32_t ia = 0, ib = 0, written = 0;
  const uint32_t na = std::min<uint32_t>(request.aCount, RoomWords(request.a));
  const uint32_t nb = std::min<uint32_t>(request.bCount, RoomWords(request.b));
  // The output is cleared over its capacity: at once when it shares bytes
  // with a list, otherwise behind the records written.
  auto apart = [&](const uint8_t* list, uint32_t n) { return out + capacity * 2 <= list || list + n * 2 <= out; };
  const bool clearLater = apart(a, na) && apart(b, nb);
  if (!clearLater) std::memset(out, 0, capacity * 2u);
  bool overflow = false;
  // Writes one record; false when the output is already full.
  auto emit = [&](RecordNumber r) {
    if (written >= capacity) {
      overflow = true;
      return false;
    }
    Put(out, written * 2, r);
    ++written;
    return true;
  };
  auto ra = [&] { return Get(a, ia * 2); };
  auto rb = [&] { return Get(b, ib * 2); };

  const uint16_t op = request.operation;
  // When the output holds every record the operation can give, the merge
  // steps without a branch on the records: each step writes a record and
  // moves the write position and the two read positions by comparison
  // results, with the same rules as the loop below.
  const uint32_t most = op == kMergeAnd ? std::min(na, nb) : op == kMergeNot ? na : na + nb;
  if ((op == kMergeAnd || op == kMergeOr || op == kMergeNot) && capacity >= most) {
    uint32_t repeats = 0;  // B holds a record twice
    if (op == kMergeNot)
      for (uint32_t i = 2; i < nb * 2; i += 2) repeats |= static_cast<uint32_t>((b[i] == b[i - 2]) & (b[i + 1] == b[i - 1]));
    if (op == kMergeNot && repeats) {
      // After a record found in both, B's repeats of it go without moving A.
      uint32_t matched = 0x10000;
      while (ia < na && ib < nb) {
        const uint32_t x = ra(), y = rb();
        const uint32_t repeat = y == matched;
        const uint32_t equal = (x == y) & (repeat ^ 1u);
        Put(out, written * 2, static_cast<RecordNumber>(x));
        written += x < y;
        ia += (x <= y) & (repeat ^ 1u);
        ib += (y < x) | (x == y) | repeat;
        matched = equal ? y : matched;
      }
    } else if (op == kMergeNot) {
      written = BranchFreeMerge<kMergeNot>(a, na, b, nb, out, ia, ib);
    } else if (op == kMergeOr) {
      written = BranchFreeMerge<kMergeOr>(a, na, b, nb, out, ia, ib);
    } else {
      written = BranchFreeMerge<kMergeAnd>(a, na, b, nb, out, ia, ib);
    }
    if (op != kMergeAnd) {
      std::memcpy(out + written * 2, a + ia * 2, (na - ia) * 2u);
      written += na - ia;
    }
    if (op == kMergeOr) {
      std::memcpy(out + written * 2, b + ib * 2, (nb - ib) * 2u);
      written += nb - ib;
    }
    // The rest of the output, with the last step's write beyond the result.
    if (clearLater) std::memset(out + written * 2, 0, (capacity - written) * 2u);
    else if (written < capacity) Put(out, written * 2, 0);
    request.outCount = static_cast<uint16_t>(written);
    return;
  }
  if (op == kMergeAnd || op == kMergeOr || op == kMergeNot) {
    // Which records go out: those only in A, those only in B, those in both.
    const bool onlyA = op != kMergeAnd;
    const bool onlyB = op == kMergeOr;
    const bool both = op != kMergeNot;
    while (ia < na && ib < nb) {
      const RecordNumber x = ra(), y = rb();
      if (x < y) {
        if (onlyA && !emit(x)) break;
        ++ia;
      } else if (y < x) {
        if (onlyB && !emit(y)) break;
        ++ib;
      } else if (both) {
        if (!emit(x)) break;
        ++ia;
        ++ib;
      } else {
        ++ia;
        while (ib < nb && rb() == y) ++ib;
      }
    }
    // What is left of A (Or, Not) and of B (Or).
    while (onlyA && !overflow && ia < na) {
      if (!emit(ra())) break;
      ++ia;
    }
    while (onlyB && !overflow && ib < nb) {
      if (!emit(rb())) break;
      ++ib;
    }
  }
  if (clearLater) std::memset(out + written * 2, 0, (capacity - written) * 2u);
  request.outCount = static_cast<uint16_t>(written);
  if (overflow) request.operation = 0;
}

// ---- Lists ----

void BitmapToList(FarPointer bitmap, uint16_t& byteCount, uint16_t& limitCount, FarPointer list) {
  const uint8_t* bits = FarBytes(bitmap);
  uint8_t* out = FarBytes(list);
  const uint32_t limit = std::min<uint32_t>(limitCount, RoomWords(list));
  const uint32_t bytes = std::min<uint32_t>(byteCount, RoomWords(bitmap) * 2);
  uint32_t written = 0;
  uint16_t number = 0;  // the bit number, wrapping after 65535
  for (uint32_t i = 0; i < bytes; ++i) {
    uint8_t byte = bits[i];
    for (int bit = 7; bit >= 0; --bit) {
      ++number;
      if ((byte >> bit) & 1) {
        if (written >= limit) {
          limitCount = static_cast<uint16_t>(limit);
          byteCount = 0;
          return;
        }
        Put(out, written * 2, number);
        ++written;
      }
    }
  }
  limitCount = static_cast<uint16_t>(written);
}

void UniqueCopy(FarPointer source, FarPointer destination, uint16_t& count) {
  const uint8_t* src = FarBytes(source);
  uint8_t* dst = FarBytes(destination);
  uint32_t copied = 0;
  const uint32_t records = std::min({uint32_t{count}, RoomWords(source), RoomWords(destination)});
  if (records > 0) {
    // The first record is compared with a value one below itself.
    RecordNumber previous = static_cast<RecordNumber>(Get(src, 0) - 1);
    for (uint32_t i = 0; i < records; ++i) {
      RecordNumber r = Get(src, i * 2);
      if (r != previous) Put(dst, copied++ * 2, r);
      previous = r;
    }
  }
  count = static_cast<uint16_t>(copied);
}

void SortRecords(BufferId buffer, uint32_t firstOffset, uint32_t lastOffset) {
  if (lastOffset <= firstOffset || lastOffset + 2 > kWorkBufferBytes) return;
  // Records one word apart are sorted by radix; a range of an odd byte
  // length interleaves two rows of words, which only the quicksort's scans
  // put in their order.
  if ((lastOffset - firstOffset) % 2 == 0) {
    RadixSort(BufferSegment(buffer) + firstOffset, nullptr, (lastOffset - firstOffset) / 2 + 1);
    return;
  }
  QuickSort(BufferSegment(buffer), firstOffset, lastOffset);
}

void SortWithTags(BufferId keyBuffer, uint32_t keyFirst, uint32_t keyLast, BufferId tagBuffer,
                  uint32_t tagFirst, uint32_t tagLast) {
  if (keyLast < keyFirst || keyLast + 2 > kWorkBufferBytes || tagLast + 2 > kWorkBufferBytes) return;
  uint8_t* tags = BufferSegment(tagBuffer);
  uint32_t records = (keyLast - keyFirst) / 2 + 1;
  records = std::min(records, tagLast >= tagFirst ? (tagLast - tagFirst) / 2 + 1 : 0u);
  if (records == 0) return;
  for (uint32_t i = 0; i < records; ++i) Put(tags, tagFirst + i * 2, static_cast<uint16_t>(i + 1));
  if (records < 2) return;
  RadixSort(BufferSegment(keyBuffer) + keyFirst, tags + tagFirst, records);
}

void ReverseRecords(BufferId buffer, uint32_t firstOffset, uint32_t lastOffset) {
  if (lastOffset + 2 > kWorkBufferBytes) return;
  uint8_t* base = BufferSegment(buffer);
  while (firstOffset < lastOffset) {
    Exchange(base, firstOffset, lastOffset);
    firstOffset += 2;
    lastOffset -= 2;
  }
}

void FarCopy(FarPointer source, FarPointer destination, uint32_t byteCount) {
  const uint8_t* src = FarBytes(source);
  uint8_t* dst = FarBytes(destination);
  if (dst <= src || dst >= src + byteCount) {
    std::memmove(dst, src, byteCount);
  } else {
    // An upward copy into an overlapping range repeats the leading bytes,
    // as a copy from the lowest address upwards does.
    for (uint32_t i = 0; i < byteCount; ++i) dst[i] = src[i];
  }
}

// ---- Far memory access ----

void ReadFarText(FarPointer at, std::string& text) {
  if (!text.empty()) std::memcpy(text.data(), FarBytes(at), text.size());
}

void WriteFarText(FarPointer at, std::string_view text) {
  if (!text.empty()) std::memcpy(FarBytes(at), text.data(), text.size());
}

uint16_t ReadFarWord(FarPointer at) { return format::GetWord(FarBytes(at)); }
void WriteFarWord(FarPointer at, uint16_t value) { format::PutWord(FarBytes(at), value); }

void AddWord(uint16_t& a, uint16_t b) { a = static_cast<uint16_t>(a + b); }
void SubWord(uint16_t& a, uint16_t b) { a = static_cast<uint16_t>(a - b); }
void DivWord(uint16_t& a, uint16_t b) {
  if (b != 0) a = static_cast<uint16_t>(a / b);
}

// ---- Block reads ----

void ReadBlock(FarPointer destination, uint16_t& byteCount, uint16_t offsetLow, uint16_t offsetHigh,
               std::string_view fileName) {
  if (fileName.size() > kMaxBlockFileName || destination.offset >= kWorkBufferBytes) {
    byteCount = 0;
    return;
  }
  size_t room = kWorkBufferBytes - destination.offset;
  size_t wanted = std::min<size_t>(byteCount, room);
  uint64_t offset = (static_cast<uint64_t>(offsetHigh) << 16) | offsetLow;
  size_t got = ReadBlock(fileName, offset, FarBytes(destination), wanted);
  byteCount = static_cast<uint16_t>(got);
}

// ---- The layout area ----

LayoutAreas DivideLayoutArea(const LayoutSizes& sizes) {
  LayoutAreas areas = format::PlaceLayoutAreas(sizes);
  if (areas.paragraphs > format::kLayoutParagraphs) {
    currentLocation = kLocLayout;
    Raise(kErrLayoutTooLarge);
  }
  return areas;
}

int ReadNoteBitmaps(std::string_view fileName, long records, const LayoutAreas& areas) {
  uint32_t bytes = 2u * static_cast<uint32_t>(format::NoteBitmapBytes(records));
  FarPointer at{BufferId::LayoutArea, areas.noteBitmaps};
  bytes = std::min<uint32_t>(bytes, kWorkBufferBytes - at.offset);
  std::memset(FarBytes(at), 0, bytes);
  uint16_t count = static_cast<uint16_t>(std::min<uint32_t>(bytes, 65535));
  ReadBlock(at, count, 0, 0, fileName);
  return count;
}

}  // namespace seeker
