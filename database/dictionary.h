// The in-memory Dictionary: every table of the database dictionary
// DIRDAT.WJP under the name of its content, the values derived from them, the
// lookups of field names and value texts, and the files that stay open for
// the whole run. Filled once by LoadDatabase, read-only afterwards.
//
// Indexing: every list is indexed as the dictionary numbers it. Lists
// numbered from 1 keep an unused element 0 (so `fileList[i]` is file i);
// lists with a meaningful entry 0 (value-list starts, help topic starts, the
// field table of item 10, the label texts) keep it at index 0.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/printer.h"
#include "platform/randomfile.h"

namespace seeker {

// Entry types of the search fields (item 4).
enum EntryType : int {
  kEntryFreeTerm = 1,
  kEntryValueList = 2,
  kEntryCodedList = 3,
  kEntryRange = 4,
  kEntryUserNote = 5,
  kEntryFreeTermToo = 6,
};

// Texts numbered from 0, kept one after another in one string: a dictionary
// holds thousands of value texts, most of them a few characters long.
class TextList {
 public:
  TextList() = default;
  TextList(std::initializer_list<std::string_view> texts) {
    for (std::string_view t : texts) Add([&](std::string& all) { all.append(t); });
  }
  size_t size() const { return ends_.size(); }
  std::string_view operator[](size_t i) const {
    const size_t begin = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(text_).substr(begin, ends_[i] - begin);
  }
  // A new last text: `write` appends it to the texts before it.
  template <class Write>
  void Add(Write&& write) {
    write(text_);
    ends_.push_back(text_.size());
  }
  void Reserve(size_t texts) { ends_.reserve(texts); }

 private:
  std::string text_;
  std::vector<size_t> ends_;  // where each text ends in text_
};

// Menu geometry of item 29, per menu.
struct MenuGeometry {
  int topRow = 0;
  int tabColumn = 0;
  int tabAttached = 0;  // the tab flag
  int tabWidth = 0;
};

// One disk error hint of item 14.
struct DiskHint {
  int error = 0;
  std::string text;  // the line after its first two characters
};

// One term index: items 26 and 37, and its derived entry count.
struct TermIndexInfo {
  std::vector<std::string> directory;  // lines 1..c (index 0 unused)
  std::vector<long> directoryNumbers;  // the entry number that starts each line
  int maskLength = 0;                  // field mask bytes per entry
  std::string blockFileName;           // term block file, without location
  std::string entryFileName;           // term entry file, without location
  long entryCount = 0;                 // number on the last line, minus 1
  int directoryLines() const { return static_cast<int>(directory.size()) - 1; }
};

// The output templates of one format: the first column (item 6) and the
// second (item 31), entries 1..count.
struct OutputTemplate {
  std::vector<int> first;   // index 0 unused
  std::vector<int> second;  // index 0 unused
  int count() const { return static_cast<int>(first.size()) - 1; }
};

constexpr int kMaxDiskHints = 10;      // item 14
constexpr int kFunctionKeys = 10;      // item 28
constexpr int kMaxMenuGeometry = 15;   // item 29
constexpr int kOutputFormats = 4;      // items 6 and 31

struct Dictionary {
  // ---- Items 1 to 3 ----
  std::string locationDigits;           // item 1 after "BIGR&C"
  std::string auxiliaryBaseName;        // item 2 (DIRDAT)
  std::vector<std::string> fileList;    // item 3, files 1..n

  // ---- Fields ----
  std::vector<int> entryType;           // item 4, fields 1..n
  std::vector<int> recordFieldSearchField;  // item 5, record fields 1..n
  std::array<OutputTemplate, kOutputFormats + 1> outputTemplates;  // items 6, 31; formats 1..4
  std::vector<int> recordLength;        // item 7, files 1..n
  int textSource = 0;                   // item 8: 0 = texts in the dictionary
  std::vector<int> valueListStart;      // item 9, entries 0..n (entry 0 = 1)
  std::vector<int> listWidth;           // item 10, fields 0..n (0 = field menu)
  std::vector<int> listTypeAhead;       // item 10, fields 0..n
  std::vector<std::string> fieldNames;  // item 10, fields 0..n (item 8 = 0 only)
  TextList valueTexts;                  // item 11, texts 1..n (item 8 = 0 only)
  std::vector<int> fieldMenuFields;     // item 12, field menu items 1..n
  std::vector<int> exportFieldWidths;   // item 13, 1..n
  std::vector<DiskHint> diskHints;      // item 14, entries 1..n (index 0 unused)
  double recordCountValue = 0;          // item 15 as stored, N
  int baseHandle = 0;                   // item 16
  int firstNoteFile = 0;                // item 18
  int firstNoteField = 0;               // item 19
  int firstOrderFile = 0;               // item 20
  int openFileCount = 0;                // item 21
  int textFile = 0;                     // item 22

  // ---- Term indexes ----
  double entryCacheValue = 0;           // item 23 as stored
  double termBlockValue = 0;            // item 24 as stored, B
  int termIndexCount = 0;               // item 25, K
  std::vector<TermIndexInfo> termIndexes;  // items 26, 37; indexes 1..K

  // ---- Menus and help ----
  std::vector<int> helpTopicStart;      // item 27, topics 0..n (entry 0 = 1)
  std::array<int, kFunctionKeys + 1> keyMenu{};  // item 28, keys 1..10
  int keyMenuCount = 0;
  std::array<MenuGeometry, kMaxMenuGeometry + 1> menuGeometry{};  // item 29, menus 1..15
  int menuGeometryCount = 0;
  std::vector<std::string> labelTexts;  // item 30, texts 0..n, last character dropped

