// The keyboard: the type-ahead buffer that the program reads and empties, the
// emulated BIOS data area (lock-key flags, equipment byte) and the running
// platform with its one backend (the interface is platform/backend.h).
#pragma once

#include <cstdint>
#include <deque>
#include <memory>

#include "platform/backend.h"
#include "platform/keys.h"
#include "platform/page.h"

namespace seeker {

class Keyboard {
 public:
  // Keys typed ahead of the program (the BIOS buffer holds 15).
  static constexpr size_t kBufferSize = 15;

  // The next key, or none, without waiting.
  Key Read(ReadKind kind);
  // Blocks until a key arrives (a waiting read).
  Key Wait();
  // A waiting read of a paced wait: the next key, or none once the tick
  // counter has moved (Backend::FetchPaced).
  Key ReadPaced();
  // Discards every key typed so far: the buffer and what the backend holds.
  void Flush();
  // A key typed by the user (the backend's side of the buffer); Alt with a
  // digit goes in as its function key (WithFunctionKeyStandIns).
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
