// Reading the builder's input files (the company table and the schema) within
// bounds: only regular files, never more than a size limit, and for the
// company table no line longer than a line limit.
#pragma once

#include <cstddef>
#include <string>

namespace seeker::tools {

// The largest company table: 65535 rows of 16 KiB each.
inline constexpr size_t kCsvSizeLimit = size_t{1} << 30;
// The largest schema file, far above any real one (the bundled one is 24 KB).
inline constexpr size_t kSchemaSizeLimit = 4 * 1024 * 1024;

struct InputLimits {
  size_t size = 0;  // most bytes of the whole file
  size_t line = 0;  // most bytes of one line, its line end excluded; 0 = no limit
};

// The bytes of the file at `path`, given by `option` ("--data", "--schema").
// Refuses with a BuildError naming the file: anything but a regular file (a
// named pipe, a device, a directory, a socket), checked before the file is
// opened so that nothing blocks; a file larger than `limits.size`; a line
// longer than `limits.line`, naming its line number. Reading stops at the
// first limit passed.
std::string ReadInputFile(const std::string& path, const std::string& option, InputLimits limits);

// A company table read in pieces, so that it is never held whole: opened
// and checked as ReadInputFile checks it (reading it once through for the
// line and size limits), then read from its start as often as wanted, never
// past the bytes that were checked.
class InputStream {
 public:
  InputStream(const std::string& path, const std::string& option, InputLimits limits);
  ~InputStream();
  InputStream(const InputStream&) = delete;
  InputStream& operator=(const InputStream&) = delete;
  // Up to `n` bytes from the reading position into `dst`; 0 at the end.
  size_t Read(char* dst, size_t n);
  void Rewind() { at_ = 0; }

 private:
  int fd_ = -1;
  std::string shown_;
  size_t size_ = 0;
  size_t at_ = 0;
};

}  // namespace seeker::tools
