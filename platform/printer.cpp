// The output devices: the screen and the printer port, whose printouts go to
// a file or to a command started for each one.
#include "platform/printer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/failure.h"
#include "platform/hostcalls.h"
#include "platform/keyboard.h"
#include "platform/text.h"

namespace fs = std::filesystem;

namespace seeker {
namespace {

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

}  // namespace

void SetPrinter(std::string_view setting) { Printer() = std::string(setting); }
std::string PrinterSetting() { return Printer(); }
bool PrinterIsPdf() {
  const std::string& p = Printer();
  return p.size() > 4 && p[0] != '|' && p.rfind("cups:", 0) != 0 && UpperCased(p.substr(p.size() - 4)) == ".PDF";
}

bool PrinterIsCups() { return Printer().rfind("cups:", 0) == 0; }
bool PrinterDraws() { return PrinterIsPdf() || PrinterIsCups(); }

Device::Device(std::string_view name) {
  const std::string upper = UpperCased(std::string(name));
  if (upper == "SCRN:") return;
  if (upper != "LPT1:") Raise(kErrBadFileName);
  if (Printer().empty()) Raise(kErrDeviceUnavailable);
  printer_ = true;
}

Device::~Device() { CancelJob(); }

bool Device::piped() const { return printer_ && !Printer().empty() && (Printer()[0] == '|' || PrinterIsCups()); }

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

// A word the shell takes as it is.
std::string ShellQuoted(std::string_view word) {
  std::string quoted = "'";
  for (const char c : word) {
    if (c == '\'') quoted += "'\\''";
    else quoted += c;
  }
  return quoted + "'";
}

// The command of a printer setting: "|COMMAND" itself, or for "cups:QUEUE"
// lp sending its input to the queue (the default destination when none is
// named) as a job of that title.
std::string PrinterCommand(const std::string& setting, const std::string& title) {
  if (setting[0] == '|') return setting.substr(1);
  const std::string queue = setting.substr(5);
  std::string command = "exec lp";
  if (!queue.empty()) command += " -d " + ShellQuoted(queue);
  if (!title.empty()) command += " -t " + ShellQuoted(title);
  return command;
}

std::string ShellCommand(const std::string& setting, const std::string& title) {
  // What the command says (an lp command names its request) must not land
  // on the program's screen: it goes nowhere when it would reach a terminal.
  std::string command;
  if (::isatty(STDOUT_FILENO)) command += "exec 1>/dev/null\n";
  if (::isatty(STDERR_FILENO)) command += "exec 2>/dev/null\n";
  return command + PrinterCommand(setting, title);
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
  if (setting[0] != '|' && !PrinterIsCups()) return OpenFile(setting);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &previousPipeAction);
  fd_ = StartCommand(ShellCommand(setting, jobTitle_), pid_);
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
  blocks_ = S_ISREG(st.st_mode);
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
  if (blocks_) {
    if (kept_.size() + bytes.size() <= kFileBlock) {
      kept_.append(bytes);
      return true;
    }
    if (!FlushKept(poll)) return false;
    if (bytes.size() < kFileBlock) {
      kept_.assign(bytes);
      return true;
    }
  }
  return WriteOut(bytes, poll);
}

bool Device::FlushKept(const Poll& poll) {
  std::string_view rest(kept_);
  try {
    const bool done = WriteOut(rest, poll);
    kept_.erase(0, kept_.size() - rest.size());
    return done;
  } catch (...) {
    kept_.erase(0, kept_.size() - rest.size());
    throw;
  }
}

bool Device::WriteOut(std::string_view& bytes, const Poll& poll) {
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
        Abort();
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
    Abort();
    if (command) Raise(kErrDeviceFault);
    Raise(MapErrno(err));
  }
  return true;
}

bool Device::EndJob(const Poll& poll) {
  if (!pipe_) {
    // The bytes kept (after a failed block write, too) go out first.
    if (!kept_.empty()) {
      if (fd_ < 0) Open();
      if (!FlushKept(poll)) return false;
    }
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
  if (!pipe_ && fd_ >= 0 && !kept_.empty()) {
    try {
      FlushKept({});
    } catch (const Failure&) {
      // The user gave up on the printout: what cannot be written is lost.
    }
  }
  kept_.clear();
  Abort();
}

void Device::Abort() {
  if (pipe_) EndCommand();
  else CloseFile();
}

}  // namespace seeker
