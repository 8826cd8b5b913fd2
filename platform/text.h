// Byte-level text helpers shared by every layer: upper-casing of the letters
// a to z (other bytes stay as they are) and the byte order of texts.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace seeker {

constexpr char UpperChar(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

inline void UpperCase(std::string& text) {
  for (char& c : text) c = UpperChar(c);
}

inline std::string UpperCased(std::string text) {
  UpperCase(text);
  return text;
}

// The order of two texts by their bytes as unsigned character codes, a text
// sorting before every longer text it begins: -1, 0 or 1.
inline int CompareBytes(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    auto x = static_cast<unsigned char>(a[i]);
    auto y = static_cast<unsigned char>(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

}  // namespace seeker
