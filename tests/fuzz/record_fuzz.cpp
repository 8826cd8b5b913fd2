// Fuzz target: ReadRecord and FieldText over fuzzed record files. The input
// is a count byte k, then k stored singles (the position file, at most 64
// values), then the record text file. A Failure is a refused record; anything
// else is a fault.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "database/dictionary.h"
#include "database/records.h"
#include "platform/drives.h"
#include "platform/failure.h"

namespace {

std::filesystem::path Scratch() {
  static std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("seeker-record-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    seeker::SetDrive('C', d);
    return d;
  }();
  return dir;
}

void Write(const std::filesystem::path& p, const uint8_t* data, size_t size) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace seeker;
  if (size < 1) return 0;
  size_t values = data[0] % 65;
  size_t positionBytes = std::min(size - 1, values * 4);
  auto dir = Scratch();
  Write(dir / "POS.DAT", data + 1, positionBytes);
  Write(dir / "TXT.DAT", data + 1 + positionBytes, size - 1 - positionBytes);
  dictionary = Dictionary{};
  dictionary.positionFileName = "POS.DAT";
  dictionary.textFileName = "TXT.DAT";
  dictionary.positionBlockSize = 16;
  dictionary.windowSize = 2100;
  databaseLocation = "C:";
  ResetRecordStore();
  for (uint32_t r = 0; r <= values; ++r) {
    try {
      std::string text = ReadRecord(r);
      for (int f = 0; f <= 8; ++f) {
        std::string_view field = FieldText(text, f);
        if (field.size() > text.size()) __builtin_trap();
      }
    } catch (const Failure&) {
    }
  }
  return 0;
}
