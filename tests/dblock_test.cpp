// The run's lock on its database (its dictionary file): taken, kept for the
// same file, moved to another, refused when another process holds it, never
// left on a file that was replaced, and told when it cannot be taken; and the
// loading that takes it, through a restart after an error, a reload on
// another drive and a database that another Seeker holds.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include "database/dictionary.h"
#include "dictionary_fixture.h"
#include "errors_backend.h"
#include "frame/errors.h"
#include "platform/dblock.h"

namespace seeker {
namespace {

using testing::FixtureDatabase;
using testing::ScratchDir;
namespace fs = std::filesystem;

// A lock on the dictionary in `dir` on a handle of its own, as another
// process (a second Seeker, the builder) would take it; -1 when it is held.
int TakeAsAnother(const fs::path& dir) {
  const int fd = ::open((dir / "DIRDAT.WJP").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
  ::close(fd);
  return -1;
}
bool HeldByTheRun(const fs::path& dir) {
  const int fd = TakeAsAnother(dir);
  if (fd >= 0) ::close(fd);
  return fd < 0;
}
// A directory holding a dictionary file (its contents do not matter to the lock).
void WithDictionary(const fs::path& dir, const std::string& text = "dictionary") {
  std::ofstream(dir / "DIRDAT.WJP", std::ios::binary) << text;
}
// The names in a directory.
std::set<std::string> Names(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

class DatabaseLockTest : public ::testing::Test {
 protected:
  void TearDown() override { ReleaseDatabaseLock(); }
};

TEST_F(DatabaseLockTest, TakenKeptForTheSameFileMovedToAnotherAndRefusedWhenHeld) {
  ScratchDir a("lock-a"), b("lock-b"), c("lock-c");
  for (const auto* d : {&a, &b, &c}) WithDictionary(d->path);
  ASSERT_EQ(LockDatabase(a.path / "DIRDAT.WJP"), DatabaseLock::Held);
  EXPECT_TRUE(HeldByTheRun(a.path));
  EXPECT_EQ(Names(a.path), std::set<std::string>{"DIRDAT.WJP"});  // no file is made for the lock
  EXPECT_EQ(DatabaseLockNotice(), "");

  // The same file by another path: the lock stays where it is.
  ASSERT_EQ(LockDatabase(a.path / "." / "DIRDAT.WJP"), DatabaseLock::Held);
  EXPECT_TRUE(HeldByTheRun(a.path));
  EXPECT_EQ(LockedDatabaseDirectory(), a.path);

  // Another database: taken, and the first let go.
  ASSERT_EQ(LockDatabase(b.path / "DIRDAT.WJP"), DatabaseLock::Held);
  EXPECT_TRUE(HeldByTheRun(b.path));
  EXPECT_FALSE(HeldByTheRun(a.path));
  EXPECT_EQ(LockedDatabaseDirectory(), b.path);

  // A database another process holds: refused, and the run keeps its own.
  const int other = TakeAsAnother(c.path);
  ASSERT_GE(other, 0);
  EXPECT_EQ(LockDatabase(c.path / "DIRDAT.WJP"), DatabaseLock::InUse);
  EXPECT_TRUE(HeldByTheRun(b.path));
  EXPECT_EQ(LockedDatabaseDirectory(), b.path);
  ::close(other);

  ReleaseDatabaseLock();
  EXPECT_FALSE(HeldByTheRun(b.path));
  EXPECT_EQ(LockedDatabaseDirectory(), std::nullopt);
}

TEST_F(DatabaseLockTest, ALockOnAReplacedDictionaryGuardsNothingAndTheNewFileIsLockedInstead) {
  ScratchDir dir("lock-replaced");
  WithDictionary(dir.path, "old");
  const fs::path dictionary = dir.path / "DIRDAT.WJP";
  // A build holds the old dictionary and puts a new one in its place.
  DictionaryLock build = DictionaryLock::Take(dictionary);
  ASSERT_EQ(build.State(), DatabaseLock::Held);
  EXPECT_TRUE(build.IsOf(dictionary));
  EXPECT_EQ(LockDatabase(dictionary), DatabaseLock::InUse);
  std::ofstream(dir.path / "new", std::ios::binary) << "new";
  fs::rename(dir.path / "new", dictionary);
  EXPECT_FALSE(build.IsOf(dictionary));
  // A Seeker starting now locks the new file, although the old is still held.
  ASSERT_EQ(LockDatabase(dictionary), DatabaseLock::Held);
  EXPECT_TRUE(HeldByTheRun(dir.path));
  EXPECT_EQ(DictionaryLock::Take(dictionary).State(), DatabaseLock::InUse);
  build.Release();
  EXPECT_EQ(build.State(), DatabaseLock::Unlocked);
  EXPECT_TRUE(HeldByTheRun(dir.path));
}

// A builder replaces the dictionary again and again, each time holding the
// lock on the file it replaces, as seeker-build does; every lock taken
// meanwhile must be on the file the path names, or it guards a database that
// is gone.
TEST_F(DatabaseLockTest, ALockIsNeverLeftOnADictionaryReplacedWhileItWasTaken) {
  ScratchDir dir("lock-churn");
  const fs::path dictionary = dir.path / "DIRDAT.WJP";
  WithDictionary(dir.path, "0");
  constexpr int kTakes = 20000;
  std::atomic<bool> done{false};
  std::thread builder([&] {
    for (int n = 1; !done; ++n) {
      const int fd = ::open(dictionary.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) continue;
      struct stat held {}, now {};
      const bool current = ::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &held) == 0 &&
                           ::stat(dictionary.c_str(), &now) == 0 && held.st_ino == now.st_ino;
      if (current) {
        const fs::path next = dir.path / "next";
        std::ofstream(next, std::ios::binary) << n;
        fs::rename(next, dictionary);
      }
      ::close(fd);
    }
  });
  int held = 0, strayed = 0;
  for (int i = 0; i < kTakes; ++i) {
    DictionaryLock lock = DictionaryLock::Take(dictionary);
    if (lock.State() != DatabaseLock::Held) continue;
    ++held;
    if (!lock.IsOf(dictionary)) ++strayed;
  }
  done = true;
  builder.join();
  EXPECT_GT(held, 0);
  EXPECT_EQ(strayed, 0) << "of " << held << " locks taken";
}

TEST_F(DatabaseLockTest, ALockThatCannotBeTakenLetsTheHeldOneGoAndIsToldWithItsReason) {
  ScratchDir held("lock-held-before"), other("lock-refused");
  WithDictionary(held.path);
  WithDictionary(other.path);
  fs::create_symlink("LOOP.WJP", other.path / "LOOP.WJP");
  struct Case {
    const char* name;
    fs::path dictionary;
    int error;
    bool told;  // a missing file guards no database: nothing to tell
  };
  for (const Case& c : {Case{"no file", other.path / "GONE.WJP", ENOENT, false},
                        Case{"a file in the way of a directory", other.path / "DIRDAT.WJP" / "DIRDAT.WJP", ENOTDIR, false},
                        Case{"a link to itself", other.path / "LOOP.WJP", ELOOP, true}}) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(LockDatabase(held.path / "DIRDAT.WJP"), DatabaseLock::Held);
    const DictionaryLock alone = DictionaryLock::Take(c.dictionary);
    EXPECT_EQ(alone.State(), DatabaseLock::Unlocked);
    EXPECT_EQ(alone.Error(), c.error);
    EXPECT_EQ(LockDatabase(c.dictionary), DatabaseLock::Unlocked);
    EXPECT_FALSE(HeldByTheRun(held.path));
    EXPECT_EQ(LockedDatabaseDirectory(), std::nullopt);
    EXPECT_EQ(DatabaseLockNotice(), c.told ? "Seeker: the database in " + c.dictionary.parent_path().string() +
                                                 " could not be locked (" + std::strerror(c.error) +
                                                 "), so another Seeker was not kept from using it at the same time"
                                           : "");
  }
  // Taking a lock again clears what was told.
  ASSERT_EQ(LockDatabase(held.path / "DIRDAT.WJP"), DatabaseLock::Held);
  EXPECT_EQ(DatabaseLockNotice(), "");
}

// Types Enter at the first wait for a key (the disk error screen), after
// running `atFirstWait`; later waits end the run.
class RepairingBackend : public testing::CaptureBackend {
 public:
  RepairingBackend(std::shared_ptr<testing::KeyQueue> q, std::function<void()> atFirstWait)
      : CaptureBackend(std::move(q)), atFirstWait_(std::move(atFirstWait)) {}
  void Fetch(ReadKind kind, Keyboard& keyboard) override {
    if (kind == ReadKind::Waiting && atFirstWait_) {
      atFirstWait_();
      atFirstWait_ = nullptr;
      keyboard.Push(Key::Character(kEnter));
      return;
    }
    CaptureBackend::Fetch(kind, keyboard);
  }

