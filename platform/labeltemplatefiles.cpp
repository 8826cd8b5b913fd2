// Finding and reading the label template files.
#include "platform/labeltemplatefiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace fs = std::filesystem;

namespace seeker {
namespace {

// Finds the label template files on the host and reads them into memory. ReadLabelTemplateFiles
// takes the directories in order and passes each candidate to ReadWhole, which returns either text
// or an error. One unreadable file therefore does not stop the others. The limit is 16 * 1048576 =
// 16777216 bytes, and a file of exactly that size is still read.
constexpr off_t kMostBytes = off_t{16} << 20;

bool EndsWith(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// Reads a regular file whole; never waits on a pipe or a device.
TemplateFileText ReadWhole(const fs::path& path) {
  TemplateFileText file{path, {}, {}};
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    file.error = std::strerror(errno);
    return file;
  }
  struct stat st {};
  // Asks the open descriptor, not the path, so the answer is about the very file that is read.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    file.error = "not a regular file";
  } else if (st.st_size > kMostBytes) {
    file.error = "larger than 16 MiB";
  } else {
    file.text.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (got < file.text.size()) {
      const ssize_t n = ::read(fd, file.text.data() + got, file.text.size() - got);
      if (n < 0 && errno == EINTR) continue;
      // A read of 0 before the expected size means the file has shrunk since fstat; without this
      // test the loop would not end.
      if (n <= 0) {
        file.error = n < 0 ? std::strerror(errno) : "shorter than its size";
        break;
      }
      got += static_cast<size_t>(n);
    }
  }
  ::close(fd);
  // Drops a partly read text. An empty file leaves both text and error empty.
  if (!file.error.empty()) file.text.clear();
  return file;
}

}  // namespace

std::vector<fs::path> LabelTemplateDirectories() {
  std::vector<fs::path> dirs;
  // Once set, the variable replaces the search under /usr/share, even when it is empty.
  if (const char* chosen = std::getenv("SEEKER_LABEL_TEMPLATES")) {
    if (*chosen) dirs.emplace_back(chosen);
    return dirs;
  }
  std::error_code ec;
  for (fs::directory_iterator it("/usr/share", ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.find("glabels") == std::string::npos) continue;
    const fs::path dir = it->path() / "templates";
    std::error_code dirEc;
    if (fs::is_directory(dir, dirEc)) dirs.push_back(dir);
  }
  // Directory iteration has no fixed order; sorting makes the result repeatable.
  std::sort(dirs.begin(), dirs.end());
  return dirs;
}

LabelTemplateFiles ReadLabelTemplateFiles() {
  LabelTemplateFiles files;
  for (const fs::path& dir : LabelTemplateDirectories()) {
    std::vector<fs::path> names;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string name = it->path().filename().string();
      if (EndsWith(name, "-templates.xml")) names.push_back(it->path());
    }
    std::sort(names.begin(), names.end());
    const fs::path papers = dir / "paper-sizes.xml";
    std::error_code paperEc;
    // A directory without paper sizes adds no entry, not one with an error.
    if (fs::exists(papers, paperEc)) files.paperSizes.push_back(ReadWhole(papers));
    for (const fs::path& path : names) files.templates.push_back(ReadWhole(path));
  }
  return files;
}

}  // namespace seeker
