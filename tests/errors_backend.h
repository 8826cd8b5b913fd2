// Test helper: a backend that types a fixed list of keys and ends the run
// when they are used up, and readers of the text page.
#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/drives.h"
#include "platform/failure.h"
#include "platform/keyboard.h"

namespace seeker::testing {

inline constexpr const char* kManual = "REFER TO THE ERROR SECTION OF THE MANUAL FOR POSSIBLE SOLUTIONS";

struct KeyQueue {
  std::deque<Key> keys;
  int waits = 0;
};

class CaptureBackend : public Backend {
 public:
  explicit CaptureBackend(std::shared_ptr<KeyQueue> q) : q_(std::move(q)) {}
  void Fetch(ReadKind kind, Keyboard& keyboard) override {
    if (kind == ReadKind::Waiting) ++q_->waits;
    if (!q_->keys.empty()) {
      keyboard.Push(q_->keys.front());
      q_->keys.pop_front();
    } else if (kind == ReadKind::Waiting) {
      throw ProgramEnd{99, false};  // the keys are used up
    }
  }
  void Present() override {}
  uint32_t Ticks() override { return ++ticks_; }
  bool HasColours() const override { return true; }
  void Finish(bool) override {}

 private:
  std::shared_ptr<KeyQueue> q_;
  uint32_t ticks_ = 0;
};

inline std::shared_ptr<KeyQueue> InstallCapture(std::deque<Key> keys) {
  auto q = std::make_shared<KeyQueue>();
  q->keys = std::move(keys);
  InstallBackend(std::make_unique<CaptureBackend>(q));
  System().keyboard.Flush();
  return q;
}

// Only the given drive letters are mapped.
inline void UseDrives(const std::map<char, std::filesystem::path>& drives) {
  ResetDrives();
  SetDrive('D', "/nonexistent-seeker-drive");
  for (const auto& [letter, dir] : drives) SetDrive(letter, dir);
}

// Row r of the text page, trailing blanks removed.
inline std::string Row(int r) {
  std::string s;
  for (int c = 1; c <= 80; ++c) s += static_cast<char>(System().page.ch(r, c));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}
// Row r from column c, n characters.
inline std::string RowAt(int r, int c, int n) {
  std::string s;
  for (int k = c; k < c + n && k <= 80; ++k) s += static_cast<char>(System().page.ch(r, k));
  return s;
}
inline std::string PageText() {
  std::string s;
  for (int r = 1; r <= 25; ++r) s += Row(r) + "\n";
  return s;
}

// Runs `f`, which must end the program, and returns how it ended.
inline ProgramEnd ExpectEnd(const std::function<void()>& f) {
  try {
    f();
  } catch (const ProgramEnd& end) {
    return end;
  }
  ADD_FAILURE() << "the program did not end";
  return ProgramEnd{-1, false};
}

}  // namespace seeker::testing
