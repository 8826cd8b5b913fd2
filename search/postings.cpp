// Posting ranges and chunked posting reads.
#include "search/postings.h"

#include <algorithm>
#include <cstring>

#include "database/dictionary.h"
#include "database/format.h"
#include "platform/files.h"
#include "search/searchhooks.h"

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
    ReadBlock(fileName_, static_cast<uint64_t>(record) * static_cast<uint64_t>(recordLength_), record_.data(),
              record_.size());
    heldRecord_ = record;
    ++tableReads_;
  }
  size_t at = static_cast<size_t>(t % perRecord) * 4;
  return std::lround(format::DecodeSingle(record_.data() + at));
}

long PostingsSection::Header() {
  if (header_ < 0) header_ = TableValue(0);
  return header_;
}

size_t PostingsSection::ReadPostings(long p, long byte, void* destination, size_t n) {
  uint64_t at = static_cast<uint64_t>(format::kPostingsRecordBytes) * static_cast<uint64_t>(startRecord_) +
                4 * static_cast<uint64_t>(Header() - 1) + 2 * static_cast<uint64_t>(p) +
                static_cast<uint64_t>(byte) + 6;
  return ReadBlock(fileName_, at, destination, n);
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

int DropRepeats(Record* records, int count) {
  if (count <= 0) return 0;
  int n = 1;
  for (int i = 1; i < count; ++i)
    if (records[i] != records[i - 1]) records[n++] = records[i];
  return n;
}

ItemRead ReadItemPostings(PostingsSection& section, PostingRange range, const std::vector<Record>* searchSet,
                          int position, int room) {
  ItemRead out;
  long total = 2 * std::max(0L, range.end - range.first);
  long done = 0, chunk = 0;
  // Each chunk lands in a scratch list of 16000 records, the records kept so
  // far in a list that is copied to the hit list at the end.
  static std::vector<Record> chunkList(kPostingChunkBytes / 2);
  Record* scratch = chunkList.data();
  std::vector<Record> kept;
  kept.reserve(static_cast<size_t>(std::min<long>(room, total / 2)));
  int k = 0;
  while (out.stopKey == 0 && room > k && done + chunk < total) {
    done += chunk;
    chunk = std::min<long>(total - done, kPostingChunkBytes);
    if (searchSet == nullptr && room - k < chunk / 2) {
      chunk = 2L * (room - k);
      out.cutShort = true;
    }
    size_t got = section.ReadPostings(range.first, done, scratch, static_cast<size_t>(chunk));
    int n = DropRepeats(scratch, static_cast<int>(got / 2));
    int written = 0;
    kept.resize(static_cast<size_t>(k) + static_cast<size_t>(std::min(n, room - k)));
    if (searchSet != nullptr) {
      bool full = false;
      written = IntersectSorted(scratch, n, searchSet->data(), static_cast<int>(searchSet->size()),
                                kept.data() + k, room - k, full);
      if (full) out.cutShort = true;
    } else {
      written = std::min(n, room - k);
      std::memcpy(kept.data() + k, scratch, 2 * static_cast<size_t>(written));
    }
    // A chunk may begin with the record that ended the one before.
    if (k > 0 && written > 0 && kept[static_cast<size_t>(k)] == kept[static_cast<size_t>(k - 1)]) {
      std::memmove(kept.data() + k, kept.data() + k + 1, 2 * static_cast<size_t>(written - 1));
      --written;
    }
    k += written;
    kept.resize(static_cast<size_t>(k));
    out.stopKey = searchPoll();
  }
  // A read that fills the hit list counts as cut short.
  if (k >= room && total > 0) {
    k = room;
    out.cutShort = true;
  }
  PutHits(position, kept.data(), k);
  out.written = k;
  return out;
}

}  // namespace seeker
