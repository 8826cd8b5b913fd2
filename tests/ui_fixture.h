// Test fixture for the dialogs, menus and main screen: a fresh global state,
// a small dictionary with the usual function keys and menu geometry, keys fed
// from a key script, and screen comparison helpers.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/dictionary.h"
#include "frame/globals.h"
#include "frame/mainloop.h"
#include "frame/mainscreen.h"
#include "frame/menudriver.h"
#include "platform/failure.h"
#include "platform/keyboard.h"
#include "platform/keyscript.h"
#include "sets/hitstore.h"
#include "ui/dialogs.h"
#include "ui/menus.h"
#include "ui/screen.h"
#include "tests/golden_screen.h"
#include "tests/run_seeker.h"

namespace seeker::testing {

// Puts the screen, the menus, the dialogs and the driver back to their
// state at start-up, in the colour scheme, with no screens registered.
inline void ResetScreenState() {
  ResetGlobals();
  ResetScreenStack();
  palette.colourAdapter = 1;
  LoadScheme(1);
  SetColours(palette.normalFg, palette.normalBg);
  ClearScreen();
  System().bios.keyboardFlags = 0;
  System().keyboard.Flush();
  ResetHitStore();
  ResetMenus();
  ResetMenuDriver();
  ResetMainScreenSources();
  ResetMessageBoxOptions();
  ResetScreens();
}

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetScreenState();
    UseStandardDictionary();
    Use("");
  }

  // F1 help, F2 options, F3 field, F4 search, F5 sets, F6 output; windows
  // hanging from the key labels of row 2.
  static void UseStandardDictionary() {
    dictionary = Dictionary{};
    dictionary.keyMenu = {0, MENU_HELP, MENU_OPTIONS, MENU_FIELD, MENU_SEARCH, MENU_SETS, MENU_OUTPUT, 0, 0, 0, 0};
    dictionary.keyMenuCount = 6;
    const int tabs[] = {0, 36, 52, 70, 18, 2};  // menus 1 to 5 (field, search, sets, output, options)
    for (int m = 1; m <= 5; ++m) dictionary.menuGeometry[static_cast<size_t>(m)] = {3, tabs[m], 1, 9};
    dictionary.menuGeometry[MENU_HELP] = {3, 2, 1, 9};
    dictionary.menuGeometryCount = 6;
    dictionary.titleLine = "SEEKER TEST DIRECTORY";
    dictionary.fieldNames = {"", "COMPANY NAME   ", "CITY", "COUNTY", "ZIP CODE"};
    dictionary.entryType = {0, 1, 1, 2, 4};
    dictionary.fieldMenuFields = {0, 1, 2, 3, 4};
    dictionary.listWidth = {20, 30, 30, 30, 30};
    dictionary.listTypeAhead = {0, -1, -1, -1, -1};
    dictionary.helpTopicStart = {1, 1, 10, 20, 30, 40, 50, 60, 70};
    LoadMenuGeometry();
  }

  // Keys for the next waiting reads; when they run out the run ends.
  void Use(const std::string& script) {
    InstallBackend(std::make_unique<ScriptBackend>(ParseKeyScript(script), ::testing::TempDir(), true));
  }

  // A list in `menu` with the given items, all caller-given texts.
  void UseList(int menu, const std::vector<std::string>& items, int visible) {
    SetMenuItems(items);
    MenuState& s = menuStates[static_cast<size_t>(menu)];
    s.itemCount = static_cast<int>(items.size());
    s.visibleRows = visible;
    s.width = 0;
    selection[static_cast<size_t>(menu)] = 1;
  }

  TextPage& page() { return System().page; }
  std::string Row(int r) { return page().rowText(r); }
  // Characters of row r from column c, n cells, as UTF-8.
  std::string At(int r, int c, int n) {
    return Utf8Columns(Row(r), c, n);
  }
  int AttrAt(int r, int c) { return page().attr(r, c); }

  // The page against tests/screens/NAME.txt (and NAME.attr when present).
  void ExpectScreen(const std::string& name) {
    testing::ExpectScreen(page().dumpText(), page().dumpAttributes(), name);
  }
};

// Runs `action`; true when it ended the program (the keys ran out or the
// user ended it), with the exit status in `status`.
template <typename F>
bool EndsProgram(F action, int* status = nullptr) {
  try {
    action();
  } catch (const ProgramEnd& end) {
    if (status) *status = end.status;
    return true;
  }
  return false;
}

}  // namespace seeker::testing
