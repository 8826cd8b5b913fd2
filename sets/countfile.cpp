// The CSV file of a count.
#include "sets/countfile.h"

#include "options/settings.h"
#include "output/export.h"
#include "output/sheetexport.h"
#include "platform/cp437.h"
#include "platform/drives.h"
#include "platform/textoutput.h"
#include "sets/countscreen.h"
#include "ui/dialogs.h"

namespace seeker {

std::string WriteCountFile(const std::vector<CountRow>& rows, int set, long setSize, int& leftFor) {
  leftFor = 0;
  for (;;) {
    std::string prefix;
    const DialogAnswer named = AskExportFileName(set, prefix);
    if (named.escaped) return {};
    if (named.key != 0) {
      leftFor = named.key;
      return {};
    }
    OpenedExport opened = OpenExport(prefix, kExportCommaDelimited);
    if (opened.key != 0) {
      leftFor = opened.key;
      return {};
    }
    if (opened.backToName || opened.file == nullptr) continue;
    // The texts are code page 437 on screen and UTF-8 in the file, written
    // as the CSV with headings of an export is.
    for (std::vector<std::string> row : CountCsvCells(rows, setSize)) {
      for (std::string& cell : row) cell = Cp437ToUtf8(cell);
      opened.file->WriteLine(CsvRow(row));
    }
    opened.file->Commit();
    opened.file.reset();
    const std::string host = ScreenHostName(LastFileWritten());
    ShowOutcome("count", "written", host);
    return "Written to " + host;
  }
}

}  // namespace seeker
