// Bounded reading of the builder's input files: regular files only, within a
// size limit and, line by line, within a line limit.
#include "tools/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "tools/build_error.h"

namespace seeker::tools {
namespace {

// What a file that is not a regular one is, for the message.
const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a file";
}

// Closes the file when reading ends, however it ends.
struct FileCloser {
  int fd;
  ~FileCloser() {
    if (fd >= 0) ::close(fd);
  }
};

BuildError TooLarge(const std::string& shown, const std::string& option, InputLimits limits) {
  return BuildError(shown + " is larger than " + std::to_string(limits.size) + " bytes, the most " +
                    (option == "--schema" ? "a schema" : "a company table") + " may have");
}

// Checks the line lengths of a text handed over in pieces.
class LineCheck {
 public:
  LineCheck(size_t limit, const std::string& path) : limit_(limit), path_(path) {}
  void Take(const char* bytes, size_t n) {
    if (limit_ == 0) return;
    const char* end = bytes + n;
    while (bytes < end) {
      const char* nl = static_cast<const char*>(std::memchr(bytes, '\n', static_cast<size_t>(end - bytes)));
      const char* stop = nl ? nl : end;
      if (stop > bytes) lastCr_ = stop[-1] == '\r';
      length_ += static_cast<size_t>(stop - bytes);
      // A carriage return before the line feed belongs to the line end.
      if (length_ > limit_ + 1) Refuse();
      if (!nl) return;
      EndLine();
      bytes = nl + 1;
    }
  }
  // The last line, which may lack its line end.
  void Finish() {
    if (limit_ != 0 && length_ > 0) EndLine();
  }

 private:
  void EndLine() {
    if (length_ - (lastCr_ ? 1 : 0) > limit_) Refuse();
    ++line_;
    length_ = 0;
    lastCr_ = false;
  }
  [[noreturn]] void Refuse() const {
    throw BuildError(path_ + " line " + std::to_string(line_) + ": the line is longer than " +
                     std::to_string(limit_) + " bytes, the longest line the builder reads");
  }
  size_t limit_;
  const std::string& path_;
  size_t length_ = 0;
  long line_ = 1;
  bool lastCr_ = false;
};

// Opens the file at `path` for reading after the checks of its kind and size;
// `size` receives its size.
int OpenChecked(const std::string& path, const std::string& option, InputLimits limits, size_t& size) {
  const std::string shown = option + " " + path;
  struct stat st {};
  // stat, not open: opening a named pipe would wait for a writer.
  if (::stat(path.c_str(), &st) != 0) throw BuildError(shown + ": cannot be opened: " + std::strerror(errno));
  const std::string advice = std::string(", not a regular file; give ") +
                             (option == "--schema" ? "the schema" : "the company table") + " as a file";
  if (!S_ISREG(st.st_mode)) throw BuildError(shown + " is " + KindOf(st.st_mode) + advice);
  // Without blocking even when the path was changed into a pipe since.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) throw BuildError(shown + ": cannot be opened: " + std::strerror(errno));
  FileCloser closer{fd};
  if (::fstat(fd, &st) != 0) throw BuildError(shown + ": cannot be read: " + std::strerror(errno));
  if (!S_ISREG(st.st_mode)) throw BuildError(shown + " is " + KindOf(st.st_mode) + advice);
  if (static_cast<unsigned long long>(st.st_size) > limits.size) throw TooLarge(shown, option, limits);
  size = static_cast<size_t>(st.st_size);
  closer.fd = -1;
  return fd;
}

// Reads the whole file from its start, handing each piece to `take` after
// the checks of the line and size limits; returns the bytes read.
template <typename Take>
size_t ReadChecked(int fd, const std::string& path, const std::string& option, InputLimits limits, Take take) {
  const std::string shown = option + " " + path;
  LineCheck lines(limits.line, path);
  char buffer[1 << 16];
  size_t total = 0;
  for (;;) {
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, static_cast<off_t>(total));
    if (n < 0) {
      if (errno == EINTR) continue;
      throw BuildError(shown + ": cannot be read: " + std::strerror(errno));
    }
    if (n == 0) break;
    lines.Take(buffer, static_cast<size_t>(n));
    // The file may have grown since it was measured.
    if (total + static_cast<size_t>(n) > limits.size) throw TooLarge(shown, option, limits);
    take(buffer, static_cast<size_t>(n));
    total += static_cast<size_t>(n);
  }
  lines.Finish();
  return total;
}

}  // namespace

std::string ReadInputFile(const std::string& path, const std::string& option, InputLimits limits) {
  size_t size = 0;
  FileCloser closer{OpenChecked(path, option, limits, size)};
  std::string bytes;
  bytes.reserve(size);
  ReadChecked(closer.fd, path, option, limits, [&](const char* p, size_t n) { bytes.append(p, n); });
  return bytes;
}

InputStream::InputStream(const std::string& path, const std::string& option, InputLimits limits)
    : shown_(option + " " + path) {
  size_t size = 0;
  fd_ = OpenChecked(path, option, limits, size);
  try {
    size_ = ReadChecked(fd_, path, option, limits, [](const char*, size_t) {});
  } catch (...) {
    ::close(fd_);
    throw;
  }
}

InputStream::~InputStream() { ::close(fd_); }

size_t InputStream::Read(char* dst, size_t n) {
  n = std::min(n, size_ - at_);
  for (;;) {
    const ssize_t got = ::pread(fd_, dst, n, static_cast<off_t>(at_));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw BuildError(shown_ + ": cannot be read: " + std::strerror(errno));
    at_ += static_cast<size_t>(got);
    return static_cast<size_t>(got);
  }
}

}  // namespace seeker::tools
