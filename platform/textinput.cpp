// Sequential reading of a regular file through a read buffer.
#include "platform/textinput.h"

#include <utility>

#include "platform/filescope.h"
#include "platform/hostcalls.h"

namespace seeker {

TextInput::TextInput(std::string_view name, size_t bufferSize)
    : size_(bufferSize), buffer_(std::make_unique_for_overwrite<char[]>(bufferSize)) {
  Opened o = Acquire(name, false, false);
  if (!o.handle) RaiseNotOpened(o);
  handle_ = std::move(o.handle);
}

TextInput::TextInput(const HostFile& file, size_t bufferSize)
    : size_(bufferSize), buffer_(std::make_unique_for_overwrite<char[]>(bufferSize)) {
  Opened o = AcquireHostPath(file.path);
  if (!o.handle) RaiseNotOpened(o);
  handle_ = std::move(o.handle);
}

TextInput::~TextInput() = default;

// Refills only once every buffered byte is taken, so the callers' unread bytes are never
// overwritten. The end is not remembered: a later call tries the read again at the same offset.
bool TextInput::Fill() {
  if (pos_ < len_) return true;
  pos_ = 0;
  // Only regular files are opened (see KeepRegular), so every read is a positioned one.
  if (!ReadAt(*handle_, at_, buffer_.get(), size_, len_)) {
    // An empty buffer and an unmoved at_ let a call after the failure retry the same offset
    // instead of handing out stale bytes.
    len_ = 0;
    RaiseErrno();
  }
  at_ += len_;
  return len_ > 0;
}

int TextInput::Get() {
  if (!Fill()) return -1;
  // Unsigned, so that byte 0xFF gives 255 and not the -1 of the end.
  return static_cast<unsigned char>(buffer_[pos_++]);
}

int TextInput::Peek() {
  if (!Fill()) return -1;
  return static_cast<unsigned char>(buffer_[pos_]);
}

std::string_view TextInput::TakeBuffered() {
  if (!Fill()) return {};
  const std::string_view taken(buffer_.get() + pos_, len_ - pos_);
  pos_ = len_;
  return taken;
}

TextInput::Line TextInput::ReadLine(std::string& line, size_t maxLength) {
  line.clear();
  // Tested before the loop, so an empty line or an unterminated last line still counts as Read.
  if (AtEnd()) return Line::End;
  for (;;) {
    int c = Get();
    if (c < 0 || c == '\n') break;
    if (c == '\r') {
      // Peek refills when needed, so a CR LF split across two bufferfuls is one line end; a lone
      // CR also ends the line.
      if (Peek() == '\n') Get();
      break;
    }
    // With maxLength 3, "abc" and its line end pass, while "abcd" stops with "abc" in line and the
    // d consumed.
    if (line.size() == maxLength) return Line::TooLong;
    line += static_cast<char>(c);
  }
  return Line::Read;
}

}  // namespace seeker
