// Fuzz target: the note files reader. Fuzzed note text files, bitmap file and
// link file take the place of the tiny database's; every record's notes are
// read, both note fields searched for a word (alone and within a search
// set), and a note stored, which reads the count of its text file. The input
// is the word line, note text file 1, note text file 2, the bitmap file, then
// the link file (see SplitInput). A Failure is a refused file; anything else
// is a fault.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "database/dictionary.h"
#include "frame/globals.h"
#include "options/settings.h"
#include "platform/failure.h"
#include "platform/filescope.h"
#include "platform/randomfile.h"
#include "search/notes.h"
#include "search/searchstore.h"
#include "sets/hitstore.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace seeker;
  fuzz::TinyDatabase();
  auto parts = fuzz::SplitInput(fuzz::AsText(data, size), 5);
  const int first = dictionary.firstNoteFile;
  for (int i = 0; i < 4; ++i) fuzz::WriteFile(fuzz::DatabaseFilePath(first + i), parts[static_cast<size_t>(i + 1)]);
  fuzz::FreshStore();

  try {
    // The files as the program opens them, the bitmaps read from the bitmap file.
    std::vector<std::unique_ptr<RandomFile>> owned;
    for (int i = 0; i < 4; ++i)
      owned.push_back(std::make_unique<RandomFile>(DatabaseFileName(first + i), RecordLengthOf(first + i)));
    NoteFiles files;
    files.text = {nullptr, owned[0].get(), owned[1].get()};
    files.bitmap = owned[2].get();
    files.link = owned[3].get();
    files.records = RecordCount();
    std::vector<uint8_t> bitmaps(2 * static_cast<size_t>(files.bitmapBytes()), 0);
    ReadBlock(DatabaseFileName(first + 2), 0, bitmaps.data(), bitmaps.size());
    files.bitmaps = bitmaps.data();

    for (uint32_t r = 0; r <= static_cast<uint32_t>(files.records) + 1; ++r) {
      RecordNotes notes = ReadNotes(files, r);
      if (notes.count < 0 || notes.count > 2) __builtin_trap();
    }
    const std::string line(parts[0]);
    for (int k = 1; k <= 2; ++k) {
      NoteSearchOutcome out = SearchNotes(files, k, "NOTE", line);
      if (out.set > 0) searchSetNumber = out.set;
    }
    NoteLink link = ReadNoteLink(files, 1);
    StoreNote(files, 1, 1, "FUZZ", link);
    if (ReadNotes(files, 1).text[1] != "FUZZ") __builtin_trap();
  } catch (const Failure&) {
  }
  return 0;
}
