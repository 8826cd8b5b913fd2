// Temporary files beside the files they replace: their names, their removal
// at the end of the run and at a signal, and that of those a killed run left.
#include "platform/tempfiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "platform/drives.h"
#include "platform/hostcalls.h"

namespace fs = std::filesystem;

namespace seeker {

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

// The PID in a temporary name of this program, or 0 when `name` is not one.
long TemporaryOwner(std::string_view name) {
  if (name.empty() || name[0] != '.') return 0;
  const size_t mark = name.rfind(kTemporaryMark);
  if (mark == std::string_view::npos || mark == 0) return 0;
  return OwnerOfMarkedName(name.substr(mark + kTemporaryMark.size()));
}

}  // namespace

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
  for (const auto& entry : DriveMap()) {
    const fs::path& dir = entry.second;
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

}  // namespace seeker
