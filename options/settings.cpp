// The Settings record with its defaults, the item texts and stepping of its
// rows, the set references and the derived search set, output set and group
// mode.
#include "options/settings.h"

#include "frame/globals.h"
#include "frame/mainscreen.h"
#include "output/pagelayout.h"
#include "platform/failure.h"
#include "platform/text.h"

namespace seeker {

// Builds the tables of options and label options, turns their rows into item texts, steps a row to
// its next choice, and derives the search set, output set and group mode. Rows hold choice numbers
// from 1, and the derive functions combine them with the set references below. The results are
// kept in globals that are only copies, so a changed row or reference shows there once
// UpdateSetNumbers or UpdateGroupMode has run.
Settings settings;

namespace {
// Kept outside Settings so that ResetSettings does not lose it. BuildSettings reads it, so a new
// value counts from the next build.
int defaultLabelSheet = kContinuousLabels;
}  // namespace

int lastSetCreated = 0;
int lastSetDisplayed = 0;
int chosenSearchSet = 0;
int chosenOutputSet = 0;
int searchSetNumber = 0;
int outputSetNumber = 0;
GroupMode groupMode = GroupMode::GroupOnly;

namespace {

// Text longer than the width comes back whole, never cut.
std::string Padded(std::string_view text, size_t width) {
  std::string out(text);
  if (out.size() < width) out.append(width - out.size(), ' ');
  return out;
}

// Choice texts "first", "first + step", ... up to last.
std::vector<std::string> NumberChoices(int first, int last, int step) {
  std::vector<std::string> texts;
  // The last value is included when the step meets it: 0, 50, 5 gives eleven texts, and choice 4
  // is "15", which indentForEnvelopes gets back as (4 - 1) * 5.
  for (int n = first; n <= last; n += step) texts.push_back(std::to_string(n));
  return texts;
}

constexpr const char* kDefaultTitle = "CALDEN VANTORIUM";
constexpr const char* kOff = "OFF";

}  // namespace

void SetDefaultLabelSheet(int choice) { defaultLabelSheet = choice; }

void AddOptionRow(Settings& s, std::string_view label, std::vector<std::string> choices, int defaultChoice) {
  if (s.rowCount >= kMaxOptionRows) Raise(kErrTooManyOptionRows);
  // Index 0 stays unused, so the row's place in the order of calls is its row number.
  OptionRow& row = s.row(++s.rowCount);
  row.label = std::string(label);
  row.choices = std::move(choices);
  row.current = defaultChoice;
}

void AddLabelRow(Settings& s, std::string_view name, std::vector<std::string> choices, int defaultChoice) {
  if (s.labelRowCount >= kMaxLabelRows) Raise(kErrTooManyLabelRows);
  LabelRow& row = s.labelRow(++s.labelRowCount);
  row.name = Padded(name, kLabelNameWidth);
  row.choices = std::move(choices);
  // Stepping goes by this count and not by the size of the list, so it can be set lower to bar the
  // last choices.
  row.choiceCount = static_cast<int>(row.choices.size());
  row.choice = 1;
  row.text.clear();
  if (!row.choices.empty()) {
    row.choice = defaultChoice;
    // A default outside the list throws here, whereas AddOptionRow stores its default unchecked
    // and currentText throws later.
    row.text = row.choices.at(static_cast<size_t>(defaultChoice - 1));
  }
}

void BuildSettings(Settings& s) {
  s.rowCount = 0;
  // The order of these calls must match OptionRowNumber, and that of the label rows
  // LabelRowNumber.
  AddOptionRow(s, "Search Set:", {"LAST SET CREATED", "SELECTED SET", "ENTIRE DATABASE (SET 0)"}, 3);
  AddOptionRow(s, "Group Search:", {"GROUP ONLY", "SETS ONLY", "SETS WITH GROUP"}, 1);
  AddOptionRow(s, "Post Search:",
               {"DISPLAY SET FOUND", "RETURN TO FIELDS (F3)", "RETURN TO SEARCH (F4)", "RETURN TO SETS (F5)"}, 4);
  AddOptionRow(s, "Output Set:", {"LAST SET CREATED", "LAST SET DISPLAYED", "THE SEARCH SET", "SELECTED SET"}, 1);
  AddOptionRow(s, "Output Format:", {"Mailing Label", "Target Market Card", "Complete Company Profile"}, 3);
  AddOptionRow(s, "Company Profile Format:", {"CONSECUTIVE PRINT", "ONE RECORD/PAGE"}, 1);
  // Seven characters each: the current one also stands in the lower key bar.
  AddOptionRow(s, "Output Device:", {"Screen ", "Printer", "Disk   "}, 1);
  AddOptionRow(s, "Output Order:",
               {"Zip Code", "Company Alpha", "Number of Employees", "Primary SIC", "City", "County"}, 1);
  AddOptionRow(s, "Printout Title:", {kDefaultTitle}, 1);
  AddOptionRow(s, "Export Format:", {"COMMA DELIMITED", "FIXED FIELD", "PRINT TO DISK"}, 1);
  AddOptionRow(s, "Export File Name Prefix:", {"SAVE"}, 1);
  // A single choice makes this a text row, so Enter opens the label options instead of stepping.
  AddOptionRow(s, "Label Options", {""}, 1);

  s.labelRowCount = 0;
  AddLabelRow(s, "Begin Display", {}, 1);
  AddLabelRow(s, "Labels Across:", NumberChoices(1, 4, 1), 1);
  AddLabelRow(s, "Fixed Label Code:", {kOff}, 1);
  AddLabelRow(s, "Variable Label Code:", {"Area Code", "Primary SIC Code", "# of Employees", "No Variable Code"}, 4);
  AddLabelRow(s, "Personnel Priority:", {kOff}, 1);
  AddLabelRow(s, "Alternative Title:", {kOff}, 1);
  AddLabelRow(s, "Label Format:", {"Company First", "Name First", "List No Name"}, 1);
  AddLabelRow(s, "Extra Line Feeds:", NumberChoices(0, 30, 1), 1);
  AddLabelRow(s, "Spaces Between Labels:", NumberChoices(0, 15, 1), 1);
  // Copies the title, so the option rows must be built first; a later edit of the title row leaves
  // this copy as it was.
  AddLabelRow(s, "Printout Header:", {s.printoutTitle()}, 1);
  AddLabelRow(s, "Form Feed:", {"Continuous Feed", "Sheet Feed"}, 1);
  AddLabelRow(s, "Laser Printer Option:", {"OFF", "ON"}, 1);
  AddLabelRow(s, "Indent For Envelopes:", NumberChoices(0, 50, 5), 1);
  // The continuous entry comes first, so labelSheet subtracts 2: choice 3 gives 1, the second
  // sheet counted from 0.
  std::vector<std::string> sheets = {"CONTINUOUS"};
  for (const LabelSheet& sheet : LabelSheets()) sheets.push_back(sheet.name);
  AddLabelRow(s, "Label Sheet:", std::move(sheets), defaultLabelSheet);

  for (int place = 0; place < kPriorityPlaces; ++place) s.priorityOrder.at(static_cast<size_t>(place)) = place + 1;
}

std::string OptionValueText(const OptionRow& row) {
  return row.isTextRow() ? row.currentText() : UpperCased(row.currentText());
}

std::string OptionItemText(const OptionRow& row) {
  std::string value = OptionValueText(row);
  if (value.empty()) return row.label;
  // "Search Set:" has 11 characters and gets 14 blanks, so values line up from the 26th character.
  return Padded(row.label, kOptionLabelWidth) + value;
}

void StepOption(OptionRow& row) {
  if (row.choiceCount() < 2) return;
  // With three choices, 3 goes back to 1.
  row.current = row.current >= row.choiceCount() ? 1 : row.current + 1;
}

std::string LabelValueText(const LabelRow& row) {
  return row.isTextRow() ? row.text : UpperCased(row.text);
}

std::string LabelItemText(const LabelRow& row) { return row.name + LabelValueText(row); }

void StepLabelRow(LabelRow& row) {
  if (row.isActionRow() || row.isTextRow()) return;
  // If the count has dropped to 2 while choice is 4, the next step gives 1.
  row.choice = row.choice >= row.choiceCount ? 1 : row.choice + 1;
  // The text is a separate copy and must follow the choice.
  row.text = row.choices.at(static_cast<size_t>(row.choice - 1));
}

const std::string& OutputDeviceLabel(const Settings& s) { return s.row(kRowOutputDevice).currentText(); }

int DeriveSearchSetNumber(const Settings& s) {
  switch (s.searchSet()) {
    case kSearchLastCreated: return lastSetCreated;
    case kSearchSelected: return chosenSearchSet;
    default: return 0;
  }
}

int DeriveOutputSetNumber(const Settings& s) {
  switch (s.outputSet()) {
    case kOutputLastCreated: return lastSetCreated;
    case kOutputLastDisplayed: return lastSetDisplayed;
    // Follows the search set's own row: with set 5 selected there the output set is 5, with the
    // entire database it is 0.
    case kOutputSearchSet: return DeriveSearchSetNumber(s);
    default: return chosenOutputSet;
  }
}

GroupMode DeriveGroupMode(const Settings& s) {
  switch (s.groupSearch()) {
    case kSetsOnly: return GroupMode::SetsOnly;
    case kSetsWithGroup: return GroupMode::SetsWithGroup;
    default: return GroupMode::GroupOnly;
  }
}

void UpdateSetNumbers() {
  searchSetNumber = DeriveSearchSetNumber();
  outputSetNumber = DeriveOutputSetNumber();
}

void UpdateGroupMode() { groupMode = DeriveGroupMode(); }

void ChangeSearchSet(int setNumber) {
  chosenSearchSet = setNumber;
  // The row must change along with the reference, because DeriveSearchSetNumber reads
  // chosenSearchSet only while the row says selected.
  settings.row(kRowSearchSet).current = setNumber == 0 ? kSearchEntireDatabase : kSearchSelected;
  UpdateSetNumbers();
  DrawStatusLine();
}

void ChangeOutputSet(int setNumber) {
  chosenOutputSet = setNumber;
  // Unlike the search set, number 0 gets no choice of its own here.
  settings.row(kRowOutputSet).current = kOutputSelected;
  UpdateSetNumbers();
  DrawStatusLine();
}

void ResetSettings() {
  settings = Settings{};
  BuildSettings(settings);
  // Cleared before UpdateSetNumbers, which derives from these references.
  lastSetCreated = lastSetDisplayed = chosenSearchSet = chosenOutputSet = 0;
  UpdateSetNumbers();
  groupMode = GroupMode::GroupOnly;
  // The global copy must follow the row, as it does in StepRow.
  outputDevice = settings.outputDevice();
}

}  // namespace seeker
