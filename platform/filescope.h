// One operation's open files: FileScope keeps the handle of each file opened
// while it lives, so that a search run, an output run, a record display or
// the loading opens and resolves each file once. Block reads go through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace seeker {

// One operation's open files (a search run, an output run, a record
// display, the loading). While a scope lives, a file that ReadBlock,
// TextInput or RandomFile opens stays open under its DOS name until the
// outermost scope ends, and its name is resolved once: later reads and
// opens of the same name use that handle. A file that could not be opened is
// tried again at the next use, so every failure arises where it did. Scopes
// nest; outside any scope every use opens and resolves the file anew. In a
// scope made `forWriting`, files are opened for reading and writing where
// they can be (read only where they cannot), so that a RandomFile opened
// later finds its handle ready.
class FileScope {
 public:
  explicit FileScope(bool forWriting = false);
  ~FileScope();
  FileScope(const FileScope&) = delete;
  FileScope& operator=(const FileScope&) = delete;
};

// Reads up to `count` bytes from byte `offset` of the named file into `dst`;
// returns the number of bytes read, 0 when the file cannot be opened or
// read. It never raises.
size_t ReadBlock(std::string_view name, uint64_t offset, void* dst, size_t count);

// ---- The handles, for the file classes of platform/ ----

struct FileHandle {
  int fd = -1;
  bool writable = false;
  bool triedWriting = false;  // opened as a RandomFile opens: for writing where it may
  std::string base;           // the file's base name, for injected failures
  FileHandle() = default;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle();
};

struct Opened {
  std::shared_ptr<FileHandle> handle;  // null when the file did not open
  int error = 0;                       // errno of the failed open
  std::filesystem::path path;          // the host path, when it was resolved
};

// The handle of a DOS name: the one the current scope holds, or a new one
// (kept by the scope when there is one). Raises what ResolveDosName raises.
Opened Acquire(std::string_view name, bool write, bool create);

// A new handle for reading a host path outside the drives (never kept by a scope).
Opened AcquireHostPath(const std::filesystem::path& p);

// Reads up to `count` bytes at `offset`; false on a read error.
bool ReadAt(const FileHandle& h, uint64_t offset, void* dst, size_t count, size_t& got);

// Raises the error of a file that did not open.
[[noreturn]] void RaiseNotOpened(const Opened& o);

}  // namespace seeker
