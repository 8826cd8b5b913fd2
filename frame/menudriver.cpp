// The menu driver: draws the frame and the window of a request, runs its keys
// (lists, text fields, the function keys, the set pages) and returns the
// menu to go to.
#include "frame/menudriver.h"

#include <algorithm>
#include <string_view>

#include "database/dictionary.h"
#include "frame/globals.h"
#include "frame/mainscreen.h"
#include "platform/keyboard.h"
#include "ui/dialogs.h"
#include "ui/menus.h"
#include "ui/screen.h"

namespace seeker {

// Request and reply share this object: a caller fills it in, RunMenu works on it through Driver,
// and afterwards menu holds where to go next. RunMainMenu copies that value to currentMenu for the
// main loop.
MenuRun menuRun;
// Set by Alt-B and Alt-M just before they leave for MENU_SETS, so that the command asked for
// travels with the change of menu.
SetsCommandAsked setsCommandAsked = SetsCommandAsked::None;

void ResetMenuDriver() {
  menuRun = MenuRun{};
  setsCommandAsked = SetsCommandAsked::None;
}

namespace {

MenuState& State(int menu) { return menuStates[static_cast<size_t>(menu)]; }
int Len(std::string_view s) { return static_cast<int>(s.size()); }

// One request from first drawing to Finish. Extended and Character return true to end the key
// loop, and false when the key was dealt with here.
struct Driver {
  MenuRun& run;
  // The menu asked for. It stays fixed while run.menu turns to MENU_NONE for a closed window, so
  // Reopen and Finish still know which menu the request belongs to.
  const int m0;
  // The item highlighted at the last drawing, or kForceFullDraw when no list is on screen yet and
  // every row has to be drawn.
  int prev;
  uint8_t locks;
  TextField field;
  bool fieldStarted = false;
  bool closedScreen = false;

  explicit Driver(MenuRun& r)
      : run(r), m0(r.menu), prev(r.windowShown ? selection[static_cast<size_t>(r.menu)] : kForceFullDraw),
        locks(SaveLockToggles()) {}

  bool isList() const { return run.textMode == 0; }
  MenuState& state() { return State(run.menu); }

  void DrawWindow() {
    MenuState& s = state();
    int& sel = selection[static_cast<size_t>(run.menu)];
    // A selection left from a longer list falls back to the first item: 5 in a list of 3 becomes
    // 1, and an empty list also gets 1.
    if (sel < 1 || sel > std::max(s.itemCount, 1)) sel = 1;
    int width = s.width;
    SizeMenu(width, run.menu, s.itemCount, run.textMode);
    DrawMenuFrame(width, s.visibleRows, run.menu);
    DrawWindowTitle(run.menu);
    if (isList()) {
      prev = kForceFullDraw;
      DrawMenuItems(run.menu, Len(typedPrefix), prev);
    } else {
      // Entry 0 of menuItems is skipped, so a text request needs at least that one entry in place.
      DrawPromptLines({menuItems.begin() + 1, menuItems.end()}, run.menu);
    }
  }

  void DrawField() {
    const MenuState& s = state();
    const int w = run.fieldWidth;
    field.width = w;
    field.digitsOnly = run.digitsOnly == 1;
    field.row = s.topRow + run.fieldRow + 1;
    // A column that would push the field past the window centres it instead. With width 30 and
    // field width 10, column 22 is the last one accepted.
    if (run.fieldCol < 1 || s.width - w + 2 < run.fieldCol) {
      field.startColumn = s.leftColumn + 1 + HalfUp(s.width - w);
    } else {
      field.startColumn = s.leftColumn + run.fieldCol - 1;
    }
    // The initial text goes in only once, so a redraw after Alt-C or a reopened window keeps what
    // the user has typed.
    if (!fieldStarted) field.text = run.initialText;
    fieldStarted = true;
    DrawTextField(field);
  }

  // What the driver draws before it waits for a key: the frame, the set
  // list and the window, unless the caller says they are on screen already.
  void Draw() {
    FlushKeyboard();
    SetCapsLock(false);
    if (!run.windowShown) {
      if (!run.frameShown) {
        DrawMainFrame(run.viewerFrame != 0);
        if (!run.viewerFrame) {
          ClearWindow(3, 1, 7, 80, palette.normalBg);
          DrawStatusLine();
          DrawSetPage(setListPage);
        }
      }
      if (run.menu != MENU_NONE) DrawWindow();
    }
    openWindow = run.menu == MENU_NONE ? -1 : run.menu;
    // The skip flags hold for one drawing only; a later Draw in the same request paints everything
    // again unless Reopen sets frameShown.
    run.windowShown = 0;
    run.frameShown = 0;
    if (run.menu != MENU_NONE) {
      SetNumLock(false);
      if (!isList() && run.menu == MENU_DIALOG) SetNumLock(true);
      if (!isList()) DrawField();
    }
  }

