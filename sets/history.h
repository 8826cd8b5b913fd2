// How each set of the set list was made, kept as the list's history: every
// search, combination, deletion and removal of empty sets in the order they
// were done, in terms that hold from one edition of the directory to the
// next (fields and values by their texts, never by their numbers). Replayed
// in order from an empty list, the history gives the list again: set numbers
// come out as they came then, so combinations and deletions that name sets
// by number still meet the same sets.
//
// A save writes the history to a companion file beside the set list, the
// set list's name with ".HIS" appended (MYSETS.STL.HIS). It is a text file
// of CR LF lines:
//
//   "!@#HIS 1" (the mark and the layout number)            !@#HIS 1
//   the edition stamp of the database it was saved on      3f1c0a9e5b7d2468
//   the hash of the set list file it belongs to            91ab03c4d5e6f708
//   the number of steps                                    4
//   for each step a line: the kind, the sets it made, the
//   search set in force, the mode, a set number and the
//   count of its texts                                     VALUES 1 0 1 0 3
//   then those texts, one a line, and the names of the
//   sets it made, one a line                               COUNTY / ... / "COUNTY: ADAMS"
//
// The kinds and their texts:
//   VALUES  value-list search: the field name, the group name typed (empty
//           when none was), the value texts; the mode is the group mode
//   WORDS   words picked from a word list: as VALUES, with the words
//   TERM    a typed free-term line: the field name and the line
//   NOTE    a note search: the field name and the typed line
//   RANGE   a range search: the field name, the lower and the upper bound
//   NOVALUE the companies of the search set with no value of a value-list
//           field (a row of a count): the field name
//   COMBINE the name typed (empty for the automatic one) and the set
//           numbers in the order typed, separated by blanks; the mode is
//           the operator (1 And, 2 Or, 3 Not)
//   DELETE  the set number deleted
//   REMOVE  Remove Empty Sets
//   LOADED  sets loaded from a set list without a history: their names
//
// The hashes are 64-bit FNV-1a, sixteen lower-case hex digits. A companion
// whose set list hash is not that of the set list beside it, or that has no
// stamp, belongs to no set list and is not used.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace seeker {

struct SetList;

enum class StepKind { Values, Words, Term, Note, Range, Combine, Delete, Remove, Loaded, NoValue };

struct HistoryStep {
  StepKind kind = StepKind::Loaded;
  int made = 0;       // sets the step added to the list
  int searchSet = 0;  // the search set in force (searches)
  int mode = 0;       // the group mode (searches) or the operator (COMBINE)
  int setNumber = 0;  // the set deleted (DELETE)
  std::vector<std::string> texts;
  std::vector<std::string> names;  // the names of the sets made, in order

  bool operator==(const HistoryStep&) const = default;
};

inline constexpr std::string_view kHistoryExtension = ".HIS";

// The history of the list in the store.
extern std::vector<HistoryStep> setHistory;

// A group name typed during the search now running ("" when none was).
extern std::string groupNameTyped;

// Recording, each after the work on the list is done. A search that made no
// set is not recorded; `countBefore` is the set count before it.
void RecordSearch(StepKind kind, std::vector<std::string> texts, int countBefore, int searchSet, int mode);
void RecordCombine(int op, const std::vector<int>& operands, const std::string& typedName, int setNumber);
void RecordDelete(int k);
void RecordRemoveEmpty();
// The history of a list loaded without one: its sets, none to run again.
void RecordLoaded(const SetList& list);
void ClearHistory();

// The stamp of the database a companion was saved on, the hash of its set
// list file, and the steps.
struct HistoryFile {
  std::string stamp;
  std::string setListHash;
  std::vector<HistoryStep> steps;
};

// The companion text of a history.
std::string HistoryText(const HistoryFile& file);

// Writes a companion file through a temporary file renamed into place.
// Disk errors raise the mapped error number.
void WriteHistoryFile(std::string_view dosName, const HistoryFile& file);

enum class HistoryStatus { Absent, Damaged, Read };
// Reads a companion file. Absent when there is none, when it belongs to
// another set list file (its hash is not `setListHash`) or has no stamp;
// Damaged when it cannot be read as a history. Never raises.
HistoryStatus ReadHistoryFile(std::string_view dosName, const std::string& setListHash, HistoryFile& file);

}  // namespace seeker
