// The terminal backend on a pseudo-terminal: key decoding per terminal type
// (input bytes and the keys they give), the attribute styles, change-only
// redraw, the too-small message, waiting reads that sleep until something
// comes (or, paced, until the next tick) and the text left after an error
// screen.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/keyboard.h"
#include "platform/terminal.h"

namespace seeker {
namespace {

std::string Printable(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c == 27) out += "\\e";
    else if (c < 32 || c >= 127) { char b[8]; std::snprintf(b, sizeof b, "\\x%02x", c); out += b; }
    else out += static_cast<char>(c);
  }
  return out;
}

// A pseudo-terminal with a terminal backend on its slave side; everything
// the backend writes is collected from the master side by a reader thread.
class PtyTerminal {
 public:
  PtyTerminal(const std::string& term, int cols = 80, int rows = 25, std::function<void()> onHangup = {}) {
    struct winsize size {};
    size.ws_col = static_cast<unsigned short>(cols);
    size.ws_row = static_cast<unsigned short>(rows);
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return;
    in_ = fdopen(dup(slave_), "r");
    out_ = fdopen(dup(slave_), "w");
    reader_ = std::thread([this] { Drain(); });
    TerminalSetup setup;
    setup.input = in_;
    setup.output = out_;
    setup.term = term;
    setup.handleSignals = false;
    setup.page = &page;
    setup.onHangup = std::move(onHangup);
    backend = OpenTerminal(setup, &why);
  }
  ~PtyTerminal() {
    backend.reset();
    if (out_) std::fclose(out_);
    if (in_) std::fclose(in_);
    if (slave_ >= 0) close(slave_);
    if (reader_.joinable()) reader_.join();  // the reader ends when the slave side closes
    if (master_ >= 0) close(master_);
  }

  // Puts `fd` where the backend reads its keys, as a terminal that went
  // away leaves a handle that reads end of file or fails.
  void ReplaceInput(int fd) { ASSERT_GE(dup2(fd, fileno(in_)), 0); }

  void Type(const std::string& bytes) { ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }

  // The bytes the backend wrote since the last call, up to a marker written
  // behind them on the same line (waiting for it at most 10 seconds).
  std::string TakeOutput() {
    std::string marker = "<sync" + std::to_string(++syncs_) + ">";
    EXPECT_EQ(write(slave_, marker.data(), marker.size()), static_cast<ssize_t>(marker.size()));
    std::unique_lock lock(mutex_);
    bool arrived = changed_.wait_for(lock, std::chrono::seconds(10),
                                     [&] { return output_.find(marker) != std::string::npos || closed_; });
    size_t at = output_.find(marker);
    if (at == std::string::npos) {
      ADD_FAILURE() << (arrived ? "the terminal closed" : "no output arrived in 10 seconds") << " before "
                    << marker;
      return {};
    }
    std::string out = output_.substr(0, at);
    output_.erase(0, at + marker.size());
    return out;
  }

  // The keys that the bytes give: waiting reads until a marker key typed
  // behind them arrives; every key before it came from the bytes.
  std::vector<Key> KeysFor(const std::string& bytes, size_t expected) {
    Keyboard kb;
    Type(bytes);
    for (int i = 0; i < 40 && kb.pending() < expected; ++i) backend->Fetch(ReadKind::Waiting, kb);
    Type("#");
    std::vector<Key> keys;
    for (int i = 0; i < 40; ++i) {
      if (kb.pending() == 0) backend->Fetch(ReadKind::Waiting, kb);
      if (kb.pending() == 0) continue;
      Key k = kb.Read(ReadKind::Interrupt);
      if (k == Key::Character('#')) break;
      keys.push_back(k);
    }
    return keys;
  }

  // Types the bytes and returns once all of them wait at the terminal's side.
  void TypeAndLetArrive(const std::string& bytes) {
    Type(bytes);
    int waiting = 0;
    for (int i = 0; i < 10000 && waiting < static_cast<int>(bytes.size()); ++i) {
      if (ioctl(slave_, FIONREAD, &waiting) != 0) break;
      if (waiting < static_cast<int>(bytes.size())) usleep(1000);
    }
  }

