// The splitting of typed lines into words and the lookup of words in a term
// index with presence by field mask and the word lists offered for picking.
#include <gtest/gtest.h>

#include "search/termline.h"
#include "search/termlookup.h"
#include "search_fixture.h"

namespace seeker {
namespace {

using testing::MemoryTermSource;

struct SplitCase {
  const char* line;
  TermMode mode;
  std::vector<std::string> words;
};

std::string ModeName(TermMode m) {
  return m == TermMode::SingleWord ? "single" : m == TermMode::And ? "and" : "or";
}

TEST(TermLineSplit, OperatorsSeparatorsAndNear) {
  const std::vector<SplitCase> cases = {
      {"SOLAR", TermMode::SingleWord, {"SOLAR"}},
      {"  SOLAR", TermMode::SingleWord, {"SOLAR"}},
      {"STEEL AND WIRE", TermMode::And, {"STEEL", "WIRE"}},
      {"STEEL WIRE", TermMode::And, {"STEEL", "WIRE"}},
      {"STEEL NEAR WIRE (3)", TermMode::And, {"STEEL", "WIRE"}},
      {"STEEL NEAR WIRE(3)", TermMode::And, {"STEEL", "WIRE"}},
      {"STEEL OR WIRE", TermMode::Or, {"STEEL", "WIRE"}},
      {"STEEL AND* WIRE", TermMode::And, {"STEEL", "WIRE"}},
      // Every occurrence of an operator text is cut.
      {"A AND B AND C", TermMode::And, {"A", "B", "C"}},
      {"A OR B OR C OR D", TermMode::Or, {"A", "B", "C", "D"}},
      {"A AND B AND* C NEAR D", TermMode::And, {"A", "B", "C", "D"}},
      {"A AND AND B", TermMode::And, {"A", "B"}},
      {"AND AND B", TermMode::And, {"AND", "B"}},  // a leading AND is a word
      {"A OR B C", TermMode::Or, {"A", "B", "C"}},  // blanks join in the line's mode
      // After NEAR every distance goes, the words after it stay.
      {"A NEAR B (5) NEAR C (3)", TermMode::And, {"A", "B", "C"}},
      {"A NEAR B (5)C", TermMode::And, {"A", "B", "C"}},
      {"A NEAR B(5),C", TermMode::And, {"A", "B", "C"}},
      {"A NEAR B (5", TermMode::And, {"A", "B"}},
      {"A B (5)", TermMode::And, {"A", "B", "(5)"}},  // without NEAR a parenthesis is text
      {"STEEL,WIRE", TermMode::And, {"STEEL", "WIRE"}},
      {"STEEL ,WIRE", TermMode::And, {"STEEL", "WIRE"}},
      {"STEEL,,WIRE ", TermMode::And, {"STEEL", "WIRE"}},
      {"SOLA?", TermMode::SingleWord, {"SOLA"}},
  };
  for (const auto& c : cases) {
    TermLine t = SplitTermLine(c.line);
    std::vector<std::string> words;
    for (const auto& w : t.words) words.push_back(w.text);
    EXPECT_EQ(words, c.words) << c.line;
    EXPECT_EQ(ModeName(t.mode), ModeName(c.mode)) << c.line;
    EXPECT_FALSE(t.tooManyWords) << c.line;
    EXPECT_FALSE(t.mixedOperators) << c.line;
  }
}

TEST(TermLineSplit, OrWithAnyOtherOperatorIsMixed) {
  for (const char* line : {"A OR B AND C", "A AND B OR C", "A OR B AND* C", "A NEAR B (2) OR C", "A OR B OR C AND D"})
    EXPECT_TRUE(SplitTermLine(line).mixedOperators) << line;
  // Operator texts stand between blanks: these are words, not operators.
  for (const char* line : {"OR AND B", "A ORB AND C", "A OR", "A AND B AND*"})
    EXPECT_FALSE(SplitTermLine(line).mixedOperators) << line;
  EXPECT_FALSE(SplitTermLine("A OR B AND C", true).mixedOperators);  // a note line is one word
}

TEST(TermLineSplit, PrefixMarksAndWordLimit) {
  TermLine t = SplitTermLine("SOL? WIRE");
  ASSERT_EQ(t.words.size(), 2u);
  EXPECT_TRUE(t.words[0].prefix);
  EXPECT_FALSE(t.words[1].prefix);

  EXPECT_FALSE(SplitTermLine("A B C D E F G H I J K").tooManyWords);
  TermLine twelve = SplitTermLine("A B C D E F G H I J K L");
  EXPECT_TRUE(twelve.tooManyWords);

  // A note line is one word, blanks and operators included.
  TermLine note = SplitTermLine("  STEEL AND WIRE?", true);
  ASSERT_EQ(note.words.size(), 1u);
  EXPECT_EQ(note.words[0].text, "STEEL AND WIRE");
  EXPECT_TRUE(note.words[0].prefix);
}

// Field 3 has mask bit 1, field 2 bit 2; field 5 has none.
TermEntry Entry(const std::string& term, uint8_t mask) { return TermEntry{std::string(1, static_cast<char>(mask)), term}; }

MemoryTermSource Index() {
  return MemoryTermSource({Entry("ACME", 3), Entry("BOLT", 1), Entry("CRANE", 1), Entry("DRILL", 2),
                           Entry("SOLACE", 2), Entry("SOLAR", 1), Entry("SOLARIS", 1), Entry("SOLDER", 1),
                           Entry("STEEL", 3), Entry("WIRE", 1), Entry("ZINC", 1)},
                          3, 1);
}

TEST(TermLookup, FindsWholeWordsPresentInTheField) {
  auto index = Index();
  struct Case {
    const char* word;
    int field;
    bool found;
    long place;
  };
  const std::vector<Case> cases = {
      {"SOLAR", 3, true, 6},  {"ACME", 3, true, 1},   {"ZINC", 3, true, 11},  {"STEEL", 2, true, 9},
      {"DRILL", 3, false, 4},  // present only in field 2
      {"DRILL", 2, true, 4},   {"SOLAR", 5, false, 6},  // field 5 has no mask bit
      {"CAT", 3, false, 3},    // ends on the first entry not smaller: CRANE
      {"AAA", 3, false, 1},    {"ZZZ", 3, false, 11},
  };
  for (const auto& c : cases) {
    WordLookup w = LookUpWord(index, c.word, false, c.field);
    EXPECT_EQ(w.found, c.found) << c.word << " in " << c.field;
    EXPECT_EQ(w.place, c.place) << c.word << " in " << c.field;
  }
}

TEST(TermLookup, PrefixStepsToAnEntryPresentInTheField) {
  auto index = Index();
  // SOLACE is only in field 2: SOLA? in field 3 steps on to SOLAR.
  WordLookup w = LookUpWord(index, "SOLA", true, 3);
  EXPECT_TRUE(w.found);
  EXPECT_EQ(w.place, 6);
  EXPECT_EQ(w.entry.term, "SOLAR");
  // No entry beginning with DR is present in field 3.
  WordLookup d = LookUpWord(index, "DR", true, 3);
  EXPECT_FALSE(d.found);
  EXPECT_EQ(d.place, 4);
  // Escape while stepping stops the lookup.
  WordLookup s = LookUpWord(index, "SOLA", true, 3, [] { return true; });
  EXPECT_FALSE(s.found);
  EXPECT_TRUE(s.stopped);
}

TEST(TermLookup, PrefixWordListHoldsTheMatchingPresentWords) {
  auto index = Index();
  WordLookup w = LookUpWord(index, "SOLA", true, 3);
  WordList list = BuildWordList(index, w, "SOLA", true, 3);
  std::vector<std::string> terms;
  for (const auto& i : list.items) terms.push_back(i.term);
  EXPECT_EQ(terms, (std::vector<std::string>{"SOLAR", "SOLARIS"}));
  EXPECT_EQ(list.firstAfterPlace, 1);
}

TEST(TermLookup, MissingWordListsFiveWordsBeforeItsPlace) {
  auto index = Index();
  WordLookup w = LookUpWord(index, "SOLB", false, 3);
  ASSERT_FALSE(w.found);
  EXPECT_EQ(w.place, 8);  // SOLDER
  WordList list = BuildWordList(index, w, "SOLB", false, 3);
  std::vector<std::string> terms;
  for (const auto& i : list.items) terms.push_back(i.term);
  // DRILL and SOLACE are not in field 3; five present words come before the place.
  EXPECT_EQ(terms, (std::vector<std::string>{"ACME", "BOLT", "CRANE", "SOLAR", "SOLARIS", "SOLDER", "STEEL",
                                             "WIRE", "ZINC"}));
  EXPECT_EQ(list.firstAfterPlace, 6);
  EXPECT_EQ(list.items[5].entry, 8);
}

TEST(TermLookup, WordListStopsAtTwoHundredWords) {
  std::vector<TermEntry> entries;
  for (int i = 0; i < 300; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "W%03d", i);
    entries.push_back(Entry(name, 1));
  }
  MemoryTermSource index(entries, 16, 1);
  WordLookup w = LookUpWord(index, "W", true, 3);
  ASSERT_TRUE(w.found);
  EXPECT_EQ(BuildWordList(index, w, "W", true, 3).items.size(), 200u);
}

TEST(TermLookup, MaskLessIndexIsPresentEverywhere) {
  MemoryTermSource index({TermEntry{"", "ALPHA"}, TermEntry{"", "BETA"}}, 4, 0);
  EXPECT_TRUE(LookUpWord(index, "BETA", false, 7).found);
}

}  // namespace
}  // namespace seeker

