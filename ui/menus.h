// Menu windows: the per-menu state, item texts, sizing and framing of a
// window that hangs from its key label, item drawing with the highlight bar,
// paging, the two type-ahead searches, the F7 to F9 group marks with the
// selection list they give, and the help viewer.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "frame/globals.h"
#include "platform/keys.h"

namespace seeker {

// One record per menu identifier 0 to 16. The selected item of menu m lives
// in the global selection[m].
struct MenuState {
  int visibleRows = 1;  // item rows shown per page
  int itemCount = 0;    // number of items
  int topRow = 3;       // row of the top edge
  int tabColumn = 1;    // column of the key label the window hangs from
  int tabAttached = 0;  // non-zero: the top edge opens under the key label
  int tabWidth = 0;     // width of that opening
  int width = 0;        // item text width; negative = use as is, not recomputed
  int leftColumn = 2;   // first interior column (derived when drawn)
  int barRow = 0;       // row of the highlight bar minus 1 (derived when drawn)
  int interiorRows = 0; // interior rows of the frame last drawn
};
extern std::array<MenuState, kMenuSlots> menuStates;

// ---- The current list ----
constexpr int maxListWidth = 75;
// Item texts given by the caller, from entry 1 (entry 0 unused).
extern std::vector<std::string> menuItems;
// Puts `items` into menuItems 1 to n.
void SetMenuItems(const std::vector<std::string>& items);
// Back to the start: every menu's state, the window title, the typed prefix,
// the items and the selection list empty.
void ResetMenus();
// One mark per item (0 none, 1 down, 2 up, 3 check), itemCount + 2 entries.
extern std::vector<int> itemMarks;
extern std::string windowTitle;
extern std::string typedPrefix;
// The items chosen by the marks, entries 0 to selectedLast.
extern std::vector<int> selectedItems;
extern int selectedLast;

// ---- Sources of item texts that other parts of the program own ----

// The current field (chosen in the field menu); 0 before any choice.
extern int currentField;
// Line `index` (from 0) of the text table where the term search puts its
// word lists (75 characters a line); set up with the layout area.
extern std::string (*wordListLine)(int index);

// ---- Operations ----

// The text of item i of `menu`.
std::string MenuItemText(int item, int menu, int textMode);
// Clears the marks; computes the width from the items unless it is negative
// (then its absolute value is taken as it is).
void SizeMenu(int& width, int menu, int count, int textMode);
// Adjusts the width to the title, the tab and the least width, places the
// window (moving it left to fit) and draws its frame.
void DrawMenuFrame(int& width, int rows, int menu);
// Writes the window title centred on the first interior row.
void DrawWindowTitle(int menu);
// Draws the items: the page when it changed, otherwise only the old and the
// new highlight bar. `prev` becomes the selection.
void DrawMenuItems(int menu, int prefixLength, int& prev);
void ClearMenuInterior(int menu);
void DrawPageIndicator(int menu);
// A prev that forces a full page draw.
constexpr int kForceFullDraw = -32000;
// Up, Down, Page Up, Page Down, Home, End; redraws when the selection moves.
void MoveSelection(int menu, Key key, int& prev);
// Type-ahead on a character key: mode -1 the sorted prefix search, any other
// mode (but 2, which has none) the first-letter jump.
void TypeAheadSearch(Key key, std::string& prefix, int menu, int mode, int& prev);
// F7, F8, F9: mark 1, 2, 3 on the selected item, and the selection list rebuilt.
void ToggleMark(int mark, int menu);
// Rebuilds selectedItems/selectedLast from itemMarks 1 to itemCount.
void BuildSelectionList(int itemCount);
// The help viewer over the help file; 0 after Escape, or the scan code of F2 to F5.
int ShowHelp(int topic);

// The topics of output: the display's, and printing's and exporting's, which
// the help of a database built elsewhere may lack (the display's stands in).
constexpr int kOutputHelpTopic = 6;
constexpr int kPrintingHelpTopic = 8;
constexpr int kExportingHelpTopic = 9;
// `topic` when the help has it, the output topic otherwise.
int OutputHelpTopic(int topic);
// Sets the topic F1 shows for a scope; the earlier one is back at its end.
class HelpTopicScope {
 public:
  explicit HelpTopicScope(int topic);
  ~HelpTopicScope();
  HelpTopicScope(const HelpTopicScope&) = delete;
  HelpTopicScope& operator=(const HelpTopicScope&) = delete;

 private:
  int kept_;
};

// Reads help line n (from 1) of the help file, 70 characters; tests and
// tools may point it elsewhere. The topics come from the dictionary.
extern std::string (*helpLineReader)(int line);
// The line after the last help line (the topic table's final entry).
int HelpEnd();

// The help viewer's texts.
inline constexpr std::string_view kHelpHeader =
    "     PgUp                     ESC to exit                      PgDn     ";
constexpr int kHelpPageLines = 18;

}  // namespace seeker