  void Resize(int cols, int rows, pthread_t signalled = pthread_self()) {
    struct winsize size {};
    size.ws_col = static_cast<unsigned short>(cols);
    size.ws_row = static_cast<unsigned short>(rows);
    ioctl(master_, TIOCSWINSZ, &size);
    // The pty is not the test's controlling terminal, so the signal a
    // terminal would send is sent here (to the thread that runs the backend).
    pthread_kill(signalled, SIGWINCH);
  }

  TextPage page;
  std::unique_ptr<Backend> backend;
  std::string why;

 private:
  void Drain() {
    char buf[4096];
    for (;;) {
      ssize_t n = read(master_, buf, sizeof buf);
      std::lock_guard lock(mutex_);
      if (n <= 0) {
        closed_ = true;
        changed_.notify_all();
        return;
      }
      output_.append(buf, static_cast<size_t>(n));
      changed_.notify_all();
    }
  }

  int master_ = -1;
  int slave_ = -1;
  std::FILE* in_ = nullptr;
  std::FILE* out_ = nullptr;
  std::thread reader_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string output_;
  bool closed_ = false;
  int syncs_ = 0;
};

// Curses colour numbers.
constexpr int kBlack = 0, kRed = 1, kYellow = 3, kBlue = 4, kCyan = 6,
              kWhite = 7;

constexpr Key Ext(uint8_t s) { return Key::Extended(s); }
constexpr Key Chr(uint8_t c) { return Key::Character(c); }

struct KeyCase {
  const char* bytes;
  std::vector<Key> keys;
};

// What every terminal type gives for what its users type.
const std::vector<KeyCase> kCommonKeys = {
    {"a", {Chr('a')}},
    {"\r", {Chr(kEnter)}},
    {"\n", {Chr(kEnter)}},
    {"\t", {Chr(kTab)}},
    {"\x7f", {Chr(kBackspace)}},
    {"\b", {Chr(kBackspace)}},
    {"\x0c", {Chr(kFormFeed)}},
    {"\x03", {Ext(kScanF10)}},  // Ctrl-C: F10, for terminals that keep F10 for themselves
    {"\033\x03", {Chr(kEscape), Ext(kScanF10)}},
    {"\033", {Chr(kEscape)}},
    {"\033c", {Ext(kScanAltC)}},
    {"\033C", {Ext(kScanAltC)}},
    {"\033u", {Ext(kScanAltU)}},
    {"\033p", {Ext(kScanAltP)}},
    {"\033r", {Ext(kScanAltR)}},
    {"\033j", {Ext(kScanAltJ)}},
    {"\xe3", {Ext(kScanAltC)}},  // eighth-bit Alt
    {"\xf5", {Ext(kScanAltU)}},
    {"\xea", {Ext(kScanAltJ)}},
    {"\033\033", {Chr(kEscape), Chr(kEscape)}},
    // Alt with a digit does the work of the function key of that number.
    {"\0331", {Ext(kScanF1)}},
    {"\0332", {Ext(kScanF2)}},
    {"\0333", {Ext(kScanF3)}},
    {"\0334", {Ext(kScanF4)}},
    {"\0335", {Ext(kScanF5)}},
    {"\0336", {Ext(kScanF6)}},
    {"\0337", {Ext(kScanF7)}},
    {"\0338", {Ext(kScanF8)}},
    {"\0339", {Ext(kScanF9)}},
    {"\0330", {Ext(kScanF10)}},
    {"\xb1", {Ext(kScanF1)}},  // eighth-bit Alt-1
    {"\xb0", {Ext(kScanF10)}},
    {"\0335\0330", {Ext(kScanF5), Ext(kScanF10)}},
    {"\0331\r", {Ext(kScanF1), Chr(kEnter)}},
    {"\xc3\xa9", {Chr(130)}},        // é
    {"\xe2\x94\x80", {Chr(196)}},    // a typed line piece
    {"\xe2\x82\xac", {}},            // the euro sign has no place in the code page
    {"ab\r", {Chr('a'), Chr('b'), Chr(kEnter)}},
    {"\033[1;5D", {Ext(kScanCtrlLeft)}},
    {"\033[1;5C", {Ext(kScanCtrlRight)}},
    {"\033[5;5~", {Ext(kScanCtrlPgUp)}},
    {"\033[6;5~", {Ext(kScanCtrlPgDn)}},
    {"\033[1;5H", {Ext(kScanCtrlHome)}},
    {"\033[1;5F", {Ext(kScanCtrlEnd)}},
    {"\033[5~", {Ext(kScanPgUp)}},
    {"\033[6~", {Ext(kScanPgDn)}},
    {"\033[1~", {Ext(kScanHome)}},
    {"\033[4~", {Ext(kScanEnd)}},
    {"\033[11~", {Ext(kScanF1)}},
    {"\033[15~", {Ext(kScanF5)}},
    {"\033[17~", {Ext(kScanF6)}},
    {"\033[21~", {Ext(kScanF10)}},
    {"\033OP", {Ext(kScanF1)}},
    {"\033OS", {Ext(kScanF4)}},
    {"\033[A", {Ext(kScanUp)}},
    {"\033[B", {Ext(kScanDown)}},
    {"\033[D", {Ext(kScanLeft)}},
    {"\033[C", {Ext(kScanRight)}},
    {"\033[1;2P", {}},  // Shift-F1: no key of the program, and nothing left over
};

