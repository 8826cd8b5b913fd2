// Palette schemes, element attributes and the start values of the global state.
#include "frame/globals.h"

#include "ui/screen.h"

namespace seeker {

Palette palette;

int currentMenu = MENU_FIELD;
int helpTopic = 0;
int openWindow = -1;
int setListPage = 0;
int typeAheadMode = -1;
std::array<int, kMenuSlots> selection = {};
int outputDevice = 1;
bool printerAvailable = true;
std::string titleText = "CALDEN VANTORIUM";
// Printouts use characters 5 to 24 (the publisher, after a blank) and 26 to
// 52 (the directory) in their title blocks, and the text from its sixth
// character on under each record, so each of the three stands whole; the
// bundled database's schema carries the same text.
std::string dataNotice = "(C)  CALDEN VANTORIUM CO OHIO MANUFACTURERS REGISTER - SAMPLE DATA";

const std::string kFrameRun(78, static_cast<char>(kFrameHorizontal));
const std::string kBlankRun(78, ' ');
const std::array<std::string, 3> kOperatorWords = {"AND", "OR", "NOT"};
const std::string kEnterPrompt = " PRESS ENTER TO CONTINUE ";

void LoadScheme(int scheme) {
  int adapter = palette.colourAdapter;
  if (scheme == 1) {
    palette = Palette{};
  } else {
    palette = Palette{0, adapter, 7, 0, 0, 7, 0, 7, 0, 0, 9};
  }
  palette.colourAdapter = adapter;
}

void TogglePalette() {
  LoadScheme(palette.colourScheme == 1 ? 0 : 1);
  SetColours(palette.normalFg, palette.normalBg, palette.normalBg);
  ClearScreen();
}

static uint8_t A(int bg, int fg) { return static_cast<uint8_t>(((bg & 15) << 4) + fg); }

uint8_t AttrNormal() { return A(palette.normalBg, palette.normalFg); }
uint8_t AttrBright() { return A(palette.normalBg, palette.normalFg + 8); }
uint8_t AttrHighlight() { return A(palette.normalFg, palette.barFg); }
uint8_t AttrPrefix() { return A(palette.normalFg, palette.prefixFg); }
uint8_t AttrUpperKeyBar() { return A(palette.keyBarBg, palette.panelFg); }
uint8_t AttrLowerKeyBar() { return A(palette.barFg, palette.colourScheme * 8 + palette.normalFg); }
uint8_t AttrPanelFrame() { return A(palette.panelBg, palette.panelFrameFg); }
uint8_t AttrHeading() { return A(palette.panelBg, palette.accentFg); }
uint8_t AttrSetLine() { return A(palette.panelBg, palette.panelFg); }
uint8_t AttrFlaggedSetLine() { return A(palette.panelFrameFg, palette.panelBg); }

void ResetGlobals() {
  currentMenu = MENU_FIELD;
  helpTopic = 0;
  openWindow = -1;
  setListPage = 0;
  typeAheadMode = -1;
  selection.fill(1);
  outputDevice = 1;
  printerAvailable = true;
  titleText = "CALDEN VANTORIUM";
}

}  // namespace seeker
