// Reading the edition stamp and hashing files.
#include "database/edition.h"

#include <vector>

#include "database/dictionary.h"
#include "platform/drives.h"
#include "platform/filescope.h"

namespace seeker {

// Turns file contents into a sixteen-digit hash text and takes a stamp from the database's stamp
// file only when it has that same form, so databaseStamp is either empty or well formed.
std::string databaseStamp;

std::string ContentHash::Text() const {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text(16, '0');
  uint64_t v = value_;
  // Filled from the right, lowest four bits first, so leading zeros stay: 0x1f gives fourteen
  // zeros, then "1f".
  for (int i = 15; i >= 0; --i, v >>= 4) text[static_cast<size_t>(i)] = kDigits[v & 15];
  return text;
}

std::string HashOfFile(std::string_view dosName) {
  if (!FileExists(dosName)) return {};
  ContentHash hash;
  std::vector<char> block(1 << 16);
  for (uint64_t at = 0;;) {
    size_t n = ReadBlock(dosName, at, block.data(), block.size());
    hash.Add(std::string_view(block.data(), n));
    // A file of exactly 65536 bytes needs a second read, which adds nothing and ends the loop.
    if (n < block.size()) break;
    at += n;
  }
  return hash.Text();
}

bool IsStampText(std::string_view text) {
  if (text.size() != 16) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

void ReadDatabaseStamp() {
  // Cleared first, so a rejected line leaves no earlier stamp behind.
  databaseStamp.clear();
  const std::string name = AuxiliaryFileName(kEditionSuffix);
  // Sixteen digits plus CR LF fill these 18 bytes exactly.
  char line[18] = {};
  size_t n = ReadBlock(name, 0, line, sizeof line);
  std::string_view text(line, n);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  // A stamp file that is not one stamp line counts as no stamp.
  if (IsStampText(text)) databaseStamp = std::string(text);
}

}  // namespace seeker