  // With run.menu at MENU_NONE, Draw paints the frame and the set list but no window. The width
  // has to be negated first, while state() still means the menu being closed.
  void CloseWindow() {
    MenuState& s = state();
    if (s.width > 0) s.width = -s.width;  // reopening reuses the width
    run.menu = MENU_NONE;
    openWindow = -1;
    ClearWindow(1, 1, 25, 80, palette.normalBg);
    closedScreen = true;
    Draw();
  }

  void Reopen() {
    run.menu = m0;
    // CloseWindow left the frame on screen, so only the window needs drawing.
    run.frameShown = 1;
    closedScreen = false;
    Draw();
  }

  void ChangePage(int page) {
    setListPage = page;
    RedrawSetPage(page);
  }

  // Returns true when the driver returns.
  bool Extended(Key key) {
    const int scan = key.scan();
    const bool listActive = isList() && run.menu != MENU_NONE;
    switch (scan) {
      case kScanUp: case kScanDown: case kScanPgUp: case kScanPgDn: case kScanHome: case kScanEnd:
        if (listActive) MoveSelection(run.menu, key, prev);
        return false;
      case kScanF7: case kScanF8: case kScanF9:
        if (listActive && run.groupKeys) ToggleMark(scan - kScanF7 + 1, run.menu);
        return false;
      case kScanLeft: case kScanRight: {
        if (run.menu <= 0 || run.menu == MENU_OUTPUT || run.menu == MENU_NONE) return false;
        int k = MenuKey(run.menu) + (scan == kScanLeft ? -1 : 1);
        // The five menus form a ring: Right from 5 gives 6 and wraps to 1, Left from 1 gives 0 and
        // wraps to 5.
        if (k < 1) k = 5;
        if (k > 5) k = 1;
        run.menu = KeyMenu(k);
        return true;
      }
      case kScanF1: {
        const int left = ShowHelp(run.helpTopic > 0 ? run.helpTopic : helpTopic);
        // Help hands back the scan code of the key that closed it, which then acts as if pressed
        // here; 0 keeps the driver waiting.
        return left != 0 && Extended(Key::Extended(static_cast<uint8_t>(left)));
      }
      case kScanF2: case kScanF3: case kScanF4: case kScanF5: case kScanF6: {
        const int target = KeyMenu(key.functionNumber());
        // The key of the open menu closes its window, and the same key pressed again reopens it.
        // Any other menu's key ends the request with that menu as the target.
        if (target == run.menu && run.menu != MENU_NONE) {
          CloseWindow();
          return false;
        }
        if (run.menu == MENU_NONE && target == m0) {
          Reopen();
          return false;
        }
        run.menu = target;
        return true;
      }
      case kScanF10: ConfirmExit(); return false;
      case kScanAltB:
        if (run.viewerFrame || m0 == MENU_DIALOG || run.menu == MENU_DIALOG) return false;
        setsCommandAsked = SetsCommandAsked::CountSet;
        run.menu = MENU_SETS;
        return true;
      case kScanAltM:
        // Matching a list is a Sets menu command, asked for from any main
        // screen; in a dialog or over the display it does nothing.
        if (run.viewerFrame || m0 == MENU_DIALOG || run.menu == MENU_DIALOG) return false;
        setsCommandAsked = SetsCommandAsked::MatchList;
        run.menu = MENU_SETS;
        return true;
      case kScanAltC:
        TogglePalette();
        // The window comes back as it was: its width is not computed again.
        if (run.menu != MENU_NONE && state().width > 0) state().width = -state().width;
        Draw();
        return false;
      default: break;
    }
    if (run.viewerFrame) return false;
    // Pages count from 0, so 10 sets give last page 0 and 11 give 1. The tests below redraw only
    // when there is a page to move to.
    const int lastPage = SetPageOf(setCount);
    switch (scan) {
      case kScanCtrlHome: if (setListPage > 0) ChangePage(0); break;
      case kScanCtrlPgUp: if (setListPage > 0) ChangePage(setListPage - 1); break;
      case kScanCtrlPgDn: if (setListPage < lastPage) ChangePage(setListPage + 1); break;
      case kScanCtrlEnd: if (lastPage > setListPage) ChangePage(lastPage); break;
      default: break;
    }
    return false;
  }

