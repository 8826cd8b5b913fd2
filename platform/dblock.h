// The run's hold on its database: an exclusive advisory lock (flock) on the
// database's dictionary file, opened read-only for it, so that a second
// Seeker, or a database build that would replace the database, sees that a
// Seeker is using it. Locking the file rather than its directory works
// whatever the directory's mode (a traverse-only 0711 or 0333 directory
// cannot be opened for reading), and the owner and every other user take the
// same lock. The lock is held on its own handle until the program ends; no
// closing of the program's files lets it go.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

namespace seeker {

enum class DatabaseLock {
  Held,      // the lock is held (taken now, or held already)
  InUse,     // another process holds it
  Unlocked,  // the file system refused it for another reason: nothing is held
};

// An exclusive lock on one file, taken without waiting on a read-only handle
// of its own. Once locked, the file is checked to be the one its path still
// names: a database replaced between the opening and the locking is locked
// again at the file now there, so that a lock is never held on a file that
// the path no longer reaches (and a builder may be deleting).
class DictionaryLock {
 public:
  DictionaryLock() = default;
  ~DictionaryLock();
  DictionaryLock(DictionaryLock&& other) noexcept;
  DictionaryLock& operator=(DictionaryLock&& other) noexcept;
  DictionaryLock(const DictionaryLock&) = delete;
  DictionaryLock& operator=(const DictionaryLock&) = delete;

  static DictionaryLock Take(const std::filesystem::path& file);

  DatabaseLock State() const { return state_; }
  // Why the lock was refused (Unlocked): an errno value; ENOENT when no file
  // is there.
  int Error() const { return error_; }
  // The locked file is the one `file` names now.
  bool IsOf(const std::filesystem::path& file) const;
  // Lets the lock go.
  void Release();

 private:
  int fd_ = -1;
  DatabaseLock state_ = DatabaseLock::Unlocked;
  int error_ = 0;
  dev_t device_ = 0;
  ino_t inode_ = 0;
};

// Takes the run's lock on the database whose dictionary file is `dictionary`.
// Holding it already (the same file, by any path) keeps it; a lock held on
// another database moves to this one once it is taken, and stays where it
// was when this one is in use. When the file system refuses the lock for
// another reason (Unlocked) the run goes on without one, one held on another
// database is let go, and DatabaseLockNotice says so; a file that is not
// there is Unlocked without a notice (there is no database to guard).
DatabaseLock LockDatabase(const std::filesystem::path& dictionary);

// When the last LockDatabase went without a lock: the line for the console
// that says so, naming the database's directory and the reason. Empty when
// the run holds its lock (or took none).
std::string DatabaseLockNotice();

// The directory of the database this run holds, when it holds one.
std::optional<std::filesystem::path> LockedDatabaseDirectory();

// Lets the lock go (the end of the process does the same).
void ReleaseDatabaseLock();

}  // namespace seeker
