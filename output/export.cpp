// Export: the export questions, the export file's name, the line of each
// record in the comma-delimited and fixed-field forms, and the export file,
// written to a temporary file beside its target and renamed only when the
// export is complete.
#include "output/export.h"

#include <algorithm>

#include "database/dictionary.h"
#include "frame/errors.h"
#include "frame/globals.h"
#include "frame/menudriver.h"
#include "platform/drives.h"
#include "platform/failure.h"
#include "platform/keyboard.h"
#include "platform/keys.h"
#include "platform/text.h"
#include "sets/setlistdialogs.h"
#include "sets/setprompts.h"
#include "ui/dialogs.h"
#include "ui/menus.h"
#include "ui/screen.h"

namespace seeker {

// The chosen export fields as 1-based numbers into the dictionary's export field tables, in the
// order their columns are written. AskExportFields replaces the list as a whole; the dialog and F6
// copy it into the run, and F6 refuses a field export while it is empty.
std::vector<int> exportSelection;

void ResetExportSelection() { exportSelection.clear(); }

namespace {

const std::vector<std::string> kFormItems = {"Comma Delimited", "Fixed Field", "Print to Disk", "Spreadsheet (XLSX)",
                                             "CSV with Headings"};
inline constexpr std::string_view kFormTitle = "ENTER EXPORT FORMAT:";
inline constexpr std::string_view kFieldsTitle = "Use F7,F8 & F9 Keys To Select Export Fields";
constexpr int kFieldRows = 10;
inline constexpr std::string_view kSaveWithWhatName = "Save with what name";
inline constexpr std::string_view kExporting = "Exporting ";
inline constexpr std::string_view kEscapeCancelsExport = " ESCAPE cancels export ";

// The fixed-field columns of an executive's name, before the title.
constexpr size_t kNameColumns = 30;
// Comma-delimited further SIC codes fill at least this many columns.
constexpr int kSicColumns = 4;
// Must match the joiner inside a further SIC text character for character, since AppendCommaField
// finds the column ends by searching for it.
inline constexpr std::string_view kColumnJoin = "\",\"";

constexpr int kCompanyName = 1;
constexpr int kTelephone = 8;
constexpr int kTelephoneLength = 12;

// Number codes stand without quotes in the comma-delimited form and flush right in the fixed-field
// form; in both an empty text becomes 0.
bool IsNumberCode(int code) { return code == 11 || code == 12; }
bool IsExecutiveCode(int code) { return code >= 15 && code <= 20; }
bool IsNoteCode(int code) { return code == 101 || code == 102; }
constexpr int kContactCode = 115;
constexpr int kFurtherSicCode = 126;

// Entry 0 is never handed out, as field numbers start at 1. A number outside the table gives 0: as
// a code that means plain text, as a width an empty fixed-field column.
int EntryOf(const std::vector<int>& table, int n) {
  return n >= 1 && static_cast<size_t>(n) < table.size() ? table[static_cast<size_t>(n)] : 0;
}

std::string_view Cut(std::string_view text, size_t width) { return text.substr(0, std::min(text.size(), width)); }

// The text cut to `width` and padded with blanks to it.
void AppendColumn(std::string& line, std::string_view text, size_t width) {
  // The cut has to come first: the sizes are unsigned, so a text still longer than the width would
  // make the padding count below wrap to a huge number.
  text = Cut(text, width);
  line.append(text);
  line.append(width - text.size(), ' ');
}

// Between double quotes, each double quote of the text doubled.
void AppendQuoted(std::string& line, std::string_view text) {
  line += '"';
  for (char c : text) {
    if (c == '"') line += '"';
    line += c;
  }
  line += '"';
}

// Code 1: a name longer than the width loses its second part (" - ..."),
// then it is cut to the width.
std::string_view NameInWidth(std::string_view name, size_t width) {
  // With width 10, "ACME - WEST DIVISION" is too long, the dash is found at 4 and "ACME" remains.
  // A name that fits keeps its second part.
  if (name.size() > width) {
    const size_t dash = name.find(" - ");
    if (dash != std::string_view::npos) name = name.substr(0, dash);
  }
  return Cut(name, width);
}

// Code 8: a 12-character telephone number gets its hyphen in character 4.
std::string Telephone(std::string_view text) {
  std::string out(text);
  // Only index 3 is overwritten, so "555 123-4567" becomes "555-123-4567". A text of another
  // length, an empty one included, passes through unchanged.
  if (out.size() == static_cast<size_t>(kTelephoneLength)) out[3] = '-';
  return out;
}

// A "NAME, TITLE" text split at the comma at `comma`: the name, and the
// title without the blank after the comma.
struct NameAndTitle {
  // Both are views into the text that was split, so they must not outlive it.
  std::string_view name;
  std::string_view title;
};
// `comma` must be the position of a character in the text; npos has to be ruled out by the caller.
// At most one blank is dropped: "SMITH, OWNER" with the comma at 5 gives "SMITH" and "OWNER".
NameAndTitle SplitAt(std::string_view text, size_t comma) {
  std::string_view title = text.substr(comma + 1);
  if (!title.empty() && title.front() == ' ') title.remove_prefix(1);
  return {text.substr(0, comma), title};
}

// Where a contact line splits: at its last comma when an executive field
// gave it and that comma stands after the first character; npos otherwise.
size_t ContactSplit(std::string_view text, bool executive) {
  if (!executive) return std::string_view::npos;
  // The last comma is taken so that a name may hold one itself: "DOE, JR, OWNER" splits at 7 into
  // "DOE, JR" and "OWNER". The executive codes split at their first comma instead.
  const size_t comma = text.rfind(',');
  return comma != std::string_view::npos && comma >= 1 ? comma : std::string_view::npos;
}

// Appends one field without a leading comma, which ExportLine adds. Executive and contact codes
// give two columns whether or not there is a title, further SIC codes at least four, the other
// codes one; a branch that wrote fewer for some record would shift the columns after it. The width
// matters for the company name only; other texts go out whole.
void AppendCommaField(std::string& line, int code, std::string_view text, size_t width, bool contactExecutive) {
  if (IsNumberCode(code)) {
    // A number stands bare; a damaged record's text that would split the
    // line's columns is quoted like any other text.
    if (text.find_first_of("\",\r\n") != std::string_view::npos) AppendQuoted(line, text);
    else line.append(text.empty() ? std::string_view("0") : text);
    return;
  }
  if (code == kCompanyName) {
    AppendQuoted(line, NameInWidth(text, width));
  } else if (IsNoteCode(code)) {
    // Trailing blanks of a note are dropped. For a note of blanks only the search gives npos, and
    // an empty quoted column is written.
    const size_t end = text.find_last_not_of(' ');
    AppendQuoted(line, end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1));
  } else if (code == kTelephone) {
    AppendQuoted(line, Telephone(text));
  } else if (IsExecutiveCode(code) || code == kContactCode) {
    const size_t comma = code == kContactCode ? ContactSplit(text, contactExecutive) : text.find(',');
    if (comma == std::string_view::npos) {
      AppendQuoted(line, text);
      // The comma is appended while the argument is evaluated, before the quotes. The empty title
      // column keeps later fields in place.
      AppendQuoted(line += ',', "");
    } else {
      const NameAndTitle parts = SplitAt(text, comma);
      AppendQuoted(line, parts.name);
      AppendQuoted(line += ',', parts.title);
    }
  } else if (code == kFurtherSicCode) {
    // The formatter joins the codes' columns with quote-comma-quote.
    int columns = 0;
    // Takes the joined text apart and quotes each piece by itself, so that a double quote inside a
    // piece is doubled while the joiners are not. The text 2011","2013 gives two columns and the
    // loop below adds two empty ones. An empty text still makes one pass, so it ends as four empty
    // columns; more than four codes are all kept.
    for (size_t from = 0;;) {
      const size_t join = text.find(kColumnJoin, from);
      if (columns > 0) line += ',';
      AppendQuoted(line, text.substr(from, join == std::string_view::npos ? std::string_view::npos : join - from));
      ++columns;
      if (join == std::string_view::npos) break;
      from = join + kColumnJoin.size();
    }
    for (; columns < kSicColumns; ++columns) line.append(",\"\"");
  } else {
    AppendQuoted(line, text);
  }
}

// Each branch appends exactly `width` characters, so a record's length is the sum of its field
// widths, the figure AskSizeEstimate shows. A new branch must keep to this, or the columns after
// it move.
void AppendFixedField(std::string& line, int code, std::string_view text, size_t width, bool contactExecutive) {
  if (IsNumberCode(code)) {
    if (text.empty()) text = "0";
    // The blanks go in front, so "42" in width 5 ends in the last column. The test keeps the
    // unsigned difference from wrapping; a longer number is cut at its right end.
    if (text.size() < width) line.append(width - text.size(), ' ');
    line.append(Cut(text, width));
    return;
  }
  if (code == kCompanyName) {
    AppendColumn(line, NameInWidth(text, width), width);
  } else if (code == kTelephone) {
    AppendColumn(line, Telephone(text), width);
  } else if (IsExecutiveCode(code) || code == kContactCode) {
    const size_t comma = code == kContactCode ? ContactSplit(text, contactExecutive) : text.find(',');
    if (comma == std::string_view::npos) {
      // A contact without a split is held to the name's 30 columns, leaving the title's columns
      // blank. An executive's text without a comma may fill the whole width.
      AppendColumn(line, code == kContactCode ? Cut(text, kNameColumns) : text, width);
    } else {
      const NameAndTitle parts = SplitAt(text, comma);
      std::string both;
      both.reserve(kNameColumns + parts.title.size());
      // Padding the name to 30 makes each title start in the same column. The pair is then cut to
      // the field: width 50 leaves 20 characters for the title.
      AppendColumn(both, parts.name, kNameColumns);
      both.append(parts.title);
      AppendColumn(line, both, width);
    }
  } else {
    AppendColumn(line, text, width);
  }
}

// A list in the dialog slot with a title, centred for the wider of its
// items and the title, showing at most `maxRows` items; with `groupKeys`
// F7 to F9 mark items.
struct TitledChoice {
  DialogAnswer choice;
  std::vector<int> marked;  // the marked items in the selection list's order
};
// Works through the shared dialog slot and the global window title. The title is put back once the
// list returns; the slot's items and placement are left as set here, so each call fills them anew.
TitledChoice RunTitledList(const std::vector<std::string>& items, std::string_view title, int maxRows,
                           bool groupKeys) {
  const std::string keptTitle = windowTitle;
  windowTitle = std::string(title);
  SetMenuItems(items);
  MenuState& slot = menuStates[MENU_DIALOG];
  const int count = static_cast<int>(items.size());
  const int rows = std::min(count, maxRows);
  int width = static_cast<int>(title.size());
  for (const auto& item : items) width = std::max(width, static_cast<int>(item.size()));
  slot.itemCount = count;
  slot.visibleRows = rows;
  slot.width = 0;
  // Placed as a dialog, (80 - width) / 2 halved upward.
  slot.topRow = DialogTopRow(rows, 0);
  // 78 rather than 80 because the text starts one column to the right of the tab column: a width
  // of 40 gives tab column 19 and left column 20.
  slot.tabColumn = HalfUp(78 - width);
  slot.leftColumn = slot.tabColumn + 1;
  slot.tabAttached = 0;
  slot.tabWidth = 0;
  TitledChoice out;
  bool groupChosen = false;
  out.choice = RunDialogList(groupKeys, &groupChosen);
  windowTitle = keptTitle;
  // `selectedLast` is the index of the last mark, not a count, hence the + 1: 2 copies three
  // entries, a negative value means none. Marks are copied only when an item was taken and the
  // group was chosen; otherwise `marked` stays empty and the caller uses the single choice.
  if (out.choice.value != 0 && groupChosen && selectedLast >= 0)
    out.marked.assign(selectedItems.begin(), selectedItems.begin() + selectedLast + 1);
  return out;
}

// The export built last and still alive, or null. It does not own the file; it lets the error hook
// and OpenExportFile reach it.
ExportFile* openExport = nullptr;

void DropOpenExport() {
  if (openExport != nullptr) openExport->Drop();
}

}  // namespace

