// The ncurses terminal backend: page drawing with change tracking, colour
// pairs, key input that blocks until something happens (or, for a paced
// wait, until the next tick), the tick clock, the too-small
// terminal message (keys typed while it shows are dropped), and restoring
// the terminal on exit, signals and crashes, and ending the program when
// the terminal goes away without a hangup signal.
#include "platform/terminal.h"

#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/cp437.h"
#include "platform/keyboard.h"
#include "platform/tempfiles.h"
#include "platform/termkeys.h"

namespace seeker {

int CursesColour(int pcColour) {
  static constexpr int kOrder[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
  return kOrder[pcColour & 7];
}

CellStyle StyleForAttribute(uint8_t attr, ColourDepth depth) {
  int fg = attr & 15;
  int bg = (attr >> 4) & 7;
  CellStyle s;
  s.blink = (attr & 128) != 0;
  switch (depth) {
    case ColourDepth::kColours16:
      s.pair = 1 + bg * 16 + fg;
      s.fg = CursesColour(fg) + (fg & 8);
      s.bg = CursesColour(bg);
      break;
    case ColourDepth::kColours8:
      // 64 pairs, numbered background * 8 + foreground. Pair 0 is the
      // terminal's own default, so black on black borrows light grey on
      // black and hides its text (bright black shows as bold instead).
      s.pair = bg * 8 + (fg & 7);
      s.fg = CursesColour(fg);
      s.bg = CursesColour(bg);
      s.bold = (fg & 8) != 0;
      if (s.pair == 0) {
        s.pair = 7;
        s.fg = COLOR_WHITE;
        s.invisible = !s.bold;
      }
      break;
    case ColourDepth::kMono:
      // A monochrome display: light backgrounds (and dark text on any
      // background) show reversed, bright text bold, blue-on-black underlined.
      s.reverse = bg == 7 || (bg != 0 && (fg & 7) == 0);
      s.bold = (fg & 8) != 0;
      s.underline = !s.reverse && bg == 0 && (fg & 7) == 1;
      break;
  }
  return s;
}

std::string TooSmallMessage(int cols, int rows) {
  return "Seeker needs a terminal of at least 80 x 25; this one is " + std::to_string(cols) + "x" +
         std::to_string(rows) + ". Please enlarge it.";
}

std::string PageTextForExit(const TextPage& page) {
  std::vector<std::string> textLines;
  for (int r = 1; r <= kRows; ++r) {
    std::string line = page.rowText(r);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    textLines.push_back(line);
  }
  while (!textLines.empty() && textLines.back().empty()) textLines.pop_back();
  std::string out;
  for (const auto& l : textLines) out += l + "\n";
  return out;
}

namespace {

using Clock = std::chrono::steady_clock;

// One BIOS tick: 65536 / 1193182 seconds.
constexpr double kTicksPerSecond = 1193182.0 / 65536.0;
// The longest time long work goes without the screen being brought up to date.
constexpr auto kPresentInterval = std::chrono::milliseconds(50);

// ---- Restoring the terminal from a signal handler ----
// Everything a handler needs is prepared in advance, so that it only calls
// tcsetattr and write.
struct RestoreState {
  char bytes[512];
  size_t length = 0;
  int fd = -1;
  struct termios modes;
  bool haveModes = false;
  volatile sig_atomic_t active = 0;
};
RestoreState restoreState;

void RestoreFromSignal() {
  if (!restoreState.active) return;
  restoreState.active = 0;
  if (restoreState.haveModes) tcsetattr(restoreState.fd, TCSANOW, &restoreState.modes);
  size_t done = 0;
  while (done < restoreState.length) {
    ssize_t n = write(restoreState.fd, restoreState.bytes + done, restoreState.length - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
}

// Both remove the temporary files of unfinished saves first, so that an
// ended program leaves only whole files behind.
void OnEndSignal(int sig) {
  RemoveLiveTemporaries();
  RestoreFromSignal();
  _exit(128 + sig);
}

// The terminal is gone: the program ends as on a hangup signal, except that
// nothing is written to a terminal that cannot take it.
[[noreturn]] void EndOnHangup() {
  restoreState.active = 0;
  OnEndSignal(SIGHUP);
  _exit(128 + SIGHUP);  // not reached: OnEndSignal ends the process
}

void OnCrashSignal(int sig) {
  RemoveLiveTemporaries();
  RestoreFromSignal();
  signal(sig, SIG_DFL);
  raise(sig);
}

void AppendCapability(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return;
  size_t n = std::strlen(value);
  if (restoreState.length + n > sizeof restoreState.bytes) return;
  std::memcpy(restoreState.bytes + restoreState.length, value, n);
  restoreState.length += n;
}

void PrepareRestore(int fd, const struct termios* modes) {
  restoreState.length = 0;
  // CAN ends an escape sequence the program may have been half-way through.
  restoreState.bytes[restoreState.length++] = '\030';
  AppendCapability("sgr0");
  AppendCapability("cnorm");
  AppendCapability("rmkx");
  AppendCapability("rmcup");
  restoreState.fd = fd;
  restoreState.haveModes = modes != nullptr;
  if (modes) restoreState.modes = *modes;
}

void InstallSignalHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  static std::vector<char> altStack(64 * 1024);
  stack_t ss{};
  ss.ss_sp = altStack.data();
  ss.ss_size = altStack.size();
  sigaltstack(&ss, nullptr);
  struct sigaction end {};
  end.sa_handler = OnEndSignal;
  sigemptyset(&end.sa_mask);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &end, nullptr);
  struct sigaction crash {};
  crash.sa_handler = OnCrashSignal;
  crash.sa_flags = SA_ONSTACK | SA_RESETHAND | SA_NODEFER;
  sigemptyset(&crash.sa_mask);
  for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE}) sigaction(sig, &crash, nullptr);
}

bool LocaleIsUtf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

// The character drawn for a code page 437 character where the locale has no
// Unicode: ASCII as it is, line pieces and blocks as their nearest ASCII.
wchar_t AsciiGlyph(uint8_t c) {
  if (c >= 32 && c < 127) return c;
  char32_t u = Cp437ToUnicode(c);
  if (u == 0x2500 || u == 0x2550) return '-';
  if (u == 0x2502 || u == 0x2551) return '|';
  if (u >= 0x2500 && u <= 0x256C) return '+';
  if (u >= 0x2591 && u <= 0x2593) return '#';
  if (u >= 0x2580 && u <= 0x2590) return '#';
  if (u == 0x0020 || u == 0x00A0) return ' ';
  return '?';
}

class TerminalBackend;
TerminalBackend* activeTerminal = nullptr;

class TerminalBackend final : public Backend {
 public:
  TerminalBackend(SCREEN* screen, const TerminalSetup& setup, bool unicode)
      : screen_(screen), output_(setup.output), page_(setup.page ? setup.page : &System().page),
        inputFd_(fileno(setup.input)), onHangup_(setup.onHangup), start_(Clock::now()),
        lastPresent_(start_) {
    for (int c = 0; c < 256; ++c) {
      auto ch = static_cast<uint8_t>(c);
      glyphs_[c] = unicode ? static_cast<wchar_t>(Cp437ToUnicode(ch)) : AsciiGlyph(ch);
    }
    if (has_colors()) start_color();
    colours_ = has_colors() && COLORS >= 8;
    if (colours_) {
      depth_ = (COLORS >= 16 && COLOR_PAIRS >= 129) ? ColourDepth::kColours16
               : COLOR_PAIRS >= 64                  ? ColourDepth::kColours8
                                                    : ColourDepth::kMono;
    }
    if (depth_ != ColourDepth::kMono) {
      for (int a = 0; a < 128; ++a) {
        CellStyle s = StyleForAttribute(static_cast<uint8_t>(a), depth_);
        if (s.pair == 0) continue;
        init_pair(static_cast<short>(s.pair), static_cast<short>(s.fg), static_cast<short>(s.bg));
      }
    }
    page_->markAllChanged();
    CheckSize();
  }

