// DOS file names over host directories, sequential and random-access files,
// block reads and the output devices.
#include "platform/files.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>

#include "platform/failure.h"
#include "platform/text.h"

namespace fs = std::filesystem;

namespace seeker {
namespace {

std::map<char, fs::path>& Drives() {
  static std::map<char, fs::path> drives = [] {
    std::map<char, fs::path> d;
    d['C'] = fs::current_path();
#ifdef SEEKER_SAMPLE_DIR
    d['D'] = SEEKER_SAMPLE_DIR;
#endif
    return d;
  }();
  return drives;
}

std::string& Printer() {
  static std::string setting = [] {
    // The default printer is the lp command, when there is one.
    const char* path = std::getenv("PATH");
    std::string p = path ? path : "";
    size_t start = 0;
    while (start <= p.size()) {
      size_t end = p.find(':', start);
      if (end == std::string::npos) end = p.size();
      std::string dir = p.substr(start, end - start);
      if (!dir.empty() && access((fs::path(dir) / "lp").c_str(), X_OK) == 0) return std::string("|lp");
      start = end + 1;
    }
    return std::string();
  }();
  return setting;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (UpperChar(a[i]) != UpperChar(b[i])) return false;
  return true;
}

// The entry of `dir` named `part` without regard to case, or `part` itself.
fs::path MatchPart(const fs::path& dir, const std::string& part) {
  fs::path exact = dir / part;
  std::error_code ec;
  if (fs::exists(exact, ec)) return exact;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (EqualNoCase(it->path().filename().string(), part)) return it->path();
  }
  return exact;
}

[[noreturn]] void RaiseErrno() { Raise(MapErrno(errno)); }

// A file that could not be opened: a name whose directory does not exist is
// a path that was not found, not a missing file.
[[noreturn]] void RaiseOpenErrno(const fs::path& p) {
  const int err = errno;
  std::error_code ec;
  if (err == ENOENT && !fs::is_directory(p.parent_path(), ec)) Raise(kErrPathNotFound);
  Raise(MapErrno(err));
}

}  // namespace

void SetDrive(char letter, const fs::path& dir) {
  Drives()[UpperChar(letter)] = dir;
}

std::optional<fs::path> DriveDirectory(char letter) {
  auto& d = Drives();
  auto it = d.find(UpperChar(letter));
  if (it == d.end()) return std::nullopt;
  return it->second;
}

void ResetDrives() {
  auto& d = Drives();
  d.clear();
  d['C'] = fs::current_path();
#ifdef SEEKER_SAMPLE_DIR
  d['D'] = SEEKER_SAMPLE_DIR;
#endif
}

fs::path ResolveDosName(std::string_view name) {
  char drive = 'C';
  if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]))) {
    drive = UpperChar(name[0]);
    name.remove_prefix(2);
  }
  auto dir = DriveDirectory(drive);
  if (!dir) Raise(kErrPathNotFound);  // no directory stands behind the letter
  if (name.empty()) Raise(kErrBadFileName);
  std::vector<std::string> parts;
  std::string part;
  for (char c : name) {
    if (c == '\\' || c == '/') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else if (c == '\0') {
      Raise(kErrBadFileName);
    } else {
      part += c;
    }
  }
  if (part.empty()) Raise(kErrBadFileName);
  parts.push_back(part);
  // The parts kept so far; ".." drops the last one and never goes above the
  // drive's own directory, however that directory was spelt.
  std::vector<fs::path> kept{*dir};
  for (const auto& p : parts) {
    if (p == ".") continue;
    if (p == "..") {
      if (kept.size() > 1) kept.pop_back();
      continue;
    }
    kept.push_back(MatchPart(kept.back(), p));
  }
  fs::path path = kept.back();
  return path;
}

bool FileExists(std::string_view name) {
  try {
    std::error_code ec;
    return fs::is_regular_file(ResolveDosName(name), ec);
  } catch (const Failure&) {
    return false;
  }
}

void DeleteFile(std::string_view name) {
  fs::path p = ResolveDosName(name);
  if (::unlink(p.c_str()) != 0) RaiseErrno();
}

// ---- TextInput ----

TextInput::TextInput(std::string_view name, size_t bufferSize) : buffer_(bufferSize) {
  fs::path p = ResolveDosName(name);
  std::error_code ec;
  if (fs::is_directory(p, ec)) Raise(kErrAccess);
  file_ = std::fopen(p.c_str(), "rb");
  if (!file_) RaiseOpenErrno(p);
}

