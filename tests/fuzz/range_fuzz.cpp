// Fuzz target: the range files readers and the range search over them: a
// fuzzed value file and record-number file of a range field of the tiny
// database, searched with bounds taken from the input, alone and within a
// search set. The input is two bytes of bound digits (lower, upper), two
// bytes of value count (low byte first; 0 for the database's records, as the
// program passes), then the value file, then the record-number file (see
// SplitInput). A file shorter than its layout is refused as a damaged
// database file (error 111); any other escape is a fault.
#include <cstddef>
#include <cstdint>
#include <string>

#include "database/dictionary.h"
#include "frame/globals.h"
#include "options/settings.h"
#include "platform/drives.h"
#include "platform/failure.h"
#include "search/rangesearch.h"
#include "search/searchstore.h"
#include "sets/hitstore.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// A bound of up to `width` digits from one input byte: its value spread
// over the digits, so that small and large bounds both occur.
std::string Bound(uint8_t b, int width) {
  if (b == 0) return "";
  std::string digits = std::to_string(static_cast<unsigned long long>(b) * 39062500ULL);
  return digits.substr(0, static_cast<size_t>(1 + b % width));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace seeker;
  fuzz::TinyDatabase();
  if (size < 4) return 0;
  const uint8_t lower = data[0], upper = data[1];
  long count = data[2] | (data[3] << 8);
  if (count == 0) count = RecordCount();
  auto parts = fuzz::SplitInput(fuzz::AsText(data + 4, size - 4), 2);
  // Field 6 (ZIP codes): its value and record-number files.
  RangeFiles files = RangeFilesOf(6);
  fuzz::WriteFile(ResolveDosName(files.valueFile), parts[0]);
  fuzz::WriteFile(ResolveDosName(files.recordFile), parts[1]);
  fuzz::FreshStore();

  for (int pass = 0; pass < 2; ++pass) {
    try {
      RangeOutcome out = RunRangeSearch(files, count, "ZIP", Bound(lower, files.width),
                                        Bound(upper, files.width));
      if (SetSizeOf(out.set) < 0 || hitsUsed > hitCapacity) __builtin_trap();
      // The second pass runs within the set the first made.
      searchSetNumber = out.set;
    } catch (const Failure& failure) {
      if (failure.error != kErrShortDatabaseFile) __builtin_trap();
      return 0;
    }
  }
  return 0;
}
