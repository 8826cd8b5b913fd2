// Set list files: the exact bytes written, reading back, the refusal of
// damaged files, and saves that never destroy the file they replace.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>

#include "frame/globals.h"
#include "platform/drives.h"
#include "platform/failure.h"
#include "sets/hitstore.h"
#include "sets/setfile.h"
#include "sets/setnames.h"

#include "tests/scratch.h"

namespace seeker {
namespace {

namespace fs = std::filesystem;

// Checks the set list file code against a small known list, as bytes and as the tables it fills.
// Each test gets a scratch directory mapped as drive T:, an open name file on N: and an empty hit
// store; AddSet and MakeThreeSets fill the store, CurrentSetList takes it out as a SetList, and
// WriteSetListFile puts that on disk. Reading goes the other way in two steps: ReadSetListFile
// fills a separate SetList, and InstallSetList makes it the current one. Damage the reader
// recognises comes back as a LoadStatus, while files that cannot be opened raise a Failure.
constexpr long kDatabaseRecords = 65535;

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Expects CR LF after each line, the last one included, and drops the pairs; JoinLines puts them
// back, so splitting and joining unchanged lines gives the same bytes.
std::vector<std::string> SplitLines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find("\r\n", start);
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

class SetFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("seeker-setfile-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "names");
    SetDrive('T', dir_);
    SetDrive('N', dir_ / "names");
    // The name file lies in its own subdirectory, so FilesInDirectory, which does not descend,
    // lists only what a test puts beside it.
    OpenSetNameFile("N:DIRDAT.406");
    setTable.Allocate(0);
    ResetHitStore();
  }
  void TearDown() override {
    CloseSetNameFile();
    ResetHitStore();
    ResetDrives();
    // A test may have left the directory without write permission, and remove_all could then not
    // empty it.
    fs::permissions(dir_, fs::perms::owner_all);
    fs::remove_all(dir_);
  }

  void AddSet(const std::vector<RecordNumber>& records, const std::string& name) {
    // Hit positions count from 1 and hitsUsed is the last one taken, so with hitsUsed at 2 the new
    // records go to 3, 4 and on. AppendSet then makes a set of them and returns its number, which
    // the name is filed under.
    for (size_t i = 0; i < records.size(); ++i) SetHitAt(hitsUsed + 1 + static_cast<int>(i), records[i]);
    int k = AppendSet(static_cast<int>(records.size()));
    WriteSetName(k, name);
  }

  // The three sets of the fixture: 2 hits, a set deleted from 4 hits, 5 hits.
  void MakeThreeSets() {
    AddSet({4, 9}, "NAME: STEEL");
    AddSet({1, 2, 5, 6}, "CITY: BOSTON");
    AddSet({3, 7, 100, 32767, 40000}, "COMBINE: 1 OR 2");
    // Taking out the four records of set 2 moves set 3 up, so its hits start at 3 instead of 7.
    // The size stays behind as -4: the minus sign marks the set as deleted and the 4 still tells
    // how many hits it had.
    RemoveSetRecords(2);
    setTable.SetSize(2, -4);
  }

  void WriteFile(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }

  std::vector<std::string> FilesInDirectory() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_))
      if (e.is_regular_file()) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  static std::string Fixture() { return ReadBytes(fs::path(SEEKER_TEST_DATA) / "sets" / "three_sets.stl"); }

  fs::path dir_;
};

TEST_F(SetFileTest, ThreeSetsAreWrittenByteForByte) {
  MakeThreeSets();
  EXPECT_EQ(WriteSetListFile("T:MYSETS.STL", "DIRDAT", CurrentSetList()), SaveResult::Saved);
  EXPECT_EQ(ReadBytes(dir_ / "MYSETS.STL"), Fixture());
}

TEST_F(SetFileTest, NumbersHaveALeadingAndATrailingBlank) {
  EXPECT_EQ(SetListNumber(0), " 0 ");
  EXPECT_EQ(SetListNumber(11), " 11 ");
  // Records above 32767 are written as signed 16-bit numbers: 40000 - 65536 = -25536. The minus
  // sign takes the place of the leading blank.
  EXPECT_EQ(SetListNumber(-25536), "-25536 ");
}