// F12 in the VT220 form, then a character: what the descriptions of the
// xterm family and the linux console have.
const KeyCase kF12ThenCharacter = {"\033[24~x", {Ext(134), Chr('x')}};

// What a terminal type sends for its own keys, as its description has them.
struct TerminalKeys {
  const char* term;
  std::vector<KeyCase> keys;
};

const std::vector<TerminalKeys> kTerminalKeys = {
    {"xterm",
     {kF12ThenCharacter, {"\033OA", {Ext(kScanUp)}}, {"\033OB", {Ext(kScanDown)}}, {"\033OD", {Ext(kScanLeft)}},
      {"\033OC", {Ext(kScanRight)}}, {"\033OH", {Ext(kScanHome)}}, {"\033OF", {Ext(kScanEnd)}},
      {"\033OQ", {Ext(kScanF2)}}, {"\033OR", {Ext(kScanF3)}}, {"\033[18~", {Ext(kScanF7)}},
      {"\033[19~", {Ext(kScanF8)}}, {"\033[20~", {Ext(kScanF9)}}, {"\033OM", {Chr(kEnter)}}}},
    {"xterm-256color",
     {kF12ThenCharacter, {"\033OA", {Ext(kScanUp)}}, {"\033OH", {Ext(kScanHome)}}, {"\033OF", {Ext(kScanEnd)}},
      {"\033[20~", {Ext(kScanF9)}}}},
    {"screen-256color",
     {kF12ThenCharacter, {"\033OA", {Ext(kScanUp)}}, {"\033OB", {Ext(kScanDown)}}, {"\033[1~", {Ext(kScanHome)}},
      {"\033[4~", {Ext(kScanEnd)}}, {"\033OP", {Ext(kScanF1)}}, {"\033[20~", {Ext(kScanF9)}},
      {"\033[21~", {Ext(kScanF10)}}}},
    {"linux",
     {kF12ThenCharacter, {"\033[[A", {Ext(kScanF1)}}, {"\033[[B", {Ext(kScanF2)}}, {"\033[[C", {Ext(kScanF3)}},
      {"\033[[D", {Ext(kScanF4)}}, {"\033[[E", {Ext(kScanF5)}}, {"\033[1~", {Ext(kScanHome)}},
      {"\033[4~", {Ext(kScanEnd)}}, {"\033[G", {}}, {"\033[20~", {Ext(kScanF9)}}}},
    // Its function keys from F5 on are SS3 sequences of its own.
    {"vt100",
     {{"\033Ot", {Ext(kScanF5)}}, {"\033Ou", {Ext(kScanF6)}}, {"\033Ov", {Ext(kScanF7)}},
      {"\033Ol", {Ext(kScanF8)}}, {"\033Ow", {Ext(kScanF9)}}, {"\033Ox", {Ext(kScanF10)}},
      {"\033OA", {Ext(kScanUp)}}, {"\033OD", {Ext(kScanLeft)}}}},
};

