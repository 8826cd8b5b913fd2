// The search screens of the four kinds of field, run by the main loop for
// MENU_SEARCH.
#include "search/searchscreens.h"

#include <algorithm>
#include <string>
#include <vector>

#include "database/dictionary.h"
#include "frame/globals.h"
#include "frame/mainloop.h"
#include "frame/menudriver.h"
#include "options/settings.h"
#include "platform/keys.h"
#include "search/notes.h"
#include "search/rangesearch.h"
#include "search/searchhooks.h"
#include "search/searchrun.h"
#include "search/searchstore.h"
#include "search/termsearch.h"
#include "sets/history.h"
#include "sets/hitstore.h"
#include "sets/setsmenu.h"
#include "ui/dialogs.h"
#include "ui/menus.h"
#include "ui/screen.h"
#include "sets/workmem.h"

namespace seeker {
namespace {

constexpr std::string_view kFreeTermEntryFor = "Free Term Entry For:";
constexpr std::string_view kLowerPrompt = "Enter lower range value:";
constexpr std::string_view kUpperPrompt = "Enter upper range value:";
constexpr std::string_view kTooManyWords = "Please type no more than 11 words";
constexpr std::string_view kMixedOperators = "Please use AND or OR, not both, in one entry";
// Shared by RunSearchList, which shows at most this many rows, and ProgressLine, which wraps its
// rows at the same number.
constexpr int kValueRows = 10;
// Bytes in one slot of the word table. PutWordList writes and WordLine reads by this stride, so
// both must use the same value.
constexpr int kWordSlot = 75;

MenuState& SearchMenu() { return menuStates[MENU_SEARCH]; }

// ---- Hooks of the searches on the screen ----

int PollKeys() {
  // The result counts only when a key was pressed; otherwise 0 tells the running search to go on.
  InterruptKey key = PollInterruptKey(ReadKind::Interrupt);
  return key.keyPressed ? key.result : 0;
}

void Banner(const std::string& text) { ShowBanner(text, 0, false); }

int NoneFound() { return MessageBoxAnyKey({std::string(kNoneFound)}); }

// A progress line of a run over several items, on the rows of the menu: the
// item's mark and its text cut to the menu's width, as the item was listed,
// and blanks to the window's right edge, so that the line owns its whole row
// of the window whatever stood there before.
void ProgressLine(int i, int mark, const std::string& text) {
  MenuState& s = SearchMenu();
  // A list of ten or more items clears the rows at items 0, 10, 20 and so on. Item 12 then lands
  // on topRow + 4, the third row of the fresh page.
  if (i % std::max(1, s.visibleRows) == 0) ClearMenuInterior(MENU_SEARCH);
  // RunSearchList stores a given list width negated, so the sign is dropped before measuring.
  const int width = std::abs(s.width);
  // One column for the mark, the text, and at least one blank: a width of 20 gives a line of 22
  // characters.
  const int interior = width + 2;
  // The clamp keeps a mark outside 0 to 3 from indexing past the four mark characters.
  std::string line = static_cast<char>(kMarkChars[static_cast<size_t>(std::clamp(mark, 0, 3))]) +
                     text.substr(0, static_cast<size_t>(width));
  line.resize(static_cast<size_t>(interior), ' ');
  WriteText(line, s.topRow + (i % kValueRows) + 2, s.leftColumn, AttrNormal());
}

NameAnswer AskSetName() {
  NameAnswer answer;
  std::vector<std::string> lines = {"ENTER A NAME FOR YOUR SET:"};
  int menuBefore = currentMenu;
  answer.text = TrimmedRight(AskTextBox(lines, answer.escaped, MENU_DIALOG, 32, 0, 0));
  // A function key in the box shows itself only by a changed currentMenu. The new menu is handed
  // back in `key` and the old one restored, so that AskGroupName decides whether the key is
  // followed or the box is shown again.
  if (answer.escaped != -1 && currentMenu != menuBefore) answer.key = currentMenu;
  currentMenu = menuBefore;
  return answer;
}

// ---- The word list in the text table of the layout area ----

std::vector<long> wordEntries;

// The table lies in the shared work memory, behind the first lineArea bytes of the layout area.
// The address is worked out at each call and not kept.
uint8_t* WordTable() { return Work().layoutArea.data() + layoutAreas.lineArea; }

std::string WordLine(int index) {
  // `index` counts from 0. The bound is the number of entries of the last word list, so slots left
  // over from a longer earlier list are not read.
  if (index < 0 || index >= static_cast<int>(wordEntries.size())) return {};
  // The slots are padded with blanks; the term itself ends before them.
  return TrimmedRight(GetFixedText(WordTable(), index, kWordSlot));
}

// Slot i of the table and wordEntries[i] are filled together: one holds the word, the other its
// term entry number. PickFromWordList relies on both having the same index.
void PutWordList(const WordList& list) {
  wordEntries.clear();
  for (size_t i = 0; i < list.items.size(); ++i) {
    PutFixedText(WordTable(), static_cast<int>(i), kWordSlot, list.items[i].term);
    wordEntries.push_back(list.items[i].entry);
  }
}

// The items chosen in the search menu: the marked ones, or the highlighted.
std::vector<int> ChosenItems() {
  std::vector<int> items;
  if (menuRun.groupChosen && selectedLast >= 0) {
    // selectedLast is the index of the last marked item, not a count: 2 means three items. The
    // item numbers themselves count from 1.
    for (int i = 0; i <= selectedLast; ++i) items.push_back(selectedItems[static_cast<size_t>(i)]);
  } else {
    items.push_back(selection[MENU_SEARCH]);
  }
  // The marked choice is used up here, so a second call for the same menu run would give only the
  // highlighted item.
  menuRun.groupChosen = 0;
  return items;
}

// Runs the search menu as a list of `count` items; false when the user left.
bool RunSearchList(int field, int count, int width, int typeAhead) {
  MenuState& s = SearchMenu();
  s.itemCount = count;
  s.visibleRows = std::min(count, kValueRows);
  s.width = width > 0 ? -width : 0;
  int& sel = selection[MENU_SEARCH];
  // The highlight of the last visit is kept while it still fits this list; with another field's
  // shorter list it goes back to the first item.
  if (sel < 1 || sel > count) sel = 1;
  windowTitle = FieldName(field);
  helpTopic = kSearchHelpTopic;
  menuRun.typeAhead = typeAhead;
  // Group marking is switched on for this one menu run and off again right after it, since menuRun
  // is shared with the other menus.
  menuRun.groupKeys = 1;
  menuRun.groupChosen = 0;
  RunMainMenu(MENU_SEARCH);
  menuRun.groupKeys = 0;
  // Leaving shows in two ways: a function key changes currentMenu, and Escape sets `escaped` to
  // -1.
  return currentMenu == MENU_SEARCH && menuRun.escaped != -1;
}

// Checks only that the set table and the hit list are not already full, before the user types
// anything. The sets are tested first, so only one message appears when both are full.
bool LimitsBeforeEntry() {
  int key = 0;
  if (setCount >= maxSets) key = ShowSetLimitMessage(maxSets, false);
  else if (hitsUsed >= hitCapacity) key = ShowHitLimitMessage(hitCapacity);
  else return true;
  // The sets menu is the fallback, so it must be set before FollowKey handles the key from the
  // message.
  currentMenu = MENU_SETS;
  FollowKey(key);
  return false;
}

// The picked words of a word list: returns the outcome of their search. A
// word's slot in the word table is padded with blanks; the word alone names
// its set.
TermEntryOutcome PickFromWordList(int field, PostingsSection& section, const WordList& list, bool& left,
                                  std::vector<std::string>& picked) {
  PutWordList(list);
  // Opens the list at the place the typed word would take; RunSearchList falls back to item 1 if
  // that number is out of range.
  selection[MENU_SEARCH] = list.firstAfterPlace;
  left = !RunSearchList(field, static_cast<int>(list.items.size()), 0, -1);
  if (left) return {};
  std::vector<SearchItem> items;
  // Menu items count from 1, while wordEntries and the word slots count from 0, hence item - 1.
  // The marks are indexed by the item number itself, and an item beyond them has mark 0.
  for (int item : ChosenItems())
    items.push_back({wordEntries[static_cast<size_t>(item - 1)], WordLine(item - 1),
                     itemMarks.size() > static_cast<size_t>(item) ? itemMarks[static_cast<size_t>(item)] : 0});
  int key = 0;
  if (!CheckRunLimits(static_cast<int>(items.size()), key)) {
    FollowKey(key);
    // A refused run is reported as left, so that TermEntryScreen returns without recording or
    // finishing a search.
    left = true;
    return {};
  }
  // Filled only once the limits have passed. TermEntryScreen takes a non-empty `picked` as the
  // sign that words were chosen from a list, and records them in place of the typed line.
  picked = {FieldName(field)};
  for (const auto& item : items) picked.push_back(item.text);
  return RunPickedWords(section, field, FieldName(field), items);
}

// The note search of a typed line.
TermEntryOutcome NoteEntry(int field, const std::string& typed) {
  int k = field == dictionary.firstNoteField ? 1 : 2;
  NoteSearchOutcome note = SearchNotes(DatabaseNoteFiles(), k, FieldName(field), typed);
  TermEntryOutcome out;
  if (note.escaped) out.kind = TermEntryOutcome::Kind::Escaped;
  else if (note.unavailable) {
    out.kind = TermEntryOutcome::Kind::Unavailable;
    // A note search has no single failing word, so the whole typed line goes into the title of the
    // next prompt.
    out.unavailableWord = typed;
  } else {
    out.set = note.set;
    out.stopKey = note.stopKey;
    out.kind = note.stopKey ? TermEntryOutcome::Kind::Stopped : TermEntryOutcome::Kind::Done;
  }
  return out;
}

}  // namespace

void InstallSearch() {
  RegisterScreen(MENU_SEARCH, SearchScreen);
  // The whole table is replaced, so the beep must be carried over; without that line its pointer
  // would be null and a stopped run would crash on it. The old value is read before the assignment
  // takes place.
  searchHooks = {.poll = PollKeys,
                 .beep = searchHooks.beep,
                 .setLimitMessage = ShowSetLimitMessage,
                 .hitLimitMessage = ShowHitLimitMessage,
                 .progress = ProgressLine,
                 .noneFound = NoneFound,
                 .banner = Banner,
                 .namePrompt = AskSetName};
  wordListLine = WordLine;
}

void SearchScreen() {
  // With no field chosen yet, the first one of the field menu is taken; that list counts from 1.
  if (currentField < 1 && dictionary.fieldMenuCount() >= 1) currentField = dictionary.fieldMenuFields[1];
  int field = currentField;
  // The screens below detect a function key by currentMenu no longer being MENU_SEARCH, so it has
  // to hold that value first.
  currentMenu = MENU_SEARCH;
  switch (EntryTypeOf(field)) {
    case kEntryValueList:
    case kEntryCodedList: ValueListScreen(field); break;
    case kEntryRange: RangeEntryScreen(field); break;
    case kEntryFreeTerm:
    case kEntryFreeTermToo:
    case kEntryUserNote: TermEntryScreen(field); break;
    default: currentMenu = MENU_FIELD; break;
  }
}

void ValueListScreen(int field) {
  int count = ValueCount(field);
  // A field beyond the end of the dictionary's tables gets width 0 here and type-ahead -1 below,
  // the values a word list uses too.
  int width = static_cast<size_t>(field) < dictionary.listWidth.size() ? dictionary.listWidth[static_cast<size_t>(field)] : 0;
  int typeAhead =
      static_cast<size_t>(field) < dictionary.listTypeAhead.size() ? dictionary.listTypeAhead[static_cast<size_t>(field)] : -1;
  if (!RunSearchList(field, count, width, typeAhead)) return;

  std::vector<SearchItem> items;
  for (int item : ChosenItems())
    items.push_back({item, ValueText(field, item),
                     itemMarks.size() > static_cast<size_t>(item) ? itemMarks[static_cast<size_t>(item)] : 0});
  int key = 0;
  if (!CheckRunLimits(static_cast<int>(items.size()), key)) {
    FollowKey(key);
    return;
  }
  SearchRequest request;
  request.field = field;
  request.fieldName = FieldName(field);
  // The texts for the history are copied before the items are moved into the request, which leaves
  // `items` unusable.
  std::vector<std::string> texts = {request.fieldName};
  for (const auto& item : items) texts.push_back(item.text);
  request.items = std::move(items);
  // Both are read before the run because RunSearch changes setCount, and the history needs the
  // state the search started from.
  const int countBefore = setCount, searchSet = searchSetNumber;
  SearchOutcome out = RunSearch(request);
  // A run stopped by a function key is still recorded, since its sets remain; after Escape
  // RunSearch has rolled them back and there is nothing to record.
  if (!out.escaped) RecordSearch(StepKind::Values, std::move(texts), countBefore, searchSet, static_cast<int>(groupMode));
  FinishSearch(out.escaped, out.stopKey);
}

void TermEntryScreen(int field) {
  bool notes = EntryTypeOf(field) == kEntryUserNote;
  std::string title;
  IndexTermSource source;
  // Each pass is one entry. Blank lines, refused lines and unavailable words come back here; a
  // finished, escaped or abandoned search returns.
  for (;;) {
    MenuState& s = SearchMenu();
    s.width = 0;
    // Empty at first; after an unavailable word it carries that word and the message into the next
    // prompt.
    windowTitle = title;
    helpTopic = kSearchHelpTopic;
    int escaped = 0;
    std::vector<std::string> lines = {std::string(kFreeTermEntryFor), FieldName(field),
                                      std::string(kTermLineWidth, ' ')};
    std::string typed = TrimmedRight(AskText(MENU_SEARCH, lines, 3, 0, kTermLineWidth, escaped, 0, 0));
    if (escaped == -1) {
      if (currentMenu == MENU_SEARCH) currentMenu = MENU_FIELD;
      return;
    }
    if (currentMenu != MENU_SEARCH) return;
    if (typed.find_first_not_of(' ') == std::string::npos) continue;
    if (!LimitsBeforeEntry()) return;

    TermLine line = SplitTermLine(typed, notes);
    if (line.mixedOperators || line.tooManyWords) {
      int key = MessageBoxAnyKey({std::string(line.mixedOperators ? kMixedOperators : kTooManyWords)});
      if (key != 0 && key != kEscape) {
        currentMenu = key;
        return;
      }
      continue;
    }
    ClearWindow(s.topRow + 1, s.leftColumn, s.topRow + 1, s.leftColumn + std::abs(s.width) + 1, palette.normalBg);
    Banner(std::string(kSearchingBanner));

    TermEntryOutcome out;
    PostingsSection section = PostingsSection::OfField(field);
    const int countBefore = setCount, searchSet = searchSetNumber;
    std::vector<std::string> picked;
    if (notes) {
      out = NoteEntry(field, typed);
    } else {
      out = RunTermEntry(source, section, field, FieldName(field), typed, line);
      // The search of a typed line may answer with a word list instead of a set. The pick from it
      // gives a new outcome, which may again be a list.
      while (out.kind == TermEntryOutcome::Kind::ShowList) {
        bool left = false;
        out = PickFromWordList(field, section, out.list, left, picked);
        if (left) return;
      }
    }
    if (out.kind == TermEntryOutcome::Kind::Done || out.kind == TermEntryOutcome::Kind::Stopped) {
      if (!picked.empty()) RecordSearch(StepKind::Words, picked, countBefore, searchSet, static_cast<int>(groupMode));
      else RecordSearch(notes ? StepKind::Note : StepKind::Term, {FieldName(field), typed}, countBefore, searchSet, 0);
    }
    switch (out.kind) {
      // This `continue` belongs to the outer loop, not the switch: the prompt is shown again under
      // the new title.
      case TermEntryOutcome::Kind::Unavailable: title = out.unavailableWord + std::string(kUnavailableTitle); continue;
      case TermEntryOutcome::Kind::Escaped: FinishSearch(true, 0); return;
      default: FinishSearch(false, out.stopKey); return;
    }
  }
}

void RangeEntryScreen(int field) {
  RangeFiles files = RangeFilesOf(field);
  for (;;) {
    MenuState& s = SearchMenu();
    s.width = 0;
    windowTitle.clear();
    helpTopic = kSearchHelpTopic;
    std::string blank(static_cast<size_t>(files.width), ' ');
    // The two empty lines hold the place of the upper prompt and its entry, so the box has its
    // full five lines from the start.
    std::vector<std::string> lines = {FieldName(field), std::string(kLowerPrompt), blank, "", ""};
    int escaped = 0;
    menuRun.digitsOnly = 1;
    std::string lower = TrimmedRight(AskText(MENU_SEARCH, lines, 3, 0, files.width, escaped, 0, 0));
    if (escaped == -1) {
      if (currentMenu == MENU_SEARCH) currentMenu = MENU_FIELD;
      return;
    }
    if (currentMenu != MENU_SEARCH) return;
    if (lower.empty()) continue;
    if (!LimitsBeforeEntry()) return;

    // Saves the screen with the lower value on it. Each way out of the upper prompt must end this
    // with one PopScreen or DropScreen, or the saved screens would pile up.
    PushScreen();
    // Line n of the box stands on row topRow + 1 + n, so the fourth line is on topRow + 5.
    WriteText(kUpperPrompt, s.topRow + 5, s.leftColumn + 1 + HalfUp(s.width - static_cast<int>(kUpperPrompt.size())),
              AttrNormal());
    std::vector<std::string> upperLines = {FieldName(field), std::string(kLowerPrompt), lower,
                                           std::string(kUpperPrompt), blank};
    menuRun.digitsOnly = 1;
    std::string upper = TrimmedRight(AskText(MENU_SEARCH, upperLines, 5, 0, files.width, escaped, 1, 1));
    if (escaped == -1) {
      // Escape at the upper prompt goes back one step only: the screen is restored and the lower
      // value is asked for again.
      PopScreen();
      currentMenu = MENU_SEARCH;
      continue;
    }
    DropScreen();
    if (currentMenu != MENU_SEARCH) return;
    Banner(std::string(kSearchingBanner));
    const int countBefore = setCount, searchSet = searchSetNumber;
    RunRangeSearch(files, RecordCount(), FieldName(field), lower, upper);
    RecordSearch(StepKind::Range, {FieldName(field), lower, upper}, countBefore, searchSet, 0);
    FinishSearch(false, 0);
    return;
  }
}

}  // namespace seeker
