// Putting a freshly built database in the place of the output directory: the
// builder's temporary directories beside it, the lock a running Seeker holds
// on its database, and the swap that never leaves the output directory missing.
#pragma once

#include <filesystem>
#include <string>

#include "platform/dblock.h"

namespace seeker::tools {

// The name of a temporary build directory beside `target` starts with
// ".NAME.building-", followed by the builder's process id, a dash and six
// letters or digits.
std::string BuildDirectoryPrefix(const std::filesystem::path& target);

// Removes the temporary build directories beside `target` whose builder no
// longer runs (left by a build that was killed). Directories of running
// builders and everything not named as the builder names them stay.
void RemoveLeftoverBuilds(const std::filesystem::path& target);

// A new, empty temporary build directory beside `target`, with the
// permissions the umask gives a new directory. Throws BuildError.
std::filesystem::path MakeBuildDirectory(const std::filesystem::path& target);

// Takes the lock a running Seeker holds on the database in `dir` (an
// exclusive flock on its dictionary file) and refuses with a BuildError
// naming the directory (`shown`) when a Seeker holds it. A directory without
// a dictionary has nothing to lock. When the file system refuses the lock
// for another reason, a line on the standard error says so (once a run) and
// the build goes on. The lock is kept in `keep` when one is given, so that no
// Seeker can start on the database until it is let go; else it is released
// on return.
void ProbeDatabaseLock(const std::filesystem::path& dir, const std::string& shown, DictionaryLock* keep = nullptr);

// Puts the directory `built` in the place of `target`. An existing target is
// exchanged with it in one step and the old tree, left at `built`'s name,
// removed; a missing target is made by renaming `built`. Where the file
// system cannot exchange, the files are moved as MoveFilesInto does, so the
// target is never missing either. Throws BuildError.
void SwapIntoPlace(const std::filesystem::path& built, const std::filesystem::path& target);

// Moves every file of the flat directory `built` into the existing directory
// `target`, each replacing its namesake in one step, the file `lastName`
// last; then removes the files of `target` that `built` did not have, and
// `built` itself. Throws BuildError.
void MoveFilesInto(const std::filesystem::path& built, const std::filesystem::path& target,
                   const std::string& lastName);

}  // namespace seeker::tools
