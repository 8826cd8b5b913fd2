// Grouping the item sets of a run over several values: the three group
// modes, the prepared and typed names, the cancelled group, and a run that
// a function key stopped.
#include <gtest/gtest.h>

#include <deque>

#include "search/searchrun.h"
#include "search_fixture.h"
#include "sets/hitstore.h"

namespace seeker {
namespace {

using testing::Records;

// Answers of the name box, taken in turn; an Escape when they run out.
std::deque<NameAnswer> answers;
// Counts every call of the name box, also those made after the answers have run out. It is shared
// by all tests, so it must be zeroed before a run whose prompts are checked.
int prompts = 0;
// The Escape returned for an empty queue matters in mode group only, where an empty answer asks
// again: a test that gives too few answers ends with the prepared name instead of looping.
NameAnswer NextAnswer() {
  ++prompts;
  if (answers.empty()) return NameAnswer{"", -1, 0};
  NameAnswer a = answers.front();
  answers.pop_front();
  return a;
}

class GroupSearchTest : public ::testing::Test {
 protected:
  // The store is emptied before the hook is set, an order the tests that call FreshStore again
  // repeat. Values 1 to 3 overlap on purpose (4 is in the first two lists, 9 in the first and
  // third), so a union that keeps repeats shows up; values 4 and 5 have no postings.
  void SetUp() override {
    testing::FreshStore();
    searchHooks.namePrompt = NextAnswer;
    answers.clear();
    prompts = 0;
    dir = testing::ScratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    section = std::make_unique<PostingsSection>(
        testing::WritePostings(dir / "POSTINGS", {{1, 4, 9}, {2, 4}, {9, 12}, {}, {}}, 1), 1, 512);
  }
  // Item names are built from the value, so value 3 gives "V3" and its set is called "COUNTY: V3".
  // The request only borrows the section, which the fixture owns.
  SearchOutcome Run(std::vector<long> values) {
    SearchRequest r;
    r.field = 1;
    r.fieldName = "COUNTY";
    for (long v : values) r.items.push_back({v, std::string(1, 'V').append(std::to_string(v)), 1});
    r.section = section.get();
    return RunSearch(r);
  }
  // Uses up set numbers without using up hits, so a test can shift the numbering or come near the
  // set limit on its own.
  void AddEmptySets(int n) {
    for (int k = 0; k < n; ++k) testing::AddStoredSet({}, "OLD");
  }
  std::filesystem::path dir;
  std::unique_ptr<PostingsSection> section;
};

TEST_F(GroupSearchTest, SetsOnlyKeepsOneSetPerValueAndAsksNoName) {
  groupMode = GroupMode::SetsOnly;
  Run({1, 2, 3});
  ASSERT_EQ(setCount, 3);
  EXPECT_EQ(SetRecords(2), (Records{2, 4}));
  EXPECT_EQ(SetNameOf(3), "COUNTY: V3");
  EXPECT_EQ(prompts, 0);
}

// Six old sets put the three values at 7 to 9 and their union at 10, so the prepared name must use
// real set numbers, not 1 to 3. No answers are queued, so any prompt gets an Escape.
TEST_F(GroupSearchTest, SetsWithGroupAddsTheUnionWithThePreparedName) {
  groupMode = GroupMode::SetsWithGroup;
  AddEmptySets(6);
  Run({1, 2, 3});
  ASSERT_EQ(setCount, 10);
  EXPECT_EQ(SetRecords(10), (Records{1, 2, 4, 9, 12}));
  EXPECT_EQ(SetNameOf(10), "GROUPED SETS: 7 to 9 (OR)");
  EXPECT_EQ(SetNameOf(7), "COUNTY: V1");
}

// In mode group only the union replaces the value sets and one set is left; with the sets kept
// there are three. An Escape still makes the group, under the prepared name.
TEST_F(GroupSearchTest, TypedNamesAndEmptyAnswers) {
  struct Case {
    GroupMode mode;
    std::vector<NameAnswer> given;
    int prompts;
    std::string name;
  };
  const std::vector<Case> cases = {
      {GroupMode::SetsWithGroup, {{"MINE", 0, 0}}, 1, "GROUPED SETS (OR): MINE"},
      {GroupMode::SetsWithGroup, {{"", 0, 0}}, 1, "GROUPED SETS: 1 to 2 (OR)"},
      {GroupMode::SetsWithGroup, {{"", 0, MENU_OPTIONS}}, 1, "GROUPED SETS: 1 to 2 (OR)"},
      // A name is required in mode group only: empty answers ask again.
      {GroupMode::GroupOnly, {{"", 0, 0}, {"", 0, 0}, {"OURS", 0, 0}}, 3, "GROUPED SETS (OR): OURS"},
      {GroupMode::GroupOnly, {{"", 0, 0}, {"", -1, 0}}, 2, "GROUPED SETS: COUNTY"},
      {GroupMode::GroupOnly, {{"", 0, MENU_SETS}, {"X", 0, 0}}, 2, "GROUPED SETS (OR): X"},
  };
  for (const auto& c : cases) {
    testing::FreshStore();
    searchHooks.namePrompt = NextAnswer;
    answers.assign(c.given.begin(), c.given.end());
    prompts = 0;
    groupMode = c.mode;
    SearchOutcome out = Run({1, 2});
    EXPECT_EQ(prompts, c.prompts) << c.name;
    EXPECT_EQ(SetNameOf(setCount), c.name);
    EXPECT_EQ(SetRecords(setCount), (Records{1, 2, 4, 9})) << c.name;
    EXPECT_EQ(setCount, c.mode == GroupMode::GroupOnly ? 1 : 3);
    // A key given with any answer must come out as the stop key, even when a later answer without
    // a key supplies the name, as in the last case.
    bool keyGiven = std::any_of(c.given.begin(), c.given.end(), [](auto& a) { return a.key != 0; });
    EXPECT_EQ(out.stopKey != 0, keyGiven) << c.name;
  }
}

// The limits check lets two values through at 247 sets, and they become 248 and 249. The group
// then gets number 250, but stays empty and asks for no name.
TEST_F(GroupSearchTest, TheTwoHundredFiftiethSetCancelsTheGroup) {
  groupMode = GroupMode::SetsWithGroup;
  AddEmptySets(247);
  int key = 0;
  ASSERT_TRUE(CheckRunLimits(2, key));
  Run({1, 2});
  ASSERT_EQ(setCount, 250);
  EXPECT_EQ(SetSizeOf(248), 3);
  EXPECT_EQ(SetSizeOf(249), 2);
  EXPECT_EQ(SetSizeOf(250), 0);
  EXPECT_EQ(SetNameOf(250), "GROUPED SETS:  cancelled - insufficient memory");
  EXPECT_EQ(prompts, 0);
}

TEST_F(GroupSearchTest, AFullHitListCancelsTheGroup) {
  // Parentheses make 31996 copies of record 1; braces would make a list of two records. The two
  // values add 3 and 2 hits, 32001 in all, which is more than the run can store.
  testing::AddStoredSet(Records(31996, 1));
  groupMode = GroupMode::GroupOnly;
  SearchOutcome out = Run({1, 2});
  EXPECT_TRUE(out.cutShort);
  ASSERT_EQ(setCount, 2);
  EXPECT_EQ(SetSizeOf(2), 0);
  EXPECT_EQ(SetNameOf(2), "GROUPED SETS:  cancelled - insufficient memory");
}

// An empty union is not a cancelled one: the name is still asked for and used.
TEST_F(GroupSearchTest, ValuesWithoutHitsGroupIntoOneEmptySet) {
  groupMode = GroupMode::GroupOnly;
  answers = {{"NONE", 0, 0}};
  Run({4, 5});
  ASSERT_EQ(setCount, 1);
  EXPECT_EQ(SetSizeOf(1), 0);
  EXPECT_EQ(SetNameOf(1), "GROUPED SETS (OR): NONE");
}

TEST_F(GroupSearchTest, AFunctionKeyGroupsTheCompleteSetsOnly) {
  // Static, so the lambda can use it without a capture; it is zeroed separately because the
  // initial value is set only once per process.
  static int polls;
  polls = 0;
  // The third poll reports the key while value 3 is being searched. Values 1 and 2 are grouped
  // without a prompt, value 3 keeps its own set with a star before its name, and value 4 gets
  // none.
  searchHooks.poll = [] { return ++polls == 3 ? int{MENU_SETS} : 0; };
  groupMode = GroupMode::GroupOnly;
  SearchOutcome out = Run({1, 2, 3, 4});
  EXPECT_EQ(out.stopKey, MENU_SETS);
  EXPECT_EQ(prompts, 0);
  ASSERT_EQ(setCount, 2);
  EXPECT_EQ(SetRecords(1), (Records{1, 2, 4, 9}));
  EXPECT_EQ(SetNameOf(1), "GROUPED SETS: COUNTY");
  EXPECT_EQ(SetRecords(2), (Records{9, 12}));
  EXPECT_EQ(SetNameOf(2), "*COUNTY: V3");
}

TEST_F(GroupSearchTest, UnitingAPrefixWordsSets) {
  Run({1, 2, 3});
  ASSERT_TRUE(UniteSets(1, 3));
  EXPECT_EQ(setCount, 1);
  EXPECT_EQ(SetRecords(1), (Records{1, 2, 4, 9, 12}));
  // The three sets hold 3 + 2 + 2 = 7 hits; 4 and 9 each occur twice, so uniting must give two
  // places back.
  EXPECT_EQ(hitsUsed, 5);
}

// The union gives what the hit store's sort and duplicate removal give
// over the same sets: record numbers above 32767 sort as unsigned, repeats
// across sets are dropped.
TEST_F(GroupSearchTest, TheUnionAgreesWithSortingAndDroppingRepeats) {
  const std::vector<std::vector<Records>> cases = {
      {{1, 4, 9}, {2, 4}, {9, 12}},
      {{40000, 65535}, {1, 32767, 32768}, {65535}},
      {{}, {7}, {}, {7, 8}},
      {{5}},
  };
  for (const auto& sets : cases) {
    testing::FreshStore();
    for (const auto& records : sets) testing::AddStoredSet(records);
    int n = hitsUsed;
    Records expected(static_cast<size_t>(n));
    // The expected list is worked out from a copy and read back before UniteSets changes the
    // store. Offsets are in bytes, two to a record.
    FarCopy(HitPosition(1), {BufferId::WorkArea, 0}, 2 * static_cast<uint32_t>(n));
    // The end offset is that of the last record, not one past it: six hits sort from 0 to 10. With
    // no hits, n - 1 would wrap to a huge offset.
    if (n > 1) SortRecords(BufferId::WorkArea, 0, 2 * static_cast<uint32_t>(n - 1));
    auto count = static_cast<uint16_t>(n);
    // Works in place and lowers count to the number of distinct records; in the second case 65535
    // occurs twice, so 6 becomes 5.
    UniqueCopy({BufferId::WorkArea, 0}, {BufferId::WorkArea, 0}, count);
    expected.resize(count);
    for (int i = 0; i < count; ++i) expected[static_cast<size_t>(i)] = ReadFarWord({BufferId::WorkArea, 2u * static_cast<uint32_t>(i)});

    ASSERT_TRUE(UniteSets(1, static_cast<int>(sets.size())));
    EXPECT_EQ(setCount, 1);
    EXPECT_EQ(SetRecords(1), expected);
    EXPECT_EQ(hitsUsed, static_cast<int>(expected.size()));
  }
}

}  // namespace
}  // namespace seeker

