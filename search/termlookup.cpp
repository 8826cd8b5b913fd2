// Looking up typed words in term index 1 and building the word lists.
#include "search/termlookup.h"

#include <algorithm>

#include "database/dictionary.h"
#include "database/filelayouts.h"
#include "platform/text.h"

namespace seeker {
namespace {

// Finds a typed word in index 1 by two binary searches, first over the block directory and then
// over the entries of the chosen block, and turns the spot into a list of words to pick from.
// LookUpWord reads through a TermSource and keeps the place where it ended even when the word is
// missing. BuildWordList starts from that place and needs the same word, prefix flag and field.
// Both test entries with PresentInField, so a term the index holds can still be missing for one
// field.
constexpr int kSearchIndex = 1;

const TermIndexInfo& SearchIndexInfo() { return dictionary.termIndexes.at(kSearchIndex); }

bool BeginsWith(std::string_view term, std::string_view prefix) {
  return term.size() >= prefix.size() && term.substr(0, prefix.size()) == prefix;
}

}  // namespace

long IndexTermSource::EntryCount() const { return SearchIndexInfo().entryCount; }
int IndexTermSource::DirectoryLines() const { return SearchIndexInfo().directoryLines(); }
long IndexTermSource::DirectoryNumber(int line) const {
  return SearchIndexInfo().directoryNumbers.at(static_cast<size_t>(line));
}
std::string IndexTermSource::DirectoryWord(int line) const {
  const std::string& text = SearchIndexInfo().directory.at(static_cast<size_t>(line));
  // A line no longer than the number width gives an empty word; substr would throw if it started
  // past the end.
  return text.size() > format::kDirectoryNumberWidth ? text.substr(format::kDirectoryNumberWidth) : std::string();
}
void IndexTermSource::LoadBlock(long block) { LoadTermBlock(kSearchIndex, block); }
TermEntry IndexTermSource::ReadEntry(long entry) { return ReadTermEntry(kSearchIndex, entry); }
TermEntry IndexTermSource::ReadEntryByNumber(long entry) { return ReadTermEntryByNumber(kSearchIndex, entry); }
int IndexTermSource::MaskLength() const { return SearchIndexInfo().maskLength; }

int FieldMaskBit(int field) {
  switch (field) {
    case 3: return 1;
    case 2: return 2;
    case 9: return 3;
    // With bit 0, PresentInField answers false for each entry of an index that has masks.
    default: return 0;
  }
}

bool PresentInField(const TermEntry& entry, int field, int maskLength) {
  if (maskLength == 0) return true;
  int bit = FieldMaskBit(field);
  return bit != 0 && format::MaskHasBit(entry.mask, bit);
}

WordLookup LookUpWord(TermSource& source, std::string_view word, bool prefix, int field, const StepPoll& poll) {
  WordLookup out;
  long entries = source.EntryCount();
  int lines = source.DirectoryLines();
  if (entries < 1 || lines < 2) return out;

  // The block whose first word is the last one not above the word.
  int lo = 1, hi = lines;
  while (hi - 1 > lo) {
    int mid = lo + (hi - lo) / 2;
    if (CompareBytes(source.DirectoryWord(mid), word) > 0) hi = mid; else lo = mid;
  }
  source.LoadBlock(lo);

  // The entries of that block.
  long a = source.DirectoryNumber(lo);
  long b = source.DirectoryNumber(lo + 1);
  // Kept apart because the loop below moves b.
  long blockEnd = b;
  int block = lo;
  long last = 0;
  int lastOrder = 0;
  while (a < b && !out.found) {
    long m = a + (b - a) / 2;
    TermEntry e = source.ReadEntry(m);
    last = m;
    lastOrder = CompareBytes(e.term, word);
    out.entry = std::move(e);
    if (lastOrder > 0) b = m;
    else if (lastOrder < 0) a = m + 1;
    else out.found = true;
  }
  if (last == 0) {  // a block without entries: its first entry is the place
    last = std::min(a, entries);
    out.entry = source.ReadEntryByNumber(last);
    lastOrder = CompareBytes(out.entry.term, word);
    source.LoadBlock(block);
  }
  // End on the first entry not smaller than the word.
  if (!out.found && lastOrder < 0 && last < entries) {
    // In entries 10 to 13, a word between 11 and 12 probes 12, then 11, and steps on to 12. A word
    // above the last entry of the index stays on that entry.
    ++last;
    if (last >= blockEnd && block + 1 < lines) source.LoadBlock(++block);
    out.entry = source.ReadEntry(last);
  }
  out.place = last;
  if (prefix) out.found = BeginsWith(out.entry.term, word);
  if (!out.found) return out;

  int maskLength = source.MaskLength();
  if (PresentInField(out.entry, field, maskLength)) return out;
  // The place is kept, so BuildWordList can still offer the neighbours.
  if (!prefix) {
    out.found = false;
    return out;
  }
  // A prefix word steps on to the first matching entry present in the field.
  for (long e = out.place + 1; e <= entries; ++e) {
    // Tested for being empty first, as calling an empty std::function throws.
    if (poll && poll()) {
      out.found = false;
      out.stopped = true;
      return out;
    }
    TermEntry next = source.ReadEntryByNumber(e);
    if (!BeginsWith(next.term, word)) break;
    out.place = e;
    out.entry = std::move(next);
    if (PresentInField(out.entry, field, maskLength)) return out;
  }
  out.found = false;
  return out;
}

WordList BuildWordList(TermSource& source, const WordLookup& lookup, std::string_view word, bool prefix,
                       int field) {
  WordList list;
  long entries = source.EntryCount();
  int maskLength = source.MaskLength();
  if (lookup.place < 1) return list;

  if (!lookup.found) {
    std::vector<WordListItem> before;
    // Walks back from the place, nearest first and without regard to the prefix; the reversed copy
    // below restores index order.
    for (long e = lookup.place - 1; e >= 1 && static_cast<int>(before.size()) < kWordsBefore; --e) {
      TermEntry t = source.ReadEntryByNumber(e);
      if (PresentInField(t, field, maskLength)) before.push_back({e, t.term});
    }
    list.items.assign(before.rbegin(), before.rend());
  }
  list.firstAfterPlace = static_cast<int>(list.items.size()) + 1;

  for (long e = lookup.place; e <= entries && static_cast<int>(list.items.size()) < kMaxWordList; ++e) {
    TermEntry t = source.ReadEntryByNumber(e);
    // When no term begins with the prefix, this ends the loop at once and leaves just the words
    // before.
    if (prefix && !BeginsWith(t.term, word)) break;
    if (PresentInField(t, field, maskLength)) list.items.push_back({e, t.term});
  }
  // Five words before and none after give 6 for a list of 5, so the highlight goes back to 1.
  if (list.firstAfterPlace > static_cast<int>(list.items.size())) list.firstAfterPlace = 1;
  return list;
}

}  // namespace seeker
