// Saving and loading the set list: the file name box and its rules, the
// replace question, and the two commands over the set list file format.
#include "sets/setlistdialogs.h"

#include "database/dictionary.h"
#include "frame/errors.h"
#include "frame/globals.h"
#include "options/settings.h"
#include "platform/drives.h"
#include "platform/failure.h"
#include "platform/textoutput.h"
#include "sets/hitstore.h"
#include "sets/setcommands.h"
#include "sets/setfile.h"
#include "sets/setprompts.h"
#include "sets/setsmenu.h"
#include "ui/dialogs.h"
#include "ui/screen.h"

namespace seeker {

namespace {

inline constexpr std::string_view kOnDrive = " on ";
inline constexpr std::string_view kDriveSpecHint = "(or include a drive spec)";
constexpr int kFileNameEntry = 40;
constexpr size_t kShortNameLength = 8;
inline constexpr std::string_view kReservedName = "is a reserved file name.";
inline constexpr std::string_view kUnusableName = "cannot be used as a file name.";
inline constexpr std::string_view kForbiddenCharacters = "\"*+,/:;<=>?[]|";
inline constexpr std::string_view kAlreadyExists = " already exists.";
inline constexpr std::string_view kReplaceQuestion = "Replace current file? (Y/N)  ";

const std::vector<std::string> kSavePrompt = {"Save with what name"};
const std::vector<std::string> kLoadPrompt = {"Load from what file"};
inline constexpr std::string_view kSaving = "Saving your Set List as ";
inline constexpr std::string_view kEscapeCancelsSave = " ESCAPE cancels save ";
inline constexpr std::string_view kLoading = "Loading ";
const std::vector<std::string> kLoadQuestion = {"Loading a Set List will erase ALL",
                                                "the sets in your current Set List.",
                                                "DO YOU WANT TO CONTINUE? (Y/N)  "};
inline constexpr std::string_view kSubject = "Set List";
inline constexpr std::string_view kSaveSubject = "Set List save";

// The drive letter of the database location ("C" for "C:").
std::string DriveLetter() {
  if (databaseLocation.size() >= 2 && databaseLocation[1] == ':') return databaseLocation.substr(0, 1);
  return "C";
}

void FollowKey(int key) {
  if (key != 0 && key != 27) currentMenu = key;
}

}  // namespace

// ---- File names ----

FileNameAnswer AskFileName(const std::vector<std::string>& prompt) {
  std::vector<std::string> lines = prompt;
  lines.back() += std::string(kOnDrive) + DriveLetter();
  lines.emplace_back(kDriveSpecHint);
  const int screen = currentMenu;
  currentMenu = -1;  // a function key puts its menu here
  int escaped = 0;
  FileNameAnswer answer;
  answer.name = AskTextBox(lines, escaped, MENU_DIALOG, kFileNameEntry, 0, 0);
  answer.escaped = escaped == -1;
  if (!answer.escaped && currentMenu != -1) {
    answer.key = currentMenu;
  } else {
    currentMenu = screen;
  }
  return answer;
}

NameCheck CheckName(std::string_view name) {
  if (name.empty() || name.find(' ') != std::string_view::npos) return NameCheck::Refused;
  if (name.size() > kShortNameLength && name.find_first_of(".:\\") == std::string_view::npos) {
    return NameCheck::Refused;
  }
  if (!UsableFileName(name)) return NameCheck::Unusable;
  const std::string& base = dictionary.auxiliaryBaseName;
  if (!base.empty() && name.find(base + ".") != std::string_view::npos) return NameCheck::Reserved;
  return NameCheck::Accepted;
}

bool UsableFileName(std::string_view name) {
  if (name.size() >= 2 && name[1] == ':') {
    const auto letter = static_cast<unsigned char>(name[0]);
    if (!((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z'))) return false;
    name.remove_prefix(2);
  }
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 32 || u == 127 || kForbiddenCharacters.find(c) != std::string_view::npos) return false;
  }
  if (!name.empty() && name.front() == '\\') name.remove_prefix(1);  // the drive's top directory
  if (name.empty()) return false;
  std::string_view part;
  for (size_t start = 0;;) {
    const size_t end = name.find('\\', start);
    part = name.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (part.empty()) return false;
    const bool dotsOnly = part.find_first_not_of('.') == std::string_view::npos;
    if (dotsOnly && part != "." && part != "..") return false;
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return part != "." && part != "..";
}

CheckOutcome CheckFileName(std::string_view name) {
  CheckOutcome outcome;
  std::string_view refusal;
  switch (CheckName(name)) {
    case NameCheck::Accepted: break;
    case NameCheck::Refused: outcome.refused = true; break;
    case NameCheck::Unusable: refusal = kUnusableName; break;
    case NameCheck::Reserved: refusal = kReservedName; break;
  }
  if (!refusal.empty()) {
    outcome.refused = true;
    int key = MessageBoxAnyKey({std::string(name), std::string(refusal)});
    if (key != 0 && key != 27) outcome.key = key;
  }
  return outcome;
}

std::string WithSetListExtension(std::string_view name) {
  std::string full(name);
  if (full.find('.') == std::string::npos) full += kSetListExtension;
  return full;
}

std::string DriveQualified(std::string_view name) {
  if (name.size() >= 2 && name[1] == ':') return std::string(name);
  return databaseLocation + std::string(name);
}

ReplaceOutcome ConfirmReplace(std::string_view name) {
  ReplaceOutcome outcome;
  if (!FileExists(name)) return outcome;
  int leftFor = 0;
  Reply reply = AskYesNo({std::string(name) + std::string(kAlreadyExists), std::string(kReplaceQuestion)}, leftFor);
  switch (reply) {
    case Reply::Yes: break;
    case Reply::No:
    case Reply::Escape: outcome.cancel = true; break;
    case Reply::LeftFor:
      outcome.cancel = true;
      outcome.key = leftFor;
      break;
  }
  return outcome;
}

// ---- Save Set List ----

void SaveSetList() {
  std::string name;
  for (;;) {
    FileNameAnswer answer = AskFileName(kSavePrompt);
    if (answer.escaped) return;
    if (answer.key != 0) {
      currentMenu = answer.key;
      return;
    }
    CheckOutcome check = CheckFileName(answer.name);
    if (check.key != 0) {
      currentMenu = check.key;
      return;
    }
    if (check.refused) continue;
    name = DriveQualified(WithSetListExtension(answer.name));
    ReplaceOutcome replace = ConfirmReplace(name);
    if (replace.key != 0) {
      currentMenu = replace.key;
      return;
    }
    if (!replace.cancel) break;
  }

  MessageBox({std::string(kSaving) + name + "...", std::string(kEscapeCancelsSave)});
  // Escape or a function key F2 to F9 between the lines cancels; F1 and F10
  // are answered inside the poll and writing goes on.
  int cancelKey = 0;
  auto cancelRequested = [&cancelKey] {
    InterruptKey key = PollInterruptKey();
    if (key.keyPressed && key.result != 0) {
      cancelKey = key.result;
      return true;
    }
    return false;
  };
  currentLocation = kLocSaveSetList;
  SaveResult result = SaveResult::Cancelled;
  try {
    result = WriteSetListFile(name, dictionary.auxiliaryBaseName, CurrentSetList(), cancelRequested);
  } catch (const Failure& failure) {
    // A set list file that cannot be written is a main-flow failure: the
    // disk error screen and the field menu, or the error report and the end.
    // Nothing was saved, so no completion box follows; an earlier file of
    // that name is unchanged.
    HandleMainError(failure);
    return;
  }
  if (result == SaveResult::Saved) {
    ShowOutcome(kSubject, "saved", ScreenHostName(LastFileWritten()));
  } else {
    ShowOutcome(kSaveSubject, "cancelled");
  }
  FollowKey(cancelKey);
}

// ---- Load Set List ----

void LoadSetList() {
  for (;;) {
    int leftFor = 0;
    switch (AskYesNo(kLoadQuestion, leftFor)) {
      case Reply::Yes: break;
      case Reply::No:
      case Reply::Escape: return;
      case Reply::LeftFor: currentMenu = leftFor; return;
    }
    FileNameAnswer answer = AskFileName(kLoadPrompt);
    if (answer.escaped) return;
    if (answer.key != 0) {
      currentMenu = answer.key;
      return;
    }
    const std::string typed = WithSetListExtension(answer.name);
    CheckOutcome check = CheckFileName(typed);
    if (check.key != 0) {
      currentMenu = check.key;
      return;
    }
    if (check.refused) continue;
    const std::string name = DriveQualified(typed);

    // The whole file is read and checked before the set list is touched.
    currentLocation = kLocLoadSetList;
    MessageBox({std::string(kLoading) + name + "..."});
    SetList list;
    LoadStatus status = LoadStatus::Unreadable;
    try {
      status = ReadSetListFile(name, dictionary.auxiliaryBaseName, dictionary.recordCount, list);
    } catch (const Failure& failure) {
      // A file that cannot be opened or read: the disk error screen and the
      // field menu, or the error report and the end.
      HandleMainError(failure);
      return;
    }
    if (status != LoadStatus::Loaded) {
      int key = MessageBoxAnyKey({name, std::string(LoadStatusText(status))});
      if (key != 0 && key != 27) {
        currentMenu = key;
        return;
      }
      continue;
    }
    InstallSetList(list);
    ShowOutcome(kSubject, "loaded");
    lastSetDisplayed = chosenSearchSet = chosenOutputSet = 0;
    lastSetCreated = LastSetWithHits();
    SetsChanged();
    ShowSetListAt(setCount);
    return;
  }
}

}  // namespace seeker
