// The set name file: 70-byte records of a name, the "@" marker and padding.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/drives.h"
#include "platform/randomfile.h"
#include "tests/scratch.h"
#include "sets/setnames.h"

namespace seeker {
namespace {

namespace fs = std::filesystem;

// Each test gets its own directory, named from the process id and the test name and mounted as
// drive T:. So "T:DIRDAT.406" in the tests and the raw bytes from FileBytes are the same file.
class SetNameFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("seeker-setnames-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    SetDrive('T', dir_);
  }
  void TearDown() override {
    // The open name file and the drive table outlive a test, so both are reset before the
    // directory they point into is deleted.
    CloseSetNameFile();
    ResetDrives();
    fs::remove_all(dir_);
  }
  std::string FileBytes() {
    std::ifstream in(dir_ / "DIRDAT.406", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  fs::path dir_;
};

TEST_F(SetNameFileTest, RecordsHoldTheNameTheMarkerAndPadding) {
  RandomFile file("T:DIRDAT.406", 70, true);
  WriteSetName(file, 2, "NAME: STEEL");
  std::string bytes = FileBytes();
  // Writing record 2 first extends the new file to 2 * 70 bytes, leaving record 1 as a gap.
  ASSERT_EQ(bytes.size(), 140u);
  // 11 characters of name, 1 marker and 58 spaces make up the 70 bytes.
  EXPECT_EQ(bytes.substr(70), "NAME: STEEL@" + std::string(58, ' '));
  EXPECT_EQ(ReadSetName(file, 2), "NAME: STEEL");
  EXPECT_EQ(ReadSetName(file, 1), "");  // never written
  // Record numbers below 1 give a single space, unlike the empty string of an unwritten record.
  EXPECT_EQ(ReadSetName(file, 0), " ");
  EXPECT_EQ(ReadSetName(file, -3), " ");
}

TEST_F(SetNameFileTest, LongNamesAreCutTo69AndOverwritesReplaceTheRecord) {
  RandomFile file("T:DIRDAT.406", 70, true);
  std::string name75(75, 'X');
  // Cycling letters make a shifted or wrongly placed cut visible, which a run of one letter would
  // hide.
  for (int i = 0; i < 75; ++i) name75[static_cast<size_t>(i)] = static_cast<char>('A' + i % 26);
  WriteSetName(file, 1, name75);
  EXPECT_EQ(ReadSetName(file, 1), name75.substr(0, 69));
  // 69 characters and the marker fill the record, leaving no room for padding.
  EXPECT_EQ(FileBytes(), name75.substr(0, 69) + "@");
  WriteSetName(file, 1, "SHORT");
  EXPECT_EQ(ReadSetName(file, 1), "SHORT");
}

TEST_F(SetNameFileTest, TheRunsFileAndTheMemoryFallbackFollowTheSameRules) {
  const std::string name75(75, 'N');
  // The pass with the file comes first; the second keeps its names in memory only, so the reopened
  // file below shows what the first pass stored.
  for (bool withFile : {true, false}) {
    SCOPED_TRACE(withFile);
    if (withFile) OpenSetNameFile("T:DIRDAT.406");
    EXPECT_EQ(SetNameFileOpen(), withFile);
    WriteSetName(3, name75);
    WriteSetName(4, "CITY: BOSTON");
    WriteSetName(0, "IGNORED");
    EXPECT_EQ(ReadSetName(3), name75.substr(0, 69));
    EXPECT_EQ(ReadSetName(4), "CITY: BOSTON");
    EXPECT_EQ(ReadSetName(0), " ");
    CloseSetNameFile();
  }
  // The file keeps the names after it is closed and opened again.
  RandomFile file("T:DIRDAT.406", 70);
  EXPECT_EQ(ReadSetName(file, 4), "CITY: BOSTON");
}

TEST_F(SetNameFileTest, TheNamesShownAreTheOnesGivenWhateverElseWritesTheFile) {
  OpenSetNameFile("T:DIRDAT.406");
  WriteSetName(1, "COUNTY: ERIE");
  {
    // A second handle overwrites record 1 while the run's file is open; the read below must still
    // give the run's own name.
    RandomFile other("T:DIRDAT.406", 70);
    WriteSetName(other, 1, "NAME OF ANOTHER RUN");
  }
  EXPECT_EQ(ReadSetName(1), "COUNTY: ERIE");
}

int timesTold = 0;
void CountTelling() { ++timesTold; }

TEST_F(SetNameFileTest, AFileThatCannotBeWrittenIsToldOnceAndTheNamesStayInMemory) {
  // 12 characters, the marker and 57 spaces: one whole record.
  const std::string earlier = "EARLIER NAME@" + std::string(57, ' ');
  struct Case {
    const char* name;
    bool opened;  // the file opened (read only); else start-up could not open it
  };
  for (const Case c : {Case{"read-only file", true}, Case{"no file", false}}) {
    SCOPED_TRACE(c.name);
    ClearSetNames();
    std::ofstream(dir_ / "DIRDAT.406", std::ios::binary) << earlier;
    timesTold = 0;
    setNameHooks.namesNotStored = CountTelling;
    const bool ran = testing::WithoutWriteRights(dir_, [&] {
      if (c.opened) {
        OpenSetNameFile("T:DIRDAT.406");
      } else {
        SetNameFileUnavailable();
      }
      WriteSetName(1, "COUNTY: ERIE");
      WriteSetName(2, "CITY: BOSTON");
      WriteSetName(1, "COUNTY: LAKE");
    });
    // Rights come back before the skip or a check can leave the loop, since the next case rewrites
    // the file and TearDown deletes the directory.
    fs::permissions(dir_, fs::perms::owner_all);
    ResetSetNameHooks();
    if (!ran) GTEST_SKIP() << "the right to write could not be taken away";
    // Three writes, one of them a rename of set 1, give a single notice.
    EXPECT_EQ(timesTold, 1);
    EXPECT_EQ(ReadSetName(1), "COUNTY: LAKE");
    EXPECT_EQ(ReadSetName(2), "CITY: BOSTON");
    EXPECT_EQ(FileBytes(), earlier);
    CloseSetNameFile();
  }
}

}  // namespace
}  // namespace seeker
