// Bounded reading of the builder's input files: regular files only, within a
// size limit and, line by line, within a line limit.
#include "tools/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
  ~FileCloser() { ::close(fd); }
};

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

}  // namespace

std::string ReadInputFile(const std::string& path, const std::string& option, InputLimits limits) {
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
  auto tooLarge = [&] {
    return BuildError(shown + " is larger than " + std::to_string(limits.size) + " bytes, the most " +
                      (option == "--schema" ? "a schema" : "a company table") + " may have");
  };
  if (static_cast<unsigned long long>(st.st_size) > limits.size) throw tooLarge();
  std::string bytes;
  bytes.reserve(static_cast<size_t>(st.st_size));
  LineCheck lines(limits.line, path);
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw BuildError(shown + ": cannot be read: " + std::strerror(errno));
    }
    if (n == 0) break;
    lines.Take(buffer, static_cast<size_t>(n));
    // The file may have grown since it was measured.
    if (bytes.size() + static_cast<size_t>(n) > limits.size) throw tooLarge();
    bytes.append(buffer, static_cast<size_t>(n));
  }
  lines.Finish();
  return bytes;
}

}  // namespace seeker::tools