std::vector<int> ExportCodes(const std::vector<int>& selection) {
  std::vector<int> codes;
  codes.reserve(selection.size());
  for (int n : selection) codes.push_back(EntryOf(dictionary.exportFieldCodes, n));
  return codes;
}

// Widths stand in the same order as the selection. A negative table entry counts as 0, so it can
// neither shrink a sum nor turn into a huge unsigned width.
std::vector<int> ExportWidths(const std::vector<int>& selection) {
  std::vector<int> widths;
  widths.reserve(selection.size());
  for (int n : selection) widths.push_back(std::max(0, EntryOf(dictionary.exportFieldWidths, n)));
  return widths;
}

// ---- The questions ----

DialogAnswer AskExportForm() {
  HelpTopicScope help(OutputHelpTopic(kExportingHelpTopic));
  return RunTitledList(kFormItems, kFormTitle, kFieldRows, false).choice;
}

std::string ExportFieldName(int n) {
  const auto& names = dictionary.exportFieldNames;
  std::string name = n >= 1 && static_cast<size_t>(n) < names.size() ? names[static_cast<size_t>(n)] : "";
  // Cuts the name at its first parenthesis together with one blank before it: "SALES (000)" has
  // the parenthesis at 6, steps back to 5 and becomes "SALES". A number outside the table gives an
  // empty name.
  size_t open = name.find('(');
  if (open != std::string::npos) {
    if (open > 0 && name[open - 1] == ' ') --open;
    name.resize(open);
  }
  return name;
}

