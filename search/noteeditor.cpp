// The note editor of the display.
#include "search/noteeditor.h"

#include <string>
#include <vector>

#include "frame/globals.h"
#include "frame/menudriver.h"
#include "platform/failure.h"
#include "search/notes.h"
#include "ui/dialogs.h"
#include "ui/menus.h"
#include "ui/screen.h"

namespace seeker {
namespace {

// Asks for the two notes in turn and writes each non-empty answer to the note files before going
// on. The step number k moves from 1 to 2, and back to 1 on Escape. Both steps share one NoteLink,
// so a first note typed again after going back overwrites the text record it was given. Function
// keys arrive through the global currentMenu, which is put back after each question and set to the
// key's menu only after the saved screen is restored.
const std::string kNamePrompt = "INPUT \"NAME\" FIELD ENTRY (30 CHAR MAX)";
const std::string kDataPrompt = "INPUT \"DATA\" FIELD ENTRY (40 CHAR MAX)";
constexpr int kBoxWidth = 40;

struct NoteAnswer {
  std::string text;
  bool escaped = false;
  int key = 0;  // the menu of a function key
};

NoteAnswer AskNote(const std::vector<std::string>& lines, int row, int width) {
  NoteAnswer answer;
  int escaped = 0;
  menuRun.keepCase = 1;
  answer.text = TrimmedRight(AskText(MENU_DIALOG, lines, row, 0, width, escaped, 1, 0, &answer.key));
  answer.escaped = escaped == -1;
  return answer;
}

// A failure writing a note is reported at the note's own location, where it
// never ends the program.
void StoreNoteAt(NoteFiles& files, uint32_t record, int k, const std::string& text, NoteLink& link) {
  AtLocation at(kLocWriteNote);
  StoreNote(files, record, k, text, link);
}

// The two note prompts; the key that left them for another screen, 0 when
// none; `escapedOut` when Escape on note 1 ended them.
int AskAndStoreNotes(uint32_t record, bool& escapedOut) {
  NoteFiles& files = DatabaseNoteFiles();
  NoteLink link;
  if (NoteBit(files, 1, record) || NoteBit(files, 2, record)) link = ReadNoteLink(files, record);

  std::vector<std::string> lines = {kNamePrompt, std::string(kBoxWidth, ' '), std::string(kBoxWidth, ' '),
                                    std::string(kBoxWidth, ' ')};
  PlaceDialog(MENU_DIALOG, lines, 0, 0);
  for (int k = 1; k <= 2;) {
    if (k == 1) {
      NoteAnswer note = AskNote(lines, 2, kNote1Width);
      if (note.escaped) {
        escapedOut = true;
        return 0;
      }
      if (note.key != 0) return note.key;
      if (!note.text.empty()) StoreNoteAt(files, record, 1, note.text, link);
      lines[2] = kDataPrompt;
      k = 2;
    } else {
      NoteAnswer note = AskNote(lines, 4, kNote2Width);
      if (note.escaped) {
        lines[2] = std::string(kBoxWidth, ' ');
        k = 1;
        continue;
      }
      if (note.key != 0) return note.key;
      if (!note.text.empty()) StoreNoteAt(files, record, 2, note.text, link);
      break;
    }
  }
  return 0;
}

}  // namespace

int EditRecordNotes(uint32_t record) {
  PushScreen();
  bool escapedOut = false;
  int key = 0;
  try {
    key = AskAndStoreNotes(record, escapedOut);
  } catch (const Failure&) {
    // The error screen follows: the saved screen must not stay on the stack.
    PopScreen();
    throw;
  }
  PopScreen();
  if (key == 0 && !escapedOut) ReadCurrentNotes(record);
  return key;
}

}  // namespace seeker