  ~TerminalBackend() override {
    if (!finished_) EndScreen();
    delscreen(screen_);
    if (activeTerminal == this) activeTerminal = nullptr;
  }

  void Present() override {
    if (finished_) return;
    set_term(screen_);
    lastPresent_ = Clock::now();
    if (tooSmall_) return;
    for (int r = 1; r <= kRows; ++r) {
      if (!page_->rowChanged(r)) continue;
      for (int c = page_->firstChanged(r); c <= page_->lastChanged(r); ++c) DrawCell(r, c);
    }
    page_->clearChanges();
    wnoutrefresh(stdscr);
    doupdate();
  }

  void Fetch(ReadKind kind, Keyboard& keyboard) override {
    Take(kind == ReadKind::Waiting ? Until::Input : Until::Now, keyboard);
  }

  void FetchPaced(Keyboard& keyboard) override { Take(Until::NextTick, keyboard); }

  void DiscardTyped() override {
    if (finished_) return;
    set_term(screen_);
    wtimeout(stdscr, 0);
    auto more = [] { return wgetch(stdscr); };
    std::vector<InputEvent> events;
    for (int code = wgetch(stdscr); code != ERR; code = wgetch(stdscr)) {
      events.clear();
      DecodeInput(code, more, events);
      for (const auto& e : events) {
        if (e.kind == InputEvent::kResize) OnResize();
      }
    }
  }