TEST_F(SetFileTest, LoadingTheExampleReplacesTheStore) {
  AddSet({50, 60, 70}, "OLD SET");
  WriteFile("THREE.STL", Fixture());
  SetList list;
  ASSERT_EQ(ReadSetListFile("T:THREE.STL", "DIRDAT", kDatabaseRecords, list), LoadStatus::Loaded);
  // Reading alone changes nothing in the store; this call replaces it.
  InstallSetList(list);
  EXPECT_EQ(setCount, 3);
  EXPECT_EQ(hitsUsed, 7);
  EXPECT_FALSE(cutShort);
  EXPECT_EQ(setTable.start(1), 1);
  EXPECT_EQ(setTable.size(2), -4);
  // Set 1 fills positions 1 and 2 and set 2 holds nothing, so set 3 begins at 3. Start 4 belongs
  // to no set: it is the first free position, 3 + 5 = 8.
  EXPECT_EQ(setTable.start(3), 3);
  EXPECT_EQ(setTable.start(4), 8);
  EXPECT_EQ(HitAt(7), 40000);  // written as -25536
  EXPECT_EQ(HitAt(1), 4);
  EXPECT_EQ(ReadSetName(1), "NAME: STEEL");
  EXPECT_EQ(ReadSetName(3), "COMBINE: 1 OR 2");
  EXPECT_EQ(LastSetWithHits(), 3);
}

// Names are written between double quotes, so a comma in one ends nothing, while a double quote
// inside would end the name early and is written as an apostrophe.
TEST_F(SetFileTest, NamesWithCommasRoundTripAndDoubleQuotesBecomeApostrophes) {
  AddSet({1, 40000, 65535}, "SMITH, JONES AND CO.");
  AddSet({2}, "THE \"BEST\" FIRMS");
  WriteSetListFile("T:NAMES.STL", "DIRDAT", CurrentSetList());
  SetList list;
  ASSERT_EQ(ReadSetListFile("T:NAMES.STL", "DIRDAT", kDatabaseRecords, list), LoadStatus::Loaded);
  EXPECT_EQ(list.names, (std::vector<std::string>{"SMITH, JONES AND CO.", "THE 'BEST' FIRMS"}));
  EXPECT_EQ(list.records, (std::vector<RecordNumber>{1, 40000, 65535, 2}));
  // Record 65535 as a signed 16-bit number: 65535 - 65536 = -1.
  EXPECT_NE(ReadBytes(dir_ / "NAMES.STL").find("\r\n-1 \r\n"), std::string::npos);
}

TEST_F(SetFileTest, AFullHitListLoadsAsCutShort) {
  SetList full;
  full.sizes = {32000};
  full.nextStarts = {32001};
  full.names = {"EVERYTHING"};
  for (int i = 1; i <= 32000; ++i) full.records.push_back(static_cast<RecordNumber>(i));
  WriteSetListFile("T:FULL.STL", "DIRDAT", full);
  SetList list;
  ASSERT_EQ(ReadSetListFile("T:FULL.STL", "DIRDAT", kDatabaseRecords, list), LoadStatus::Loaded);
  InstallSetList(list);
  // Installing a list that leaves no free position sets cutShort; the seven hits of the example
  // left it false.
  EXPECT_TRUE(cutShort);
  EXPECT_EQ(FreeCapacity(), 0);
}

// One way to spoil the fixture: change edits a copy of its lines, and expected is the status the
// reader must give. records is the database size passed to the load; one case lowers it to 32767,
// so that record 40000 lies beyond it in an undamaged file.
struct DamageCase {
  const char* what;
  std::function<void(std::vector<std::string>&)> change;
  LoadStatus expected;
  long records = kDatabaseRecords;
};

