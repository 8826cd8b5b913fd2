// Fuzz target: the output-order key files reader. A fuzzed key file of one
// order replaces the tiny database's, and a set of fuzzed record numbers
// (any 16-bit values, as a damaged postings file may give) is sorted
// through it and read back in output order. The input is one byte choosing
// the order, the set's records (two bytes each, low byte first, at most
// 16000; see SplitInput), then the key file. A key file shorter than the set
// needs is refused as a damaged database file (error 111); any other escape
// is a fault.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "database/dictionary.h"
#include "frame/globals.h"
#include "output/order.h"
#include "platform/failure.h"
#include "search/searchstore.h"
#include "sets/hitstore.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace seeker;
  fuzz::TinyDatabase();
  if (size < 1) return 0;
  const int order = kOrderCompanyAlpha + data[0] % (kOrderCount - 1);
  auto parts = fuzz::SplitInput(fuzz::AsText(data + 1, size - 1), 2);
  fuzz::WriteFile(fuzz::DatabaseFilePath(dictionary.firstOrderFile + order - 2), parts[1]);

  std::vector<Record> records;
  for (size_t i = 0; i + 1 < parts[0].size() && records.size() < static_cast<size_t>(kMostSortable); i += 2)
    records.push_back(static_cast<Record>(static_cast<uint8_t>(parts[0][i]) |
                                          (static_cast<uint8_t>(parts[0][i + 1]) << 8)));
  fuzz::FreshStore();
  PutHits(1, records.data(), static_cast<int>(records.size()));
  const int set = AppendSearchSet(static_cast<int>(records.size()));

  int used = 0;
  try {
    used = SortSet(set, order);
  } catch (const Failure& failure) {
    if (failure.error != kErrShortDatabaseFile) __builtin_trap();
    return 0;
  }
  const bool sorted = used != kOrderZipCode;
  // Output order is a permutation of the set's positions.
  std::vector<Record> seen;
  for (int j = 0; j < static_cast<int>(records.size()); ++j) {
    if (sorted) {
      int position = OrderListEntry(j);
      if (position < 1 || position > static_cast<int>(records.size())) __builtin_trap();
    }
    seen.push_back(RecordAtOutput(set, j, sorted));
  }
  std::sort(seen.begin(), seen.end());
  std::sort(records.begin(), records.end());
  if (seen != records) __builtin_trap();
  return 0;
}
