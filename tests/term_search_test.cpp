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
      // Only the first AND is cut; the second is a word.
      {"A AND B AND C", TermMode::And, {"A", "B", "AND", "C"}},
      // The last operator text in the order AND, OR, AND*, NEAR decides.
      {"A OR B AND C", TermMode::Or, {"A", "B", "C"}},
      {"A OR B NEAR C", TermMode::And, {"A", "B", "C"}},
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
  }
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
