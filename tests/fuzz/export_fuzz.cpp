// Fuzz target: the export line of a fuzzed record in the comma-delimited and
// the fixed-field form. The input is read by ReadOutputInput; its last part
// chooses the export fields (each byte one of the dictionary's export
// fields; none: all of them in order). Faults: a fixed-field line of another
// length than the record length the size estimate counts with; a
// comma-delimited line that is no RFC 4180 record, or whose columns are not
// the selection's (two for each executive and the contact, at least four for
// the further SIC codes, one for every other field).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "database/dictionary.h"
#include "output/export.h"
#include "output/recordformat.h"
#include "tests/fuzz/output_input.h"

namespace {

// The fields of one RFC 4180 record, or none when the text is not one
// record: a field is quoted (a quote inside written twice) or holds no
// quote, comma, CR or LF.
std::optional<std::vector<std::string>> SplitCsvRecord(std::string_view line) {
  std::vector<std::string> fields;
  size_t i = 0;
  for (;;) {
    std::string field;
    if (i < line.size() && line[i] == '"') {
      ++i;
      for (;;) {
        if (i >= line.size()) return std::nullopt;  // unclosed
        if (line[i] == '"') {
          if (i + 1 < line.size() && line[i + 1] == '"') {
            field += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        field += line[i++];
      }
      if (i < line.size() && line[i] != ',') return std::nullopt;  // text after the closing quote
    } else {
      while (i < line.size() && line[i] != ',') {
        const char c = line[i++];
        if (c == '"' || c == '\r' || c == '\n') return std::nullopt;
        field += c;
      }
    }
    fields.push_back(std::move(field));
    if (i >= line.size()) return fields;
    ++i;  // the comma
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace seeker;
  fuzz::OutputInput& in = fuzz::ReadOutputInput(data, size, 5);
  const FormatSettings options = fuzz::InputFormatSettings(in);
  const int fields = static_cast<int>(dictionary.exportFieldCodes.size()) - 1;  // entry 0 unused
  if (fields < 1) __builtin_trap();
  std::vector<int> selection;
  for (size_t i = 0; i < in.extra.size() && i < 64; ++i)
    selection.push_back(static_cast<uint8_t>(in.extra[i]) % fields + 1);
  if (selection.empty())
    for (int n = 1; n <= fields; ++n) selection.push_back(n);
  const std::vector<int> codes = ExportCodes(selection);
  LineBuffer buffer = RunLineBuffer(kProfileLineWidth, 1);
  FormatRequest request;
  request.format = in.setting[0] % kOutputFormats + 1;
  request.exportCodes = &codes;

  request.mode = FormatMode::FixedField;
  const FormattedRecord fixed = FormatRecord(request, options, buffer);
  long length = 0;
  for (int width : ExportWidths(selection)) length += width;
  if (static_cast<long>(ExportLine(kExportFixedField, fixed, selection).size()) != length) __builtin_trap();

  request.mode = FormatMode::CommaDelimited;
  const FormattedRecord comma = FormatRecord(request, options, buffer);
  const auto columns = SplitCsvRecord(ExportLine(kExportCommaDelimited, comma, selection));
  if (!columns) __builtin_trap();
  size_t least = 0;
  bool open = false;  // the further SIC codes may take more columns
  for (int code : codes) {
    if ((code >= 15 && code <= 20) || code == 115) {
      least += 2;
    } else if (code == 126) {
      least += 4;
      open = true;
    } else {
      least += 1;
    }
  }
  if (columns->size() < least || (!open && columns->size() != least)) __builtin_trap();
  return 0;
}
