// Fuzz target: the term index readers (LoadTermBlock, ReadTermEntry,
// ReadTermEntryByNumber) and the word lookup over them, on fuzzed term entry
// and term block files of the tiny database's index 1. The input is the
// entry file, then the block file (see SplitInput). A Failure is the reader
// refusing a damaged index; anything else is a fault.
#include <cstddef>
#include <cstdint>
#include <string>

#include "database/dictionary.h"
#include "database/termindex.h"
#include "platform/failure.h"
#include "search/termlookup.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace seeker;
  const auto& dir = fuzz::TinyDatabase();
  auto parts = fuzz::SplitInput(fuzz::AsText(data, size), 2);
  const TermIndexInfo& info = dictionary.termIndexes.at(1);
  fuzz::WriteFile(dir / info.entryFileName, parts[0]);
  fuzz::WriteFile(dir / info.blockFileName, parts[1]);
  ResetTermIndexes();  // buffers of their own, of the dictionary's sizes

  for (long e = 0; e <= info.entryCount + 1; ++e) {
    try {
      TermEntry entry = ReadTermEntryByNumber(1, e);
      if (entry.mask.size() != static_cast<size_t>(info.maskLength)) __builtin_trap();
      (void)EntryHasField(entry, 1);
    } catch (const Failure&) {
    }
  }
  // The lookup of typed words, whole and as prefixes, with their word lists.
  IndexTermSource source;
  for (const char* word : {"", "A", "STEEL", "ZZZZ", "\xFF"}) {
    for (bool prefix : {false, true}) {
      try {
        WordLookup lookup = LookUpWord(source, word, prefix, 3);
        WordList list = BuildWordList(source, lookup, word, prefix, 3);
        if (list.items.size() > static_cast<size_t>(kMaxWordList)) __builtin_trap();
      } catch (const Failure&) {
      }
    }
  }
  return 0;
}
