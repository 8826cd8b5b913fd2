// Test helpers for the file system: scratch directories removed when the
// test process ends (kept when a test failed, so that their screens and files
// can be looked at), and work done without the right to write a directory.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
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

// Runs `work` without the right to write into `dir`: as an ordinary user
// when the tests run with full rights. False when the right could not be
// taken away (the work did not run).
template <typename Work>
bool WithoutWriteRights(const std::filesystem::path& dir, Work work) {
  namespace fs = std::filesystem;
  fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                           fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  bool dropped = false;
  if (::geteuid() == 0) {
    if (::seteuid(65534) != 0) return false;
    dropped = true;
  }
  const bool blocked = ::faccessat(AT_FDCWD, dir.c_str(), W_OK, AT_EACCESS) != 0;
  if (blocked) work();
  if (dropped && ::seteuid(0) != 0) std::abort();
  return blocked;
}

}  // namespace seeker::testing
