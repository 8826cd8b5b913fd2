// Test helper: reads the four note files byte by byte, on its own rules and
// without the program's readers, and lists every way in which they disagree.
// A note exists when its bitmap bit is set; a link without its bit is a note
// whose store never finished and names nothing yet.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace seeker::testing {

struct NoteFilePaths {
  std::filesystem::path text1, text2, bitmap, link;
  int width1 = 30, width2 = 40;
};

inline std::string NoteFileBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The problems found for a database of `records` records; empty when the
// files agree: each text file's record 1 holds its count (or is blank, for
// none), every link lies
// within its file's count and no two records share a text, every set bit
// has a link to a written, non-blank text, and no file is longer than its
// records allow.
inline std::vector<std::string> NoteFileProblems(const NoteFilePaths& p, long records) {
  std::vector<std::string> problems;
  const std::string texts[3] = {"", NoteFileBytes(p.text1), NoteFileBytes(p.text2)};
  const size_t widths[3] = {0, static_cast<size_t>(p.width1), static_cast<size_t>(p.width2)};
  const std::string bitmap = NoteFileBytes(p.bitmap);
  const std::string link = NoteFileBytes(p.link);
  const size_t bitmapBytes = static_cast<size_t>(records / 8 + 1);
  long counts[3] = {0, 0, 0};
  for (int k = 1; k <= 2; ++k) {
    const std::string first = texts[k].substr(0, widths[k]);
    size_t at = 0;
    while (at < first.size() && first[at] == ' ') ++at;
    long c = 0;
    bool digits = false;
    for (; at < first.size() && first[at] >= '0' && first[at] <= '9'; ++at, digits = true) c = c * 10 + (first[at] - '0');
    // A file that never held a note may be empty or blank: its count is 0.
    const bool blank = first.find_first_not_of(std::string(" \0", 2)) == std::string::npos;
    if (!digits && !blank) problems.push_back("text file " + std::to_string(k) + " has no count in record 1");
    counts[k] = c;
  }
  if (bitmap.size() > 2 * bitmapBytes) problems.push_back("the bitmap file is too long");
  if (link.size() > 4 * static_cast<size_t>(records)) problems.push_back("the link file is too long");
  std::set<long> used[3];
  for (long r = 1; r <= records; ++r) {
    for (int k = 1; k <= 2; ++k) {
      const size_t byte = static_cast<size_t>(k - 1) * bitmapBytes + static_cast<size_t>((r - 1) / 8);
      const bool bit = byte < bitmap.size() && (static_cast<uint8_t>(bitmap[byte]) & (0x80 >> ((r - 1) % 8))) != 0;
      const size_t at = static_cast<size_t>(4 * (r - 1) + 2 * (k - 1));
      long t = 0;
      if (at + 1 < link.size()) t = static_cast<uint8_t>(link[at]) | (static_cast<uint8_t>(link[at + 1]) << 8);
      const std::string where = "record " + std::to_string(r) + " note " + std::to_string(k);
      if (t != 0 && (t < 2 || t > counts[k] + 1))
        problems.push_back(where + " links to text " + std::to_string(t) + " beyond the count " +
                           std::to_string(counts[k]));
      if (t != 0 && !used[k].insert(t).second) problems.push_back(where + " shares text " + std::to_string(t));
      if (!bit) continue;
      if (t == 0) {
        problems.push_back(where + ": the bit is set without a link");
        continue;
      }
      const size_t from = static_cast<size_t>(t - 1) * widths[k];
      if (texts[k].size() < from + widths[k] ||
          texts[k].substr(from, widths[k]).find_first_not_of(std::string(" \0", 2)) == std::string::npos)
        problems.push_back(where + ": the bit is set but text " + std::to_string(t) + " is not written");
    }
  }
  return problems;
}

}  // namespace seeker::testing
