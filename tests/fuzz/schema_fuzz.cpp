// Fuzz target: the builder's schema reader. A BuildError is a refused
// schema, with a message; any other exception or fault is a finding.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/fuzz_support.h"
#include "tools/build_error.h"
#include "tools/schema.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace seeker::tools;
  try {
    Schema schema = ParseSchema(seeker::fuzz::AsText(data, size), "fuzz.json");
    if (schema.searchFields.empty() && schema.recordFields.empty()) return 0;
  } catch (const BuildError&) {
  }
  return 0;
}