class TerminalKeysTest : public testing::TestWithParam<TerminalKeys> {};

TEST_P(TerminalKeysTest, BytesGiveTheirKeys) {
  const TerminalKeys& t = GetParam();
  PtyTerminal pty(t.term);
  ASSERT_NE(pty.backend, nullptr) << pty.why;
  std::vector<KeyCase> cases = kCommonKeys;
  cases.insert(cases.end(), t.keys.begin(), t.keys.end());
  for (const auto& c : cases) {
    std::string bytes = c.bytes;
    std::vector<Key> got = pty.KeysFor(bytes, c.keys.size());
    std::vector<int> gotRaw, wantRaw;
    for (Key k : got) gotRaw.push_back(k.raw());
    for (Key k : c.keys) wantRaw.push_back(k.raw());
    EXPECT_EQ(gotRaw, wantRaw) << t.term << ": " << Printable(bytes) << " (raw: 0-255 characters, 256 + scan code)";
  }
}

// The bytes of a capability in the terminal type's description, as tput
// reads it (empty when the description has none).
std::string DescribedSequence(const std::string& term, const std::string& capability) {
  std::string command = "tput -T " + term + " " + capability + " 2>/dev/null";
  std::FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) {
    ADD_FAILURE() << "cannot run " << command;
    return {};
  }
  std::string bytes;
  char buf[64];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) bytes.append(buf, n);
  pclose(p);
  return bytes;
}

TEST_P(TerminalKeysTest, FunctionKeysOfTheDescriptionGiveTheirKeys) {
  const TerminalKeys& t = GetParam();
  PtyTerminal pty(t.term);
  ASSERT_NE(pty.backend, nullptr) << pty.why;
  int described = 0;
  for (int n = 1; n <= 10; ++n) {
    std::string bytes = DescribedSequence(t.term, "kf" + std::to_string(n));
    if (bytes.empty()) continue;
    ++described;
    std::vector<Key> got = pty.KeysFor(bytes, 1);
    ASSERT_EQ(got.size(), 1u) << t.term << " kf" << n << ": " << Printable(bytes);
    EXPECT_EQ(got[0].functionNumber(), n) << t.term << " kf" << n << ": " << Printable(bytes) << " gave raw "
                                          << got[0].raw();
  }
  EXPECT_EQ(described, 10) << t.term << ": the description lacks function keys";
}

INSTANTIATE_TEST_SUITE_P(Terminals, TerminalKeysTest, testing::ValuesIn(kTerminalKeys),
                         [](const auto& info) {
                           std::string n = info.param.term;
                           for (char& ch : n) if (ch == '-') ch = '_';
                           return n;
                         });

struct StyleCase {
  uint8_t attr;
  ColourDepth depth;
  CellStyle style;
};

