// Fuzz target: the postings reader and the search run over it, on a fuzzed
// postings file in the tiny database: the section tables, the posting ranges
// and the chunked reads of every search field's first items into sets, alone
// and within a search set. A Failure is the reader refusing the file;
// anything else is a fault.
#include <cstddef>
#include <cstdint>
#include <string>

#include "database/dictionary.h"
#include "frame/globals.h"
#include "options/settings.h"
#include "platform/failure.h"
#include "search/postings.h"
#include "search/searchrun.h"
#include "search/searchstore.h"
#include "sets/hitstore.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace seeker;
  fuzz::TinyDatabase();
  fuzz::WriteFile(fuzz::DatabaseFilePath(dictionary.postingsFile), fuzz::AsText(data, size));
  fuzz::FreshStore();

  for (int field = 1; field <= dictionary.fieldCount(); ++field) {
    if (SectionOfField(field) == 0) continue;
    SearchRequest request;
    request.field = field;
    request.fieldName = "F";
    for (long t = 1; t <= 3; ++t) request.items.push_back({t, "T" + std::to_string(t), 0});
    request.oneWordEntry = true;
    try {
      SearchOutcome outcome = RunSearch(request);
      if (outcome.hits < 0 || hitsUsed > hitCapacity) __builtin_trap();
      // The next field's search runs within the first set made, when it has hits.
      if (outcome.itemsDone > 0 && SetSizeOf(outcome.firstSet) > 0) searchSetNumber = outcome.firstSet;
    } catch (const Failure&) {
    }
    if (setCount > 200) fuzz::FreshStore();
  }
  return 0;
}
