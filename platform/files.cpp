// DOS file names over host directories, sequential and random-access files,
// block reads and the output devices.
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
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
#include <random>

#include "platform/cp437.h"
#include "platform/failure.h"
#include "platform/faults.h"
#include "platform/keyboard.h"
#include "platform/sample.h"
#include "platform/text.h"

namespace fs = std::filesystem;

namespace seeker {
namespace {

std::map<char, fs::path>& Drives() {
  static std::map<char, fs::path> drives = [] {
    std::map<char, fs::path> d;
    d['C'] = fs::current_path();
    if (auto sample = BundledSampleDirectory()) d['D'] = *sample;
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

// The host spelling of a name part typed in code page 437: its characters
// past ASCII in UTF-8, as the rest of the system shows file names.
std::string HostSpelling(std::string_view part) {
  std::string out;
  out.reserve(part.size());
  for (char c : part) {
    const auto b = static_cast<uint8_t>(c);
    if (b < 0x80) out += c; else AppendUtf8(out, Cp437ToUnicode(b));
  }
  return out;
}

// A host name in code page 437, character for character: `stand` in place
// of a byte that is not valid UTF-8 or a character the code page lacks, or
// nothing when `stand` is 0 and there is such a place.
std::optional<std::string> DosSpelling(std::string_view host, char stand) {
  std::string out;
  out.reserve(host.size());
  for (size_t i = 0; i < host.size();) {
    const auto b = static_cast<uint8_t>(host[i]);
    if (b < 0x80) {
      out += host[i++];
      continue;
    }
    const size_t len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    const auto cp = len > 1 && i + len <= host.size() ? Utf8ToCp437(host.substr(i, len)) : std::nullopt;
    // An over-long spelling of an ASCII character is not valid UTF-8.
    const bool valid = cp && cp->size() == 1 && Cp437ToUnicode(static_cast<uint8_t>((*cp)[0])) >= 0x80;
    if (valid) {
      out += *cp;
      i += len;
      continue;
    }
    if (stand == 0) return std::nullopt;
    out += stand;
    ++i;
    while (i < host.size() && (static_cast<uint8_t>(host[i]) & 0xC0) == 0x80) ++i;
  }
  return out;
}

// The entry of `dir` named `part` (code page 437) without regard to case, or
// the name a new file gets: its UTF-8 spelling is looked for first, then the
// raw bytes a file saved under it before may bear. `type` receives what the
// entry is (not_found when there is none).
fs::path MatchPart(const fs::path& dir, const std::string& part, fs::file_type& type) {
  const std::string host = HostSpelling(part);
  std::error_code ec;
  for (const std::string* spelling : {&host, &part}) {
    const fs::path exact = dir / *spelling;
    const fs::file_status st = fs::status(exact, ec);
    type = st.type() == fs::file_type::none ? fs::file_type::not_found : st.type();
    if (fs::exists(st)) return exact;
    if (host == part) break;
  }
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const auto dosName = DosSpelling(name, 0);
    if (EqualNoCase(name, part) || (dosName && EqualNoCase(*dosName, part))) {
      std::error_code typeEc;
      type = it->status(typeEc).type();
      return it->path();
    }
  }
  type = fs::file_type::not_found;
  return dir / host;
}

fs::path Resolve(std::string_view name, fs::file_type& type);

[[noreturn]] void RaiseErrno() { Raise(MapErrno(errno)); }

// ---- Host calls ----
// Every host file operation passes here, so that an injected failure
// (platform/faults.h) arises where a real one would. `base` is the base name
// of the file the program means: a temporary file counts as its target.

uint64_t filesOpened = 0;

std::string BaseName(const fs::path& p) { return p.filename().string(); }

bool Injected(FaultKind kind, std::string_view base) {
  const int e = InjectedFault(kind, base);
  if (e == 0) return false;
  errno = e;
  return true;
}

int HostOpen(const fs::path& p, int flags, std::string_view base, mode_t mode = 0666) {
  if (Injected(FaultKind::Open, base)) return -1;
  ++filesOpened;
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

// The descriptor is closed either way; an injected failure is reported after.
int HostClose(int fd, std::string_view base) {
  const bool fail = Injected(FaultKind::Close, base);
  const int err = errno;
  const int rc = ::close(fd);
  if (fail) {
    errno = err;
    return -1;
  }
  return rc;
}

// The errno of a name that is not a regular file: a directory keeps its
// own; a pipe, device or socket gets one that no open of a file gives.
constexpr int kNotRegular = EMEDIUMTYPE;
int NotRegularErrno(mode_t mode) { return S_ISDIR(mode) ? EISDIR : kNotRegular; }

// What a name that is not a regular file raises: while the database loads,
// the missing file it stands for (53); afterwards, a file that may not be
// used (75).
[[noreturn]] void RaiseNotRegular() { Raise(currentLocation < kLocMainLoop ? kErrFileNotFound : kErrAccess); }

// Keeps `fd` when it is a regular file; otherwise closes it and returns -1
// with the errno of its kind. The O_NONBLOCK it was opened with (a pipe or
// device must not make the open wait) stays: reads and writes of a regular
// file do not heed it.
int KeepRegular(int fd, std::string_view base) {
  if (fd < 0) return fd;
  struct stat st {};
  const bool known = ::fstat(fd, &st) == 0;
  if (!known || !S_ISREG(st.st_mode)) {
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

// Writes all of `bytes` to `fd`; false with errno set on a failure.
bool WriteAll(int fd, std::string_view bytes, std::string_view base) {
  while (!bytes.empty()) {
    const ssize_t w = HostWrite(fd, bytes.data(), bytes.size(), base);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      if (w == 0) errno = EIO;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(w));
  }
  return true;
}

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
  if (auto sample = BundledSampleDirectory()) d['D'] = *sample;
}

fs::path ResolveDosName(std::string_view name) {
  fs::file_type type;
  return Resolve(name, type);
}

std::string ScreenHostName(const fs::path& p) { return *DosSpelling(p.native(), '?'); }

std::string ShownHostName(const fs::path& p) {
  return Cp437ToUtf8(*DosSpelling(p.native(), '?'));
}

namespace {
fs::path Resolve(std::string_view name, fs::file_type& type) {
  type = fs::file_type::directory;  // the drive's own directory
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
    kept.push_back(MatchPart(kept.back(), p, type));
  }
  if (kept.size() == 1) type = fs::file_type::directory;
  fs::path path = kept.back();
  return path;
}
}  // namespace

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

// ---- Handles and operation scopes ----

struct FileHandle {
  int fd = -1;
  bool writable = false;
  bool triedWriting = false;  // opened as a RandomFile opens: for writing where it may
  std::string base;           // the file's base name, for injected failures
  FileHandle() = default;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle() {
    if (fd >= 0) HostClose(fd, base);
  }
};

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

struct Opened {
  std::shared_ptr<FileHandle> handle;  // null when the file did not open
  int error = 0;                       // errno of the failed open
  fs::path path;                       // the host path, when it was resolved
};

// The handle of a DOS name: the one the current scope holds, or a new one
// (kept by the scope when there is one). Raises what ResolveDosName raises.
Opened Acquire(std::string_view name, bool write, bool create) {
  ScopeState& s = Scope();
  if (s.depth > 0) {
    auto it = s.files.find(name);
    if (it != s.files.end() && (!write || it->second->triedWriting)) return {it->second, 0, {}};
  }
  Opened o;
  fs::file_type type;
  o.path = Resolve(name, type);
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

// Reads up to `count` bytes at `offset`; false on a read error.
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

}  // namespace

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

uint64_t FilesOpened() { return filesOpened; }

// ---- TextInput ----

TextInput::TextInput(std::string_view name, size_t bufferSize) : buffer_(bufferSize) {
  Opened o = Acquire(name, false, false);
  if (!o.handle) RaiseNotOpened(o);
  handle_ = std::move(o.handle);
}

TextInput::~TextInput() = default;

bool TextInput::Fill() {
  if (pos_ < len_) return true;
  pos_ = 0;
  // Only regular files are opened (see KeepRegular), so every read is a positioned one.
  if (!ReadAt(*handle_, at_, buffer_.data(), buffer_.size(), len_)) {
    len_ = 0;
    RaiseErrno();
  }
  at_ += len_;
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

TextInput::Line TextInput::ReadLine(std::string& line, size_t maxLength) {
  line.clear();
  if (AtEnd()) return Line::End;
  for (;;) {
    int c = Get();
    if (c < 0 || c == '\n') break;
    if (c == '\r') {
      if (Peek() == '\n') Get();
      break;
    }
    if (line.size() == maxLength) return Line::TooLong;
    line += static_cast<char>(c);
  }
  return Line::Read;
}

// ---- Temporary files ----
// A replaced file is written to ".NAME.seeker-PID-XXXXXX" beside it: created
// afresh (never through a link or over another file), known to the signal
// handlers while it lives, and removed at the next save into its directory
// when the process that made it has gone.

namespace {

constexpr std::string_view kTemporaryMark = ".seeker-";
constexpr size_t kTemporarySuffix = 6;  // the random letters after the PID

// The live temporary names, fixed storage that a signal handler can read.
struct LiveTemporaries {
  static constexpr int kSlots = 16;
  char names[kSlots][PATH_MAX];
  volatile sig_atomic_t used[kSlots];
};
LiveTemporaries liveTemporaries;

void RemoveAtProgramEnd() { RemoveLiveTemporaries(); }

void OnEndSignal(int sig) {
  RemoveLiveTemporaries();
  ::signal(sig, SIG_DFL);
  ::raise(sig);  // delivered with the default action once the handler returns
}

// The first temporary file of the run makes sure that an ending signal and
// exit remove the live ones. A signal that already has a handler (the
// terminal's, which removes them too) or is ignored is left as it is.
void ArmTemporaryCleanup() {
  static bool armed = false;
  if (armed) return;
  armed = true;
  std::atexit(RemoveAtProgramEnd);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction old {};
    if (::sigaction(sig, nullptr, &old) != 0 || old.sa_handler != SIG_DFL) continue;
    struct sigaction end {};
    end.sa_handler = OnEndSignal;
    sigemptyset(&end.sa_mask);
    ::sigaction(sig, &end, nullptr);
  }
}

int RegisterTemporary(const fs::path& p) {
  ArmTemporaryCleanup();
  const std::string& name = p.native();
  if (name.size() >= PATH_MAX) return -1;
  for (int i = 0; i < LiveTemporaries::kSlots; ++i) {
    if (liveTemporaries.used[i]) continue;
    std::memcpy(liveTemporaries.names[i], name.c_str(), name.size() + 1);
    liveTemporaries.used[i] = 1;
    return i;
  }
  return -1;  // not known to the handlers: a later save removes it
}

void ReleaseTemporary(int& slot) {
  if (slot >= 0) liveTemporaries.used[slot] = 0;
  slot = -1;
}

// The PID in a temporary name of this program, or 0 when `name` is not one.
long TemporaryOwner(std::string_view name) {
  if (name.empty() || name[0] != '.') return 0;
  const size_t mark = name.rfind(kTemporaryMark);
  if (mark == std::string_view::npos || mark == 0) return 0;
  return OwnerOfMarkedName(name.substr(mark + kTemporaryMark.size()));
}

// Removes the temporary files in `dir` of processes that no longer run.
void RemoveStaleTemporaries(const fs::path& dir) {
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return;
  const pid_t self = ::getpid();
  while (const dirent* e = ::readdir(d)) {
    const long owner = TemporaryOwner(e->d_name);
    if (owner <= 0 || owner == self || ProcessRuns(owner)) continue;
    struct stat st {};
    if (::fstatat(::dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    ::unlinkat(::dirfd(d), e->d_name, 0);
  }
  ::closedir(d);
}

// Creates a new temporary file for `target` with the given mode; -1 with
// errno on failure.
int CreateTemporary(const fs::path& target, std::string_view base, mode_t mode, fs::path& temp) {
  static std::mt19937_64 random{std::random_device{}() ^ static_cast<uint64_t>(::getpid())};
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  // The target's name, shortened so that the whole name stays a legal one.
  std::string stem = target.filename().string();
  if (stem.size() > 200) {
    size_t cut = 200;
    while (cut > 0 && (static_cast<uint8_t>(stem[cut]) & 0xC0) == 0x80) --cut;  // whole characters only
    stem.resize(cut);
  }
  // For tests, SEEKER_TEMP_LETTERS (six letters or digits) names the first
  // try, so that a test knows the name and can plant a file there first.
  const char* fixed = std::getenv("SEEKER_TEMP_LETTERS");
  const std::string first = fixed != nullptr && OwnerOfMarkedName("1-" + std::string(fixed)) == 1 ? fixed : "";
  for (int attempt = 0; attempt < 64; ++attempt) {
    std::string name = "." + stem + std::string(kTemporaryMark) + std::to_string(::getpid()) + "-";
    if (attempt == 0 && !first.empty()) {
      name += first;
    } else {
      for (size_t i = 0; i < kTemporarySuffix; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
    }
    temp = target.parent_path() / name;
    const int fd = HostOpen(temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, base, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

long OwnerOfMarkedName(std::string_view rest) {
  const size_t dash = rest.find('-');
  if (dash == 0 || dash == std::string_view::npos || dash > 10 || rest.size() - dash - 1 != kTemporarySuffix) return 0;
  long pid = 0;
  for (char c : rest.substr(0, dash)) {
    if (c < '0' || c > '9') return 0;
    pid = pid * 10 + (c - '0');
  }
  for (char c : rest.substr(dash + 1))
    if (!std::isalnum(static_cast<unsigned char>(c))) return 0;
  return pid <= INT_MAX ? pid : 0;
}

bool ProcessRuns(long pid) { return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH; }

void RemoveLiveTemporaries() noexcept {
  for (int i = 0; i < LiveTemporaries::kSlots; ++i) {
    if (!liveTemporaries.used[i]) continue;
    ::unlink(liveTemporaries.names[i]);
    liveTemporaries.used[i] = 0;
  }
}

void RemoveDeadTemporaries() {
  std::vector<fs::path> done;
  for (const auto& [letter, dir] : Drives()) {
    std::error_code ec;
    if (std::any_of(done.begin(), done.end(), [&](const fs::path& d) { return fs::equivalent(d, dir, ec); }))
      continue;
    done.push_back(dir);
    RemoveStaleTemporaries(dir);
  }
}

bool ReplaceHostFile(const fs::path& target, std::string_view text) {
  const std::string base = BaseName(target);
  RemoveStaleTemporaries(target.parent_path());
  fs::path temp;
  const int fd = CreateTemporary(target, base, 0666, temp);
  if (fd < 0) return false;
  int slot = RegisterTemporary(temp);
  const bool written = WriteAll(fd, text, base) && HostFsync(fd, base) == 0;
  const bool closed = HostClose(fd, base) == 0;
  const bool ok = written && closed && HostRename(temp, target, base) == 0;
  if (!ok) ::unlink(temp.c_str());
  ReleaseTemporary(slot);
  return ok;
}

// ---- TextOutput ----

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

constexpr size_t kOutputBuffer = 64 * 1024;

TextOutput::TextOutput(std::string_view name, Mode mode) : mode_(mode) {
  target_ = ResolveDosName(name);
  base_ = BaseName(target_);
  // Only a regular file (or a link to one) is written; a directory, pipe or
  // device is refused before anything could wait on it.
  struct stat st {};
  const bool exists = ::stat(target_.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) RaiseNotRegular();
  if (mode == Mode::Replace) {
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
    const int flags = O_WRONLY | O_CREAT | O_NONBLOCK | (mode == Mode::Append ? O_APPEND : O_TRUNC);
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
    NoteFileWritten(target_);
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

// ---- RandomFile ----

RandomFile::RandomFile(std::string_view name, int recordLength, bool create)
    : recordLength_(recordLength) {
  Opened o = Acquire(name, true, create);
  if (!o.handle) RaiseNotOpened(o);
  handle_ = std::move(o.handle);
}

RandomFile::~RandomFile() = default;

void RandomFile::Get(uint32_t n, uint8_t* buffer) {
  std::memset(buffer, 0, static_cast<size_t>(recordLength_));
  if (n < 1) Raise(kErrBadFileName);
  const uint64_t offset = static_cast<uint64_t>(n - 1) * static_cast<uint64_t>(recordLength_);
  size_t got = 0;
  if (!ReadAt(*handle_, offset, buffer, static_cast<size_t>(recordLength_), got)) RaiseErrno();
}

std::string RandomFile::Get(uint32_t n) {
  std::string s(static_cast<size_t>(recordLength_), '\0');
  Get(n, reinterpret_cast<uint8_t*>(s.data()));
  return s;
}

void RandomFile::Put(uint32_t n, std::string_view data) {
  if (!handle_->writable) Raise(kErrAccess);
  if (n < 1) Raise(kErrBadFileName);
  std::string rec(data.substr(0, static_cast<size_t>(recordLength_)));
  rec.resize(static_cast<size_t>(recordLength_), ' ');
  const uint64_t offset = static_cast<uint64_t>(n - 1) * static_cast<uint64_t>(recordLength_);
  size_t put = 0;
  while (put < rec.size()) {
    ssize_t w = HostPwrite(handle_->fd, rec.data() + put, rec.size() - put, offset + put, handle_->base);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) RaiseErrno();
    put += static_cast<size_t>(w);
  }
}

uint64_t RandomFile::size() {
  struct stat st {};
  if (fstat(handle_->fd, &st) != 0) return 0;
  return static_cast<uint64_t>(st.st_size);
}

// ---- ReadBlock ----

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

constexpr int kTickMs = 55;
constexpr int kTermGraceMs = 2000;

// The clock of a printer wait: the backend's ticks (virtual in a key
// script), or one tick a wait without a backend.
class PrinterClock {
 public:
  PrinterClock() { Restart(); }
  void Restart() {
    waits_ = 0;
    start_ = Now();
  }
  void Waited() { ++waits_; }
  bool Out() const { return Now() - start_ >= Device::kPatienceTicks; }

 private:
  uint32_t Now() const { return System().backend ? System().backend->Ticks() : waits_; }
  uint32_t start_ = 0;
  uint32_t waits_ = 0;
};

// Collects the command when it ends within `ms` milliseconds.
bool Collected(int pid, int ms, int& status) {
  for (int waited = 0;; waited += 2) {
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid || (r < 0 && errno == ECHILD)) return true;
    if (waited >= ms) return false;
    ::usleep(2000);
  }
}

// Sends `sig` to the command's process group (it has one of its own, so
// that what it starts ends with it), or to the command alone.
void Signal(int pid, int sig) {
  if (::kill(-pid, sig) != 0) ::kill(pid, sig);
}

std::string ShellCommand(const std::string& setting) {
  // What the command says (an lp command names its request) must not land
  // on the program's screen: it goes nowhere when it would reach a terminal.
  std::string command;
  if (::isatty(STDOUT_FILENO)) command += "exec 1>/dev/null\n";
  if (::isatty(STDERR_FILENO)) command += "exec 2>/dev/null\n";
  return command + setting.substr(1);
}

// Starts `command` with the read end of a new pipe as its input; the
// program's end, returned, never blocks. -1 when it cannot start.
int StartCommand(const std::string& command, int& pid) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, pipe;
  sigemptyset(&none);
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &pipe);
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
  const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
  pid_t child = 0;
  const int rc = ::posix_spawn(&child, "/bin/sh", &actions, &attr, const_cast<char* const*>(argv), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  ::close(ends[0]);
  if (rc != 0) {
    ::close(ends[1]);
    return -1;
  }
  ::fcntl(ends[1], F_SETFL, ::fcntl(ends[1], F_GETFL) | O_NONBLOCK);
  pid = child;
  return ends[1];
}

bool PrinterKind(mode_t mode) { return S_ISREG(mode) || S_ISCHR(mode); }
}  // namespace

void Device::Open() {
  const std::string& setting = Printer();
  if (setting.empty()) Raise(kErrDeviceUnavailable);
  if (setting[0] != '|') return OpenFile(setting);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &previousPipeAction);
  fd_ = StartCommand(ShellCommand(setting), pid_);
  if (fd_ < 0) {
    sigaction(SIGPIPE, &previousPipeAction, nullptr);
    Raise(kErrDeviceFault);
  }
  pipe_ = true;
}

// A printer file is a regular file or a character device (a printer's);
// anything else, a named pipe above all, is refused before anything could
// wait on it, and the open itself cannot wait.
void Device::OpenFile(const std::string& setting) {
  const fs::path path(setting);
  base_ = BaseName(path);
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && !PrinterKind(st.st_mode)) RaiseNotRegular();
  const int fd = HostOpen(path, O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK, base_);
  if (fd < 0) RaiseOpenErrno(path);
  if (::fstat(fd, &st) != 0 || !PrinterKind(st.st_mode)) {
    ::close(fd);
    RaiseNotRegular();
  }
  fd_ = fd;
  pipe_ = false;
}

int Device::CloseFile() {
  const int fd = fd_;
  fd_ = -1;
  return fd < 0 ? 0 : HostClose(fd, base_);
}

void Device::EndCommand() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (pid_ > 0) {
    int status = 0;
    if (!Collected(pid_, 0, status)) {
      Signal(pid_, SIGTERM);
      if (!Collected(pid_, kTermGraceMs, status)) {
        Signal(pid_, SIGKILL);
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
      }
    }
    sigaction(SIGPIPE, &previousPipeAction, nullptr);
  }
  pid_ = 0;
}

bool Device::Write(std::string_view bytes, const Poll& poll) {
  if (!printer_ || bytes.empty()) return true;
  if (fd_ < 0 && pid_ > 0) EndCommand();  // a command whose input ended takes no more
  if (fd_ < 0) Open();
  PrinterClock clock;
  while (!bytes.empty()) {
    const ssize_t w = pipe_ ? ::write(fd_, bytes.data(), bytes.size()) : HostWrite(fd_, bytes.data(), bytes.size(), base_);
    if (w > 0) {
      bytes.remove_prefix(static_cast<size_t>(w));
      clock.Restart();
      continue;
    }
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && errno == EAGAIN) {
      if (clock.Out()) {
        CancelJob();
        Raise(kErrDeviceTimeout);
      }
      if (poll && !poll()) return false;
      struct pollfd ready {fd_, POLLOUT, 0};
      ::poll(&ready, 1, kTickMs);
      clock.Waited();
      continue;
    }
    const int err = w == 0 ? EIO : errno;
    const bool command = pipe_;
    CancelJob();
    if (command) Raise(kErrDeviceFault);
    Raise(MapErrno(err));
  }
  return true;
}

bool Device::EndJob(const Poll& poll) {
  if (!pipe_) {
    if (fd_ < 0) return true;
    errno = 0;
    if (CloseFile() == 0) return true;
    Raise(MapErrno(errno != 0 ? errno : EIO));
  }
  if (!jobOpen()) return true;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  PrinterClock clock;
  int status = 0;
  while (!Collected(pid_, kTickMs, status)) {
    clock.Waited();
    if (clock.Out()) Raise(kErrDeviceTimeout);
    if (poll && !poll()) return false;
  }
  pid_ = 0;
  sigaction(SIGPIPE, &previousPipeAction, nullptr);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  Raise(kErrDeviceFault);
}

void Device::CancelJob() {
  if (pipe_) EndCommand();
  else CloseFile();
}

}  // namespace seeker
