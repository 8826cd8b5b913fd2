// The label options screen in its five variants (printout, display, the two
// export forms, and "Label Options" of the options screen), and the
// personnel priority dialog.
#include "output/labeloptions.h"

#include <vector>

#include "frame/globals.h"
#include "frame/menudriver.h"
#include "platform/keyboard.h"
#include "ui/dialogs.h"
#include "ui/menus.h"
#include "ui/screen.h"

namespace seeker {

// Edits the label settings on a working copy and reports how the user left the screen. LayoutOf
// picks the texts and row mask of the variant; LabelOptions then loops over RunMenu, changes the
// chosen row in the copy and redraws it, and CopyBack writes the shown rows to the settings unless
// Escape ended the loop. The personnel priority order is the exception: AskPriority changes it in
// the settings at once, so a saved order is kept to undo it. The menu and its prompts share the
// MENU_DIALOG slot, windowTitle and currentMenu, so each prompt must put back what the menu still
// needs.
LabelMasks labelMasks;

namespace {

// The four action texts are padded to the same 23 characters, so the action row is equally wide in
// each variant.
constexpr std::string_view kBeginPrintout = "Begin Printout         ";
constexpr std::string_view kBeginDisplay = "Begin Display          ";
constexpr std::string_view kProceedToExport = "Proceed To Export      ";
constexpr std::string_view kReturnToOptions = "Return to Options Menu ";
constexpr std::string_view kLabelTitle = "LABEL OPTIONS";
constexpr std::string_view kExportTitle = "EXPORT OPTIONS";
constexpr std::string_view kAskNew = "Please enter the new ";

constexpr int kMailingLabelsHelpTopic = 7;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void BuildLabelMasks() {
  labelMasks.printing = "11111111111111";
  labelMasks.printToDisk = "11111111111110";
  labelMasks.display = "11111110001000";
  labelMasks.exporting = "10101100000000";
}

LabelVariantLayout LayoutOf(LabelVariant variant) {
  if (labelMasks.printing.empty()) BuildLabelMasks();
  switch (variant) {
    case LabelVariant::Printout: return {kBeginPrintout, kLabelTitle, &labelMasks.printing, 4};
    case LabelVariant::Display: return {kBeginDisplay, kLabelTitle, &labelMasks.display, 2};
    case LabelVariant::Export: return {kProceedToExport, kExportTitle, &labelMasks.exporting, 1};
    case LabelVariant::PrintToDisk: return {kProceedToExport, kExportTitle, &labelMasks.printToDisk, 4};
    case LabelVariant::Options: break;
  }
  return {kReturnToOptions, kLabelTitle, &labelMasks.printing, 4};
}

bool SetBySheet(int row) {
  switch (row) {
    case kLabelLabelsAcross:
    case kLabelExtraLineFeeds:
    case kLabelSpacesBetween:
    case kLabelFormFeed:
    case kLabelLaserPrinter:
    case kLabelIndentForEnvelopes: return true;
    default: return false;
  }
}

std::string LabelScreenItem(const LabelRow& row, int r, bool sheetChosen) {
  if (sheetChosen && SetBySheet(r)) return row.name + std::string(kSetBySheet);
  return LabelItemText(row);
}

// ---- Personnel priority ----

const std::array<std::string_view, 16> kPriorityLines = {
    "            Please enter the new Personnel Priority:             ",
    " ",
    " Enter the numbers of the personnel (separated by commas) in the ",
    " order you wish to rank them.                                     ",
    " ",
    " 1. Chief Executive                   5. Marketing/Sales Manager ",
    " 2. Plant Manager                     6. Chief Financial Officer ",
    " 3. Purchasing Manager                7. Alternative Title       ",
    " 4. Engineering Manager               8. User Added Name         ",
    " ",
    " ",
    " ",
    " ",
    "For example, if you typed in the sequence 4,1,2 then the         ",
    "resulting Personnel Priority would be in this order: ENGINEERING ",
    "MANAGER first, CHIEF EXECUTIVE second, and PLANT MANAGER third.  ",
};

// Trims the answer, checks its shape, then stores the numbers one by one and fills the places left
// over with 0. "4,1,2" gives 4, 1, 2, 0, 0 and so on; " 4,1,2." gives the same, and rowText
// becomes "4,1,2". Duplicates are not refused: "4,4" fills two places with 4.
PriorityAnswer ApplyPriorityAnswer(std::string_view answer, PriorityOrder& order, const PriorityOrder& saved,
                                   std::string& rowText) {
  // Whatever is not a digit goes from both ends.
  size_t first = 0;
  while (first < answer.size() && !IsDigit(answer[first])) ++first;
  size_t last = answer.size();
  while (last > first && !IsDigit(answer[last - 1])) --last;
  std::string_view rest = answer.substr(first, last - first);

  int commas = 0;
  // Only the ends were trimmed, so a blank between numbers, as in "4, 1", refuses the answer.
  for (char c : rest) {
    if (c == ',') {
      ++commas;
    } else if (!IsDigit(c)) {
      return PriorityAnswer::Refused;
    }
  }
  // Without a comma, more than two digits are refused, so "412" is not read as 4, 1, 2. The comma
  // limit keeps the loop below to at most kPriorityPlaces numbers.
  if (rest.empty() || (commas == 0 && rest.size() > 2) || commas > kPriorityPlaces - 1) {
    return PriorityAnswer::Refused;
  }

  const std::string previousText = rowText;
  rowText = std::string(rest);
  size_t place = 0;
  size_t start = 0;
  for (int number = 0; number <= commas; ++number) {
    size_t end = rest.find(',', start);
    if (end == std::string_view::npos) end = rest.size();
    std::string_view digits = rest.substr(start, end - start);
    // The last number may have three digits, the others two: "4,001" is taken as 4, 1, but "004,1"
    // is refused. A missing number, as in "4,,1", counts as 0 and fails the range check.
    const size_t mostDigits = number == commas ? 3 : 2;
    int value = 0;
    for (char c : digits) value = value * 10 + (c - '0');
    if (digits.size() > mostDigits || value < 1 || value > kPriorityPlaces) {
      // Numbers before the bad one are already in the order: with "4,9" the 4 has been stored when
      // the 9 is refused, so the order must be put back.
      order = saved;
      rowText = previousText;
      return PriorityAnswer::Refused;
    }
    order.at(place++) = value;
    start = end + 1;
  }
  while (place < order.size()) order.at(place++) = 0;
  return PriorityAnswer::Taken;
}

// Asks until an answer is taken, left empty or abandoned. An empty answer leaves order and row
// text as they are; Escape and a function key put the order back to `saved`.
PriorityResult AskPriority(std::string& rowText, const PriorityOrder& saved) {
  PushScreen();
  // The label options menu uses this same slot and still needs its position and size after the
  // dialog closes.
  const MenuState keptSlot = menuStates[MENU_DIALOG];
  const std::string keptTitle = windowTitle;
  const std::vector<std::string> lines(kPriorityLines.begin(), kPriorityLines.end());
  windowTitle.clear();
  PlaceDialog(MENU_DIALOG, lines, -2, 0);
  const int keptMenu = currentMenu;
  PriorityResult result;
  int windowShown = 0;
  for (;;) {
    int escaped = 0;
    // Set before each question, because a different value afterwards is the sign that a function
    // key was pressed.
    currentMenu = MENU_DIALOG;
    std::string answer = AskText(MENU_DIALOG, lines, kPriorityFieldLine, kPriorityFieldColumn, kPriorityFieldWidth,
                                 escaped, 1, windowShown);
    windowShown = 1;
    if (currentMenu != MENU_DIALOG) {
      settings.priorityOrder = saved;
      result.functionKey = true;
      result.menu = currentMenu;
      break;
    }
    if (escaped == -1) {
      settings.priorityOrder = saved;
      break;
    }
    if (answer.empty()) break;
    if (ApplyPriorityAnswer(answer, settings.priorityOrder, saved, rowText) == PriorityAnswer::Taken) break;
    Beep();
  }
  // After a function key currentMenu stays at that key's menu; otherwise the caller's menu comes
  // back.
  if (!result.functionKey) currentMenu = keptMenu;
  menuStates[MENU_DIALOG] = keptSlot;
  windowTitle = keptTitle;
  PopScreen();
  return result;
}

// ---- The label options screen ----

namespace {

// The screen's state: the rows shown, their working values and the order
// saved when it opened.
struct LabelScreen {
  LabelVariantLayout layout;
  std::vector<int> shown;  // row numbers, in row order
  // Indexed by row number, so element 0 is not used for a row.
  std::array<LabelRow, kMaxLabelRows + 1> working;
  PriorityOrder savedOrder;
  MenuRun run;

