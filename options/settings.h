// The Settings record: the options of the options screen (F2) and the label
// options, with their defaults, the personnel priority order, and the values
// derived from them and the set list (search set, output set, group mode).
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace seeker {

constexpr int kMaxOptionRows = 13;
constexpr int kMaxOptionChoices = 7;
constexpr int kMaxLabelRows = 14;
constexpr int kOptionLabelWidth = 25;
constexpr int kLabelNameWidth = 23;
constexpr int kPriorityPlaces = 8;

// One row of the options screen. Choices count from 1; a row with exactly one
// choice is a text row whose single choice text is the value itself.
struct OptionRow {
  std::string label;
  std::vector<std::string> choices;  // choice k at choices[k - 1]
  int current = 1;

  int choiceCount() const { return static_cast<int>(choices.size()); }
  bool isTextRow() const { return choices.size() == 1; }
  const std::string& currentText() const { return choices.at(static_cast<size_t>(current - 1)); }
  std::string& text() { return choices.at(0); }
};

// Rows of the options screen, from 1.
enum OptionRowNumber : int {
  kRowSearchSet = 1,
  kRowGroupSearch,
  kRowPostSearch,
  kRowOutputSet,
  kRowOutputFormat,
  kRowCompanyProfileFormat,
  kRowOutputDevice,
  kRowOutputOrder,
  kRowPrintoutTitle,
  kRowExportFormat,
  kRowExportFilePrefix,
  kRowLabelOptions,
};
constexpr int kOptionRowCount = 12;

// One row of the label options. The current value is the choice number and
// its text; a row with one choice is a text row (its text is the value); the
// action row (row 1) has no choices.
struct LabelRow {
  std::string name;                  // kLabelNameWidth characters
  std::vector<std::string> choices;  // choice k at choices[k - 1]
  int choiceCount = 0;               // how many of the choices may be stepped through
  int choice = 1;
  std::string text;

  bool isTextRow() const { return choiceCount == 1 && choices.size() == 1; }
  bool isActionRow() const { return choices.empty(); }
};

// Rows of the label options, from 1.
enum LabelRowNumber : int {
  kLabelActionRow = 1,
  kLabelLabelsAcross,
  kLabelFixedCode,
  kLabelVariableCode,
  kLabelPersonnelPriority,
  kLabelAlternativeTitle,
  kLabelFormat,
  kLabelExtraLineFeeds,
  kLabelSpacesBetween,
  kLabelPrintoutHeader,
  kLabelFormFeed,
  kLabelLaserPrinter,
  kLabelIndentForEnvelopes,
  kLabelSheetRow,
};
constexpr int kLabelRowCount = 14;

using PriorityOrder = std::array<int, kPriorityPlaces>;

// Choice numbers the other subsystems compare with.
enum SearchSetChoice : int { kSearchLastCreated = 1, kSearchSelected = 2, kSearchEntireDatabase = 3 };
enum GroupSearchChoice : int { kGroupOnly = 1, kSetsOnly = 2, kSetsWithGroup = 3 };
enum PostSearchChoice : int { kPostDisplay = 1, kPostFields = 2, kPostSearch = 3, kPostSets = 4 };
enum OutputSetChoice : int {
  kOutputLastCreated = 1, kOutputLastDisplayed = 2, kOutputSearchSet = 3, kOutputSelected = 4
};
enum OutputFormatChoice : int { kFormatMailingLabel = 1, kFormatTargetCard = 2, kFormatProfile = 3 };
enum DeviceChoice : int { kDeviceScreen = 1, kDevicePrinter = 2, kDeviceDisk = 3 };
enum ExportFormatChoice : int { kExportComma = 1, kExportFixed = 2, kExportPrintToDisk = 3 };
enum FormFeedChoice : int { kContinuousFeed = 1, kSheetFeed = 2 };
// "Label Sheet:": choice 1 is continuous stock, choice k the (k - 1)-th sheet.
enum LabelSheetChoice : int { kContinuousLabels = 1 };

struct Settings {
  std::array<OptionRow, kMaxOptionRows + 1> rows;  // rows[1] to rows[rowCount]
  int rowCount = 0;
  std::array<LabelRow, kMaxLabelRows + 1> labelRows;  // labelRows[1] to labelRows[labelRowCount]
  int labelRowCount = 0;
  PriorityOrder priorityOrder{};

  OptionRow& row(int r) { return rows.at(static_cast<size_t>(r)); }
  const OptionRow& row(int r) const { return rows.at(static_cast<size_t>(r)); }
  LabelRow& labelRow(int r) { return labelRows.at(static_cast<size_t>(r)); }
  const LabelRow& labelRow(int r) const { return labelRows.at(static_cast<size_t>(r)); }

  // The options, as choice numbers from 1 or as texts.
  int searchSet() const { return row(kRowSearchSet).current; }
  int groupSearch() const { return row(kRowGroupSearch).current; }
  int postSearch() const { return row(kRowPostSearch).current; }
  int outputSet() const { return row(kRowOutputSet).current; }
  int outputFormat() const { return row(kRowOutputFormat).current; }
  int companyProfileFormat() const { return row(kRowCompanyProfileFormat).current; }
  int outputDevice() const { return row(kRowOutputDevice).current; }
  int outputOrder() const { return row(kRowOutputOrder).current; }
  const std::string& printoutTitle() const { return row(kRowPrintoutTitle).currentText(); }
  int exportFormat() const { return row(kRowExportFormat).current; }
  const std::string& exportFilePrefix() const { return row(kRowExportFilePrefix).currentText(); }

  // The label options, as numbers, choice numbers or texts.
  int labelsAcross() const { return labelRow(kLabelLabelsAcross).choice; }
  const std::string& fixedLabelCode() const { return labelRow(kLabelFixedCode).text; }
  int variableLabelCode() const { return labelRow(kLabelVariableCode).choice; }
  const std::string& personnelPriority() const { return labelRow(kLabelPersonnelPriority).text; }
  const std::string& alternativeTitle() const { return labelRow(kLabelAlternativeTitle).text; }
  int labelFormat() const { return labelRow(kLabelFormat).choice; }
  int extraLineFeeds() const { return labelRow(kLabelExtraLineFeeds).choice - 1; }
  int spacesBetweenLabels() const { return labelRow(kLabelSpacesBetween).choice - 1; }
  const std::string& printoutHeader() const { return labelRow(kLabelPrintoutHeader).text; }
  int formFeed() const { return labelRow(kLabelFormFeed).choice; }
  int laserPrinterOption() const { return labelRow(kLabelLaserPrinter).choice; }
  int indentForEnvelopes() const { return (labelRow(kLabelIndentForEnvelopes).choice - 1) * 5; }
  // The label sheet chosen, from 0; -1 for continuous labels.
  int labelSheet() const { return labelRowCount >= kLabelSheetRow ? labelRow(kLabelSheetRow).choice - 2 : -1; }
};

// The settings of the run.
extern Settings settings;

// Builds the settings with their defaults (start-up): every row's choice is
// first 1, then the defaults are applied; the label options likewise.
void BuildSettings(Settings& s = settings);

// The "Label Sheet:" choice the settings are built with (--label-sheet):
// kContinuousLabels unless told.
void SetDefaultLabelSheet(int choice);

// Appends a row to the options table; a 14th row is error 170.
void AddOptionRow(Settings& s, std::string_view label, std::vector<std::string> choices, int defaultChoice);
// Appends a label row; a 15th row is error 171. A row without choices is the
// action row; its value text is empty.
void AddLabelRow(Settings& s, std::string_view name, std::vector<std::string> choices, int defaultChoice);

// The item text of an options row: the label left-justified in 25 characters
// and the current choice, in upper case for a row with several choices.
std::string OptionItemText(const OptionRow& row);
// The value shown for a row: upper case for a row with several choices.
std::string OptionValueText(const OptionRow& row);
// Steps a row with several choices to its next choice, from the last back to 1.
void StepOption(OptionRow& row);

// The item text of a label row: the name and its value, in upper case for a
// row with several choices.
std::string LabelItemText(const LabelRow& row);
std::string LabelValueText(const LabelRow& row);
// Steps a label row to its next choice, after the last (or beyond the row's
// present number of choices) back to 1.
void StepLabelRow(LabelRow& row);

// The texts of the "Output Device:" choices, seven characters each, as the
// lower key bar shows them after "  F6=".
const std::string& OutputDeviceLabel(const Settings& s = settings);

// ---- Set references and the values derived from them ----

// The set references the Sets subsystem keeps: the highest set with hits,
// the set last put out, and the sets chosen in the Sets menu.
extern int lastSetCreated;
extern int lastSetDisplayed;
extern int chosenSearchSet;
extern int chosenOutputSet;

// Derived values: the search set (0 = the entire database), the output set
// and how a group search keeps its results.
enum class GroupMode { GroupOnly = 1, SetsOnly = 2, SetsWithGroup = 3 };
extern int searchSetNumber;
extern int outputSetNumber;
extern GroupMode groupMode;

int DeriveSearchSetNumber(const Settings& s = settings);
int DeriveOutputSetNumber(const Settings& s = settings);
GroupMode DeriveGroupMode(const Settings& s = settings);
// Recomputes searchSetNumber and outputSetNumber (with every status line).
void UpdateSetNumbers();
// Recomputes groupMode (after every change on the options screen).
void UpdateGroupMode();

// Sets-menu "Change Search Set": set 0 (an empty answer) means the entire
// database, any other number that set. The status line is redrawn.
void ChangeSearchSet(int setNumber);
// Sets-menu "Change Output Set": the set becomes the selected output set;
// the status line is redrawn.
void ChangeOutputSet(int setNumber);

// Resets the settings and the derived values to their start values.
void ResetSettings();

}  // namespace seeker
