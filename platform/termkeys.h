// Key decoding for the terminal: the escape sequences of the common terminal
// types bound on the ncurses screen, ncurses key codes turned into the
// program's keys, Escape-prefixed and 8-bit Alt keys, and typed UTF-8 text.
#pragma once

#include <functional>
#include <vector>

#include "platform/keys.h"

namespace seeker {

// One thing read from the terminal: a key, or a change of the terminal size.
struct InputEvent {
  enum Kind { kKey, kResize };
  Kind kind = kKey;
  Key key;
  bool operator==(const InputEvent&) const = default;
};

// Binds, on the current ncurses screen, the key sequences of the common
// terminal types that terminfo leaves out (xterm modifier forms, rxvt and
// linux console forms) and the terminal's own extended key names (kPRV5 and
// the like) to codes that KeyForCode understands.
void DefineTerminalKeys();

// The program's key for an ncurses key code (a KEY_ constant or a code bound
// by DefineTerminalKeys); none for keys the program has no use for.
Key KeyForCode(int code);

// The PC scan code of Alt with a letter or digit, or 0.
uint8_t AltScan(int c);

// Decodes the input that starts with the code `first` (from wgetch) into
// events appended to `out`. Ctrl-C gives F10. `more` returns the next code that is already
// waiting, or -1 when there is none: an Escape or a UTF-8 lead byte looks at
// what came with it to tell Alt keys and characters from a lone Escape.
void DecodeInput(int first, const std::function<int()>& more, std::vector<InputEvent>& out);

}  // namespace seeker
