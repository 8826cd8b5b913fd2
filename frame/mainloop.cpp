// The menu driver, the main frame with the set list panel and status line,
// the exit question and the main loop.
#include "frame/mainloop.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "database/dictionary.h"
#include "frame/errors.h"
#include "frame/globals.h"
#include "platform/failure.h"
#include "platform/keyboard.h"
#include "sets/hitstore.h"
#include "sets/setnames.h"
#include "ui/dialogs.h"
#include "ui/menus.h"
#include "ui/screen.h"

namespace seeker {

MenuRun menuRun;
MainScreenSources mainScreenSources;
int currentSearchSet = 0;

namespace {

std::array<ScreenHandler, kMenuSlots> screens{};

MenuState& State(int menu) { return menuStates[static_cast<size_t>(menu)]; }
int Len(std::string_view s) { return static_cast<int>(s.size()); }

long SetSize(int k) {
  if (mainScreenSources.setSize) return mainScreenSources.setSize(k);
  return k >= 0 && k < setTable.entries() ? setTable.size(k) : 0;
}
std::string SetName(int k) { return mainScreenSources.setName ? mainScreenSources.setName(k) : ReadSetName(k); }
int SearchSetNumber() { return mainScreenSources.searchSetNumber ? mainScreenSources.searchSetNumber() : 0; }
int OutputSetNumber() { return mainScreenSources.outputSetNumber ? mainScreenSources.outputSetNumber() : 0; }
std::string OutputDeviceLabel() {
  return mainScreenSources.outputDeviceLabel ? mainScreenSources.outputDeviceLabel() : "Screen ";
}

std::string Frame(uint8_t left, std::string_view middle, uint8_t right) {
  return static_cast<char>(left) + std::string(middle) + static_cast<char>(right);
}

std::string LowerKeyBarText() {
  return std::string("   F7=Group ") + static_cast<char>(kMarkChars[1]) + "    F8=Group " +
         static_cast<char>(kMarkChars[2]) + "    F9=Group " + static_cast<char>(kMarkChars[3]) +
         "    F10=Exit   ESC=Backup  ";
}

}  // namespace

void RegisterScreen(int menu, ScreenHandler handler) {
  if (menu >= 0 && menu < kMenuSlots) screens[static_cast<size_t>(menu)] = handler;
}

// ---- The main frame ----

void DrawMainFrame(bool viewerFrame) {
  const std::string& title = viewerFrame ? dataNotice : TitleLine();
  ClearWindow(1, 1, 1, 80, palette.normalBg);
  WriteText(title, 1, 41 - Len(title) / 2, AttrBright());
  WriteText(kUpperKeyBar, 2, 1, AttrUpperKeyBar());
  if (viewerFrame) return;

  const uint8_t frame = AttrPanelFrame();
  const char vertical = static_cast<char>(kFrameVertical);
  WriteText(Frame(kFrameTopLeft, kFrameRun, kFrameTopRight), 8, 1, frame);
  WriteText(Frame(kFrameVertical, kBlankRun, kFrameVertical), 9, 1, frame);
  WriteText(kSetListHeading, 9, 2, AttrHeading());
  for (int r = 10; r <= 20; ++r) WriteText(Frame(kFrameVertical, kBlankRun, kFrameVertical), r, 1, frame);
  const std::string blanks20(20, ' ');
  WriteText(vertical + blanks20 + std::string(kPageKeysHint) + blanks20 + vertical, 21, 1, frame);
  WriteText(Frame(kFrameLeftTee, kFrameRun, kFrameRightTee), 22, 1, frame);
  WriteText(Frame(kFrameVertical, kBlankRun, kFrameVertical), 23, 1, frame);
  WriteText(Frame(kFrameBottomLeft, kFrameRun, kFrameBottomRight), 24, 1, frame);
  WriteText("  F6=" + OutputDeviceLabel() + LowerKeyBarText(), 25, 1, AttrLowerKeyBar());
}

void DrawStatusLine() {
  const int search = SearchSetNumber();
  const int output = OutputSetNumber();
  const int workspace = hitCapacity - hitsUsed;
  const std::string w = Digits(workspace);
  const std::string text = "SEARCH SET=" + Digits(search) + "   OUTPUT SET=" + Digits(output) +
                           "   WORKSPACE REMAINING: " + std::string(static_cast<size_t>(std::max(5 - Len(w), 0)), ' ') + w;
  ClearWindow(23, 2, 23, 79, palette.panelBg);
  WriteText(text, 23, 41 - Len(text) / 2, AttrHeading());
  currentSearchSet = search;
}

std::string SetPageIndicator(int page, int count) {
  const int pages = (count - 1) / setsPerPage + 1;
  return "(Page" + NumberText(page + 1) + " of" + NumberText(pages) + ")  ";
}

std::string SetLineText(int k, long size, std::string_view name) {
  std::string line(k < 10 ? 2 : (k < 100 ? 1 : 0), ' ');
  line += NumberText(k);
  std::string count = NumberText(std::labs(size));
  if (Len(count) < 7) count.insert(0, static_cast<size_t>(7 - Len(count)), ' ');
  line += count + "   " + std::string(name);
  if (Len(line) > 78) line.resize(78);
  return line;
}

void DrawSetPage(int page) {
  WriteText(SetPageIndicator(page, setCount), 9, 18, AttrHeading());
  for (int i = 1; i <= setsPerPage; ++i) {
    const int k = page * setsPerPage + i;
    if (k > setCount) break;
    const long size = SetSize(k);
    std::string line = SetLineText(k, size, SetName(k));
    if (size < 0) {
      line.resize(78, ' ');
      WriteText(line, 10 + i, 2, AttrFlaggedSetLine());
    } else {
      WriteText(line, 10 + i, 2, AttrSetLine());
    }
  }
}

void ClearSetPanel() { ClearWindow(11, 2, 20, 79, palette.panelBg); }

void RedrawSetPage(int page) {
  const bool saved = openWindow >= 0 && openWindow < kMenuSlots;
  if (saved) {
    const MenuState& s = State(openWindow);
    PushScreenRegion(s.topRow, s.leftColumn - 1, s.topRow + s.interiorRows + 1, s.leftColumn + s.width + 2);
  }
  ClearSetPanel();
  DrawSetPage(page);
  if (saved) PopScreenRegion();
}

// ---- The exit question ----

void ConfirmExit() {
  const MenuState kept = menuStates[MENU_DIALOG];
  PushScreen();
  MenuState& slot = menuStates[MENU_DIALOG];
  slot.topRow = 12;
  slot.tabColumn = 41 - Len(kExitQuestion) / 2 - 2;
  slot.tabAttached = 0;
  slot.tabWidth = 0;
  slot.itemCount = slot.visibleRows = 1;
  const std::string keptTitle = windowTitle;
  windowTitle.clear();
  int width = Len(kExitQuestion);
  DrawMenuFrame(width, 1, MENU_DIALOG);
  windowTitle = keptTitle;
  WriteText(kExitQuestion, slot.topRow + 2, slot.leftColumn + 1, AttrNormal());
  for (;;) {
    switch (YesNoAnswer(System().keyboard.Wait())) {
      case YesNo::No:
        PopScreen();
        menuStates[MENU_DIALOG] = kept;
        return;
      case YesNo::Yes:
        SetColours(palette.normalFg, palette.normalBg);
        ClearScreen();
        SetCapsLock(false);
        SetNumLock(false);
        EndProgram(0);
      case YesNo::Other: break;
    }
  }
}

// ---- The menu driver ----

namespace {

struct Driver {
  MenuRun& run;
  const int m0;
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
    if (sel < 1 || sel > std::max(s.itemCount, 1)) sel = 1;
    int width = s.width;
    SizeMenu(width, run.menu, s.itemCount, run.textMode);
    DrawMenuFrame(width, s.visibleRows, run.menu);
    DrawWindowTitle(run.menu);
    if (isList()) {
      prev = kForceFullDraw;
      DrawMenuItems(run.menu, Len(typedPrefix), prev);
    } else {
      DrawPromptLines({menuItems.begin() + 1, menuItems.end()}, run.menu);
    }
  }