  // Turns a menu item, counted from 1, into its row: with rows 1, 3, 5 and 6 shown, item 3 is row
  // 5. An item outside the list throws.
  LabelRow& rowAt(int item) { return working.at(static_cast<size_t>(shown.at(static_cast<size_t>(item - 1)))); }

  void CopyBack() {
    for (int r : shown) {
      // The action row's working name was replaced by the variant's action text, which must not
      // get into the settings.
      if (r != kLabelActionRow) settings.labelRow(r) = working.at(static_cast<size_t>(r));
    }
  }

  // A sheet is chosen on a screen that offers the sheet row.
  bool SheetChosen() const {
    for (int r : shown) {
      if (r == kLabelSheetRow) return working.at(static_cast<size_t>(r)).choice != kContinuousLabels;
    }
    return false;
  }

  std::vector<std::string> Items() {
    std::vector<std::string> items;
    const bool sheet = SheetChosen();
    for (int r : shown) items.push_back(LabelScreenItem(working.at(static_cast<size_t>(r)), r, sheet));
    return items;
  }

  // The window again, every row as it is now.
  void Redraw() {
    PopScreen();
    PushScreen();
    Place();
    run.windowShown = 0;
  }

  // "Label Sheet:": the list of the sheets, CONTINUOUS first; false when a
  // function key ends the screen (currentMenu is then its menu).
  bool AskSheet(LabelRow& row) {
    const MenuState keptSlot = menuStates[MENU_DIALOG];
    const int keptMenu = currentMenu;
    currentMenu = MENU_DIALOG;
    const DialogAnswer answer = AskListChoice(row.choices, 2);
    menuStates[MENU_DIALOG] = keptSlot;
    windowTitle = std::string(layout.title);
    if (answer.key != 0) {
      currentMenu = answer.key;
      return false;
    }
    currentMenu = keptMenu;
    if (answer.taken() && answer.value >= 1 && answer.value <= row.choiceCount) {
      row.choice = answer.value;
      row.text = row.choices.at(static_cast<size_t>(row.choice - 1));
    }
    return true;
  }

