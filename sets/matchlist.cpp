// Match a List of Companies: the file name, the checks of the file, the
// columns (asked for when their headings do not tell), the run over the rows
// with its progress, the new set and the file of rows not found.
#include "sets/matchlist.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "database/dictionary.h"
#include "database/records.h"
#include "frame/errors.h"
#include "frame/globals.h"
#include "frame/menudriver.h"
#include "options/settings.h"
#include "platform/drives.h"
#include "platform/failure.h"
#include "platform/filescope.h"
#include "platform/textinput.h"
#include "platform/textoutput.h"
#include "sets/history.h"
#include "sets/hitstore.h"
#include "sets/listmatch.h"
#include "sets/setcommands.h"
#include "sets/setlistdialogs.h"
#include "sets/setnames.h"
#include "sets/setsmenu.h"
#include "ui/dialogs.h"
#include "ui/menus.h"
#include "ui/screen.h"

namespace fs = std::filesystem;

namespace seeker {

namespace {

inline constexpr std::string_view kSetPrefix = "MATCHED: ";
inline constexpr std::string_view kHostHint = "(or include a drive spec, or a path from / or ~/)";
constexpr int kNameEntry = 60;
constexpr size_t kInputBuffer = 64 * 1024;
constexpr long kProgressRows = 8192;
constexpr int kShownWidth = 66;
const std::vector<std::string> kRoleQuestions = {"Which column holds the company name?",
                                                 "Which column holds the ZIP code?",
                                                 "Which column holds the telephone?"};

// A box about the file, closed by any key; then the Sets menu (or the
// screen of a function key that closed it).
void Refuse(const std::string& shown, std::vector<std::string> why) {
  why.insert(why.begin(), shown);
  FollowKey(MessageBoxAnyKey(why));
}

// A long host path shown by its end.
std::string Shown(const std::string& text) { return OutcomePath(text, kShownWidth); }

// Where the list is: its host path, how it is shown, and the DOS name of
// the file of rows not found (empty for a host path).
struct ListFile {
  fs::path host;
  std::string shown;
  std::string setName;  // the file's name in the set's name
  std::string unmatchedDos;
  fs::path unmatchedHost;
};

enum class Asked { Taken, Again, Leave };

// The file name: a host path as typed, or a DOS name by the file name rules
// (".CSV" added to a name without ".", the database location before one
// without a drive).
Asked AskListFile(ListFile& file) {
  std::vector<std::string> lines = {"Match the companies of which CSV file on " + DriveLetter(), std::string(kHostHint)};
  const int screen = currentMenu;
  currentMenu = -1;  // a function key puts its menu here
  int escaped = 0;
  menuRun.keepCase = 1;  // a host path keeps its case
  const std::string typed = AskTextBox(lines, escaped, MENU_DIALOG, kNameEntry, 0, 0);
  if (escaped == -1) {
    currentMenu = screen;
    return Asked::Leave;
  }
  if (currentMenu != -1) return Asked::Leave;
  currentMenu = screen;
  if (auto host = TypedHostPath(typed)) {
    file.host = *host;
    file.shown = ScreenHostName(file.host);
    file.setName = ScreenHostName(file.host.filename());
    file.unmatchedHost = file.host.parent_path() / UnmatchedName(file.host.filename().native());
    return Asked::Taken;
  }
  CheckOutcome check = CheckFileName(typed);
  if (check.key != 0) {
    currentMenu = check.key;
    return Asked::Leave;
  }
  if (check.refused) return Asked::Again;
  std::string name = typed;
  if (name.find('.') == std::string::npos) name += ".CSV";
  name = DriveQualified(name);
  file.shown = file.setName = name;
  file.unmatchedDos = UnmatchedName(name);
  try {
    file.host = ResolveDosName(name);
    file.unmatchedHost = ResolveDosName(file.unmatchedDos);
  } catch (const Failure&) {
    Refuse(name, {"cannot be found: its drive or directory does not exist."});
    return Asked::Leave;
  }
  return Asked::Taken;
}

// The question near the top of the screen and the menu of the headings
// below it, clear of each other and of the status line; headings beyond
// the rows between them come on further pages of the menu.
constexpr int kQuestionTop = 3;  // the question's frame: rows 3 to 8
constexpr int kHeadingsTop = 9;
constexpr int kHeadingRows = 9;  // a frame of 9 rows ends on row 21

DialogAnswer AskHeading(const std::string& question, const std::vector<std::string>& items) {
  PushScreen();
  const std::vector<std::string> lines = {question, "(ESCAPE: the list has none)"};
  msgRowOffset = kQuestionTop - HalfUp(21 - static_cast<int>(lines.size()));
  MessageBox(lines);
  const std::string keptTitle = windowTitle;
  windowTitle.clear();
  SetMenuItems(items);
  PlaceDialog(MENU_DIALOG, items, 0, 0);
  MenuState& slot = menuStates[MENU_DIALOG];
  slot.itemCount = static_cast<int>(items.size());
  slot.visibleRows = std::min(slot.itemCount, kHeadingRows);
  slot.topRow = kHeadingsTop + (kHeadingRows - slot.visibleRows) / 2;
  slot.width = 0;
  const DialogAnswer choice = RunDialogList();
  windowTitle = keptTitle;
  PopScreen();
  return choice;
}

// Asks for the columns the headings did not tell; false when the user left
// with a function key.
bool AskColumns(const std::vector<std::string>& headings, FoundColumns& found) {
  std::vector<std::string> items;
  for (const auto& h : headings) items.push_back(h.empty() ? "(no heading)" : h.substr(0, 40));
  struct Ask {
    bool told;
    int* column;
    size_t question;
  };
  const Ask asks[] = {{found.nameTold, &found.columns.name, 0},
                      {found.zipTold, &found.columns.zip, 1},
                      {found.phoneTold, &found.columns.phone, 2}};
  for (const Ask& a : asks) {
    if (a.told) continue;
    const DialogAnswer choice = AskHeading(kRoleQuestions[a.question], items);
    if (choice.key != 0) {
      currentMenu = choice.key;
      return false;
    }
    *a.column = choice.taken() ? choice.value - 1 : -1;
  }
  return true;
}

bool HasLetter(const std::vector<std::string>& fields) {
  for (const auto& f : fields)
    for (char c : f)
      if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
  return false;
}

void ShowProgress(const ListFile& file, long rows) {
  MessageBox({"Matching " + Shown(file.shown) + "...", Digits(static_cast<int>(rows % 1000000000)) + " rows read",
              " ESCAPE cancels "});
}

}  // namespace

void IndexDirectory(CompanyIndex& index) {
  constexpr int kNameField = 1, kZipField = 6, kPhoneField = 8;
  FileScope scope;
  currentLocation = kLocReadRecord;
  for (long r = 1; r <= dictionary.recordCount && r <= 65535; ++r) {
    const std::string record = ReadRecord(static_cast<uint32_t>(r));
    index.Add(static_cast<uint16_t>(r), FieldText(record, kNameField), FieldText(record, kZipField),
              FieldText(record, kPhoneField));
  }
}

static std::string Counted(long n, const std::string& one, const std::string& many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::vector<std::string> MatchSummaryLines(const MatchSummary& s) {
  std::vector<std::string> lines = {
      Counted(s.rows, "row", "rows") + " read: " + std::to_string(s.matched) + " matched " +
          Counted(s.companies, "company", "companies") + " (set " + std::to_string(s.setNumber) + ").",
      Counted(s.notFound, "row was", "rows were") + " not found" +
          (s.unreadable > 0 ? ", " + std::to_string(s.unreadable) + " of them could not be read." : ".")};
  if (s.cutShort) lines.emplace_back("The set is cut short: the hit list is full.");
  if (s.notFound > 0) {
    if (s.unmatchedKept) {
      lines.emplace_back("The rows not found were not written; the earlier file is kept:");
    } else {
      lines.emplace_back("The rows not found are written to");
    }
    lines.push_back(Shown(s.unmatchedShown));
  }
  return lines;
}

void MatchListCommand() {
  if (!RoomForNewSet()) return;
  ListFile file;
  for (;;) {
    const Asked asked = AskListFile(file);
    if (asked == Asked::Leave) return;
    if (asked == Asked::Taken) break;
  }

  // Only a regular file is read: a pipe or a device could wait for ever.
  switch (HostFileType(file.host)) {
    case fs::file_type::regular: break;
    case fs::file_type::not_found: Refuse(file.shown, {"does not exist."}); return;
    case fs::file_type::directory: Refuse(file.shown, {"is a directory, not a CSV file."}); return;
    default: Refuse(file.shown, {"is a pipe or a device, not a CSV file."}); return;
  }
  std::optional<TextInput> input;
  try {
    input.emplace(HostFile{file.host}, kInputBuffer);
  } catch (const Failure&) {
    Refuse(file.shown, {"cannot be read."});
    return;
  }
  bool readFailed = false;
  CsvRowReader reader([&input, &readFailed]() -> int {
    if (readFailed) return -1;
    try {
      return input->Get();
    } catch (const Failure&) {
      readFailed = true;
      return -1;
    }
  });

  // The heading row.
  const CsvRowReader::Row first = reader.Next();
  if (first == CsvRowReader::Row::End) {
    Refuse(file.shown, {readFailed ? "cannot be read." : "is empty."});
    return;
  }
  if (first == CsvRowReader::Row::Unreadable) {
    Refuse(file.shown, {"is not a CSV file (UTF-8, comma-separated, with a heading row)."});
    return;
  }
  const std::vector<std::string> headings = reader.fields();
  const std::string headingRaw = reader.raw();
  if (!HasLetter(headings)) {
    Refuse(file.shown, {"has no heading row: its first line names no column."});
    return;
  }
  FoundColumns found = FindColumns(headings);
  if (!(found.nameTold && found.zipTold && found.phoneTold)) {
    if (!AskColumns(headings, found)) return;
  }
  if (!CanMatch(found.columns)) {
    Refuse(file.shown, {"has no telephone column, and no company name and", "ZIP code columns: it cannot be matched."});
    return;
  }

  // The progress box goes with the run: the boxes after it stand on the
  // screen as it was.
  CompanyIndex index;
  PushScreen();
  MessageBox({"Matching " + Shown(file.shown) + "...", "", " ESCAPE cancels "});
  try {
    IndexDirectory(index);
  } catch (const Failure& failure) {
    PopScreen();
    HandleMainError(failure);
    return;
  }

  // The rows not found go to a temporary file beside the list as they come;
  // it takes its name only after the replace question.
  std::optional<TextOutput> out;
  try {
    out.emplace(HostFile{file.unmatchedHost}, TextOutput::Mode::Replace);
    if (reader.byteOrderMark()) out->Write("\xEF\xBB\xBF");
    out->WriteLine(headingRaw);
  } catch (const Failure&) {
    PopScreen();
    Refuse(ScreenHostName(file.unmatchedHost), {"cannot be written: nothing was matched."});
    return;
  }
  bool writeFailed = false;
  int cancelKey = 0;
  std::vector<bool> taken(65536, false);
  const MatchCounts counts = MatchRows(
      reader, headings.size(), found.columns, index, taken,
      [&out, &writeFailed](const std::string& raw) {
        if (writeFailed) return;
        try {
          out->WriteLine(raw);
        } catch (const Failure&) {
          writeFailed = true;
        }
      },
      [&cancelKey, &file](long rows) {
        if (rows % kProgressRows == 0) ShowProgress(file, rows);
        InterruptKey key = PollInterruptKey();
        if (key.keyPressed && key.result != 0) {
          cancelKey = key.result;
          return true;
        }
        return false;
      });
  PopScreen();
  if (counts.cancelled) {
    out->Discard();
    ShowOutcome("match", "cancelled");
    FollowKey(cancelKey);
    return;
  }
  if (readFailed || writeFailed) {
    out->Discard();
    Refuse(readFailed ? file.shown : ScreenHostName(file.unmatchedHost),
           {readFailed ? "could not be read to its end: no set was made." : "could not be written: no set was made."});
    return;
  }

  // The file of rows not found, after the replace question.
  MatchSummary summary;
  summary.rows = counts.rows;
  summary.matched = counts.matched;
  summary.notFound = counts.notFound;
  summary.unreadable = counts.unreadable;
  summary.unmatchedShown = ScreenHostName(file.unmatchedHost);
  if (counts.notFound == 0) {
    out->Discard();
  } else {
    const std::string question = file.unmatchedDos.empty() ? summary.unmatchedShown : file.unmatchedDos;
    ReplaceOutcome replace = ConfirmReplace(question, HostFileType(file.unmatchedHost) != fs::file_type::not_found);
    if (replace.key != 0) {
      out->Discard();
      currentMenu = replace.key;
      return;
    }
    if (replace.cancel) {
      out->Discard();
      summary.unmatchedKept = true;
    } else {
      try {
        out->Commit();
      } catch (const Failure&) {
        out->Discard();
        Refuse(summary.unmatchedShown, {"could not be written: no set was made."});
        return;
      }
    }
  }

  // The new set: the records found, as many as the hit list holds.
  int written = 0;
  const int room = FreeCapacity();
  for (int r = 1; r <= 65535 && written < room; ++r) {
    if (!taken[static_cast<size_t>(r)]) continue;
    SetHitAt(hitsUsed + written + 1, static_cast<RecordNumber>(r));
    ++written;
  }
  int more = 0;
  for (int r = 1; r <= 65535; ++r) more += taken[static_cast<size_t>(r)] ? 1 : 0;
  // A result that fills the hit list counts as cut short.
  summary.cutShort = more >= room;
  cutShort = summary.cutShort;
  const int countBefore = setCount;
  const int k = AppendSet(written);
  std::string name = std::string(kSetPrefix) + file.setName;
  if (summary.cutShort) name = "*" + name;
  WriteSetName(k, name);
  // A file outside the directory is nothing to run again: the set is
  // recorded as loaded.
  HistoryStep step;
  step.kind = StepKind::Loaded;
  step.made = setCount - countBefore;
  step.names = {ReadSetName(k)};
  setHistory.push_back(std::move(step));
  if (setTable.size(k) > 0) lastSetCreated = k;
  SetsChanged();
  ShowSetListAt(k);
  summary.companies = written;
  summary.setNumber = k;
  FollowKey(MessageBoxAnyKey(MatchSummaryLines(summary)));
}

}  // namespace seeker
