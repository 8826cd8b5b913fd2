// The Sets menu and the prompts of its commands; the work on the set list is
// in setcommands, the set list files in setlistdialogs.
#include "sets/setsmenu.h"

#include <algorithm>
#include <array>

#include "frame/globals.h"
#include "frame/mainloop.h"
#include "frame/mainscreen.h"
#include "frame/menudriver.h"
#include "options/settings.h"
#include "platform/keyboard.h"
#include "sets/countscreen.h"
#include "sets/history.h"
#include "sets/hitstore.h"
#include "sets/matchlist.h"
#include "sets/setcommands.h"
#include "sets/setlistdialogs.h"
#include "sets/setnames.h"
#include "sets/setprompts.h"
#include "ui/dialogs.h"
#include "ui/menus.h"
#include "ui/screen.h"

namespace seeker {

const std::vector<std::string> kSetsMenuItems = {
    "Change Output Set", "Change Search Set", "Combine Sets",  "Display a Set",
    "Print a Set",       "Export Data",       "Remove Empty Sets", "Delete a Set",
    "Delete All Sets",   "Load Set List",     "Save Set List",     "Count a Set by Field",
    "Match a List of Companies",
};

namespace {

// Without an output side the output items are refused with the bell and
// leave the menu as it is.
void SoundBell(int) { Beep(); }

int screenBeforeSets = MENU_FIELD;

}  // namespace

SetsMenuOutput setsMenuOutput{SoundBell};
void ResetSetsMenuOutput() { setsMenuOutput = SetsMenuOutput{SoundBell}; }

// ---- The menu ----

int SetsMenuEscapeTarget(int screenBefore) {
  if (screenBefore == MENU_SETS || screenBefore == MENU_OUTPUT || screenBefore <= MENU_DIALOG ||
      screenBefore == MENU_NONE) {
    return MENU_FIELD;
  }
  return screenBefore;
}

namespace {

// The Sets menu item of the command a key asked for, cleared; 0 when none.
int TakeAskedItem() {
  const SetsCommandAsked asked = setsCommandAsked;
  setsCommandAsked = SetsCommandAsked::None;
  switch (asked) {
    case SetsCommandAsked::CountSet: return kItemCountSet;
    case SetsCommandAsked::MatchList: return kItemMatchList;
    case SetsCommandAsked::None: break;
  }
  return 0;
}

}  // namespace

void SetsMenu() {
  screenBeforeSets = menuRun.prevMenu;
  currentMenu = MENU_SETS;
  helpTopic = kSetsHelpTopic;
  // Alt-B or Alt-M from another screen: the command runs at once, the Sets
  // menu after it.
  if (const int asked = TakeAskedItem()) {
    selection[MENU_SETS] = asked;
    if (asked == kItemCountSet) CountSetCommand();
    else MatchListCommand();
    return;
  }
  SetMenuItems(kSetsMenuItems);
  MenuState& s = menuStates[MENU_SETS];
  s.itemCount = s.visibleRows = static_cast<int>(kSetsMenuItems.size());
  menuRun.groupKeys = 0;
  // Escape backs up to the screen the menu came from; F5 still closes the
  // window, and Escape in that closed state reopens it.
  menuRun.escapeBacks = 1;
  windowTitle.clear();
  RunMainMenu(MENU_SETS);
  if (menuRun.escaped == -1) {
    currentMenu = SetsMenuEscapeTarget(screenBeforeSets);
    return;
  }
  if (currentMenu != MENU_SETS) return;
  // Alt-B or Alt-M in the Sets menu itself.
  if (const int asked = TakeAskedItem()) selection[MENU_SETS] = asked;
  switch (selection[MENU_SETS]) {
    case kItemChangeOutputSet: ChangeOutputSetCommand(); break;
    case kItemChangeSearchSet: ChangeSearchSetCommand(); break;
    case kItemCombineSets: CombineSetsCommand(); break;
    case kItemDisplaySet: setsMenuOutput.start(kDeviceScreen); break;
    case kItemPrintSet: setsMenuOutput.start(kDevicePrinter); break;
    case kItemExportData: setsMenuOutput.start(kDeviceDisk); break;
    case kItemRemoveEmptySets: RemoveEmptySetsCommand(); break;
    case kItemDeleteSet: DeleteSetCommand(); break;
    case kItemDeleteAllSets: DeleteAllSetsCommand(); break;
    case kItemLoadSetList: LoadSetList(); break;
    case kItemSaveSetList: SaveSetList(); break;
    case kItemMatchList: MatchListCommand(); break;
    case kItemCountSet: CountSetCommand(); break;
    default: break;
  }
}

namespace {
const std::vector<std::string> kNamesNotStored = {
    "The set names cannot be stored in the database directory:",
    "its set name file cannot be written (disk full or write-protected).",
    "Your set names are kept for this session.",
};

// Told once a run, whatever is running: the work goes on after any key.
void TellNamesNotStored() { MessageBoxAnyKey(kNamesNotStored); }
}  // namespace

void InstallSetsMenu() {
  RegisterScreen(MENU_SETS, SetsMenu);
  setNameHooks.namesNotStored = TellNamesNotStored;
}

void ShowSetListAt(int k) {
  setListPage = SetPageOf(k);
  RedrawSetPage(setListPage);
  DrawStatusLine();
}

// ---- Change Output Set, Change Search Set ----

namespace {
const std::vector<std::string> kOutputSetQuestion = {"Output which set with the F6 key?", ""};
const std::vector<std::string> kSearchSetQuestion = {"Search within what set?", "",
                                                     "(press ENTER to search all data)"};
const std::vector<std::string> kDeleteSetQuestion = {"Delete which set?", ""};
constexpr int kNumberLine = 2;

// Asks for a set number until `accept` takes it; false after Escape or a
// function key (then currentMenu names the key's screen).
template <typename Accept>
bool AskAcceptedSet(const std::vector<std::string>& question, Accept accept, int& k) {
  PushScreen();
  bool taken = false;
  for (;;) {
    Answer answer = AskSetNumber(question, kNumberLine);
    if (answer.escaped) break;
    if (answer.leftFor != 0) {
      currentMenu = answer.leftFor;
      break;
    }
    k = AnswerNumber(answer);
    if (accept(k, answer)) {
      taken = true;
      break;
    }
  }
  PopScreen();
  return taken;
}
}  // namespace

void ChangeOutputSetCommand() {
  int k = 0;
  if (!AskAcceptedSet(kOutputSetQuestion, [](int n, const Answer&) { return IsLiveSet(n); }, k)) return;
  ChangeOutputSet(k);
  DrawStatusLine();
}

void ChangeSearchSetCommand() {
  int k = 0;
  auto accept = [](int n, const Answer&) {
    if (n > setCount || n == maxSets) return false;
    return n == 0 || setTable.size(n) > 0;
  };
  if (!AskAcceptedSet(kSearchSetQuestion, accept, k)) return;
  ChangeSearchSet(k);
  DrawStatusLine();
  currentMenu = MENU_FIELD;
}

// ---- Combine Sets ----

namespace {

const std::vector<std::string> kOperatorItems = {"And:", "Or:", "Not:"};
inline constexpr std::string_view kCombineWith = "Combine with ";
inline constexpr std::string_view kNameQuestion = "ENTER A NAME FOR YOUR SET:";
constexpr int kCombineLineWidth = 28;
constexpr int kEntryLines = 3;  // box lines 2 to 4 hold the numbers
constexpr size_t kFirstEntryLine = 1;  // the first number goes on box line 3
constexpr int kNumberWidth = 3;
constexpr int kSetNameEntry = 30;

std::string PadTo(std::string text, size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

// The pop-up menu of the three operators; 0 after Escape or a function key.
int AskOperator() {
  const DialogAnswer choice = AskListChoice(kOperatorItems, 0);
  if (choice.key != 0) currentMenu = choice.key;
  return choice.value;
}

// The three lines below the title of the Combine box: the numbers start on
// the second of them (the box's third line), go on to the third, and when
// that is full the three lines scroll up by one.
class CombineEntry {
 public:
  CombineEntry(Combination op, std::vector<std::string> box) : op_(op), box_(std::move(box)) {}

  // Makes room for the next number: from the second on, the operator word
  // goes before it, on the next line when this one has no room.
  void Prepare(bool first) {
    if (first) return;
    const std::string lead = OperatorWord(op_) + " ";
    if (Length(lines_[line_]) + Length(lead) + kNumberWidth > kCombineLineWidth) NextLine();
    lines_[line_] += lead;
    DrawLines();
  }

  // The field for the number at the place prepared; the first field draws
  // the box.
  Answer Ask() {
    const int column = Length(lines_[line_]);
    Answer answer = AskField(box_, line_ + 2, column + 2, kNumberWidth, true, boxDrawn_);
    boxDrawn_ = true;
    return answer;
  }

  // Writes the accepted number where it was typed, padded to 3.
  void Echo(int k) {
    lines_[line_] += PadTo(Digits(k), kNumberWidth);
    DrawLines();
  }

 private:
  static int Length(const std::string& s) { return static_cast<int>(s.size()); }

  void NextLine() {
    if (line_ + 1 < kEntryLines) {
      ++line_;
      return;
    }
    for (int i = 0; i + 1 < kEntryLines; ++i) lines_[static_cast<size_t>(i)] = lines_[static_cast<size_t>(i + 1)];
    lines_[kEntryLines - 1].clear();
  }

  void DrawLines() {
    const MenuState& slot = menuStates[MENU_DIALOG];
    const int left = slot.leftColumn + 1 + HalfUp(slot.width - kCombineLineWidth);
    for (int i = 0; i < kEntryLines; ++i) {
      WriteText(PadTo(lines_[static_cast<size_t>(i)], kCombineLineWidth), slot.topRow + 3 + i, left, AttrNormal());
    }
  }

  Combination op_;
  std::vector<std::string> box_;
  std::array<std::string, kEntryLines> lines_{};
  size_t line_ = kFirstEntryLine;
  bool boxDrawn_ = false;
};

enum class Entry { Done, Again, Leave };

// The operands in the order typed. A refused number is asked
// for again in the same place.
Entry AskOperands(Combination op, std::vector<int>& operands) {
  std::vector<std::string> box = {PadTo(std::string(kCombineWith) + kOperatorItems[static_cast<size_t>(op) - 1],
                                        kCombineLineWidth),
                                  std::string(kCombineLineWidth, ' '), std::string(kCombineLineWidth, ' '),
                                  std::string(kCombineLineWidth, ' ')};
  PlaceBox(box);
  CombineEntry entry(op, box);
  for (;;) {
    const bool first = operands.empty();
    entry.Prepare(first);
    for (;;) {
      Answer answer = entry.Ask();
      if (answer.escaped) return first ? Entry::Again : Entry::Leave;
      if (answer.leftFor != 0) {
        currentMenu = answer.leftFor;
        return Entry::Leave;
      }
      if (answer.text.empty() && operands.size() >= 2) return Entry::Done;
      const int k = AnswerNumber(answer);
      const bool repeated = std::find(operands.begin(), operands.end(), k) != operands.end();
      if (answer.text.empty() || !IsLiveSet(k) || repeated) continue;
      entry.Echo(k);
      operands.push_back(k);
      break;
    }
    if (op == Combination::Not && operands.size() == 2) return Entry::Done;
  }
}

}  // namespace

void CombineSetsCommand() {
  for (;;) {
    if (!RoomForNewSet()) return;
    // The operator.
    const int item = AskOperator();
    if (item == 0) return;
    const auto op = static_cast<Combination>(item);
    // The sets to combine.
    std::vector<int> operands;
    PushScreen();
    Entry entered = AskOperands(op, operands);
    PopScreen();
    if (entered == Entry::Again) continue;
    if (entered == Entry::Leave) return;

    // The merges, under the banner.
    ShowBanner(kCombiningBanner, 0, true);
    CombineOutcome outcome = CombineSets(operands, op);
    std::string name = outcome.name;
    std::string typedName;
    // The new set's name: the typed one, or the name the merges made.
    if (!outcome.cancelled) {
      std::vector<std::string> question = {std::string(kNameQuestion)};
      int escaped = 0;
      // A function key closes the box like Enter; its screen follows once the set
      // is named and shown.
      std::string typed = AskTextBox(question, escaped, MENU_DIALOG, kSetNameEntry, 0, 0);
      if (escaped != -1 && !typed.empty()) {
        name = std::string(kCombinePrefix) + CleanTypedName(typed);
        typedName = CleanTypedName(typed);
      }
    }
    // The new set named and shown in the set list.
    WriteSetName(outcome.setNumber, name);
    RecordCombine(item, operands, typedName, outcome.setNumber);
    if (setTable.size(outcome.setNumber) > 0) lastSetCreated = outcome.setNumber;
    SetsChanged();
    ShowSetListAt(outcome.setNumber);
    return;
  }
}

// ---- Remove Empty Sets, Delete a Set, Delete All Sets ----

namespace {
const std::vector<std::string> kRemoveEmptyQuestion = {"This will rewrite", "your Set List!",
                                                       "ARE YOU SURE? (Y OR N)  "};
const std::vector<std::string> kDeleteAllQuestion = {"This will erase your", "ENTIRE Set List!",
                                                     "ARE YOU SURE? (Y/N)  "};

// True when the answer is yes; a function key switches to its screen.
bool Confirmed(const std::vector<std::string>& question) {
  int leftFor = 0;
  Reply reply = AskYesNo(question, leftFor);
  if (reply == Reply::LeftFor) currentMenu = leftFor;
  return reply == Reply::Yes;
}
}  // namespace

void RemoveEmptySetsCommand() {
  if (!Confirmed(kRemoveEmptyQuestion)) return;
  RemoveEmptySets();
  RecordRemoveEmpty();
  ShowSetListAt(lastSetCreated);
}

void DeleteSetCommand() {
  int k = 0;
  if (!AskAcceptedSet(kDeleteSetQuestion, [](int n, const Answer&) { return IsLiveSet(n); }, k)) return;
  DeleteSet(k);
  RecordDelete(k);
  RedrawSetPage(setListPage);
  DrawStatusLine();
}

void DeleteAllSetsCommand() {
  if (!Confirmed(kDeleteAllQuestion)) return;
  DeleteAllSets();
  ShowSetListAt(0);
}

// ---- The limit messages ----

std::vector<std::string> SetLimitLines(int limit, bool shortForm) {
  std::vector<std::string> lines = {"This operation will exceed the maximum number",
                                    "of sets allowed (" + Digits(limit) + ").",
                                    std::string("You MUST take") + " one of the following actions:"};
  if (!shortForm) {
    lines.emplace_back("Change the F2 Groups Search to GROUP ONLY");
    lines.emplace_back("or");
  }
  lines.push_back("select fewer menu items (" + Digits(limit - setCount) + " or less)");
  lines.emplace_back("or");
  lines.emplace_back("DELETE some sets and REMOVE EMPTY SETS (see F5 menu).");
  return lines;
}

std::vector<std::string> HitLimitLines(int limit) {
  return {"You have reached the maximum number", "of hits allowed (" + Digits(limit) + ").",
          "You MUST take one of the following actions", "before you can combine sets or search again:",
          "Delete a Set, or Delete All Sets"};
}

int ShowSetLimitMessage(int limit, bool shortForm) { return MessageBoxAnyKey(SetLimitLines(limit, shortForm)); }

int ShowHitLimitMessage(int limit) { return MessageBoxAnyKey(HitLimitLines(limit)); }

bool RoomForNewSet() {
  if (setCount >= maxSets) {
    FollowKey(ShowSetLimitMessage(maxSets, false));
    return false;
  }
  if (hitsUsed >= hitCapacity) {
    FollowKey(ShowHitLimitMessage(hitCapacity));
    return false;
  }
  return true;
}

}  // namespace seeker
