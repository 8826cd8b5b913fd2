// Fuzz target: FormatRecord laying a fuzzed record out in each format (the
// Mailing Label, the Target Market Card, the Complete Company Profile and the
// fourth format), labels one to four across, then the captioned note lines.
// The input is read by ReadOutputInput: setting byte 0 picks the format, the
// low two bits of byte 1 the labels across. Faults: a line past the buffer,
// a slot of another column or of a line after the last one written, a line
// left unwritten, a label of more than six lines, more than two note lines.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "database/dictionary.h"
#include "output/recordformat.h"
#include "tests/fuzz/output_input.h"

namespace {

constexpr uint8_t kUntouched = 0x01;

bool SlotUntouched(const std::array<uint8_t, seeker::kLineBufferBytes>& bytes, const seeker::LineBuffer& b, int line,
                   int column) {
  const long at = (static_cast<long>(line) * b.across + column) * b.width;
  if (at + b.width > seeker::kLineBufferBytes) return true;  // beyond the buffer: never written
  for (int k = 0; k < b.width; ++k)
    if (bytes[static_cast<size_t>(at + k)] != kUntouched) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace seeker;
  fuzz::OutputInput& in = fuzz::ReadOutputInput(data, size, 4);
  // The mark of an untouched slot never comes from the input.
  auto unmark = [](std::string& text) { std::replace(text.begin(), text.end(), static_cast<char>(kUntouched), '?'); };
  unmark(in.record);
  unmark(in.notes.text[1]);
  unmark(in.notes.text[2]);
  for (auto& value : in.values) unmark(value);
  const FormatSettings options = fuzz::InputFormatSettings(in);
  const int format = in.setting[0] % kOutputFormats + 1;
  const int across = format == kMailingLabel ? in.setting[1] % 4 + 1 : 1;
  static std::array<uint8_t, kLineBufferBytes> bytes;
  bytes.fill(kUntouched);
  LineBuffer buffer;
  buffer.bytes = bytes.data();
  buffer.width = LineWidthOf(format, options.spacesBetweenLabels);
  buffer.across = across;
  FormatRequest request;
  request.format = format;
  request.mode = FormatMode::Layout;
  for (int column = 0; column < across; ++column) {
    request.labelColumn = column;
    FormattedRecord out = FormatRecord(request, options, buffer);
    if (out.lastLine < -1 || out.lastLine >= kLineBufferLines) __builtin_trap();
    if (format == kMailingLabel && out.lastLine >= kLabelLines) __builtin_trap();
    for (int line = 0; line < kLineBufferLines; ++line)
      for (int c = 0; c < across; ++c) {
        const bool written = c < column || (c == column && line <= out.lastLine);
        if (!written && !SlotUntouched(bytes, buffer, line, c)) __builtin_trap();
        if (c == column && line <= out.lastLine && SlotUntouched(bytes, buffer, line, c)) __builtin_trap();
      }
    if (buffer.Row(0).size() != static_cast<size_t>(buffer.width * across)) __builtin_trap();
    // The note lines as the display adds them after a note is edited.
    bool note1 = out.note1;
    bool note2 = out.note2;
    const int last = AppendNoteLines(buffer, format, in.notes, note1, note2, out.lastLine, column);
    if (last < out.lastLine || last > out.lastLine + 2 || last >= kLineBufferLines) __builtin_trap();
    // Every note gets its line while the buffer has room for both.
    if (out.lastLine + 2 < kLineBufferLines) {
      if (!in.notes.text[1].empty() && !note1) __builtin_trap();
      if (!in.notes.text[2].empty() && !note2) __builtin_trap();
    }
    if (across > 1) {
      if (FillLabelColumn(buffer, column, out.lastLine) != kLabelLines - 1) __builtin_trap();
      // Lines up to the label's last are written; the next column's are not.
      for (int line = 0; line < kLabelLines; ++line)
        if (SlotUntouched(bytes, buffer, line, column)) __builtin_trap();
    }
  }
  return 0;
}
