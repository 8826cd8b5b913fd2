// The lock on a database's dictionary file: open(file, O_RDONLY | O_CLOEXEC |
// O_NONBLOCK), then flock(LOCK_EX | LOCK_NB) on that handle, checked against
// the file the path names afterwards. Seeker holds it until the program ends;
// the builder takes the same lock before it replaces a database.
#include "platform/dblock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace seeker {
namespace {

// A file replaced between the opening and the locking this many times in a
// row is given up on: something keeps replacing the database.
constexpr int kAttempts = 64;

int OpenForLock(const std::filesystem::path& file) {
  int fd;
  do {
    // Non-blocking, so that a FIFO planted at the name cannot stop the run.
    fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

struct Hold {
  DictionaryLock lock;
  std::filesystem::path dictionary;
  std::filesystem::path refused;  // the dictionary of the last refusal
  int error = 0;                  // and its errno value
};

Hold& Current() {
  static Hold hold;
  return hold;
}

}  // namespace

DictionaryLock::~DictionaryLock() { Release(); }

DictionaryLock::DictionaryLock(DictionaryLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      state_(std::exchange(other.state_, DatabaseLock::Unlocked)),
      error_(other.error_),
      device_(other.device_),
      inode_(other.inode_) {}

DictionaryLock& DictionaryLock::operator=(DictionaryLock&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = std::exchange(other.fd_, -1);
    state_ = std::exchange(other.state_, DatabaseLock::Unlocked);
    error_ = other.error_;
    device_ = other.device_;
    inode_ = other.inode_;
  }
  return *this;
}

void DictionaryLock::Release() {
  if (fd_ >= 0) ::close(fd_);  // the lock goes with the handle
  fd_ = -1;
  if (state_ == DatabaseLock::Held) state_ = DatabaseLock::Unlocked;
}

bool DictionaryLock::IsOf(const std::filesystem::path& file) const {
  struct stat st {};
  return fd_ >= 0 && ::stat(file.c_str(), &st) == 0 && st.st_dev == device_ && st.st_ino == inode_;
}

DictionaryLock DictionaryLock::Take(const std::filesystem::path& file) {
  DictionaryLock lock;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const int fd = OpenForLock(file);
    if (fd < 0) {
      lock.error_ = errno;
      return lock;
    }
    int rc;
    do {
      rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
      const int error = errno;
      ::close(fd);
      if (error == EWOULDBLOCK) {
        lock.state_ = DatabaseLock::InUse;
      } else {
        lock.error_ = error;
      }
      return lock;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
      lock.error_ = errno;
      ::close(fd);
      return lock;
    }
    lock.fd_ = fd;
    lock.device_ = st.st_dev;
    lock.inode_ = st.st_ino;
    if (lock.IsOf(file)) {
      lock.state_ = DatabaseLock::Held;
      return lock;
    }
    // Replaced meanwhile (a build put a new database in its place): the lock
    // on the old file guards nothing; lock the file that is there now.
    ::close(fd);
    lock.fd_ = -1;
  }
  lock.error_ = EAGAIN;
  return lock;
}

DatabaseLock LockDatabase(const std::filesystem::path& dictionary) {
  Hold& held = Current();
  // A second lock on a new handle would refuse the one this run holds.
  if (held.lock.IsOf(dictionary)) return DatabaseLock::Held;
  DictionaryLock taken = DictionaryLock::Take(dictionary);
  switch (taken.State()) {
    case DatabaseLock::InUse:
      return DatabaseLock::InUse;
    case DatabaseLock::Held:
      held.lock = std::move(taken);
      held.dictionary = dictionary;
      held.refused.clear();
      held.error = 0;
      return DatabaseLock::Held;
    case DatabaseLock::Unlocked:
      break;
  }
  ReleaseDatabaseLock();
  // No file there: no database to guard, and the loading says what is missing.
  if (taken.Error() == ENOENT || taken.Error() == ENOTDIR) return DatabaseLock::Unlocked;
  held.refused = dictionary;
  held.error = taken.Error();
  return DatabaseLock::Unlocked;
}

std::string DatabaseLockNotice() {
  const Hold& held = Current();
  if (held.error == 0) return {};
  return "Seeker: the database in " + held.refused.parent_path().string() + " could not be locked (" +
         std::strerror(held.error) + "), so another Seeker was not kept from using it at the same time";
}

std::optional<std::filesystem::path> LockedDatabaseDirectory() {
  const Hold& held = Current();
  if (held.lock.State() != DatabaseLock::Held) return std::nullopt;
  return held.dictionary.parent_path();
}

void ReleaseDatabaseLock() {
  Hold& held = Current();
  held.lock.Release();
  held.dictionary.clear();
  held.refused.clear();
  held.error = 0;
}

}  // namespace seeker
