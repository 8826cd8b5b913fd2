// The database schema: everything the dictionary states about a database
// (fields, value lists, templates, label texts, export fields, hints, help,
// title screens, menus, sizes, file names) in readable JSON, plus how the
// columns of a company CSV fill the record fields and the search fields.
// All texts are held in code page 437, as they are written to the files.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace seeker::tools {

struct ValueDef {
  std::string text;  // value text as shown
  std::string code;  // what a CSV value or a record key matches (upper case)
  long min = -1;     // size classes: bounds of the class
  long max = -1;
};

// How a record yields its values (or terms) for one search field.
struct KeySource {
  enum Kind { kNone, kColumn, kRecordField, kNumbers, kFilled, kTerms };
  Kind kind = kNone;
  std::string column;       // kColumn: CSV column
  int recordField = 0;      // kRecordField, kNumbers
  std::string split;        // kColumn: separator of several values ("" = one value)
  int first = 0;            // first characters only (0 = whole text)
  int take = 0;             // first values only (0 = all)
  int skip = 0;             // kNumbers: characters to skip before the numbers
  int width = 0;            // kNumbers: digits per number (0 = the code width)
  std::vector<int> fields;  // kFilled, kTerms: record fields
};

struct SearchField {
  int number = 0;
  std::string name;
  int entryType = 0;
  int listWidth = 20;
  int typeAhead = 0;
  enum ListKind { kNoList, kExplicit, kTable, kDistinct, kRefer };
  ListKind listKind = kNoList;
  std::vector<ValueDef> values;  // kExplicit and kTable
  int referField = 0;            // kRefer: the field whose value numbers this list holds
  KeySource key;
  int rangeWidth = 6;  // entry type 4
};

struct RecordField {
  int number = 0;
  std::string name;
  int searchField = 0;
  std::string format = "text";  // text, phone, number, valueNumber, valueNumbers, sizeClass, executive
  std::vector<std::string> columns;
  std::string separator = " ";
  int width = 0;            // number: zero-padded width
  int valueField = 0;       // valueNumber(s), sizeClass: search field of the list
  std::string title;        // executive: title after the name
  std::string flagColumn;   // sizeClass: "Y" means estimated
};

struct TemplateItem {
  int code = 0;
  int label = 0;
};

struct ExportField {
  std::string name;
  int code = 0;
  int width = 0;
};

struct Hint {
  int error = 0;
  std::string text;
};

struct HelpTopic {
  std::string title;
  std::vector<std::string> lines;
};

struct MenuGeometry {
  int top = 3, tabColumn = 4, tabFlag = 0, tabWidth = 0;
};

struct TermIndexDef {
  std::vector<int> fields;  // search fields whose terms the index lists
  int maskBytes = 1;
  std::string blockFile, entryFile;
};

struct OrderKey {
  int recordField = 0;
  bool numeric = false;
  int chars = 0;  // compare the first characters only (0 = whole)
};

struct FileNames {
  std::string postings = "DIRDAT.PST";
  std::string note1 = "DIRDAT.UN1", note2 = "DIRDAT.UN2";
  std::string noteBitmap = "DIRDAT.UBM", noteLink = "DIRDAT.ULK";
  std::string names = "DIRDAT.NAM";
  std::string recordPositions = "DIRDAT.RPS", recordTexts = "DIRDAT.RTX";
  std::vector<std::string> orderKeys;    // orders 2 to 6
  std::vector<std::string> rangeValues;  // range fields 6, 9, 15, 16
  std::vector<std::string> rangeRecords;
};

struct Schema {
  std::string baseName = "DIRDAT";
  std::string titleLine;
  std::string productTitle;
  std::string dataNotice;
  std::string stateText;
  bool namesInFile = false;
  int nameRecordLength = 60;
  int entryCache = 3000;
  int termBlock = 960;
  int positionBlock = 1024;
  int recordWindow = 6000;
  int maxTermLength = 40;
  int codeWidth = 3;
  int handleBase = 25;
  int noteLength1 = 30, noteLength2 = 40;
  int storedOrderField = 0;  // record field the records are sorted by (0 = CSV order)
  FileNames files;
  int fieldMenuWidth = 22, fieldMenuTypeAhead = 0;
  std::vector<int> fieldMenuOrder;
  std::vector<SearchField> searchFields;  // numbered 1..n in order
  std::vector<RecordField> recordFields;  // numbered 1..n in order
  std::vector<TemplateItem> templates[4];  // formats 1 label, 2 card, 3 profile, 4 fourth
  std::vector<std::string> labels;         // label texts 0..n
  std::vector<ExportField> exportFields;
  std::vector<Hint> hints;
  std::vector<HelpTopic> help;
  std::vector<std::string> titleScreens[2];
  std::vector<int> functionKeys;
  std::vector<MenuGeometry> menus;
  std::vector<TermIndexDef> termIndexes;
  std::vector<OrderKey> orderKeys;  // orders 2 to 6

  const SearchField& Field(int n) const { return searchFields.at(static_cast<size_t>(n - 1)); }
};

// Parses and checks a schema (JSON text); `source` names it in messages.
// Throws BuildError naming the schema item that breaks a limit.
Schema ParseSchema(std::string_view json, const std::string& source);

// The bundled industrial-directory schema.
Schema BundledSchema();

// Fixed field facts of the program: the field-mask bit of a free-term field
// (0 = none) and the range fields with their file slots.
int FieldMaskBit(int field);

}  // namespace seeker::tools
