// Keys through the menu driver in a list of 500 items (page keys, the sorted
// type-ahead, single moves) against a plain vector selection model fed the
// same keys, and the cells one highlight move changes against a repaint.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "frame/globals.h"
#include "frame/menudriver.h"
#include "platform/keyboard.h"
#include "ui/menus.h"
#include "ui/screen.h"

namespace seeker {
namespace {

constexpr int kItems = 500;
constexpr int kRows = 10;

std::vector<std::string> SortedItems() {
  static const char* const syllables[] = {"AL", "BE", "CO", "DA", "EM", "FO", "GRA", "HU", "IN", "JO"};
  std::vector<std::string> items;
  for (int i = 0; i < kItems; ++i)
    items.push_back(std::string(syllables[i / 50]) + syllables[(i / 5) % 10] + " WORKS " + std::to_string(i % 5));
  std::sort(items.begin(), items.end());
  return items;
}

// The keys of one run of the list, ending with Enter.
std::vector<Key> KeySequence() {
  std::vector<Key> keys;
  for (int i = 0; i < 6; ++i) keys.push_back(Key::Extended(kScanPgDn));
  for (char c : std::string("GRAFO")) keys.push_back(Key::Character(static_cast<uint8_t>(c)));
  keys.push_back(Key::Character(kBackspace));
  keys.push_back(Key::Character(kBackspace));
  for (char c : std::string("HUJ")) keys.push_back(Key::Character(static_cast<uint8_t>(c)));
  for (int i = 0; i < 4; ++i) keys.push_back(Key::Extended(kScanDown));
  keys.push_back(Key::Extended(kScanEnd));
  for (int i = 0; i < 3; ++i) keys.push_back(Key::Extended(kScanPgUp));
  for (char c : std::string("BEC")) keys.push_back(Key::Character(static_cast<uint8_t>(c)));
  keys.push_back(Key::Extended(kScanHome));
  keys.push_back(Key::Character(kEnter));
  return keys;
}

// Feeds the key sequence to every waiting read, over and over.
class RepeatingKeys : public Backend {
 public:
  explicit RepeatingKeys(std::vector<Key> keys) : keys_(std::move(keys)) {}
  void Fetch(ReadKind kind, Keyboard& keyboard) override {
    if (kind == ReadKind::Interrupt) return;
    keyboard.Push(keys_[next_]);
    next_ = (next_ + 1) % keys_.size();
  }
  void Present() override {}
  uint32_t Ticks() override { return 0; }
  bool HasColours() const override { return true; }
  void Finish(bool) override {}

 private:
  std::vector<Key> keys_;
  size_t next_ = 0;
};

void SetUpList() {
  ResetGlobals();
  ResetScreenStack();
  LoadScheme(1);
  SetMenuItems(SortedItems());
  MenuState& s = menuStates[MENU_SETS];
  s.itemCount = kItems;
  s.visibleRows = kRows;
  s.topRow = 3;
  s.tabColumn = 10;
  s.width = 0;
}

// One run of the key sequence through RunMenu.
void RunMenuOnce() {
  selection[MENU_SETS] = 1;
  MenuRun run;
  run.menu = MENU_SETS;
  run.frameShown = 1;
  run.typeAhead = -1;
  RunMenu(run);
  benchmark::DoNotOptimize(selection[MENU_SETS]);
}

// The peer: the same keys on a vector of texts with an index and a prefix.
struct PlainList {
  std::vector<std::string> items = SortedItems();
  int selected = 0;
  std::string prefix;
  void Apply(Key key) {
    const int n = static_cast<int>(items.size());
    if (key.isExtended()) {
      prefix.clear();
      switch (key.scan()) {
        case kScanDown: selected = std::min(selected + 1, n - 1); break;
        case kScanUp: selected = std::max(selected - 1, 0); break;
        case kScanPgDn: selected = std::min(selected + kRows, n - 1); break;
        case kScanPgUp: selected = std::max(selected - kRows, 0); break;
        case kScanHome: selected = 0; break;
        case kScanEnd: selected = n - 1; break;
        default: break;
      }
      return;
    }
    std::string old = prefix;
    if (key.is(kBackspace)) {
      if (!prefix.empty()) prefix.pop_back();
    } else {
      prefix.push_back(static_cast<char>(key.ch()));
    }
    if (prefix.empty()) return;
    auto it = std::lower_bound(items.begin(), items.end(), prefix);
    if (it != items.end() && it->compare(0, prefix.size(), prefix) == 0) {
      selected = static_cast<int>(it - items.begin());
    } else {
      prefix = old;
    }
  }
  void RunOnce(const std::vector<Key>& keys) {
    selected = 0;
    prefix.clear();
    for (const Key& k : keys) {
      if (k.is(kEnter)) break;
      Apply(k);
    }
    benchmark::DoNotOptimize(selected);
  }
};

void BM_RunMenuKeys(benchmark::State& state) {
  SetUpList();
  const std::vector<Key> keys = KeySequence();
  InstallBackend(std::make_unique<RepeatingKeys>(keys));
  for (auto _ : state) RunMenuOnce();
  state.counters["keys_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations() * keys.size()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RunMenuKeys);

void BM_PlainVectorKeys(benchmark::State& state) {
  PlainList list;
  const std::vector<Key> keys = KeySequence();
  for (auto _ : state) list.RunOnce(keys);
  state.counters["keys_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations() * keys.size()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainVectorKeys);

// Both on the same keys, timed side by side: the driver's cost as a multiple
// of the plain model's (it also draws every change into the text page).
void BM_DriverOverPlainRatio(benchmark::State& state) {
  SetUpList();
  const std::vector<Key> keys = KeySequence();
  InstallBackend(std::make_unique<RepeatingKeys>(keys));
  PlainList list;
  using Clock = std::chrono::steady_clock;
  Clock::duration driver{}, plain{};
  for (auto _ : state) {
    auto t0 = Clock::now();
    RunMenuOnce();
    auto t1 = Clock::now();
    list.RunOnce(keys);
    auto t2 = Clock::now();
    driver += t1 - t0;
    plain += t2 - t1;
  }
  state.counters["driver_over_plain"] =
      static_cast<double>(driver.count()) / static_cast<double>(std::max<Clock::rep>(plain.count(), 1));
}
BENCHMARK(BM_DriverOverPlainRatio);

// Cells changed on the page by one Down inside a page, against the 2000
// cells of a repaint.
void BM_HighlightMoveCells(benchmark::State& state) {
  SetUpList();
  MenuState& s = menuStates[MENU_SETS];
  int width = s.width;
  SizeMenu(width, MENU_SETS, s.itemCount, 0);
  DrawMenuFrame(width, s.visibleRows, MENU_SETS);
  long changed = 0;
  long moves = 0;
  for (auto _ : state) {
    selection[MENU_SETS] = 1;
    int prev = kForceFullDraw;
    DrawMenuItems(MENU_SETS, 0, prev);
    TextPage& page = System().page;
    page.clearChanges();
    MoveSelection(MENU_SETS, Key::Extended(kScanDown), prev);
    for (int r = 1; r <= 25; ++r)
      if (page.rowChanged(r)) changed += page.lastChanged(r) - page.firstChanged(r) + 1;
    ++moves;
  }
  const double perMove = static_cast<double>(changed) / static_cast<double>(std::max(moves, 1L));
  state.counters["cells_per_move"] = perMove;
  state.counters["move_over_repaint"] = perMove / 2000.0;
}
BENCHMARK(BM_HighlightMoveCells);

}  // namespace
}  // namespace seeker

BENCHMARK_MAIN();