  uint32_t Ticks() override { return TicksAt(Clock::now()); }

  bool PageVisible() const override { return !tooSmall_; }

  bool HasColours() const override { return colours_; }

  void Beep() override {
    if (!finished_) ::beep();
  }

  void Finish(bool onErrorScreen) override {
    if (finished_) return;
    EndScreen();
    if (onErrorScreen) {
      std::string text = PageTextForExit(*page_);
      std::fwrite(text.data(), 1, text.size(), output_);
      std::fflush(output_);
    }
  }

  // Puts the terminal back (normal exit path, without printing anything).
  void EndScreen() {
    finished_ = true;
    if (activeTerminal == this) restoreState.active = 0;
    set_term(screen_);
    curs_set(1);
    endwin();
  }

 private:
  // How long a fetch may wait for input: not at all (an interrupt poll),
  // until something comes (a waiting read), or until the next tick at most
  // (a paced wait).
  enum class Until { Now, Input, NextTick };

  // The tick counter at a time: whole ticks since the backend started.
  uint32_t TicksAt(Clock::time_point t) const {
    double seconds = std::chrono::duration<double>(t - start_).count();
    return static_cast<uint32_t>(static_cast<uint64_t>(seconds * kTicksPerSecond));
  }

  // A time at which the counter has moved on from its value at `now` (a
  // little after the tick, so that rounding cannot leave it short).
  Clock::time_point NextTickAfter(Clock::time_point now) const {
    const double next = static_cast<double>(static_cast<uint64_t>(TicksAt(now)) + 1) / kTicksPerSecond;
    return start_ + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(next)) +
           std::chrono::microseconds(100);
  }

  // The first code read from the terminal, or ERR when nothing came in the
  // time allowed. Nothing runs while it waits, no timer and no polling: the
  // process sleeps until the terminal has input, a signal arrives (a resize
  // among them) or, for a paced wait, the tick is over. The caller asks
  // again when it wants more.
  int FirstCode(Until until) {
    wtimeout(stdscr, 0);
    if (until == Until::Now) {
      // A look at the terminal that cannot wait, so that long work notices a
      // terminal that went away; at most once in the time between two
      // presents, since long work polls once a record.
      const Clock::time_point now = Clock::now();
      if (now - lastGoneCheck_ >= kPresentInterval) {
        lastGoneCheck_ = now;
        struct pollfd input {inputFd_, POLLIN, 0};
        if (poll(&input, 1, 0) > 0 && Gone(input.revents, ERR)) return Hangup();
      }
      return wgetch(stdscr);
    }
    // A resize that came between looking for input and going to sleep would
    // go unseen until the next key: it is held back until the sleep lets it in.
    sigset_t resize, kept, sleeping;
    sigemptyset(&resize);
    sigaddset(&resize, SIGWINCH);
    sigprocmask(SIG_BLOCK, &resize, &kept);
    sleeping = kept;
    sigdelset(&sleeping, SIGWINCH);
    const Clock::time_point deadline = NextTickAfter(Clock::now());
    int code = wgetch(stdscr);  // what ncurses holds already, or a resize it has seen
    if (code == ERR) {
      struct timespec left {};
      struct timespec* timeout = nullptr;
      if (until == Until::NextTick) {
        const auto rest = std::max(Clock::duration::zero(), deadline - Clock::now());
        const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(rest).count();
        left.tv_sec = static_cast<time_t>(nanos / 1000000000);
        left.tv_nsec = static_cast<long>(nanos % 1000000000);
        timeout = &left;
      }
      struct pollfd input {inputFd_, POLLIN, 0};
      // A signal ends the sleep too: a resize is then read as its key.
      const int ready = ppoll(&input, 1, timeout, &sleeping);
      if (ready != 0) code = wgetch(stdscr);
      if (ready > 0 && Gone(input.revents, code)) code = Hangup();
    }
    sigprocmask(SIG_SETMASK, &kept, nullptr);
    return code;
  }

