// The run's lock on its database directory: taken, kept for the same
// directory, moved to another, refused when another process holds it; and
// the loading that takes it, through a restart after an error, a reload on
// another drive and a database that another Seeker holds.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>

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

// A lock on `dir` on a handle of its own, as another process (a second
// Seeker, the builder's probe) would take it; -1 when the directory is held.
int TakeAsAnother(const fs::path& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
  ::close(fd);
  return -1;
}
bool HeldByTheRun(const fs::path& dir) {
  const int fd = TakeAsAnother(dir);
  if (fd >= 0) ::close(fd);
  return fd < 0;
}

class DatabaseLockTest : public ::testing::Test {
 protected:
  void TearDown() override { ReleaseDatabaseLock(); }
};

TEST_F(DatabaseLockTest, TakenKeptForTheSameDirectoryMovedToAnotherAndRefusedWhenHeld) {
  ScratchDir a("lock-a"), b("lock-b"), c("lock-c");
  ASSERT_EQ(LockDatabaseDirectory(a.path), DatabaseLock::Held);
  EXPECT_TRUE(HeldByTheRun(a.path));
  EXPECT_TRUE(fs::is_empty(a.path));  // no file is made for the lock

  // The same directory by another path: the lock stays where it is.
  ASSERT_EQ(LockDatabaseDirectory(a.path / "."), DatabaseLock::Held);
  EXPECT_TRUE(HeldByTheRun(a.path));
  EXPECT_EQ(LockedDatabaseDirectory(), a.path);

  // Another directory: taken, and the first let go.
  ASSERT_EQ(LockDatabaseDirectory(b.path), DatabaseLock::Held);
  EXPECT_TRUE(HeldByTheRun(b.path));
  EXPECT_FALSE(HeldByTheRun(a.path));
  EXPECT_EQ(LockedDatabaseDirectory(), b.path);

  // A directory another process holds: refused, and the run keeps its own.
  const int other = TakeAsAnother(c.path);
  ASSERT_GE(other, 0);
  EXPECT_EQ(LockDatabaseDirectory(c.path), DatabaseLock::InUse);
  EXPECT_TRUE(HeldByTheRun(b.path));
  EXPECT_EQ(LockedDatabaseDirectory(), b.path);
  ::close(other);

  ReleaseDatabaseLock();
  EXPECT_FALSE(HeldByTheRun(b.path));
  EXPECT_EQ(LockedDatabaseDirectory(), std::nullopt);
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
