// Running the words of a free-term entry.
#include "search/termsearch.h"

#include <algorithm>

#include "frame/globals.h"
#include "options/settings.h"
#include "platform/filescope.h"
#include "platform/keys.h"
#include "search/searchhooks.h"
#include "search/searchrun.h"
#include "search/searchstore.h"
#include "sets/hitstore.h"

namespace seeker {
namespace {

using Kind = TermEntryOutcome::Kind;

// Also drops the sets of words already searched, so one missing word leaves no trace of the entry
// in the set list.
TermEntryOutcome Unavailable(int countBefore, int usedBefore, const std::string& word) {
  RollBackSets(countBefore, usedBefore);
  TermEntryOutcome out;
  out.kind = Kind::Unavailable;
  out.unavailableWord = word;
  return out;
}

// The word sets first .. last combined one after another (intersection or
// union), the result written from the start of the first and replacing
// them; returns whether it was cut to the room. A result that fills the
// room counts as cut. Each step's result lies within the sets it came
// from, so the sets still to come are never overwritten.
bool CombineWordSets(int first, int last, bool orMode) {
  int start = SetStartOf(first);
  // Positions from the first set's start to the end of the hit list: capacity 1000 and start 101
  // give 900.
  int room = hitCapacity - (start - 1);
  int combined = std::max(0, SetSizeOf(first));
  bool cut = false;
  for (int k = first + 1; k <= last; ++k) {
    MergeRequest merge;
    merge.a = HitPosition(start);
    merge.aCount = static_cast<uint16_t>(combined);
    merge.b = HitPosition(SetStartOf(k));
    merge.bCount = static_cast<uint16_t>(std::max(0, SetSizeOf(k)));
    // MergeSorted clears its output before reading, so merging straight onto the first set would
    // wipe an input. The result is built in the work area and copied back.
    merge.out = {BufferId::WorkArea, 0};
    merge.outCount = static_cast<uint16_t>(std::max(0, room));
    merge.operation = orMode ? kMergeOr : kMergeAnd;
    MergeSorted(merge);
    combined = merge.outCount;
    FarCopy(merge.out, HitPosition(start), 2 * static_cast<uint32_t>(combined));
    // MergeSorted sets operation to 0 when a record did not fit.
    if (merge.operation == 0 || (combined > 0 && combined >= room)) cut = true;
  }
  ReplaceSetsFrom(first, combined);
  return cut;
}

}  // namespace

TermEntryOutcome RunTermEntry(TermSource& source, PostingsSection& section, int field, const std::string& fieldName,
                              const std::string& typedLine, const TermLine& line) {
  FileScope scope;  // the look-ups and the searches of every word read each file through one handle
  TermEntryOutcome out;
  RunRollBack rollBack;  // a failure leaves none of the words' sets behind
  int countBefore = setCount, usedBefore = hitsUsed;
  int first = setCount + 1;
  bool single = line.mode == TermMode::SingleWord;
  bool cut = false;
  long prefixHits = 0;
  int stopKey = 0;
  int pollKey = 0;
  StepPoll poll = [&pollKey] { return (pollKey = searchHooks.poll()) != 0; };

  for (const TermWord& word : line.words) {
    WordLookup lookup = LookUpWord(source, word.text, word.prefix, field, poll);
    if (lookup.stopped) {
      if (pollKey == kEscape) {
        RollBackSets(countBefore, usedBefore);
        out.kind = Kind::Escaped;
        return out;
      }
      stopKey = pollKey;
      break;
    }
    if (!lookup.found) {
      if (!single) return Unavailable(countBefore, usedBefore, word.text);
      WordList list = BuildWordList(source, lookup, word.text, word.prefix, field);
      if (list.items.empty()) return Unavailable(countBefore, usedBefore, word.text);
      out.kind = Kind::ShowList;
      out.list = std::move(list);
      return out;
    }

    SearchRequest request;
    request.field = field;
    request.fieldName = fieldName;
    request.section = &section;
    request.oneWordEntry = single;
    request.wordOfEntry = !single;
    if (word.prefix) {
      WordList list = BuildWordList(source, lookup, word.text, true, field);
      if (single) {
        if (list.items.empty()) return Unavailable(countBefore, usedBefore, word.text);
        out.kind = Kind::ShowList;
        out.list = std::move(list);
        return out;
      }
      for (const auto& item : list.items) request.items.push_back({item.entry, item.term, 0});
    } else {
      request.items.push_back({lookup.place, lookup.entry.term, 0});
    }
    SearchOutcome run = RunSearch(request);
    if (run.escaped) {
      RollBackSets(countBefore, usedBefore);
      out.kind = Kind::Escaped;
      return out;
    }
    if (single) {
      if (run.hits == 0 && run.stopKey == 0) return Unavailable(countBefore, usedBefore, lookup.entry.term);
      out.set = run.firstSet;
      out.stopKey = run.stopKey;
      out.kind = run.stopKey != 0 ? Kind::Stopped : Kind::Done;
      WriteSearchSetName(run.firstSet);
      return out;
    }
    if (word.prefix) prefixHits += run.hits;
    if (run.cutShort) cut = true;
    if (run.stopKey != 0) {
      stopKey = run.stopKey;
      break;
    }
  }
  if (setCount < first) {  // stopped before any word had its set
    RollBackSets(countBefore, usedBefore);
    out.kind = Kind::Stopped;
    out.stopKey = stopKey;
    return out;
  }

  std::string name;
  if (usedBefore + 2 * prefixHits >= hitCapacity) {
    RollBackSets(countBefore, usedBefore);
    AppendSearchSet(0);
    name = fieldName + ": " + typedLine.substr(0, kCancelledLineKeep) + std::string(kCancelledMemory);
    cut = true;
  } else {
    if (setCount > first && CombineWordSets(first, setCount, line.mode == TermMode::Or)) cut = true;
    name = SearchSetName(fieldName + ": " + typedLine, true);
  }
  if (cut || stopKey != 0) {
    name = "*" + name;
    searchHooks.beep();
  }
  NameSet(first, name);
  WriteSearchSetName(first);
  out.set = first;
  out.stopKey = stopKey;
  out.kind = stopKey != 0 ? Kind::Stopped : Kind::Done;
  return out;
}

TermEntryOutcome RunPickedWords(PostingsSection& section, int field, const std::string& fieldName,
                                const std::vector<SearchItem>& items) {
  FileScope scope;  // the searches of the picked words read each file through one handle
  TermEntryOutcome out;
  int countBefore = setCount, usedBefore = hitsUsed;
  SearchRequest request;
  request.field = field;
  request.fieldName = fieldName;
  request.section = &section;
  request.items = items;
  SearchOutcome run = RunSearch(request);
  if (run.escaped) {
    out.kind = Kind::Escaped;
    return out;
  }
  if (items.size() == 1 && run.hits == 0 && run.stopKey == 0)
    return Unavailable(countBefore, usedBefore, items.front().text);
  out.set = run.firstSet;
  out.stopKey = run.stopKey;
  out.kind = run.stopKey != 0 ? Kind::Stopped : Kind::Done;
  return out;
}

}  // namespace seeker