  // Whether the terminal's input has gone for good, after a poll that gave
  // `revents` and a read that gave `code`: the line was hung up or the
  // handle no longer works, or the terminal said it had input and the read
  // found none, at end of file or failing with an error that stays (EIO,
  // EBADF, ENXIO). Such a terminal stays readable for ever, and taking it
  // for "no key yet" would make every wait spin.
  bool Gone(short revents, int code) {
    if ((revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return true;
    if ((revents & POLLIN) == 0 || code != ERR) {
      emptyReads_ = 0;
      return false;
    }
    int waiting = 0;
    if (ioctl(inputFd_, FIONREAD, &waiting) != 0) return errno == EIO || errno == EBADF || errno == ENXIO;
    // Readable with nothing to read is end of file; a few in a row rule out
    // a read that only took the start of a key sequence.
    return waiting == 0 && ++emptyReads_ >= kEmptyReadsAtEnd;
  }

  // The terminal went away: nothing more is read or drawn, and the program
  // ends unless the one who set up the backend handles it.
  int Hangup() {
    finished_ = true;
    if (activeTerminal == this) restoreState.active = 0;
    if (!onHangup_) EndOnHangup();
    onHangup_();
    return ERR;
  }

  // One fetch: the page shown, then every code the terminal has, decoded
  // into keys for the buffer.
  void Take(Until until, Keyboard& keyboard) {
    if (finished_) return;
    set_term(screen_);
    if (until != Until::Now) {
      Present();
    } else if (Clock::now() - lastPresent_ >= kPresentInterval) {
      Present();
    }
    int code = FirstCode(until);
    if (finished_) return;
    wtimeout(stdscr, 0);
    auto more = [] { return wgetch(stdscr); };
    std::vector<InputEvent> events;
    while (code != ERR) {
      events.clear();
      DecodeInput(code, more, events);
      for (const auto& e : events) {
        if (e.kind == InputEvent::kResize) {
          OnResize();
        } else if (!tooSmall_) {
          // Keys typed while the page cannot be seen are dropped: nothing
          // runs that the user could not watch.
          keyboard.Push(e.key);
        }
      }
      if (keyboard.pending() >= Keyboard::kBufferSize) break;
      code = wgetch(stdscr);
    }
  }

  void DrawCell(int r, int c) {
    uint8_t a = page_->attr(r, c);
    CellStyle s = StyleForAttribute(a, depth_);
    attr_t attrs = A_NORMAL;
    if (s.bold) attrs |= A_BOLD;
    if (s.blink) attrs |= A_BLINK;
    if (s.reverse) attrs |= A_REVERSE;
    if (s.underline) attrs |= A_UNDERLINE;
    if (s.invisible) attrs |= A_INVIS;
    wchar_t text[2] = {glyphs_[page_->ch(r, c)], 0};
    cchar_t cell;
    setcchar(&cell, text, attrs, static_cast<short>(s.pair), nullptr);
    mvwadd_wch(stdscr, r - 1, c - 1, &cell);
  }

  bool CheckSize() {
    bool small = LINES < kRows || COLS < kCols;
    if (small) {
      werase(stdscr);
      std::string message = TooSmallMessage(COLS, LINES);
      // Word-wrapped into the width there is.
      int row = 0;
      size_t at = 0;
      int width = COLS > 0 ? COLS : 1;
      while (at < message.size() && row < LINES) {
        size_t end = std::min(message.size(), at + static_cast<size_t>(width));
        if (end < message.size()) {
          size_t space = message.rfind(' ', end);
          if (space != std::string::npos && space > at) end = space;
        }
        mvwaddnstr(stdscr, row++, 0, message.c_str() + at, static_cast<int>(end - at));
        at = end;
        while (at < message.size() && message[at] == ' ') ++at;
      }
      wnoutrefresh(stdscr);
      doupdate();
    }
    tooSmall_ = small;
    return small;
  }

  void OnResize() {
    bool wasSmall = tooSmall_;
    if (CheckSize()) return;
    if (wasSmall) {
      // What still waits at the terminal was typed before the page could be
      // seen again, and goes the way of the keys typed while it was too small.
      flushinp();
      werase(stdscr);
    }
    // Everything is drawn again: the terminal may have lost or moved cells.
    clearok(curscr, TRUE);
    page_->markAllChanged();
    Present();
  }

  SCREEN* screen_;
  std::FILE* output_;
  TextPage* page_;
  int inputFd_;
  std::function<void()> onHangup_;
  // Reads in a row that found the terminal readable and nothing in it.
  int emptyReads_ = 0;
  static constexpr int kEmptyReadsAtEnd = 3;
  Clock::time_point start_;
  Clock::time_point lastPresent_;
  Clock::time_point lastGoneCheck_{};
  ColourDepth depth_ = ColourDepth::kMono;
  bool colours_ = false;
  bool tooSmall_ = false;
  bool finished_ = false;
  wchar_t glyphs_[256];
};

void RestoreAtExit() {
  if (activeTerminal != nullptr) activeTerminal->Finish(false);
}

}  // namespace

std::unique_ptr<Backend> OpenTerminal(const TerminalSetup& setup, std::string* why) {
  int outFd = fileno(setup.output);
  int inFd = fileno(setup.input);
  if (!isatty(inFd) || !isatty(outFd)) {
    if (why) *why = "standard input and output must be a terminal (use --keys to run without one)";
    return nullptr;
  }
  // Only the character type follows the user's locale: number formatting
  // stays as the program writes it into files.
  std::setlocale(LC_CTYPE, "");
  if (!LocaleIsUtf8()) std::setlocale(LC_CTYPE, "C.UTF-8");
  bool unicode = LocaleIsUtf8();

  struct termios modes;
  bool haveModes = tcgetattr(outFd, &modes) == 0;
  std::string term = setup.term;
  if (term.empty()) {
    const char* env = std::getenv("TERM");
    term = env ? env : "";
  }
  if (term.empty()) {
    if (why) *why = "the terminal type is not set (TERM)";
    return nullptr;
  }
  SCREEN* screen = newterm(term.c_str(), setup.output, setup.input);
  if (screen == nullptr) {
    if (why) *why = "the terminal type \"" + term + "\" is not known";
    return nullptr;
  }
  set_term(screen);
  // The screen is drawn cell by cell at given positions: a terminal that
  // cannot move its cursor (a "dumb" one) would only show a jumble.
  const char* moveCursor = tigetstr("cup");
  if (moveCursor == nullptr || moveCursor == reinterpret_cast<char*>(-1)) {
    endwin();
    delscreen(screen);
    if (why) *why = "the terminal type \"" + term + "\" cannot position the cursor";
    return nullptr;
  }
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  meta(stdscr, TRUE);
  leaveok(stdscr, TRUE);
  set_escdelay(25);
  curs_set(0);
  DefineTerminalKeys();

  auto backend = std::make_unique<TerminalBackend>(screen, setup, unicode);
  if (setup.handleSignals) {
    PrepareRestore(outFd, haveModes ? &modes : nullptr);
    activeTerminal = backend.get();
    restoreState.active = 1;
    InstallSignalHandlers();
    static bool atExitSet = false;
    if (!atExitSet) {
      atExitSet = true;
      std::atexit(RestoreAtExit);
    }
  }
  return backend;
}

std::unique_ptr<Backend> CreateTerminalBackend(std::string* why) { return OpenTerminal(TerminalSetup{}, why); }

}  // namespace seeker
