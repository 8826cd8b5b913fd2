// The program's global state: the palette with its two schemes, the menu
// identifiers and the values that start-up sets and the rest of the program
// shares for the whole run.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace seeker {

// Menu identifiers: the index of every window the menu driver can show.
enum MenuId : int {
  MENU_DIALOG = 0,
  MENU_FIELD = 1,
  MENU_SEARCH = 2,
  MENU_SETS = 3,
  MENU_OUTPUT = 4,
  MENU_OPTIONS = 5,
  MENU_HELP = 6,
  MENU_NONE = 11,
};
constexpr int kMenuSlots = 17;  // per-menu tables hold menus 0 to 16

struct Palette {
  int colourScheme = 1;  // 1 colour, 0 monochrome
  int colourAdapter = 1;  // what the adapter test found; never changes
  int normalFg = 7;
  int barFg = 4;
  int normalBg = 1;
  int keyBarBg = 4;
  int accentFg = 14;
  int panelBg = 0;
  int panelFg = 15;
  int panelFrameFg = 7;
  int prefixFg = 0;
};

extern Palette palette;

// Loads the colour (1) or monochrome (0) scheme without touching the screen.
void LoadScheme(int colourScheme);
// The Alt-C action: switches the scheme, sets the default colours to
// normalFg on normalBg and clears the screen. Callers redraw.
void TogglePalette();

// Attributes of the screen elements, from the palette at the moment of drawing.
uint8_t AttrNormal();
uint8_t AttrBright();
uint8_t AttrHighlight();
uint8_t AttrPrefix();
uint8_t AttrUpperKeyBar();
uint8_t AttrLowerKeyBar();
uint8_t AttrPanelFrame();
uint8_t AttrHeading();
uint8_t AttrSetLine();
uint8_t AttrFlaggedSetLine();

// Global state. Each line names its meaning and the file that owns it; the
// values defined in frame/globals.cpp start again with ResetGlobals.
// The menu the main loop runs next; frame/mainloop.cpp, and each screen sets it on leaving.
extern int currentMenu;
// The help topic F1 shows (-1 none yet); frame/mainloop.cpp, the screens set their own.
extern int helpTopic;
// The menu whose window is on screen, -1 for none; frame/menudriver.cpp.
extern int openWindow;
// The set list page on the panel, from 0; frame/menudriver.cpp, and the set commands after a change.
extern int setListPage;
// The type-ahead mode the dictionary gives the lists; frame/globals.cpp (start value only).
extern int typeAheadMode;
// The selected item of each menu, from 1; frame/menudriver.cpp with the screens of each menu.
extern std::array<int, kMenuSlots> selection;
// Hit list positions in use, 1 to hitsUsed; sets/hitstore.cpp (SetStoreExtent) alone writes it.
extern int hitsUsed;
constexpr int hitCapacity = 32000;  // positions in the hit list
// Sets in the set list; sets/hitstore.cpp (SetStoreExtent) alone writes it.
extern int setCount;
constexpr int maxSets = 250;            // sets in the list at the most
constexpr int textTableCapacity = 200;  // lines of the shared text table
constexpr int maxSortable = 16000;      // records an output order sorts at the most
// The "Output Device:" choice (1 screen, 2 printer, 3 disk); options/settings.cpp, from the settings.
extern int outputDevice;
// False once the printer failed and the user gave up on it; frame/errors.cpp.
extern bool printerAvailable;
// The title of the title screens; frame/globals.cpp (start value only).
extern std::string titleText;
// The bundled directory's notice on the viewer's first line; frame/globals.cpp (read only).
extern std::string dataNotice;

// Fixed character tables.
constexpr std::array<uint8_t, 4> kMarkChars = {' ', 25, 24, 251};
constexpr uint8_t kFrameVertical = 186, kFrameHorizontal = 205, kFrameTopLeft = 201,
                  kFrameTopRight = 187, kFrameBottomLeft = 200, kFrameBottomRight = 188,
                  kFrameLeftTee = 204, kFrameRightTee = 185;
extern const std::string kFrameRun;   // 78 horizontal pieces
extern const std::string kBlankRun;   // 78 blanks
extern const std::array<std::string, 3> kOperatorWords;  // "AND", "OR", "NOT"
extern const std::string kEnterPrompt;  // " PRESS ENTER TO CONTINUE "

// The start values of the state defined in frame/globals.cpp.
void ResetGlobals();

}  // namespace seeker
