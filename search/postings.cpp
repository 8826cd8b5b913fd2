// Posting ranges and chunked posting reads.
#include "search/postings.h"

#include <algorithm>
#include <cstring>

#include "database/dictionary.h"
#include "database/filelayouts.h"
#include "platform/failure.h"
#include "platform/filescope.h"
#include "search/searchhooks.h"
#include "sets/hitstore.h"

namespace seeker {

PostingsSection::PostingsSection(std::string fileName, long startRecord, int recordLength)
    : fileName_(std::move(fileName)), startRecord_(startRecord), recordLength_(std::max(4, recordLength)),
      record_(static_cast<size_t>(recordLength_) + 4, 0) {}

PostingsSection PostingsSection::OfField(int field) {
  int file = dictionary.postingsFile;
  return PostingsSection(DatabaseFileName(file), SectionStart(SectionOfField(field)), RecordLengthOf(file));
}

long PostingsSection::TableValue(long t) {
  long perRecord = recordLength_ / 4;
  long record = startRecord_ + t / perRecord;  // from 0
  if (record != heldRecord_) {
    std::fill(record_.begin(), record_.end(), 0);
    // The record and the first value of the next, so that P(t + 1) of the
    // record's last value comes with it.
    heldBytes_ = ReadBlock(fileName_, static_cast<uint64_t>(record) * static_cast<uint64_t>(recordLength_),
                           record_.data(), record_.size());
    heldRecord_ = record;
    ++tableReads_;
  }
  size_t at = static_cast<size_t>(t % perRecord) * 4;
  // A table that ends before value t is a damaged postings file.
  if (heldBytes_ < at + 4) RaiseAt(kErrShortDatabaseFile, kLocPostings);
  // A damaged table may hold any single; no section holds more positions
  // than a single counts exactly, so values are kept to 0 .. that many.
  const double v = format::DecodeSingle(record_.data() + at);
  return std::lround(std::clamp(v, 0.0, static_cast<double>(format::kPostingsPerSectionMax)));
}

long PostingsSection::Header() {
  if (header_ < 0) header_ = TableValue(0);
  return header_;
}

size_t PostingsSection::ReadPostings(long p, long byte, void* destination, size_t n) {
  uint64_t at = static_cast<uint64_t>(format::kPostingsRecordBytes) * static_cast<uint64_t>(startRecord_) +
                4 * static_cast<uint64_t>(Header() - 1) + 2 * static_cast<uint64_t>(p) +
                static_cast<uint64_t>(byte) + 6;
  // The list of a term lies wholly inside its section: a file that ends
  // before the list does is damaged.
  const size_t got = ReadBlock(fileName_, at, destination, n);
  if (got < n) RaiseAt(kErrShortDatabaseFile, kLocPostings);
  return got;
}

int IntersectSorted(const Record* a, int aCount, const Record* b, int bCount, Record* out, int capacity,
                    bool& full) {
  int i = 0, j = 0, n = 0;
  full = false;
  while (i < aCount && j < bCount) {
    if (a[i] < b[j]) ++i;
    else if (b[j] < a[i]) ++j;
    else {
      if (n == capacity) {
        full = true;
        return n;
      }
      out[n++] = a[i];
      ++i;
      ++j;
    }
  }
  return n;
}

ItemRead ReadItemPostings(PostingsSection& section, PostingRange range, const SearchSetPlace* searchSet,
                          int position, int room) {
  ItemRead out;
  long total = 2 * std::max(0L, range.end - range.first);
  long done = 0, chunk = 0;
  // Each chunk is read into the work area, its repeats dropped there, and
  // then merged with the search set or copied straight to the hit list.
  const FarPointer chunkArea{BufferId::WorkArea, 0};
  int k = 0;
  while (out.stopKey == 0 && room > k && done + chunk < total) {
    done += chunk;
    chunk = std::min<long>(total - done, kPostingChunkBytes);
    if (searchSet == nullptr && room - k < chunk / 2) {
      chunk = 2L * (room - k);
      out.cutShort = true;
    }
    size_t got = section.ReadPostings(range.first, done, FarBytes(chunkArea), static_cast<size_t>(chunk));
    auto n = static_cast<uint16_t>(got / 2);
    UniqueCopy(chunkArea, chunkArea, n);
    int written = 0;
    if (searchSet != nullptr) {
      MergeRequest merge;
      merge.a = chunkArea;
      merge.aCount = n;
      merge.b = HitPosition(searchSet->start);
      merge.bCount = static_cast<uint16_t>(std::max(0, searchSet->size));
      merge.out = HitPosition(position + k);
      merge.outCount = static_cast<uint16_t>(room - k);
      merge.operation = kMergeAnd;
      MergeSorted(merge);
      written = merge.outCount;
      if (merge.operation == 0) out.cutShort = true;
    } else {
      written = std::min<int>(n, room - k);
      FarCopy(chunkArea, HitPosition(position + k), 2 * static_cast<uint32_t>(written));
    }
    // A chunk may begin with the record that ended the one before.
    auto kept = static_cast<uint16_t>(k + written);
    UniqueCopy(HitPosition(position), HitPosition(position), kept);
    k = kept;
    out.stopKey = searchHooks.poll();
  }
  // A read that fills the hit list counts as cut short.
  if (k >= room && total > 0) {
    k = room;
    out.cutShort = true;
  }
  out.written = k;
  return out;
}

}  // namespace seeker
