// The lookup of a typed word in the term index: the binary searches over the
// block directory and the entries of one block, presence by field mask, the
// stepping of a prefix word to an entry present in the field, and the word
// list offered for picking.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "database/termindex.h"

namespace seeker {

// What the lookup reads of a term index: its block directory and entries.
class TermSource {
 public:
  virtual ~TermSource() = default;
  virtual long EntryCount() const = 0;            // E
  virtual int DirectoryLines() const = 0;         // c, the last line holds E + 1
  virtual long DirectoryNumber(int line) const = 0;
  virtual std::string DirectoryWord(int line) const = 0;
  virtual void LoadBlock(long block) = 0;
  virtual TermEntry ReadEntry(long entry) = 0;    // the entry's block is held
  virtual TermEntry ReadEntryByNumber(long entry) = 0;
  virtual int MaskLength() const = 0;
};

// Term index 1 of the database, through the index readers.
class IndexTermSource : public TermSource {
 public:
  long EntryCount() const override;
  int DirectoryLines() const override;
  long DirectoryNumber(int line) const override;
  std::string DirectoryWord(int line) const override;
  void LoadBlock(long block) override;
  TermEntry ReadEntry(long entry) override;
  TermEntry ReadEntryByNumber(long entry) override;
  int MaskLength() const override;
};

// The bit number of a field in the term index's field mask, 0 for none.
int FieldMaskBit(int field);
// Whether an entry is present in the field: a mask of no bytes is present
// everywhere, otherwise the field's bit must be set.
bool PresentInField(const TermEntry& entry, int field, int maskLength);

struct WordLookup {
  bool found = false;
  bool stopped = false;  // Escape or a function key while stepping
  long place = 0;        // the entry where the search ended
  TermEntry entry;       // that entry
};

// Polled between the steps of a prefix word; true stops the lookup.
using StepPoll = std::function<bool()>;

WordLookup LookUpWord(TermSource& source, std::string_view word, bool prefix, int field,
                      const StepPoll& poll = {});

constexpr int kMaxWordList = 200;
constexpr int kWordsBefore = 5;

struct WordListItem {
  long entry = 0;
  std::string term;
};

struct WordList {
  std::vector<WordListItem> items;
  int firstAfterPlace = 1;  // item (from 1) to highlight: the first after the words before
};

// The word list for a word: for one that was not found, up to five present
// entries before its place; then from the place on every present entry (for
// a prefix, those that begin with it, ending at the first that does not), at
// most 200 in all.
WordList BuildWordList(TermSource& source, const WordLookup& lookup, std::string_view word, bool prefix,
                       int field);

}  // namespace seeker