TEST(TerminalStyle, AttributesMapToColoursAndVideoAttributes) {
  const std::vector<StyleCase> cases = {
      // 16 colours: the pair is 1 + background * 16 + foreground.
      {0x17, ColourDepth::kColours16, {.pair = 1 + 0x17, .fg = kWhite, .bg = kBlue}},
      {0x1F, ColourDepth::kColours16, {.pair = 1 + 0x1F, .fg = kWhite + 8, .bg = kBlue}},
      {0x74, ColourDepth::kColours16, {.pair = 1 + 0x74, .fg = kRed, .bg = kWhite}},
      {0x4F, ColourDepth::kColours16, {.pair = 1 + 0x4F, .fg = kWhite + 8, .bg = kRed}},
      {0x0E, ColourDepth::kColours16, {.pair = 1 + 0x0E, .fg = kYellow + 8, .bg = kBlack}},
      {0xF4, ColourDepth::kColours16, {.pair = 1 + 0x74, .fg = kRed, .bg = kWhite, .blink = true}},
      {0x06, ColourDepth::kColours16, {.pair = 1 + 0x06, .fg = kYellow, .bg = kBlack}},
      {0x03, ColourDepth::kColours16, {.pair = 1 + 0x03, .fg = kCyan, .bg = kBlack}},
      // 8 colours: bright is bold, 64 pairs of background * 8 + foreground.
      {0x1F, ColourDepth::kColours8, {.pair = 8 + 7, .fg = kWhite, .bg = kBlue, .bold = true}},
      {0x74, ColourDepth::kColours8, {.pair = 56 + 4, .fg = kRed, .bg = kWhite}},
      {0x00, ColourDepth::kColours8, {.pair = 7, .fg = kWhite, .bg = kBlack, .invisible = true}},
      {0x08, ColourDepth::kColours8, {.pair = 7, .fg = kWhite, .bg = kBlack, .bold = true}},
      // Monochrome: reverse for the light background, bold for bright.
      {0x07, ColourDepth::kMono, {}},
      {0x0F, ColourDepth::kMono, {.bold = true}},
      {0x70, ColourDepth::kMono, {.reverse = true}},
      {0x79, ColourDepth::kMono, {.bold = true, .reverse = true}},
      {0xF0, ColourDepth::kMono, {.blink = true, .reverse = true}},
      {0x01, ColourDepth::kMono, {.underline = true}},
      {0x87, ColourDepth::kMono, {.blink = true}},
  };
  for (const auto& c : cases) {
    CellStyle s = StyleForAttribute(c.attr, c.depth);
    EXPECT_EQ(s, c.style) << "attribute " << std::hex << int(c.attr) << " depth " << int(c.depth) << ": pair "
                          << std::dec << s.pair << " fg " << s.fg << " bg " << s.bg << " bold " << s.bold
                          << " blink " << s.blink << " reverse " << s.reverse;
  }
}

TEST(TerminalStyle, EveryColourAttributeHasItsOwnPair) {
  std::vector<int> seen(129, 0);
  for (int a = 0; a < 128; ++a) {
    CellStyle s = StyleForAttribute(static_cast<uint8_t>(a), ColourDepth::kColours16);
    ASSERT_GE(s.pair, 1);
    ASSERT_LE(s.pair, 128);
    EXPECT_EQ(seen[s.pair]++, 0) << "pair " << s.pair << " used twice";
  }
}

TEST(TerminalKeyboard, EmptyingTheBufferDropsKeysStillAtTheTerminal) {
  // Keys typed while the program is busy (during loading, say) are in the
  // buffer on a PC; here they may still wait at the terminal, and emptying
  // the buffer must drop them as well.
  const char* typedAhead[] = {"abc", "\r\r\r", "\033[21~", "\033OP\033[A", "\033c", "\xc3\xa9x"};
  PtyTerminal pty("xterm-256color");
  ASSERT_NE(pty.backend, nullptr) << pty.why;
  for (const char* bytes : typedAhead) {
    pty.TypeAndLetArrive(bytes);
    pty.backend->DiscardTyped();
    EXPECT_TRUE(pty.KeysFor("", 0).empty()) << Printable(bytes);
  }
}

// A backend that counts how often the keys it holds are thrown away.
class CountingBackend : public Backend {
 public:
  explicit CountingBackend(int* discards) : discards_(discards) {}
  void Fetch(ReadKind, Keyboard&) override {}
  void Present() override {}
  uint32_t Ticks() override { return 0; }
  bool HasColours() const override { return true; }
  void DiscardTyped() override { ++*discards_; }
  void Finish(bool) override {}

 private:
  int* discards_;
};

