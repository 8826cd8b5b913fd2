// The type-ahead buffer and the platform instance.
#include "platform/keyboard.h"

namespace seeker {

// The backend is asked only when the buffer is empty, so keys typed ahead come out first and in
// order. Fetch has no result of its own: it delivers through Push, and the buffer is tested again
// afterwards.
Key Keyboard::Read(ReadKind kind) {
  if (buffer_.empty() && System().backend) System().backend->Fetch(kind, *this);
  if (buffer_.empty()) return Key();
  Key k = buffer_.front();
  buffer_.pop_front();
  return k;
}

Key Keyboard::ReadPaced() {
  if (buffer_.empty() && System().backend) System().backend->FetchPaced(*this);
  if (buffer_.empty()) return Key();
  Key k = buffer_.front();
  buffer_.pop_front();
  return k;
}

// Loops because a waiting read can still come back empty.
Key Keyboard::Wait() {
  for (;;) {
    Key k = Read(ReadKind::Waiting);
    if (!k.none()) return k;
  }
}

void Keyboard::Flush() {
  buffer_.clear();
  if (System().backend) System().backend->DiscardTyped();
}

// With 15 keys held, a further key is dropped silently.
void Keyboard::Push(Key k) {
  if (buffer_.size() < kBufferSize) buffer_.push_back(WithFunctionKeyStandIns(k));
}

Platform& System() {
  static Platform platform;
  return platform;
}

void InstallBackend(std::unique_ptr<Backend> backend) { System().backend = std::move(backend); }

void Beep() {
  if (System().backend) System().backend->Beep();
}

}  // namespace seeker
