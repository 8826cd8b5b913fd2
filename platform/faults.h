// Injected failures of host file operations, for tests through the real
// program. SEEKER_FAULTS holds comma-separated KIND:N:ERRNO[:GLOB] entries:
// the N-th operation of KIND (open, read, write, rename, fsync, close), on
// files whose base name matches GLOB without regard to case when one is
// given, fails with ERRNO (a symbolic name such as ENOSPC) as the system
// call would. Unset, each check costs one branch.
#pragma once

#include <string>
#include <string_view>

namespace seeker {

enum class FaultKind { Open, Read, Write, Rename, Fsync, Close };

namespace faults_detail {
extern bool active;
int Check(FaultKind kind, std::string_view baseName);
}  // namespace faults_detail

// The errno the operation of `kind` on the file with base name `baseName`
// must fail with, or 0 when it goes ahead. Every call counts one operation.
inline int InjectedFault(FaultKind kind, std::string_view baseName) {
  if (!faults_detail::active) [[likely]] return 0;
  return faults_detail::Check(kind, baseName);
}

// Whether any failures are set.
inline bool FaultsSet() { return faults_detail::active; }

// Sets the failures from a SEEKER_FAULTS value, counts restarted from zero;
// an empty value injects nothing. Returns an explanation of the first bad
// entry (nothing is set then), or an empty string.
std::string SetFaults(std::string_view setting);

// The symbolic errno names understood in an entry; 0 for an unknown name.
int ErrnoByName(std::string_view name);

}  // namespace seeker