 private:
  std::function<void()> atFirstWait_;
};

TEST_F(DatabaseLockTest, ALoadingRestartedAfterAnErrorKeepsItsLockAndAReloadElsewhereMovesIt) {
  ScratchDir first("lock-restart"), second("lock-reload");
  FixtureDatabase good;
  good.hints.push_back("62Damaged file: copy the database again");
  good.Write(first.path);
  testing::UseDrives({{'C', first.path}});
  auto keys = testing::InstallCapture({});
  ASSERT_NO_THROW(LoadDatabase());
  ASSERT_TRUE(HeldByTheRun(first.path));

  // Loaded again with its items cut short after the record files: error 62
  // at start-up, which the hint of the loaded dictionary serves; after Enter
  // the loading starts again from the drive search and finds the same
  // directory, repaired meanwhile. Neither loading refuses the run's own lock.
  FixtureDatabase damaged = good;
  damaged.replaced[40] = "2\r\nCOMPANY\r\n";
  damaged.Write(first.path);
  InstallBackend(std::make_unique<RepairingBackend>(std::make_shared<testing::KeyQueue>(),
                                                    [&] { good.Write(first.path); }));
  ASSERT_NO_THROW(LoadDatabase());
  EXPECT_NE(testing::PageText().find("DISK RELATED ERROR!"), std::string::npos) << testing::PageText();
  EXPECT_TRUE(HeldByTheRun(first.path));

  // A reload that finds the dictionary on another drive takes that one.
  FixtureDatabase().Write(second.path);
  testing::UseDrives({{'D', second.path}});
  keys = testing::InstallCapture({});
  ASSERT_NO_THROW(LoadDatabase());
  EXPECT_EQ(databaseLocation, "D:");
  EXPECT_TRUE(HeldByTheRun(second.path));
  EXPECT_FALSE(HeldByTheRun(first.path));
  // Closing every file leaves it held.
  CloseAllFiles();
  EXPECT_TRUE(HeldByTheRun(second.path));
}

TEST_F(DatabaseLockTest, ADatabaseAnotherSeekerHoldsEndsTheLoadingWithTheMessageBeforeAnythingIsWritten) {
  ScratchDir dir("lock-held");
  FixtureDatabase().Write(dir.path);
  testing::UseDrives({{'C', dir.path}});
  auto keys = testing::InstallCapture({});
  const int other = TakeAsAnother(dir.path);
  ASSERT_GE(other, 0);
  const std::string screen = testing::PageText();
  ProgramEnd end = testing::ExpectEnd([] { LoadDatabase(); });
  ::close(other);
  EXPECT_EQ(end.status, 1);
  EXPECT_FALSE(end.onErrorScreen);
  EXPECT_EQ(end.message, "Seeker: the database in " + dir.path.string() + " is in use by another Seeker");
  EXPECT_FALSE(fs::exists(dir.path / "DIRDAT.406"));
  EXPECT_EQ(testing::PageText(), screen);  // no error screen
}

}  // namespace
}  // namespace seeker
