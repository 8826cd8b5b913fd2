// Writers of the database files. The layouts they write are described
// beside the readers' constants in database/filelayouts.h.
#include "tools/database_writer.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <sstream>

#include "database/filelayouts.h"
#include "tools/build_error.h"

namespace seeker::tools {
namespace {

// Lays out records, terms, postings, range values and order keys as the byte strings that make up
// the database files. Positions and range values go through this function as encoded singles,
// while record numbers, ranks and block offsets are appended as 16-bit words. Positions count from
// 1, and a list of starts ends with one extra value just past the data, so that an item's length
// is the next start less its own. Where a reader fetches whole blocks or windows, the data is
// padded with zero bytes so that a read near the end still finds its full length.
void AppendSingle(Bytes& out, double v) { out += format::EncodeSingleText(v); }
using format::AppendWord;

}  // namespace

// Field n is preceded by the marker base + n, even when it is empty, and one marker more closes
// the record: three fields give base + 1 to base + 4. The closing marker lets the last field be
// delimited like the others.
Bytes RecordText(const std::vector<std::string>& fields) {
  Bytes out;
  for (size_t n = 1; n <= fields.size(); ++n) {
    out += static_cast<char>(format::kRecordFieldMarkerBase + static_cast<int>(n));
    out += fields[n - 1];
  }
  out += static_cast<char>(format::kRecordFieldMarkerBase + static_cast<int>(fields.size()) + 1);
  return out;
}

// Records of 10 and 5 bytes give the positions 1, 11 and 16; the last is the end mark, from which
// the length of record 2 follows.
RecordFiles WriteRecordFiles(const std::vector<Bytes>& records, int positionBlock, int recordWindow) {
  RecordFiles f;
  double position = 1;
  for (const auto& r : records) {
    AppendSingle(f.positions, position);
    f.texts += r;
    position += static_cast<double>(r.size());
  }
  AppendSingle(f.positions, position);
  // A block read takes S + 4 bytes; pad the last block so that it is whole.
  size_t blocks = (f.positions.size() + static_cast<size_t>(positionBlock) - 1) / static_cast<size_t>(positionBlock);
  f.positions.resize(blocks * static_cast<size_t>(positionBlock) + 4, '\0');
  // A window read from the start of any record, the last included, stays inside the file.
  f.texts.append(static_cast<size_t>(recordWindow), '\0');
  return f;
}

// Must give the same bytes as the positions of WriteRecordFiles for records of these sizes; a
// change to one layout belongs in both.
Bytes WriteRecordPositions(const std::vector<uint32_t>& recordSizes, int positionBlock) {
  Bytes positions;
  positions.reserve(4 * (recordSizes.size() + 1) + static_cast<size_t>(positionBlock) + 4);
  double position = 1;
  for (uint32_t size : recordSizes) {
    AppendSingle(positions, position);
    position += static_cast<double>(size);
  }
  AppendSingle(positions, position);
  // A block read takes S + 4 bytes; pad the last block so that it is whole.
  size_t blocks = (positions.size() + static_cast<size_t>(positionBlock) - 1) / static_cast<size_t>(positionBlock);
  positions.resize(blocks * static_cast<size_t>(positionBlock) + 4, '\0');
  return positions;
}

TermIndexFiles WriteTermIndex(const std::vector<std::string>& terms, const std::vector<std::string>& masks,
                              int termBlock, int entryCache) {
  return WriteTermIndex(terms, [&](size_t e) { return std::string_view(masks[e]); }, termBlock, entryCache);
}

// Terms are stored end to end, mask first, and may run over a block's end; the entry file tells
// where each one starts. The directory gets a line for the first entry that starts in each block,
// so a term can be narrowed down to one block before the block is read.
TermIndexFiles WriteTermIndex(const std::vector<std::string>& terms,
                              const std::function<std::string_view(size_t)>& maskOf, int termBlock, int entryCache) {
  TermIndexFiles f;
  const size_t blockBytes = static_cast<size_t>(termBlock) + 1;
  const size_t buffer = static_cast<size_t>(format::BlockBufferSize(termBlock));
  auto entryLine = [](size_t number, const std::string& term) {
    std::string n = std::to_string(number);
    return std::string(static_cast<size_t>(format::kDirectoryNumberWidth) - n.size(), '0') + n + term;
  };
  size_t lastBlock = 0;  // blocks from 1
  auto addEntry = [&](size_t pos) {
    size_t block = pos / blockBytes + 1;
    // With blocks of 512 bytes, position 1000 lies in block 2 at offset 488. The entry keeps just
    // the low byte of the block number, followed by the offset.
    auto offset = static_cast<uint16_t>(pos % blockBytes);
    f.entries += static_cast<char>(block & 0xFF);
    AppendWord(f.entries, offset);
    return block;
  };
  for (size_t e = 0; e < terms.size(); ++e) {
    size_t pos = f.blocks.size();
    size_t block = addEntry(pos);
    std::string text = std::string(maskOf(e)) + terms[e];
    // A block is read into a buffer of this size, so an entry that starts in the block must also
    // end within the buffer.
    if (pos % blockBytes + text.size() > buffer)
      throw BuildError("the term \"" + terms[e] + "\" does not fit in a term block buffer");
    if (block != lastBlock) {
      // Directory line b must stand for block b. A term long enough to cover a whole block would
      // leave a gap in that count.
      if (block != lastBlock + 1) throw BuildError("a term block holds no entry start");
      f.directory.push_back(entryLine(e + 1, terms[e]));
      lastBlock = block;
    }
    f.blocks += text;
  }
  // An entry past the last term marks where its text ends, before any padding is added. The
  // directory closes likewise with number T + 1 and no term.
  addEntry(f.blocks.size());
  f.directory.push_back(entryLine(terms.size() + 1, ""));
  // Every block read takes a whole buffer; every cache read a whole cache.
  size_t blocks = std::max<size_t>(lastBlock, 1);
  f.blocks.resize(std::max(f.blocks.size(), (blocks - 1) * blockBytes + buffer), '\0');
  f.entries.append(static_cast<size_t>(entryCache), '\0');
  return f;
}

// The section opens with H, then the starts of the T lists and the end mark, counted in record
// numbers from 1. Sizes 3, 0 and 2 give 4, 1, 4, 4, 6; the empty list has the same start as the
// next one. `append` must add exactly sizes[i] words, since the starts and the padding are worked
// out from the sizes alone.
size_t WritePostingsSection(std::ostream& out, const std::vector<uint32_t>& sizes,
                            const std::function<void(size_t, Bytes&)>& append) {
  Bytes head;
  const size_t header = sizes.size() + 1;  // H: values 1 to T + 1 follow value 0
  head.reserve(4 * (header + 1));
  AppendSingle(head, static_cast<double>(header));
  double start = 1;
  size_t total = 0;
  for (uint32_t n : sizes) {
    AppendSingle(head, start);
    start += static_cast<double>(n);
    total += n;
  }
  AppendSingle(head, start);
  // Tested before the first write, so a refused section leaves nothing in the stream.
  if (total >= static_cast<size_t>(format::kPostingsPerSectionMax))
    throw BuildError("a postings section would hold more than 16777215 record numbers");
  out.write(head.data(), static_cast<std::streamsize>(head.size()));
  Bytes words;
  for (size_t i = 0; i < sizes.size(); ++i) {
    // The overload for list pointers relies on this skip: it gives a null list the size 0, and its
    // callback would otherwise dereference the null pointer.
    if (sizes[i] == 0) continue;
    words.clear();
    append(i, words);
    out.write(words.data(), static_cast<std::streamsize>(words.size()));
  }
  const size_t size = head.size() + 2 * total;
  const size_t records = (size + format::kPostingsRecordBytes - 1) / format::kPostingsRecordBytes;
  // Sizes 3, 0 and 2 take 20 bytes of head and 10 of words, so 482 zero bytes fill the 512-byte
  // record.
  const Bytes padding(records * format::kPostingsRecordBytes - size, '\0');
  out.write(padding.data(), static_cast<std::streamsize>(padding.size()));
  return records * format::kPostingsRecordBytes;
}

size_t WritePostingsSection(std::ostream& out, const std::vector<const std::vector<uint16_t>*>& lists) {
  std::vector<uint32_t> sizes;
  sizes.reserve(lists.size());
  for (const auto* l : lists) sizes.push_back(l ? static_cast<uint32_t>(l->size()) : 0);
  return WritePostingsSection(out, sizes, [&](size_t i, Bytes& words) {
    for (uint16_t r : *lists[i]) AppendWord(words, r);
  });
}

Bytes WritePostingsSection(const std::vector<std::vector<uint16_t>>& lists) {
  std::vector<const std::vector<uint16_t>*> pointers;
  for (const auto& l : lists) pointers.push_back(&l);
  std::ostringstream out;
  WritePostingsSection(out, pointers);
  return out.str();
}

// Sorts record indexes instead of values, so that both files come out in one order. The stable
// sort keeps equal values in record order: 30, 10, 30 gives the values 10, 30, 30 and the records
// 2, 1, 3.
RangeFiles WriteRangeFiles(const std::vector<uint32_t>& valueOfRecord) {
  std::vector<uint32_t> order(valueOfRecord.size());
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return valueOfRecord[a] < valueOfRecord[b]; });
  RangeFiles f;
  for (uint32_t i : order) {
    AppendSingle(f.values, static_cast<double>(valueOfRecord[i]));
    AppendWord(f.records, static_cast<uint16_t>(i + 1));
  }
  return f;
}