TEST(TerminalKeyboard, FlushEmptiesTheBufferAndTheBackend) {
  int discards = 0;
  InstallBackend(std::make_unique<CountingBackend>(&discards));
  Keyboard& kb = System().keyboard;
  kb.Push(Key::Character('a'));
  kb.Push(Key::Character(kEnter));
  kb.Flush();
  EXPECT_EQ(kb.pending(), 0u);
  EXPECT_EQ(discards, 1);
  InstallBackend(nullptr);
}

TEST(TerminalScreen, OnlyChangedCellsAreRedrawn) {
  PtyTerminal pty("xterm-256color");
  ASSERT_NE(pty.backend, nullptr) << pty.why;
  for (int r = 1; r <= kRows; ++r)
    for (int c = 1; c <= kCols; ++c) pty.page.set(r, c, static_cast<uint8_t>('A' + (r + c) % 26), 0x17);
  pty.backend->Present();
  std::string full = pty.TakeOutput();
  EXPECT_GT(full.size(), 2000u);
  EXPECT_NE(full.find("CDEFG"), std::string::npos);

  pty.backend->Present();
  EXPECT_LT(pty.TakeOutput().size(), 8u) << "a page without changes was drawn again";

  pty.page.set(10, 40, 196, 0x74);
  pty.backend->Present();
  std::string one = pty.TakeOutput();
  EXPECT_NE(one.find("\xe2\x94\x80"), std::string::npos) << "the line piece is drawn as U+2500";
  EXPECT_LT(one.size(), 64u) << "one changed cell wrote " << one.size() << " bytes: " << Printable(one);
  EXPECT_FALSE(pty.page.rowChanged(10));
}

TEST(TerminalScreen, CodePageCharactersAreDrawnAsUnicode) {
  PtyTerminal pty("xterm-256color");
  ASSERT_NE(pty.backend, nullptr) << pty.why;
  pty.backend->Present();
  pty.TakeOutput();
  const uint8_t text[] = {218, 196, 191, 24, 25, 26, 27, 251, 'x'};
  for (int i = 0; i < 9; ++i) pty.page.set(5, 10 + i, text[i], 0x07);
  pty.backend->Present();
  EXPECT_NE(pty.TakeOutput().find("┌─┐↑↓→←√x"), std::string::npos);
}

TEST(TerminalScreen, SmallTerminalShowsAMessageUntilEnlarged) {
  PtyTerminal pty("xterm-256color", 60, 20);
  ASSERT_NE(pty.backend, nullptr) << pty.why;
  pty.page.set(1, 1, 'Q', 0x07);
  pty.backend->Present();
  std::string shown = pty.TakeOutput();
  EXPECT_NE(shown.find("Seeker needs a terminal of at least 80 x 25;"), std::string::npos) << shown;
  EXPECT_NE(shown.find("60x20."), std::string::npos);
  EXPECT_EQ(shown.find('Q'), std::string::npos);

  pty.Resize(100, 30);
  Keyboard kb;
  pty.backend->Fetch(ReadKind::Waiting, kb);
  std::string after = pty.TakeOutput();
  EXPECT_NE(after.find('Q'), std::string::npos) << "the page is shown again when the terminal is large enough";
  EXPECT_EQ(kb.pending(), 0u);
}

