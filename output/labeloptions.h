// The label options screen (also the export options screen) in its five
// variants, and the personnel priority dialog with its answer rules.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "options/settings.h"
#include "ui/dialogs.h"

namespace seeker {

// Where the label options screen is called from.
enum class LabelVariant { Printout, Display, Export, PrintToDisk, Options };


// Which label rows each kind of run offers: character r = '1' shows row r.
struct LabelMasks {
  std::string printing;  // printouts and the options screen
  std::string printToDisk; // print-to-disk exports (no label sheet: they are text)
  std::string display;   // screen displays
  std::string exporting; // comma-delimited and fixed-field exports
};
extern LabelMasks labelMasks;
// Builds the three masks (start-up).
void BuildLabelMasks();

// What a variant shows: the action row's text, the title, the mask and the
// most labels across.
struct LabelVariantLayout {
  std::string_view actionText;
  std::string_view title;
  const std::string* mask;
  int labelsAcrossLimit;
};
LabelVariantLayout LayoutOf(LabelVariant variant);

// Runs the label options screen. It ends taken (value 1) when the action row
// is chosen, the changes kept; on Escape, the changes dropped; or with a
// function key, the changes kept.
DialogAnswer LabelOptions(LabelVariant variant);

// Whether a row does not apply while a label sheet is chosen (the sheet
// sets the labels across and their spacing, feed and indent); it then
// shows "(SHEET)" and Enter leaves it as it is.
bool SetBySheet(int row);
constexpr std::string_view kSetBySheet = "(SHEET)";
// The item text of a row on the screen: "(SHEET)" for its value when the
// sheet row is shown with a sheet chosen and the row is set by the sheet.
std::string LabelScreenItem(const LabelRow& row, int r, bool sheetChosen);

// ---- Personnel priority ----

// The dialog's lines, 16 of them, and its field.
extern const std::array<std::string_view, 16> kPriorityLines;
constexpr int kPriorityFieldLine = 12;
constexpr int kPriorityFieldColumn = 12;
constexpr int kPriorityFieldWidth = 38;

// A typed answer that is not empty: taken (the order and `rowText` follow it)
// or refused (the order is back at `saved` and `rowText` as it was; the
// dialog beeps and asks again).
enum class PriorityAnswer { Taken, Refused };
PriorityAnswer ApplyPriorityAnswer(std::string_view answer, PriorityOrder& order, const PriorityOrder& saved,
                                   std::string& rowText);

// How the priority dialog ended: back to the label options menu, or a
// function key (the label options screen ends with it).
struct PriorityResult {
  bool functionKey = false;
  int menu = 0;
};
// The personnel priority dialog on the "Personnel Priority:" row's working
// text; `saved` is the order saved when the label options screen opened.
PriorityResult AskPriority(std::string& rowText, const PriorityOrder& saved);

}  // namespace seeker