Bytes WriteOrderKeys(const std::vector<std::string>& keyOfRecord, bool numeric) {
  // Ranks among the distinct keys, from 1; numeric keys are compared as
  // numbers (empty = 0), converted once.
  auto ranks = [](const auto& keys) {
    // The sorted copy without duplicates gives the ranks; the keys themselves keep their record
    // order, in which the ranks are written.
    auto distinct = keys;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    Bytes out;
    out.reserve(2 * keys.size());
    for (const auto& k : keys) {
      auto it = std::lower_bound(distinct.begin(), distinct.end(), k);
      AppendWord(out, static_cast<uint16_t>(it - distinct.begin() + 1));
    }
    return out;
  };
  if (!numeric) return ranks(keyOfRecord);
  std::vector<unsigned long> values;
  values.reserve(keyOfRecord.size());
  // The keys "10", "9" and "" become 10, 9, 0 and get ranks 3, 2, 1; compared as text they would
  // get 2, 3, 1. std::stoul throws on a key that does not begin with a number, so a numeric key
  // must be digits or empty.
  for (const auto& k : keyOfRecord) values.push_back(k.empty() ? 0 : std::stoul(k));
  return ranks(values);
}

// No separators are written, so line i (from 0) starts at byte i * length. With length 5, "abc"
// gets two blanks and "abcdefg" is cut to "abcde".
Bytes FixedRecords(const std::vector<std::string>& lines, int length) {
  Bytes out;
  for (const auto& l : lines) {
    std::string s = l.substr(0, static_cast<size_t>(length));
    s.resize(static_cast<size_t>(length), ' ');
    out += s;
  }
  return out;
}

}  // namespace seeker::tools
