// The search's view of the hit store: the record numbers of the hit list by
// position, the sets a search appends, their names, and the rollback of a
// search that is undone. Every search reaches the set table only through
// these operations.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace seeker {

using Record = uint16_t;

// Positions free after the used count.
int FreeRoom();
// Copies n records into the hit list from position p (from 1) on.
void PutHits(int position, const Record* records, int n);
// Copies n records of the hit list from position p on.
void GetHits(int position, Record* records, int n);
// The records of set k.
std::vector<Record> SetRecords(int k);
int SetStartOf(int k);
int SetSizeOf(int k);

// Whether the set table has an entry for one more set.
bool SetTableHasRoom();
// Makes the `written` records at the free positions the next set
// (setCount + 1) and returns its number.
int AppendSearchSet(int written);
// Replaces every set from k on by one set k of `written` records starting
// where set k started (the records are already there).
void ReplaceSetsFrom(int k, int written);
// Takes the set list and the used count back to a state remembered earlier.
void RollBackSets(int count, int used);

// Set names: kept for the set list panel and written to the set name file.
void NameSet(int k, std::string_view name);
std::string SetNameOf(int k);
void WriteSearchSetName(int k);
// Undoes the sets of a search that a failure leaves unfinished: made at the
// start of a run, it rolls the set list back to where it was when the run
// is left by an exception, and does nothing when the run returns.
class RunRollBack {
 public:
  RunRollBack();
  ~RunRollBack();
  RunRollBack(const RunRollBack&) = delete;
  RunRollBack& operator=(const RunRollBack&) = delete;

 private:
  int count_;
  int used_;
  int exceptions_;
};

// The highest set with at least one hit, 0 when none.
int HighestSetWithHits();

// Back to no sets and no hits (start-up and tests).
void ClearSearchStore();

}  // namespace seeker
