// The edition stamp of a database: one line in the file DIRDAT.EDN (the
// auxiliary base name and ".EDN") beside the other database files, written
// by the builder, holding the hash of the record text file as sixteen
// lower-case hex digits. It carries no date, so the same data always gives
// the same stamp; two editions of a directory differ in their records and so
// in their stamps. A database without the file has no stamp.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace seeker {

inline constexpr std::string_view kEditionSuffix = ".EDN";

// A 64-bit FNV-1a hash, fed in pieces.
class ContentHash {
 public:
  void Add(std::string_view bytes) {
    for (unsigned char c : bytes) {
      value_ ^= c;
      value_ *= 0x100000001b3ULL;
    }
  }
  uint64_t value() const { return value_; }
  // Sixteen lower-case hex digits.
  std::string Text() const;

 private:
  uint64_t value_ = 0xcbf29ce484222325ULL;
};

// The hash of a whole file as text, empty when it cannot be read.
std::string HashOfFile(std::string_view dosName);

// Whether a stamp line is one: sixteen lower-case hex digits.
bool IsStampText(std::string_view text);

// The stamp of the loaded database, empty when it has none. The loading
// reads it after the dictionary.
extern std::string databaseStamp;
void ReadDatabaseStamp();

}  // namespace seeker