std::vector<std::string> ExportFieldItems(int form) {
  std::vector<std::string> items;
  // Fields are listed from 1 without gaps, because the number picked in the list is used directly
  // as the field number. Leaving an item out would shift the selection.
  for (int n = 1; n <= dictionary.exportFieldCount(); ++n) {
    items.push_back(form == kExportFixedField ? dictionary.exportFieldNames[static_cast<size_t>(n)]
                                              : ExportFieldName(n));
  }
  return items;
}

DialogAnswer AskExportFields(int form) {
  HelpTopicScope help(OutputHelpTopic(kExportingHelpTopic));
  const TitledChoice picked = RunTitledList(ExportFieldItems(form), kFieldsTitle, kFieldRows, true);
  DialogAnswer answer = picked.choice;
  // Without a pick the earlier selection stays as it was.
  if (picked.choice.value == 0) return answer;
  if (picked.marked.empty()) {
    exportSelection = {picked.choice.value};
  } else {
    exportSelection = picked.marked;
  }
  // The answer now carries the number of fields chosen, no longer the list's item number.
  answer.value = static_cast<int>(exportSelection.size());
  return answer;
}

long ExportSizeEstimate(const std::vector<int>& selection, int setSize, int form) {
  long w = 0;
  for (int width : ExportWidths(selection)) w += width;
  // Held as long so that the product is not worked out in int. For 100 records of widths 30 and 12
  // the sum is 4200 + 200 + 1 = 4401, and a workbook adds its fixed share.
  const long n = setSize;
  return n * w + 2 * n + 1 + (form == kExportWorkbook ? kWorkbookParts : 0);
}

