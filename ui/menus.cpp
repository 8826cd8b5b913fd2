// Menu windows: state, item texts, framing, item drawing, paging, type-ahead,
// group marks and the help viewer.
#include "ui/menus.h"

#include <algorithm>
#include <cstdlib>

#include "database/dictionary.h"
#include "frame/mainscreen.h"
#include "platform/keyboard.h"
#include "platform/text.h"
#include "sets/workmem.h"
#include "ui/dialogs.h"
#include "ui/screen.h"

namespace seeker {

// Holds the menu windows' shared state and draws from it. SizeMenu sets the width and clears the
// marks, DrawMenuFrame settles the columns, and DrawMenuItems paints the page that holds
// selection[menu] and its bar, so a slot must be placed and framed before its items are drawn.
// MoveSelection and TypeAheadSearch change the selection and repaint through DrawMenuItems, which
// compares it with the caller's prev to redraw no more than needed. ToggleMark stores group marks,
// from which BuildSelectionList derives the chosen items. ShowHelp borrows the dialog slot and
// puts it back when it closes.
std::array<MenuState, kMenuSlots> menuStates;
// Entry 0 is a filler, so item numbers from 1 index the list directly.
std::vector<std::string> menuItems(1);
std::vector<int> itemMarks(2, 0);
std::string windowTitle;
std::string typedPrefix;
std::vector<int> selectedItems;
// The last valid index of selectedItems, hence -1 when it is empty.
int selectedLast = -1;
int currentField = 0;

namespace {

std::string NoWordList(int) { return {}; }
std::string HelpFileLine(int line) { return HelpFile().Get(static_cast<uint32_t>(line)); }

int Len(const std::string& s) { return static_cast<int>(s.size()); }
MenuState& State(int menu) { return menuStates[static_cast<size_t>(menu)]; }
int Mark(int item) {
  // An item without an entry counts as unmarked, so drawing never reads outside the marks.
  return item >= 0 && item < static_cast<int>(itemMarks.size()) ? itemMarks[static_cast<size_t>(item)] : 0;
}
// The mask keeps the index within the four mark characters.
char MarkChar(int item) { return static_cast<char>(kMarkChars[static_cast<size_t>(Mark(item) & 3)]); }

}  // namespace

// Both readers can be replaced; this default gives empty texts until a word list is supplied.
std::string (*wordListLine)(int index) = NoWordList;
std::string (*helpLineReader)(int line) = HelpFileLine;

void SetMenuItems(const std::vector<std::string>& items) {
  menuItems.assign(1, std::string());
  menuItems.insert(menuItems.end(), items.begin(), items.end());
}

// ---- Item texts ----

std::string MenuItemText(int item, int menu, int textMode) {
  if (menu == MENU_FIELD) {
    if (item < 1 || item > dictionary.fieldMenuCount()) return {};
    return TrimmedRight(FieldName(dictionary.fieldMenuFields[static_cast<size_t>(item)]));
  }
  if (menu == MENU_SEARCH && textMode == 0) {
    int type = EntryTypeOf(currentField);
    if (type == kEntryValueList || type == kEntryCodedList) return TrimmedRight(ValueText(currentField, item));
    // The word list counts from 0 while menu items count from 1.
    return TrimmedRight(wordListLine(item - 1));
  }
  if (item < 1 || item >= static_cast<int>(menuItems.size())) return {};
  return menuItems[static_cast<size_t>(item)];
}

void ResetMenus() {
  menuStates = {};
  windowTitle.clear();
  typedPrefix.clear();
  selectedItems.clear();
  selectedLast = -1;
  SetMenuItems({});
}

// ---- Sizing and framing ----

void SizeMenu(int& width, int menu, int count, int textMode) {
  // Two extra entries leave room for index 0 and one past the end: 5 items give indexes 0 to 6.
  // Sizing a menu therefore also drops its group marks.
  itemMarks.assign(static_cast<size_t>(std::max(count, 0) + 2), 0);
  selectedLast = -1;
  selectedItems.clear();
  // A negative width is a fixed one: -30 becomes 30 with no measuring and no limit. Otherwise the
  // longest item decides, up to maxListWidth.
  if (width < 0) {
    width = -width;
    return;
  }
  width = 0;
  for (int i = 1; i <= count; ++i) width = std::max(width, Len(MenuItemText(i, menu, textMode)));
  width = std::min(width, maxListWidth);
}

void DrawMenuFrame(int& width, int rows, int menu) {
  MenuState& s = State(menu);
  int title = Len(windowTitle);
  // A title of more than 75 characters does not widen the window; DrawWindowTitle cuts it to the
  // width instead.
  if (title <= 75 && width < title) width = title;
  // The 2 leaves room for the corner pieces on both sides of the tab opening.
  if (s.tabAttached && width < s.tabWidth + 2) width = s.tabWidth + 2;
  if (width < 13) width = 13;
  // One margin column on each side; the left one also holds the group mark.
  int interior = width + 2;
  s.leftColumn = s.tabColumn + 1;
  // A window that would run past column 79 is moved left. With leftColumn 70 and width 20, the
  // interior is 22 and the overhang -13, so leftColumn becomes 57 and shift 13, and the right
  // border stands in column 79.
  int overhang = 79 - s.leftColumn - interior;
  int shift = 0;
  if (overhang < 0) {
    s.leftColumn += overhang;
    shift = -overhang;
  }
  s.width = width;
  s.interiorRows = rows + 2;

  const uint8_t attr = AttrBright();
  const auto pieces = [](int n, uint8_t piece) { return std::string(static_cast<size_t>(std::max(n, 0)), static_cast<char>(piece)); };
  std::string top(1, static_cast<char>(kFrameTopLeft));
  if (!s.tabAttached) {
    top += pieces(interior, kFrameHorizontal);
  } else {
    // The opening under the key label, framed by two corner pieces.
    top += pieces(shift, kFrameHorizontal);
    top += static_cast<char>(kFrameBottomRight);
    top += std::string(static_cast<size_t>(std::max(s.tabWidth, 0)), ' ');
    top += static_cast<char>(kFrameBottomLeft);
    // The shift pieces before the opening keep it under the key label after the window has moved
    // left. These fill the rest of the edge, so that all parts together are as long as the
    // interior.
    top += pieces(interior - shift - s.tabWidth - 2, kFrameHorizontal);
  }
  top += static_cast<char>(kFrameTopRight);
  WriteText(top, s.topRow, s.leftColumn - 1, attr);
  const std::string side = static_cast<char>(kFrameVertical) + std::string(static_cast<size_t>(interior), ' ') +
                           static_cast<char>(kFrameVertical);
  // The two rows beyond the items are the title row above them and the page indicator row below.
  for (int r = s.topRow + 1; r <= s.topRow + rows + 2; ++r) WriteText(side, r, s.leftColumn - 1, attr);
  const std::string bottom = static_cast<char>(kFrameBottomLeft) + pieces(interior, kFrameHorizontal) +
                             static_cast<char>(kFrameBottomRight);
  WriteText(bottom, s.topRow + rows + 3, s.leftColumn - 1, attr);
}

void DrawWindowTitle(int menu) {
  const MenuState& s = State(menu);
  std::string title = windowTitle.substr(0, static_cast<size_t>(std::max(s.width, 0)));
  if (title.empty()) return;
  WriteText(title, s.topRow + 1, s.leftColumn + 1 + HalfUp(s.width - Len(title)), AttrBright());
}

// ---- Items ----

void ClearMenuInterior(int menu) {
  const MenuState& s = State(menu);
  // Covers the item rows and the page indicator but leaves the title row alone.
  ClearWindow(s.topRow + 2, s.leftColumn, s.topRow + s.visibleRows + 2, s.leftColumn + s.width + 1, palette.normalBg);
}

void DrawPageIndicator(int menu) {
  const MenuState& s = State(menu);
  // A list that fits on one page gets no indicator, and the test for at least one row also guards
  // the divisions below.
  if (s.itemCount <= s.visibleRows || s.visibleRows < 1) return;
  // With 25 items, 10 rows and item 11 selected this is page 2 of 3. NumberText supplies the blank
  // before each number.
  int page = (selection[static_cast<size_t>(menu)] - 1) / s.visibleRows + 1;
  int pages = (s.itemCount - 1) / s.visibleRows + 1;
  std::string text = "(Page" + NumberText(page) + " of" + NumberText(pages) + ")";
  WriteText(text, s.topRow + s.visibleRows + 2, s.leftColumn + HalfUp(s.width + 2 - Len(text)), AttrNormal());
}

namespace {

// Mark and text of an item, the text cut to the width.
std::string ItemRow(int item, int menu) {
  const MenuState& s = State(menu);
  std::string text = MenuItemText(item, menu, 0).substr(0, static_cast<size_t>(std::max(s.width, 0)));
  // The mark is the first character, so the text starts one column to the right of leftColumn.
  return MarkChar(item) + text;
}

std::string Padded(std::string text, int length) {
  if (Len(text) < length) text.append(static_cast<size_t>(length - Len(text)), ' ');
  return text;
}

}  // namespace

void DrawMenuItems(int menu, int prefixLength, int& prev) {
  MenuState& s = State(menu);
  const int rows = std::max(s.visibleRows, 1);
  const int sel = selection[static_cast<size_t>(menu)];
  // The number of items before the page: with 10 rows, item 10 gives 0 and item 11 gives 10.
  const int start = rows * ((sel - 1) / rows);
  // To force a full drawing of the first page, prev must be 1 - rows or lower. With 10 rows, -9
  // gives -10, but 0 still gives 0, because the division truncates toward zero, and counts as the
  // same page.
  const int prevStart = rows * ((prev - 1) / rows);
  const int interior = s.width + 2;
  if (start != prevStart) {
    ClearMenuInterior(menu);
    for (int k = 1; k <= std::min(rows, s.itemCount - start); ++k)
      WriteText(ItemRow(start + k, menu), s.topRow + 1 + k, s.leftColumn, AttrNormal());
    DrawPageIndicator(menu);
  } else if (prevStart >= 0) {
    // On the same page only the old bar is repainted. This must come before barRow is changed, as
    // it still holds the old place; the padding clears the highlight over the whole interior.
    WriteText(Padded(ItemRow(prev, menu), interior), s.barRow + 1, s.leftColumn, AttrNormal());
  }
  // barRow is one less than the screen row of the bar, which is why each write adds 1.
  s.barRow = s.topRow + sel - start;
  WriteText(Padded(ItemRow(sel, menu), interior), s.barRow + 1, s.leftColumn, AttrHighlight());
  if (prefixLength > 0) {
    // Skips the mark, so only the letters already typed take the prefix colour.
    std::string text = ItemRow(sel, menu).substr(1, static_cast<size_t>(prefixLength));
    WriteText(text, s.barRow + 1, s.leftColumn + 1, AttrPrefix());
  }
  prev = sel;
}

void MoveSelection(int menu, Key key, int& prev) {
  // Moving by key ends a type-ahead, so the next letter starts a new prefix.
  typedPrefix.clear();
  const MenuState& s = State(menu);
  int& sel = selection[static_cast<size_t>(menu)];
  const int before = sel;
  const int rows = s.visibleRows;
  const auto home = [&] { if (sel > 1) sel = 1; };
  const auto end = [&] { if (sel < s.itemCount) sel = s.itemCount; };
  switch (key.scan()) {
    case kScanUp: if (sel > 1) --sel; break;
    case kScanDown: if (sel < s.itemCount) ++sel; break;
    // With 10 rows, item 15 goes to 5, while item 7 goes to 1.
    case kScanPgUp: if (sel > rows) sel -= rows; else home(); break;
    case kScanHome: home(); break;
    // With 25 items and 10 rows, item 14 goes to 24, while item 15 goes to the last.
    case kScanPgDn: if (sel < s.itemCount - rows) sel += rows; else end(); break;
    case kScanEnd: end(); break;
    default: break;
  }
  if (sel != before) DrawMenuItems(menu, 0, prev);
}

// ---- Type-ahead ----

namespace {

// Item text as compared: cut to the width and upper-cased.
std::string CompareText(int item, int menu) {
  // Cutting to the width means only the visible part of an item can match.
  return UpperCased(MenuItemText(item, menu, 0).substr(0, static_cast<size_t>(std::max(State(menu).width, 0))));
}

// The sorted search; returns the new selection.
int SortedSearch(Key key, std::string& prefix, int menu, int c0) {
  const int count = State(menu).itemCount;
  const std::string oldPrefix = prefix;
  const bool backspace = key.is(kBackspace);
  if (backspace && !prefix.empty()) {
    prefix.pop_back();
  } else if (key.isChar() && key.ch() > 30 && key.ch() < 255) {
    prefix.push_back(static_cast<char>(key.ch()));
  }
  if (prefix.empty()) return c0;
  // A longer prefix can only match at or below the current item, because the list is sorted; a
  // first letter or a Backspace searches from the top.
  int lo = (Len(prefix) == 1 || backspace) ? 1 : c0;
  int hi = count;
  // Pass 1 compares whole texts to find where the prefix belongs, and pass 2 compares only its
  // length there. For ADAMS, BAKER, BROWN with "BR" typed from item 2, BAKER moves lo to 3, and
  // pass 2 then matches the "BR" of BROWN.
  int pass = 1;
  // An unsorted list could keep the search going round; it stops in place.
  for (int guard = 0; guard < 8 * count + 64; ++guard) {
    // lo can reach count + 1 when the prefix sorts after the last item, so the middle is held
    // inside the list.
    const int mid = std::min(lo + (hi - lo) / 2, count);
    std::string text = CompareText(mid, menu);
    if (pass == 2) text = text.substr(0, prefix.size());
    const int order = CompareBytes(prefix, text);
    if (order == 0) return mid;
    if (order < 0) hi = mid; else lo = mid + 1;
    if (hi - lo > 0) continue;
    if (pass == 1) {
      pass = 2;
      continue;
    }
    // The search goes on with the old prefix from one item back, so the bar can still move: in the
    // same list, X typed after B keeps the prefix "B" but ends on BROWN.
    prefix = oldPrefix;  // the key is rejected
    pass = 1;
    if (lo > 1) --lo;
  }
  prefix = oldPrefix;
  return c0;
}

int FirstLetterSearch(Key key, std::string& prefix, int menu, int c0) {
  prefix.clear();
  const int count = State(menu).itemCount;
  for (int k = 1; k <= count; ++k) {
    int i = c0 + k;
    // Starts after the current item and wraps, so repeating a letter steps through its items. With
    // 5 items and item 4 selected, the order is 5, 1, 2, 3, 4.
    if (i > count) i -= count;
    std::string text = CompareText(i, menu);
    if (!text.empty() && static_cast<unsigned char>(text[0]) == key.ch()) return i;
  }
  return c0;
}

}  // namespace

void TypeAheadSearch(Key key, std::string& prefix, int menu, int mode, int& prev) {
  int& sel = selection[static_cast<size_t>(menu)];
  const int c0 = sel;
  const size_t oldLength = prefix.size();
  int chosen = mode == -1 ? SortedSearch(key, prefix, menu, c0) : FirstLetterSearch(key, prefix, menu, c0);
  const int count = State(menu).itemCount;
  if (chosen < 1 || chosen > count) {
    chosen = std::clamp(chosen, 1, std::max(count, 1));
    prefix.clear();
  }
  sel = chosen;
  // A changed prefix needs a redraw even on the same item, because its coloured letters differ.
  if (prefix.size() != oldLength || sel != c0) DrawMenuItems(menu, Len(prefix), prev);
}

// ---- Group marks ----

void BuildSelectionList(int count) {
  selectedItems.clear();
  int rangeStart = 1;
  int i = 1;
  // An up mark takes everything from rangeStart to itself: alone on item 4 it gives 1 to 4, and
  // with another on item 6 it gives 1 to 6.
  const auto markUp = [&](int at) {
    // The last up mark from `at` to the next down mark or the end.
    int last = at;
    for (int j = at; j <= count && Mark(j) != 1; ++j)
      if (Mark(j) == 2) last = j;
    // The range then starts at item 1 and includes any single items already listed, so clearing
    // the list avoids duplicates.
    if (rangeStart == 1) selectedItems.clear();
    for (int k = rangeStart; k <= last; ++k) selectedItems.push_back(k);
    rangeStart = last;
    return last + 1;
  };
  while (i <= count) {
    switch (Mark(i)) {
      // A down mark takes items until the next up mark or the end. Down on 3 and up on 5 give 3
      // and 4 here, and markUp adds 5.
      case 1:
        while (i <= count && Mark(i) != 2) selectedItems.push_back(i++);
        if (i > count) break;
        rangeStart = i;
        i = markUp(i);
        break;
      case 2: i = markUp(i); break;
      case 3: selectedItems.push_back(i++); break;
      default: ++i; break;
    }
  }
  selectedLast = static_cast<int>(selectedItems.size()) - 1;
}

void ToggleMark(int mark, int menu) {
  const MenuState& s = State(menu);
  const int sel = selection[static_cast<size_t>(menu)];
  if (sel < 0 || sel >= static_cast<int>(itemMarks.size())) return;
  int& m = itemMarks[static_cast<size_t>(sel)];
  // The same mark again removes it; a different one replaces it.
  m = (m == mark) ? 0 : mark;
  WriteText(std::string(1, MarkChar(sel)), s.barRow + 1, s.leftColumn, AttrHighlight());
  // The list is rebuilt from all the marks, since one mark can change what another covers.
  BuildSelectionList(s.itemCount);
}

// ---- The help viewer ----

int HelpEnd() {
  const int n = dictionary.helpTopicCount();
  // One past the last help line, so a negative topic count gives 1, which means no lines.
  return n >= 0 ? HelpTopicStart(n) : 1;
}

namespace {

void ShowHelpPage(int first, int topRow) {
  const int end = HelpEnd();
  for (int k = 1; k <= kHelpPageLines; ++k) {
    const int line = first + k - 1;
    // Nothing past the help text is read or shown.
    std::string text = (line >= 1 && line < end) ? helpLineReader(line) : std::string();
    // Padding and cutting to 70 overwrites every column of the page shown before.
    text.resize(70, ' ');
    WriteText(text, topRow + 1 + k, 6, AttrNormal());
  }
}

}  // namespace

int OutputHelpTopic(int topic) { return HasHelpTopic(topic) ? topic : kOutputHelpTopic; }

// The destructor restores the topic however the scope is left, exceptions included, so scopes can
// nest.
HelpTopicScope::HelpTopicScope(int topic) : kept_(helpTopic) { helpTopic = topic; }
HelpTopicScope::~HelpTopicScope() { helpTopic = kept_; }

int ShowHelp(int topic) {
  PushScreen();
  // Help can open over a dialog that is using this slot, so its geometry and the title are kept
  // and restored.
  const MenuState keptSlot = menuStates[MENU_DIALOG];
  const std::string keptTitle = windowTitle;
  const uint8_t locks = SaveLockToggles();
  // With Num Lock off, the numeric keypad gives the paging and arrow keys.
  SetNumLock(false);

  MenuState& slot = menuStates[MENU_DIALOG];
  windowTitle.clear();
  slot.tabAttached = 0;
  slot.tabWidth = 0;
  // Output's topics open a row higher, over the run's record header.
  slot.topRow = topic == kOutputHelpTopic || topic == kPrintingHelpTopic || topic == kExportingHelpTopic ? 2 : 3;
  slot.tabColumn = 4;
  int width = 70;
  DrawMenuFrame(width, kHelpPageLines, MENU_DIALOG);
  WriteText(kHelpHeader, slot.topRow + 1, 5, AttrHighlight());

  const int end = HelpEnd();
  const int lastFirst = std::max(end - kHelpPageLines, 1);  // the page that ends on the last line
  int first = std::max(HelpTopicStart(topic), 1);
  int result = 0;
  for (bool shown = false;;) {
    if (!shown) ShowHelpPage(first, slot.topRow);
    shown = true;
    const int before = first;
    Key key = System().keyboard.Wait();
    if (key.is(kEscape)) break;
    switch (key.scan()) {
      case kScanPgUp: first = std::max(first - kHelpPageLines, 1); break;
      case kScanPgDn:
        first += kHelpPageLines;
        if (first + kHelpPageLines > end) first = lastFirst;
        break;
      case kScanDown: if (end - kHelpPageLines > first) ++first; break;
      case kScanUp: if (first > 1) --first; break;
      case kScanHome: first = 1; break;
      case kScanEnd: first = lastFirst; break;
      case kScanF10: ConfirmExit(); break;
      // The scan code is returned so that the caller can act as if the key had been pressed
      // outside help, as PollInterruptKey does.
      case kScanF2: case kScanF3: case kScanF4: case kScanF5: result = key.scan(); break;
      default: break;
    }
    // A break inside the switch leaves only the switch, so the loop is ended here.
    if (result != 0) break;
    if (first != before) shown = false;
  }

  menuStates[MENU_DIALOG] = keptSlot;
  windowTitle = keptTitle;
  PopScreen();
  RestoreLockToggles(locks);
  return result;
}

}  // namespace seeker