#include "search/termsearch.h"

namespace seeker {
namespace {

// Entries 1 AND, 2 BOLT, 3 C, 4 SOLAR, 5 STEEL, 6 WIRE, all in field 3,
// with postings item t = entry t.
class TermEntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::FreshStore();
    auto dir = testing::ScratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    lists = {{1, 2, 3, 4, 5, 6, 7, 8}, {2, 3}, {3, 5, 8}, {}, {1, 3, 5, 7}, {3, 4, 5}};
    section = std::make_unique<PostingsSection>(testing::WritePostings(dir / "POSTINGS", lists, 1), 1, 512);
  }
  TermEntryOutcome Entry(const std::string& line) {
    MemoryTermSource index({{"\x01", "AND"}, {"\x01", "BOLT"}, {"\x01", "C"}, {"\x01", "SOLAR"},
                            {"\x01", "STEEL"}, {"\x01", "WIRE"}},
                           2, 1);
    return RunTermEntry(index, *section, 3, "PRODUCTS", line, SplitTermLine(line));
  }
  std::vector<testing::Records> lists;
  std::unique_ptr<PostingsSection> section;
};

TEST_F(TermEntryTest, LinesAndTheirSets) {
  struct Case {
    const char* line;
    testing::Records expected;
  };
  const std::vector<Case> cases = {
      {"STEEL AND WIRE", {3, 5}}, {"STEEL WIRE", {3, 5}}, {"STEEL NEAR WIRE (3)", {3, 5}},
      {"STEEL,WIRE", {3, 5}},     {"STEEL OR WIRE", {1, 3, 4, 5, 7}},
      // Every word takes part, one after another.
      {"STEEL AND WIRE AND BOLT", {3}},
      {"STEEL WIRE BOLT", {3}},
      {"BOLT AND STEEL AND WIRE", {3}},
      {"STEEL NEAR WIRE (2) NEAR BOLT (4)", {3}},
      {"STEEL OR WIRE OR BOLT", {1, 2, 3, 4, 5, 7}},
      {"BOLT OR C OR WIRE", {2, 3, 4, 5, 8}},
      {"SOLAR OR BOLT OR C", {2, 3, 5, 8}},  // a word without hits adds nothing
      {"AND AND STEEL", {1, 3, 5, 7}},       // the leading AND is the index word AND
      {"ST? AND WIRE", {3, 5}},  // the prefix unites STEEL (SOLAR does not begin with ST)
      {"WIRE AND S? AND BOLT", {3}},  // S? unites SOLAR and STEEL
      {"BOLT OR S? OR WIRE", {1, 2, 3, 4, 5, 7}},
  };
  for (const auto& c : cases) {
    testing::FreshStore();
    TermEntryOutcome out = Entry(c.line);
    ASSERT_EQ(out.kind, TermEntryOutcome::Kind::Done) << c.line;
    EXPECT_EQ(setCount, 1) << c.line;
    EXPECT_EQ(SetRecords(1), c.expected) << c.line;
    EXPECT_EQ(SetNameOf(1), std::string("PRODUCTS: ") + c.line);
  }
}

