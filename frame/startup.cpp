// The start-up sequence of the program.
#include "frame/startup.h"

#include "database/buffers.h"
#include "database/dictionary.h"
#include "frame/errors.h"
#include "frame/globals.h"
#include "frame/mainloop.h"
#include "options/optionsscreen.h"
#include "output/dispatch.h"
#include "platform/failure.h"
#include "platform/keyboard.h"
#include "platform/page.h"
#include "platform/sample.h"
#include "platform/tempfiles.h"
#include "sets/hitstore.h"
#include "sets/setnames.h"
#include "search/searchscreens.h"
#include "sets/setsmenu.h"
#include "ui/screen.h"

namespace seeker {
namespace {

constexpr const char* kFirstLine1 = " If the words PRESS ENTER TO CONTINUE are not clear ";
constexpr const char* kFirstLine2 = " below, then PRESS ALT-C before continuing...  ";
constexpr const char* kLoadingText = "    Loading Seeker...   ";

// Waits for Enter with the prompt at row, col; Alt-C on the first screen
// switches the scheme and asks the caller to redraw (returns false).
bool WaitForEnterOrRedraw(int row, int col) {
  Keyboard& keyboard = System().keyboard;
  keyboard.Flush();
  WriteText(kEnterPrompt, row, col, AttrHighlight());
  for (;;) {
    Key k = keyboard.Wait();
    if (k.is(kEnter)) return true;
    if (k.isScan(kScanAltC) && (helpTopic == 0 || helpTopic == -1)) {
      TogglePalette();
      return false;
    }
  }
}

}  // namespace

void TestAdapter() {
  if ((System().bios.equipment & 0x30) == 0x30) {
    palette.colourAdapter = 0;
    LoadScheme(0);
    SetVideoSegment(kMonoSegment);
  } else {
    palette.colourAdapter = 1;
    LoadScheme(1);
    SetVideoSegment(kColourSegment);
  }
}

void ShowFirstScreen() {
  for (;;) {
    SetColours(7, 0);
    DrawSingleBox(18, 14, 2, 52, "");
    MoveTo(19, 15);
    PrintText(kFirstLine1, false);
    MoveTo(20, 15);
    PrintText(kFirstLine2, false);
    if (WaitForEnterOrRedraw(25, 28)) return;
  }
}

void ShowLoadingMessage() {
  int background = palette.colourScheme == 1 ? 0 : 7;
  SetColours(palette.accentFg, background);
  DrawSingleBox(13, 29, 1, 24, "");
  SetColours(palette.accentFg + 16, background);
  MoveTo(14, 30);
  PrintText(kLoadingText, false);
  SetColours(palette.normalFg, palette.normalBg, palette.normalBg);
}

void StartUp() {
  // Text mode with the cursor hidden: the backends never show a cursor.
  MoveTo(1, 1);
  // The adapter test.
  TestAdapter();
  // Start values of the global state.
  ResetGlobals();
  ResetScreenStack();
  // From here on failures go to the error screens (the callers' handlers).
  // The first screen.
  helpTopic = 0;
  ShowFirstScreen();
  // The loading message.
  SetColours(palette.normalFg, palette.normalBg, palette.normalBg);
  ClearScreen();
  ShowLoadingMessage();
  System().backend->Present();  // it stays on screen while the database loads
  // Loading the database (the loader empties the keyboard buffer).
  LoadDatabase();
  // What killed runs left: temporary files beside the drives' files and
  // half-made copies of the sample. Only after the database is this run's,
  // since a run refused for a database in use writes nothing.
  RemoveDeadTemporaries();
  RemoveDeadSampleCopies(UserDataDirectory());
  if (HasSetNameFile()) {
    UseSetNameFile(SetNameFile());
  } else {
    SetNameFileUnavailable();
  }
  // The option tables, the settings and the label-option masks.
  InstallOptions();
  InstallSetsMenu();
  InstallSearch();
  InstallOutput();
  // The layout area and the per-set tables.
  LayOutWorkAreas();
  // The title screens.
  ShowTitleScreens();
  // The main loop, with the field menu open.
  SetColours(palette.normalFg, palette.normalBg, palette.normalBg);
  ClearScreen();
  helpTopic = -1;
  currentMenu = MENU_FIELD;
  MainLoop();
}

void LayOutWorkAreas() {
  try {
    currentLocation = kLocLayout;
    layoutAreas = DivideLayoutArea(DatabaseLayoutSizes());
    UseLayoutArea(Work().layoutArea.data(), layoutAreas);
    setTable.Allocate(dictionary.largestValueList);
    ResetHitStore();
    int bitmapFile = dictionary.firstNoteFile + 2;
    ReadNoteBitmaps(DatabaseFileName(bitmapFile), dictionary.recordCount, layoutAreas);
  } catch (const Failure& f) {
    HandleMainError(f);
    EndProgram(1, true);
  }
}

}  // namespace seeker
