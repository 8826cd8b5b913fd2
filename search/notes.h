// User notes: the two note texts a user may attach to any record, kept in
// two note text files (record 1 the count in use, texts from record 2 on), a
// link file (per record the text record numbers of both notes) and a bitmap
// file of two bitmaps, one bit per record, mirrored in memory. Reading a
// record's notes, storing a note, and the note search with its word rule.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/randomfile.h"

namespace seeker {

constexpr int kNote1Width = 30;
constexpr int kNote2Width = 40;

// The four note files and the bitmaps in memory.
struct NoteFiles {
  std::array<RandomFile*, 3> text{};  // text files 1 and 2 (index 0 unused)
  RandomFile* bitmap = nullptr;       // one-byte records
  RandomFile* link = nullptr;         // four-byte records, one per database record
  uint8_t* bitmaps = nullptr;         // both bitmaps, one after the other
  long records = 0;                   // N
  int bitmapBytes() const { return static_cast<int>(records / 8 + 1); }
};

// The note files of the database, with the bitmaps of the layout area.
NoteFiles& DatabaseNoteFiles();
// Where the program keeps the two bitmaps in memory (set at start-up).
extern uint8_t* noteBitmapArea;

// Record r's bit in bitmap k (1 or 2).
bool NoteBit(const NoteFiles& files, int k, uint32_t record);

struct NoteLink {
  std::array<uint16_t, 3> text{};  // text record numbers of note 1 and 2 (0 = none)
};
NoteLink ReadNoteLink(NoteFiles& files, uint32_t record);

// The notes of one record, as output shows them.
struct RecordNotes {
  std::array<std::string, 3> text;  // note 1 and note 2 (index 0 unused)
  int count = 0;                    // non-empty notes
};
RecordNotes ReadNotes(NoteFiles& files, uint32_t record);
// The notes of the current record, read for output.
extern RecordNotes currentNotes;
void ReadCurrentNotes(uint32_t record);

// Stores note k of record r: over its text record when it has one, otherwise
// as a new text record after the count, which is raised; the link record is
// written and the bit set in memory and in the bitmap file.
void StoreNote(NoteFiles& files, uint32_t record, int k, std::string_view text, NoteLink& link);

// Whether a note text holds the word: an occurrence counts when the character
// before it is no word character (letters, digits, apostrophe) and, unless
// the word is a prefix, neither is the character after it. A word of only
// "?" matches every note (the "?" removed leaves it empty and a prefix).
bool NoteMatches(std::string_view text, std::string_view word, bool prefix);

struct NoteSearchOutcome {
  bool unavailable = false;  // no candidate, or no match
  bool escaped = false;
  int stopKey = 0;
  bool cutShort = false;
  int set = 0;
};

// Searches note field k for the word of a typed line and makes its set.
NoteSearchOutcome SearchNotes(NoteFiles& files, int k, const std::string& fieldName, const std::string& typedLine);

}  // namespace seeker