DialogAnswer AskSizeEstimate(int form, int setSize) {
  HelpTopicScope help(OutputHelpTopic(kExportingHelpTopic));
  long w = 0;
  for (int width : ExportWidths(exportSelection)) w += width;
  const std::string size = Digits(ExportSizeEstimate(exportSelection, setSize, form));
  std::vector<std::string> lines;
  if (form == kExportFixedField) {
    lines = {"The length for each record", "is " + Digits(w) + " bytes.  The total file",
             "size will be " + size + " bytes.  Do", "you wish to continue? (Y/N)  "};
  } else {
    lines = {"The size of this file may be", "as great as " + size + " bytes.  Do",
             "you wish to continue? (Y/N)  "};
  }
  int leftFor = 0;
  switch (AskYesNo(lines, leftFor, true)) {
    case Reply::Yes: return DialogAnswer::Taken(1);
    case Reply::LeftFor: return DialogAnswer::LeaveFor(leftFor);
    case Reply::No:
    case Reply::Escape: break;
  }
  // No counts as Escape, which in the output dialog leads back to the field list.
  return DialogAnswer::Escape();
}

// Only asks for and checks the name; the file is opened by OpenExport afterwards. `prefix` changes
// only when a name is accepted, and the 1 in the answer merely marks it as taken.
DialogAnswer AskExportFileName(int set, std::string& prefix) {
  HelpTopicScope help(OutputHelpTopic(kExportingHelpTopic));
  const std::vector<std::string> prompt = {"Set" + NumberText(set), std::string(kSaveWithWhatName)};
  for (;;) {
    const FileNameAnswer typed = AskFileName(prompt);
    if (typed.escaped) return DialogAnswer::Escape();
    if (typed.key != 0) return DialogAnswer::LeaveFor(typed.key);
    const CheckOutcome check = CheckFileName(typed.name);
    if (check.key != 0) return DialogAnswer::LeaveFor(check.key);
    // CheckFileName turned the name down, so the question is asked again.
    if (check.refused) continue;
    prefix = typed.name;
    return DialogAnswer::Taken(1);
  }
}

