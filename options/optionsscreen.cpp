// The options screen loop: build the menu of the twelve rows, run it, and on
// ENTER either step the row's choice or open its dialog, then redraw the row.
#include "options/optionsscreen.h"

#include <string>
#include <vector>

#include "frame/globals.h"
#include "frame/mainloop.h"
#include "frame/mainscreen.h"
#include "frame/menudriver.h"
#include "options/settings.h"
#include "output/labeloptions.h"
#include "platform/text.h"
#include "ui/dialogs.h"
#include "ui/menus.h"
#include "ui/screen.h"

namespace seeker {
namespace {

// The menu of the twelve rows, all visible, no title, no marks.
void BuildOptionsMenu() {
  std::vector<std::string> items;
  for (int r = 1; r <= settings.rowCount; ++r) items.push_back(OptionItemText(settings.row(r)));
  SetMenuItems(items);
  MenuState& menu = menuStates[MENU_OPTIONS];
  menu.itemCount = menu.visibleRows = settings.rowCount;
  windowTitle.clear();
  menuRun.groupKeys = 0;
  menuRun.helpTopic = kOptionsHelpTopic;
  menuRun.typeAhead = 0;
}

// Asks for a row's new text in a box of the dialog slot. Returns false when
// the user left with a function key (currentMenu is then its menu).
bool AskRowText(OptionRow& row, std::vector<std::string> lines, bool keepCase) {
  int escaped = 0;
  menuRun.keepCase = keepCase ? 1 : 0;
  // A function key in the dialog changes currentMenu, even F2 back to here.
  currentMenu = MENU_DIALOG;
  std::string answer = AskTextBox(lines, escaped, MENU_DIALOG, kOptionTextWidth, 0, 0);
  if (currentMenu != MENU_DIALOG) return false;
  currentMenu = MENU_OPTIONS;
  if (escaped == -1 || answer.empty()) return true;
  if (!keepCase) UpperCase(answer);
  row.text() = answer;
  return true;
}

// ENTER on a text row opens its dialog. Returns false when the screen is left.
bool EnterTextRow(int r) {
  OptionRow& row = settings.row(r);
  PushScreen();
  bool stay = true;
  if (r == kRowLabelOptions) {
    const DialogAnswer result = LabelOptions(LabelVariant::Options);
    if (result.key != 0) {
      currentMenu = result.key;
      stay = false;
    }
  } else if (r == kRowPrintoutTitle) {
    stay = AskRowText(row, {std::string(kAskNewPrefix) + kAskTitle}, true);
  } else {
    stay = AskRowText(row, {std::string(kAskNewPrefix) + kAskExportPrefix, kExportNameLine1, kExportNameLine2},
                      false);
  }
  if (!stay) {
    DropScreen();
    return false;
  }
  PopScreen();
  return true;
}

// ENTER on a row with several choices steps it to the next one.
void StepRow(int r) {
  StepOption(settings.row(r));
  DrawStatusLine();
  UpdateGroupMode();
  if (r == kRowOutputDevice) {
    outputDevice = settings.outputDevice();
    WriteText(OutputDeviceLabel(), 25, 6, AttrLowerKeyBar());
  }
}

// After ENTER: the row's text rewritten in the highlight bar, or the whole window
// drawn again when it no longer fits.
void RedrawRow(int r) {
  const MenuState& menu = menuStates[MENU_OPTIONS];
  std::string text = OptionItemText(settings.row(r));
  if (static_cast<int>(text.size()) > menu.width) {
    menuRun.frameShown = 0;
    menuRun.windowShown = 0;
    return;
  }
  text.append(static_cast<size_t>(menu.width + 1) - text.size(), ' ');
  WriteText(text, menu.barRow + 1, menu.leftColumn + 1, AttrHighlight());
  menuRun.windowShown = 1;
}

}  // namespace

void OptionsScreen() {
  currentMenu = MENU_OPTIONS;
  helpTopic = kOptionsHelpTopic;
  for (;;) {
    BuildOptionsMenu();
    RunMainMenu(MENU_OPTIONS);
    if (currentMenu != MENU_OPTIONS) return;
    int r = selection[MENU_OPTIONS];
    if (r < 1 || r > settings.rowCount) continue;
    if (settings.row(r).isTextRow()) {
      if (!EnterTextRow(r)) return;
    } else {
      StepRow(r);
    }
    RedrawRow(r);
  }
}

void InstallOptions() {
  ResetSettings();
  BuildLabelMasks();
  RegisterScreen(MENU_OPTIONS, OptionsScreen);
  mainScreenSources.searchSetNumber = [] {
    UpdateSetNumbers();
    return searchSetNumber;
  };
  mainScreenSources.outputSetNumber = [] {
    UpdateSetNumbers();
    return outputSetNumber;
  };
  mainScreenSources.outputDeviceLabel = [] { return OutputDeviceLabel(); };
}

}  // namespace seeker
