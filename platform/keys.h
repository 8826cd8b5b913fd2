// Key codes as the program reads them: none, one character, or an extended
// key (a 0 followed by the PC scan code).
#pragma once

#include <cstdint>

namespace seeker {

// Scan codes of the extended keys the program uses.
enum Scan : uint8_t {
  kScanAltR = 19, kScanAltP = 25, kScanAltJ = 36, kScanAltC = 46, kScanAltU = 22, kScanAltM = 50,
  kScanAltB = 48,
  kScanF1 = 59, kScanF2 = 60, kScanF3 = 61, kScanF4 = 62, kScanF5 = 63,
  kScanF6 = 64, kScanF7 = 65, kScanF8 = 66, kScanF9 = 67, kScanF10 = 68,
  kScanHome = 71, kScanUp = 72, kScanPgUp = 73, kScanLeft = 75, kScanRight = 77,
  kScanEnd = 79, kScanDown = 80, kScanPgDn = 81,
  kScanCtrlLeft = 115, kScanCtrlRight = 116, kScanCtrlEnd = 117, kScanCtrlPgDn = 118,
  kScanCtrlHome = 119, kScanAlt1 = 120, kScanAlt0 = 129, kScanCtrlPgUp = 132,
};

// Character codes with a meaning of their own.
enum Char : uint8_t {
  kBackspace = 8, kTab = 9, kFormFeed = 12, kEnter = 13, kEscape = 27,
};

class Key {
 public:
  constexpr Key() = default;
  static constexpr Key Character(uint8_t c) { return Key(c); }
  static constexpr Key Extended(uint8_t scan) { return Key(256 + scan); }

  constexpr bool none() const { return value_ < 0; }
  constexpr bool isChar() const { return value_ >= 0 && value_ < 256; }
  constexpr bool isExtended() const { return value_ >= 256; }
  // The character of a character key (0 for an extended key or none).
  constexpr uint8_t ch() const { return isChar() ? static_cast<uint8_t>(value_) : 0; }
  // The scan code of an extended key (0 otherwise).
  constexpr uint8_t scan() const { return isExtended() ? static_cast<uint8_t>(value_ - 256) : 0; }
  constexpr bool is(uint8_t c) const { return isChar() && ch() == c; }
  constexpr bool isScan(uint8_t s) const { return isExtended() && scan() == s; }
  // Function key number 1..10, or 0.
  constexpr int functionNumber() const {
    return (isExtended() && scan() >= kScanF1 && scan() <= kScanF10) ? scan() - kScanF1 + 1 : 0;
  }
  constexpr bool operator==(const Key&) const = default;
  constexpr int raw() const { return value_; }

 private:
  constexpr explicit Key(int v) : value_(v) {}
  int value_ = -1;
};

// Alt with a digit does the work of a function key, for terminals that keep
// some function keys for themselves: Alt-1 to Alt-9 are F1 to F9 and Alt-0
// is F10. Every other key is itself.
constexpr Key WithFunctionKeyStandIns(Key k) {
  if (k.isExtended() && k.scan() >= kScanAlt1 && k.scan() <= kScanAlt0)
    return Key::Extended(static_cast<uint8_t>(kScanF1 + k.scan() - kScanAlt1));
  return k;
}

}  // namespace seeker