#include "ui/menus.h"

namespace seeker {
namespace {

// The marks of the examples, given as (item, key) in the order pressed, the
// items they select, and what each group mode keeps of their search.
struct MarkCase {
  int items;
  std::vector<std::pair<int, int>> marks;  // item, mark (1 F7, 2 F8, 3 F9)
  std::vector<int> selected;
};

// F7 selects from the item to the end, F8 from the start up to it, and both together the range
// between. F9 marks a single item, and pressing it again takes the mark off.
TEST_F(GroupSearchTest, TheMarkExamplesInEveryMode) {
  const std::vector<MarkCase> cases = {
      {20, {{5, 1}}, {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
      {20, {{7, 2}}, {1, 2, 3, 4, 5, 6, 7}},
      {20, {{5, 1}, {9, 2}}, {5, 6, 7, 8, 9}},
      {20, {{4, 2}, {9, 2}}, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {10, {{3, 1}, {1, 3}}, {1, 3, 4, 5, 6, 7, 8, 9, 10}},
      {10, {{2, 3}, {6, 3}, {4, 2}}, {1, 2, 3, 4, 6}},
      {10, {{2, 3}, {2, 3}}, {}},
  };
  // Item i of the list has the postings {i, 100 + i}.
  std::vector<Records> lists;
  for (int i = 1; i <= 20; ++i) lists.push_back({static_cast<Record>(i), static_cast<Record>(100 + i)});
  PostingsSection marked(testing::WritePostings(dir / "MARKED", lists, 1), 1, 512);
  for (const auto& c : cases) {
    menuStates[MENU_SEARCH].itemCount = c.items;
    // Clears the marks of the previous case; items count from 1, so the array reaches past the
    // last one.
    itemMarks.assign(static_cast<size_t>(c.items + 2), 0);
    for (auto [item, mark] : c.marks) {
      // ToggleMark is not told the item: it acts on the menu's current selection, which must be
      // set first.
      selection[MENU_SEARCH] = item;
      ToggleMark(mark, MENU_SEARCH);
    }
    // selectedLast is an index, so an empty selection needs it to be -1.
    std::vector<int> selected(selectedItems.begin(), selectedItems.begin() + (selectedLast + 1));
    EXPECT_EQ(selected, c.selected);
    if (selected.size() < 2) continue;

    Records expected;
    for (int item : selected) expected.push_back(static_cast<Record>(item));
    std::sort(expected.begin(), expected.end());
    // Loops over a copy, since appending to the vector being walked would invalidate its
    // iterators. Items are at most 20, so the appended numbers stay in order: 5 to 9, then 105 to
    // 109.
    for (int item : std::vector<int>(expected.begin(), expected.end())) expected.push_back(static_cast<Record>(100 + item));
    int n = static_cast<int>(selected.size());
    for (GroupMode mode : {GroupMode::SetsOnly, GroupMode::SetsWithGroup, GroupMode::GroupOnly}) {
      testing::FreshStore();
      searchHooks.namePrompt = NextAnswer;
      groupMode = mode;
      SearchRequest r;
      r.field = 1;
      r.fieldName = "COUNTY";
      for (int item : selected) r.items.push_back({item, std::string(1, 'V').append(std::to_string(item)), itemMarks[static_cast<size_t>(item)]});
      r.section = &marked;
      RunSearch(r);
      if (mode == GroupMode::SetsOnly) {
        ASSERT_EQ(setCount, n);
        EXPECT_EQ(SetRecords(1), (Records{static_cast<Record>(selected[0]), static_cast<Record>(100 + selected[0])}));
      } else {
        // No answers are queued here, so the name box gets an Escape and the group is still made.
        // It is the last set in both modes.
        ASSERT_EQ(setCount, mode == GroupMode::GroupOnly ? 1 : n + 1);
        EXPECT_EQ(SetRecords(setCount), expected);
      }
    }
  }
}

}  // namespace
}  // namespace seeker
