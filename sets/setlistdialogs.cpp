// Saving and loading the set list: the file name box and its rules, the
// replace question, and the two commands over the set list file format.
#include "sets/setlistdialogs.h"

#include <algorithm>

#include "database/dictionary.h"
#include "database/edition.h"
#include "frame/errors.h"
#include "frame/globals.h"
#include "options/settings.h"
#include "platform/drives.h"
#include "platform/failure.h"
#include "platform/textoutput.h"
#include "sets/history.h"
#include "sets/hitstore.h"
#include "sets/replay.h"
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

// ---- Set lists of another edition ----

std::vector<std::string> kDamagedHistory(const std::string& name) {
  return {name + std::string(kHistoryExtension), "is damaged and cannot be used:",
          "the Set List is loaded without the record of its searches."};
}

const std::vector<std::string> kEditionItems = {"Run the searches again on this edition",
                                                "Load the record numbers as saved", "Go back"};
constexpr int kListLines = 15;
constexpr size_t kListWidth = 70;

enum class EditionChoice { RunAgain, AsSaved, Back };

EditionChoice AskAboutEdition(const std::string& name) {
  PushScreen();
  MessageBox({name, "was saved on another edition of the directory.",
              "Its record numbers may now be other companies.", "", "", "", "", "", "", "", ""});
  const DialogAnswer choice = AskListChoice(kEditionItems, 3);
  PopScreen();
  if (choice.key != 0) currentMenu = choice.key;
  if (!choice.taken()) return EditionChoice::Back;
  if (choice.value == 1) return EditionChoice::RunAgain;
  if (choice.value == 2) return EditionChoice::AsSaved;
  return EditionChoice::Back;
}

// Runs the history again and shows each set's size then and now, a page
// at a time; Escape or a function key ends the list.
void RunHistoryAgain(const SetList& saved, const std::vector<HistoryStep>& steps) {
  ShowBanner(kSearchingBanner, 0, false);
  ReplayOutcome outcome = ReplayHistory(steps);
  ShowSetListAt(setCount);
  std::vector<std::string> lines = ReplayLines(saved, CurrentSetList(), outcome.marks, kListWidth);
  if (lines.empty()) lines.emplace_back("The Set List holds no sets.");
  for (size_t at = 0; at < lines.size(); at += kListLines) {
    std::vector<std::string> page = {"The searches ran again on this edition (sets then -> now):", ""};
    const size_t end = std::min(lines.size(), at + kListLines);
    for (size_t i = at; i < end; ++i) {
      std::string line = lines[i];
      line.resize(kListWidth, ' ');
      page.push_back(line);
    }
    if (end < lines.size()) page.emplace_back("(more follows)");
    int key = MessageBoxAnyKey(page);
    if (key == 27) break;
    if (key != 0) {
      currentMenu = key;
      break;
    }
  }
}

}  // namespace

std::string DriveLetter() {
  if (databaseLocation.size() >= 2 && databaseLocation[1] == ':') return databaseLocation.substr(0, 1);
  return "C";
}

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

ReplaceOutcome ConfirmReplace(std::string_view name) { return ConfirmReplace(name, FileExists(name)); }

ReplaceOutcome ConfirmReplace(std::string_view name, bool exists) {
  ReplaceOutcome outcome;
  if (!exists) return outcome;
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
    // The history goes beside the set list, in place before it; without an
    // edition stamp it could never be told apart from another edition's.
    auto writeHistory = [&name](const std::string& setListHash) {
      if (databaseStamp.empty()) return;
      WriteHistoryFile(name + std::string(kHistoryExtension), {databaseStamp, setListHash, setHistory});
    };
    result = WriteSetListFile(name, dictionary.auxiliaryBaseName, CurrentSetList(), cancelRequested, writeHistory);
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
    HistoryFile history;
    // A list saved without a history (or by another program) is read as
    // nothing more than its record numbers: `history` stays empty. The set
    // list is hashed only when a companion is there to be checked.
    const std::string historyName = name + std::string(kHistoryExtension);
    switch (FileExists(historyName) ? ReadHistoryFile(historyName, HashOfFile(name), history) : HistoryStatus::Absent) {
      case HistoryStatus::Read:
      case HistoryStatus::Absent: break;
      case HistoryStatus::Damaged: {
        int key = MessageBoxAnyKey(kDamagedHistory(name));
        history = HistoryFile();
        if (key != 0 && key != 27) {
          currentMenu = key;
          return;
        }
        break;
      }
    }
    const bool anotherEdition = !history.stamp.empty() && !databaseStamp.empty() && history.stamp != databaseStamp;
    if (anotherEdition) {
      EditionChoice choice = AskAboutEdition(name);
      if (choice == EditionChoice::Back) return;
      if (choice == EditionChoice::RunAgain) {
        RunHistoryAgain(list, history.steps);
        return;
      }
    }
    InstallSetList(list);
    if (history.stamp.empty()) RecordLoaded(list);
    else setHistory = history.steps;
    ShowOutcome(kSubject, "loaded");
    lastSetDisplayed = chosenSearchSet = chosenOutputSet = 0;
    lastSetCreated = LastSetWithHits();
    SetsChanged();
    ShowSetListAt(setCount);
    return;
  }
}

}  // namespace seeker
