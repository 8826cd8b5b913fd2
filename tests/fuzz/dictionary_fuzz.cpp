// Fuzz target: the dictionary reader and the lookups over what it built.
// A Failure is the reader refusing the input; anything else is a fault.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "database/dictionary.h"
#include "database/dictionary_reader.h"
#include "platform/failure.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace seeker;
  try {
    dictionary = ParseDictionary(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const Failure&) {
    return 0;
  }
  databaseLocation = "C:";
  for (int f = -1; f <= dictionary.fieldCount() + 2 && f < 64; ++f) {
    (void)FieldName(f);
    (void)EntryTypeOf(f);
    (void)SectionOfField(f);
    for (int v = 0; v <= ValueCount(f) + 1 && v < 64; ++v) (void)ValueText(f, v);
  }
  for (int k = -1; k <= 12; ++k) (void)KeyMenu(k);
  for (int m = -1; m <= 17; ++m) {
    (void)MenuKey(m);
    (void)MenuGeometryOf(m);
    (void)HelpTopicStart(m);
  }
  for (int i = -1; i <= dictionary.fileCount() + 1 && i < 64; ++i) {
    (void)LocationDigit(i);
    (void)DatabaseFileName(i);
    (void)RecordLengthOf(i);
  }
  (void)FindHint(61, 76);
  return 0;
}
