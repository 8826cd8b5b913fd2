// The lock on the database directory: open(dir, O_RDONLY | O_DIRECTORY |
// O_CLOEXEC), then flock(LOCK_EX | LOCK_NB) on that handle, held until the
// program ends. The builder probes with the same two calls before it replaces
// a database directory.
#include "platform/dblock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace seeker {
namespace {

struct Hold {
  int fd = -1;
  std::filesystem::path dir;
  dev_t device = 0;
  ino_t inode = 0;
};

Hold& Current() {
  static Hold hold;
  return hold;
}

int OpenDirectory(const std::filesystem::path& dir) {
  int fd;
  do {
    fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace

DatabaseLock LockDatabaseDirectory(const std::filesystem::path& dir) {
  Hold& held = Current();
  const int fd = OpenDirectory(dir);
  // Nothing that can be locked: the run goes on without a lock, and lets go
  // of one on a directory it no longer uses.
  if (fd < 0) {
    ReleaseDatabaseLock();
    return DatabaseLock::Held;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    ReleaseDatabaseLock();
    return DatabaseLock::Held;
  }
  if (held.fd >= 0 && st.st_dev == held.device && st.st_ino == held.inode) {
    // A second lock on a new handle would refuse the one this run holds.
    ::close(fd);
    return DatabaseLock::Held;
  }
  int rc;
  do {
    rc = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    const bool inUse = errno == EWOULDBLOCK;
    ::close(fd);
    if (inUse) return DatabaseLock::InUse;
    ReleaseDatabaseLock();
    return DatabaseLock::Held;
  }
  ReleaseDatabaseLock();
  held.fd = fd;
  held.dir = dir;
  held.device = st.st_dev;
  held.inode = st.st_ino;
  return DatabaseLock::Held;
}

std::optional<std::filesystem::path> LockedDatabaseDirectory() {
  const Hold& held = Current();
  if (held.fd < 0) return std::nullopt;
  return held.dir;
}

void ReleaseDatabaseLock() {
  Hold& held = Current();
  if (held.fd >= 0) ::close(held.fd);
  held = Hold{};
}

}  // namespace seeker
