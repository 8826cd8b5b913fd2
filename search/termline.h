// The splitting of a typed search line into words: the operator texts
// " AND ", " OR ", " AND* " and " NEAR ", the NEAR distances in parentheses,
// blanks and commas as separators, and the "?" of a prefix word.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace seeker {

enum class TermMode { SingleWord, And, Or };

constexpr int kMaxTermWords = 11;
constexpr int kTermLineWidth = 40;

struct TermWord {
  std::string text;     // without the "?"
  bool prefix = false;  // typed with a trailing "?"
};

struct TermLine {
  TermMode mode = TermMode::And;
  std::vector<TermWord> words;
  bool tooManyWords = false;    // the line held more than kMaxTermWords words
  bool mixedOperators = false;  // the line joins words with " OR " and with " AND ", " AND* " or " NEAR "
};

// Splits a free-term line. Every occurrence of an operator text is cut; a
// line with " OR " is in mode or, any other line of several words in mode
// and. After " NEAR " every parenthesised distance is dropped. With
// `wholeLine` (the note fields) the line after its leading blanks is one word.
TermLine SplitTermLine(std::string_view line, bool wholeLine = false);

}  // namespace seeker