// ---- Names and lines ----

std::string ExportFileName(std::string_view prefix, int form) {
  std::string name = DriveQualified(prefix);
  // Taking the smaller of the two lengths keeps the start from going below zero for a short
  // prefix.
  const std::string_view last4 = prefix.substr(prefix.size() - std::min<size_t>(prefix.size(), 4));
  const std::string_view last5 = prefix.substr(prefix.size() - std::min<size_t>(prefix.size(), 5));
  // Needed because a dot within the last four characters is what counts as an extension:
  // "LIST.TXT" is kept and "LIST" gains one, but the last four of "LIST.XLSX" are "XLSX" and would
  // get a second ending.
  const bool workbookName = last5.size() == 5 && UpperCased(std::string(last5)) == ".XLSX";
  if (last4.find('.') == std::string_view::npos && !workbookName) {
    switch (form) {
      case kExportCommaDelimited:
      case kExportCsvHeadings: name += ".CSV"; break;
      case kExportWorkbook: name += ".XLSX"; break;
      case kExportFixedField: name += ".FFF"; break;
      default: name += ".P2D"; break;
    }
  }
  return name;
}

// Only the comma-delimited form gets separators and quotes; any other form given here is written
// as fixed field. The result has no line end.
std::string ExportLine(int form, const FormattedRecord& record, const std::vector<int>& selection) {
  std::string line;
  line.reserve(256);
  const bool comma = form == kExportCommaDelimited;
  for (size_t i = 0; i < selection.size(); ++i) {
    const int n = selection[i];
    const int code = EntryOf(dictionary.exportFieldCodes, n);
    const size_t width = static_cast<size_t>(std::max(0, EntryOf(dictionary.exportFieldWidths, n)));
    // The record's items are shifted by one against the selection: the third chosen field, i = 2,
    // reads items[3]. A missing item counts as empty text, so its column is still written.
    const std::string_view text = i + 1 < record.items.size() ? std::string_view(record.items[i + 1]) : "";
    if (comma) {
      if (i > 0) line += ',';
      AppendCommaField(line, code, text, width, record.contactExecutive);
    } else {
      AppendFixedField(line, code, text, width, record.contactExecutive);
    }
  }
  return line;
}

std::string_view ExportCompanyName(std::string_view name, size_t width) { return NameInWidth(name, width); }

std::string ExportTelephone(std::string_view text) { return Telephone(text); }

// Splits at the same comma as the text lines do: the last for a contact an executive field gave,
// the first for other codes. Without a split the whole text is the name and the title is empty.
ExportNameTitle ExportNameAndTitle(int code, std::string_view text, bool contactExecutive) {
  const size_t comma = code == kContactCode ? ContactSplit(text, contactExecutive) : text.find(',');
  if (comma == std::string_view::npos) return {text, {}};
  const NameAndTitle parts = SplitAt(text, comma);
  return {parts.name, parts.title};
}

// ---- The file ----

namespace {

// A failure of the export file is reported at the export's own location,
// where it never ends the program.
std::unique_ptr<TextOutput> CreateExportOutput(const std::string& name) {
  AtLocation at(kLocExport);
  return std::make_unique<TextOutput>(name, TextOutput::Mode::Replace);
}

}  // namespace

// The output is made by a function so that the export location is in force during the initializer.
// `openExport` is set only in the body, once the output exists, so the error hook cannot meet a
// half-built file.
ExportFile::ExportFile(const std::string& name) : name_(name), out_(CreateExportOutput(name)) {
  out_->ListWhenWritten();
  openExport = this;
  errorHooks.closeExportFile = DropOpenExport;
}