TEST(TerminalScreen, KeysTypedWhileTooSmallAreDropped) {
  // Typed blind, a search and its Enter would run unseen: every key, whatever
  // its kind, is dropped until the page can be seen again.
  const char* typedBlind[] = {"STEEL\r", "\r", "\033[21~", "\033OP", "\0331", "\0330", "\x03", "\033c",
                              "\033[A", "\xc3\xa9", "\033"};
  PtyTerminal pty("xterm-256color");
  ASSERT_NE(pty.backend, nullptr) << pty.why;
  pty.page.set(1, 1, 'Q', 0x07);
  pty.backend->Present();
  pty.TakeOutput();
  pty.Resize(70, 20);
  Keyboard kb;
  pty.backend->Fetch(ReadKind::Waiting, kb);
  EXPECT_NE(pty.TakeOutput().find("70x20."), std::string::npos) << "the terminal was not found too small";
  for (const char* bytes : typedBlind) {
    for (ReadKind kind : {ReadKind::Waiting, ReadKind::Interrupt}) {
      pty.TypeAndLetArrive(bytes);
      pty.backend->Fetch(kind, kb);
      EXPECT_EQ(kb.pending(), 0u) << Printable(bytes) << " typed while the terminal is too small gave a key ("
                                  << (kind == ReadKind::Waiting ? "waiting read" : "interrupt poll") << ")";
      while (kb.pending() > 0) kb.Read(ReadKind::Interrupt);
    }
  }

  // Keys still waiting at the terminal when it is enlarged were typed blind too.
  pty.TypeAndLetArrive("F\r");
  pty.Resize(80, 25);
  pty.backend->Fetch(ReadKind::Waiting, kb);
  EXPECT_EQ(kb.pending(), 0u) << "keys typed before the enlarging were kept";
  EXPECT_NE(pty.TakeOutput().find('Q'), std::string::npos) << "the page is not shown again";

  // Once the page shows, keys are read again.
  std::vector<Key> keys = pty.KeysFor("a\r", 2);
  EXPECT_EQ(keys, (std::vector<Key>{Chr('a'), Chr(kEnter)}));
}

// An idle waiting read sleeps until a key comes: it does not return empty
// handed after a while (the typist types only long after the read began).
TEST(TerminalWait, AWaitingReadSleepsUntilAKeyIsTyped) {
  PtyTerminal pty("xterm-256color");
  ASSERT_NE(pty.backend, nullptr) << pty.why;
  std::atomic<bool> typed{false};
  std::thread typist([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    typed = true;
    pty.Type("k");
  });
  Keyboard kb;
  pty.backend->Fetch(ReadKind::Waiting, kb);
  EXPECT_TRUE(typed) << "the waiting read returned before anything was typed";
  typist.join();
  if (kb.pending() == 0) pty.backend->Fetch(ReadKind::Waiting, kb);
  ASSERT_EQ(kb.pending(), 1u);
  EXPECT_EQ(kb.Read(ReadKind::Interrupt), Chr('k'));
}

// A resize wakes a sleeping waiting read: the page is fitted to the new size
// at once, not at the next key.
TEST(TerminalWait, AResizeWakesAWaitingRead) {
  PtyTerminal pty("xterm-256color");
  ASSERT_NE(pty.backend, nullptr) << pty.why;
  pty.page.set(1, 1, 'Q', 0x07);
  pty.backend->Present();
  pty.TakeOutput();
  const pthread_t reader = pthread_self();
  std::thread resizer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    pty.Resize(70, 20, reader);
  });
  Keyboard kb;
  pty.backend->Fetch(ReadKind::Waiting, kb);
  resizer.join();
  EXPECT_EQ(kb.pending(), 0u);
  EXPECT_NE(pty.TakeOutput().find("70x20."), std::string::npos) << "the resize did not end the wait";
}

// A paced read returns with nothing typed once the tick counter has moved,
// and a key typed ahead still comes at once.
TEST(TerminalWait, APacedReadReturnsByTheNextTick) {
  PtyTerminal pty("xterm-256color");
  ASSERT_NE(pty.backend, nullptr) << pty.why;
  Keyboard kb;
  for (int i = 0; i < 3; ++i) {
    const uint32_t before = pty.backend->Ticks();
    pty.backend->FetchPaced(kb);
    EXPECT_EQ(kb.pending(), 0u);
    EXPECT_NE(pty.backend->Ticks(), before) << "a paced read returned before the tick moved";
  }
  pty.TypeAndLetArrive("p");
  pty.backend->FetchPaced(kb);
  ASSERT_EQ(kb.pending(), 1u);
  EXPECT_EQ(kb.Read(ReadKind::Interrupt), Chr('p'));
}

