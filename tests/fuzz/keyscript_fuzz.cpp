// Fuzz target: the key script parser. A ScriptError is a refused script;
// anything else is a fault, and so is an item the parser should have
// refused (a dump name that leaves the dump directory, a negative idle).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/keyscript.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace seeker;
  std::vector<ScriptItem> items;
  try {
    items = ParseKeyScript(fuzz::AsText(data, size));
  } catch (const ScriptError&) {
    return 0;
  }
  for (const ScriptItem& item : items) {
    if (item.kind == ScriptItem::Kind::Dump &&
        (item.name.empty() || item.name.find_first_of("/\\") != std::string::npos || item.name == "." ||
         item.name == ".."))
      __builtin_trap();
    if (item.kind == ScriptItem::Kind::Idle && item.idle < 0) __builtin_trap();
  }
  return 0;
}
