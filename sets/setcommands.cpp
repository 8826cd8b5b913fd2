// The set list commands' work on the hit store and the set references.
#include "sets/setcommands.h"

#include <cstdlib>

#include "frame/globals.h"
#include "frame/mainscreen.h"
#include "options/settings.h"
#include "sets/hitstore.h"
#include "sets/setnames.h"
#include "ui/dialogs.h"

namespace seeker {

namespace {

constexpr size_t kLongestAutomaticName = 60;
constexpr size_t kAutomaticNameKeep = 57;

// The references that name sets by number, in one list for renumbering.
std::array<int*, 4> SetReferences() {
  return {&lastSetCreated, &lastSetDisplayed, &chosenSearchSet, &chosenOutputSet};
}

// One merge of list A (n records at hit position a) with list B into the hit
// list from position `out` up to the hit capacity; returns the records written.
// `full` is set when the output used every free position (an overflow too).
int MergeIntoHitList(int a, int aCount, int b, int bCount, int out, Combination op, bool& full) {
  MergeRequest request;
  request.a = HitPosition(a);
  request.aCount = static_cast<uint16_t>(aCount);
  request.b = HitPosition(b);
  request.bCount = static_cast<uint16_t>(bCount);
  request.out = HitPosition(out);
  const int capacity = hitCapacity - (out - 1);
  request.outCount = static_cast<uint16_t>(capacity);
  request.operation = static_cast<uint16_t>(op);
  MergeSorted(request);
  full = request.operation == 0 || request.outCount >= capacity;
  return request.outCount;
}

}  // namespace

const std::string& OperatorWord(Combination op) { return kOperatorWords.at(static_cast<size_t>(op) - 1); }

bool IsLiveSet(int k) { return k >= 1 && k <= setCount && setTable.size(k) > 0; }

std::string CombineAutomaticName(const std::vector<int>& operands, Combination op) {
  std::string name = "COMBINE:";
  for (size_t i = 0; i < operands.size(); ++i) {
    if (i > 0) name += " " + OperatorWord(op);
    name += NumberText(operands[i]);
  }
  if (name.size() > kLongestAutomaticName) name = name.substr(0, kAutomaticNameKeep) + "...";
  return name;
}

CombineOutcome CombineSets(const std::vector<int>& operands, Combination op) {
  CombineOutcome outcome;
  outcome.name = CombineAutomaticName(operands, op);
  const int usedBefore = hitsUsed;
  const int resultAt = hitsUsed + 1;
  const size_t m = operands.size() - 1;

  // S0 op Sm into the free part of the hit list.
  bool full = false;
  int first = operands[0];
  int last = operands[m];
  int resultCount = MergeIntoHitList(setTable.start(first), setTable.size(first), setTable.start(last),
                                     setTable.size(last), resultAt, op, full);
  // Then Si op the result so far, built after the result and moved down over it.
  for (size_t i = 1; i < m && !full; ++i) {
    int s = operands[i];
    int builtAt = resultAt + resultCount;
    int count = MergeIntoHitList(setTable.start(s), setTable.size(s), resultAt, resultCount, builtAt, op, full);
    if (full) break;
    FarCopy(HitPosition(builtAt), HitPosition(resultAt), 2u * static_cast<uint32_t>(count));
    resultCount = count;
  }

  if (full || usedBefore + resultCount >= hitCapacity) {
    outcome.cancelled = true;
    SetStoreExtent(setCount, usedBefore);
    outcome.setNumber = AppendSet(0);
    cutShort = false;
    outcome.name = outcome.name.substr(0, kCancelledNameKeep) + std::string(kCancelledSuffix);
  } else {
    outcome.setNumber = AppendSet(resultCount);
  }
  return outcome;
}

void SetsChanged() { UpdateSetNumbers(); }

void DeleteSet(int k) {
  const int searchSetBefore = searchSetNumber;
  const int size = setTable.size(k);
  RemoveSetRecords(k);
  setTable.SetSize(k, -size);
  cutShort = false;
  if (lastSetCreated == k) {
    int below = k - 1;
    while (below > 0 && setTable.size(below) <= 0) --below;
    lastSetCreated = below;
  }
  for (int* reference : {&lastSetDisplayed, &chosenSearchSet, &chosenOutputSet}) {
    if (*reference == k) *reference = 0;
  }
  SetsChanged();
  if (searchSetBefore == k) searchSetNumber = 0;
}

void RemoveEmptySets() {
  int k = 1;
  while (k <= setCount) {
    if (setTable.size(k) > 0) {
      ++k;
      continue;
    }
    // A removed set holds no records, so start(k) = start(k + 1): each later
    // set moves down one number and its start, size and name go with it.
    for (int j = k; j < setCount; ++j) {
      setTable.SetSize(j, setTable.size(j + 1));
      setTable.SetStart(j + 1, setTable.start(j + 2));
      WriteSetName(j, ReadSetName(j + 1));
    }
    setTable.SetSize(setCount, 0);
    SetStoreExtent(setCount - 1, hitsUsed);
    for (int* reference : SetReferences()) {
      if (*reference > k) --*reference;
    }
  }
  lastSetCreated = setCount;
  SetsChanged();
}

void DeleteAllSets() {
  ResetHitStore();
  for (int* reference : SetReferences()) *reference = 0;
  setListPage = 0;
  SetsChanged();
  searchSetNumber = 0;
}

std::string CleanTypedName(std::string_view typed) {
  std::string name(typed);
  for (char& c : name) {
    if (c == '"') c = '\'';
  }
  return name;
}

}  // namespace seeker
