// The note editor: a box of four lines in which the user types the two notes
// of a record, each stored in the note files as soon as it is entered.
#pragma once

#include <cstdint>

namespace seeker {

// Edits the notes of record r. Escape on the second note goes back to the
// first, Escape on the first or a function key at either ends the editor;
// unless Escape or a function key ended it, the record's notes are read again
// for the display. Returns the menu of the function key that ended it, or 0.
int EditRecordNotes(uint32_t record);

}  // namespace seeker
