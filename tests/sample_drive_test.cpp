// Drive D: on an installed sample: the user's copy is made once, kept, and
// never used half made; a newer installed sample is told once, its marker
// never written through a link; what killed copies left is removed.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sample.h"
#include "tests/scratch.h"

namespace fs = std::filesystem;

namespace seeker {
namespace {

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void Write(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

constexpr auto kReadOnly = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                           fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;

// An installed sample of two files, read-only, and an empty data directory.
class SampleDrive : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("seeker-sample-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    sample_ = root_ / "share" / "seeker" / "sample";
    data_ = root_ / "data";
    fs::create_directories(sample_);
    fs::create_directories(data_);
    Write(sample_ / "DIRDAT.WJP", "dictionary 1");
    Write(sample_ / "DIRDAT.UN1", "notes");
    fs::permissions(sample_ / "DIRDAT.WJP", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::last_write_time(sample_ / "DIRDAT.WJP", fs::file_time_type::clock::now() - std::chrono::hours(48));
    fs::permissions(sample_, kReadOnly);
  }
  void TearDown() override {
    fs::permissions(sample_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(root_);
  }
  fs::path Copy() const { return data_ / "seeker" / "sample"; }
  // Replaces the installed dictionary with a newer one.
  void NewSample(const std::string& text) {
    fs::permissions(sample_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove(sample_ / "DIRDAT.WJP");
    Write(sample_ / "DIRDAT.WJP", text);
    fs::permissions(sample_, kReadOnly);
  }

  fs::path root_, sample_, data_;
};

TEST_F(SampleDrive, AWritableSampleIsUsedWhereItIs) {
  fs::permissions(sample_, fs::perms::owner_all, fs::perm_options::add);
  SampleChoice choice = ChooseSampleDrive(sample_, data_);
  EXPECT_EQ(choice.dir, sample_);
  EXPECT_TRUE(choice.notices.empty());
  EXPECT_FALSE(fs::exists(data_ / "seeker"));
}

TEST_F(SampleDrive, AReadOnlySampleIsCopiedOnceAndTheCopyIsKept) {
  SampleChoice first = ChooseSampleDrive(sample_, data_);
  EXPECT_EQ(first.dir, Copy());
  ASSERT_EQ(first.notices.size(), 1u);
  EXPECT_EQ(first.notices[0], "seeker: copied the read-only sample database to " + Copy().string() +
                                  "; drive D: is this copy");
  EXPECT_EQ(Read(Copy() / "DIRDAT.WJP"), "dictionary 1");
  EXPECT_EQ(Read(Copy() / "DIRDAT.UN1"), "notes");
  // The copy can be written, and carries the sample's times (so that a newer sample shows).
  EXPECT_TRUE(DirectoryWritable(Copy()));
  EXPECT_TRUE((fs::status(Copy() / "DIRDAT.WJP").permissions() & fs::perms::owner_write) != fs::perms::none);
  EXPECT_EQ(fs::last_write_time(Copy() / "DIRDAT.WJP"), fs::last_write_time(sample_ / "DIRDAT.WJP"));
  // Nothing of the temporary directory stays beside the copy.
  size_t entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(data_ / "seeker")) ++entries;
  EXPECT_EQ(entries, 1u);

  Write(Copy() / "DIRDAT.UN1", "the user's notes");
  SampleChoice second = ChooseSampleDrive(sample_, data_);
  EXPECT_EQ(second.dir, Copy());
  EXPECT_TRUE(second.notices.empty());
  EXPECT_EQ(Read(Copy() / "DIRDAT.UN1"), "the user's notes");
}

TEST_F(SampleDrive, ANewerSampleIsToldOnceAndNeverReplacesTheCopy) {
  ChooseSampleDrive(sample_, data_);
  Write(Copy() / "DIRDAT.UN1", "the user's notes");

  // The same sample installed again (a later time, the same dictionary) is not news.
  fs::permissions(sample_, fs::perms::owner_all, fs::perm_options::add);
  fs::last_write_time(sample_ / "DIRDAT.WJP", fs::file_time_type::clock::now());
  fs::permissions(sample_, kReadOnly);
  EXPECT_TRUE(ChooseSampleDrive(sample_, data_).notices.empty());

  NewSample("dictionary 2");
  SampleChoice told = ChooseSampleDrive(sample_, data_);
  EXPECT_EQ(told.dir, Copy());
  ASSERT_EQ(told.notices.size(), 1u);
  EXPECT_NE(told.notices[0].find("newer than your copy in " + Copy().string()), std::string::npos) << told.notices[0];
  EXPECT_TRUE(ChooseSampleDrive(sample_, data_).notices.empty()) << "told a second time";
  EXPECT_EQ(Read(Copy() / "DIRDAT.WJP"), "dictionary 1");
  EXPECT_EQ(Read(Copy() / "DIRDAT.UN1"), "the user's notes");

  // A sample newer again is told again.
  NewSample("dictionary 3");
  fs::permissions(sample_, fs::perms::owner_all, fs::perm_options::add);
  fs::last_write_time(sample_ / "DIRDAT.WJP", fs::file_time_type::clock::now() + std::chrono::hours(1));
  fs::permissions(sample_, kReadOnly);
  EXPECT_EQ(ChooseSampleDrive(sample_, data_).notices.size(), 1u);
}

TEST_F(SampleDrive, AHalfMadeCopyIsNeverUsed) {
  // A run killed while copying leaves its temporary directory, never the copy.
  const fs::path stale = data_ / "seeker" / ".sample-abc123";
  fs::create_directories(stale);
  Write(stale / "DIRDAT.WJP", "half");
  fs::last_write_time(stale, fs::file_time_type::clock::now() - std::chrono::hours(2));
  SampleChoice choice = ChooseSampleDrive(sample_, data_);
  EXPECT_EQ(choice.dir, Copy());
  EXPECT_EQ(Read(Copy() / "DIRDAT.WJP"), "dictionary 1");
  EXPECT_FALSE(fs::exists(stale)) << "the leftover of a killed copy stays";
}

// The half-made copies that runs killed while copying left: those of
// processes that have gone go at once, those of a running process stay
// whatever their age; a copy made before copies bore their process goes
// only when older than 10 minutes. Links and other names stay.
TEST_F(SampleDrive, HalfMadeCopiesOfEndedRunsAreRemoved) {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ASSERT_GT(child, 0);
  ::waitpid(child, nullptr, 0);
  const std::string dead = std::to_string(child), live = std::to_string(::getpid());
  const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(11);
  const auto recent = fs::file_time_type::clock::now() - std::chrono::minutes(9);
  struct Case {
    std::string name;
    bool old;
    bool removed;
  };
  const std::vector<Case> cases = {
      {".sample-" + dead + "-Ab3dE5", false, true},
      {".sample-" + dead + "-Ab3dE6", true, true},
      {".sample-" + live + "-Ab3dE5", true, false},
      {".sample-1-Ab3dE5", true, false},  // process 1 runs
      {".sample-Ab3dE5", true, true},
      {".sample-Ab3dE6", false, false},
      {".sample-Ab3dE", true, false},     // five letters
      {"sample-Ab3dE5", true, false},     // not hidden
      {".other-" + dead + "-Ab3dE5", false, false},
  };
  const fs::path base = data_ / "seeker";
  for (const Case& c : cases) {
    fs::create_directories(base / c.name);
    Write(base / c.name / "DIRDAT.WJP", "half");
    fs::last_write_time(base / c.name, c.old ? old : recent);
  }
  // A link of the copies' shape is not followed into what it names.
  fs::create_directories(root_ / "elsewhere");
  Write(root_ / "elsewhere" / "KEEP", "mine");
  fs::create_directory_symlink(root_ / "elsewhere", base / (".sample-" + dead + "-Link00"));

  RemoveDeadSampleCopies(data_);
  for (const Case& c : cases) EXPECT_EQ(fs::exists(base / c.name), !c.removed) << c.name;
  EXPECT_TRUE(fs::is_symlink(base / (".sample-" + dead + "-Link00")));
  EXPECT_EQ(Read(root_ / "elsewhere" / "KEEP"), "mine");
  RemoveDeadSampleCopies(std::nullopt);  // no data directory: nothing to do
}

// The marker that remembers a told sample is written whole through a fresh
// file: links planted at the name its writer once used, or at the marker
// itself, leave the files they name as they were.
TEST_F(SampleDrive, TheNoticeMarkerIsNeverWrittenThroughALink) {
  ChooseSampleDrive(sample_, data_);
  const fs::path base = data_ / "seeker";
  for (const std::string planted : {"sample.noticed.tmp", "sample.noticed"}) {
    SCOPED_TRACE(planted);
    fs::remove(base / "sample.noticed");
    fs::remove(base / "sample.noticed.tmp");
    Write(root_ / "victim", "the user's own file");
    fs::create_symlink(root_ / "victim", base / planted);
    NewSample("dictionary " + planted);
    ASSERT_EQ(ChooseSampleDrive(sample_, data_).notices.size(), 1u);
    EXPECT_EQ(Read(root_ / "victim"), "the user's own file");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(base / "sample.noticed")));
    EXPECT_FALSE(Read(base / "sample.noticed").empty());
    EXPECT_TRUE(ChooseSampleDrive(sample_, data_).notices.empty()) << "told a second time";
    for (const auto& e : fs::directory_iterator(base))
      EXPECT_EQ(e.path().filename().string().find(".seeker-"), std::string::npos) << e.path();
  }
}

TEST_F(SampleDrive, WithoutACopyTheReadOnlySampleStaysWithANotice) {
  struct Case {
    const char* name;
    std::function<std::optional<fs::path>(const fs::path& data, const fs::path& copy)> dataDir;
    const char* notice;
  };
  const Case cases[] = {
      {"no home directory", [](const fs::path&, const fs::path&) { return std::optional<fs::path>(); }, "no home directory"},
      {"a copy place that is not a database",
       [](const fs::path& data, const fs::path& copy) {
         fs::create_directories(copy);
         return std::optional<fs::path>(data);
       },
       "holds no sample database"},
      {"a data directory that cannot be written",
       [](const fs::path& data, const fs::path&) {
         fs::permissions(data, kReadOnly);
         return std::optional<fs::path>(data);
       },
       "cannot copy the sample database"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::permissions(data_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(data_);
    fs::create_directories(data_);
    SampleChoice choice = ChooseSampleDrive(sample_, c.dataDir(data_, Copy()));
    fs::permissions(data_, fs::perms::owner_all, fs::perm_options::add);
    EXPECT_EQ(choice.dir, sample_);
    ASSERT_EQ(choice.notices.size(), 1u);
    EXPECT_NE(choice.notices[0].find(c.notice), std::string::npos) << choice.notices[0];
  }
}

TEST(SampleDirectories, UserDataDirectoryFollowsXdgThenHome) {
  const char* savedXdg = std::getenv("XDG_DATA_HOME");
  const char* savedHome = std::getenv("HOME");
  const std::string xdg = savedXdg ? savedXdg : "", home = savedHome ? savedHome : "";
  struct Case {
    const char* xdg;
    const char* home;
    std::optional<fs::path> expected;
  };
  const Case cases[] = {
      {"/x/data", "/h", fs::path("/x/data")},
      {"relative/data", "/h", fs::path("/h/.local/share")},  // a relative XDG_DATA_HOME is ignored
      {nullptr, "/h", fs::path("/h/.local/share")},
      {nullptr, nullptr, std::nullopt},
  };
  for (const Case& c : cases) {
    if (c.xdg) ::setenv("XDG_DATA_HOME", c.xdg, 1); else ::unsetenv("XDG_DATA_HOME");
    if (c.home) ::setenv("HOME", c.home, 1); else ::unsetenv("HOME");
    EXPECT_EQ(UserDataDirectory(), c.expected) << (c.xdg ? c.xdg : "(unset)");
  }
  if (savedXdg) ::setenv("XDG_DATA_HOME", xdg.c_str(), 1); else ::unsetenv("XDG_DATA_HOME");
  if (savedHome) ::setenv("HOME", home.c_str(), 1); else ::unsetenv("HOME");
}

TEST(SampleDirectories, TheBuildDirectorySampleIsFoundBesideTheProgram) {
  // The tests run from the build directory, where the sample lies beside them.
  auto found = BundledSampleDirectory();
  if (!fs::exists(fs::path(SEEKER_SAMPLE_DIR) / "DIRDAT.WJP")) GTEST_SKIP() << "no sample database in this build";
  ASSERT_TRUE(found.has_value());
  EXPECT_TRUE(fs::equivalent(*found, SEEKER_SAMPLE_DIR));
}

}  // namespace
}  // namespace seeker
