// The backend interface: what shows the program's text page and types its
// keys, with the contract each backend keeps. The terminal
// (platform/terminal.h), a key script (platform/keyscript.h) and tests'
// own backends implement it; the one running backend is installed with
// InstallBackend (platform/keyboard.h) and reached through System().
#pragma once

#include <cstdint>

namespace seeker {

// Two kinds of keyboard read. A waiting read is made while the program waits
// for the user (a menu, a prompt, an any-key box, a paced wait, whose reads
// go through FetchPaced); an interrupt poll is made between the steps of long
// work and must never consume keys meant for a later prompt of a key script.
enum class ReadKind { Waiting, Interrupt };

class Keyboard;

// The contract:
// - Fetch is called only when the type-ahead buffer is empty. It may push
//   keys into it (no more than the buffer holds) and then returns, with or
//   without a key. A waiting fetch first shows the page as Present does and
//   may then block until a key is typed, the terminal is resized or a signal
//   arrives: an idle program does not wake up. A paced fetch (FetchPaced) is
//   a waiting fetch that also returns once the tick counter has moved, so
//   that a paced wait sees the clock move; only such a wait needs the clock.
//   An interrupt fetch never blocks; it may show the page now and then so
//   that long work shows its progress, and a key script answers it only with
//   keys marked <Busy>. A terminal too small for the page shows a message in
//   its place and pushes none of the keys typed while it shows.
// - Present shows every cell of the page that changed since the page was
//   last shown, and nothing else; it reads no keys.
// - Ticks is the tick counter of the BIOS, about 18.2 ticks a second. It never
//   goes back and it moves while the program waits: with the wall clock on a
//   terminal (read from it whenever asked, with no timer running), one tick
//   at every fetch that finds no key in a key script.
// - Finish ends the display when the program ends: a terminal is put back as
//   it was, with the error screen's text left readable when `onErrorScreen`.
//   Later calls, and Fetch and Present after it, do nothing.
class Backend {
 public:
  virtual ~Backend() = default;
  virtual void Fetch(ReadKind kind, Keyboard& keyboard) = 0;
  // A waiting fetch that returns by the next tick even when nothing comes.
  // A backend whose waiting fetches never block (a key script) keeps this
  // default.
  virtual void FetchPaced(Keyboard& keyboard) { Fetch(ReadKind::Waiting, keyboard); }
  virtual void Present() = 0;
  virtual uint32_t Ticks() = 0;
  // Whether the display can show colours (decides the equipment byte).
  virtual bool HasColours() const = 0;
  // Sounds the bell (a refused key or answer).
  virtual void Beep() {}
  // Throws away keys the user has already typed that have not yet reached
  // the type-ahead buffer (emptying the buffer empties them too).
  virtual void DiscardTyped() {}
  // Whether the page can be seen now (a terminal too small for it shows a
  // message in its place).
  virtual bool PageVisible() const { return true; }
  virtual void Finish(bool onErrorScreen) = 0;
};

}  // namespace seeker
