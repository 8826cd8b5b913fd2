// Files of fixed-length records, read and written by record number.
#include "platform/randomfile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/failure.h"
#include "platform/filescope.h"
#include "platform/hostcalls.h"

namespace seeker {

// Turns record numbers into byte offsets and moves whole records through one handle, which the
// constructor acquires or raises an error for. The string Get reads through the buffer Get. Each
// transfer passes its own offset, so calls need no seek first.
RandomFile::RandomFile(std::string_view name, int recordLength, bool create)
    : recordLength_(recordLength) {
  Opened o = Acquire(name, true, create);
  if (!o.handle) RaiseNotOpened(o);
  handle_ = std::move(o.handle);
}

RandomFile::~RandomFile() = default;

void RandomFile::Get(uint32_t n, uint8_t* buffer) {
  // Cleared first because `got` is never checked: bytes a short read leaves unfilled stay zero.
  std::memset(buffer, 0, static_cast<size_t>(recordLength_));
  if (n < 1) Raise(kErrBadFileName);
  // Record 3 of length 128 starts at byte 256; widening before multiplying keeps large offsets
  // from wrapping at 32 bits.
  const uint64_t offset = static_cast<uint64_t>(n - 1) * static_cast<uint64_t>(recordLength_);
  size_t got = 0;
  if (!ReadAt(*handle_, offset, buffer, static_cast<size_t>(recordLength_), got)) RaiseErrno();
}

std::string RandomFile::Get(uint32_t n) {
  std::string s(static_cast<size_t>(recordLength_), '\0');
  Get(n, reinterpret_cast<uint8_t*>(s.data()));
  return s;
}

void RandomFile::Put(uint32_t n, std::string_view data) {
  if (!handle_->writable) Raise(kErrAccess);
  if (n < 1) Raise(kErrBadFileName);
  std::string rec(data.substr(0, static_cast<size_t>(recordLength_)));
  rec.resize(static_cast<size_t>(recordLength_), ' ');
  const uint64_t offset = static_cast<uint64_t>(n - 1) * static_cast<uint64_t>(recordLength_);
  size_t put = 0;
  while (put < rec.size()) {
    // A write may take only part of the record, so the rest goes out from `put` onwards.
    ssize_t w = HostPwrite(handle_->fd, rec.data() + put, rec.size() - put, offset + put, handle_->base);
    if (w < 0 && errno == EINTR) continue;
    // Zero counts as failure too, or the loop might never end.
    if (w <= 0) RaiseErrno();
    put += static_cast<size_t>(w);
  }
}

uint64_t RandomFile::size() {
  struct stat st {};
  if (fstat(handle_->fd, &st) != 0) return 0;
  return static_cast<uint64_t>(st.st_size);
}

}  // namespace seeker
