// Sequential writing of a regular file, and its replacing through a
// temporary file.
#include "platform/textoutput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "platform/drives.h"
#include "platform/failure.h"
#include "platform/hostcalls.h"
#include "platform/tempfiles.h"

namespace fs = std::filesystem;

namespace seeker {

constexpr size_t kOutputBuffer = 64 * 1024;

TextOutput::TextOutput(std::string_view name, Mode mode) : target_(ResolveDosName(name)), mode_(mode) { Open(); }

TextOutput::TextOutput(const HostFile& file, Mode mode) : target_(file.path), mode_(mode) { Open(); }

void TextOutput::Open() {
  base_ = BaseName(target_);
  // Only a regular file (or a link to one) is written; a directory, pipe or
  // device is refused before anything could wait on it.
  struct stat st {};
  const bool exists = ::stat(target_.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) RaiseNotRegular();
  if (mode_ == Mode::Replace) {
    // A link keeps pointing at the file: the file it names is replaced.
    std::error_code ec;
    if (exists) {
      fs::path real = fs::canonical(target_, ec);
      if (!ec) target_ = std::move(real);
    }
    RemoveStaleTemporaries(target_.parent_path());
    fd_ = CreateTemporary(target_, base_, 0666, temp_);
    if (fd_ >= 0) {
      slot_ = RegisterTemporary(temp_);
      // The new file keeps the permissions of the one it replaces.
      if (exists) ::fchmod(fd_, st.st_mode & 0777);
    } else {
      temp_.clear();
    }
  } else {
    const int flags = O_WRONLY | O_CREAT | O_NONBLOCK | (mode_ == Mode::Append ? O_APPEND : O_TRUNC);
    fd_ = KeepRegular(HostOpen(target_, flags, base_), base_);
  }
  if (fd_ < 0) RaiseOpenErrno(target_);
  buffer_.reserve(kOutputBuffer);
}

TextOutput::~TextOutput() { Discard(); }

void TextOutput::Flush() {
  if (buffer_.empty()) return;
  const bool ok = WriteAll(fd_, buffer_, base_);
  buffer_.clear();
  if (!ok) RaiseErrno();
}

void TextOutput::Write(std::string_view bytes) {
  if (fd_ < 0) Raise(kErrAccess);
  buffer_ += bytes;
  // Long files (exports, printouts to disk) go out in large writes.
  if (buffer_.size() >= kOutputBuffer) Flush();
}

void TextOutput::WriteLine(std::string_view text) {
  Write(text);
  Write("\r\n");
}

namespace {
std::vector<fs::path> filesWritten;
fs::path lastFileWritten;
void NoteFileWritten(const fs::path& p) {
  lastFileWritten = p;
  if (std::find(filesWritten.begin(), filesWritten.end(), p) == filesWritten.end()) filesWritten.push_back(p);
}
}  // namespace

const std::vector<fs::path>& FilesWritten() { return filesWritten; }
fs::path LastFileWritten() { return lastFileWritten; }
void ForgetFilesWritten() {
  filesWritten.clear();
  lastFileWritten.clear();
}

void TextOutput::Commit() {
  if (fd_ < 0) return;
  Flush();
  if (mode_ == Mode::Replace && HostFsync(fd_, base_) != 0) RaiseErrno();
  const int rc = HostClose(fd_, base_);
  fd_ = -1;
  if (rc != 0) RaiseErrno();
  if (mode_ == Mode::Replace) {
    if (HostRename(temp_, target_, base_) != 0) RaiseErrno();
    temp_.clear();
    ReleaseTemporary(slot_);
    if (listed_) NoteFileWritten(target_);
  }
}

std::string TextOutput::HostPathOfOpenFile() const {
  return fd_ < 0 ? std::string() : "/proc/self/fd/" + std::to_string(fd_);
}

void TextOutput::Discard() {
  if (fd_ >= 0) HostClose(fd_, base_);
  fd_ = -1;
  buffer_.clear();
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
  ReleaseTemporary(slot_);
}

}  // namespace seeker