TextInput::~TextInput() {
  if (file_) std::fclose(file_);
}

bool TextInput::Fill() {
  if (pos_ < len_) return true;
  len_ = std::fread(buffer_.data(), 1, buffer_.size(), file_);
  pos_ = 0;
  if (len_ == 0 && std::ferror(file_)) Raise(MapErrno(EIO));
  return len_ > 0;
}

int TextInput::Get() {
  if (!Fill()) return -1;
  return static_cast<unsigned char>(buffer_[pos_++]);
}

int TextInput::Peek() {
  if (!Fill()) return -1;
  return static_cast<unsigned char>(buffer_[pos_]);
}

bool TextInput::ReadLine(std::string& line) {
  line.clear();
  if (AtEnd()) return false;
  for (;;) {
    int c = Get();
    if (c < 0 || c == '\n') break;
    if (c == '\r') {
      if (Peek() == '\n') Get();
      break;
    }
    line += static_cast<char>(c);
  }
  return true;
}

// ---- TextOutput ----

constexpr size_t kOutputBuffer = 64 * 1024;

TextOutput::TextOutput(std::string_view name, Mode mode) : mode_(mode) {
  target_ = ResolveDosName(name);
  const char* how = mode == Mode::Append ? "ab" : "wb";
  if (mode == Mode::Replace) {
    temp_ = target_;
    temp_ += ".tmp-" + std::to_string(::getpid());
    file_ = std::fopen(temp_.c_str(), how);
  } else {
    file_ = std::fopen(target_.c_str(), how);
  }
  if (!file_) RaiseOpenErrno(target_);
  // Long files (exports, printouts to disk) go out in large writes.
  std::setvbuf(file_, nullptr, _IOFBF, kOutputBuffer);
}

TextOutput::~TextOutput() {
  if (file_) std::fclose(file_);
  if (mode_ == Mode::Replace && !temp_.empty()) ::unlink(temp_.c_str());
}

void TextOutput::Write(std::string_view bytes) {
  if (!file_) Raise(kErrAccess);
  if (bytes.empty()) return;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) RaiseErrno();
}

void TextOutput::WriteLine(std::string_view text) {
  Write(text);
  Write("\r\n");
}

void TextOutput::Commit() {
  if (!file_) return;
  if (std::fflush(file_) != 0) RaiseErrno();
  if (mode_ == Mode::Replace && ::fsync(fileno(file_)) != 0) RaiseErrno();
  int rc = std::fclose(file_);
  file_ = nullptr;
  if (rc != 0) RaiseErrno();
  if (mode_ == Mode::Replace) {
    if (std::rename(temp_.c_str(), target_.c_str()) != 0) RaiseErrno();
    temp_.clear();
  }
}

void TextOutput::Discard() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  if (mode_ == Mode::Replace && !temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
}

// ---- RandomFile ----

RandomFile::RandomFile(std::string_view name, int recordLength, bool create)
    : recordLength_(recordLength) {
  fs::path p = ResolveDosName(name);
  std::error_code ec;
  if (fs::is_directory(p, ec)) Raise(kErrAccess);
  file_ = std::fopen(p.c_str(), "r+b");
  if (file_) {
    writable_ = true;
  } else if (errno == ENOENT && create) {
    file_ = std::fopen(p.c_str(), "w+b");
    writable_ = file_ != nullptr;
  } else if (errno == EACCES || errno == EROFS || errno == EPERM) {
    file_ = std::fopen(p.c_str(), "rb");
  }
  if (!file_) RaiseOpenErrno(p);
}

RandomFile::~RandomFile() {
  if (file_) std::fclose(file_);
}

void RandomFile::Get(uint32_t n, uint8_t* buffer) {
  std::memset(buffer, 0, static_cast<size_t>(recordLength_));
  if (n < 1) Raise(kErrBadFileName);
  auto offset = static_cast<off_t>(n - 1) * recordLength_;
  if (fseeko(file_, offset, SEEK_SET) != 0) RaiseErrno();
  size_t got = std::fread(buffer, 1, static_cast<size_t>(recordLength_), file_);
  if (got < static_cast<size_t>(recordLength_) && std::ferror(file_)) {
    std::clearerr(file_);
    Raise(MapErrno(EIO));
  }
  std::clearerr(file_);
}

