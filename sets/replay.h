// Running a set list's history again on the database loaded now: every step
// in order, through the same work as the Sets menu commands and the search
// screens, with no prompts (the names typed then are given again). A step
// that cannot run here (its field or a value is gone, a set it names is
// empty) or that finds nothing still makes its sets, empty and with the
// names they had, so that later set numbers stay what they were.
#pragma once

#include <string>
#include <vector>

#include "sets/history.h"

namespace seeker {

struct SetList;

enum class SetMark { None, NotRun, CutShort };

struct ReplayOutcome {
  std::vector<SetMark> marks;  // set k's mark at [k - 1]
};

// Replaces the set list by the replayed history, which becomes the list's
// history. A failure (a damaged database file) puts the list back as it was
// and raises again.
ReplayOutcome ReplayHistory(const std::vector<HistoryStep>& steps);

// The lines of the list shown after a replay: each set of the list as saved
// with its size then and now ("SET 4  PRODUCTS: STEEL WIRE   812 -> 797"),
// a deleted set's size as "deleted", and the marks of sets that could not
// run or were cut short. At most `width` characters a line.
std::vector<std::string> ReplayLines(const SetList& saved, const SetList& now, const std::vector<SetMark>& marks,
                                     size_t width);

inline constexpr std::string_view kNotRunMark = "  NOT RUN";
inline constexpr std::string_view kCutShortMark = "  CUT SHORT";

}  // namespace seeker
