// The work of the Sets menu commands on the set list, without their prompts:
// combining sets with And, Or and Not, deleting a set, removing empty sets,
// deleting all sets, the automatic names of combined sets and the rules for
// the set references (last set created, selected search and output sets).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace seeker {

// The three ways of combining sets, as the operator menu numbers them.
enum class Combination { And = 1, Or = 2, Not = 3 };

// "AND", "OR" or "NOT".
const std::string& OperatorWord(Combination op);

// A set that may take part in a command: 1 <= k <= set count and size(k) > 0.
bool IsLiveSet(int k);

// "COMBINE:" and the operands in the order typed, each further one after a
// blank and the operator word, numbers with their leading blank; a name of
// more than 60 characters becomes its first 57 and "...".
std::string CombineAutomaticName(const std::vector<int>& operands, Combination op);

constexpr int kCancelledNameKeep = 30;
inline constexpr std::string_view kCancelledSuffix = " cancelled - insufficient memory";
inline constexpr std::string_view kCombinePrefix = "COMBINE: ";

struct CombineOutcome {
  int setNumber = 0;       // the new set
  bool cancelled = false;  // the hit list ran full: the set is empty
  std::string name;        // the automatic name, or the cancelled name
};

// Combines the operands (at least two, all live) in the order typed: the first
// merge is S0 op Sm, then each of S1 .. Sm-1 op the result so far. The result
// becomes set number set count + 1. A merge that fills the free part of the
// hit list stops the combination, and a result that leaves no free position
// cancels it: the new set is kept empty and its records are dropped. The
// caller checks the set and hit limits first and writes the set's name.
CombineOutcome CombineSets(const std::vector<int>& operands, Combination op);

// The set references after a change of the set list, with the derived search
// and output set numbers recomputed.
void SetsChanged();

// Delete a Set: set k's records leave the hit list, its size turns negative
// (it keeps its number and name), and every reference to it is let go; the
// last set created falls back to the highest live set below k.
void DeleteSet(int k);

// Remove Empty Sets: every set of size 0 or less is taken out and the later
// sets (with their names) move down; references above a removed set follow.
// Afterwards the last set created is the set count.
void RemoveEmptySets();

// Delete All Sets: no sets, no hits, every reference 0.
void DeleteAllSets();

// A set name as the user typed it, made safe for the set list file: a double
// quote would end the name there, so it is stored as an apostrophe.
std::string CleanTypedName(std::string_view typed);

}  // namespace seeker