TEST_F(TermEntryTest, AFurtherMissingWordStillMakesTheEntryUnavailable) {
  TermEntryOutcome out = Entry("STEEL AND WIRE AND ZINC");
  EXPECT_EQ(out.kind, TermEntryOutcome::Kind::Unavailable);
  EXPECT_EQ(out.unavailableWord, "ZINC");
  EXPECT_EQ(setCount, 0);
  EXPECT_EQ(hitsUsed, 0);
  TermEntryOutcome two = Entry("IRON ZINC");
  EXPECT_EQ(two.unavailableWord, "IRON");
}

TEST_F(TermEntryTest, SingleWordsAreSearchedOrListed) {
  TermEntryOutcome found = Entry("STEEL");
  ASSERT_EQ(found.kind, TermEntryOutcome::Kind::Done);
  EXPECT_EQ(SetNameOf(found.set), "PRODUCTS: STEEL");
  EXPECT_EQ(SetRecords(found.set), lists[4]);

  // A word without hits is unavailable under the index word's name.
  testing::FreshStore();
  TermEntryOutcome empty = Entry("SOLAR");
  EXPECT_EQ(empty.kind, TermEntryOutcome::Kind::Unavailable);
  EXPECT_EQ(empty.unavailableWord, "SOLAR");
  EXPECT_EQ(setCount, 0);

  TermEntryOutcome prefix = Entry("S?");
  ASSERT_EQ(prefix.kind, TermEntryOutcome::Kind::ShowList);
  EXPECT_EQ(prefix.list.items.size(), 2u);
  EXPECT_EQ(setCount, 0);

  TermEntryOutcome missing = Entry("SOLID");
  ASSERT_EQ(missing.kind, TermEntryOutcome::Kind::ShowList);
  EXPECT_EQ(missing.list.items[static_cast<size_t>(missing.list.firstAfterPlace - 1)].term, "STEEL");
}

