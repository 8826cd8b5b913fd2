// Writers of the binary database formats: record position and text files,
// the term index (block file, entry file, directory lines), postings sections,
// range files, order keys, note files, help file and title screens. Each
// returns the file's bytes; the builder decides where they go. The layouts of
// the record, term index and postings files are in database/filelayouts.h.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace seeker::tools {

using Bytes = std::string;

// The record text and position files of the records in order, padded for a
// position block of `positionBlock` bytes and a window of `recordWindow`.
struct RecordFiles {
  Bytes texts, positions;
};
Bytes RecordText(const std::vector<std::string>& fields);
RecordFiles WriteRecordFiles(const std::vector<Bytes>& records, int positionBlock, int recordWindow);
// The record position file alone, from the records' lengths.
Bytes WriteRecordPositions(const std::vector<uint32_t>& recordSizes, int positionBlock);

// A term index of the terms (in ascending byte order) with their field masks,
// in blocks of `termBlock` + 1 bytes, the entry file padded for an entry cache
// of `entryCache` bytes.
struct TermIndexFiles {
  Bytes blocks, entries;
  std::vector<std::string> directory;  // lines: 6-digit entry number, then the term
};
TermIndexFiles WriteTermIndex(const std::vector<std::string>& terms, const std::vector<std::string>& masks,
                              int termBlock, int entryCache);
// The same with the mask of entry e (from 0) given by `maskOf(e)`.
TermIndexFiles WriteTermIndex(const std::vector<std::string>& terms,
                              const std::function<std::string_view(size_t)>& maskOf, int termBlock, int entryCache);

// One postings section, padded to whole 512-byte records. `lists[t - 1]`
// holds the ascending record numbers of item t.
Bytes WritePostingsSection(const std::vector<std::vector<uint16_t>>& lists);
// The same written to `out`, a null list for an empty one; returns the
// section's size.
size_t WritePostingsSection(std::ostream& out, const std::vector<const std::vector<uint16_t>*>& lists);
// The same for lists given by their sizes, `append(i, words)` adding the
// record numbers of list i (from 0) to `words`, two bytes each, low first.
size_t WritePostingsSection(std::ostream& out, const std::vector<uint32_t>& sizes,
                            const std::function<void(size_t, Bytes&)>& append);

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
