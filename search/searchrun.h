// The search run: a selection of items of one field (list values or index
// terms) turned into sets from their posting lists, limited to the search
// set, with the limits checked first, Escape undoing the whole run, a
// function key keeping what was made, the stop limit, the grouping of the
// item sets, and the finishing step with its "Post Search:" move.
#pragma once

#include <string>
#include <vector>

#include "search/postings.h"

namespace seeker {

struct SearchItem {
  long number = 0;   // value number in the field's list, or term entry number
  std::string text;  // the item's text, used in the set name
  int mark = 0;      // its group mark (0 none, 1 down, 2 up, 3 check)
};

struct SearchRequest {
  int field = 0;
  std::string fieldName;
  std::vector<SearchItem> items;
  bool oneWordEntry = true;  // a value list, or a term entry of one word
  bool wordOfEntry = false;  // one word of a longer term entry: its sets are united, names are not written
  PostingsSection* section = nullptr;
};

struct SearchOutcome {
  int firstSet = 0;      // the first set the run made
  int itemsDone = 0;     // items whose sets exist
  bool escaped = false;  // undone by Escape
  int stopKey = 0;       // the menu of a function key that stopped the run
  bool cutShort = false;
  bool limitStop = false;  // stopped at the stop limit
  long hits = 0;           // hits of the run's result
};

// The group limit G: the larger of 250 and the largest value list.
int GroupLimit();
// The most sets a run may leave at once: 250, or G in mode group only.
int StopLimit();

// The checks before a run over `selected` items; false when a limit message
// was shown and nothing is to be searched. `key` is the menu of a function
// key pressed in the message.
bool CheckRunLimits(int selected, int& key);

// Runs the search (the checks are the caller's).
SearchOutcome RunSearch(const SearchRequest& request);

// The name of a search's set, cut to 60 characters and followed by " (in #n)"
// when a search set is in force; `blank` writes the number with its leading blank.
std::string SearchSetName(std::string name, bool blank = false);

// The union of sets first .. last replacing them as one set numbered first
// (a prefix word's sets). Returns false when the union did not fit.
bool UniteSets(int first, int last);

// Groups the item sets first .. last of a finished run as the group mode
// says, asking for a name. Returns the menu of a function key pressed in the
// name box, or 0.
int GroupItemSets(int first, int last, const std::string& fieldName, bool cutShort, bool limitStop,
                  bool skipNamePrompt = false);

// The grouping after a run of several items; a run stopped by a function key
// groups its complete item sets and keeps the interrupted one apart.
void GroupAfterRun(SearchOutcome& outcome, const std::string& fieldName, int lastSet);

// The finishing step of every search: after Escape the same search screen,
// otherwise the last set created recomputed and the "Post Search:" move (or
// the screen of the function key that stopped the search).
void FinishSearch(bool escaped, int stopKey);

// Set by a search whose "Post Search:" choice shows the set found: the
// output screen then puts out the last set, on the screen, and clears it.
extern bool showSetFound;

// Set-name texts of the search.
inline constexpr std::string_view kInSetOpen = " (in #";
inline constexpr std::string_view kCancelledMemory = " cancelled - insufficient memory";
inline constexpr std::string_view kGroupedSets = "GROUPED SETS:";
inline constexpr std::string_view kGroupedNamed = "GROUPED SETS (OR): ";
inline constexpr std::string_view kNoneFound = "NONE FOUND";

}  // namespace seeker
