// Injected failures of file operations: which operation fails, with which
// error number, on which files, and what a bad setting says.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "platform/drives.h"
#include "platform/failure.h"
#include "platform/faults.h"
#include "platform/filescope.h"
#include "platform/textinput.h"
#include "platform/textoutput.h"
#include "tests/scratch.h"

namespace fs = std::filesystem;

namespace seeker {
namespace {

class Faults : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("seeker-faults-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    seeker::testing::RemoveAtExit(dir_);
    SetDrive('C', dir_);
  }
  void TearDown() override {
    SetFaults("");
    ResetDrives();
  }
  static std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void Put(const std::string& name, const std::string& text) const {
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }
  static int ErrorOf(const std::function<void()>& f) {
    try {
      f();
    } catch (const Failure& e) {
      return e.error;
    }
    return 0;
  }
  static void Replace(const std::string& name, const std::string& text) {
    TextOutput out(name, TextOutput::Mode::Replace);
    out.WriteLine(text);
    out.Commit();
  }
  size_t Entries() const { return static_cast<size_t>(std::distance(fs::directory_iterator(dir_), {})); }
  fs::path dir_;
};

// Each step of a replacing save fails on its own, with the error number of
// its errno; the earlier file stays and no temporary file is left.
TEST_F(Faults, EachStepOfAReplaceFailsWithItsNumber) {
  struct Case {
    const char* setting;
    int error;
  };
  const Case cases[] = {
      {"open:1:EACCES", kErrAccess},        {"write:1:ENOSPC:*.STL", kErrDiskFull},
      {"fsync:1:EIO", kErrDiskNotReady},    {"close:1:EDQUOT:sets.stl", kErrDiskFull},
      {"rename:1:EROFS:S?TS.*", kErrAccess}, {"write:1:ENOENT", kErrFileNotFound},
  };
  for (const Case& c : cases) {
    Put("SETS.STL", "EARLIER");
    ASSERT_EQ(SetFaults(c.setting), "");
    EXPECT_EQ(ErrorOf([] { Replace("C:SETS.STL", "NEW"); }), c.error) << c.setting;
    EXPECT_EQ(Slurp(dir_ / "SETS.STL"), "EARLIER") << c.setting;
    EXPECT_EQ(Entries(), 1u) << c.setting;
    // Only the chosen operation fails: the same save goes through next time.
    EXPECT_EQ(ErrorOf([] { Replace("C:SETS.STL", "NEW"); }), 0) << c.setting;
    EXPECT_EQ(Slurp(dir_ / "SETS.STL"), "NEW\r\n") << c.setting;
  }
}

// N counts the operations of the kind on matching files only; other files
// and other kinds do not move the count.
TEST_F(Faults, TheCountIsOfMatchingOperations) {
  Put("A.TXT", "a");
  Put("B.STL", "b");
  ASSERT_EQ(SetFaults("open:2:EMFILE:*.stl"), "");
  auto open = [](const char* name) { return ErrorOf([name] { TextInput in(name); }); };
  EXPECT_EQ(open("A.TXT"), 0);
  EXPECT_EQ(open("B.STL"), 0);
  EXPECT_EQ(open("A.TXT"), 0);
  EXPECT_EQ(open("b.stl"), kErrAccess);  // the second open of a set list
  EXPECT_EQ(open("B.STL"), 0);           // once only
}

TEST_F(Faults, AFailedReadRaisesItsNumber) {
  Put("LINES.TXT", "ONE\r\nTWO\r\n");
  ASSERT_EQ(SetFaults("read:1:EIO:LINES.TXT"), "");
  EXPECT_EQ(ErrorOf([] {
              TextInput in("LINES.TXT");
              std::string line;
              in.ReadLine(line, 80);
            }),
            kErrDiskNotReady);
  ASSERT_EQ(SetFaults("read:1:EIO"), "");
  char buf[3] = {};
  EXPECT_EQ(ReadBlock("LINES.TXT", 0, buf, 3), 0u);  // the first read of any file
  EXPECT_EQ(ReadBlock("LINES.TXT", 0, buf, 3), 3u);
}

TEST_F(Faults, ABadSettingIsExplainedAndSetsNothing) {
  ASSERT_EQ(SetFaults("open:1:EACCES"), "");
  for (const char* bad : {"open:1", "seek:1:EIO", "open:0:EIO", "open:x:EIO", "open:1:EBOGUS", "open:1:EIO:",
                          "write:1:ENOSPC,open"}) {
    EXPECT_NE(SetFaults(bad), "") << bad;
  }
  // The earlier setting stays in force.
  Put("A.TXT", "a");
  EXPECT_EQ(ErrorOf([] { TextInput in("A.TXT"); }), kErrAccess);
}

}  // namespace
}  // namespace seeker
