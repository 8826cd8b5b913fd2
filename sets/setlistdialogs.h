// The dialogs of the set list files: asking for a file name, the name rules
// shared with the export, the question before an existing file is replaced,
// and the Sets menu commands Save Set List and Load Set List over the set
// list file format.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace seeker {

struct FileNameAnswer {
  std::string name;
  bool escaped = false;
  int key = 0;  // the menu of a function key that left the box, or 0
};

// The drive letter of the database location ("C" for "C:").
std::string DriveLetter();

// A box of the prompt lines, the last followed by " on " and the drive letter
// of the database location, then "(or include a drive spec)" and a
// 40-character field.
FileNameAnswer AskFileName(const std::vector<std::string>& prompt);

enum class NameCheck { Accepted, Refused, Unusable, Reserved };
// The name rule without its message: an empty name, a name with a blank, or a
// name of more than 8 characters without ".", ":" or "\" is refused; a name
// that can never name a file is unusable (see UsableFileName); a name
// holding the database base name and "." is reserved.
NameCheck CheckName(std::string_view name);

// Whether a DOS file name can name a file at all: a drive letter and a
// colon only at its start, no part empty (no "\" at the end, none doubled;
// one at the start means the drive's top directory), a last part that is not
// "." or "..", no part of dots only beyond those two, and none of the
// characters a DOS name may not hold (control characters and " * + , / : ;
// < = > ? [ ] |).
bool UsableFileName(std::string_view name);

struct CheckOutcome {
  bool refused = false;
  int key = 0;  // the menu of a function key that closed the box of a refusal
};
// The name check, with the box for a reserved or an unusable name.
CheckOutcome CheckFileName(std::string_view name);

// ".STL" added to a name without ".".
std::string WithSetListExtension(std::string_view name);
// The database location put before a name whose second character is not ":".
std::string DriveQualified(std::string_view name);

struct ReplaceOutcome {
  bool cancel = false;
  int key = 0;
};
// When the named file exists: NAME already exists. / Replace current file? (Y/N)
ReplaceOutcome ConfirmReplace(std::string_view name);
// The same question for a file shown as `name` whose existence is known.
ReplaceOutcome ConfirmReplace(std::string_view name, bool exists);

// The Sets menu commands.
void SaveSetList();
void LoadSetList();

}  // namespace seeker
