// The work of the set commands on the store: combinations and their merge
// order and cancelling, automatic names, deleting and removing sets, and the
// set references that follow them.
#include "sets/setcommands.h"

#include "frame/mainscreen.h"

#include "tests/setsmenu_fixture.h"

namespace seeker::testing {
namespace {

using SetCommandsTest = SetsMenuTest;

// Five sets; set 3 holds 1, 4, 9 and set 5 holds 4, 7.
void MakeFiveSets() {
  // The order of these calls gives the sets their numbers 1 to 5, which the operands in the table
  // refer to. Together they hold 14 hits.
  SetsMenuTest::AddSet({2, 3}, "ONE");
  SetsMenuTest::AddSet({1, 2, 3, 4, 5}, "TWO");
  SetsMenuTest::AddSet({1, 4, 9}, "THREE");
  SetsMenuTest::AddSet({4, 8}, "FOUR");
  SetsMenuTest::AddSet({4, 7}, "FIVE");
}

// The label becomes part of the test name, so it may hold only letters and digits and must be
// unique in the table.
struct CombineCase {
  const char* label;
  std::vector<int> operands;
  Combination op;
  std::vector<int> records;
  const char* name;
};

// Joins the set fixture to one row of the table, so that each row runs as a test of its own and
// its result is set 6.
class CombineTable : public SetCommandsTest, public ::testing::WithParamInterface<CombineCase> {};

TEST_P(CombineTable, GivesTheRecordsAndTheAutomaticName) {
  MakeFiveSets();
  const CombineCase& c = GetParam();
  const int usedBefore = hitsUsed;
  CombineOutcome outcome = CombineSets(c.operands, c.op);
  EXPECT_FALSE(outcome.cancelled);
  EXPECT_EQ(outcome.setNumber, 6);
  EXPECT_EQ(setCount, 6);
  EXPECT_EQ(Records(6), c.records);
  // The hit list may grow only by the final result: 3 OR 5 takes it from 14 to 18. With three
  // operands this also shows that the intermediate result is gone.
  EXPECT_EQ(hitsUsed, usedBefore + static_cast<int>(c.records.size()));
  EXPECT_EQ(outcome.name, c.name);
}

// A record in both operands appears once: {1, 4, 9} OR {4, 7} gives 1, 4, 7, 9. NOT depends on the
// order, as 5 NOT 3 takes {1, 4, 9} from {4, 7} and leaves 7. The names keep the operands in the
// order given, so 4 AND 2 is not sorted.
INSTANTIATE_TEST_SUITE_P(
    Combinations, CombineTable,
    ::testing::Values(CombineCase{"ThreeOrFive", {3, 5}, Combination::Or, {1, 4, 7, 9}, "COMBINE: 3 OR 5"},
                      CombineCase{"FiveNotThree", {5, 3}, Combination::Not, {7}, "COMBINE: 5 NOT 3"},
                      CombineCase{"TwoAndThreeAndFour", {2, 3, 4}, Combination::And, {4}, "COMBINE: 2 AND 3 AND 4"},
                      CombineCase{"OneOrFourOrFive", {1, 4, 5}, Combination::Or, {2, 3, 4, 7, 8},
                                  "COMBINE: 1 OR 4 OR 5"},
                      CombineCase{"FourAndTwo", {4, 2}, Combination::And, {4}, "COMBINE: 4 AND 2"}),
    [](const ::testing::TestParamInfo<CombineCase>& info) { return info.param.label; });

// Fills the hit list with a first set so that `free` positions stay free
// once the sets given are added.
void LeaveFree(int free, int recordsToCome) {
  // The filler becomes set 1, so the sets a test adds next start at 2. recordsToCome must equal
  // the sum of their sizes, or the free room is not what the test expects.
  SetsMenuTest::AddRun(1, hitCapacity - free - recordsToCome, "FILLER");
}

TEST_F(SetCommandsTest, AndOfThreeSetsMergesTheFirstWithTheLastFirst) {
  // 2 AND 6 gives five records and 4 AND that result one: the five and the
  // one built after them need six free positions. Merging 2 AND 4 first
  // would need only two.
  LeaveFree(6, 6 + 1 + 1 + 0 + 5);
  // TWO to SIX get the numbers their names say, and their sizes are the terms of the sum above.
  // The five and one intermediate and final records fill the six places exactly, which already
  // counts as too little memory.
  AddRun(1, 6, "TWO");
  AddSet({1}, "THREE");
  AddSet({1}, "FOUR");
  AddSet({}, "FIVE");
  AddRun(1, 5, "SIX");
  ASSERT_EQ(setCount, 6);
  ASSERT_EQ(FreeCapacity(), 6);
  CombineOutcome outcome = CombineSets({2, 4, 6}, Combination::And);
  EXPECT_TRUE(outcome.cancelled);

  // With one position more it goes through.
  DeleteAllSets();
  // DeleteAllSets has restarted the numbering, so the filler is set 1 again and the same operands
  // apply. Five records and one now leave one place free.
  LeaveFree(7, 6 + 1 + 1 + 0 + 5);
  AddRun(1, 6, "TWO");
  AddSet({1}, "THREE");
  AddSet({1}, "FOUR");
  AddSet({}, "FIVE");
  AddRun(1, 5, "SIX");
  outcome = CombineSets({2, 4, 6}, Combination::And);
  EXPECT_FALSE(outcome.cancelled);
  EXPECT_EQ(Records(7), std::vector<int>{1});
}

TEST_F(SetCommandsTest, OrOfThreeSetsMovesTheLaterResultDownOverTheFirst) {
  AddSet({1}, "ONE");
  AddSet({2, 3, 4}, "TWO");
  AddSet({5}, "THREE");
  CombineOutcome outcome = CombineSets({1, 2, 3}, Combination::Or);
  EXPECT_EQ(Records(outcome.setNumber), (std::vector<int>{1, 2, 3, 4, 5}));
  // Five operand hits and five result hits remain; any record left from the first merge would make
  // the total larger.
  EXPECT_EQ(hitsUsed, 5 + 5);
  // The table also holds a start for the set after the last one, and it must point just past the
  // used hits.
  EXPECT_EQ(setTable.start(outcome.setNumber + 1), hitsUsed + 1);
}

TEST_F(SetCommandsTest, AResultThatExactlyFillsTheHitListIsCancelled) {
  LeaveFree(3, 2 + 2);
  AddSet({1, 2}, "A");
  AddSet({3, 4}, "B");
  const int usedBefore = hitsUsed;
  // Set beforehand to show that the combination clears the flag even when it is cancelled.
  cutShort = true;
  CombineOutcome outcome = CombineSets({2, 3}, Combination::Or);  // 1, 2, 3, 4 in three free places
  EXPECT_TRUE(outcome.cancelled);
  // A cancelled combination still takes a set number: an empty set 4 carries the message as its
  // name, while the hit list keeps its old length.
  EXPECT_EQ(outcome.setNumber, 4);
  EXPECT_EQ(setTable.size(4), 0);
  EXPECT_EQ(hitsUsed, usedBefore);
  EXPECT_FALSE(cutShort);
  EXPECT_EQ(outcome.name, "COMBINE: 2 OR 3 cancelled - insufficient memory");

  // Exactly three records in three free places: also cancelled.
  DeleteAllSets();
  LeaveFree(3, 2 + 1);
  AddSet({1, 2}, "A");
  AddSet({3}, "B");
  EXPECT_TRUE(CombineSets({2, 3}, Combination::Or).cancelled);

  // Two records in three places leave one free: kept.
  DeleteAllSets();
  LeaveFree(3, 1 + 1);
  AddSet({1}, "A");
  AddSet({3}, "B");
  EXPECT_FALSE(CombineSets({2, 3}, Combination::Or).cancelled);
}

// The first 30 characters end with the blank after the third OR, and the added text begins with a
// blank, hence the two blanks in the expected name.
TEST_F(SetCommandsTest, ACancelledNameKeepsThirtyCharactersOfTheAutomaticName) {
  std::vector<int> operands;
  for (int k = 101; k <= 110; ++k) operands.push_back(k);
  const std::string automatic = CombineAutomaticName(operands, Combination::And);
  EXPECT_EQ(automatic, "COMBINE: 101 AND 102 AND 103 AND 104 AND 105 AND 106 AND ...");
  EXPECT_EQ(automatic.size(), 60u);
  // Each set holds just its own number, so an Or never finds a repeat and needs at least two
  // places. The filler follows as set 111, which leaves the operand numbers 101 to 110 valid.
  for (int k = 1; k <= 110; ++k) AddSet({k}, "");
  AddRun(1000, hitCapacity - 1 - hitsUsed, "FILLER");  // one free place: an Or of two records overflows
  CombineOutcome outcome = CombineSets(operands, Combination::Or);
  EXPECT_TRUE(outcome.cancelled);
  EXPECT_EQ(outcome.name, "COMBINE: 101 OR 102 OR 103 OR  cancelled - insufficient memory");
}

TEST_F(SetCommandsTest, AutomaticNamesAreCutAfterSixtyCharacters) {
  EXPECT_EQ(CombineAutomaticName({5, 7, 12}, Combination::And), "COMBINE: 5 AND 7 AND 12");
  std::vector<int> many = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  const std::string name = CombineAutomaticName(many, Combination::Or);
  // A longer name keeps 57 characters and gets three dots, 60 in all: the text up to "10 " is 9 +
  // 9 * 5 + 3 = 57 long.
  EXPECT_EQ(name, "COMBINE: 1 OR 2 OR 3 OR 4 OR 5 OR 6 OR 7 OR 8 OR 9 OR 10 ...");
  // Exactly 60 stays whole.
  EXPECT_EQ(CombineAutomaticName({100, 200, 300, 400, 500, 600, 700, 10}, Combination::Or),
            "COMBINE: 100 OR 200 OR 300 OR 400 OR 500 OR 600 OR 700 OR 10");
}

TEST_F(SetCommandsTest, DeletingASetKeepsItsNumberAndLetsReferencesGo) {
  AddSet({1, 2}, "ONE");
  AddSet({3, 4, 5}, "TWO");
  AddSet({6}, "THREE");
  AddSet({7, 8}, "FOUR");
  lastSetCreated = 2;
  chosenOutputSet = 2;
  chosenSearchSet = 2;
  lastSetDisplayed = 4;
  ChangeSearchSet(2);
  cutShort = true;
  DeleteSet(2);
  EXPECT_EQ(setCount, 4);
  // A deleted set keeps its old size as a negative number, here -3, and its name. Its three hits
  // leave the list, 8 - 3 = 5, and the later sets must still read the same records after moving
  // down.
  EXPECT_EQ(setTable.size(2), -3);
  EXPECT_EQ(ReadSetName(2), "TWO");
  EXPECT_EQ(hitsUsed, 5);
  EXPECT_EQ(Records(3), std::vector<int>{6});
  EXPECT_EQ(Records(4), (std::vector<int>{7, 8}));
  EXPECT_FALSE(cutShort);
  // The last set created falls back to set 1, while the other references to set 2 become 0. The
  // last set displayed pointed to set 4 and stays, because numbers do not change on deletion.
  EXPECT_EQ(lastSetCreated, 1);
  EXPECT_EQ(chosenOutputSet, 0);
  EXPECT_EQ(chosenSearchSet, 0);
  EXPECT_EQ(lastSetDisplayed, 4);
  EXPECT_EQ(searchSetNumber, 0);
}

// After set 3 goes, the empty set 2 is skipped and set 1 is taken; with no set holding records
// left, the reference becomes 0.
TEST_F(SetCommandsTest, TheLastSetCreatedFallsBackPastEmptySets) {
  AddSet({1}, "ONE");
  AddSet({}, "EMPTY");
  AddSet({2}, "THREE");
  lastSetCreated = 3;
  DeleteSet(3);
  EXPECT_EQ(lastSetCreated, 1);
  DeleteSet(1);
  EXPECT_EQ(lastSetCreated, 0);
}

TEST_F(SetCommandsTest, RemovingEmptySetsRenumbersTheLaterSetsWithTheirNames) {
  AddSet({1, 2}, "ONE");
  AddSet({3, 4, 5}, "TWO");
  AddSet({6}, "THREE");
  AddSet({7, 8}, "FOUR");
  DeleteSet(2);
  // Sets 3 and 4 move to 2 and 3, so a reference to 4 must become 3, while one to set 1, before
  // the gap, stays.
  chosenOutputSet = 4;
  lastSetDisplayed = 1;
  RemoveEmptySets();
  EXPECT_EQ(setCount, 3);
  EXPECT_EQ(ReadSetName(2), "THREE");
  EXPECT_EQ(ReadSetName(3), "FOUR");
  EXPECT_EQ(Records(2), std::vector<int>{6});
  EXPECT_EQ(Records(3), (std::vector<int>{7, 8}));
  EXPECT_EQ(setTable.start(4), hitsUsed + 1);
  EXPECT_EQ(chosenOutputSet, 3);
  EXPECT_EQ(lastSetDisplayed, 1);
  EXPECT_EQ(lastSetCreated, 3);
}

// Set 2 is emptied by deletion, and sets 3 and 5 were stored empty; both kinds go. When one is
// removed the next takes its number, so a pass that simply stepped on would miss set 3.
TEST_F(SetCommandsTest, NeighbouringEmptySetsAreBothRemoved) {
  AddSet({1}, "ONE");
  AddSet({2}, "TWO");
  AddSet({}, "THREE");
  AddSet({4}, "FOUR");
  AddSet({}, "FIVE");
  DeleteSet(2);
  RemoveEmptySets();
  EXPECT_EQ(setCount, 2);
  EXPECT_EQ(ReadSetName(1), "ONE");
  EXPECT_EQ(ReadSetName(2), "FOUR");
  EXPECT_EQ(Records(2), std::vector<int>{4});
}

TEST_F(SetCommandsTest, DeletingAllSetsEmptiesTheStoreAndEveryReference) {
  AddSet({1, 2}, "ONE");
  AddSet({3}, "TWO");
  lastSetCreated = 2;
  lastSetDisplayed = chosenOutputSet = chosenSearchSet = 1;
  setListPage = 3;
  cutShort = true;
  DeleteAllSets();
  EXPECT_EQ(setCount, 0);
  EXPECT_EQ(hitsUsed, 0);
  EXPECT_EQ(lastSetCreated + lastSetDisplayed + chosenOutputSet + chosenSearchSet, 0);
  EXPECT_EQ(searchSetNumber, 0);
  EXPECT_EQ(setListPage, 0);
  EXPECT_FALSE(cutShort);
}

TEST_F(SetCommandsTest, ATypedDoubleQuoteIsStoredAsAnApostrophe) {
  EXPECT_EQ(CleanTypedName("THE \"BIG\" ONES"), "THE 'BIG' ONES");
  EXPECT_EQ(CleanTypedName("A,B"), "A,B");
}

// A live set has records and a number from 1 to the set count, so the empty set, 0 and 3 all fail.
// Pages hold ten sets and count from 0: 10 is on page 0, 11 on page 1, and 0 also gives page 0.
TEST_F(SetCommandsTest, LiveSetsAndPages) {
  AddSet({1}, "ONE");
  AddSet({}, "EMPTY");
  EXPECT_TRUE(IsLiveSet(1));
  EXPECT_FALSE(IsLiveSet(2));
  EXPECT_FALSE(IsLiveSet(0));
  EXPECT_FALSE(IsLiveSet(3));
  EXPECT_EQ(SetPageOf(0), 0);
  EXPECT_EQ(SetPageOf(10), 0);
  EXPECT_EQ(SetPageOf(11), 1);
  EXPECT_EQ(SetPageOf(250), 24);
}

}  // namespace
}  // namespace seeker::testing
