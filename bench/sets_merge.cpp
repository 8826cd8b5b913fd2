// Combining two sets of 16000 hits with And, Or and Not, against the standard
// library's set algorithms on the same records in vectors. Each benchmark
// times both in the same iterations and reports ratio = ours / peer. The
// iterations go round several different pairs of sets: the same pair merged
// again and again would let the processor learn every branch of the merge.
#include <benchmark/benchmark.h>

#include "bench/peer.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <random>
#include <vector>

#include "sets/hitstore.h"

namespace seeker {
namespace {

// Two sorted sets are generated once, kept as vectors for the standard algorithms and copied into
// the hit list for MergeSorted. Compare runs one merge operation on the hit list and then the
// matching algorithm on the vectors, with a clock reading between them. The three benchmarks
// differ just in the operation code and the lambda they pass, and these two must mean the same
// thing or the result counts will disagree.
constexpr int kSetHits = 16000;

// Draws until the set holds exactly kSetHits different records in ascending order, which the
// standard set algorithms require. Each time the vector fills up it is sorted and stripped of
// duplicates; if 100 drop out, 15900 remain, and the loop draws 100 more and sorts again.
std::vector<RecordNumber> RandomSet(std::mt19937& rng) {
  std::vector<RecordNumber> v;
  std::uniform_int_distribution<int> pick(1, 65535);
  while (v.size() < kSetHits) {
    v.push_back(static_cast<RecordNumber>(pick(rng)));
    if (v.size() == kSetHits) {
      std::sort(v.begin(), v.end());
      v.erase(std::unique(v.begin(), v.end()), v.end());
    }
  }
  return v;
}

constexpr int kPairs = 16;

struct Sets {
  struct Pair {
    std::vector<RecordNumber> a, b;
  };
  std::vector<Pair> pairs;
  Sets() {
    std::mt19937 rng(42);
    for (int k = 0; k < kPairs; ++k) {
      Pair pair;
      pair.a = RandomSet(rng);
      pair.b = RandomSet(rng);
      pairs.push_back(std::move(pair));
    }
  }
  // Pair k as set A at hit list position 1 and set B after it; the output
  // uses the work area.
  const Pair& Place(size_t k) const {
    const Pair& pair = pairs[k % pairs.size()];
    for (int i = 0; i < kSetHits; ++i) {
      SetHitAt(1 + i, pair.a[static_cast<size_t>(i)]);
      SetHitAt(1 + kSetHits + i, pair.b[static_cast<size_t>(i)]);
    }
    return pair;
  }
};

// The sets are built on the first call and shared by the benchmarks that follow. Compare calls it
// before its loop, which keeps the building out of the times and ensures the hit list is filled
// before a merge.
const Sets& Data() {
  static Sets sets;
  return sets;
}

template <typename Peer>
void Compare(benchmark::State& state, uint16_t operation, Peer peer) {
  const Sets& sets = Data();
  using Clock = std::chrono::steady_clock;
  std::vector<RecordNumber> peerOut;
  peerOut.reserve(2 * kSetHits);
  double ours = 0, theirs = 0;
  size_t round = 0;
  const Sets::Pair* pair = nullptr;
  for (auto _ : state) {
    pair = &sets.Place(round++);
    auto t0 = Clock::now();
    MergeRequest request;
    request.a = HitPosition(1);
    request.aCount = kSetHits;
    request.b = HitPosition(1 + kSetHits);
    request.bCount = kSetHits;
    request.out = {BufferId::WorkArea, 0};
    request.outCount = 32000;
    request.operation = operation;
    MergeSorted(request);
    benchmark::DoNotOptimize(request.outCount);
    auto t1 = Clock::now();
    peerOut.clear();
    peer(pair->a, pair->b, peerOut);
    benchmark::DoNotOptimize(peerOut.data());
    auto t2 = Clock::now();
    double o = std::chrono::duration<double>(t1 - t0).count();
    ours += o;
    theirs += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(o);
  }
  // The records themselves, after the timed runs.
  MergeRequest last;
  last.a = HitPosition(1);
  last.aCount = kSetHits;
  last.b = HitPosition(1 + kSetHits);
  last.bCount = kSetHits;
  last.out = {BufferId::WorkArea, 0};
  last.outCount = 32000;
  last.operation = operation;
  MergeSorted(last);
  bool same = last.outCount == peerOut.size();
  for (size_t i = 0; i < peerOut.size() && same; ++i)
    same = ReadFarWord({BufferId::WorkArea, static_cast<uint32_t>(2 * i)}) == peerOut[i];
  if (!bench::Same(same, "merge " + std::to_string(operation) + ": the records differ from the standard algorithm's"))
    state.SkipWithError("results differ");
  state.counters[bench::kGoal] = 1.0;
  state.counters["peer_us"] = benchmark::Counter(theirs * 1e6 / static_cast<double>(state.iterations()));
  state.counters[bench::kPeerSeconds] = theirs / static_cast<double>(state.iterations());
  state.counters[bench::kDataSize] = 2.0 * kSetHits;
  state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
}

void BM_And(benchmark::State& state) {
  // For a = {1, 3, 5} and b = {3, 5, 9}, And gives {3, 5}, Or gives {1, 3, 5, 9} and Not gives
  // {1}. Not depends on the order of its operands: it keeps what is in a and missing from b.
  Compare(state, kMergeAnd, [](const auto& a, const auto& b, auto& out) {
    std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
  });
}
void BM_Or(benchmark::State& state) {
  Compare(state, kMergeOr, [](const auto& a, const auto& b, auto& out) {
    std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
  });
}
void BM_Not(benchmark::State& state) {
  Compare(state, kMergeNot, [](const auto& a, const auto& b, auto& out) {
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
  });
}

BENCHMARK(BM_And)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Or)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Not)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace seeker

// Runs the benchmarks and prints their rows for the summary table.
int main(int argc, char** argv) { return seeker::bench::RunWithRatios(argc, argv); }
