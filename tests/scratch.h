// Test helper: scratch directories removed when the test process ends, and
// kept when a test failed so that their screens and files can be looked at.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>
#include <vector>

namespace seeker::testing {

inline void RemoveAtExit(const std::filesystem::path& dir) {
  struct Registry {
    std::vector<std::filesystem::path> dirs;
    ~Registry() {
      if (::testing::UnitTest::GetInstance()->Failed()) return;
      for (const auto& d : dirs) {
        std::error_code ec;
        std::filesystem::remove_all(d, ec);
      }
    }
  };
  static Registry registry;
  registry.dirs.push_back(dir);
}

}  // namespace seeker::testing