  // The window placed like a dialog one row below the centre position, drawn
  // over the saved screen.
  void Place() {
    std::vector<std::string> items = Items();
    SetMenuItems(items);
    PlaceDialog(MENU_DIALOG, items, 1, 0);
    MenuState& slot = menuStates[MENU_DIALOG];
    slot.itemCount = slot.visibleRows = static_cast<int>(items.size());
    // Every row is shown, so the window is placed for all of them (a dialog
    // list of more than 13 would be placed for the 10 rows it scrolls in).
    slot.topRow = DialogTopRow(slot.visibleRows, 1);
    slot.width = 0;
    windowTitle = std::string(layout.title);
  }

  // The chosen item's new value in the highlight bar, or the whole window
  // again when it does not fit.
  void RedrawItem(int item) {
    selection[MENU_DIALOG] = item;
    SetMenuItems(Items());
    windowTitle = std::string(layout.title);
    const MenuState& slot = menuStates[MENU_DIALOG];
    const int r = shown.at(static_cast<size_t>(item - 1));
    std::string text = LabelScreenItem(rowAt(item), r, SheetChosen());
    if (static_cast<int>(text.size()) > slot.width) {
      Redraw();
      return;
    }
    text.append(static_cast<size_t>(slot.width + 1) - text.size(), ' ');
    WriteText(text, slot.barRow + 1, slot.leftColumn + 1, AttrHighlight());
    run.windowShown = 1;
  }

