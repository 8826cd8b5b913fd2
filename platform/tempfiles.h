// Temporary files: a replaced file is written to ".NAME.seeker-PID-XXXXXX"
// beside it, created afresh, removed by the handlers of ending signals and
// at exit while it lives, and by a later run when its process has gone.
// Small host files are replaced whole through one.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string_view>

namespace seeker {

// Removes the temporary files of unfinished replaces. Async-signal-safe: the
// handlers of ending signals call it before the program ends.
void RemoveLiveTemporaries() noexcept;

// At start-up: removes the temporary files of processes that no longer run
// from every drive's directory (only hidden names are looked at).
void RemoveDeadTemporaries();

// Writes a small host file whole through a new temporary file beside it
// (created afresh, never through a link) and a rename; false on a failure,
// which leaves the earlier file as it was.
bool ReplaceHostFile(const std::filesystem::path& target, std::string_view text);

// Temporary names end in "PID-XXXXXX": the process that made them, a dash
// and six letters or digits (the builder's directories end the same way).
// The PID of such an ending, 0 when `rest` is not one.
long OwnerOfMarkedName(std::string_view rest);
// Whether process `pid` may still run: anything but "no such process" counts.
bool ProcessRuns(long pid);

// ---- For the writers of platform/ ----

// Creates a new temporary file for `target` with the given mode; -1 with
// errno on failure.
int CreateTemporary(const std::filesystem::path& target, std::string_view base, mode_t mode,
                    std::filesystem::path& temp);
// Makes the temporary file known to the handlers of ending signals; its
// slot, -1 when there is none free (a later save removes it then).
int RegisterTemporary(const std::filesystem::path& p);
// Forgets the temporary file of `slot` (renamed or removed) and clears `slot`.
void ReleaseTemporary(int& slot);
// Removes the temporary files in `dir` of processes that no longer run.
void RemoveStaleTemporaries(const std::filesystem::path& dir);

}  // namespace seeker
