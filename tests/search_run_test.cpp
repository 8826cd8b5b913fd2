// The search run over selected items: chunked posting reads, the search-set
// limit, the set names, Escape and function keys, the limits before a run
// and the stop limit, and the finishing step.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <numeric>
#include <random>

#include "database/dictionary.h"
#include "platform/failure.h"
#include "platform/hostcalls.h"
#include "search/postings.h"
#include "search/searchrun.h"
#include "search_fixture.h"

namespace seeker {
namespace {

using testing::Records;

// Runs searches over small postings files in a scratch directory and checks the sets, names and
// flags they leave in the global store. A test writes its lists as a section, wraps that in a
// request and passes it to RunSearch, then reads the results back by set number, which follows the
// order of storing. Store, hooks and menu variables are shared globals, so SetUp clears the store
// and hooks, and the table tests clear them again for each case. SetUp must come before a section
// is written, since it creates the directory and maps drive S: to it.
class SearchRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::FreshStore();
    dir = testing::ScratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  // The section starts at record 2, so 1024 zero bytes come before it; writer and reader must be
  // given the same start record. A second call in one test overwrites the file of the first.
  PostingsSection Section(const std::vector<Records>& lists) {
    return PostingsSection(testing::WritePostings(dir / "POSTINGS", lists, 2), 2, 512);
  }
  // The request holds a plain pointer to the section, so the section must outlive the run; the
  // tests keep it in a local variable for that reason.
  SearchRequest Request(PostingsSection& section, std::vector<SearchItem> items) {
    SearchRequest r;
    r.field = 4;
    r.fieldName = "STATE";
    r.items = std::move(items);
    r.section = &section;
    return r;
  }
  std::filesystem::path dir;
};

// Every other record of 1 .. 40000, and its intersection with a list.
Records EvenRecords(int upTo) {
  // upTo must not pass 65535, because the postings file stores a record number in two bytes.
  Records r;
  for (int i = 2; i <= upTo; i += 2) r.push_back(static_cast<Record>(i));
  return r;
}

// Items count from 1, so item 2 picks the list {2, 4}.
TEST_F(SearchRunTest, OneUnmarkedValueMakesOneNamedSet) {
  auto section = Section({{3, 5, 9}, {2, 4}, {7}});
  SearchOutcome out = RunSearch(Request(section, {{2, "OHIO", 0}}));
  EXPECT_FALSE(out.escaped);
  ASSERT_EQ(setCount, 1);
  EXPECT_EQ(SetRecords(1), (Records{2, 4}));
  EXPECT_EQ(SetNameOf(1), "STATE: OHIO");
}

TEST_F(SearchRunTest, ListsLongerThanOneChunkGiveTheSameSetAsOneRead) {
  // 20000 numbers are two chunks of 32000 bytes at most; a repeat across
  // the join of the chunks is dropped.
  Records longList = EvenRecords(40000);
  Records withRepeat = longList;
  // The first 16000 numbers fill the first chunk and end with 32000; the copy at index 16000 makes
  // the second chunk begin with 32000 as well. Dropping repeats only within a chunk would keep
  // both.
  withRepeat.insert(withRepeat.begin() + 16000, withRepeat[15999]);
  auto section = Section({longList, withRepeat});
  for (long item : {1, 2}) {
    testing::FreshStore();
    SearchOutcome out = RunSearch(Request(section, {{item, "LONG", 0}}));
    EXPECT_FALSE(out.cutShort);
    ASSERT_EQ(setCount, 1);
    EXPECT_EQ(SetRecords(1), longList) << item;
  }
}

// A damaged table: item 1's end is far past the file, values 3 and 4 are a
// single beyond every long and a negative one.
TEST_F(SearchRunTest, ADamagedTableIsKeptInRangeAndItsListEndsAtTheFileEndAsDamaged) {
  std::string dosName = testing::WritePostings(dir / "POSTINGS", {{3, 5, 9}, {2, 4}, {7}}, 2);
  {
    std::fstream file(dir / "POSTINGS", std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(512 * 2 + 4 * 2);
    file << format::EncodeSingleText(1 << 20);
    file << std::string("\xff\xff\x7f\xff", 4) << format::EncodeSingleText(-5);
  }
  PostingsSection section(dosName, 2, 512);
  EXPECT_EQ(section.TableValue(2), 1 << 20);
  EXPECT_EQ(section.TableValue(3), format::kPostingsPerSectionMax);
  EXPECT_EQ(section.TableValue(4), 0);

  // A list that runs past the end of the file is a damaged database, found
  // at the first read that comes up short, not after reading on and on.
  const uint64_t opened = FilesOpened();
  try {
    ReadItemPostings(section, {1, 1 << 20}, nullptr, 1, FreeRoom());
    ADD_FAILURE() << "a list past the end of the file was read without an error";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.error, kErrShortDatabaseFile);
  }
  EXPECT_EQ(FilesOpened() - opened, 1u);
}

TEST_F(SearchRunTest, SearchSetLimitsTheSetAndNamesIt) {
  Records all(30000);
  std::iota(all.begin(), all.end(), 1);
  auto section = Section({all, {5, 6, 7}});
  testing::AddStoredSet({1, 2});
  testing::AddStoredSet({3});
  // 17000 and 29999 lie beyond the first 16000 postings of the full list, so they are found only
  // if the search set is also applied to the second chunk.
  Records third = {4, 6, 100, 17000, 29999};
  testing::AddStoredSet(third);
  searchSetNumber = 3;
  RunSearch(Request(section, {{1, "EVERYWHERE", 0}}));
  RunSearch(Request(section, {{2, "FEW", 0}}));
  EXPECT_EQ(SetRecords(4), third);
  EXPECT_EQ(SetNameOf(4), "STATE: EVERYWHERE (in #3)");
  // The search set stays in force for the second run, so {5, 6, 7} is reduced to 6.
  EXPECT_EQ(SetRecords(5), (Records{6}));
}

// The name is cut to 60 characters before the suffix is added, so the set number survives however
// long the name is.
TEST_F(SearchRunTest, LongNamesAreCutBeforeTheSearchSetNumber) {
  searchSetNumber = 12;
  std::string name = SearchSetName(std::string(70, 'X'));
  EXPECT_EQ(name, std::string(60, 'X') + " (in #12)");
  EXPECT_EQ(SearchSetName("A", true), "A (in # 12)");
}

TEST_F(SearchRunTest, FullHitListCutsTheSetAndMarksIt) {
  // Parentheses give 31990 copies of record 1; braces would give a list of two records. With room
  // for 32000 hits, 10 of the 50 matches still fit.
  testing::AddStoredSet(Records(31990, 1));
  auto section = Section({EvenRecords(100)});
  SearchOutcome out = RunSearch(Request(section, {{1, "MANY", 0}}));
  EXPECT_TRUE(out.cutShort);
  EXPECT_EQ(SetSizeOf(2), 10);
  EXPECT_EQ(SetNameOf(2), "*STATE: MANY");
  EXPECT_EQ(hitsUsed, hitCapacity);
}

// The room left against the hits of one value, with and without a search
// set: a result that fills the room exactly counts as cut short, as one
// that is cut to it.
TEST_F(SearchRunTest, TheRoomLeftDecidesTheCutShortMark) {
  Records list = EvenRecords(40000);  // 20000 numbers, two chunks
  list.insert(list.begin() + 16000, list[15999]);
  auto section = Section({list});
  struct Case {
    int stored;  // hits stored before the search besides the search set
    bool inSet;  // a search set of 1 .. 20000 (10000 of the value's hits)
    int size;
    bool cut;
  };
  // For example, 12000 stored hits plus 20000 found make 32000: nothing is lost, yet the result
  // counts as cut. With the search set, 1999 + 20000 + 10000 leaves one place free and is not cut,
  // while 2000 fills the list.
  const std::vector<Case> cases = {
      {0, false, 20000, false},    {11999, false, 20000, false}, {12000, false, 20000, true},
      {12001, false, 19999, true}, {1999, true, 10000, false},   {2000, true, 10000, true},
      {2001, true, 9999, true},    {11000, true, 1000, true},
  };
  for (const auto& c : cases) {
    testing::FreshStore();
    int sets = 0;
    if (c.inSet) {
      Records first(20000);
      std::iota(first.begin(), first.end(), 1);
      testing::AddStoredSet(first);
      searchSetNumber = ++sets;
    }
    // The filler is stored after the search set, which therefore is set 1. No filler set exists
    // for 0 hits, so the number of the result is derived from the running count.
    if (c.stored > 0) {
      testing::AddStoredSet(Records(static_cast<size_t>(c.stored), 1));
      ++sets;
    }
    SearchOutcome out = RunSearch(Request(section, {{1, "EVEN", 0}}));
    ASSERT_EQ(setCount, sets + 1) << c.stored;
    EXPECT_EQ(SetSizeOf(sets + 1), c.size) << c.stored << " " << c.inSet;
    EXPECT_EQ(out.cutShort, c.cut) << c.stored << " " << c.inSet;
    Records got = SetRecords(sets + 1);
    // A repeated number would still pass is_sorted; adjacent_find shows that the copy at the join
    // of the chunks was dropped.
    EXPECT_TRUE(std::is_sorted(got.begin(), got.end()) && std::adjacent_find(got.begin(), got.end()) == got.end());
    if (!got.empty()) {
      EXPECT_EQ(got.front(), 2);
    }
  }
}

// The third poll answers 27, the Escape key, part way through four values. Set count and hits used
// must return to 1, their values before the run, and the earlier set keeps its name.
TEST_F(SearchRunTest, EscapeUndoesTheWholeRun) {
  auto section = Section({{1}, {2}, {3}, {4}});
  testing::AddStoredSet({9}, "KEPT");
  static int polls;
  // The counter is static so that a lambda without captures can use it. It is set to 0 here
  // because a static keeps its value if the test is repeated in one process.
  polls = 0;
  searchHooks.poll = [] { return ++polls == 3 ? 27 : 0; };
  SearchOutcome out = RunSearch(Request(section, {{1, "A", 1}, {2, "B", 1}, {3, "C", 1}, {4, "D", 1}}));
  EXPECT_TRUE(out.escaped);
  EXPECT_EQ(setCount, 1);
  EXPECT_EQ(hitsUsed, 1);
  EXPECT_EQ(SetNameOf(1), "KEPT");
  FinishSearch(out.escaped, out.stopKey);
  EXPECT_EQ(currentMenu, MENU_SEARCH);
}

// The key arrives at the second poll: both sets made by then stay, the second with a star before
// its name, and the key becomes the next menu.
TEST_F(SearchRunTest, FunctionKeyKeepsTheSetsMadeSoFar) {
  auto section = Section({{1}, {2}, {3}, {4}});
  static int polls;
  polls = 0;
  searchHooks.poll = [] { return ++polls == 2 ? int{MENU_OPTIONS} : 0; };
  SearchOutcome out = RunSearch(Request(section, {{1, "A", 1}, {2, "B", 1}, {3, "C", 1}, {4, "D", 1}}));
  EXPECT_EQ(out.stopKey, MENU_OPTIONS);
  ASSERT_EQ(setCount, 2);
  EXPECT_EQ(SetNameOf(1), "STATE: A");
  EXPECT_EQ(SetNameOf(2), "*STATE: B");
  FinishSearch(out.escaped, out.stopKey);
  EXPECT_EQ(currentMenu, MENU_OPTIONS);
}

TEST_F(SearchRunTest, StopLimitEndsTheRunWithABeep) {
  for (int k = 0; k < 248; ++k) testing::AddStoredSet({});
  auto section = Section({{1}, {2}, {3}});
  int key = 0;
  // The check is asked about one value, which fits, while the request carries three. A and B
  // become sets 249 and 250, and the run itself has to stop before C.
  ASSERT_TRUE(CheckRunLimits(1, key));
  SearchOutcome out = RunSearch(Request(section, {{1, "A", 1}, {2, "B", 1}, {3, "C", 1}}));
  EXPECT_TRUE(out.limitStop);
  EXPECT_EQ(setCount, 250);
  EXPECT_EQ(searchBeeps, 1);
  EXPECT_EQ(SetNameOf(250), "STATE: B");
}

struct LimitCase {
  GroupMode mode;
  int sets;
  int hits;
  int selected;
  bool runs;
  int limitShown;  // 0 none, the limit of the set message, -1 the hit message
};

TEST_F(SearchRunTest, LimitsBeforeARun) {
  // The sets to come are added to those present and may reach 250: 249 + 1 runs, 249 + 2 does not.
  // SetsWithGroup needs one more for the group, so 247 + 2 + 1 runs and 248 + 2 + 1 does not.
  // GroupOnly also depends on the number selected: 240 + 10 runs, 240 + 11 does not.
  const std::vector<LimitCase> cases = {
      {GroupMode::SetsOnly, 249, 0, 2, false, 250},    {GroupMode::SetsOnly, 248, 0, 2, true, 0},
      {GroupMode::SetsOnly, 249, 0, 1, true, 0},       {GroupMode::SetsWithGroup, 247, 0, 2, true, 0},
      {GroupMode::SetsWithGroup, 248, 0, 2, false, 250}, {GroupMode::GroupOnly, 250, 0, 1, false, 250},
      {GroupMode::GroupOnly, 240, 0, 10, true, 0},     {GroupMode::GroupOnly, 240, 0, 11, false, 250},
      {GroupMode::SetsOnly, 1, 32000, 1, false, -1},
  };
  static int shown;
  searchHooks.setLimitMessage = [](int limit, bool) { return shown = limit, 0; };
  searchHooks.hitLimitMessage = [](int) { return shown = -1, 0; };
  dictionary.largestValueList = 0;  // the group limit is then 250
  for (const auto& c : cases) {
    testing::FreshStore();
    // FreshStore resets the hooks, so each pass must install them again after it.
    searchHooks.setLimitMessage = [](int limit, bool) { return shown = limit, 0; };
    searchHooks.hitLimitMessage = [](int) { return shown = -1, 0; };
    shown = 0;
    groupMode = c.mode;
    SetStoreExtent(c.sets, c.hits);
    int key = 0;
    EXPECT_EQ(CheckRunLimits(c.selected, key), c.runs) << c.sets << " sets, " << c.selected << " items";
    EXPECT_EQ(shown, c.limitShown) << c.sets << " sets, " << c.selected << " items";
  }
}

// Display is the choice that depends on the result: with hits it opens the output menu, without
// hits it shows one box and goes to the set list. The twelfth set puts the list on its second
// page, numbered 1.
TEST_F(SearchRunTest, FinishingMovesAsPostSearchSays) {
  BuildSettings();
  struct Case {
    int choice;
    bool hits;
    int menu;
  };
  const std::vector<Case> cases = {{kPostFields, true, MENU_FIELD}, {kPostSearch, true, MENU_SEARCH},
                                   {kPostSets, true, MENU_SETS},    {kPostDisplay, true, MENU_OUTPUT},
                                   {kPostDisplay, false, MENU_SETS}};
  for (const auto& c : cases) {
    testing::FreshStore();
    static int boxes;
    boxes = 0;
    searchHooks.noneFound = [] { return ++boxes, 0; };
    for (int k = 0; k < 11; ++k) testing::AddStoredSet({1});
    testing::AddStoredSet(c.hits ? Records{5} : Records{});
    settings.row(kRowPostSearch).current = c.choice;
    FinishSearch(false, 0);
    EXPECT_EQ(currentMenu, c.menu) << c.choice;
    EXPECT_EQ(boxes, c.choice == kPostDisplay && !c.hits ? 1 : 0) << c.choice;
    EXPECT_EQ(showSetFound, c.choice == kPostDisplay && c.hits) << c.choice;
    showSetFound = false;
    EXPECT_EQ(setListPage, 1);
    // An empty twelfth set is passed over in favour of set 11, the last one with a hit.
    EXPECT_EQ(lastSetCreated, c.hits ? 12 : 11);
  }
}

// The same records through the run as a direct computation over the
// fixture's lists, with and without a search set, for random lists.
TEST_F(SearchRunTest, ResultsMatchAnIndependentComputation) {
  std::mt19937 random(7);
  std::vector<Records> lists(6);
  for (auto& list : lists) {
    // The counter is an int because a 16-bit one would wrap after 65535 and never end the loop.
    for (int r = 1; r <= 65535; ++r)
      if (random() % 5 == 0) list.push_back(static_cast<Record>(r));
  }
  auto section = Section(lists);
  Records searchRecords;
  for (int r = 1; r <= 65535; r += 7) searchRecords.push_back(static_cast<Record>(r));
  int limit = testing::AddStoredSet(searchRecords);
  searchSetNumber = limit;
  // The results pile up in the store: 9363 search records and six results of roughly 1900 each
  // stay well below 32000, so no result is cut.
  for (long t = 1; t <= 6; ++t) {
    RunSearch(Request(section, {{t, "V", 0}}));
    Records expected;
    std::set_intersection(lists[static_cast<size_t>(t - 1)].begin(), lists[static_cast<size_t>(t - 1)].end(),
                          searchRecords.begin(), searchRecords.end(), std::back_inserter(expected));
    EXPECT_EQ(SetRecords(setCount), expected) << t;
  }
}

}  // namespace
}  // namespace seeker
