// The main loop with its field and help menus, the screens the subsystems
// register, the menu geometry and the error handlers' menu hooks.
#include "frame/mainloop.h"

#include <algorithm>
#include <array>

#include "database/dictionary.h"
#include "frame/errors.h"
#include "frame/globals.h"
#include "frame/menudriver.h"
#include "platform/keyboard.h"
#include "ui/dialogs.h"
#include "ui/menus.h"

namespace seeker {

namespace {

std::array<ScreenHandler, kMenuSlots> screens{};

MenuState& State(int menu) { return menuStates[static_cast<size_t>(menu)]; }

const std::vector<std::string> kHelpMenuItems = {"Function Keys", "Options", "Field", "Search",
                                                 "Sets", "Display", "Mailing Labels"};
// After the seven, when the database's help has their topics.
const std::vector<std::string> kOutputHelpItems = {"Printing", "Exporting"};

void FieldMenu() {
  currentMenu = MENU_FIELD;
  helpTopic = 3;
  MenuState& s = State(MENU_FIELD);
  s.itemCount = dictionary.fieldMenuCount();
  s.visibleRows = std::min(s.itemCount, 11);
  const int width = dictionary.listWidth.empty() ? 0 : dictionary.listWidth[0];
  if (width > 0) s.width = -width;
  menuRun.typeAhead = dictionary.listTypeAhead.empty() ? -1 : dictionary.listTypeAhead[0];
  menuRun.groupKeys = 0;
  windowTitle.clear();
  RunMainMenu(MENU_FIELD);
  // Whatever key left the menu, the highlighted item's field is current, so
  // F4 opens the field the user sees highlighted. A field just chosen shows
  // its search list from the first item; ENTER always does.
  const int before = currentField;
  const int item = selection[MENU_FIELD];
  if (item >= 1 && item <= dictionary.fieldMenuCount()) currentField = dictionary.fieldMenuFields[static_cast<size_t>(item)];
  if (currentField != before) selection[MENU_SEARCH] = 1;
  if (currentMenu == MENU_FIELD) {
    selection[MENU_SEARCH] = 1;
    currentMenu = MENU_SEARCH;
  }
}

void HelpMenu() {
  helpTopic = 1;
  std::vector<std::string> items = kHelpMenuItems;
  if (HasHelpTopic(kPrintingHelpTopic) && HasHelpTopic(kExportingHelpTopic))
    items.insert(items.end(), kOutputHelpItems.begin(), kOutputHelpItems.end());
  SetMenuItems(items);
  MenuState& s = State(MENU_HELP);
  s.itemCount = s.visibleRows = static_cast<int>(items.size());
  if (s.width < 0) s.width = 0;
  menuRun.typeAhead = 0;
  menuRun.groupKeys = 0;
  windowTitle.clear();
  RunMainMenu(MENU_HELP);
  if (currentMenu != MENU_HELP) return;
  helpTopic = selection[MENU_HELP];
  const int left = ShowHelp(helpTopic);
  if (left >= kScanF2 && left <= kScanF5) currentMenu = KeyMenu(left - kScanF1 + 1);
}

}  // namespace

void RegisterScreen(int menu, ScreenHandler handler) {
  if (menu >= 0 && menu < kMenuSlots) screens[static_cast<size_t>(menu)] = handler;
}

void ResetScreens() { screens.fill(nullptr); }

void MainLoopStep() {
  switch (currentMenu) {
    case MENU_SEARCH:
    case MENU_SETS:
    case MENU_OUTPUT:
    case MENU_OPTIONS:
      if (ScreenHandler handler = screens[static_cast<size_t>(currentMenu)]) {
        handler();
      } else {
        RunMainMenu(MENU_NONE);
      }
      break;
    case MENU_HELP: HelpMenu(); break;
    default: FieldMenu(); break;
  }
}

void LoadMenuGeometry() {
  for (int m = 1; m <= kMaxMenuGeometry && m < kMenuSlots; ++m) {
    const MenuGeometry g = MenuGeometryOf(m);
    MenuState& s = State(m);
    s.topRow = g.topRow;
    s.tabColumn = g.tabColumn;
    s.tabAttached = g.tabAttached;
    s.tabWidth = g.tabWidth;
  }
}

void InstallMenuErrorHooks() {
  errorHooks.printerProblem = [](const std::string& a, const std::string& b, const std::string& c) {
    // The box answers 0 for an ordinary key, 27 for Escape or the menu of a
    // function key; the handler wants the key itself.
    const int result = MessageBoxAnyKey({a, b, c});
    if (result == kEscape) return Key::Character(kEscape);
    const int k = result > 0 ? MenuKey(result) : 0;
    if (k > 0) return Key::Extended(static_cast<uint8_t>(kScanF1 + k - 1));
    return Key::Character(kEnter);
  };
  errorHooks.previousMenu = [] { return menuRun.prevMenu; };
  errorHooks.clearMenuSkips = [] {
    menuRun.windowShown = 0;
    menuRun.frameShown = 0;
  };
  errorHooks.currentField = [] { return currentField; };
}

void MainLoop() {
  LoadMenuGeometry();
  InstallMenuErrorHooks();
  // A failure in a screen goes to the main handler, which either ends the
  // program or leaves currentMenu where the loop goes on.
  for (;;) RunMainStep(MainLoopStep);
}

}  // namespace seeker
