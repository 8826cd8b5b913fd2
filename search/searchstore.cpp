// The search's view of the hit store, kept over the hit list buffer and the
// shared set count and used count.
#include "search/searchstore.h"

#include <algorithm>
#include <cstring>

#include "frame/globals.h"
#include "sets/workmem.h"

namespace seeker {
namespace {

// start(k) and size(k) of sets 0 .. table size; set k's name.
std::vector<int> starts(2, 1);
std::vector<int> sizes(2, 0);
std::vector<std::string> names(2);

void Reserve(int k) {
  auto need = static_cast<size_t>(k + 2);
  if (starts.size() < need) {
    starts.resize(need, 1);
    sizes.resize(need, 0);
    names.resize(need);
  }
}

uint8_t* HitBytes(int position) { return Work().hitList.data() + 2 * (position - 1); }

}  // namespace

int FreeRoom() { return hitCapacity - hitsUsed; }

void PutHits(int position, const Record* records, int n) {
  if (n > 0) std::memmove(HitBytes(position), records, 2 * static_cast<size_t>(n));
}

void GetHits(int position, Record* records, int n) {
  if (n > 0) std::memmove(records, HitBytes(position), 2 * static_cast<size_t>(n));
}

std::vector<Record> SetRecords(int k) {
  int n = std::max(0, SetSizeOf(k));
  std::vector<Record> out(static_cast<size_t>(n));
  GetHits(SetStartOf(k), out.data(), n);
  return out;
}

int SetStartOf(int k) {
  Reserve(k);
  return starts[static_cast<size_t>(k)];
}

int SetSizeOf(int k) {
  Reserve(k);
  return sizes[static_cast<size_t>(k)];
}

int AppendSearchSet(int written) {
  int k = setCount + 1;
  Reserve(k);
  written = std::clamp(written, 0, FreeRoom());
  starts[static_cast<size_t>(k)] = hitsUsed + 1;
  sizes[static_cast<size_t>(k)] = written;
  starts[static_cast<size_t>(k + 1)] = hitsUsed + 1 + written;
  names[static_cast<size_t>(k)].clear();
  hitsUsed += written;
  setCount = k;
  return k;
}

void ReplaceSetsFrom(int k, int written) {
  Reserve(k);
  int start = starts[static_cast<size_t>(k)];
  written = std::clamp(written, 0, hitCapacity - (start - 1));
  sizes[static_cast<size_t>(k)] = written;
  starts[static_cast<size_t>(k + 1)] = start + written;
  names[static_cast<size_t>(k)].clear();
  hitsUsed = start - 1 + written;
  setCount = k;
}

void RollBackSets(int count, int used) {
  setCount = count;
  hitsUsed = used;
  Reserve(count);
  starts[static_cast<size_t>(count + 1)] = used + 1;
}

void NameSet(int k, std::string_view name) {
  Reserve(k);
  names[static_cast<size_t>(k)] = std::string(name);
}

std::string SetNameOf(int k) {
  Reserve(k);
  return names[static_cast<size_t>(k)];
}

void WriteSearchSetName(int) {}

int HighestSetWithHits() {
  for (int k = setCount; k >= 1; --k)
    if (SetSizeOf(k) > 0) return k;
  return 0;
}

void ClearSearchStore() {
  setCount = 0;
  hitsUsed = 0;
  starts.assign(2, 1);
  sizes.assign(2, 0);
  names.assign(2, std::string());
}

}  // namespace seeker
