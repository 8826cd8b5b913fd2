// Fuzz target: the print layout of a fuzzed record (a row of labels one to
// four across) in each format, printed to a print-to-disk file as the
// printer would get it. The input is read by ReadOutputInput: setting byte 0
// picks the format, byte 1 the labels across (low two bits), byte 6 the
// label page (extra line feeds, laser page, envelope indent) and the profile
// print mode; the last part is the printout's title. Faults: a line wider
// than its format (the labels across and the indent, the card's 47
// characters but for its notice line, the profile's 79), a line without its
// CR LF, a card of other than 18 lines, a row of labels on continuous stock
// of other than its six lines and the extra line feeds.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "database/dictionary.h"
#include "frame/globals.h"
#include "output/print.h"
#include "output/recordformat.h"
#include "platform/drives.h"
#include "platform/textoutput.h"
#include "tests/fuzz/output_input.h"

namespace {

// The lines of a printed file, or a trap when the file does not end in a
// line end.
std::vector<std::string> PrintedLines(const std::string& name) {
  std::ifstream file(seeker::ResolveDosName(name), std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(file)), {});
  std::vector<std::string> lines;
  size_t from = 0;
  while (from < bytes.size()) {
    const size_t end = bytes.find("\r\n", from);
    if (end == std::string::npos) __builtin_trap();
    lines.push_back(bytes.substr(from, end - from));
    from = end + 2;
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace seeker;
  fuzz::OutputInput& in = fuzz::ReadOutputInput(data, size, 5);
  FormatSettings options = fuzz::InputFormatSettings(in);
  options.screen = false;
  const int format = in.setting[0] % (kOutputFormats - 1) + 1;  // the three printed formats
  const uint8_t page = in.setting[6];

  PrintRun run;
  run.format = format;
  run.title.assign(in.extra.substr(0, 40));
  run.set = 1;
  run.setSize = 1;
  run.setName = "FUZZED SET";
  run.profileMode = format == kCompanyProfile ? page % 2 + 1 : 1;
  if (format == kMailingLabel) {
    run.across = in.setting[1] % 4 + 1;
    run.extraLineFeeds = (page >> 1) % 4;
    run.laser = (page >> 3) & 1;
    run.envelopeIndent = ((page >> 4) % 4) * 5;
    run.linesPerPage = run.laser ? 57 - run.extraLineFeeds : kPrintLinesPerPage;
    run.labelsPerColumn = run.linesPerPage / (run.extraLineFeeds + kLabelLines);
  }
  const int width = LineWidthOf(format, options.spacesBetweenLabels);
  LineBuffer buffer = RunLineBuffer(width, run.across);
  FormatRequest request;
  request.format = format;
  request.mode = FormatMode::Layout;
  FormattedRecord out;
  int lastLine = -1;
  for (int column = 0; column < run.across; ++column) {
    request.labelColumn = column;
    out = FormatRecord(request, options, buffer);
    lastLine = run.across > 1 ? FillLabelColumn(buffer, column, out.lastLine) : out.lastLine;
  }

  // The title block into one file, the record into another.
  const std::string titleName = "C:TITLE.P2D";
  const std::string recordName = "C:RECORD.P2D";
  // Written without the replace's sync, which would slow every run.
  {
    std::filesystem::remove(ResolveDosName(titleName));
    std::filesystem::remove(ResolveDosName(recordName));
    TextOutput title(titleName, TextOutput::Mode::Create);
    run.file = &title;
    if (PrintTitleBlock(run).aborted) __builtin_trap();
    title.Commit();
    TextOutput record(recordName, TextOutput::Mode::Create);
    run.file = &record;
    bool note1 = out.note1;
    bool note2 = out.note2;
    if (PrintRecord(run, buffer, lastLine, " RECORD #1 OF 1 ", out.notes, note1, note2, true).aborted)
      __builtin_trap();
    record.Commit();
  }

  const std::string notice = dataNotice.substr(std::min<size_t>(5, dataNotice.size()));
  size_t widest = kPrinterLineWidth - 1;
  if (format == kMailingLabel) widest = static_cast<size_t>(run.envelopeIndent + run.across * width);
  if (format == kTargetMarketCard) widest = kCardLineWidth;
  const std::vector<std::string> lines = PrintedLines(recordName);
  for (const std::string& line : lines)
    if (line.size() > widest && line != notice) __builtin_trap();
  if (format == kTargetMarketCard && lines.size() != 18) __builtin_trap();
  if (format == kMailingLabel && !run.laser && lines.size() != static_cast<size_t>(run.extraLineFeeds + kLabelLines))
    __builtin_trap();
  // The title block fits the page as well (a long title widens the
  // profile's rule around it).
  for (const std::string& line : PrintedLines(titleName))
    if (line.size() > std::max(static_cast<size_t>(kPrinterLineWidth), run.title.size() + 6)) __builtin_trap();
  return 0;
}