ExportFile::~ExportFile() {
  // The test matters when a newer export has registered itself meanwhile: its entry must stay.
  // Clearing our own makes a later call of the hook do nothing, as the hook itself stays
  // installed.
  if (openExport == this) openExport = nullptr;
}

TextOutput& ExportFile::out() { return *out_; }

void ExportFile::WriteLine(std::string_view line) {
  AtLocation at(kLocExport);
  out_->WriteLine(line);
}

// Has to run before the first WriteRow, which uses `sheet_` without a test. The sheet writer
// refers to `out_`, so it must be gone before the output is.
void ExportFile::StartSheet(int form, const std::vector<int>& selection, const SheetTitle& title) {
  AtLocation at(kLocExport);
  sheet_ = OpenSheetWriter(form, *out_, SheetColumns(selection), title);
}

void ExportFile::WriteRow(const std::vector<SheetCell>& cells) {
  // Drop has already released the sheet writer, so a row after it raises an error here instead of
  // reaching a null pointer.
  if (dropped_) Raise(kErrAccess);
  AtLocation at(kLocExport);
  sheet_->WriteRow(cells);
}

// The sheet is finished before the output is committed, since it writes through that output. Plain
// line exports have no sheet and go straight to the commit; after Drop nothing happens.
void ExportFile::Commit() {
  if (dropped_) return;
  AtLocation at(kLocExport);
  if (sheet_ != nullptr) {
    sheet_->Finish();
    sheet_.reset();
  }
  out_->Commit();
}

void ExportFile::Drop() {
  sheet_.reset();
  out_->Discard();
  // Stays set for good: Commit then does nothing, WriteRow raises, and CloseExport returns without
  // a message.
  dropped_ = true;
}

ExportFile* OpenExportFile() { return openExport; }

// Ends in one of three ways: a function key in `key`, `backToName` when the replacement was
// declined, or an open file. The replacement is settled before the ExportFile is created, so
// declining it touches nothing.
OpenedExport OpenExport(std::string_view prefix, int form) {
  OpenedExport opened;
  const std::string name = ExportFileName(prefix, form);
  HelpTopicScope help(OutputHelpTopic(kExportingHelpTopic));
  const ReplaceOutcome replace = ConfirmReplace(name);
  if (replace.key != 0) {
    opened.key = replace.key;
    return opened;
  }
  if (replace.cancel) {
    opened.backToName = true;
    return opened;
  }
  ShowExportBox(name);
  opened.file = std::make_unique<ExportFile>(name);
  return opened;
}

void ShowExportBox(const std::string& name) {
  MessageBox({std::string(kExporting) + name + "...", std::string(kEscapeCancelsExport)});
}

// False means Escape was pressed and this line was not written; the caller should stop and close
// the export as cancelled. The poll comes before the write, so each record gives one chance to
// cancel.
bool WriteExportLine(ExportFile& file, const std::string& line) {
  // F1 and F10 are answered inside the poll; any other key but Escape is
  // ignored.
  const InterruptKey key = PollInterruptKey();
  if (key.keyPressed && key.result == kEscape) return false;
  file.WriteLine(line);
  return true;
}

// The same contract as WriteExportLine, for forms written through a sheet; StartSheet must have
// been called on the file.
bool WriteExportRow(ExportFile& file, const std::vector<SheetCell>& cells) {
  const InterruptKey key = PollInterruptKey();
  if (key.keyPressed && key.result == kEscape) return false;
  file.WriteRow(cells);
  return true;
}

// Takes over the file and ends its life. Without a file only the closing message is shown, and a
// cancelled one is destroyed without a commit.
void CloseExport(std::unique_ptr<ExportFile> file, bool cancelled) {
  std::string where;
  if (file != nullptr) {
    // An error screen dropped the file: it was the run's last word.
    if (file->dropped()) return;
    if (!cancelled) {
      file->Commit();
      where = ScreenHostName(LastFileWritten());
    }
    // Releasing the file before the message also clears `openExport`, so an error from here on
    // finds no export to drop.
    file.reset();
  }
  if (cancelled) ShowOutcome("export", "cancelled");
  else ShowOutcome("set", "exported", where);
}

}  // namespace seeker