TEST_F(TermEntryTest, SearchSetNamesTheEntryWithABlank) {
  testing::AddStoredSet({3, 4});
  searchSetNumber = 1;
  TermEntryOutcome out = Entry("STEEL OR WIRE");
  EXPECT_EQ(SetRecords(out.set), (testing::Records{3, 4}));
  EXPECT_EQ(SetNameOf(out.set), "PRODUCTS: STEEL OR WIRE (in # 1)");
}

TEST_F(TermEntryTest, TooLittleRoomForThePrefixWordsCancelsTheEntry) {
  // A? has the 8 hits of AND, B? the 2 of BOLT: twice the hits of every
  // prefix word count against the 32000.
  struct Case {
    int stored;
    const char* line;
    bool cancelled;
  };
  const Case cases[] = {
      {31990, "A? AND WIRE", true},  // 31990 + 16 reaches 32000
      {31980, "A? AND B? AND WIRE", true},  // 31980 + 16 + 4
      {31979, "A? AND B? AND WIRE", false},
  };
  for (const Case& c : cases) {
    testing::FreshStore();
    testing::AddStoredSet(testing::Records(static_cast<size_t>(c.stored), 1));
    TermEntryOutcome out = Entry(c.line);
    ASSERT_EQ(out.kind, TermEntryOutcome::Kind::Done) << c.line;
    ASSERT_EQ(setCount, 2) << c.line;
    std::string name = std::string("PRODUCTS: ") + c.line;
    EXPECT_EQ(SetNameOf(2), c.cancelled ? "*" + name + " cancelled - insufficient memory" : name) << c.stored;
    EXPECT_EQ(SetRecords(2), c.cancelled ? testing::Records{} : testing::Records{3}) << c.stored;
    EXPECT_EQ(searchBeeps, c.cancelled ? 1 : 0) << c.stored;
  }
}

}  // namespace
}  // namespace seeker
