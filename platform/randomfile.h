// Random-access files: RandomFile reads and writes fixed-length records by
// their number.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace seeker {

struct FileHandle;

// A random-access file of fixed-length records, numbered from 1. A record
// beyond the end reads as zero bytes; writing past the end extends the file.
class RandomFile {
 public:
  // Opens for reading and writing, creating the file when `create` is set;
  // a file that cannot be written is opened for reading only.
  RandomFile(std::string_view name, int recordLength, bool create = false);
  ~RandomFile();
  RandomFile(const RandomFile&) = delete;
  RandomFile& operator=(const RandomFile&) = delete;
  int recordLength() const { return recordLength_; }
  // Reads record `n` (from 1) into a buffer of recordLength bytes.
  void Get(uint32_t n, uint8_t* buffer);
  std::string Get(uint32_t n);
  // Writes record `n`; the data is cut or padded with blanks to the length.
  void Put(uint32_t n, std::string_view data);
  uint64_t size();

 private:
  std::shared_ptr<FileHandle> handle_;
  int recordLength_;
};

}  // namespace seeker
