// Loading the database at start-up: the drive search for the dictionary, the
// reading of its items, the checks on every database file, the files kept
// open for the run, and the two title screens.
//
// Title screens DIRDAT.3B1 and DIRDAT.3B2 hold 2000 bytes each: the
// characters of an 80 x 25 text screen, row by row, without attributes.
#include <array>
#include <cstring>
#include <filesystem>
#include <vector>

#include "database/dictionary.h"
#include "database/dictionary_reader.h"
#include "database/edition.h"
#include "database/filelayouts.h"
#include "database/records.h"
#include "database/termindex.h"
#include "frame/errors.h"
#include "frame/globals.h"
#include "platform/dblock.h"
#include "platform/drives.h"
#include "platform/failure.h"
#include "platform/filescope.h"
#include "platform/keyboard.h"
#include "platform/limits.h"
#include "platform/printer.h"
#include "platform/randomfile.h"
#include "platform/textinput.h"
#include "ui/screen.h"

namespace seeker {
namespace {

constexpr int kHandleTestFiles = 15;   // the handle check opens this many at once
constexpr long kHandlesNeeded = 20;    // FILES=20

struct OpenFiles {
  std::vector<std::unique_ptr<RandomFile>> kept;  // files 1..item 21 (index 0 unused)
  std::unique_ptr<RandomFile> help;
  std::unique_ptr<RandomFile> setNames;
  std::unique_ptr<Device> screen;
  std::unique_ptr<Device> printer;
};

OpenFiles& Files() {
  static OpenFiles files;
  return files;
}

// Opens a file for sequential reading and closes it again.
void ProveOpens(const std::string& name) { TextInput probe(name, 16); }

// The run holds the database the dictionary belongs to (a lock on the
// dictionary file) until it ends; a database another Seeker holds ends this
// run at once, before it writes anything there.
void HoldDatabase(const std::string& dictionaryName) {
  const std::filesystem::path dictionary = ResolveDosName(dictionaryName);
  if (LockDatabase(dictionary) == DatabaseLock::InUse) {
    EndProgram(1, false,
               "Seeker: the database in " + dictionary.parent_path().string() + " is in use by another Seeker");
  }
}

// The dictionary on the drive being tried, read once front to back; every
// file it names for the term indexes and the records must open.
void ReadDictionary() {
  // The drive search tries one letter per attempt.
  CloseAllFiles();
  currentLocation = kLocOpenDictionary;
  std::string prefix = std::string(1, searchDrive) + ":";
  // A letter with no directory behind it simply holds no dictionary.
  if (!DriveDirectory(searchDrive)) Raise(kErrFileNotFound);
  const std::string dictionaryName = prefix + std::string(format::kDictionaryName);
  // Locked before it is first opened (the loading keeps the handles it
  // opens), so that what is read is the file the lock is on even when a
  // build put a new database in place meanwhile.
  HoldDatabase(dictionaryName);
  // A buffer that holds a whole dictionary of the usual size: it is read
  // in one go and parsed from memory.
  TextInput file(dictionaryName, 64 * 1024);
  databaseLocation = prefix;
  DictionaryReader in(file);
  Dictionary d;
  // The mark and the location digits.
  d.locationDigits = ReadMark(in);
  // The tables, items 2 to 36.
  ReadDictionaryTables(in, d);
  // Item 37: each term index's files must open.
  ReadItem37(in, d, [&](const std::string& blockFile, const std::string& entryFile) {
    currentLocation = kLocTermBlockFile;
    ProveOpens(prefix + blockFile);
    currentLocation = kLocTermEntryFile;
    ProveOpens(prefix + entryFile);
  });
  // Items 38 to 40: the record files stay open until the dictionary is read.
  std::vector<std::unique_ptr<TextInput>> recordFiles;
  ReadItems38To40(in, d, [&](const std::string& name) {
    currentLocation = kLocRecordFiles;
    missingFileName = prefix + name;
    recordFiles.push_back(std::make_unique<TextInput>(missingFileName, 16));
  });
  DeriveValues(d);
  CheckSizes(d);
  dictionary = std::move(d);
  // Every file closes as `recordFiles` and `file` go.
}

// The checks after the dictionary: every database file opens, enough
// handles, the files kept open for the run, the help file, the devices and
// the set name file.
void CheckAndOpenFiles() {
  // Keys typed during loading are dropped.
  System().keyboard.Flush();
  // Every listed file must open.
  currentLocation = kLocListedFiles;
  for (int i = 1; i <= dictionary.fileCount(); ++i) {
    missingFileName = DatabaseFileName(i);
    ProveOpens(missingFileName);
  }
  // The record files must reach the end of the last record: a file cut
  // short would otherwise be found only at the first record past the cut.
  CheckRecordFiles();
  // The operating system must grant enough file handles.
  currentLocation = kLocFileHandles;
  if (OpenFileLimit() < kHandlesNeeded) Raise(kErrAccess);
  {
    std::vector<std::unique_ptr<RandomFile>> test;
    int count = std::min(kHandleTestFiles, dictionary.fileCount());
    for (int i = 1; i <= count; ++i) test.push_back(std::make_unique<RandomFile>(DatabaseFileName(i), 1));
  }
  // Files 1 to item 21 stay open with their record lengths.
  currentLocation = kLocKeptFiles;
  OpenFiles& files = Files();
  int kept = std::clamp(dictionary.openFileCount, 0, dictionary.fileCount());
  files.kept.clear();
  files.kept.resize(static_cast<size_t>(kept) + 1);
  for (int i = 1; i <= kept; ++i) files.kept[static_cast<size_t>(i)] = OpenDatabaseFile(i);
  // The help file, the screen and the printer port.
  currentLocation = kLocDevices;
  files.help = std::make_unique<RandomFile>(AuxiliaryFileName(format::kHelpSuffix), format::kHelpRecordBytes);
  files.screen = std::make_unique<Device>("SCRN:");
  // Without a printer port the program starts and refuses to print later
  // (told without raising: the port is only missing when no printer is set).
  if (PrinterSetting().empty()) {
    HandleMainError(Failure(kErrDeviceUnavailable, currentLocation));
  } else {
    files.printer = std::make_unique<Device>("LPT1:");
  }
  // The three work buffers need no allocation: they are part of the program.
  // The set name file, created when missing. A database directory that
  // may not be written (read-only media) has none that can be made: the run
  // keeps its set names in memory and says so at the first set.
  currentLocation = kLocSetNameFile;
  try {
    files.setNames =
        std::make_unique<RandomFile>(AuxiliaryFileName(format::kSetNameSuffix), format::kSetNameRecordBytes, true);
  } catch (const Failure&) {
    files.setNames.reset();
  }
}

// Shows one title screen; returns the key that closed it.
Key ShowTitleScreen(int k) {
  std::array<uint8_t, format::kTitleScreenBytes> scratch;
  std::memset(scratch.data(), ' ', format::kTitleScreenBytes);
  ReadBlock(AuxiliaryFileName(std::string(format::kTitleSuffix) + std::to_string(k)), 0, scratch.data(),
            format::kTitleScreenBytes);
  SetColours(palette.normalFg, palette.normalBg);
  ClearScreen();
  WriteCells(scratch.data(), 1, 1, format::kTitleScreenBytes, AttrNormal());
  WriteText(kEnterPrompt, k == 1 ? 24 : 25, 28, AttrHighlight() | 0x80);
  Keyboard& keyboard = System().keyboard;
  Key key;
  for (;;) {
    key = keyboard.Wait();
    if (key.is(kEnter)) break;
    if (key.isScan(kScanAltC)) {
      TogglePalette();
      break;
    }
  }
  ClearScreen();
  return key;
}

}  // namespace

namespace {
void Nothing() {}
constexpr LoaderHooks kDefaultLoaderHooks = {Nothing};
}  // namespace

LoaderHooks loaderHooks = kDefaultLoaderHooks;

void ResetLoaderHooks() { loaderHooks = kDefaultLoaderHooks; }

void LoadDatabase() {
  searchDrive = 'C';
  for (;;) {
    try {
      // Each attempt keeps the files its checks open for the steps after
      // them, and lets them go when it ends.
      FileScope files(true);
      ReadDictionary();
      ResetRecordStore();
      ResetTermIndexes();
      CheckAndOpenFiles();
      ReadDatabaseStamp();  // the edition stamp, when the builder left one
      return;
    } catch (const Failure& f) {
      CloseAllFiles();
      ErrorOutcome outcome = HandleMainError(f);
      // NextDrive and RestartLoading both run the loading again from the
      // drive search, with the letter the handler left; nothing else can resume here.
      if (outcome != ErrorOutcome::NextDrive && outcome != ErrorOutcome::RestartLoading) EndProgram(1, true);
    }
  }
}

void ShowTitleScreens() {
  helpTopic = -1;  // Alt-C is accepted here
  for (;;) {
    ShowTitleScreen(1);
    Key last = ShowTitleScreen(2);
    SetColours(palette.normalFg, palette.normalBg);
    ClearScreen();
    if (!last.isScan(kScanAltC)) break;
  }
}

// ---- Files kept open ----

bool IsKeptOpen(int fileNumber) {
  auto& kept = Files().kept;
  return fileNumber >= 1 && fileNumber < static_cast<int>(kept.size()) && kept[static_cast<size_t>(fileNumber)];
}

RandomFile& KeptFile(int fileNumber) {
  if (!IsKeptOpen(fileNumber)) Raise(kErrBadFileNumber);
  return *Files().kept[static_cast<size_t>(fileNumber)];
}

RandomFile& HelpFile() {
  if (!Files().help) Raise(kErrBadFileNumber);
  return *Files().help;
}

bool HasSetNameFile() { return Files().setNames != nullptr; }

RandomFile& SetNameFile() {
  if (!Files().setNames) Raise(kErrBadFileNumber);
  return *Files().setNames;
}

Device& ScreenDevice() {
  if (!Files().screen) Raise(kErrBadFileNumber);
  return *Files().screen;
}

Device* PrinterDevice() { return Files().printer.get(); }

void CloseAllFiles() {
  OpenFiles& files = Files();
  files.kept.clear();
  files.help.reset();
  loaderHooks.setNameFileClosing();  // the set names stop going to the file being closed
  files.setNames.reset();
  files.screen.reset();
  files.printer.reset();
}

}  // namespace seeker
