// The handles of one operation's open files, kept by FileScope, and the
// block reads through them.
#include "platform/filescope.h"

#include <fcntl.h>

#include <cctype>
#include <cerrno>
#include <map>

#include "platform/drives.h"
#include "platform/failure.h"
#include "platform/faults.h"
#include "platform/hostcalls.h"

namespace fs = std::filesystem;

namespace seeker {

FileHandle::~FileHandle() {
  if (fd >= 0) HostClose(fd, base);
}

namespace {

struct ScopeState {
  int depth = 0;
  bool forWriting = false;
  std::map<std::string, std::shared_ptr<FileHandle>, std::less<>> files;
};

ScopeState& Scope() {
  static ScopeState state;
  return state;
}

// Only regular files are opened; see KeepRegular.
int OpenCounted(const fs::path& p, int flags) {
  const std::string base = BaseName(p);
  return KeepRegular(HostOpen(p, flags | O_NONBLOCK, base), base);
}

// Opens `p` for reading, or as a RandomFile does when `write` is set: for
// reading and writing, created when missing and `create` is set, read only
// when writing is refused. A directory is refused with EISDIR, a pipe or
// device with kNotRegular, before anything could wait on it.
std::shared_ptr<FileHandle> OpenHandle(const fs::path& p, bool write, bool create) {
  int fd = -1;
  bool writable = false;
  if (write) {
    fd = OpenCounted(p, O_RDWR);
    if (fd >= 0) {
      writable = true;
    } else if (errno == ENOENT && create) {
      fd = OpenCounted(p, O_RDWR | O_CREAT);
      writable = fd >= 0;
    } else if (errno == EACCES || errno == EROFS || errno == EPERM) {
      fd = OpenCounted(p, O_RDONLY);
    }
  } else {
    fd = OpenCounted(p, O_RDONLY);
  }
  if (fd < 0) return nullptr;
  auto h = std::make_shared<FileHandle>();
  h->fd = fd;
  h->writable = writable;
  h->triedWriting = write;
  h->base = BaseName(p);
  return h;
}

// The host path of a name of one plain ASCII part on a drive that has a
// directory: the directory and the name as typed. When a file of exactly
// that spelling exists it is the one the name resolves to, so it may be
// opened without looking it up first.
std::optional<fs::path> PlainPath(std::string_view name) {
  if (name.size() < 3 || name[1] != ':' || !std::isalpha(static_cast<unsigned char>(name[0]))) return std::nullopt;
  const std::string_view part = name.substr(2);
  if (part == "." || part == "..") return std::nullopt;
  for (char c : part)
    if (c <= ' ' || c > '~' || c == '\\' || c == '/') return std::nullopt;
  auto dir = DriveDirectory(name[0]);
  if (!dir) return std::nullopt;
  return *dir / part;
}

}  // namespace

Opened Acquire(std::string_view name, bool write, bool create) {
  ScopeState& s = Scope();
  if (s.depth > 0) {
    auto it = s.files.find(name);
    if (it != s.files.end() && (!write || it->second->triedWriting)) return {it->second, 0, {}};
  }
  Opened o;
  // The usual name, a file of the drive's directory spelt as it stands
  // there, is opened at once: the open tells whether it exists and what it
  // is. Only a name the directory holds in another spelling, or not at all,
  // is looked up. Injected failures take the one way they count on.
  if (auto plain = PlainPath(name); plain && !FaultsSet()) {
    o.path = std::move(*plain);
    o.handle = OpenHandle(o.path, write || (s.depth > 0 && s.forWriting), false);
    if (o.handle) {
      if (s.depth > 0) s.files.insert_or_assign(std::string(name), o.handle);
      return o;
    }
    if (errno != ENOENT) {
      o.error = errno;
      return o;
    }
  }
  fs::file_type type;
  o.path = ResolveDosName(name, type);
  // In a writing scope a regular file is opened as a RandomFile would open it.
  const bool asRandom = write || (s.depth > 0 && s.forWriting && type == fs::file_type::regular);
  o.handle = OpenHandle(o.path, asRandom, write && create);
  if (!o.handle) {
    o.error = errno;
    return o;
  }
  if (s.depth > 0) s.files.insert_or_assign(std::string(name), o.handle);
  return o;
}

Opened AcquireHostPath(const fs::path& p) {
  Opened o;
  o.path = p;
  o.handle = OpenHandle(p, false, false);
  if (!o.handle) o.error = errno;
  return o;
}

bool ReadAt(const FileHandle& h, uint64_t offset, void* dst, size_t count, size_t& got) {
  got = 0;
  auto* out = static_cast<char*>(dst);
  while (got < count) {
    ssize_t n = HostPread(h.fd, out + got, count - got, offset + got, h.base);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return true;
}

[[noreturn]] void RaiseNotOpened(const Opened& o) {
  if (o.error == EISDIR || o.error == kNotRegular) RaiseNotRegular();
  errno = o.error;
  RaiseOpenErrno(o.path);
}

FileScope::FileScope(bool forWriting) {
  ScopeState& s = Scope();
  ++s.depth;
  s.forWriting = s.forWriting || forWriting;
}

FileScope::~FileScope() {
  ScopeState& s = Scope();
  if (--s.depth > 0) return;
  s.files.clear();
  s.forWriting = false;
}

size_t ReadBlock(std::string_view name, uint64_t offset, void* dst, size_t count) {
  std::shared_ptr<FileHandle> h;
  try {
    h = Acquire(name, false, false).handle;
  } catch (const Failure&) {
    return 0;
  }
  size_t got = 0;
  if (!h || !ReadAt(*h, offset, dst, count, got)) return 0;
  return got;
}

}  // namespace seeker
