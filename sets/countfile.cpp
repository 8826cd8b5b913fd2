// The CSV file of a count.
#include "sets/countfile.h"

#include "options/settings.h"
#include "output/export.h"
#include "platform/cp437.h"
#include "platform/drives.h"
#include "sets/countscreen.h"
#include "ui/dialogs.h"

namespace seeker {

namespace {
constexpr size_t kShownPath = 70;
}  // namespace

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
    const std::string name = opened.file->name();
    // The texts are code page 437 on screen and UTF-8 in the file.
    for (const std::string& line : CountCsvLines(rows, setSize)) opened.file->WriteLine(Cp437ToUtf8(line));
    opened.file->Commit();
    opened.file.reset();
    // The host path as the screen can show it, its end kept when it is long.
    std::string host = Utf8ToCp437(ShownHostName(ResolveDosName(name))).value_or(name);
    if (host.size() > kShownPath) host = "..." + host.substr(host.size() - (kShownPath - 3));
    MessageBoxAnyKey({"Your counts are written to " + name, host});
    return "Written to " + host;
  }
}

}  // namespace seeker
