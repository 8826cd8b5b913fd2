// The host calls under the file classes of platform/. Every host file
// operation passes here, so that an injected failure (platform/faults.h)
// arises where a real one would. `base` is the base name of the file the
// program means: a temporary file counts as its target.
#pragma once

#include <sys/types.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/faults.h"

namespace seeker {

// How many host files have been opened since the program started.
uint64_t FilesOpened();

[[noreturn]] void RaiseErrno();

std::string BaseName(const std::filesystem::path& p);

// Whether a failure of `kind` is injected for `base`; errno is then set to it.
bool Injected(FaultKind kind, std::string_view base);

int HostOpen(const std::filesystem::path& p, int flags, std::string_view base, mode_t mode = 0666);
ssize_t HostPread(int fd, void* dst, size_t count, uint64_t offset, std::string_view base);
ssize_t HostPwrite(int fd, const void* src, size_t count, uint64_t offset, std::string_view base);
ssize_t HostWrite(int fd, const void* src, size_t count, std::string_view base);
int HostFsync(int fd, std::string_view base);
// The descriptor is closed either way; an injected failure is reported after.
int HostClose(int fd, std::string_view base);
int HostRename(const std::filesystem::path& from, const std::filesystem::path& to, std::string_view base);

// The errno of a name that is not a regular file: a directory keeps its
// own; a pipe, device or socket gets one that no open of a file gives.
constexpr int kNotRegular = EMEDIUMTYPE;
int NotRegularErrno(mode_t mode);

// What a name that is not a regular file raises: while the database loads,
// the missing file it stands for (53); afterwards, a file that may not be
// used (75).
[[noreturn]] void RaiseNotRegular();

// Keeps `fd` when it is a regular file; otherwise closes it and returns -1
// with the errno of its kind. The O_NONBLOCK it was opened with (a pipe or
// device must not make the open wait) stays: reads and writes of a regular
// file do not heed it.
int KeepRegular(int fd, std::string_view base);

// Writes all of `bytes` to `fd`; false with errno set on a failure.
bool WriteAll(int fd, std::string_view bytes, std::string_view base);

// A file that could not be opened: a name whose directory does not exist is
// a path that was not found, not a missing file.
[[noreturn]] void RaiseOpenErrno(const std::filesystem::path& p);

}  // namespace seeker
