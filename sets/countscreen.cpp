// The count screen: the set and field questions, the rows page by page, the
// sets made from rows and the CSV file of the rows.
#include "sets/countscreen.h"

#include <algorithm>

#include "database/dictionary.h"
#include "frame/globals.h"
#include "frame/mainscreen.h"
#include "frame/menudriver.h"
#include "options/settings.h"
#include "platform/keyboard.h"
#include "search/searchhooks.h"
#include "search/searchrun.h"
#include "search/searchstore.h"
#include "sets/countfile.h"
#include "sets/setcommands.h"
#include "sets/setprompts.h"
#include "sets/setsmenu.h"
#include "ui/dialogs.h"
#include "ui/menus.h"
#include "ui/screen.h"

namespace seeker {
namespace {

// Asks for a set and a field, counts the set by that field and lets the user walk through the
// rows. CountSetCommand puts the two questions, then CountScreen keeps the count for its whole
// life and shows it in one of two orders through rows_. Drawing, the sets made from rows and the
// CSV file all take their rows from rows_, so they agree with the order on screen. Where a
// function key leads to another screen, currentMenu is set before the code returns.
const std::string kFieldTitle = "Count by which field?";
constexpr int kFieldRows = 12;

constexpr int kTop = 3, kBottom = 22, kLeft = 2, kRight = 79;
constexpr int kInterior = kRight - kLeft - 1;  // 76 columns, 3 to 78
constexpr int kTitleRow = 4, kOrderRow = 5, kHeadingRow = 6, kFirstRow = 7;
// The keys row is kFirstRow + kCountRowsPerPage + 2, so a page can have at most 12 rows: 12 puts
// it on row 21, and 13 would put it on the bottom border.
constexpr int kNoteRow = kFirstRow + kCountRowsPerPage, kMessageRow = kNoteRow + 1, kKeysRow = kMessageRow + 1;

std::string Padded(std::string text, size_t width) {
  // Cut before the append, since width - text.size() is unsigned and would wrap for a longer text.
  if (text.size() > width) text.resize(width);
  text.append(width - text.size(), ' ');
  return text;
}

std::string RightAligned(const std::string& text, size_t width) {
  // A text that is too long comes back uncut and pushes what follows to the right; CountRowLine
  // cuts its whole line at the end.
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// The set question of "Display a Set"; 0 after Escape or a function key
// (then currentMenu names the key's screen).
int AskCountedSet() {
  const DialogAnswer answer = AskSetWithRecords();
  if (answer.key != 0) currentMenu = answer.key;
  return answer.taken() ? answer.value : 0;
}

// The menu of the countable fields; 0 after Escape or a function key.
int AskCountedField() {
  const std::vector<int> fields = CountableFields();
  if (fields.empty()) return 0;
  std::vector<std::string> names;
  for (int f : fields) names.push_back(FieldName(f));
  const std::string keptTitle = windowTitle;
  SetMenuItems(names);
  // With 20 fields the box is placed for the title and 12 names, while the slot gets itemCount 20
  // and visibleRows 12.
  std::vector<std::string> placed(names.begin(), names.begin() + std::min<long>(kFieldRows, std::ssize(names)));
  placed.insert(placed.begin(), kFieldTitle);
  PlaceDialog(MENU_DIALOG, placed, 0, 0);
  MenuState& slot = menuStates[MENU_DIALOG];
  slot.itemCount = static_cast<int>(names.size());
  slot.visibleRows = std::min(kFieldRows, slot.itemCount);
  slot.width = 0;
  windowTitle = kFieldTitle;
  const DialogAnswer choice = RunDialogList();
  // Put back before the returns below, so that the title does not outlast the dialog.
  windowTitle = keptTitle;
  if (choice.key != 0) currentMenu = choice.key;
  if (!choice.taken() || choice.value < 1) return 0;
  // The choice counts from 1, and names was filled in the order of fields.
  return fields[static_cast<size_t>(choice.value - 1)];
}

class CountScreen {
 public:
  CountScreen(SetCount count) : count_(std::move(count)) { Order(); }

  // Handles one key at a time until Escape is pressed or a handler returns false; each way out has
  // set currentMenu by then.
  void Run() {
    DrawAll();
    for (;;) {
      const Key key = WithFunctionKeyStandIns(System().keyboard.Wait());
      if (key.is(kEscape)) {
        currentMenu = MENU_SETS;
        return;
      }
      if (key.is(kEnter)) {
        if (!DrillDown()) return;
        continue;
      }
      if (key.isChar()) {
        const uint8_t c = key.ch();
        if (c == 'S' || c == 's') {
          byCount_ = !byCount_;
          Order();
          // The same row number would mean a different row in the new order.
          selection_ = 1;
          DrawAll();
        } else if (c == 'W' || c == 'w') {
          if (!Write()) return;
          DrawAll();
        }
        continue;
      }
      if (!Extended(key)) return;
    }
  }

 private:
  // largest_ is taken over the rows of all pages, so the bars of different pages share one scale.
  void Order() {
    rows_ = OrderedRows(count_, byCount_);
    largest_ = 0;
    for (const CountRow& r : rows_) largest_ = std::max(largest_, r.count);
  }

  int Rows() const { return static_cast<int>(rows_.size()); }
  // The zero-based index of the page's first row: with v rows to a page, selection v still gives 0
  // and v + 1 gives v.
  int PageStart() const { return kCountRowsPerPage * ((selection_ - 1) / kCountRowsPerPage); }

  // False when the screen is left.
  bool Extended(Key key) {
    const int before = selection_;
    const int v = kCountRowsPerPage, n = Rows();
    switch (key.scan()) {
      case kScanUp: if (selection_ > 1) --selection_; break;
      case kScanDown: if (selection_ < n) ++selection_; break;
      case kScanPgUp: selection_ = selection_ > v ? selection_ - v : 1; break;
      // Moves a full page, which keeps the highlight at the same height, or goes to the last row
      // when no more than a page is left.
      case kScanPgDn: selection_ = selection_ < n - v ? selection_ + v : n; break;
      case kScanHome: selection_ = 1; break;
      case kScanEnd: selection_ = n; break;
      case kScanF1: {
        const int left = ShowHelp(kSetsHelpTopic);
        if (left != 0) {
          // Turns the scan code that closed the help into a function key number: kScanF1 + 3 gives
          // 4.
          currentMenu = KeyMenu(left - kScanF1 + 1);
          return false;
        }
        DrawAll();
        return true;
      }
      case kScanF10: ConfirmExit(); DrawAll(); return true;
      case kScanAltC: TogglePalette(); DrawAll(); return true;
      default: {
        const int f = key.functionNumber();
        if (f >= 2 && f <= 6) {
          currentMenu = KeyMenu(f);
          return false;
        }
        return true;
      }
    }
    // Moving the highlight leaves frame and headings as they are, so just the rows are drawn; the
    // cases that covered the screen have drawn everything and returned.
    if (selection_ != before) DrawRows();
    return true;
  }

  // The highlighted row as a new set; false when a function key closed a
  // limit message.
  bool DrillDown() {
    int key = 0;
    // Checked before the set is made. A refusal closed by Escape or without a key stays on this
    // screen, and DrawAll restores what the message covered.
    if (!CheckRunLimits(1, key)) {
      DrawAll();
      if (key != 0 && key != kEscape) {
        currentMenu = key;
        return false;
      }
      return true;
    }
    const CountRow row = rows_[static_cast<size_t>(selection_ - 1)];
    const int k = MakeRowSet(count_, row);
    SetsChanged();
    DrawStatusLine();
    DrawAll();
    // Built after the set exists, as its size and name are read back from the store. When no set
    // was made, the earlier message stays.
    if (k > 0) message_ = "Set " + std::to_string(k) + " made, " + std::to_string(SetSizeOf(k)) + ": " + SetNameOf(k);
    DrawMessage();
    return true;
  }

  // False when a function key left the file name box.
  bool Write() {
    int leftFor = 0;
    const std::string written = WriteCountFile(rows_, count_.set, count_.setSize, leftFor);
    if (leftFor != 0) {
      currentMenu = leftFor;
      return false;
    }
    // An empty text, when nothing was written, clears the message of an earlier action.
    message_ = written;
    return true;
  }

  void DrawFrame() {
    // The window stands alone over the set list panel and its frame.
    ClearWindow(kTop, 1, kBottom, 80, palette.normalBg);
    const int bright = AttrBright();
    WriteText(std::string(1, static_cast<char>(201)) + std::string(kInterior, static_cast<char>(205)) +
                  static_cast<char>(187),
              kTop, kLeft, bright);
    for (int r = kTop + 1; r < kBottom; ++r) {
      WriteText(std::string(1, static_cast<char>(186)), r, kLeft, bright);
      WriteText(std::string(kInterior, ' '), r, kLeft + 1, AttrNormal());
      WriteText(std::string(1, static_cast<char>(186)), r, kRight, bright);
    }
    WriteText(std::string(1, static_cast<char>(200)) + std::string(kInterior, static_cast<char>(205)) +
                  static_cast<char>(188),
              kBottom, kLeft, bright);
  }

  void DrawAll() {
    // Has to come first, because it blanks the interior that the lines below fill.
    DrawFrame();
    const std::string size = Digits(count_.setSize) + (count_.setSize == 1 ? " company" : " companies");
    const std::string lead = " Set " + Digits(count_.set) + "  ";
    // What is left for the name after the lead, the size and the blank on each side of the size: a
    // lead of 8 and a size of 13 characters leave 76 - 8 - 13 - 2 = 53.
    const size_t room = static_cast<size_t>(kInterior) - lead.size() - size.size() - 2;
    WriteText(lead + Padded(SetNameOf(count_.set), room) + " " + size + " ", kTitleRow, kLeft + 1, AttrBright());
    const std::string order = byCount_ ? "largest first" : "in list order";
    const std::string by = " Counted by " + FieldName(count_.field);
    WriteText(Padded(by, static_cast<size_t>(kInterior) - order.size() - 1) + order + " ", kOrderRow, kLeft + 1,
              AttrNormal());
    std::string heading(1, ' ');
    // The column widths repeat those of CountRowLine and must change together with them.
    heading.append(Padded(count_.range ? "RANGE" : "VALUE", kCountValueWidth)).append(1, ' ');
    heading.append(RightAligned("COUNT", 6)).append(1, ' ').append(RightAligned("%", 6));
    WriteText(Padded(heading, kInterior), kHeadingRow, kLeft + 1, AttrHeading());
    if (count_.several) WriteText(" " + std::string(kSeveralNote), kNoteRow, kLeft + 1, AttrNormal());
    WriteText(" ENTER=New set   S=Order   W=Write CSV", kKeysRow, kLeft + 1, AttrNormal());
    // No page starts at -1, so DrawRows clears the rows and writes the page indicator again.
    shownPage_ = -1;
    DrawRows();
    DrawMessage();
  }

  void DrawRows() {
    const int start = PageStart();
    if (start != shownPage_) {
      // A short last page would otherwise leave rows of the page before it standing below its own.
      for (int i = 0; i < kCountRowsPerPage; ++i) WriteText(std::string(kInterior, ' '), kFirstRow + i, kLeft + 1, AttrNormal());
      // Rounds up: one full page of rows gives 1, one row more gives 2.
      const int pages = (Rows() - 1) / kCountRowsPerPage + 1;
      std::string indicator = pages > 1 ? "(Page " + Digits(start / kCountRowsPerPage + 1) + " of " + Digits(pages) + ") " : "";
      // Fills columns 42 to 78, clear of the key texts, which end at column 40. With a single page
      // it writes blanks.
      WriteText(RightAligned(indicator, 37), kKeysRow, kLeft + 1 + kInterior - 37, AttrNormal());
      shownPage_ = start;
    }
    for (int i = 0; i < kCountRowsPerPage && start + i < Rows(); ++i) {
      const bool on = start + i + 1 == selection_;
      WriteText(CountRowLine(rows_[static_cast<size_t>(start + i)], count_.setSize, largest_), kFirstRow + i, kLeft + 1,
                on ? AttrHighlight() : AttrNormal());
    }
  }

  void DrawMessage() {
    // Padded to the full width, so a shorter message wipes out a longer one.
    WriteText(Padded(message_.empty() ? "" : " " + message_, kInterior), kMessageRow, kLeft + 1, AttrBright());
  }

  SetCount count_;
  std::vector<CountRow> rows_;
  long largest_ = 0;
  bool byCount_ = true;
  int selection_ = 1;
  // The index of the first row drawn, not a page number; DrawRows compares it with PageStart.
  int shownPage_ = -1;
  std::string message_;
};

}  // namespace

std::string CountRowLine(const CountRow& row, long setSize, long largest) {
  std::string line(1, ' ');
  line.append(Padded(row.text, kCountValueWidth)).append(1, ' ');
  line.append(RightAligned(std::to_string(row.count), 6)).append(1, ' ');
  line.append(RightAligned(ShareText(row.count, setSize), 6)).append(1, ' ');
  line.append(BarText(row.count, largest, kCountBarWidth));
  // Brings each line to exactly 76 columns, so drawing a row covers the old one without touching
  // the border.
  return Padded(line, kInterior);
}

std::vector<std::vector<std::string>> CountCsvCells(const std::vector<CountRow>& rows, long setSize) {
  std::vector<std::vector<std::string>> cells = {{"VALUE", "COMPANIES", "SHARE"}};
  // The text goes in at full length, while the screen cuts it to kCountValueWidth.
  for (const CountRow& r : rows) cells.push_back({r.text, std::to_string(r.count), ShareText(r.count, setSize)});
  return cells;
}

void CountSetCommand() {
  const int set = AskCountedSet();
  if (set == 0) return;
  const int field = AskCountedField();
  if (field == 0) return;
  ShowBanner("  COUNTING  ", 0, false);
  // The count runs here, before the screen is constructed, so the banner stands while it works.
  CountScreen screen(CountSet(set, field));
  screen.Run();
  // The set list panel comes back with the sets the rows made.
  ShowSetListAt(setCount);
}

}  // namespace seeker
