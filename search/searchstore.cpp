// The search's view of the hit store, over the hit list, the set table and
// the set name file of the sets subsystem. Names of a search's sets are kept
// here until the search writes them, so that the item sets of a group are
// never written before the group is settled.
#include "search/searchstore.h"

#include <algorithm>
#include <exception>
#include <map>

#include "frame/globals.h"
#include "sets/hitstore.h"
#include "sets/setnames.h"

namespace seeker {
namespace {

// Names given but not yet written, by set number.
std::map<int, std::string>& PendingNames() {
  static std::map<int, std::string> names;
  return names;
}

void EnsureTable() {
  if (setTable.entries() < maxSets + 2) setTable.Allocate(0);
}

}  // namespace

int FreeRoom() { return hitCapacity - hitsUsed; }

void PutHits(int position, const Record* records, int n) {
  if (n > 0) WriteFarText(HitPosition(position), std::string_view(reinterpret_cast<const char*>(records), 2 * static_cast<size_t>(n)));
}

void GetHits(int position, Record* records, int n) {
  if (n <= 0) return;
  std::string bytes(2 * static_cast<size_t>(n), '\0');
  ReadFarText(HitPosition(position), bytes);
  std::copy(bytes.begin(), bytes.end(), reinterpret_cast<char*>(records));
}

std::vector<Record> SetRecords(int k) {
  int n = std::max(0, SetSizeOf(k));
  std::vector<Record> out(static_cast<size_t>(n));
  GetHits(SetStartOf(k), out.data(), n);
  return out;
}

int SetStartOf(int k) {
  EnsureTable();
  return k >= 0 && k < setTable.entries() ? setTable.start(k) : hitsUsed + 1;
}

int SetSizeOf(int k) {
  EnsureTable();
  return k >= 0 && k < setTable.entries() ? setTable.size(k) : 0;
}

bool SetTableHasRoom() {
  EnsureTable();
  return setCount + 1 <= setTable.lastUsableSet();
}

int AppendSearchSet(int written) {
  EnsureTable();
  int k = AppendSet(written);
  PendingNames().erase(k);
  return k;
}

void ReplaceSetsFrom(int k, int written) {
  EnsureTable();
  int start = setTable.start(k);
  written = std::clamp(written, 0, hitCapacity - (start - 1));
  setTable.SetSize(k, written);
  SetStoreExtent(k, start - 1 + written);
  PendingNames().erase(k);
}

void RollBackSets(int count, int used) {
  EnsureTable();
  SetStoreExtent(count, used);
  auto& pending = PendingNames();
  pending.erase(pending.upper_bound(count), pending.end());
}

RunRollBack::RunRollBack() : count_(setCount), used_(hitsUsed), exceptions_(std::uncaught_exceptions()) {}

RunRollBack::~RunRollBack() {
  if (std::uncaught_exceptions() > exceptions_) RollBackSets(count_, used_);
}

void NameSet(int k, std::string_view name) { PendingNames()[k] = std::string(name); }

std::string SetNameOf(int k) {
  auto& pending = PendingNames();
  auto it = pending.find(k);
  return it != pending.end() ? it->second : ReadSetName(k);
}

void WriteSearchSetName(int k) {
  auto& pending = PendingNames();
  auto it = pending.find(k);
  if (it == pending.end()) return;
  // A set name file that cannot be written is told once by the set names
  // themselves, which keep the name in memory: the search goes on.
  WriteSetName(k, it->second);
  pending.erase(it);
}

int HighestSetWithHits() { return LastSetWithHits(); }

void ClearSearchStore() {
  EnsureTable();
  ResetHitStore();
  PendingNames().clear();
}

}  // namespace seeker