  void DrawField() {
    const MenuState& s = state();
    const int w = run.fieldWidth;
    field.width = w;
    field.digitsOnly = run.digitsOnly == 1;
    field.row = s.topRow + run.fieldRow + 1;
    if (run.fieldCol < 1 || s.width - w + 2 < run.fieldCol) {
      field.startColumn = s.leftColumn + 1 + HalfUp(s.width - w);
    } else {
      field.startColumn = s.leftColumn + run.fieldCol - 1;
    }
    if (!fieldStarted) field.text = run.initialText;
    fieldStarted = true;
    DrawTextField(field);
  }

  // Step 1 and 2 of the driver: the frame, the set list and the window.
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
    run.windowShown = 0;
    run.frameShown = 0;
    if (run.menu != MENU_NONE) {
      SetNumLock(false);
      if (!isList() && run.menu == MENU_DIALOG) SetNumLock(true);
      if (!isList()) DrawField();
    }
  }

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
        if (k < 1) k = 5;
        if (k > 5) k = 1;
        run.menu = KeyMenu(k);
        return true;
      }
      case kScanF1: {
        const int left = ShowHelp(run.helpTopic > 0 ? run.helpTopic : helpTopic);
        return left != 0 && Extended(Key::Extended(static_cast<uint8_t>(left)));
      }
      case kScanF2: case kScanF3: case kScanF4: case kScanF5: case kScanF6: {
        const int target = KeyMenu(key.functionNumber());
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
      case kScanAltC:
        TogglePalette();
        // The window comes back as it was: its width is not computed again.
        if (run.menu != MENU_NONE && state().width > 0) state().width = -state().width;
        Draw();
        return false;
      default: break;
    }
    if (run.viewerFrame) return false;
    const int lastPage = (setCount - 1) / setsPerPage;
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
      if (run.menu == MENU_NONE) {
        if (m0 != MENU_NONE) Reopen();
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
      return true;
    }
    uint8_t c = key.ch();
    if (!(run.textMode && run.keepCase == 1) && c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 'a' + 'A');
    if (!isList()) {
      EditField(Key::Character(c), field);
    } else if (run.typeAhead != 2) {
      TypeAheadSearch(Key::Character(c), typedPrefix, run.menu, run.typeAhead, prev);
    }
    return false;
  }

  void Finish(bool escapedDialog) {
    if (!escapedDialog && m0 != MENU_DIALOG && m0 != MENU_OUTPUT) run.prevMenu = m0;
    if (!isList()) {
      run.enteredText = field.text;
      run.digitsOnly = 0;
      run.keepCase = 0;
      run.initialText.clear();
      if (!closedScreen && fieldStarted) ClearFieldCursor(field);
    }
    RestoreLockToggles(locks);
    if (m0 >= 0 && m0 < kMenuSlots && State(m0).width < 0) State(m0).width = -State(m0).width;
    run.typeAhead = -1;
  }
};

}  // namespace

void RunMenu(MenuRun& run) {
  Driver driver(run);
  run.escaped = 0;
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

// ---- The main loop ----

namespace {

const std::vector<std::string> kHelpMenuItems = {"Function Keys", "Options", "Field", "Search",
                                                 "Sets", "Display", "Mailing Labels"};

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
  // Only ENTER chooses a field: leaving with a function key keeps the field
  // chosen last, so F4 goes back to its search screen.
  if (currentMenu == MENU_FIELD) {
    const int item = selection[MENU_FIELD];
    if (item >= 1 && item <= dictionary.fieldMenuCount()) currentField = dictionary.fieldMenuFields[static_cast<size_t>(item)];
    selection[MENU_SEARCH] = 1;
    currentMenu = MENU_SEARCH;
  }
}

void HelpMenu() {
  helpTopic = 1;
  SetMenuItems(kHelpMenuItems);
  MenuState& s = State(MENU_HELP);
  s.itemCount = s.visibleRows = static_cast<int>(kHelpMenuItems.size());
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