  // "Please enter the new ..." for a text row; false when a function key
  // ends the screen (currentMenu is then its menu).
  bool AskRowText(int r) {
    LabelRow& row = working.at(static_cast<size_t>(r));
    // Drops the last five characters of the row's name, so they do not appear in the prompt.
    std::string name = row.name.substr(0, row.name.size() - 5);
    std::string line = std::string(kAskNew) + name;
    int width = 17;
    if (r == kLabelAlternativeTitle) width = 30;
    if (r == kLabelPrintoutHeader) {
      line = "  " + line;
      width = 27;
    } else {
      line = " " + line + " ";
    }
    std::vector<std::string> lines = {line};
    const MenuState keptSlot = menuStates[MENU_DIALOG];
    int escaped = 0;
    menuRun.keepCase = 1;
    const int keptMenu = currentMenu;
    currentMenu = MENU_DIALOG;
    // The prompt is a box of its own: the screen's title is not its title.
    windowTitle.clear();
    std::string answer = AskTextBox(lines, escaped, MENU_DIALOG, width, 0, 0);
    windowTitle = std::string(layout.title);
    // The prompt used the menu's slot; RedrawItem needs the menu's own bar row, left column and
    // width again.
    menuStates[MENU_DIALOG] = keptSlot;
    if (currentMenu != MENU_DIALOG) return false;
    currentMenu = keptMenu;
    // The answer goes to both the text and the first choice, so the two agree. Escape or an empty
    // answer keeps the old value, and the menu goes on.
    if (escaped != -1 && !answer.empty()) row.text = row.choices.at(0) = answer;
    return true;
  }
};

}  // namespace

DialogAnswer LabelOptions(LabelVariant variant) {
  LabelScreen screen;
  screen.layout = LayoutOf(variant);
  // The shown rows and their values, and the priority order, kept aside.
  settings.labelRow(kLabelLabelsAcross).choiceCount = screen.layout.labelsAcrossLimit;
  screen.working = settings.labelRows;
  screen.working.at(kLabelActionRow).name = std::string(screen.layout.actionText);
  for (int r = 1; r <= settings.labelRowCount; ++r) {
    if (static_cast<size_t>(r) <= screen.layout.mask->size() && (*screen.layout.mask)[static_cast<size_t>(r - 1)] == '1') {
      screen.shown.push_back(r);
    }
  }
  screen.savedOrder = settings.priorityOrder;
  selection[MENU_DIALOG] = 1;

  // The menu over the screen as it stands.
  PushScreen();
  screen.Place();
  screen.run.menu = MENU_DIALOG;
  screen.run.frameShown = 1;
  screen.run.helpTopic = kMailingLabelsHelpTopic;
  screen.run.typeAhead = 0;

  DialogAnswer result;
  for (;;) {
    screen.run.menu = MENU_DIALOG;
    screen.run.frameShown = 1;
    screen.run.typeAhead = 0;
    RunMenu(screen.run);
    // Escape drops the working values; a function key keeps them.
    if (screen.run.escaped == -1) {
      settings.priorityOrder = screen.savedOrder;
      result = DialogAnswer::Escape();
      break;
    }
    if (screen.run.menu != MENU_DIALOG) {
      screen.CopyBack();
      result = DialogAnswer::LeaveFor(screen.run.menu);
      break;
    }
    // Enter on an item.
    int item = selection[MENU_DIALOG];
    if (item < 1 || item > static_cast<int>(screen.shown.size())) continue;
    int r = screen.shown.at(static_cast<size_t>(item - 1));
    LabelRow& row = screen.rowAt(item);
    if (row.isActionRow()) {
      screen.CopyBack();
      result = DialogAnswer::Taken(1);
      break;
    }
    if (r == kLabelPersonnelPriority) {
      PriorityResult answer = AskPriority(row.text, screen.savedOrder);
      if (answer.functionKey) {
        screen.CopyBack();
        result = DialogAnswer::LeaveFor(answer.menu);
        break;
      }
    } else if (r == kLabelSheetRow) {
      const bool before = screen.SheetChosen();
      if (!screen.AskSheet(row)) {
        screen.CopyBack();
        result = DialogAnswer::LeaveFor(currentMenu);
        break;
      }
      // The rows the sheet sets change with it.
      if (before != screen.SheetChosen()) {
        selection[MENU_DIALOG] = item;
        screen.Redraw();
        continue;
      }
    } else if (screen.SheetChosen() && SetBySheet(r)) {
      continue;
    } else if (row.isTextRow()) {
      if (!screen.AskRowText(r)) {
        screen.CopyBack();
        result = DialogAnswer::LeaveFor(currentMenu);
        break;
      }
    } else {
      StepLabelRow(row);
    }
    screen.RedrawItem(item);
  }
  PopScreen();
  // The title belongs to this window only: the question after it has none.
  windowTitle.clear();
  return result;
}

}  // namespace seeker
