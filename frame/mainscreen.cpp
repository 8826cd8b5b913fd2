// The main screen: frame and key bars, status line, set list panel and the
// exit question.
#include "frame/mainscreen.h"

#include <algorithm>
#include <cstdlib>

#include "frame/errors.h"
#include "database/dictionary.h"
#include "frame/globals.h"
#include "platform/keyboard.h"
#include "sets/hitstore.h"
#include "sets/setnames.h"
#include "ui/dialogs.h"
#include "ui/menus.h"
#include "ui/screen.h"

namespace seeker {

// Paints the main screen of 25 rows by 80 columns straight through text writes and window clears,
// and asks the exit question. DrawMainFrame lays down the borders, and DrawStatusLine and
// DrawSetPage then write inside them, so the frame must come first. What belongs to other
// subsystems is fetched at each draw through the function pointers in mainScreenSources, which a
// subsystem may replace. RedrawSetPage and ConfirmExit draw over or under an open window and put
// back the screen and slot they disturb.
int currentSearchSet = 0;

namespace {

// A number outside the table counts as size 0, so the table is never indexed out of range.
long StoredSetSize(int k) { return k >= 0 && k < setTable.entries() ? setTable.size(k) : 0; }
int NoSetNumber() { return 0; }
std::string ScreenDevice() { return "Screen "; }

constexpr MainScreenSources kDefaultSources = {StoredSetSize, ReadSetName, NoSetNumber, NoSetNumber, ScreenDevice};

MenuState& State(int menu) { return menuStates[static_cast<size_t>(menu)]; }
int Len(std::string_view s) { return static_cast<int>(s.size()); }

long SetSize(int k) { return mainScreenSources.setSize(k); }
std::string SetName(int k) { return mainScreenSources.setName(k); }
int SearchSetNumber() { return mainScreenSources.searchSetNumber(); }
int OutputSetNumber() { return mainScreenSources.outputSetNumber(); }
std::string OutputDeviceLabel() { return mainScreenSources.outputDeviceLabel(); }

std::string Frame(uint8_t left, std::string_view middle, uint8_t right) {
  return static_cast<char>(left) + std::string(middle) + static_cast<char>(right);
}

// Marks 1 to 3 belong to F7 to F9, the same numbering that the menu driver passes to ToggleMark.
std::string LowerKeyBarText() {
  return std::string("   F7=Group ") + static_cast<char>(kMarkChars[1]) + "    F8=Group " +
         static_cast<char>(kMarkChars[2]) + "    F9=Group " + static_cast<char>(kMarkChars[3]) +
         "    F10=Exit   ESC=Backup  ";
}

}  // namespace

MainScreenSources mainScreenSources = kDefaultSources;

void ResetMainScreenSources() { mainScreenSources = kDefaultSources; }

// ---- The main frame ----

void DrawMainFrame(bool viewerFrame) {
  const std::string& title = viewerFrame ? dataNotice : TitleLine();
  ClearWindow(1, 1, 1, 80, palette.normalBg);
  // Column 41 less half the length centres the title: 20 characters run from column 31 to 50.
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
  // 20 blanks, the 38 characters of the hint and 20 blanks fill the 78 columns between the
  // borders.
  WriteText(vertical + blanks20 + std::string(kPageKeysHint) + blanks20 + vertical, 21, 1, frame);
  WriteText(Frame(kFrameLeftTee, kFrameRun, kFrameRightTee), 22, 1, frame);
  WriteText(Frame(kFrameVertical, kBlankRun, kFrameVertical), 23, 1, frame);
  WriteText(Frame(kFrameBottomLeft, kFrameRun, kFrameBottomRight), 24, 1, frame);
  // The five characters before the device label put it at column 6, where the options screen later
  // overwrites the label alone.
  WriteText("  F6=" + OutputDeviceLabel() + LowerKeyBarText(), 25, 1, AttrLowerKeyBar());
}

void DrawStatusLine() {
  const int search = SearchSetNumber();
  const int output = OutputSetNumber();
  const int workspace = hitCapacity - hitsUsed;
  const std::string w = Digits(workspace);
  // The number is padded to five places, so 950 gets two blanks. The lower bound of 0 keeps a
  // longer number from turning into a huge unsigned count.
  const std::string text = "SEARCH SET=" + Digits(search) + "   OUTPUT SET=" + Digits(output) +
                           "   WORKSPACE REMAINING: " + std::string(static_cast<size_t>(std::max(5 - Len(w), 0)), ' ') + w;
  ClearWindow(23, 2, 23, 79, palette.panelBg);
  WriteText(text, 23, 41 - Len(text) / 2, AttrHeading());
  currentSearchSet = search;
}

// Pages count from 0 inside and from 1 on screen: page 1 of 23 sets shows as page 2 of 3.
std::string SetPageIndicator(int page, int count) {
  return "(Page" + NumberText(page + 1) + " of" + NumberText(SetPageCount(count)) + ")  ";
}

std::string SetLineText(int k, long size, std::string_view name) {
  std::string line(k < 10 ? 2 : (k < 100 ? 1 : 0), ' ');
  line += NumberText(k);
  // The sign only flags the set, so it is dropped here; DrawSetPage shows it by colour instead.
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
      // Padding to the full 78 columns lets the flagged colour cover the whole row, not just the
      // text.
      line.resize(78, ' ');
      WriteText(line, 10 + i, 2, AttrFlaggedSetLine());
    } else {
      WriteText(line, 10 + i, 2, AttrSetLine());
    }
  }
}

void ClearSetPanel() { ClearWindow(11, 2, 20, 79, palette.panelBg); }

void RedrawSetPage(int page) {
  // The same flag guards push and pop, which keeps the screen stack balanced when no window is
  // open.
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
  // F10 also works inside a dialog that is using this slot, so its geometry is kept and put back
  // when the user declines.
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
  // Any other key is ignored and the question stays up.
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

}  // namespace seeker
