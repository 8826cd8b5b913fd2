// What the fuzz targets share: a scratch directory per process (removed when
// the process ends), writing an input to a file there, cutting an input into
// the several files a reader takes, and a tiny database built and loaded once
// per process for the readers that need a dictionary around their file.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace seeker::fuzz {

inline const std::filesystem::path& ScratchDir() {
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("seeker-fuzz-" + std::to_string(::getpid()));
    std::filesystem::remove_all(d);
    std::filesystem::create_directories(d);
    static const std::filesystem::path removed = d;
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(removed, ec);
    });
    return d;
  }();
  return dir;
}

inline void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string_view AsText(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Cuts an input into `count` parts: every part but the last is preceded by
// its length in two bytes, low byte first, cut to what is left of the input.
// The corpus files are written in the same way (tests/fuzz/make_corpus.py).
inline std::vector<std::string_view> SplitInput(std::string_view input, int count) {
  std::vector<std::string_view> parts;
  for (int i = 0; i + 1 < count; ++i) {
    size_t n = 0;
    if (input.size() >= 2) {
      n = static_cast<uint8_t>(input[0]) | (static_cast<size_t>(static_cast<uint8_t>(input[1])) << 8);
      input.remove_prefix(2);
    } else {
      input = {};
    }
    n = std::min(n, input.size());
    parts.push_back(input.substr(0, n));
    input.remove_prefix(n);
  }
  parts.push_back(input);
  return parts;
}

// The tiny database: 40 generated companies of the bundled schema, built
// into the scratch directory at the first call, mapped as drive C: and
// loaded, with an empty key script as the backend (polls find no key), the
// set table allocated and the settings at their defaults. Returns the
// database directory.
const std::filesystem::path& TinyDatabase();

// The host path of database file n (of the dictionary's file list).
std::filesystem::path DatabaseFilePath(int file);

// Puts a file of the tiny database back as the builder wrote it.
void RestoreDatabaseFile(const std::string& name);

// A fresh search store: no sets, no hits, the entire database as the search
// set, the default search hooks.
void FreshStore();

}  // namespace seeker::fuzz