// Starts are checked by counting: set 1 begins at 1 and has 2 hits, so its next start must be 3
// and a 4 there disagrees; a deleted set adds 0, so the start after set 2 must still be 3. Records
// must rise within a set as unsigned numbers: with the last two swapped the text reads -25536,
// 32767, which rises only when taken as signed. The order starts afresh with each set, as 9 in set
// 1 is followed by 3 in set 3.
TEST_F(SetFileTest, DamagedFilesAreRefusedAndTheCurrentListStays) {
  // Fixture lines: 0 header, 1 used, 2 eleven, 3-5 set 1, 6-8 set 2,
  // 9-11 set 3, 12-18 the seven hits.
  const std::vector<DamageCase> cases = {
      {"another database", [](auto& l) { l[0] = "!@#OTHER 3 "; }, LoadStatus::NotASetList},
      {"a longer base name", [](auto& l) { l[0] = "!@#DIRDATX 3 "; }, LoadStatus::NotASetList},
      {"not a set list", [](auto& l) { l = {"COMPANY,CITY", "A,B"}; }, LoadStatus::NotASetList},
      {"empty file", [](auto& l) { l.clear(); }, LoadStatus::NotASetList},
      {"set count above 250", [](auto& l) { l[0] = "!@#DIRDAT 251 "; }, LoadStatus::TooManySets},
      {"used count above 32000", [](auto& l) { l[1] = " 32001 "; }, LoadStatus::TooManyHits},
      {"start disagrees with size", [](auto& l) { l[5] = " 4 "; }, LoadStatus::StartsDisagree},
      {"deleted set holding hits", [](auto& l) { l[8] = " 5 "; }, LoadStatus::StartsDisagree},
      {"used count disagrees", [](auto& l) { l[1] = " 6 "; }, LoadStatus::StartsDisagree},
      // Starts no long can be subtracted from: they disagree, whatever the sizes.
      {"start at the least long", [](auto& l) { l[5] = " -9223372036854775808 "; }, LoadStatus::StartsDisagree},
      {"last start at the least long", [](auto& l) { l[11] = " -9223372036854775808 "; },
       LoadStatus::StartsDisagree},
      {"record 0", [](auto& l) { l[12] = " 0 "; }, LoadStatus::RecordOutOfRange},
      {"record beyond the database", [](auto&) {}, LoadStatus::RecordOutOfRange, 32767},
      {"set out of order", [](auto& l) { std::swap(l[14], l[15]); }, LoadStatus::NotAscending},
      {"repeated record", [](auto& l) { l[16] = " 7 "; }, LoadStatus::NotAscending},
      {"unsigned order across 32767", [](auto& l) { std::swap(l[17], l[18]); }, LoadStatus::NotAscending},
      {"file cut short", [](auto& l) { l.pop_back(); }, LoadStatus::Unreadable},
      {"text where a size belongs", [](auto& l) { l[3] = " TWO "; }, LoadStatus::Unreadable},
      {"record beyond 16 bits", [](auto& l) { l[13] = " 70000 "; }, LoadStatus::Unreadable},
      {"missing set count", [](auto& l) { l[0] = "!@#DIRDAT "; }, LoadStatus::Unreadable},
      // Lines longer than the longest of their kind: a name of 256
      // characters between its quotes, a number padded past 32 characters,
      // a first line longer than "!@#", the base name and a number.
      {"name line too long", [](auto& l) { l[4] = "\"" + std::string(256, 'N') + "\""; }, LoadStatus::Unreadable},
      {"number line too long", [](auto& l) { l[3] = std::string(31, ' ') + "2 "; }, LoadStatus::Unreadable},
      {"first line too long", [](auto& l) { l[0] = "!@#DIRDAT" + std::string(31, ' ') + "3 "; },
       LoadStatus::NotASetList},
  };
  AddSet({50, 60, 70}, "OLD SET");
  AddSet({80}, "OTHER OLD SET");
  const SetList before = CurrentSetList();
  const std::vector<std::string> good = SplitLines(Fixture());
  // The changes index lines up to 18, so a fixture of another length has to stop the test here.
  ASSERT_EQ(good.size(), 19u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> lines = good;
    c.change(lines);
    WriteFile("BAD.STL", JoinLines(lines));
    SetList list;
    EXPECT_EQ(ReadSetListFile("T:BAD.STL", "DIRDAT", c.records, list), c.expected);
    SetList now = CurrentSetList();
    EXPECT_EQ(now.sizes, before.sizes);
    EXPECT_EQ(now.nextStarts, before.nextStarts);
    EXPECT_EQ(now.names, before.names);
    EXPECT_EQ(now.records, before.records);
  }
  EXPECT_EQ(LoadStatusText(LoadStatus::NotASetList), "is not a Set List saved by this program.");
}

