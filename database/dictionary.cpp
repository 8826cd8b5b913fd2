// The one Dictionary of the run and its lookups: location prefixes, file
// names, field names and value texts, the function-key and menu tables.
#include "database/dictionary.h"

#include "database/filelayouts.h"
#include "platform/failure.h"
#include "platform/filescope.h"

namespace seeker {

// Answers questions about the loaded tables without changing them, so the lookups can be called in
// any order once the tables are filled. An index outside its table yields a neutral value (0, 1,
// an empty text or the bare location) instead of an error. Field names and value texts come from
// memory when textSource is 0 and otherwise from fixed-length records of the text file.
Dictionary dictionary;
std::string databaseLocation = "C:";

namespace {

std::string TrimRightBlanks(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

template <class T>
bool InRange(const T& list, long i) {
  return i >= 0 && i < static_cast<long>(list.size());
}

// Record n of the text file of item 22, read whole with its record length.
std::string TextFileRecord(long n) {
  if (n < 1) return std::string();
  // Never below 1, so the buffer is not empty. Record 3 of length 20 is read from byte 40.
  int length = RecordLengthOf(dictionary.textFile);
  std::string record(static_cast<size_t>(length), ' ');
  size_t got = ReadBlock(DatabaseFileName(dictionary.textFile), static_cast<uint64_t>(n - 1) * static_cast<uint64_t>(length),
                         record.data(), record.size());
  // A short read drops the blank padding; a record past the end becomes an empty text.
  record.resize(got);
  return record;
}

// Text number n of the value texts (from 1).
std::string ValueTextNumber(long n) {
  // InRange accepts 0, but text 0 is only a placeholder, hence the extra test.
  if (dictionary.textSource == 0) return InRange(dictionary.valueTexts, n) && n >= 1 ? std::string(dictionary.valueTexts[static_cast<size_t>(n)]) : std::string();
  return TextFileRecord(n);
}

}  // namespace

int LocationDigit(int fileNumber) {
  if (fileNumber < 1 || fileNumber > static_cast<int>(dictionary.locationDigits.size())) return 0;
  char c = dictionary.locationDigits[static_cast<size_t>(fileNumber - 1)];
  return c >= '0' && c <= '9' ? c - '0' : 0;
}

const std::string& LocationPrefix(int fileNumber) {
  // Both location prefixes that a digit can choose are the DatabaseLocation.
  (void)LocationDigit(fileNumber);
  return databaseLocation;
}

std::string DatabaseFileName(int fileNumber) {
  if (!InRange(dictionary.fileList, fileNumber) || fileNumber < 1) return LocationPrefix(fileNumber);
  return LocationPrefix(fileNumber) + dictionary.fileList[static_cast<size_t>(fileNumber)];
}

std::string AuxiliaryFileName(std::string_view suffix) {
  return databaseLocation + dictionary.auxiliaryBaseName + std::string(suffix);
}

int RecordLengthOf(int fileNumber) {
  if (fileNumber < 1 || !InRange(dictionary.recordLength, fileNumber)) return 1;
  int length = dictionary.recordLength[static_cast<size_t>(fileNumber)];
  return length > 0 ? length : 1;
}

std::unique_ptr<RandomFile> OpenDatabaseFile(int fileNumber) {
  return std::make_unique<RandomFile>(DatabaseFileName(fileNumber), RecordLengthOf(fileNumber));
}

std::string FieldName(int field) {
  // Entry 0 is a real name here, whereas the text file path returns an empty text for field 0.
  if (dictionary.textSource == 0)
    return InRange(dictionary.fieldNames, field) ? TrimRightBlanks(dictionary.fieldNames[static_cast<size_t>(field)]) : std::string();
  return TrimRightBlanks(TextFileRecord(field));
}

int ValueListStart(int field) {
  return InRange(dictionary.valueListStart, field) ? dictionary.valueListStart[static_cast<size_t>(field)] : 1;
}

int ValueCount(int field) {
  // The list's last entry only closes the field before it. With starts 1, 4, 9, field 1 has 9 - 4
  // = 5 values and field 2 has none.
  if (field < 0 || !InRange(dictionary.valueListStart, field + 1)) return 0;
  int n = ValueListStart(field + 1) - ValueListStart(field);
  return n > 0 ? n : 0;
}

std::string ValueText(int field, int value) {
  // Expects value in 1..ValueCount(field), as a larger one lands in the next field's texts. With a
  // list start of 4, value 2 is text 5.
  std::string text = ValueTextNumber(static_cast<long>(ValueListStart(field)) + value - 1);
  if (field == 11) {
    // Field 11 stores the numbers of values of field 10.
    int x = std::atoi(text.c_str());
    // The text of field 11 is itself a value number: "7" with field 10 starting at 200 gives text
    // 206.
    text = ValueTextNumber(static_cast<long>(ValueListStart(10)) + x - 1);
  }
  return TrimRightBlanks(text);
}

int EntryTypeOf(int field) {
  return field >= 1 && InRange(dictionary.entryType, field) ? dictionary.entryType[static_cast<size_t>(field)] : 0;
}

int KeyMenu(int key) {
  return key >= 1 && key <= kFunctionKeys ? dictionary.keyMenu[static_cast<size_t>(key)] : 0;
}

int MenuKey(int menu) {
  // Stops at the loaded keys, so the zeros after them cannot match menu 0. The lowest key wins
  // when several share a menu.
  for (int k = 1; k <= dictionary.keyMenuCount; ++k)
    if (dictionary.keyMenu[static_cast<size_t>(k)] == menu) return k;
  return 0;
}

MenuGeometry MenuGeometryOf(int menu) {
  return menu >= 1 && menu <= kMaxMenuGeometry ? dictionary.menuGeometry[static_cast<size_t>(menu)] : MenuGeometry{};
}

bool HasHelpTopic(int topic) {
  // The last entry serves only as an end mark. With starts 1, 6, 6 for topics 1 to 3, only topic 1
  // has lines.
  return topic >= 1 && topic < dictionary.helpTopicCount() &&
         HelpTopicStart(topic) < HelpTopicStart(topic + 1);
}

int HelpTopicStart(int topic) {
  return topic >= 1 && InRange(dictionary.helpTopicStart, topic) ? dictionary.helpTopicStart[static_cast<size_t>(topic)] : 1;
}

const std::string& TitleLine() { return dictionary.titleLine; }

long RecordCount() { return dictionary.recordCount; }

int SectionOfField(int field) {
  for (int s = 1; s < static_cast<int>(dictionary.sectionField.size()); ++s)
    if (dictionary.sectionField[static_cast<size_t>(s)] == field) return s;
  return 0;
}

long SectionStart(int section) {
  // 0 is also the true start of section 1, so it does not by itself mean a missing section.
  return section >= 1 && InRange(dictionary.sectionStart, section) ? dictionary.sectionStart[static_cast<size_t>(section)] : 0;
}

int FindHint(int error, int altError) {
  for (int i = 1; i <= dictionary.hintCount(); ++i) {
    int e = dictionary.diskHints[static_cast<size_t>(i)].error;
    // List order decides, not which number matched: with hints 61 then 70, error 70 and altError
    // 61 return 1. An altError of 0 means no alternative and must not match a hint stored with
    // number 0.
    if (e == error || (altError != 0 && e == altError)) return i;
  }
  return 0;
}

}  // namespace seeker
