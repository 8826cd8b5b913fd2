// The output order: the order question of an output run and the sort of a
// set through the output-order key files into an order list of set
// positions in the work area. A set itself is never reordered.
#pragma once

#include <cstdint>
#include <string_view>

#include "sets/hitstore.h"
#include "ui/dialogs.h"

namespace seeker {

// The orders, as the "Output Order:" choices number them; 1 is the stored
// order, 3 is descending.
enum OrderChoice : int {
  kOrderZipCode = 1,
  kOrderCompanyAlpha = 2,
  kOrderEmployees = 3,
  kOrderPrimarySic = 4,
  kOrderCity = 5,
  kOrderCounty = 6,
};
constexpr int kOrderCount = 6;
// Only sets of 2 to this many records are sorted.
constexpr int kMostSortable = 16000;
// Keys of one block of a key file.
constexpr int kKeysPerBlock = 16000;

// Whether a set of n records is ever sorted (and the order question asked).
constexpr bool Sortable(int n) { return n > 1 && n <= kMostSortable; }

// The order question: a menu of "<verb>by <order>" for the six orders; the
// value taken is the order chosen.
DialogAnswer AskOrder(std::string_view verb);

// Builds the order list of set k for `order`: the " ESCAPE cancels rank "
// box, the keys gathered block by block, sorted with their set positions,
// reversed for the descending order. Returns the order used: `order` when
// the list was built, 1 when the user cancelled, when the order is 1 or when
// the set is not sortable.
int SortSet(int set, int order);

// The order list entry j (from 0): a set position from 1.
int OrderListEntry(int j);
// The record at output position j (from 0) of set k, in the stored order or
// through the order list.
RecordNumber RecordAtOutput(int set, int j, bool sorted);

// The key-file block reads of the last SortSet, for tests: how many, and the
// block numbers of the first eight (a sort reads at most five).
struct SortReadLog {
  int reads = 0;
  int blocks[8] = {};
};
extern SortReadLog sortReadLog;

}  // namespace seeker
