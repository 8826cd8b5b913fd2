// The run's hold on its database directory: an advisory lock on the
// directory itself (no file is created for it), so that a second Seeker, or
// a database build that would replace the directory, sees that a Seeker is
// using it. The lock is held on its own handle until the program ends; no
// closing of the program's files lets it go.
#pragma once

#include <filesystem>
#include <optional>

namespace seeker {

enum class DatabaseLock {
  Held,   // this run holds the directory (it took it now or held it already)
  InUse,  // another process holds it
};

// Takes the lock on `dir`. Holding it already (the same directory, by any
// path) keeps it; a lock held on another directory moves to `dir` once `dir`
// is taken, and stays where it was when `dir` is in use. A directory that
// cannot be opened or locked for another reason (no right to read it, a file
// system without locks) counts as held: the run goes on without a lock, and
// one held on another directory is let go.
DatabaseLock LockDatabaseDirectory(const std::filesystem::path& dir);

// The directory this run holds, when it holds one.
std::optional<std::filesystem::path> LockedDatabaseDirectory();

// Lets the lock go (the end of the process does the same).
void ReleaseDatabaseLock();

}  // namespace seeker
