// Sequential input with a read buffer: TextInput reads a regular file byte
// by byte or line by line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/drives.h"

namespace seeker {

struct FileHandle;

// Sequential input with a read buffer, from regular files only.
class TextInput {
 public:
  // Raises 53 (or the mapped error) when the file cannot be opened. A
  // directory, pipe or device raises 53 while the database loads (location
  // below 200), 75 afterwards.
  explicit TextInput(std::string_view name, size_t bufferSize = 4096);
  // A host path outside the drives, with the same refusals.
  TextInput(const HostFile& file, size_t bufferSize);
  ~TextInput();
  TextInput(const TextInput&) = delete;
  TextInput& operator=(const TextInput&) = delete;
  // The next byte, or -1 at the end of the file.
  int Get();
  int Peek();
  bool AtEnd() { return Peek() < 0; }
  // A line without its CR LF (or LF). A line longer than `maxLength` is
  // read no further: its file is not what the caller expects.
  enum class Line { Read, End, TooLong };
  Line ReadLine(std::string& line, size_t maxLength);
  // The bytes read ahead and not yet taken, reading the next bufferful when
  // none are left; empty at the end of the file. The bytes stay valid until
  // the next read from this input.
  std::string_view TakeBuffered();

 private:
  bool Fill();
  std::shared_ptr<FileHandle> handle_;
  uint64_t at_ = 0;  // the file offset of the next fill
  size_t size_;                    // the buffer's size
  std::unique_ptr<char[]> buffer_;  // left unfilled: only the bytes read are used
  size_t pos_ = 0;
  size_t len_ = 0;
};

}  // namespace seeker