  // ---- Postings ----
  int postingsFile = 0;                 // item 32
  std::vector<double> sectionSize;      // item 34, sections 1..m-1
  int sectionCount = 0;                 // m
  std::vector<int> sectionField;        // item 36, sections 1..m

  // ---- Record files, main screen, export ----
  std::string positionFileName;         // item 38
  int positionBlockSize = 0;            // item 38, S
  std::string textFileName;             // item 38
  int windowSize = 0;                   // item 39, W
  std::string titleLine;                // item 39, main screen title line
  int lookupWidth = 0;                  // item 39, code width for value lookups on output
  std::string fixedItemText;            // item 39, text for one fixed output item
  std::vector<std::string> exportFieldNames;  // item 40, 1..n
  std::vector<int> exportFieldCodes;          // item 40, 1..n

  // ---- Derived values ----
  long recordCount = 0;                 // N as a whole number
  int largestValueList = 0;             // largest difference of successive item-9 entries
  int noteBitmapBytes = 1;              // INT(N / 8) + 1
  uint16_t entryCacheBytes = 0;         // item 23 as an unsigned 16-bit value
  int termBlockSize = 0;                // B
  int blockBufferBytes = 64;            // 64 * (INT(B / 64) + 1)
  std::vector<long> sectionStart;       // sections 1..m: start record, from 0

  // Counts.
  int fileCount() const { return static_cast<int>(fileList.size()) - 1; }
  int fieldCount() const { return static_cast<int>(entryType.size()) - 1; }
  int hintCount() const { return static_cast<int>(diskHints.size()) - 1; }
  int helpTopicCount() const { return static_cast<int>(helpTopicStart.size()) - 1; }
  int fieldMenuCount() const { return static_cast<int>(fieldMenuFields.size()) - 1; }
  int labelCount() const { return static_cast<int>(labelTexts.size()) - 1; }
  int exportFieldCount() const { return static_cast<int>(exportFieldNames.size()) - 1; }
};

// The one dictionary of the run.
extern Dictionary dictionary;
// The drive prefix under which the dictionary was found ("C:").
extern std::string databaseLocation;

// ---- Accessors ----
// The location digit of file i: character i of item 1's rest, 0 when missing
// or not a digit.
int LocationDigit(int fileNumber);
// The location prefix of file i: the DatabaseLocation for either digit.
const std::string& LocationPrefix(int fileNumber);
// The prefixed name of file i of the file list.
std::string DatabaseFileName(int fileNumber);
// The prefixed name of an auxiliary file: base name of item 2 plus suffix.
std::string AuxiliaryFileName(std::string_view suffix);
// Opens file i of the list for random access with its record length.
std::unique_ptr<RandomFile> OpenDatabaseFile(int fileNumber);
// Record length of file i (item 7), 1 when the file has none.
int RecordLengthOf(int fileNumber);

// The name of field f (trailing blanks removed).
std::string FieldName(int field);
// Number of value texts of field f: s(f + 1) - s(f).
int ValueCount(int field);
// The value-list start s(f) of field f.
int ValueListStart(int field);
// The value text of value v (from 1) of field f, trailing blanks removed;
// field 11 names values of field 10 by number.
std::string ValueText(int field, int value);
// Entry type of search field f (0 outside the table).
int EntryTypeOf(int field);

// Function-key table (item 28): key 1..10 to menu, and menu to key (0 = none).
int KeyMenu(int key);
int MenuKey(int menu);
// Menu geometry of item 29 (all zero outside menus 1..15).
MenuGeometry MenuGeometryOf(int menu);
// First help line of topic t (entry 0 and missing entries read as 1).
int HelpTopicStart(int topic);
// The help has topic t: it starts before the next topic (or the end).
bool HasHelpTopic(int topic);
// The title line of the main screen (item 39).
const std::string& TitleLine();
// Number of records N.
long RecordCount();
// Postings section of field f (0 when none), and its start record from 0.
int SectionOfField(int field);
long SectionStart(int section);
// The disk error hint for an error number: index into diskHints, 0 for none.
int FindHint(int error, int altError = 0);

// ---- Files kept open from start-up to the end ----
// File i (1 to item 21) open for random access; raises 52 when not open.
RandomFile& KeptFile(int fileNumber);
bool IsKeptOpen(int fileNumber);
// The help file (70-byte lines) and the set name file (70-byte records).
RandomFile& HelpFile();
RandomFile& SetNameFile();
// False when the set name file could be neither opened nor created.
bool HasSetNameFile();
// The screen device and the printer port; the printer is null when unavailable.
Device& ScreenDevice();
Device* PrinterDevice();
// Closes every file the program keeps open.
void CloseAllFiles();

// What the loader lends others of the files it closes. The default does
// nothing; the set names put theirs in when they are given the set name file.
struct LoaderHooks {
  // Runs before CloseAllFiles closes the set name file.
  void (*setNameFileClosing)();
};
extern LoaderHooks loaderHooks;
void ResetLoaderHooks();

// ---- Start-up ----
// The loading sequence: drive search, dictionary, file checks, files kept
// open. Returns with the dictionary filled, or ends the program through the
// error screens.
void LoadDatabase();
// The two title screens; returns when the user has passed both.
void ShowTitleScreens();

}  // namespace seeker
