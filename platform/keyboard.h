// The keyboard: the type-ahead buffer that the program reads and empties, the
// backend that fills it, the emulated BIOS data area (lock-key flags,
// equipment byte, tick counter) and the one running backend.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>

#include "platform/keys.h"
#include "platform/page.h"

namespace seeker {

// Two kinds of keyboard read. A waiting read is made while the program waits
// for the user (a menu, a prompt, an any-key box, a paced wait); an interrupt
// poll is made between the steps of long work and must never consume keys
// meant for a later prompt of a key script.
enum class ReadKind { Waiting, Interrupt };

class Keyboard;

// What shows the text page and supplies keys: the terminal or a key script.
class Backend {
 public:
  virtual ~Backend() = default;
  // Called when the type-ahead buffer is empty; may push keys into it.
  // A waiting fetch shows the page first and may block for up to one tick.
  virtual void Fetch(ReadKind kind, Keyboard& keyboard) = 0;
  // Shows the cells of the page that changed since it was last shown.
  virtual void Present() = 0;
  // The BIOS tick counter, about 18.2 ticks a second.
  virtual uint32_t Ticks() = 0;
  // Whether the display can show colours (decides the equipment byte).
  virtual bool HasColours() const = 0;
  // Sounds the bell (a refused key or answer).
  virtual void Beep() {}
  // Throws away keys the user has already typed that have not yet reached
  // the type-ahead buffer (emptying the buffer empties them too).
  virtual void DiscardTyped() {}
  // The program ends: restore the display. `onErrorScreen` asks to keep the
  // error screen's text readable after the end.
  virtual void Finish(bool onErrorScreen) = 0;
};

class Keyboard {
 public:
  // Keys typed ahead of the program (the BIOS buffer holds 15).
  static constexpr size_t kBufferSize = 15;

  // The next key, or none, without waiting.
  Key Read(ReadKind kind);
  // Blocks until a key arrives (a waiting read).
  Key Wait();
  // Discards every key typed so far: the buffer and what the backend holds.
  void Flush();
  // A key typed by the user (the backend's side of the buffer).
  void Push(Key k);
  size_t pending() const { return buffer_.size(); }

 private:
  std::deque<Key> buffer_;
};

// The emulated BIOS data area.
struct BiosData {
  // Keyboard flag byte: bit 7 Insert, 6 Caps Lock, 5 Num Lock, 4 Scroll Lock.
  uint8_t keyboardFlags = 0;
  // Equipment byte: bits 4 and 5 both set for a monochrome adapter.
  uint8_t equipment = 0x20;
};

// The running platform: page, keyboard, BIOS data and backend.
struct Platform {
  TextPage page;
  Keyboard keyboard;
  BiosData bios;
  std::unique_ptr<Backend> backend;
};

// The one platform of the run.
Platform& System();
// Installs a backend (the terminal, a key script, or a test's own).
void InstallBackend(std::unique_ptr<Backend> backend);
// Sounds the bell of the running backend.
void Beep();

}  // namespace seeker
