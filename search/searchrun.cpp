// The search run over a selection of items, and the finishing step shared by
// every kind of search.
#include "platform/filescope.h"
#include "search/searchrun.h"

#include <algorithm>
#include <array>

#include "database/dictionary.h"
#include "frame/globals.h"
#include "frame/mainscreen.h"
#include "options/settings.h"
#include "search/searchhooks.h"
#include "search/searchstore.h"
#include "sets/history.h"
#include "sets/hitstore.h"
#include "ui/dialogs.h"

namespace seeker {
namespace {

// Turns chosen items into sets, the hits of each new set written behind those already used, then
// unites or groups the sets and picks the next screen. A caller goes through CheckRunLimits,
// RunSearch and FinishSearch in that order. RunSearch passes the sets of a prefix word to
// UniteSets and a run of several items to GroupAfterRun, which leads on to GroupItemSets; both
// ways merge the records with UnionOf. All steps share the set table, the set count and the count
// of used hits, so hits are put in place before the set that owns them is appended.
constexpr size_t kNameKeep = 60;

// A set number as a set name writes it, with its leading blank.
std::string BlankNumber(int n) {
  std::string text(1, ' ');
  text += std::to_string(n);
  return text;
}

}  // namespace

// A grouped run holds one set per item until the merge, so the limit follows the largest list:
// with maxSets at 250 and a list of 400 values, all 400 can be searched when no set exists yet.
int GroupLimit() { return std::max(maxSets, dictionary.largestValueList); }

int StopLimit() { return groupMode == GroupMode::GroupOnly ? GroupLimit() : maxSets; }

bool CheckRunLimits(int selected, int& key) {
  key = 0;
  // The run ends with n + setCount + 1 sets. With 240 sets and a maxSets of 250, ten items pass in
  // SetsOnly (249 < 250) and eleven do not; SetsWithGroup keeps one more place for the group set,
  // so there nine is the most.
  int n = selected - 1;
  bool tooMany = setCount >= maxSets || (groupMode == GroupMode::SetsOnly && n + setCount >= maxSets) ||
                 (groupMode == GroupMode::SetsWithGroup && n + setCount >= maxSets - 1);
  if (tooMany) {
    key = searchHooks.setLimitMessage(maxSets, false);
    return false;
  }
  if (hitsUsed >= hitCapacity) {
    key = searchHooks.hitLimitMessage(hitCapacity);
    return false;
  }
  // Tested apart from the first check because the item sets of this mode shrink to one set after
  // the run and may exceed maxSets for a while.
  if (groupMode == GroupMode::GroupOnly && n + setCount >= GroupLimit()) {
    key = searchHooks.setLimitMessage(GroupLimit(), true);
    return false;
  }
  return true;
}

// Without a search set the name comes back uncut. With search set 3, "YEAR: 1990" becomes "YEAR:
// 1990 (in #3)", or "(in # 3)" with blank; the 60 characters do not include this ending.
std::string SearchSetName(std::string name, bool blank) {
  if (searchSetNumber <= 0) return name;
  if (name.size() > kNameKeep) name.resize(kNameKeep);
  return name + std::string(kInSetOpen) + (blank ? " " : "") + std::to_string(searchSetNumber) + ")";
}

SearchOutcome RunSearch(const SearchRequest& request) {
  FileScope scope;  // the run reads each database file through one handle
  RunRollBack rollBack;  // a damaged database file leaves no part of the run behind
  SearchOutcome out;
  int countBefore = setCount;
  int usedBefore = hitsUsed;
  out.firstSet = setCount + 1;
  cutShort = false;
  searchHooks.banner(std::string(kSearchingBanner));

  PostingsSection fieldSection = request.section ? *request.section : PostingsSection::OfField(request.field);
  PostingsSection& section = request.section ? *request.section : fieldSection;
  section.Header();
  std::vector<PostingRange> ranges;
  ranges.reserve(request.items.size());
  for (const auto& item : request.items) ranges.push_back({section.TableValue(item.number), section.TableValue(item.number + 1)});

  SearchSetPlace searchSet;
  bool limited = searchSetNumber > 0;
  if (limited) searchSet = {SetStartOf(searchSetNumber), SetSizeOf(searchSetNumber)};

  int count = static_cast<int>(request.items.size());
  bool several = count > 1;
  bool groupOnly = groupMode == GroupMode::GroupOnly;
  bool deferNames = request.wordOfEntry || (groupOnly && several);
  for (int i = 0; i < count; ++i) {
    const SearchItem& item = request.items[static_cast<size_t>(i)];
    // A prefix word of many matches may outgrow the set table: the item sets
    // made so far are united into one to make room.
    if (request.wordOfEntry && !SetTableHasRoom() && setCount > out.firstSet) UniteSets(out.firstSet, setCount);
    if (several && request.oneWordEntry) searchHooks.progress(i, item.mark, item.text);

    ItemRead read = ReadItemPostings(section, ranges[static_cast<size_t>(i)], limited ? &searchSet : nullptr,
                                     hitsUsed + 1, FreeRoom());
    if (read.cutShort) out.cutShort = true;
    if (read.stopKey == kEscape) {
      RollBackSets(countBefore, usedBefore);
      out.escaped = true;
      out.itemsDone = 0;
      return out;
    }
    int k = AppendSearchSet(read.written);
    out.itemsDone = i + 1;
    std::string name = SearchSetName(request.fieldName + ": " + item.text);

    bool last = i + 1 == count;
    if (request.oneWordEntry && !last && setCount >= StopLimit()) {
      out.limitStop = true;
      searchHooks.beep();
    }
    if (read.cutShort || read.stopKey != 0) {
      name = "*" + name;
      out.stopKey = read.stopKey;
    }
    NameSet(k, name);
    if (!deferNames) WriteSearchSetName(k);
    if (out.limitStop || read.cutShort || read.stopKey != 0) break;
  }

  int lastSet = out.firstSet + out.itemsDone - 1;
  if (request.wordOfEntry) {
    if (setCount > out.firstSet && !UniteSets(out.firstSet, setCount)) out.cutShort = true;
  } else if (several && groupMode != GroupMode::SetsOnly && out.itemsDone > 0) {
    GroupAfterRun(out, request.fieldName, lastSet);
  }
  out.hits = hitsUsed - usedBefore;
  cutShort = out.cutShort;
  return out;
}

namespace {

constexpr std::string_view kCancelledGroup = "GROUPED SETS:  cancelled - insufficient memory";

// The records of sets first .. last, ascending and without repeats. The
// sets lie one after another in the hit list; their union is gathered in a
// bitmap of all record numbers, which gives it sorted without a sort. This
// gives what a copy to the work area, SortRecords and UniqueCopy give, at
// about a third of their time for a prefix word of many matches.
std::vector<Record> UnionOf(int first, int last) {
  int begin = SetStartOf(first);
  // The start of the set after last marks the end of the stretch, also when last is the newest
  // set.
  int end = SetStartOf(last + 1);
  std::vector<Record> records(static_cast<size_t>(std::max(0, end - begin)));
  GetHits(begin, records.data(), static_cast<int>(records.size()));
  std::array<uint64_t, 65536 / 64> seen{};
  // Record 130 sets bit 2 of word 2, since 130 = 2 * 64 + 2; a repeat sets the same bit again.
  for (Record r : records) seen[r >> 6] |= uint64_t{1} << (r & 63);
  // The result can overwrite the input because the bitmap already holds everything and there are
  // never more distinct records than were read. Clearing the lowest set bit each time yields them
  // in ascending order.
  size_t n = 0;
  for (size_t w = 0; w < seen.size(); ++w)
    for (uint64_t bits = seen[w]; bits != 0; bits &= bits - 1)
      records[n++] = static_cast<Record>(w * 64 + static_cast<size_t>(__builtin_ctzll(bits)));
  records.resize(n);
  return records;
}

// Makes the group set empty (its records leave the hit list).
void EmptyGroupSet(int groupSet) {
  if (groupMode == GroupMode::GroupOnly) {
    ReplaceSetsFrom(groupSet, 0);
  } else {
    // Going back to the set before and the last hit ahead of this one lets the empty set take the
    // same number again.
    RollBackSets(groupSet - 1, SetStartOf(groupSet) - 1);
    AppendSearchSet(0);
  }
}

std::string AskGroupName(const std::string& prepared, int& key) {
  bool groupOnly = groupMode == GroupMode::GroupOnly;
  for (;;) {
    NameAnswer answer = searchHooks.namePrompt();
    if (answer.escaped == -1) return prepared;
    if (answer.key != 0) {
      key = answer.key;
      if (!groupOnly) return prepared;
      continue;  // a name is required: the box is shown again
    }
    if (answer.text.empty()) {
      if (groupOnly) continue;
      return prepared;
    }
    groupNameTyped = answer.text;  // kept with the search in the set list's history
    return SearchSetName(std::string(kGroupedNamed) + answer.text);
  }
}

}  // namespace

void GroupAfterRun(SearchOutcome& out, const std::string& fieldName, int lastSet) {
  bool interrupted = out.stopKey != 0;
  if (!interrupted) {
    int key = GroupItemSets(out.firstSet, lastSet, fieldName, out.cutShort, out.limitStop);
    if (key != 0) out.stopKey = key;
    return;
  }
  // A function key stopped the run: the complete item sets are grouped and
  // the interrupted one, whose hits are incomplete, is left out and kept.
  int complete = out.itemsDone - 1;
  // One complete set needs no group. In GroupOnly the names were held back during the run, so they
  // are written here.
  if (complete < 2) {
    if (groupMode == GroupMode::GroupOnly)
      for (int k = out.firstSet; k <= lastSet; ++k) WriteSearchSetName(k);
    return;
  }
  if (groupMode == GroupMode::SetsWithGroup) {
    GroupItemSets(out.firstSet, lastSet - 1, fieldName, false, false, true);
    return;
  }
  // The interrupted set must leave the table first, because GroupOnly replaces everything from
  // firstSet on. With sets 5, 6 and 7, and 7 interrupted, 5 and 6 become group 5 and the saved
  // records return as set 6 under their old name.
  std::vector<Record> kept = SetRecords(lastSet);
  std::string keptName = SetNameOf(lastSet);
  RollBackSets(lastSet - 1, SetStartOf(lastSet) - 1);
  GroupItemSets(out.firstSet, lastSet - 1, fieldName, false, false, true);
  PutHits(hitsUsed + 1, kept.data(), static_cast<int>(kept.size()));
  int k = AppendSearchSet(static_cast<int>(kept.size()));
  NameSet(k, keptName);
  WriteSearchSetName(k);
}

// last must be the newest set, as the replacement drops all sets from first on. The union fits in
// the old place: sets of 5 and 4 hits sharing 2 leave 7 hits.
bool UniteSets(int first, int last) {
  std::vector<Record> records = UnionOf(first, last);
  int begin = SetStartOf(first);
  PutHits(begin, records.data(), static_cast<int>(records.size()));
  ReplaceSetsFrom(first, static_cast<int>(records.size()));
  return true;
}

int GroupItemSets(int first, int last, const std::string& fieldName, bool cutShort, bool limitStop,
                  bool skipNamePrompt) {
  bool groupOnly = groupMode == GroupMode::GroupOnly;
  // Gives for example "GROUPED SETS: YEAR" in GroupOnly, and "GROUPED SETS: 5 to 7 (OR)"
  // otherwise.
  std::string prepared = groupOnly ? std::string(kGroupedSets) + " " + fieldName
                                   : std::string(kGroupedSets) + BlankNumber(first) + " to" + BlankNumber(last) +
                                         " (OR)";
  searchHooks.banner(std::string(kCombiningBanner));

  bool cancel = false;
  int groupSet = groupOnly ? first : last + 1;
  int begin = SetStartOf(first);
  int end = SetStartOf(last + 1);
  if (groupOnly && cutShort) {
    ReplaceSetsFrom(first, 0);
    cancel = true;
  } else if (end == begin) {
    // Items without hits give an empty group that is not cancelled, so a name is still asked for.
    if (groupOnly) ReplaceSetsFrom(first, 0); else AppendSearchSet(0);
  } else if (end - 1 >= hitCapacity) {
    if (groupOnly) ReplaceSetsFrom(first, 0); else AppendSearchSet(0);
    cancel = true;
  } else {
    std::vector<Record> records = UnionOf(first, last);
    int n = static_cast<int>(records.size());
    if (groupOnly) {
      // No test for room is needed here, since the union overwrites the hits of its own item sets.
      PutHits(begin, records.data(), n);
      ReplaceSetsFrom(first, n);
    } else if (n >= FreeRoom()) {
      AppendSearchSet(0);
      cancel = true;
    } else {
      PutHits(hitsUsed + 1, records.data(), n);
      AppendSearchSet(n);
    }
  }
  if (!cancel && (limitStop || cutShort || setCount >= StopLimit())) cancel = true;

  int key = 0;
  std::string name;
  if (cancel) {
    // A cancelled group keeps its set number, with no hits and the cancel text as its name.
    EmptyGroupSet(groupSet);
    name = std::string(kCancelledGroup);
  } else {
    name = skipNamePrompt ? prepared : AskGroupName(prepared, key);
  }
  NameSet(groupSet, name);
  WriteSearchSetName(groupSet);
  return key;
}

bool showSetFound = false;

void FinishSearch(bool escaped, int stopKey) {
  // The run has already rolled its sets back, so the set numbers need no update.
  if (escaped) {
    currentMenu = MENU_SEARCH;
    return;
  }
  lastSetCreated = HighestSetWithHits();
  UpdateSetNumbers();
  setListPage = SetPageOf(setCount);
  if (stopKey != 0) {
    currentMenu = stopKey;
    return;
  }
  switch (settings.postSearch()) {
    case kPostDisplay: {
      // Looks at the newest set alone: if it is empty the box appears, even when earlier sets of
      // the run have hits.
      if (SetSizeOf(setCount) > 0) {
        showSetFound = true;
        currentMenu = MENU_OUTPUT;
        break;
      }
      int key = searchHooks.noneFound();
      currentMenu = (key != 0 && key != kEscape) ? key : MENU_SETS;
      break;
    }
    case kPostFields: currentMenu = MENU_FIELD; break;
    case kPostSearch: currentMenu = MENU_SEARCH; break;
    default: currentMenu = MENU_SETS; break;
  }
}

}  // namespace seeker
