// Keys through the menu driver in a list of 500 items (page keys, the sorted
// type-ahead, single moves), drawn into the text page, against the curses
// menu library moving through the same 500 items with the same keys and
// drawing them into its window; and the cells one highlight move changes
// against a repaint. Prints the ratio (Seeker's time over the peer's) and a
// row of the summary table.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/peer.h"
#include "frame/globals.h"
#include "frame/menudriver.h"
#include "platform/keyboard.h"
#include "ui/menus.h"
#include "ui/screen.h"

// After the program's headers, without the curses macros.
#define NCURSES_NOMACROS
#include <menu.h>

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

// The peer: a curses menu of the same items in a window of the same rows on
// a terminal whose output is thrown away; every key goes through
// menu_driver, which draws the change into the window, and the window is
// copied to the virtual screen as the driver's page is.
class CursesMenu {
 public:
  CursesMenu() : texts_(SortedItems()) {
    out_ = std::fopen("/dev/null", "w");
    in_ = std::fopen("/dev/null", "r");
    screen_ = newterm("xterm-256color", out_, in_);
    set_term(screen_);
    for (const auto& t : texts_) items_.push_back(new_item(t.c_str(), ""));
    items_.push_back(nullptr);
    menu_ = new_menu(items_.data());
    set_menu_format(menu_, kRows, 1);
    set_menu_mark(menu_, "");
    menu_opts_off(menu_, O_SHOWDESC);
    int rows = 0, cols = 0;
    scale_menu(menu_, &rows, &cols);
    window_ = newwin(rows + 2, cols + 2, 3, 10);
    set_menu_win(menu_, window_);
    set_menu_sub(menu_, derwin(window_, rows, cols, 1, 1));
  }
  ~CursesMenu() {
    free_menu(menu_);
    for (ITEM* item : items_)
      if (item) free_item(item);
    delwin(window_);
    endwin();
    delscreen(screen_);
    std::fclose(out_);
    std::fclose(in_);
  }
  // One run of the keys: the menu shown with its frame, the keys up to Enter,
  // the menu taken down.
  void RunOnce(const std::vector<Key>& keys) {
    set_current_item(menu_, items_[0]);
    box(window_, 0, 0);
    post_menu(menu_);
    wnoutrefresh(window_);
    for (const Key& k : keys) {
      if (k.is(kEnter)) break;
      menu_driver(menu_, Request(k));
      wnoutrefresh(window_);
    }
    benchmark::DoNotOptimize(item_index(current_item(menu_)));
    unpost_menu(menu_);
  }

 private:
  static int Request(Key key) {
    if (key.isExtended()) {
      switch (key.scan()) {
        case kScanDown: return REQ_DOWN_ITEM;
        case kScanUp: return REQ_UP_ITEM;
        case kScanPgDn: return REQ_SCR_DPAGE;
        case kScanPgUp: return REQ_SCR_UPAGE;
        case kScanHome: return REQ_FIRST_ITEM;
        case kScanEnd: return REQ_LAST_ITEM;
        default: return 0;
      }
    }
    if (key.is(kBackspace)) return REQ_BACK_PATTERN;
    return key.ch();
  }
  std::vector<std::string> texts_;
  std::vector<ITEM*> items_;
  std::FILE* out_ = nullptr;
  std::FILE* in_ = nullptr;
  SCREEN* screen_ = nullptr;
  MENU* menu_ = nullptr;
  WINDOW* window_ = nullptr;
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

void BM_CursesMenuKeys(benchmark::State& state) {
  CursesMenu menu;
  const std::vector<Key> keys = KeySequence();
  for (auto _ : state) menu.RunOnce(keys);
  state.counters["keys_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations() * keys.size()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CursesMenuKeys);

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

int main(int argc, char** argv) {
  const std::string size = std::to_string(seeker::kItems) + " items, " +
                           std::to_string(seeker::KeySequence().size()) + " keys";
  return seeker::bench::RunWithRatios(argc, argv, {{"BM_RunMenuKeys", "BM_CursesMenuKeys", "menu keys", size}});
}
