// Test fixture for the real program on a small sample database: built once
// per test suite, copied to a fresh drive C: for every test with the set
// list FIVE.STL beside it; runs through RunSeeker, or as a child process of
// the test's own when the test must signal it or know its PID.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/run_seeker.h"

namespace seeker::testing {

// The first screen and the two title screens, then the Sets menu.
inline const std::string kToSetsMenu = "<Enter><Idle 2><Enter><Enter><F5>";

// Keys that choose item n of the Sets menu.
inline std::string SetsItem(int n) { return Item(n); }

inline std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class SampleDrive : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    namespace fs = std::filesystem;
    database_ = fs::temp_directory_path() / ("seeker-sample-db-" + std::to_string(::getpid()));
    built_ = BuildSmallSample(database_);
  }
  static void TearDownTestSuite() { std::filesystem::remove_all(database_); }

  void SetUp() override {
    namespace fs = std::filesystem;
    if (!built_) FAIL() << "the builder could not build the sample database";
    drive_ = fs::temp_directory_path() / ("seeker-sample-c-" + std::to_string(::getpid()) + "-" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(drive_);
    fs::copy(database_, drive_);
    RemoveAtExit(drive_);
    fs::copy_file(fs::path(SEEKER_TEST_DATA) / "stl" / "FIVE.STL", drive_ / "FIVE.STL");
  }

  // A run from the first screen: the Sets menu opens, then `keys`.
  seeker::testing::Run Seeker(const std::string& name, const std::string& keys, const std::string& env = "") const {
    return RunSeeker(name, kToSetsMenu + keys, {"--drive", "C=" + drive_.string()}, env);
  }

  // The names on drive C: that are not the database's own.
  std::vector<std::string> Others() const { return NonDatabaseFiles(drive_); }

  // The temporary files of saves on drive C:.
  std::vector<std::string> Temporaries() const {
    std::vector<std::string> names;
    for (const auto& n : Others())
      if (n.find(".seeker-") != std::string::npos) names.push_back(n);
    return names;
  }

  // The program on `keys` (from the first screen) as a child of the test,
  // its output thrown away; `beforeStart` runs in the child first, with the
  // PID the program will have.
  pid_t Start(const std::string& keys, const std::function<void()>& beforeStart = {}) const {
    const std::filesystem::path dir = drive_.string() + "-run";
    std::filesystem::create_directories(dir);
    RemoveAtExit(dir);
    std::ofstream(dir / "script.keys", std::ios::binary | std::ios::trunc) << keys;
    const std::string drive = "C=" + drive_.string();
    const pid_t pid = ::fork();
    if (pid == 0) {
      if (::chdir(dir.c_str()) != 0) ::_exit(126);
      if (beforeStart) beforeStart();
      const int null = ::open("/dev/null", O_RDWR);
      ::dup2(null, 0);
      ::dup2(null, 1);
      ::dup2(null, 2);
      ::execl(SEEKER_BINARY, SEEKER_BINARY, "--keys", "script.keys", "--screen", "last", "--drive", drive.c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    return pid;
  }

  static inline std::filesystem::path database_;
  static inline bool built_ = false;
  std::filesystem::path drive_;
};

}  // namespace seeker::testing
