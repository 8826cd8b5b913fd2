// What the output fuzz targets share: one input read as the settings of a
// run, a record text, its two notes and the value texts of the coded fields,
// put in as the formatter's sources over the tiny database's dictionary (the
// bundled schema's templates, labels and export fields).
//
// The input: eight setting bytes (missing ones read as 0), then the parts of
// SplitInput: the record text, note 1, note 2, the value texts (one a line)
// and, for the targets that take one, a last part of their own.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "output/recordformat.h"
#include "search/notes.h"
#include "tests/fuzz/fuzz_support.h"

namespace seeker::fuzz {

struct OutputInput {
  uint8_t setting[8] = {};
  std::string record;
  RecordNotes notes;
  std::vector<std::string> values;
  std::string_view extra;  // the last part, when the target takes one
};

inline OutputInput& CurrentOutputInput() {
  static OutputInput input;
  return input;
}

inline std::string InputRecordText(uint32_t) { return CurrentOutputInput().record; }
inline RecordNotes InputRecordNotes(uint32_t) { return CurrentOutputInput().notes; }
// Value v of field f: one of the value lines, trailing blanks removed as the
// dictionary's value texts are; none for a value below 1.
inline std::string InputValueText(int field, int value) {
  const auto& values = CurrentOutputInput().values;
  if (values.empty() || value < 1) return std::string();
  std::string text = values[static_cast<size_t>(field * 31 + value) % values.size()];
  const size_t end = text.find_last_not_of(' ');
  text.resize(end == std::string::npos ? 0 : end + 1);
  return text;
}

// Reads the input and installs it as the formatter's sources; `parts` is 4,
// or 5 with the target's own last part.
inline OutputInput& ReadOutputInput(const uint8_t* data, size_t size, int parts) {
  TinyDatabase();
  OutputInput& in = CurrentOutputInput();
  in = OutputInput{};
  const size_t head = std::min<size_t>(size, sizeof in.setting);
  std::copy(data, data + head, in.setting);
  std::vector<std::string_view> part = SplitInput(AsText(data + head, size - head), parts);
  in.record.assign(part[0]);
  in.notes.text[1].assign(part[1]);
  in.notes.text[2].assign(part[2]);
  in.notes.count = !in.notes.text[1].empty() + !in.notes.text[2].empty();
  for (size_t from = 0; from < part[3].size();) {
    size_t end = part[3].find('\n', from);
    if (end == std::string_view::npos) end = part[3].size();
    in.values.emplace_back(part[3].substr(from, end - from));
    from = end + 1;
  }
  if (parts > 4) in.extra = part[4];
  formatSources = FormatSources{InputRecordText, InputRecordNotes, InputValueText};
  return in;
}

// The format settings of the input's second and third bytes and its last
// five (the personnel priority, 0 an empty place).
inline FormatSettings InputFormatSettings(const OutputInput& in) {
  FormatSettings s;
  s.spacesBetweenLabels = (in.setting[1] >> 2) % 6;
  s.labelFormat = in.setting[2] % 3 + 1;
  s.variableLabelCode = (in.setting[2] >> 2) % 4 + 1;
  s.screen = (in.setting[2] >> 4) & 1;
  s.fixedLabelCode = (in.setting[2] >> 5) & 1 ? "CODE 7" : "OFF";
  s.alternativeTitle = (in.setting[2] >> 6) & 1 ? "PURCHASING AGENT" : "OFF";
  for (size_t i = 0; i < s.priority.size(); ++i) s.priority[i] = i < 5 ? in.setting[3 + i] % 9 : static_cast<int>(i + 1);
  return s;
}

}  // namespace seeker::fuzz
