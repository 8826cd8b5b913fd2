// Grouping the item sets of a run over several values: the three group
// modes, the prepared and typed names, the cancelled group, and a run that
// a function key stopped.
#include <gtest/gtest.h>

#include <deque>

#include "search/searchrun.h"
#include "search_fixture.h"

namespace seeker {
namespace {

using testing::Records;

// Answers of the name box, taken in turn; an Escape when they run out.
std::deque<NameAnswer> answers;
int prompts = 0;
NameAnswer NextAnswer() {
  ++prompts;
  if (answers.empty()) return NameAnswer{"", -1, 0};
  NameAnswer a = answers.front();
  answers.pop_front();
  return a;
}

class GroupSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::FreshStore();
    searchNamePrompt = NextAnswer;
    answers.clear();
    prompts = 0;
    dir = testing::ScratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    section = std::make_unique<PostingsSection>(
        testing::WritePostings(dir / "POSTINGS", {{1, 4, 9}, {2, 4}, {9, 12}, {}, {}}, 1), 1, 512);
  }
  SearchOutcome Run(std::vector<long> values) {
    SearchRequest r;
    r.field = 1;
    r.fieldName = "COUNTY";
    for (long v : values) r.items.push_back({v, "V" + std::to_string(v), 1});
    r.section = section.get();
    return RunSearch(r);
  }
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

TEST_F(GroupSearchTest, SetsWithGroupAddsTheUnionWithThePreparedName) {
  groupMode = GroupMode::SetsWithGroup;
  AddEmptySets(6);
  Run({1, 2, 3});
  ASSERT_EQ(setCount, 10);
  EXPECT_EQ(SetRecords(10), (Records{1, 2, 4, 9, 12}));
  EXPECT_EQ(SetNameOf(10), "GROUPED SETS: 7 to 9 (OR)");
  EXPECT_EQ(SetNameOf(7), "COUNTY: V1");
}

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
    searchNamePrompt = NextAnswer;
    answers.assign(c.given.begin(), c.given.end());
    prompts = 0;
    groupMode = c.mode;
    SearchOutcome out = Run({1, 2});
    EXPECT_EQ(prompts, c.prompts) << c.name;
    EXPECT_EQ(SetNameOf(setCount), c.name);
    EXPECT_EQ(SetRecords(setCount), (Records{1, 2, 4, 9})) << c.name;
    EXPECT_EQ(setCount, c.mode == GroupMode::GroupOnly ? 1 : 3);
    bool keyGiven = std::any_of(c.given.begin(), c.given.end(), [](auto& a) { return a.key != 0; });
    EXPECT_EQ(out.stopKey != 0, keyGiven) << c.name;
  }
}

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
  testing::AddStoredSet(Records(31996, 1));
  groupMode = GroupMode::GroupOnly;
  SearchOutcome out = Run({1, 2});
  EXPECT_TRUE(out.cutShort);
  ASSERT_EQ(setCount, 2);
  EXPECT_EQ(SetSizeOf(2), 0);
  EXPECT_EQ(SetNameOf(2), "GROUPED SETS:  cancelled - insufficient memory");
}

TEST_F(GroupSearchTest, ValuesWithoutHitsGroupIntoOneEmptySet) {
  groupMode = GroupMode::GroupOnly;
  answers = {{"NONE", 0, 0}};
  Run({4, 5});
  ASSERT_EQ(setCount, 1);
  EXPECT_EQ(SetSizeOf(1), 0);
  EXPECT_EQ(SetNameOf(1), "GROUPED SETS (OR): NONE");
}

TEST_F(GroupSearchTest, AFunctionKeyGroupsTheCompleteSetsOnly) {
  static int polls;
  polls = 0;
  searchPoll = [] { return ++polls == 3 ? int{MENU_SETS} : 0; };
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
  EXPECT_EQ(hitsUsed, 5);
}

}  // namespace
}  // namespace seeker
