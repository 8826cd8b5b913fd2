// Where drive D:, the bundled sample database, lies: found from the program's
// own location (installed under share/seeker/sample, or beside the program in
// its build directory), and used through the user's own copy when the
// installed directory cannot be written.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace seeker {

// The sample database of this program: <bin>/../share/seeker/sample when the
// program is installed, else <dir of the program>/sample (the build
// directory). nullopt when neither holds a dictionary.
std::optional<std::filesystem::path> BundledSampleDirectory();

// The user's data directory: $XDG_DATA_HOME when it is an absolute path,
// else $HOME/.local/share; nullopt without either.
std::optional<std::filesystem::path> UserDataDirectory();

// A directory that the program may write into. A directory without any write
// permission bit counts as read-only even for a user whom the system lets
// write everywhere.
bool DirectoryWritable(const std::filesystem::path& dir);

// Removes the half-made copies of the sample in `dataDir`/seeker that runs
// killed while copying left: those of processes that no longer run, and
// those made before copies bore their process when older than 10 minutes.
void RemoveDeadSampleCopies(const std::optional<std::filesystem::path>& dataDir);

struct SampleChoice {
  std::filesystem::path dir;          // the directory to use as drive D:
  std::vector<std::string> notices;   // one line each, for the console
};

// Decides drive D: for a run. A writable `sample` is used as it is. A
// read-only one is used through `dataDir`/seeker/sample: copied there when
// no copy exists (through a temporary directory renamed into place, so that
// a copy cut short is never used), never replaced once it exists. When the
// sample is newer than the copy, a notice says so, once for each new sample.
// A copy that cannot be made leaves D: on the read-only sample, with a notice.
SampleChoice ChooseSampleDrive(const std::filesystem::path& sample,
                               const std::optional<std::filesystem::path>& dataDir);

}  // namespace seeker
