// The reading of posting lists: the posting ranges of a section's pointer
// table with the table record kept buffered, and the chunked read of one
// item's postings into the hit list, limited to the search set and with
// repeated record numbers dropped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "search/searchstore.h"

namespace seeker {

constexpr int kPostingChunkBytes = 32000;

// One section of the postings file.
class PostingsSection {
 public:
  PostingsSection(std::string fileName, long startRecord, int recordLength);
  // The section of a field of the database.
  static PostingsSection OfField(int field);

  // Value 0 of the table, the header H.
  long Header();
  // Table value t, through the buffered table record. A file that ends
  // before the value raises the damaged-database error at kLocPostings.
  long TableValue(long t);
  // Reads n bytes of the postings from byte `byte` after posting index P;
  // a file that ends before them raises as TableValue does.
  size_t ReadPostings(long p, long byte, void* destination, size_t n);
  long tableReads() const { return tableReads_; }

 private:
  std::string fileName_;
  long startRecord_;
  int recordLength_;
  long header_ = -1;
  long heldRecord_ = -1;
  size_t heldBytes_ = 0;  // how much of the held record and the value after it the file holds
  std::vector<uint8_t> record_;
  long tableReads_ = 0;
};

struct PostingRange {
  long first = 0;  // P(t)
  long end = 0;    // P(t + 1)
};

// The search set the reads are limited to (empty pointer: the entire database).
struct ItemRead {
  int written = 0;
  bool cutShort = false;
  int stopKey = 0;  // 0, 27 Escape, or a function key's menu
};

// Where the search set's records lie in the hit list.
struct SearchSetPlace {
  int start = 1;
  int size = 0;
};

// Reads one item's postings to hit list position q on, with room for `room`
// records, in chunks of at most 32000 bytes; polls between chunks. With a
// search set, only the records also in it are kept.
ItemRead ReadItemPostings(PostingsSection& section, PostingRange range, const SearchSetPlace* searchSet,
                          int position, int room);

// Records in both ascending lists, at most `capacity`; `full` is set when the
// output reached its capacity with records left to write.
int IntersectSorted(const Record* a, int aCount, const Record* b, int bCount, Record* out, int capacity,
                    bool& full);

}  // namespace seeker
