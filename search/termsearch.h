// A free-term entry: each word of the typed line looked up in the term index
// and searched into a temporary set, prefix words united, all the word sets
// combined one after another with And or Or, the word list offered when a
// single word is missing or a prefix, and the " Unavailable " outcome.
#pragma once

#include <string>
#include <vector>

#include "search/postings.h"
#include "search/searchrun.h"
#include "search/termline.h"
#include "search/termlookup.h"

namespace seeker {

struct TermEntryOutcome {
  enum class Kind { Done, Unavailable, ShowList, Escaped, Stopped };
  Kind kind = Kind::Done;
  std::string unavailableWord;  // the word for the " Unavailable " title
  WordList list;                // the words to pick from (ShowList)
  int stopKey = 0;              // a function key's menu
  int set = 0;                  // the entry's set (Done)
};

// Runs the words of a typed line for a free-term field (the limits before
// the lookup are the caller's).
TermEntryOutcome RunTermEntry(TermSource& source, PostingsSection& section, int field, const std::string& fieldName,
                              const std::string& typedLine, const TermLine& line);

// Runs the words picked from a word list (or the highlighted one) as the
// items of one search; a single picked word without hits is unavailable.
TermEntryOutcome RunPickedWords(PostingsSection& section, int field, const std::string& fieldName,
                                const std::vector<SearchItem>& items);

inline constexpr std::string_view kUnavailableTitle = " Unavailable ";
inline constexpr size_t kCancelledLineKeep = 30;

}  // namespace seeker