// A terminal that went away: its input reads end of file (a pipe whose
// writer is gone) or fails with EIO (a pseudo-terminal whose other side is
// closed). Every kind of read reports the hangup instead of "no key", once,
// and reads nothing afterwards instead of spinning.
int DeadInputAtEnd() {
  int ends[2];
  if (pipe(ends) != 0) return -1;
  close(ends[1]);
  return ends[0];
}

int DeadInputFailing() {
  int master = -1, slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return -1;
  close(master);
  return slave;
}

TEST(TerminalHangup, AGoneTerminalIsReportedByEveryRead) {
  struct Case {
    const char* input;
    int (*open)();
  };
  const Case inputs[] = {{"end of file", DeadInputAtEnd}, {"EIO", DeadInputFailing}};
  const ReadKind kinds[] = {ReadKind::Waiting, ReadKind::Interrupt};
  for (const Case& c : inputs) {
    for (int paced = 0; paced < 3; ++paced) {
      SCOPED_TRACE(std::string(c.input) + ", read " + std::to_string(paced));
      int hangups = 0;
      PtyTerminal pty("xterm-256color", 80, 25, [&] { ++hangups; });
      ASSERT_NE(pty.backend, nullptr) << pty.why;
      int dead = c.open();
      ASSERT_GE(dead, 0);
      pty.ReplaceInput(dead);
      close(dead);
      Keyboard kb;
      // A waiting read, an interrupt poll and a paced wait in turn; the
      // waiting read would block for ever if the hangup went unseen.
      for (int i = 0; i < 5; ++i) {
        if (paced == 2) pty.backend->FetchPaced(kb);
        else pty.backend->Fetch(kinds[paced], kb);
      }
      EXPECT_EQ(hangups, 1);
      EXPECT_EQ(kb.pending(), 0u);
    }
  }
}

// Without a handler of its own the program ends as on a hangup signal.
TEST(TerminalHangup, AGoneTerminalEndsTheProgramAsAHangupDoes) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        PtyTerminal pty("xterm-256color");
        if (pty.backend == nullptr) std::_Exit(3);
        int dead = DeadInputFailing();
        pty.ReplaceInput(dead);
        Keyboard kb;
        pty.backend->Fetch(ReadKind::Waiting, kb);
        std::_Exit(4);
      },
      testing::ExitedWithCode(128 + SIGHUP), "");
}

TEST(TerminalText, MessagesAndExitText) {
  EXPECT_EQ(TooSmallMessage(70, 20),
            "Seeker needs a terminal of at least 80 x 25; this one is 70x20. Please enlarge it.");
  TextPage page;
  const std::string error = " ERROR  53  AT  12 ";
  for (size_t i = 0; i < error.size(); ++i) page.set(3, 5 + static_cast<int>(i), static_cast<uint8_t>(error[i]), 0x07);
  page.set(5, 1, 205, 0x07);
  EXPECT_EQ(PageTextForExit(page), "\n\n     ERROR  53  AT  12\n\n═\n");
  EXPECT_EQ(PageTextForExit(TextPage()), "");
}

TEST(TerminalOpen, RefusesATerminalThatCannotPositionTheCursor) {
  struct Case {
    const char* term;
    bool opens;
  };
  for (const Case& c : {Case{"dumb", false}, Case{"xterm", true}}) {
    PtyTerminal pty(c.term);
    EXPECT_EQ(pty.backend != nullptr, c.opens) << c.term << ": " << pty.why;
    if (!c.opens) {
      EXPECT_NE(pty.why.find("cannot position the cursor"), std::string::npos) << pty.why;
    }
  }
}

TEST(TerminalOpen, RefusesWhatIsNotATerminal) {
  std::FILE* f = std::tmpfile();
  TerminalSetup setup;
  setup.input = f;
  setup.output = f;
  setup.handleSignals = false;
  std::string why;
  EXPECT_EQ(OpenTerminal(setup, &why), nullptr);
  EXPECT_NE(why.find("terminal"), std::string::npos);
  std::fclose(f);
}

}  // namespace
}  // namespace seeker