// The longest lines of each kind load: a name of 255 characters, a number
// line of 32, a first line of "!@#", the base name and 32 more.
TEST_F(SetFileTest, LinesOfTheLongestLengthLoad) {
  std::vector<std::string> lines = SplitLines(Fixture());
  const std::string name(255, 'N');
  lines[4] = "\"" + name + "\"";
  // 30 blanks, the digit and the closing blank make 32 characters; one blank more is refused as
  // Unreadable above.
  lines[3] = std::string(30, ' ') + "2 ";
  lines[0] = "!@#DIRDAT" + std::string(30, ' ') + "3 ";
  WriteFile("LONG.STL", JoinLines(lines));
  SetList list;
  ASSERT_EQ(ReadSetListFile("T:LONG.STL", "DIRDAT", kDatabaseRecords, list), LoadStatus::Loaded);
  EXPECT_EQ(list.names.at(0), name);
  EXPECT_EQ(list.sizes.at(0), 2);
}

// Only regular files are set lists: a named pipe, a device and a directory
// are refused at once with the access error, on loading and on saving, and
// stay as they were; a link to a regular file loads.
TEST_F(SetFileTest, OnlyRegularFilesAreReadOrReplaced) {
  const int location = currentLocation;
  currentLocation = kLocMainLoop;  // set lists are loaded and saved from the main loop
  // Opening a pipe that nobody writes to can wait for ever, and reading /dev/zero never comes to
  // an end, so a missing type check could show as a test that hangs.
  ASSERT_EQ(::mkfifo((dir_ / "PIPE.STL").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", dir_ / "ZERO.STL");
  fs::create_directory(dir_ / "DIR.STL");
  WriteFile("REAL.STL", Fixture());
  fs::create_symlink(dir_ / "REAL.STL", dir_ / "LINK.STL");
  MakeThreeSets();
  const SetList list = CurrentSetList();
  for (const char* name : {"T:PIPE.STL", "T:ZERO.STL", "T:DIR.STL"}) {
    for (bool save : {false, true}) {
      SCOPED_TRACE(std::string(name) + (save ? " saved" : " loaded"));
      // Stays 0 when nothing is raised, so a refusal by status alone fails as well.
      int error = 0;
      try {
        SetList read;
        if (save) WriteSetListFile(name, "DIRDAT", list);
        else ReadSetListFile(name, "DIRDAT", kDatabaseRecords, read);
      } catch (const Failure& f) {
        error = f.error;
      }
      EXPECT_EQ(error, kErrAccess);
    }
  }
  EXPECT_EQ(fs::status(dir_ / "PIPE.STL").type(), fs::file_type::fifo);
  EXPECT_EQ(fs::read_symlink(dir_ / "ZERO.STL"), "/dev/zero");
  EXPECT_TRUE(fs::is_directory(dir_ / "DIR.STL"));
  // Links are followed here: LINK.STL counts as a regular file, while ZERO.STL, which leads to a
  // device, does not. Any further name would be a file left behind by a refused save.
  EXPECT_EQ(FilesInDirectory(), (std::vector<std::string>{"LINK.STL", "REAL.STL"}));
  SetList read;
  EXPECT_EQ(ReadSetListFile("T:LINK.STL", "DIRDAT", kDatabaseRecords, read), LoadStatus::Loaded);
  // A save through the link replaces the file it names and keeps the link.
  WriteSetListFile("T:LINK.STL", "DIRDAT", list);
  EXPECT_TRUE(fs::is_symlink(dir_ / "LINK.STL"));
  // The list saved holds the same three sets as the fixture, so the same bytes are expected.
  EXPECT_EQ(ReadBytes(dir_ / "REAL.STL"), Fixture());
  currentLocation = location;
}

TEST_F(SetFileTest, AMissingFileRaisesFileNotFound) {
  SetList list;
  try {
    ReadSetListFile("T:NOSUCH.STL", "DIRDAT", kDatabaseRecords, list);
    FAIL() << "no failure raised";
  } catch (const Failure& f) {
    EXPECT_EQ(f.error, kErrFileNotFound);
  }
}

// A name in a directory that does not exist is a path not found, whether
// the file is read or written; a missing file in an existing directory is a
// file not found.
TEST_F(SetFileTest, OpeningFailuresTellAMissingDirectoryFromAMissingFile) {
  MakeThreeSets();
  const SetList list = CurrentSetList();
  struct Case {
    const char* name;
    bool save;
    int error;
  };
  for (const Case& c : {Case{"T:NOSUCH.STL", false, kErrFileNotFound}, Case{"T:\\NODIR\\X.STL", false, kErrPathNotFound},
                        Case{"T:\\NODIR\\X.STL", true, kErrPathNotFound},
                        Case{"T:\\NAMES\\NODIR\\X.STL", true, kErrPathNotFound}}) {
    SCOPED_TRACE(std::string(c.name) + (c.save ? " saved" : " loaded"));
    try {
      SetList read;
      if (c.save) WriteSetListFile(c.name, "DIRDAT", list, [] { return false; });
      else ReadSetListFile(c.name, "DIRDAT", kDatabaseRecords, read);
      ADD_FAILURE() << "no failure raised";
    } catch (const Failure& f) {
      EXPECT_EQ(f.error, c.error);
    }
  }
}

TEST_F(SetFileTest, ACancelledSaveLeavesTheEarlierFileAndNoFileOfItsOwn) {
  MakeThreeSets();
  const SetList list = CurrentSetList();
  // Cancelled after the first set, and after the fourth record line.
  for (int pollsBeforeCancel : {1, 7}) {
    SCOPED_TRACE(pollsBeforeCancel);
    WriteFile("MYSETS.STL", "EARLIER SET LIST");
    int polls = 0;
    // The save polls once for each set and then once for each record, so with three sets poll 7 is
    // the one after record 4.
    auto cancel = [&] { return ++polls >= pollsBeforeCancel; };
    EXPECT_EQ(WriteSetListFile("T:MYSETS.STL", "DIRDAT", list, cancel), SaveResult::Cancelled);
    EXPECT_EQ(polls, pollsBeforeCancel);
    EXPECT_EQ(ReadBytes(dir_ / "MYSETS.STL"), "EARLIER SET LIST");
    EXPECT_EQ(FilesInDirectory(), (std::vector<std::string>{"MYSETS.STL"}));
  }
  // With no earlier file to keep, a cancelled save must leave no file at all.
  fs::remove(dir_ / "MYSETS.STL");
  EXPECT_EQ(WriteSetListFile("T:MYSETS.STL", "DIRDAT", list, [] { return true; }), SaveResult::Cancelled);
  EXPECT_TRUE(FilesInDirectory().empty());
}

TEST_F(SetFileTest, TheSavePollsAfterEachSetAndEachRecord) {
  MakeThreeSets();
  int polls = 0;
  WriteSetListFile("T:MYSETS.STL", "DIRDAT", CurrentSetList(), [&] { return ++polls < 0; });
  // Three sets, the deleted one included, and seven hits.
  EXPECT_EQ(polls, 3 + 7);
}

TEST_F(SetFileTest, ASaveIntoAReadOnlyDirectoryRaisesAndKeepsTheEarlierFile) {
  MakeThreeSets();
  WriteFile("MYSETS.STL", "EARLIER SET LIST");
  const SetList list = CurrentSetList();
  int error = 0;
  bool ran = testing::WithoutWriteRights(dir_, [&] {
    try {
      WriteSetListFile("T:MYSETS.STL", "DIRDAT", list);
    } catch (const Failure& f) {
      error = f.error;
    }
  });
  if (!ran) GTEST_SKIP() << "the directory could not be made read-only";
  EXPECT_EQ(error, kErrAccess);
  EXPECT_EQ(ReadBytes(dir_ / "MYSETS.STL"), "EARLIER SET LIST");
  // No half-written file may stay beside the earlier one.
  EXPECT_EQ(FilesInDirectory(), (std::vector<std::string>{"MYSETS.STL"}));
}

}  // namespace
}  // namespace seeker