  bool AnyMark() const {
    return std::any_of(itemMarks.begin(), itemMarks.end(), [](int m) { return m != 0; });
  }

  // Returns true when the driver returns; `escapedDialog` for Escape in a dialog.
  bool Character(Key key, bool& escapedDialog) {
    if (key.is(kEscape)) {
      // This test has to come first, because MENU_NONE is 11 and would also pass the tests for a
      // menu above 0.
      if (run.menu == MENU_NONE) {
        if (m0 != MENU_NONE) Reopen();
      } else if (run.menu > 0 && run.escapeBacks) {
        // A menu that backs up to the screen before it: the caller goes there.
        run.escaped = -1;
        return true;
      } else if (run.menu > 0) {
        CloseWindow();
      } else {
        run.escaped = -1;
        escapedDialog = true;
        return true;
      }
      return false;
    }
    if (run.menu == MENU_NONE) return false;
    if (key.is(kEnter)) {
      if (isList()) {
        run.groupChosen = 0;
        // With marks present, Enter reports a group choice and switches the group keys off;
        // without them it empties the selected items, so no older group is taken for this choice.
        if (run.groupKeys == 1) {
          if (AnyMark()) {
            run.groupKeys = 0;
            run.groupChosen = 1;
          } else {
            selectedItems.clear();
            selectedLast = -1;
          }
        }
      }
      // Enter leaves run.menu as it was. FieldMenu relies on this: finding currentMenu still at
      // MENU_FIELD, it goes on to the search menu.
      return true;
    }
    uint8_t c = key.ch();
    // Letters become capitals, 'a' (97) to 'A' (65), except in a text field that asked to keep
    // case.
    if (!(run.textMode && run.keepCase == 1) && c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 'a' + 'A');
    if (!isList()) {
      EditField(Key::Character(c), field);
    } else if (run.typeAhead != 2) {
      TypeAheadSearch(Key::Character(c), typedPrefix, run.menu, run.typeAhead, prev);
    }
    return false;
  }

  void Finish(bool escapedDialog) {
    // Dialogs and the output menu are not recorded, so Escape from the printer box leads back to
    // the menu used before them.
    if (!escapedDialog && m0 != MENU_DIALOG && m0 != MENU_OUTPUT) run.prevMenu = m0;
    if (!isList()) {
      run.enteredText = field.text;
      // These settings serve one request; clearing them keeps the next text field from inheriting
      // them.
      run.digitsOnly = 0;
      run.keepCase = 0;
      run.initialText.clear();
      if (!closedScreen && fieldStarted) ClearFieldCursor(field);
    }
    run.escapeBacks = 0;
    RestoreLockToggles(locks);
    // A width still negative from closing or Alt-C turns positive again, so the next request
    // computes it afresh.
    if (m0 >= 0 && m0 < kMenuSlots && State(m0).width < 0) State(m0).width = -State(m0).width;
    run.typeAhead = -1;
  }
};

}  // namespace

void RunMenu(MenuRun& run) {
  Driver driver(run);
  run.escaped = 0;
  // The prefix is cleared before Draw, which passes its length on to the drawing of the items.
  typedPrefix.clear();
  driver.Draw();
  bool escapedDialog = false;
  for (;;) {
    Key key = System().keyboard.Wait();
    bool done = key.isExtended() ? driver.Extended(key) : driver.Character(key, escapedDialog);
    if (done) break;
  }
  driver.Finish(escapedDialog);
}

// Runs a list request. Callers set typeAhead, groupKeys and the menu's state beforehand, then read
// currentMenu and selection for the result.
void RunMainMenu(int menu) {
  menuRun.menu = menu;
  menuRun.textMode = 0;
  menuRun.keepCase = 0;
  RunMenu(menuRun);
  currentMenu = menuRun.menu;
  menuRun.typeAhead = -1;
  // A topic that one screen asked for is not left to the next one: their F1
  // shows the global helpTopic unless they ask again.
  menuRun.helpTopic = 0;
  windowTitle.clear();
}

}  // namespace seeker
