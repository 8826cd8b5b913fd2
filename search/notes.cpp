// Reading, storing and searching the user notes.
#include "search/notes.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "database/dictionary.h"
#include "database/filelayouts.h"
#include "frame/globals.h"
#include "options/settings.h"
#include "platform/failure.h"
#include "platform/filescope.h"
#include "platform/keys.h"
#include "search/postings.h"
#include "search/searchhooks.h"
#include "search/searchrun.h"
#include "search/searchstore.h"
#include "search/termline.h"
#include "sets/hitstore.h"
#include "sets/workmem.h"

namespace seeker {
namespace {

// Keeps user notes in step across text, link and bitmap files and searches them by word. A lookup
// tests the record's bits in memory first, then follows the link record to the text records;
// storing goes the other way, from text to link to bits. A search turns one bitmap into a
// candidate list in the free part of the hit list, narrows it to the search set and keeps the
// matches in the same place. DatabaseNoteFiles must supply the files and bitmaps before the other
// steps can use them.
constexpr size_t kNameKeep = 60;

bool IsWordCharacter(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '\'';
}

// Stored texts may end in blanks or zero bytes; with both removed, a blank text record comes out
// empty and ReadNotes does not count it.
std::string Trimmed(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

// Record 1 is the highest bit of byte 0. Record 10 gives byte (10 - 1) / 8 = 1 and bit 0x80 >> 1 =
// 0x40.
int ByteOf(uint32_t record) { return static_cast<int>((record - 1) / 8); }
uint8_t BitOf(uint32_t record) { return static_cast<uint8_t>(0x80 >> ((record - 1) % 8)); }

}  // namespace

// Null means the bitmaps have no place yet, and the next DatabaseNoteFiles call finds one.
uint8_t* noteBitmapArea = nullptr;
RecordNotes currentNotes;

// Each call returns the same object and closes the files opened by the call before, so RandomFile
// pointers copied out of it must not be held across calls.
NoteFiles& DatabaseNoteFiles() {
  static NoteFiles files;
  static std::vector<std::unique_ptr<RandomFile>> owned;
  static std::vector<uint8_t> ownBitmaps;
  // The files are looked up at every use: kept-open files come from the
  // database's table, the others are opened here.
  owned.clear();
  int first = dictionary.firstNoteFile;
  auto open = [&](int n) -> RandomFile* {
    if (IsKeptOpen(n)) return &KeptFile(n);
    owned.push_back(std::make_unique<RandomFile>(DatabaseFileName(n), RecordLengthOf(n), true));
    return owned.back().get();
  };
  files.text[1] = open(first);
  files.text[2] = open(first + 1);
  files.bitmap = open(first + 2);
  files.link = open(first + 3);
  // The record count sets where bitmap 2 begins, so a changed count makes the old area unusable.
  if (files.records != RecordCount()) noteBitmapArea = nullptr;
  files.records = RecordCount();
  if (noteBitmapArea == nullptr) {
    if (layoutAreas.paragraphs > 0) {
      noteBitmapArea = Work().layoutArea.data() + layoutAreas.noteBitmaps;
    } else {
      // Both bitmaps are read in one block, the second starting bitmapBytes() after the first, as
      // NoteBit expects.
      ownBitmaps.assign(2 * static_cast<size_t>(files.bitmapBytes()), 0);
      ReadBlock(DatabaseFileName(first + 2), 0, ownBitmaps.data(), ownBitmaps.size());
      noteBitmapArea = ownBitmaps.data();
    }
  }
  files.bitmaps = noteBitmapArea;
  return files;
}

bool NoteBit(const NoteFiles& files, int k, uint32_t record) {
  // Record 0 would wrap around in ByteOf, so the range is tested before the bit is located.
  if (record < 1 || static_cast<long>(record) > files.records) return false;
  size_t at = static_cast<size_t>((k - 1) * files.bitmapBytes() + ByteOf(record));
  return (files.bitmaps[at] & BitOf(record)) != 0;
}

NoteLink ReadNoteLink(NoteFiles& files, uint32_t record) {
  NoteLink link;
  std::string bytes = files.link->Get(record);
  // A short link record is filled up with zeros, which read as no note.
  bytes.resize(4, '\0');
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
  link.text[1] = format::GetWord(p);
  link.text[2] = format::GetWord(p + 2);
  return link;
}

// A note exists when its bit is set: the bit is written last when a note is
// stored, so a link whose bit is clear names a text that was never finished.
RecordNotes ReadNotes(NoteFiles& files, uint32_t record) {
  RecordNotes notes;
  if (!NoteBit(files, 1, record) && !NoteBit(files, 2, record)) return notes;
  NoteLink link = ReadNoteLink(files, record);
  for (int k = 1; k <= 2; ++k) {
    if (link.text[static_cast<size_t>(k)] > 0 && NoteBit(files, k, record))
      notes.text[static_cast<size_t>(k)] = Trimmed(files.text[static_cast<size_t>(k)]->Get(link.text[static_cast<size_t>(k)]));
    if (!notes.text[static_cast<size_t>(k)].empty()) ++notes.count;
  }
  return notes;
}

void ReadCurrentNotes(uint32_t record) { currentNotes = ReadNotes(DatabaseNoteFiles(), record); }

// The writes go in an order that leaves whole note files whenever the
// program stops between two of them: the count first (a raised count with
// no text yet only leaves a record unused), then the text, then the link,
// and last the bitmap byte that makes the note exist. Every link stays
// within the count and every set bit names a written text.
void StoreNote(NoteFiles& files, uint32_t record, int k, std::string_view text, NoteLink& link) {
  RandomFile& file = *files.text[static_cast<size_t>(k)];
  uint16_t& target = link.text[static_cast<size_t>(k)];
  if (target > 0) {
    file.Put(target, text);
  } else {
    // The new text goes to record count + 2 (record 1 holds the count); a
    // link holds 16 bits, so a count that is negative or leaves no record a
    // link can name is refused before anything is written.
    long count = std::strtol(file.Get(1).c_str(), nullptr, 10);
    if (count < 0 || count > 0xFFFF - 2) Raise(kErrOverflow);
    ++count;
    std::string counter(1, ' ');
    counter += std::to_string(count);
    file.Put(1, counter);
    file.Put(static_cast<uint32_t>(count + 1), text);
    target = static_cast<uint16_t>(count + 1);
  }
  uint8_t bytes[4];
  format::PutWord(bytes, link.text[1]);
  format::PutWord(bytes + 2, link.text[2]);
  files.link->Put(record, std::string_view(reinterpret_cast<const char*>(bytes), 4));

  // The bitmaps in memory change with the file: a byte that could not be
  // written is not set in memory either.
  int bytesPer = files.bitmapBytes();
  for (int b = 0; b < 2; ++b) {
    uint8_t& held = files.bitmaps[static_cast<size_t>(b * bytesPer + ByteOf(record))];
    const uint8_t byte = b == k - 1 ? static_cast<uint8_t>(held | BitOf(record)) : held;
    files.bitmap->Put(static_cast<uint32_t>(ByteOf(record) + 1 + b * bytesPer),
                      std::string_view(reinterpret_cast<const char*>(&byte), 1));
    held = byte;
  }
}

// The note is upper-cased here but the word is not, so a word with lower-case letters finds
// nothing.
bool NoteMatches(std::string_view text, std::string_view word, bool prefix) {
  if (word.empty()) return prefix;
  // A blank on either side gives a word at the start or end of the note a neighbour to test. BRIEN
  // is not found in O'BRIEN, because the apostrophe counts as part of a word.
  std::string padded(text.size() + 2, ' ');
  text.copy(padded.data() + 1, text.size());
  for (char& c : padded)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  for (size_t at = padded.find(word); at != std::string::npos; at = padded.find(word, at + 1)) {
    if (at == 0 || IsWordCharacter(static_cast<unsigned char>(padded[at - 1]))) continue;
    size_t after = at + word.size();
    if (!prefix && after < padded.size() && IsWordCharacter(static_cast<unsigned char>(padded[after]))) continue;
    return true;
  }
  return false;
}

NoteSearchOutcome SearchNotes(NoteFiles& files, int k, const std::string& fieldName, const std::string& typedLine) {
  NoteSearchOutcome out;
  TermLine line = SplitTermLine(typedLine, true);
  if (line.words.empty()) {
    out.unavailable = true;
    return out;
  }
  // Only the first word is searched for, though the set's name shows the whole typed line.
  const TermWord& word = line.words.front();
  int countBefore = setCount, usedBefore = hitsUsed;
  std::string nameText = typedLine;

  // The candidates: the records with a note in field k, expanded from the
  // bitmap (copied to the work area) at the first free hit list position.
  int room = FreeRoom();
  const int q = hitsUsed + 1;
  const FarPointer bitmapCopy{BufferId::WorkArea, 0};
  auto bytes = static_cast<uint16_t>(files.bitmapBytes());
  std::memcpy(FarBytes(bitmapCopy), files.bitmaps + static_cast<size_t>((k - 1) * files.bitmapBytes()), bytes);
  // On entry count is the room in the hit list; after the call it is taken as the number of
  // records written.
  auto count = static_cast<uint16_t>(std::max(0, room));
  BitmapToList(bitmapCopy, bytes, count, HitPosition(q));
  bool expansionFull = bytes == 0;
  // Bits past the last record of the database name no record.
  while (count > 0 && HitAt(q + count - 1) > files.records) --count;
  if (count == 0) {
    out.unavailable = true;
    return out;
  }
  // The merge writes to the work area, whose bitmap copy is no longer needed, and the result is
  // copied back to q so that the scan below reads the same place with or without a search set.
  if (searchSetNumber > 0) {
    MergeRequest merge;
    merge.a = HitPosition(q);
    merge.aCount = count;
    merge.b = HitPosition(SetStartOf(searchSetNumber));
    merge.bCount = static_cast<uint16_t>(std::max(0, SetSizeOf(searchSetNumber)));
    merge.out = {BufferId::WorkArea, 0};
    merge.outCount = count;
    merge.operation = kMergeAnd;
    MergeSorted(merge);
    count = merge.outCount;
    FarCopy(merge.out, HitPosition(q), 2 * static_cast<uint32_t>(count));
  }
  // A list that exactly fills the room also counts as cut short, since more records may have been
  // left out.
  if (expansionFull || count >= room) {
    nameText += std::string(kCancelledMemory);
    out.cutShort = true;
  }

  // The matches are written over the candidate list from its start.
  int matches = 0;
  for (int i = 0; i < count; ++i) {
    Record r = HitAt(q + i);
    NoteLink link = ReadNoteLink(files, r);
    std::string text;
    if (link.text[static_cast<size_t>(k)] > 0)
      text = Trimmed(files.text[static_cast<size_t>(k)]->Get(link.text[static_cast<size_t>(k)]));
    // Writing in place loses no candidate: matches never exceeds i, so only entries already read
    // are overwritten.
    if (NoteMatches(text, word.text, word.prefix)) SetHitAt(q + matches++, r);
    int key = searchHooks.poll();
    // Escape drops the whole search and restores the set counts saved at the start; another key
    // ends the scan but keeps the matches found so far.
    if (key == kEscape) {
      RollBackSets(countBefore, usedBefore);
      out.escaped = true;
      return out;
    }
    if (key != 0) {
      out.stopKey = key;
      break;
    }
  }
  // Without matches a completed scan makes no set, but one stopped by a function key still makes
  // an empty set.
  if (matches == 0) {
    out.unavailable = out.stopKey == 0;
    if (out.stopKey == 0) return out;
  }

  cutShort = out.cutShort;
  out.set = AppendSearchSet(matches);
  std::string name = fieldName + ": " + nameText;
  if (searchSetNumber > 0) {
    // The name is shortened before the set reference is added, so a long typed line cannot push
    // the reference out.
    if (name.size() > kNameKeep) name.resize(kNameKeep);
    name += std::string(kInSetOpen) + " " + std::to_string(searchSetNumber) + ")";
  }
  if (out.cutShort || out.stopKey != 0) {
    name = "*" + name;
    searchHooks.beep();
  }
  NameSet(out.set, name);
  WriteSearchSetName(out.set);
  return out;
}

}  // namespace seeker