std::string RandomFile::Get(uint32_t n) {
  std::string s(static_cast<size_t>(recordLength_), '\0');
  Get(n, reinterpret_cast<uint8_t*>(s.data()));
  return s;
}

void RandomFile::Put(uint32_t n, std::string_view data) {
  if (!writable_) Raise(kErrAccess);
  if (n < 1) Raise(kErrBadFileName);
  std::string rec(data.substr(0, static_cast<size_t>(recordLength_)));
  rec.resize(static_cast<size_t>(recordLength_), ' ');
  auto offset = static_cast<off_t>(n - 1) * recordLength_;
  if (fseeko(file_, offset, SEEK_SET) != 0) RaiseErrno();
  if (std::fwrite(rec.data(), 1, rec.size(), file_) != rec.size()) RaiseErrno();
  if (std::fflush(file_) != 0) RaiseErrno();
}

uint64_t RandomFile::size() {
  struct stat st {};
  if (fstat(fileno(file_), &st) != 0) return 0;
  return static_cast<uint64_t>(st.st_size);
}

// ---- ReadBlock ----

size_t ReadBlock(std::string_view name, uint64_t offset, void* dst, size_t count) {
  fs::path p;
  try {
    p = ResolveDosName(name);
  } catch (const Failure&) {
    return 0;
  }
  std::FILE* f = std::fopen(p.c_str(), "rb");
  if (!f) return 0;
  size_t got = 0;
  if (fseeko(f, static_cast<off_t>(offset), SEEK_SET) == 0) got = std::fread(dst, 1, count, f);
  if (std::ferror(f)) got = 0;
  std::fclose(f);
  return got;
}

// ---- Devices ----

void SetPrinter(std::string_view setting) { Printer() = std::string(setting); }
std::string PrinterSetting() { return Printer(); }

Device::Device(std::string_view name) {
  const std::string upper = UpperCased(std::string(name));
  if (upper == "SCRN:") return;
  if (upper != "LPT1:") Raise(kErrBadFileName);
  if (Printer().empty()) Raise(kErrDeviceUnavailable);
  printer_ = true;
}

Device::~Device() { CancelJob(); }

bool Device::piped() const { return printer_ && !Printer().empty() && Printer()[0] == '|'; }

namespace {
// While a command prints, a command that stops reading must not end the
// program: its writes fail instead (the command itself starts with the usual
// handling of a broken pipe).
struct sigaction previousPipeAction {};
}  // namespace

void Device::Open() {
  const std::string& setting = Printer();
  if (setting.empty()) Raise(kErrDeviceUnavailable);
  if (setting[0] == '|') {
    // What the command says (an lp command names its request) must not land
    // on the program's screen: it goes nowhere when it would reach a terminal.
    std::string command;
    if (::isatty(STDOUT_FILENO)) command += "exec 1>/dev/null\n";
    if (::isatty(STDERR_FILENO)) command += "exec 2>/dev/null\n";
    command += setting.substr(1);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &previousPipeAction);
    out_ = ::popen(command.c_str(), "w");
    if (!out_) {
      sigaction(SIGPIPE, &previousPipeAction, nullptr);
      Raise(kErrDeviceFault);
    }
    pipe_ = true;
  } else {
    out_ = std::fopen(setting.c_str(), "ab");
    if (!out_) RaiseOpenErrno(setting);
    pipe_ = false;
  }
}

int Device::Close() {
  if (!out_) return 0;
  std::FILE* out = out_;
  out_ = nullptr;
  if (!pipe_) return std::fclose(out);
  const int status = ::pclose(out);
  sigaction(SIGPIPE, &previousPipeAction, nullptr);
  return status;
}

void Device::Write(std::string_view bytes) {
  if (!printer_ || bytes.empty()) return;
  if (!out_) Open();
  const bool wrote = std::fwrite(bytes.data(), 1, bytes.size(), out_) == bytes.size() && std::fflush(out_) == 0;
  if (wrote) return;
  const int err = errno;
  const bool command = pipe_;
  Close();
  if (command) Raise(kErrDeviceFault);
  Raise(MapErrno(err));
}

void Device::EndJob() {
  if (!out_) return;
  const bool command = pipe_;
  errno = 0;
  const int status = Close();
  if (status == 0) return;
  if (command) Raise(kErrDeviceFault);
  Raise(MapErrno(errno != 0 ? errno : EIO));
}

void Device::CancelJob() { Close(); }

}  // namespace seeker
