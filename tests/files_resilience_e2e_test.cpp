// Files in the real program under attack and failure: injected failures of
// a save, set lists that are devices, pipes or endless files, over-long
// dictionary lines, planted and stale temporary files, and a save ended by
// a signal.
#ifdef SEEKER_BUILDER

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/run_seeker.h"

namespace seeker::testing {
namespace {

namespace fs = std::filesystem;

// The first screen and the two title screens, then the Sets menu.
const std::string kToSetsMenu = "<Enter><Idle 2><Enter><Enter><F5>";

std::string Item(int n) {
  std::string keys = "<Home>";
  for (int i = 1; i < n; ++i) keys += "<Down>";
  return keys + "<Enter>";
}
const std::string kLoadFive = Item(10) + "Y<Enter>FIVE<Enter><Enter>";
std::string SaveAs(const std::string& name) { return Item(11) + name + "<Enter>"; }

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A small database built once; each test gets a copy of it as drive C:
// with the set list FIVE.STL beside it.
class FilesUnderAttack : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    database_ = fs::temp_directory_path() / ("seeker-attack-db-" + std::to_string(::getpid()));
    fs::remove_all(database_);
    const std::string cmd = Quote(SEEKER_BUILDER) + " --sample 300 --seed 1 --out " + Quote(database_.string()) +
                            " > /dev/null 2>&1";
    built_ = std::system(cmd.c_str()) == 0 && fs::exists(database_ / "DIRDAT.WJP");
  }
  static void TearDownTestSuite() { fs::remove_all(database_); }

  void SetUp() override {
    if (!built_) FAIL() << "the builder could not build the sample database";
    drive_ = fs::temp_directory_path() / ("seeker-attack-c-" + std::to_string(::getpid()) + "-" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(drive_);
    fs::copy(database_, drive_);
    RemoveAtExit(drive_);
    fs::copy_file(fs::path(SEEKER_TEST_DATA) / "stl" / "FIVE.STL", drive_ / "FIVE.STL");
  }

  seeker::testing::Run Seeker(const std::string& name, const std::string& keys, const std::string& env = "") const {
    return RunSeeker(name, kToSetsMenu + keys, {"--drive", "C=" + drive_.string()}, env);
  }

  // The names on drive C: that are not the database's own.
  std::vector<std::string> Others() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(drive_)) {
      const std::string n = e.path().filename().string();
      if (n.rfind("DIRDAT.", 0) != 0) names.push_back(n);
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  static fs::path database_;
  static bool built_;
  fs::path drive_;
};

fs::path FilesUnderAttack::database_;
bool FilesUnderAttack::built_ = false;

TEST_F(FilesUnderAttack, AnInjectedWriteFailureOfASetListIsADiskFull) {
  std::ofstream(drive_ / "MYSETS.STL", std::ios::binary) << "EARLIER";
  const seeker::testing::Run run = Seeker("fault-write", kLoadFive + SaveAs("MYSETS") + "Y<Enter><Dump error><Enter>",
                         "SEEKER_FAULTS=write:1:ENOSPC:*.STL");
  ASSERT_EQ(run.status, 0) << run.stderrText;
  const std::string error = run.screen("error").Dump();
  EXPECT_NE(error.find("DISK RELATED ERROR! 61 "), std::string::npos) << error;
  EXPECT_EQ(ReadAll(drive_ / "MYSETS.STL"), "EARLIER");
  EXPECT_EQ(Others(), (std::vector<std::string>{"FIVE.STL", "MYSETS.STL"}));
}

TEST_F(FilesUnderAttack, ABadFaultSettingStopsTheProgramWithAnExplanation) {
  const seeker::testing::Run run = Seeker("fault-bad", "", "SEEKER_FAULTS=write:1:ENOSPACE");
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.stderrText.find("SEEKER_FAULTS: \"write:1:ENOSPACE\""), std::string::npos) << run.stderrText;
}

}  // namespace
}  // namespace seeker::testing

#endif  // SEEKER_BUILDER
