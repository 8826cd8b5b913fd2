// Fuzz target: the set list file reader. A fuzzed ".STL" file is read and
// checked against the tiny database; a list it accepts is installed in the
// store, taken back out, written and read again, and must come back the same.
// A Failure is a file that cannot be read; anything else is a fault.
#include <cstddef>
#include <cstdint>

#include "database/dictionary.h"
#include "platform/failure.h"
#include "sets/setfile.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// A name as a saved file gives it back: double quotes become apostrophes
// and line ends blanks, so that the name stays one item of its line.
std::vector<std::string> AsSaved(std::vector<std::string> names) {
  for (auto& name : names)
    for (char& c : name) {
      if (c == '"') c = '\'';
      if (c == '\r' || c == '\n') c = ' ';
    }
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace seeker;
  const auto& dir = fuzz::TinyDatabase();
  fuzz::WriteFile(dir / "FUZZ.STL", fuzz::AsText(data, size));
  fuzz::FreshStore();
  const std::string base = dictionary.auxiliaryBaseName;
  try {
    SetList list;
    LoadStatus status = ReadSetListFile("C:FUZZ.STL", base, RecordCount(), list);
    (void)LoadStatusText(status);
    if (status != LoadStatus::Loaded) return 0;
    InstallSetList(list);
    SetList installed = CurrentSetList();
    if (installed.sizes != list.sizes || installed.nextStarts != list.nextStarts || installed.records != list.records)
      __builtin_trap();
    WriteSetListFile("C:AGAIN.STL", base, installed);
    SetList again;
    if (ReadSetListFile("C:AGAIN.STL", base, RecordCount(), again) != LoadStatus::Loaded) __builtin_trap();
    if (again.sizes != list.sizes || again.nextStarts != list.nextStarts || again.records != list.records ||
        again.names != AsSaved(installed.names))
      __builtin_trap();
  } catch (const Failure&) {
  }
  return 0;
}
