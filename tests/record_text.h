// Test helper: the text of a record of the 22 fields of the tests'
// databases, from its non-empty fields by number.
#pragma once

#include <map>
#include <string>

namespace seeker::testing {

using Fields = std::map<int, std::string>;
inline constexpr int kRecordFields = 22;

// Each field n opens after the byte 126 + n; the record ends with the byte
// after the last field's.
inline std::string RecordOf(const Fields& fields) {
  std::string r;
  for (int n = 1; n <= kRecordFields; ++n) {
    r += static_cast<char>(126 + n);
    auto it = fields.find(n);
    if (it != fields.end()) r += it->second;
  }
  r += static_cast<char>(127 + kRecordFields);
  return r;
}

}  // namespace seeker::testing
