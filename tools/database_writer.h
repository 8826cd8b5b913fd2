// Writers of the binary database formats: record position and text files,
// the term index (block file, entry file, directory lines), postings sections,
// range files, order keys, note files, help file and title screens. Each
// returns the file's bytes; the builder decides where they go.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace seeker::tools {

using Bytes = std::string;

// Record text file: field n of a record opens after the marker byte 126 + n,
// and the record closes with marker 127 + F. Position file: single-precision
// start positions (from 1) of records 1 to N, then the position after the last.
struct RecordFiles {
  Bytes texts, positions;
};
Bytes RecordText(const std::vector<std::string>& fields);
RecordFiles WriteRecordFiles(const std::vector<Bytes>& records, int positionBlock, int recordWindow);

// Term index: entries (mask + term, in ascending term order) stored back to
// back in blocks of B + 1 bytes; the entry file gives each entry's block tag
// and offset (plus an end entry); the directory names the first entry of each
// block and ends with the line of entry count + 1.
struct TermIndexFiles {
  Bytes blocks, entries;
  std::vector<std::string> directory;  // lines: 6-digit entry number, then the term
};
TermIndexFiles WriteTermIndex(const std::vector<std::string>& terms, const std::vector<std::string>& masks,
                              int termBlock, int entryCache);

// One postings section: table values 0 (the header H = items + 1) to H, then
// the record numbers of items 1 to T back to back, padded to whole 512-byte
// records. `lists[t - 1]` holds the ascending record numbers of item t.
Bytes WritePostingsSection(const std::vector<std::vector<uint16_t>>& lists);

// Range files: N ascending singles and the record numbers in the same order.
struct RangeFiles {
  Bytes values, records;
};
RangeFiles WriteRangeFiles(const std::vector<uint32_t>& valueOfRecord);

// A 16-bit key per record: the rank of the record's key among all keys (equal
// keys share a rank), so that comparing keys orders the records.
Bytes WriteOrderKeys(const std::vector<std::string>& keyOfRecord, bool numeric);

// Fixed-length text records, each padded with blanks or cut to `length`.
Bytes FixedRecords(const std::vector<std::string>& lines, int length);

}  // namespace seeker::tools
