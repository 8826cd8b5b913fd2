// The host calls that every file operation passes through, where injected
// failures arise, and the errors they raise.
#include "platform/hostcalls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/failure.h"
#include "platform/faults.h"

namespace fs = std::filesystem;

namespace seeker {
namespace {
// Counts calls to ::open, whether or not they succeed; an injected failure returns before the
// count.
uint64_t filesOpened = 0;
}  // namespace

[[noreturn]] void RaiseErrno() { Raise(MapErrno(errno)); }

std::string BaseName(const fs::path& p) { return p.filename().string(); }

// Leaves the injected code in errno, so callers handle it exactly like a failure of the real call.
// With no fault due, errno is not touched.
bool Injected(FaultKind kind, std::string_view base) {
  const int e = InjectedFault(kind, base);
  if (e == 0) return false;
  errno = e;
  return true;
}

int HostOpen(const fs::path& p, int flags, std::string_view base, mode_t mode) {
  if (Injected(FaultKind::Open, base)) return -1;
  ++filesOpened;
  // O_CLOEXEC keeps the descriptor from passing to commands the program starts.
  return ::open(p.c_str(), flags | O_CLOEXEC, mode);
}

ssize_t HostPread(int fd, void* dst, size_t count, uint64_t offset, std::string_view base) {
  if (Injected(FaultKind::Read, base)) return -1;
  return ::pread(fd, dst, count, static_cast<off_t>(offset));
}

ssize_t HostPwrite(int fd, const void* src, size_t count, uint64_t offset, std::string_view base) {
  if (Injected(FaultKind::Write, base)) return -1;
  return ::pwrite(fd, src, count, static_cast<off_t>(offset));
}

ssize_t HostWrite(int fd, const void* src, size_t count, std::string_view base) {
  if (Injected(FaultKind::Write, base)) return -1;
  return ::write(fd, src, count);
}

int HostFsync(int fd, std::string_view base) {
  if (Injected(FaultKind::Fsync, base)) return -1;
  return ::fsync(fd);
}

int HostClose(int fd, std::string_view base) {
  const bool fail = Injected(FaultKind::Close, base);
  // The descriptor is closed even when a failure is injected, so none leaks; errno is saved
  // because ::close may overwrite it.
  const int err = errno;
  const int rc = ::close(fd);
  if (fail) {
    errno = err;
    return -1;
  }
  return rc;
}

int NotRegularErrno(mode_t mode) { return S_ISDIR(mode) ? EISDIR : kNotRegular; }

[[noreturn]] void RaiseNotRegular() { Raise(currentLocation < kLocMainLoop ? kErrFileNotFound : kErrAccess); }

// Takes over `fd`: a refused one is closed here, and a negative one passes through with the errno
// of its open.
int KeepRegular(int fd, std::string_view base) {
  if (fd < 0) return fd;
  struct stat st {};
  const bool known = ::fstat(fd, &st) == 0;
  if (!known || !S_ISREG(st.st_mode)) {
    // Saved before the close, which may change errno; OpenHandle's callers read the reason from
    // there.
    const int err = known ? NotRegularErrno(st.st_mode) : errno;
    HostClose(fd, base);
    errno = err;
    return -1;
  }
  return fd;
}

int HostRename(const fs::path& from, const fs::path& to, std::string_view base) {
  if (Injected(FaultKind::Rename, base)) return -1;
  return std::rename(from.c_str(), to.c_str());
}

// A short write continues with the rest: if 4 of 10 bytes are taken, the next call gets the last
// 6.
bool WriteAll(int fd, std::string_view bytes, std::string_view base) {
  while (!bytes.empty()) {
    const ssize_t w = HostWrite(fd, bytes.data(), bytes.size(), base);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      // A write of 0 bytes sets no errno; stopping with EIO avoids an endless loop and a stale
      // error.
      if (w == 0) errno = EIO;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(w));
  }
  return true;
}

[[noreturn]] void RaiseOpenErrno(const fs::path& p) {
  const int err = errno;
  std::error_code ec;
  // ENOENT also arises when the directory itself is missing, which raises its own error. `err` was
  // copied first because this check may change errno.
  if (err == ENOENT && !fs::is_directory(p.parent_path(), ec)) Raise(kErrPathNotFound);
  Raise(MapErrno(err));
}

uint64_t FilesOpened() { return filesOpened; }

}  // namespace seeker
