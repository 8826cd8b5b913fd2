// Terminal key decoding: the sequence table bound with define_key, ncurses key
// codes to PC keys, Alt keys and UTF-8 input.
#include "platform/termkeys.h"

#include <curses.h>
#include <term.h>

#include <cstring>
#include <string_view>

#include "platform/cp437.h"

namespace seeker {
namespace {

// Codes bound by DefineTerminalKeys: this base plus the key's raw value.
constexpr int kBoundBase = 0x1000;
constexpr int BoundCode(Key k) { return kBoundBase + k.raw(); }

constexpr Key Ext(uint8_t scan) { return Key::Extended(scan); }

struct Sequence {
  const char* bytes;
  Key key;
};

// Sequences sent by xterm and its relatives (tmux, screen, VTE), rxvt and the
// linux console, whether or not the terminal's description lists them.
constexpr Sequence kSequences[] = {
    // Function keys: VT100 keypad form, VT220 form, linux console F1-F5.
    {"\033OP", Ext(kScanF1)}, {"\033OQ", Ext(kScanF2)}, {"\033OR", Ext(kScanF3)}, {"\033OS", Ext(kScanF4)},
    {"\033[11~", Ext(kScanF1)}, {"\033[12~", Ext(kScanF2)}, {"\033[13~", Ext(kScanF3)},
    {"\033[14~", Ext(kScanF4)}, {"\033[15~", Ext(kScanF5)}, {"\033[17~", Ext(kScanF6)},
    {"\033[18~", Ext(kScanF7)}, {"\033[19~", Ext(kScanF8)}, {"\033[20~", Ext(kScanF9)},
    {"\033[21~", Ext(kScanF10)},
    {"\033[[A", Ext(kScanF1)}, {"\033[[B", Ext(kScanF2)}, {"\033[[C", Ext(kScanF3)},
    {"\033[[D", Ext(kScanF4)}, {"\033[[E", Ext(kScanF5)},
    // Cursor keys in normal and application mode.
    {"\033[A", Ext(kScanUp)}, {"\033[B", Ext(kScanDown)}, {"\033[C", Ext(kScanRight)}, {"\033[D", Ext(kScanLeft)},
    {"\033OA", Ext(kScanUp)}, {"\033OB", Ext(kScanDown)}, {"\033OC", Ext(kScanRight)}, {"\033OD", Ext(kScanLeft)},
    // Home, End, Page Up, Page Down in their several forms.
    {"\033[H", Ext(kScanHome)}, {"\033OH", Ext(kScanHome)}, {"\033[1~", Ext(kScanHome)}, {"\033[7~", Ext(kScanHome)},
    {"\033[F", Ext(kScanEnd)}, {"\033OF", Ext(kScanEnd)}, {"\033[4~", Ext(kScanEnd)}, {"\033[8~", Ext(kScanEnd)},
    {"\033[5~", Ext(kScanPgUp)}, {"\033[6~", Ext(kScanPgDn)},
    // Control with the cursor keys: xterm modifier form and rxvt form.
    {"\033[5;5~", Ext(kScanCtrlPgUp)}, {"\033[6;5~", Ext(kScanCtrlPgDn)},
    {"\033[1;5H", Ext(kScanCtrlHome)}, {"\033[1;5F", Ext(kScanCtrlEnd)},
    {"\033[1;5D", Ext(kScanCtrlLeft)}, {"\033[1;5C", Ext(kScanCtrlRight)},
    {"\033[5^", Ext(kScanCtrlPgUp)}, {"\033[6^", Ext(kScanCtrlPgDn)},
    {"\033[7^", Ext(kScanCtrlHome)}, {"\033[8^", Ext(kScanCtrlEnd)},
    {"\033Od", Ext(kScanCtrlLeft)}, {"\033Oc", Ext(kScanCtrlRight)},
    // Enter on the numeric keypad in application mode.
    {"\033OM", Key::Character(kEnter)},
};

// Extended terminfo names of the control forms, where a description has them.
constexpr std::pair<const char*, Key> kExtendedNames[] = {
    {"kPRV5", Ext(kScanCtrlPgUp)}, {"kNXT5", Ext(kScanCtrlPgDn)}, {"kHOM5", Ext(kScanCtrlHome)},
    {"kEND5", Ext(kScanCtrlEnd)},  {"kLFT5", Ext(kScanCtrlLeft)}, {"kRIT5", Ext(kScanCtrlRight)},
};

void Bind(const char* bytes, Key key) {
  // A sequence already bound (by terminfo) is unbound first so that it gives our code.
  define_key(bytes, 0);
  define_key(bytes, BoundCode(key));
}

bool IsContinuation(int c) { return c >= 0x80 && c <= 0xBF; }

// Events of a byte with the top bit set that does not start a UTF-8
// character: the Alt key of an 8-bit ("meta") terminal.
void DecodeMeta(int byte, std::vector<InputEvent>& out) {
  uint8_t scan = AltScan(byte & 0x7F);
  if (scan != 0) out.push_back({InputEvent::kKey, Key::Extended(scan)});
}

// Swallows the rest of an unknown control sequence after ESC [ (parameter and
// intermediate bytes, then the final byte).
void SkipControlSequence(const std::function<int()>& more) {
  for (int c = more(); c >= 0x20 && c <= 0x7E; c = more()) {
    if (c >= 0x40) return;
  }
}

}  // namespace

uint8_t AltScan(int c) {
  static constexpr uint8_t kLetters[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                           49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  if (c >= 'a' && c <= 'z') return kLetters[c - 'a'];
  if (c >= 'A' && c <= 'Z') return kLetters[c - 'A'];
  if (c >= '1' && c <= '9') return static_cast<uint8_t>(kScanAlt1 + c - '1');
  if (c == '0') return kScanAlt0;
  return 0;
}

void DefineTerminalKeys() {
  for (const auto& s : kSequences) Bind(s.bytes, s.key);
  for (const auto& [name, key] : kExtendedNames) {
    const char* value = tigetstr(name);
    if (value != nullptr && value != reinterpret_cast<char*>(-1) && *value != '\0') Bind(value, key);
  }
}

Key KeyForCode(int code) {
  if (code >= kBoundBase && code < kBoundBase + 512) {
    int raw = code - kBoundBase;
    return raw < 256 ? Key::Character(static_cast<uint8_t>(raw)) : Key::Extended(static_cast<uint8_t>(raw - 256));
  }
  if (code >= KEY_F(1) && code <= KEY_F(10)) return Ext(static_cast<uint8_t>(kScanF1 + code - KEY_F(1)));
  switch (code) {
    case KEY_F(11): return Ext(133);
    case KEY_F(12): return Ext(134);
    case KEY_UP: return Ext(kScanUp);
    case KEY_DOWN: return Ext(kScanDown);
    case KEY_LEFT: return Ext(kScanLeft);
    case KEY_RIGHT: return Ext(kScanRight);
    case KEY_HOME: case KEY_A1: return Ext(kScanHome);
    case KEY_END: case KEY_C1: return Ext(kScanEnd);
    case KEY_PPAGE: case KEY_A3: return Ext(kScanPgUp);
    case KEY_NPAGE: case KEY_C3: return Ext(kScanPgDn);
    case KEY_IC: return Ext(82);
    case KEY_DC: return Ext(83);
    case KEY_BTAB: return Ext(15);
    case KEY_ENTER: return Key::Character(kEnter);
    case KEY_BACKSPACE: return Key::Character(kBackspace);
    default: return Key();
  }
}

void DecodeInput(int first, const std::function<int()>& more, std::vector<InputEvent>& out) {
  auto key = [&out](Key k) {
    if (!k.none()) out.push_back({InputEvent::kKey, k});
  };
  if (first < 0) return;
  if (first == KEY_RESIZE) {
    out.push_back({InputEvent::kResize, Key()});
    return;
  }
  if (first > 0xFF) {
    key(KeyForCode(first));
    return;
  }
  switch (first) {
    case 0:  // Ctrl-Space: nothing the program reads
      return;
    case 3:  // Ctrl-C arrives as a character in raw mode: F10, for terminals that keep F10
      key(Ext(kScanF10));
      return;
    case '\r': case '\n': key(Key::Character(kEnter)); return;
    case 8: case 127: key(Key::Character(kBackspace)); return;
    default: break;
  }
  if (first == kEscape) {
    // ncurses has already waited for the rest of a known sequence; what else
    // came at once with the Escape decides between Alt and a lone Escape.
    int next = more();
    if (next < 0) {
      key(Key::Character(kEscape));
    } else if (AltScan(next) != 0 && next != 'O') {
      key(Key::Extended(AltScan(next)));
    } else if (next == '[') {
      SkipControlSequence(more);
    } else if (next == 'O') {
      // SS3 and one final byte, or Alt-O when nothing follows.
      if (more() < 0) key(Key::Extended(AltScan('O')));
    } else if (next > 0xFF && next != KEY_RESIZE) {
      key(KeyForCode(next));  // Alt with a cursor or function key: the key itself
    } else {
      key(Key::Character(kEscape));
      DecodeInput(next, more, out);
    }
    return;
  }
  if (first < 0x80) {
    key(Key::Character(static_cast<uint8_t>(first)));
    return;
  }
  // A UTF-8 character, or a lone byte with the top bit set from a terminal
  // that sends Alt as the eighth bit.
  int length = first >= 0xF0 && first <= 0xF4 ? 4 : first >= 0xE0 && first <= 0xEF ? 3 : first >= 0xC2 && first <= 0xDF ? 2 : 0;
  if (length == 0) {
    DecodeMeta(first, out);
    return;
  }
  char32_t u = static_cast<char32_t>(first & (0x7F >> length));
  for (int i = 1; i < length; ++i) {
    int c = more();
    if (!IsContinuation(c)) {
      DecodeMeta(first, out);
      if (c >= 0) DecodeInput(c, more, out);
      return;
    }
    u = (u << 6) | static_cast<char32_t>(c & 0x3F);
  }
  if (auto cp = UnicodeToCp437(u)) key(Key::Character(*cp));
}

}  // namespace seeker
