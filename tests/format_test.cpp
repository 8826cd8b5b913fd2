// Record formatting: the item texts of the export modes, the lines of the
// Mailing Label, the Target Market Card and the Complete Company Profile, the
// line break and the line buffer limit, labels side by side, the note lines,
// the contact line, and every record of the bundled sample in each format.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <map>
#include <sstream>

#include "database/dictionary.h"
#include "database/records.h"
#include "dictionary_fixture.h"
#include "errors_backend.h"
#include "output/recordformat.h"
#include "record_text.h"

namespace seeker {
namespace {

namespace fs = std::filesystem;
using seeker::testing::Fields;
using seeker::testing::RecordOf;
using Lines = std::vector<std::string>;

// ---- A small directory in memory ----

// The record being formatted, its notes and how often they were read.
std::string currentRecord;
// SetNotes fills this for a test, and SetUp empties it, so a case that never calls SetNotes
// formats a record without notes.
RecordNotes currentNotesOfTest;
// Counts since SetUp, not since the last SetNotes, so a test that makes several calls compares
// running totals.
int notesReads = 0;

// The record number is ignored. Requests for record 1, 2, 3 or 7 all format currentRecord, and a
// test that needs two different records changes it between the calls.
std::string TestRecordText(uint32_t) { return currentRecord; }
RecordNotes TestRecordNotes(uint32_t) {
  // Counting here, at the source, is what lets a test tell one read of both notes from a read for
  // each note item.
  ++notesReads;
  return currentNotesOfTest;
}
// The dictionary the layouts are made of. The loaded dictionary stays empty
// in these tests, so that a layout made of anything but these facts shows.
Dictionary layoutFacts;
// The facts are taken from layoutFacts at the moment of the call, so a template or label that a
// test changes after SetUp still counts.
FormatDictionary TestDictionaryFacts() { return FormatDictionaryOf(layoutFacts); }

// The first key is a search field, not a record field; recordFieldSearchField leads from one to
// the other. Record field 21 belongs to search field 10, so its code 001 is value 1 and gives the
// text that begins with 3452. In the same way field 13 leads to 7, fields 15 to 20 to 8, and field
// 5 to 12.
std::string TestValueText(int field, int value) {
  static const std::map<std::pair<int, int>, std::string> texts = {
      {{7, 1}, "EXPORT"},
      {{7, 2}, "IMPORT"},
      {{7, 3}, "IMPORT AND EXPORT"},
      {{8, 1}, "CHIEF EXECUTIVE"},
      {{8, 2}, "PLANT MANAGER"},
      {{8, 3}, "PURCHASING MANAGER"},
      {{10, 1}, "3452 BOLTS, NUTS, SCREWS, RIVETS AND WASHERS"},
      {{10, 2}, "3451 SCREW MACHINE PRODUCTS"},
      {{10, 3}, "3469 METAL STAMPINGS"},
      {{10, 4}, "3312 STEEL WORKS"},
      {{10, 5}, "3441 FABRICATED STRUCTURAL METAL"},
      {{10, 6}, "3599 INDUSTRIAL MACHINERY"},
      {{10, 7}, "3494 VALVES AND PIPE FITTINGS"},
      {{10, 8}, "3544 SPECIAL DIES AND TOOLS"},
      {{12, 3}, "10 TO 19 EMPLOYEES"},
  };
  auto it = texts.find({field, value});
  // A value without a text is empty rather than an error. The case with trade value 4 rests on
  // this: the pair {7, 4} is not in the table, so the export item must come out empty.
  return it == texts.end() ? std::string() : it->second;
}

// The company most cases start from; a case names only what it changes.
Fields BaseCompany() {
  // Fields 2, 9 and 16 to 20 are left out, so the plain company has no second address line, no fax
  // and one executive. Field 5 holds a flag letter and a class number (A3), field 12 has leading
  // zeros to be stripped, and field 21 holds a single three-digit code. Many expected lines below
  // depend on these values, so a change here changes them too.
  return {{1, "ACME BOLT COMPANY"}, {3, "100 MAIN ST"}, {4, "CLEVELAND"},     {5, "A3"},
          {6, "44101"},             {7, "CUYAHOGA"},    {8, "216-555-0100"},  {10, "BOLTS AND NUTS"},
          {11, "5000"},             {12, "000045"},     {13, "3"},            {14, "1950"},
          {15, "SMITH JOHN, CHIEF EXECUTIVE"},          {21, "001"}};
}

// A change replaces the whole text of its field, so {15, ""} is how a case takes the executive
// away. Fields that are not named keep the base text.
Fields With(Fields changes) {
  Fields f = BaseCompany();
  for (auto& [n, text] : changes) f[n] = text;
  return f;
}

void SetTemplate(int format, std::vector<std::pair<int, int>> items) {
  OutputTemplate& t = layoutFacts.outputTemplates[static_cast<size_t>(format)];
  // Both lists begin with an unused entry because items are counted from 1, as in
  // FormattedRecord::items. The two lists must stay equally long: entry i of the second is the
  // label number of item i in the first.
  t.first = {0};
  t.second = {0};
  for (auto [code, label] : items) {
    t.first.push_back(code);
    t.second.push_back(label);
  }
}

// Puts the four functions above in place of the database, so that a layout depends only on
// currentRecord, the notes, the value table and layoutFacts. A test sets these first, then calls
// FormatRecord with a line buffer for a layout or an empty one for an export.
class FormatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dictionary = Dictionary{};
    // Starting from an empty dictionary drops templates and labels that an earlier test added,
    // such as the item list of format 4.
    layoutFacts = Dictionary{};
    // Record fields 1..22 and the search fields they belong to.
    layoutFacts.recordFieldSearchField = {0, 2, 0, 0, 4, 12, 6, 1, 13, 0, 3, 9, 16, 7, 15, 8, 8, 8, 8, 8, 8, 10, 14};
    layoutFacts.entryType = {0, 2, 1, 6, 2, 2, 4, 3, 2, 4, 3, 2, 3, 2, 2, 4, 4, 5, 5};
    SetTemplate(kMailingLabel, {{0, 0}, {1, 0}, {3, 0}, {4, 0}, {0, 0}, {6, 0}});
    // Item 8 here is the fax (code 9 with label 19). FormatCountyCardTest repeats this list with
    // only that item changed, so the two lists have to be kept in step.
    SetTemplate(kTargetMarketCard, {{120, 0}, {121, 0}, {3, 16}, {2, 17}, {4, 17}, {6, 0}, {8, 18}, {9, 19},
                                    {12, 22}, {11, 23}, {15, 24}, {16, 17}, {17, 17}, {18, 17}, {19, 17},
                                    {20, 17}, {125, 25}, {101, 27}, {102, 28}});
    SetTemplate(kCompanyProfile, {{1, 0}, {121, 3}, {3, 2}, {2, 4}, {4, 4}, {6, 0}, {11, 5}, {13, 6},
                                  {15, 7}, {16, 8}, {17, 8}, {18, 8}, {19, 8}, {20, 8}, {21, 9}, {10, 10},
                                  {7, 11}, {8, 12}, {9, 13}, {14, 14}, {12, 15}, {124, 0}, {101, 20}, {102, 21}});
    // A label's number is its place in this list, counted from 0, and the templates refer to it by
    // that number. Inserting a text in the middle would shift every later label;
    // FormatJoinedNotesTest also relies on 28 being the last number. The blank labels line up
    // values below a heading: label 8 has the same 11 characters as "PERSONNEL: ", and label 17
    // the same 8 as "ADDR:   ".
    layoutFacts.labelTexts = {"",        "           ", "ADDRESS:  ", "DIVISION: ", "          ",
                              "ANNUAL SALES ($000): ", "IMPORT/EXPORT: ", "PERSONNEL: ", "           ",
                              "SIC CODES: ", "PRODUCTS: ", "COUNTY: ", "PHONE: ", "FAX: ", "ESTABLISHED: ",
                              "EMPLOYEES: ", "ADDR:   ", "        ", "PHONE:  ", "FAX: ", "NAME: ", "DATA: ",
                              "EMPL: ", "SALES $000: ", "EXECS:  ", "SIC:    ", "SIZE CLASS: ", "NAME:   ",
                              "DATA:   "};
    // This text is item 122 of the exports, and it also stands between the city and the ZIP code
    // in the layouts: "CLEVELAND, OH  44101".
    layoutFacts.fixedItemText = "OH";
    // Coded fields are cut into pieces of this many digits, so "001002003" is read as the three
    // codes 001, 002 and 003.
    layoutFacts.lookupWidth = 3;
    // From here on the formatter reads through the test functions. TearDown has to undo this,
    // because formatSources outlives the fixture and would otherwise still point at them in the
    // tests that follow.
    formatSources = FormatSources{TestRecordText, TestRecordNotes, TestValueText, TestDictionaryFacts};
    currentNotesOfTest = RecordNotes{};
    notesReads = 0;
  }
  void TearDown() override {
    ResetFormatSources();
    dictionary = Dictionary{};
    layoutFacts = Dictionary{};
  }

  // One storage area serves every LineBuffer of a test, so a second call of Buffer overwrites the
  // lines of the first. Compare or copy the lines before asking for a new buffer.
  std::array<uint8_t, kLineBufferBytes> bytes{};
  LineBuffer Buffer(int width, int across = 1) {
    bytes.fill('~');  // whatever an earlier record left
    return LineBuffer{bytes.data(), width, across};
  }
};

void SetNotes(const std::string& note1, const std::string& note2) {
  currentNotesOfTest = RecordNotes{};
  currentNotesOfTest.text[1] = note1;
  currentNotesOfTest.text[2] = note2;
  // Adds two truth values, so the count is the number of notes with text: 1 when only note 2 is
  // given, although that note stays in slot 2. Slot 0 is not used.
  currentNotesOfTest.count = !note1.empty() + !note2.empty();
}

// Lines 0 to the last of a column, trailing blanks removed.
Lines LinesOf(const LineBuffer& b, int last, int column = 0) {
  Lines out;
  for (int l = 0; l <= last; ++l) {
    std::string s = b.Get(l, column);
    // On a line of blanks the search finds nothing and returns npos; npos + 1 wraps to 0, so the
    // whole line is erased and an empty text is compared. Only blanks are trimmed, so a zero byte
    // or a leftover '~' stays visible.
    s.erase(s.find_last_not_of(' ') + 1);
    out.push_back(s);
  }
  return out;
}

// A line with a second value from column 54 (the profile's right-hand column).
std::string Pair(std::string left, const std::string& right) {
  // The resize pads a short text and would cut a long one, so the right-hand value starts at index
  // 53 in either case. A left-hand text has 52 characters at most beside a value, which leaves one
  // blank between the two.
  left.resize(53, ' ');
  return left + right;
}
std::string Blanks(size_t n) { return std::string(n, ' '); }

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// ---- Export modes: the text of each chosen field ----

struct ExportCase {
  const char* name;
  FormatMode mode;
  // Applied over BaseCompany by With, so an empty list means the plain company.
  Fields changes;
  std::vector<int> codes;
  // Entry i is compared with item i + 1 of the result, since the formatter counts items from 1.
  std::vector<std::string> items;
};

class FormatExportTest : public FormatTest, public ::testing::WithParamInterface<ExportCase> {};

TEST_P(FormatExportTest, GivesEachChosenFieldItsText) {
  const ExportCase& c = GetParam();
  currentRecord = RecordOf(With(c.changes));
  // Every export case has a first note and an empty second one; only cases that choose item 101,
  // 102 or 115 can show a difference.
  SetNotes("J SMITH", "");
  FormatSettings options;
  options.fixedLabelCode = "ABC";
  // An export gives its texts in items and lays out no lines, so the buffer has no storage behind
  // it and lastLine must stay -1.
  LineBuffer none;
  // The request holds a pointer to the codes, so the vector has to live until FormatRecord
  // returns. The record number 7 has no meaning here.
  FormatRequest request{7, kCompanyProfile, c.mode, 0, &c.codes};
  FormattedRecord r = FormatRecord(request, options, none);
  // This must hold before the items are read; a wrong count ends the case instead of comparing
  // texts of the wrong fields.
  ASSERT_EQ(r.itemCount, static_cast<int>(c.codes.size()));
  EXPECT_EQ(r.lastLine, -1);
  for (size_t i = 0; i < c.items.size(); ++i) EXPECT_EQ(r.items[i + 1], c.items[i]) << "field " << i + 1;
}

// Items 125 and 126 share out field 21: the first code, then all the others. For 001002003 item
// 125 is 3452 and item 126 holds 3451 and 3469. Fixed fields run them together as 34513469. The
// comma-delimited form puts "," with its quotes between them, so that quotes set around the whole
// item make two fields. Items 123 and 124 split field 5 in the same way into class text and E
// flag, while item 5 gives both, two blanks apart. A missing value is an empty text here, not the
// N/A of the layouts.
const ExportCase kExportCases[] = {
    {"NameParts", FormatMode::CommaDelimited, {{1, "ACME - BOLT DIV"}}, {120, 121, 1}, {"ACME", "BOLT DIV", "ACME - BOLT DIV"}},
    {"NameWithoutSecondPart", FormatMode::FixedField, {}, {120, 121}, {"ACME BOLT COMPANY", ""}},
    {"SicCodesCommaDelimited", FormatMode::CommaDelimited, {{21, "001002003"}}, {125, 126}, {"3452", "3451\",\"3469"}},
    {"SicCodesFixedField", FormatMode::FixedField, {{21, "001002003"}}, {125, 126}, {"3452", "34513469"}},
    {"OnlyPrimarySic", FormatMode::CommaDelimited, {{21, "001"}}, {125, 126}, {"3452", ""}},
    {"NoSic", FormatMode::FixedField, {{21, ""}}, {125, 126}, {"", ""}},
    {"ImportAndExport", FormatMode::CommaDelimited, {{13, "3"}}, {13}, {"IE"}},
    {"ExportOnly", FormatMode::FixedField, {{13, "1"}}, {13}, {"E"}},
    {"ImportOnly", FormatMode::FixedField, {{13, "2"}}, {13}, {"I"}},
    {"UnknownTradeValue", FormatMode::CommaDelimited, {{13, "4"}}, {13}, {""}},
    {"EstimatedSizeClass", FormatMode::CommaDelimited, {{5, "E3"}}, {5, 123, 124}, {"10 TO 19 EMPLOYEES  E", "10 TO 19 EMPLOYEES", "E"}},
    {"ActualSizeClass", FormatMode::FixedField, {{5, "A3"}}, {5, 124}, {"10 TO 19 EMPLOYEES", ""}},
    {"SizeFlagWithoutClass", FormatMode::FixedField, {{5, "E"}}, {5}, {""}},
    {"EmployeesWithoutZeros", FormatMode::FixedField, {{12, "000045"}}, {12}, {"45"}},
    {"EmployeesAllZeros", FormatMode::CommaDelimited, {{12, "000000"}}, {12}, {""}},
    {"EmptyTelephoneStaysEmpty", FormatMode::CommaDelimited, {{8, ""}}, {8, 9}, {"", ""}},
    {"FixedItems", FormatMode::FixedField, {}, {110, 122, 0, 130}, {"ABC", "OH", "", ""}},
    {"NoteAndContact", FormatMode::CommaDelimited, {}, {101, 102, 115}, {"J SMITH", "", "SMITH JOHN, CHIEF EXECUTIVE"}},
};
// The case name becomes part of the test name, so it has to be unique in its table and made of
// letters and digits only, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Format, FormatExportTest, ::testing::ValuesIn(kExportCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The name an export run shows for the record being written, in every mode:
// the company name up to its first " - ".
TEST_F(FormatTest, FormatNamesTheCompanyWithoutItsSecondPart) {
  // Only the first hyphen with a blank on both sides separates: "ACME-BOLT - WEST" keeps its own
  // hyphen. A separator at the very start leaves an empty name, not the second part.
  const struct {
    std::string stored, name;
  } cases[] = {
      {"ACME BOLT COMPANY", "ACME BOLT COMPANY"},
      {"ACME - BOLT DIV", "ACME"},
      {"ACME - BOLT - WEST", "ACME"},
      {"ACME-BOLT - WEST", "ACME-BOLT"},
      {" - BOLT DIV", ""},
      {"", ""},
  };
  // The company name is not among the chosen items, so a right name shows that it is filled in
  // whatever is exported.
  const std::vector<int> codes = {8};
  for (const auto& c : cases) {
    currentRecord = RecordOf(With({{1, c.stored}}));
    LineBuffer none, b = Buffer(kProfileLineWidth);
    EXPECT_EQ(FormatRecord({1, kCompanyProfile, FormatMode::CommaDelimited, 0, &codes}, {}, none).name, c.name);
    EXPECT_EQ(FormatRecord({1, kCompanyProfile, FormatMode::FixedField, 0, &codes}, {}, none).name, c.name);
    EXPECT_EQ(FormatRecord({1, kMailingLabel, FormatMode::Layout}, {}, b).name, c.name) << c.stored;
  }
}

TEST_F(FormatTest, FormatNotesAreReadOnceAndOnlyWhenNeeded) {
  currentRecord = RecordOf(BaseCompany());
  SetNotes("J SMITH", "CALL");
  LineBuffer none;
  FormatSettings options;
  std::vector<int> plain = {1, 8, 21}, notes = {101, 102, 115};
  // Neither chosen item needs a note, so the source must not be called and the flags stay false,
  // although notes are set.
  FormattedRecord r = FormatRecord({1, kCompanyProfile, FormatMode::CommaDelimited, 0, &plain}, options, none);
  EXPECT_EQ(notesReads, 0);
  EXPECT_FALSE(r.note1 || r.note2);
  // Three items depend on the notes: 101 and 102 directly, 115 because the contact may come from
  // note 1. One read has to serve all three.
  r = FormatRecord({1, kCompanyProfile, FormatMode::FixedField, 0, &notes}, options, none);
  EXPECT_EQ(notesReads, 1);
  EXPECT_TRUE(r.note1 && r.note2);
  EXPECT_EQ(r.notes.text[2], "CALL");
  // A label without a contact line needs no notes; one with a contact reads them.
  LineBuffer b = Buffer(LineWidthOf(kMailingLabel, 0));
  // Label format 3 has no contact line, so the running total stays at 1. Format 1 has one and
  // brings it to 2.
  options.labelFormat = 3;
  FormatRecord({1, kMailingLabel, FormatMode::Layout}, options, b);
  EXPECT_EQ(notesReads, 1);
  options.labelFormat = 1;
  FormatRecord({1, kMailingLabel, FormatMode::Layout}, options, b);
  EXPECT_EQ(notesReads, 2);
}

// ---- Layout mode: the lines of each format ----

struct LayoutCase {
  const char* name;
  int format;
  Fields changes;
  // Note 1 and note 2, at indexes 0 and 1, while RecordNotes counts them from 1.
  std::array<std::string, 2> notes;
  FormatSettings options;
  // The lines from 0 to lastLine exactly. One line too many or too few fails the case as well.
  Lines lines;
};

FormatSettings LabelOptions(int labelFormat, int variable, std::string fixed, PriorityOrder priority, bool screen) {
  FormatSettings o;
  // Format 1 puts the company before the contact, 2 the contact before the company, and 3 leaves
  // the contact out.
  o.labelFormat = labelFormat;
  // Chooses what is printed in the code line above the label. In the cases below 1 gives the area
  // code 216, 2 the first SIC code 3451, 3 the employees without zeros, 45, and 4 nothing. The
  // line is set to the right and ends at column 29: 22 blanks and "XYZ 216", 27 blanks and "45",
  // or 25 blanks and "3451".
  o.variableLabelCode = variable;
  // OFF means no fixed code, in capitals or small letters. With variable code 4 as well, the code
  // line is left out altogether.
  o.fixedLabelCode = std::move(fixed);
  o.priority = priority;
  o.screen = screen;
  return o;
}
// Places are tried from left to right. Numbers 1 to 6 stand for the executives in fields 15 to 20,
// 7 for the alternative title and 8 for note 1; a 0 is an unused place.
constexpr PriorityOrder kDefaultPriority{1, 2, 3, 4, 5, 6, 7, 8};
constexpr PriorityOrder kNoteFirst{8, 1, 2, 0, 0, 0, 0, 0};

// This text has 53 characters, so it meets the limit of each format. The profile needs 64 columns
// with its heading and can stay whole only without a right-hand value. The card needs 61 of its 47
// and breaks after CHIEF. The label cuts it to 30 and then drops the blank and comma left at the
// end.
const std::string kCeo = "VANDERHOOVEN JONATHAN QUINCY, CHIEF EXECUTIVE OFFICER";
const Fields kSixExecutives = {{1, "ACME BOLT COMPANY - FASTENER DIVISION"},
                               {2, "SUITE 5"},
                               {15, "VANDERHOOVEN JONATHAN QUINCY, CHIEF EXECUTIVE OFFICER"},
                               {16, "DOE JANE, PLANT MANAGER"},
                               {17, "ROE RICHARD, PURCHASING MANAGER"},
                               {18, "POE EDGAR, ENGINEERING MANAGER"},
                               {19, "LEE ANN, MARKETING/SALES MANAGER"},
                               {20, "KAY TOM, CHIEF FINANCIAL OFFICER"}};
const Lines kSixExecutivesCard = {"ACME BOLT COMPANY",
                                  "FASTENER DIVISION",
                                  "ADDR:   100 MAIN ST",
                                  "        SUITE 5",
                                  "        CLEVELAND, OH  44101",
                                  "PHONE:  216-555-0100                  FAX: N/A",
                                  "EMPL: 45                      SALES $000: 5000",
                                  "EXECS:  VANDERHOOVEN JONATHAN QUINCY, CHIEF",
                                  "EXECUTIVE OFFICER",
                                  "        DOE JANE, PLANT MANAGER",
                                  "        ROE RICHARD, PURCHASING MANAGER",
                                  "        POE EDGAR, ENGINEERING MANAGER",
                                  "        LEE ANN, MARKETING/SALES MANAGER",
                                  "        KAY TOM, CHIEF FINANCIAL OFFICER",
                                  "SIC:    3452 BOLTS, NUTS, SCREWS, RIVETS AND"};
// Takes the first list by value, so the shared constants passed in are not changed.
Lines Then(Lines lines, const Lines& more) {
  lines.insert(lines.end(), more.begin(), more.end());
  return lines;
}

const LayoutCase kLayoutCases[] = {
    // Complete Company Profile.
    {"ProfileRightHandColumn", kCompanyProfile, {}, {}, {},
     {"ACME BOLT COMPANY",
      Pair("ADDRESS:  100 MAIN ST", "COUNTY: CUYAHOGA"),
      Pair("          CLEVELAND, OH  44101", "PHONE: 216-555-0100"),
      Pair("ANNUAL SALES ($000): 5000", "FAX: N/A"),
      Pair("IMPORT/EXPORT: IMPORT AND EXPORT", "ESTABLISHED: 1950"),
      Pair("PERSONNEL: SMITH JOHN, CHIEF EXECUTIVE", "EMPLOYEES: 45"),
      "SIC CODES: 3452 BOLTS, NUTS, SCREWS, RIVETS AND WASHERS",
      "PRODUCTS: BOLTS AND NUTS"}},
    {"ProfileHeadingsMoveToTheFirstValue", kCompanyProfile,
     {{1, "ACME BOLT COMPANY - FASTENER DIVISION"}, {2, "SUITE 5"}, {3, ""}, {5, "E3"}, {9, "216-555-0199"},
      {11, ""}, {12, "000000"}, {15, ""}, {16, "DOE JANE, PLANT MANAGER"}, {21, "001002003"}},
     {}, {},
     {"ACME BOLT COMPANY",
      Pair("DIVISION: FASTENER DIVISION", "COUNTY: CUYAHOGA"),
      Pair("ADDRESS:  SUITE 5", "PHONE: 216-555-0100"),
      Pair("          CLEVELAND, OH  44101", "FAX: 216-555-0199"),
      Pair("ANNUAL SALES ($000): N/A", "ESTABLISHED: 1950"),
      Pair("IMPORT/EXPORT: IMPORT AND EXPORT", "EMPLOYEES: N/A  E"),
      "PERSONNEL: DOE JANE, PLANT MANAGER",
      "SIC CODES: 3452 BOLTS, NUTS, SCREWS, RIVETS AND WASHERS",
      "           3451 SCREW MACHINE PRODUCTS",
      "           3469 METAL STAMPINGS",
      "PRODUCTS: BOLTS AND NUTS"}},
    // Eight SIC codes each get a line before the products; an empty
    // right-hand item (no year) leaves its long personnel line whole.
    {"ProfileEverySicCodeAndEmptyRightItem", kCompanyProfile,
     {{3, ""}, {14, ""}, {15, kCeo}, {21, "001002003004005006007008"}}, {"J SMITH", "CALL MONDAY"}, {},
     {"ACME BOLT COMPANY",
      Pair("          CLEVELAND, OH  44101", "COUNTY: CUYAHOGA"),
      Pair("ANNUAL SALES ($000): 5000", "PHONE: 216-555-0100"),
      Pair("IMPORT/EXPORT: IMPORT AND EXPORT", "FAX: N/A"),
      "PERSONNEL: VANDERHOOVEN JONATHAN QUINCY, CHIEF EXECUTIVE OFFICER",
      Pair("SIC CODES: 3452 BOLTS, NUTS, SCREWS, RIVETS AND WASH", "EMPLOYEES: 45"),
      "           3451 SCREW MACHINE PRODUCTS",
      "           3469 METAL STAMPINGS",
      "           3312 STEEL WORKS",
      "           3441 FABRICATED STRUCTURAL METAL",
      "           3599 INDUSTRIAL MACHINERY",
      "           3494 VALVES AND PIPE FITTINGS",
      "           3544 SPECIAL DIES AND TOOLS",
      "PRODUCTS: BOLTS AND NUTS",
      "NAME: J SMITH",
      "DATA: CALL MONDAY"}},
    // 80 characters with blanks at columns 70 and 78: the search starts at
    // column 77 and breaks at 70.
    {"ProfileBreaksAtTheLastBlankInReach", kCompanyProfile,
     {{10, Repeat("A", 59) + " BBBBBBB CC"}}, {}, {},
     {"ACME BOLT COMPANY",
      Pair("ADDRESS:  100 MAIN ST", "COUNTY: CUYAHOGA"),
      Pair("          CLEVELAND, OH  44101", "PHONE: 216-555-0100"),
      Pair("ANNUAL SALES ($000): 5000", "FAX: N/A"),
      Pair("IMPORT/EXPORT: IMPORT AND EXPORT", "ESTABLISHED: 1950"),
      Pair("PERSONNEL: SMITH JOHN, CHIEF EXECUTIVE", "EMPLOYEES: 45"),
      "SIC CODES: 3452 BOLTS, NUTS, SCREWS, RIVETS AND WASHERS",
      "PRODUCTS: " + Repeat("A", 59),
      "           BBBBBBB CC"}},
    // A word longer than a continued line: the blanks of the indent are no
    // place to break, the word is cut to the line width.
    {"ProfileLongWordIsCutOnce", kCompanyProfile,
     {{1, Repeat("N", 100)}, {10, "WORD " + Repeat("X", 80)}}, {"J SMITH", ""}, {},
     {Repeat("N", 76),
      Pair("ADDRESS:  100 MAIN ST", "COUNTY: CUYAHOGA"),
      Pair("          CLEVELAND, OH  44101", "PHONE: 216-555-0100"),
      Pair("ANNUAL SALES ($000): 5000", "FAX: N/A"),
      Pair("IMPORT/EXPORT: IMPORT AND EXPORT", "ESTABLISHED: 1950"),
      Pair("PERSONNEL: SMITH JOHN, CHIEF EXECUTIVE", "EMPLOYEES: 45"),
      "SIC CODES: 3452 BOLTS, NUTS, SCREWS, RIVETS AND WASHERS",
      "PRODUCTS: WORD",
      Blanks(11) + Repeat("X", 65),
      "NAME: J SMITH"}},
    // Target Market Card.
    {"CardSideBySideAndNotesAtTheBottom", kTargetMarketCard,
     {{1, "ACME BOLT COMPANY - FASTENER DIVISION"}, {2, "SUITE 5"}, {3, ""}, {15, ""},
      {16, "DOE JANE, PLANT MANAGER"}},
     {"J SMITH", "CALL MONDAY"}, {},
     {"ACME BOLT COMPANY",
      "FASTENER DIVISION",
      "ADDR:   SUITE 5",
      "        CLEVELAND, OH  44101",
      "PHONE:  216-555-0100                  FAX: N/A",
      "EMPL: 45                      SALES $000: 5000",
      "EXECS:  DOE JANE, PLANT MANAGER",
      "SIC:    3452 BOLTS, NUTS, SCREWS, RIVETS AND",
      "WASHERS",
      "NAME:   J SMITH",
      "DATA:   CALL MONDAY"}},
    // The SIC line's rest is dropped from line 14 on with both notes, and
    // kept up to line 14 with one.
    {"CardSicRestDroppedForTwoNotes", kTargetMarketCard, kSixExecutives, {"J SMITH", "CALL MONDAY"}, {},
     Then(kSixExecutivesCard, {"NAME:   J SMITH", "DATA:   CALL MONDAY"})},
    {"CardSicRestKeptForOneNote", kTargetMarketCard, kSixExecutives, {"J SMITH", ""}, {},
     Then(kSixExecutivesCard, {"WASHERS", "NAME:   J SMITH"})},
    // Mailing Label.
    {"LabelCompanyFirst", kMailingLabel, {}, {}, {},
     {"ACME BOLT COMPANY", "ACME BOLT COMPANY", "SMITH JOHN, CHIEF EXECUTIVE", "100 MAIN ST", "CLEVELAND, OH  44101"}},
    {"LabelNameFirstOnTheScreen", kMailingLabel,
     {{1, "ACME BOLT AND SCREW COMPANY - FASTENER DIVISION"}, {2, "SUITE 5"}, {4, "NORTH ROYALTON HEIGHTS"},
      {6, "44133"}, {15, ""}, {16, "DOE JANE, PLANT MANAGER"}},
     {}, LabelOptions(2, 1, "XYZ", kNoteFirst, true),
     {std::string(1, '\0'), Blanks(22) + "XYZ 216", "DOE JANE, PLANT MANAGER", "ACME BOLT AND SCREW COMPANY",
      "100 MAIN ST, SUITE 5", "NORTH ROYALTON HEIG, OH  44133"}},
    {"LabelContactFromTheNote", kMailingLabel, {}, {"J SMITH", ""}, LabelOptions(2, 4, "OFF", kNoteFirst, false),
     {"ACME BOLT COMPANY", "J SMITH", "ACME BOLT COMPANY", "100 MAIN ST", "CLEVELAND, OH  44101"}},
    {"LabelListNoName", kMailingLabel, {{1, "ACME - BOLT DIV"}, {3, ""}, {2, "PO BOX 12"}}, {},
     LabelOptions(3, 3, "off", kDefaultPriority, false),
     {"ACME - BOLT DIV", Blanks(27) + "45", "ACME - BOLT DIV", "PO BOX 12", "CLEVELAND, OH  44101"}},
    {"LabelEndingsAndTitleFallback", kMailingLabel,
     {{1, "ACME BOLT CO,,"}, {3, "100 MAIN ST, "}, {15, ""}, {21, "002001"}}, {},
     LabelOptions(1, 2, "OFF", kNoteFirst, false),
     {"ACME BOLT CO,", Blanks(25) + "3451", "ACME BOLT CO,", "CHIEF EXECUTIVE", "100 MAIN ST", "CLEVELAND, OH  44101"}},
    {"LabelTextsCutToThirty", kMailingLabel,
     {{1, "CONSOLIDATED AMALGAMATED FASTENERS"}, {2, "SUITE 5"}, {3, "12345 INDUSTRIAL PARKWAY EAST"}, {15, kCeo}},
     {}, {},
     {"CONSOLIDATED AMALGAMATED FASTE", "CONSOLIDATED AMALGAMATED FASTE", "VANDERHOOVEN JONATHAN QUINCY",
      "12345 INDUSTRIAL PARKWAY EAST", "CLEVELAND, OH  44101"}},
};

class FormatLayoutTest : public FormatTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(FormatLayoutTest, LaysTheRecordOut) {
  const LayoutCase& c = GetParam();
  currentRecord = RecordOf(With(c.changes));
  SetNotes(c.notes[0], c.notes[1]);
  // The width must come from the same spacing as in the options, because the buffer finds its
  // lines by it.
  LineBuffer b = Buffer(LineWidthOf(c.format, c.options.spacesBetweenLabels));
  FormattedRecord r = FormatRecord({3, c.format, FormatMode::Layout}, c.options, b);
  EXPECT_EQ(LinesOf(b, r.lastLine), c.lines);
  // The flags tell whether a note has a line of its own. A label uses note 1 only as its contact,
  // so they stay false even in LabelContactFromTheNote, where J SMITH is printed.
  EXPECT_EQ(r.note1, !c.notes[0].empty() && c.format != kMailingLabel);
  EXPECT_EQ(r.note2, !c.notes[1].empty() && c.format != kMailingLabel);
}
INSTANTIATE_TEST_SUITE_P(Format, FormatLayoutTest, ::testing::ValuesIn(kLayoutCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FormatTest, FormatProfileItemsShowMissingValuesAndCodedTexts) {
  currentRecord = RecordOf(With({{8, ""}, {13, "3"}, {5, "E"}}));
  // Format 4 is laid out without the profile's right-hand column, so the telephone stands at the
  // left. Item code 0 writes nothing, not even its label: no "PRODUCTS: " line is expected. A size
  // flag without a class number counts as missing and shows N/A.
  SetTemplate(4, {{8, 12}, {13, 6}, {5, 26}, {0, 10}});
  LineBuffer b = Buffer(kProfileLineWidth);
  FormattedRecord r = FormatRecord({3, 4, FormatMode::Layout}, FormatSettings{}, b);
  EXPECT_EQ(LinesOf(b, r.lastLine), (Lines{"PHONE: N/A", "IMPORT/EXPORT: IMPORT AND EXPORT", "SIZE CLASS: N/A"}));
}

TEST_F(FormatTest, FormatBufferLimitEndsTheRecordAtLine199) {
  // Far more than the buffer can hold: a continued line takes 13 words, so 4000 words would need
  // over 300 lines.
  currentRecord = RecordOf(With({{10, Repeat("WORD ", 4000)}}));
  SetNotes("", "CALL MONDAY");
  LineBuffer b = Buffer(kProfileLineWidth);
  FormattedRecord r = FormatRecord({3, kCompanyProfile, FormatMode::Layout}, FormatSettings{}, b);
  ASSERT_EQ(r.lastLine, kLineBufferLines - 1);
  Lines lines = LinesOf(b, r.lastLine);
  // 11 blanks, twelve words of five characters and a last one of four make 75 columns; another
  // word would end at column 80, past the width of 76.
  std::string full = Blanks(11) + Repeat("WORD ", 12) + "WORD";
  EXPECT_EQ(lines[198], full);
  EXPECT_EQ(lines[199], full);  // cut to the width; the note after it is dropped
}

// ---- Line breaks, line endings and the label rules at their limits ----

// A card whose item 8 is the county: the telephone line padded to column 38
// and a ten-letter county beside it is longer than the card's 47 columns, so
// it breaks at the last blank in reach after the line's first character.
struct CountyCase {
  const char* name;
  // 0 is the empty label, 11 is "COUNTY: " and 17 is the eight blanks of the card's indent.
  int label;  // the county's label number
  std::string county;
  // Only the telephone line and its continuation; the test adds the lines before and after, which
  // are the same in every case.
  Lines phoneLines;
};

class FormatCountyCardTest : public FormatTest, public ::testing::WithParamInterface<CountyCase> {};

TEST_P(FormatCountyCardTest, BreaksTheTelephoneLineBeforeTheCounty) {
  const CountyCase& c = GetParam();
  // The card of SetUp with the county in place of the fax as item 8. SetTemplate replaces the
  // whole list, so all the items have to be given again.
  SetTemplate(kTargetMarketCard, {{120, 0}, {121, 0}, {3, 16}, {2, 17}, {4, 17}, {6, 0}, {8, 18}, {7, c.label},
                                  {12, 22}, {11, 23}, {15, 24}, {16, 17}, {17, 17}, {18, 17}, {19, 17},
                                  {20, 17}, {125, 25}, {101, 27}, {102, 28}});
  currentRecord = RecordOf(With({{7, c.county}}));
  LineBuffer b = Buffer(kCardLineWidth);
  FormattedRecord r = FormatRecord({3, kTargetMarketCard, FormatMode::Layout}, FormatSettings{}, b);
  Lines want = {"ACME BOLT COMPANY", "ADDR:   100 MAIN ST", "        CLEVELAND, OH  44101"};
  want = Then(want, c.phoneLines);
  // The SIC text needs 52 columns with its heading. It breaks after AND, at 44 of the 47 columns,
  // and no notes follow that could push WASHERS out.
  want = Then(want, {"EMPL: 45                      SALES $000: 5000", "EXECS:  SMITH JOHN, CHIEF EXECUTIVE",
                     "SIC:    3452 BOLTS, NUTS, SCREWS, RIVETS AND", "WASHERS"});
  EXPECT_EQ(LinesOf(b, r.lastLine), want);
}

// 20 characters, so 18 more blanks bring the next value to index 38. ADAMS then ends at column 43
// and fits, while TUSCARAWAS would end at column 48.
const std::string kPhone = "PHONE:  216-555-0100";
const CountyCase kCountyCases[] = {
    // "COUNTY: " from column 39: the blank after its colon is the last in reach.
    {"Labelled", 11, "TUSCARAWAS", {kPhone + Blanks(18) + "COUNTY:", "TUSCARAWAS"}},
    // 48 characters: the last blank of the padding ends the line, and the
    // county alone continues it.
    {"Unlabelled", 0, "TUSCARAWAS", {kPhone, "TUSCARAWAS"}},
    // Behind the card's indent of eight blanks the county starts at column
    // 47: the blank before it ends the line.
    {"BehindTheIndent", 17, "TUSCARAWAS", {kPhone, "TUSCARAWAS"}},
    {"ShortCountyFits", 0, "ADAMS", {kPhone + Blanks(18) + "ADAMS"}},
};
INSTANTIATE_TEST_SUITE_P(Format, FormatCountyCardTest, ::testing::ValuesIn(kCountyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A line loses its trailing blanks and then one comma, semicolon or hyphen.
TEST_F(FormatTest, FormatLineEndingsLoseOneMark) {
  // The blanks go first, or the hyphen in "BOLTS, NUTS -  " would not be at the end and would
  // stay. Only one mark is taken, so a double hyphen keeps its first, and a plus sign is no such
  // mark.
  const std::pair<std::string, std::string> cases[] = {
      {"BOLTS, NUTS-", "PRODUCTS: BOLTS, NUTS"},   {"BOLTS, NUTS -  ", "PRODUCTS: BOLTS, NUTS"},
      {"BOLTS, NUTS--", "PRODUCTS: BOLTS, NUTS-"}, {"BOLTS, NUTS;", "PRODUCTS: BOLTS, NUTS"},
      {"BOLTS, NUTS,", "PRODUCTS: BOLTS, NUTS"},   {"BOLTS, NUTS+", "PRODUCTS: BOLTS, NUTS+"},
  };
  SetTemplate(4, {{10, 10}});
  for (const auto& [products, line] : cases) {
    currentRecord = RecordOf(With({{10, products}}));
    LineBuffer b = Buffer(kProfileLineWidth);
    FormattedRecord r = FormatRecord({3, 4, FormatMode::Layout}, FormatSettings{}, b);
    EXPECT_EQ(LinesOf(b, r.lastLine), Lines{line}) << products;
  }
}

// The street line takes the second address line while the two are shorter
// than 29 characters together; the city keeps 19 characters when its comma
// stands after column 20.
TEST_F(FormatTest, FormatLabelStreetAndCityAtTheirLimits) {
  struct Case {
    std::string second, city, streetLine, cityLine;
  };
  // Both limits follow from the 30 characters of a label line. Two address parts of 28 characters
  // and the ", " between them make 30. A city of 19 characters and the 11 of ", OH  44101" make 30
  // too, so a longer city is shortened and the ZIP code stays whole.
  const Case cases[] = {
      // 11 + 17 = 28: joined.
      {"BUILDING 5 ROOM 1", "CLEVELAND", "100 MAIN ST, BUILDING 5 ROOM 1", "CLEVELAND, OH  44101"},
      // 11 + 18 = 29: the street alone.
      {"BUILDING 5 ROOM 12", "CLEVELAND", "100 MAIN ST", "CLEVELAND, OH  44101"},
      // A city of 19 characters: the comma at column 20 stays.
      {"", "CUYAHOGA FALLS EAST", "100 MAIN ST", "CUYAHOGA FALLS EAST, OH  44101"},
      // 20 characters: the comma at column 21 moves to column 20.
      {"", "CUYAHOGA FALLS NORTH", "100 MAIN ST", "CUYAHOGA FALLS NORT, OH  44101"},
  };
  for (const Case& c : cases) {
    currentRecord = RecordOf(With({{2, c.second}, {4, c.city}}));
    LineBuffer b = Buffer(LineWidthOf(kMailingLabel, 0));
    FormattedRecord r = FormatRecord({3, kMailingLabel, FormatMode::Layout}, FormatSettings{}, b);
    EXPECT_EQ(LinesOf(b, r.lastLine), (Lines{"ACME BOLT COMPANY", "ACME BOLT COMPANY", "SMITH JOHN, CHIEF EXECUTIVE",
                                            c.streetLine, c.cityLine}))
        << c.second << " / " << c.city;
  }
}

// ---- A profile that joins the two notes on one line ----

// Note 1 is laid out as its whole record (36 characters here), so note 2
// starts two blanks after it; the exports take the note text alone.
class FormatJoinedNotesTest : public FormatTest {
 protected:
  void SetUp() override {
    // The base has to run first: it resets layoutFacts and sets the labels up to number 28, so
    // that the two texts added next become 29 and 30.
    FormatTest::SetUp();
    layoutFacts.labelTexts.push_back("USER NAME: ");  // 29
    layoutFacts.labelTexts.push_back("USER DATA: ");  // 30
    // Names the entry of recordLength that belongs to note 1: entry 5, with 36 characters.
    layoutFacts.firstNoteFile = 5;
    layoutFacts.recordLength = {0, 1, 1, 1, 1, 36, 40, 1, 4};
    // Differs from the usual profile in the notes, which now stand before the employees (item 12)
    // and use labels 29 and 30.
    SetTemplate(kCompanyProfile, {{1, 0}, {121, 3}, {3, 2}, {2, 4}, {4, 4}, {6, 0}, {11, 5}, {13, 6},
                                  {15, 7}, {16, 8}, {17, 8}, {18, 8}, {19, 8}, {20, 8}, {21, 9}, {10, 10},
                                  {7, 11}, {8, 12}, {9, 13}, {14, 14}, {101, 29}, {102, 30}, {12, 15}, {124, 0}});
    currentRecord = RecordOf(BaseCompany());
  }
  // The lines every case shares, with the personnel line and what follows it.
  static Lines Profile(const Lines& personnel) {
    Lines lines = {"ACME BOLT COMPANY",
                   Pair("ADDRESS:  100 MAIN ST", "COUNTY: CUYAHOGA"),
                   Pair("          CLEVELAND, OH  44101", "PHONE: 216-555-0100"),
                   Pair("ANNUAL SALES ($000): 5000", "FAX: N/A"),
                   Pair("IMPORT/EXPORT: IMPORT AND EXPORT", "ESTABLISHED: 1950")};
    lines = Then(lines, personnel);
    // The notes have taken the place beside the personnel line, so the employees come last, on a
    // line of their own at the left.
    return Then(lines, {"SIC CODES: 3452 BOLTS, NUTS, SCREWS, RIVETS AND WASHERS", "PRODUCTS: BOLTS AND NUTS",
                        "EMPLOYEES: 45"});
  }
};

TEST_F(FormatJoinedNotesTest, NoteOneKeepsItsRecordLengthBeforeNoteTwo) {
  const std::string personnel = "PERSONNEL: SMITH JOHN, CHIEF EXECUTIVE";
  // Note 1 has 11 characters, so 25 blanks fill it up to its record length of 36.
  SetNotes("Ruiz, Buyer", "Samples sent");
  LineBuffer b = Buffer(kProfileLineWidth);
  FormattedRecord r = FormatRecord({3, kCompanyProfile, FormatMode::Layout}, FormatSettings{}, b);
  // 53 + "USER NAME: " + 36 + 2 blanks + "USER DATA: Samples sent": the line
  // breaks at column 77, inside note 1's blanks; the rest follows label
  // text 1 (11 blanks) with the 25 blanks left before "USER DATA:".
  EXPECT_EQ(LinesOf(b, r.lastLine),
            Profile({Pair(personnel, "USER NAME: Ruiz, Buyer"), Blanks(36) + "USER DATA: Samples sent"}));
  EXPECT_TRUE(r.note1 && r.note2);
  // The blanks belong to the layout only; the note handed back to the caller keeps its own length.
  EXPECT_EQ(r.notes.text[1], "Ruiz, Buyer");

  // Note 1 alone: its blanks end the line and are removed there.
  SetNotes("Ruiz, Buyer", "");
  // Filling the storage again matters here: without it the "USER DATA" line of the first layout
  // would still be in the bytes.
  b = Buffer(kProfileLineWidth);
  r = FormatRecord({3, kCompanyProfile, FormatMode::Layout}, FormatSettings{}, b);
  EXPECT_EQ(LinesOf(b, r.lastLine), Profile({Pair(personnel, "USER NAME: Ruiz, Buyer")}));

  // Both export modes take the texts without the blanks.
  SetNotes("Ruiz, Buyer", "Samples sent");
  const std::vector<int> codes = {101, 102};
  for (FormatMode mode : {FormatMode::CommaDelimited, FormatMode::FixedField}) {
    LineBuffer none;
    r = FormatRecord({3, kCompanyProfile, mode, 0, &codes}, FormatSettings{}, none);
    EXPECT_EQ(r.items[1], "Ruiz, Buyer");
    EXPECT_EQ(r.items[2], "Samples sent");
  }
}

// ---- Labels side by side ----

TEST_F(FormatTest, FormatLabelsSideBySideFillTheirColumns) {
  // 34 columns for a label and the 2 blanks between labels. Three of these make the 108 columns
  // that a row is compared with.
  const int w = LineWidthOf(kMailingLabel, 2);
  ASSERT_EQ(w, 36);
  LineBuffer b = Buffer(w, 3);
  FormatSettings options;
  options.spacesBetweenLabels = 2;
  options.labelFormat = 3;
  currentRecord = RecordOf(With({{1, "FIRST CO"}}));
  int last = FormatRecord({1, kMailingLabel, FormatMode::Layout, 0}, options, b).lastLine;
  EXPECT_EQ(FillLabelColumn(b, 0, last), 5);
  currentRecord = RecordOf(With({{1, "SECOND CO"}, {2, "SUITE 5"}}));
  last = FormatRecord({2, kMailingLabel, FormatMode::Layout, 1}, options, b).lastLine;
  EXPECT_EQ(FillLabelColumn(b, 1, last), 5);
  // No third label is left for this row, and without this call the column would still show the
  // filler from Buffer.
  BlankLabelColumn(b, 2);
  auto row = [&](const std::string& a, const std::string& c) {
    std::string s = a;
    s.resize(36, ' ');
    s += c;
    s.resize(108, ' ');
    return s;
  };
  EXPECT_EQ(b.Row(0), row("FIRST CO", "SECOND CO"));
  // Rows 0 and 1 are equal because the heading line and the first line of the label both hold the
  // company name.
  EXPECT_EQ(b.Row(1), row("FIRST CO", "SECOND CO"));
  EXPECT_EQ(b.Row(2), row("100 MAIN ST", "100 MAIN ST, SUITE 5"));
  EXPECT_EQ(b.Row(3), row("CLEVELAND, OH  44101", "CLEVELAND, OH  44101"));
  EXPECT_EQ(b.Row(4), row("", ""));
  EXPECT_EQ(b.Row(5), row("", ""));
  EXPECT_EQ(b.Get(0, 2), Blanks(36));
}

// ---- Note lines ----

struct NoteCase {
  const char* name;
  int format;
  std::array<std::string, 2> notes;
  // Whether each note already has its line at the end of the record before the call.
  bool note1, note2;
  int lastLine;
  int expectedLast;
  // Lines that are not listed must keep their earlier text, which shows that nothing above the
  // notes was overwritten.
  std::map<int, std::string> lines;  // lines written
};

class FormatNoteLinesTest : public FormatTest, public ::testing::WithParamInterface<NoteCase> {};

TEST_P(FormatNoteLinesTest, WritesCaptionedNotes) {
  const NoteCase& c = GetParam();
  LineBuffer b = Buffer(LineWidthOf(c.format, 0));
  for (int l = 0; l <= c.lastLine; ++l) b.Put(l, 0, "LINE " + std::to_string(l));
  SetNotes(c.notes[0], c.notes[1]);
  // Passed by reference: the call also sets a flag when its note is given a line, so copies are
  // used and the case itself stays as it is.
  bool n1 = c.note1, n2 = c.note2;
  EXPECT_EQ(AppendNoteLines(b, c.format, currentNotesOfTest, n1, n2, c.lastLine), c.expectedLast);
  EXPECT_EQ(n1, c.note1 || !c.notes[0].empty());
  EXPECT_EQ(n2, c.note2 || !c.notes[1].empty());
  Lines lines = LinesOf(b, c.expectedLast);
  for (int l = 0; l <= c.expectedLast; ++l) {
    std::string want = c.lines.count(l) ? c.lines.at(l) : "LINE " + std::to_string(l);
    EXPECT_EQ(lines[static_cast<size_t>(l)], want) << "line " << l;
  }
}

const NoteCase kNoteCases[] = {
    {"BothNew", kCompanyProfile, {"J SMITH", "CALL"}, false, false, 7, 9, {{8, "NAME: J SMITH"}, {9, "DATA: CALL"}}},
    {"BothRewritten", kCompanyProfile, {"NEW NAME", "NEW DATA"}, true, true, 9, 9,
     {{8, "NAME: NEW NAME"}, {9, "DATA: NEW DATA"}}},
    {"FirstNewPushesSecondDown", kMailingLabel, {"J SMITH", "CALL"}, false, true, 8, 9,
     {{8, "NAME: J SMITH"}, {9, "DATA: CALL"}}},
    {"SecondNewAfterFirst", kTargetMarketCard, {"J SMITH", "CALL"}, true, false, 8, 9,
     {{8, "NAME:   J SMITH"}, {9, "DATA:   CALL"}}},
    {"EmptyNotesWriteNothing", kTargetMarketCard, {"", ""}, false, false, 4, 4, {}},
};
INSTANTIATE_TEST_SUITE_P(Format, FormatNoteLinesTest, ::testing::ValuesIn(kNoteCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Contact line, codes, zeros ----

struct ContactCase {
  const char* name;
  PriorityOrder priority;
  Fields changes;
  std::string note1;
  std::string alternative;
  std::string text;
  // True only when the text was taken from an executive field; a note and a bare title give false.
  bool executive;
};

class FormatContactTest : public FormatTest, public ::testing::WithParamInterface<ContactCase> {};

TEST_P(FormatContactTest, FollowsThePriority) {
  const ContactCase& c = GetParam();
  FormatSettings options;
  options.priority = c.priority;
  options.alternativeTitle = c.alternative;
  // ChooseContact gets the note text as an argument, so the note source plays no part here.
  ContactLine line = ChooseContact(RecordOf(With(c.changes)), c.note1, options);
  EXPECT_EQ(line.text, c.text);
  EXPECT_EQ(line.executive, c.executive);
}

// The first place with a text wins. When all are empty, the title of the first executive place in
// the list is used: {0, 3, 8} passes over the 0, finds field 17 and the note empty, and falls back
// on title 3, PURCHASING MANAGER. A list without an executive place falls back on title 1. The
// alternative title counts as empty when it is off, so {7, 1} goes on to SMITH JOHN.
const ContactCase kContactCases[] = {
    {"NoteFirst", kNoteFirst, {}, "J SMITH", "OFF", "J SMITH", false},
    {"PlantManagerAfterEmptyChief", kNoteFirst, {{15, ""}, {16, "DOE JANE, PLANT MANAGER"}}, "", "OFF",
     "DOE JANE, PLANT MANAGER", true},
    {"TitleOfFirstExecutiveWhenAllEmpty", kNoteFirst, {{15, ""}}, "", "OFF", "CHIEF EXECUTIVE", false},
    {"TitleOfPlaceThree", {0, 3, 8, 0, 0, 0, 0, 0}, {}, "", "OFF", "PURCHASING MANAGER", false},
    {"AlternativeTitle", {8, 7, 2, 0, 0, 0, 0, 0}, {}, "", "OWNER", "OWNER", false},
    {"AlternativeTitleOff", {7, 1, 0, 0, 0, 0, 0, 0}, {}, "", "off", "SMITH JOHN, CHIEF EXECUTIVE", true},
    {"NoExecutivePlace", {8, 7, 0, 0, 0, 0, 0, 0}, {}, "", "OFF", "CHIEF EXECUTIVE", false},
};
INSTANTIATE_TEST_SUITE_P(Format, FormatContactTest, ::testing::ValuesIn(kContactCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FormatTest, FormatExpandCodesInEachMode) {
  // The layout form keeps each full text and puts a bar between them, where the exports take only
  // the number at the front of each text. The last argument is the number of digits in a code.
  EXPECT_EQ(ExpandCodes("001002003", 21, FormatMode::Layout, 3),
            "3452 BOLTS, NUTS, SCREWS, RIVETS AND WASHERS|3451 SCREW MACHINE PRODUCTS|3469 METAL STAMPINGS");
  EXPECT_EQ(ExpandCodes("001002003", 21, FormatMode::CommaDelimited, 3), "3452\",\"3451\",\"3469");
  EXPECT_EQ(ExpandCodes("001002003", 21, FormatMode::FixedField, 3), "345234513469");
  EXPECT_EQ(ExpandCodes("3", 13, FormatMode::Layout, 3), "IMPORT AND EXPORT");
  EXPECT_EQ(ExpandCodes("3", 13, FormatMode::FixedField, 3), "IE");
  EXPECT_EQ(ExpandCodes("", 21, FormatMode::Layout, 3), "");
}

TEST_F(FormatTest, FormatStripZerosAndWidths) {
  EXPECT_EQ(StripZeros("000045"), "45");
  // Nothing is left of a text of zeros, which is why an employee count of 000000 appears as N/A in
  // the profile and as an empty item in an export.
  EXPECT_EQ(StripZeros("000000"), "");
  EXPECT_EQ(StripZeros("1000"), "1000");
  EXPECT_EQ(LineWidthOf(kCompanyProfile, 3), 76);
  EXPECT_EQ(LineWidthOf(kTargetMarketCard, 3), 47);
  // The spacing widens only the label, 34 + 3; the card and the profile are printed one to a line
  // and ignore it.
  EXPECT_EQ(LineWidthOf(kMailingLabel, 3), 37);
}

// ---- Every record of the bundled sample ----

std::string Normalized(std::string_view text) {
  std::string out;
  for (char c : text) {
    // Drops blanks at the start and all but the first of a run, so that indents and padding do not
    // hinder the comparison of a broken item with its lines.
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::string_view NameAfter(std::string_view name) {
  size_t at = name.find(" - ");
  // Everything after the first " - ", so "ACME - BOLT - WEST" gives "BOLT - WEST", and a name
  // without the separator gives nothing.
  return at == std::string_view::npos ? std::string_view() : name.substr(at + 3);
}

// Whether every word of a text stands whole in the joined lines.
bool WordsWhole(std::string_view text, const std::string& joined) {
  std::istringstream words{std::string(text)};
  std::string word;
  while (words >> word) {
    size_t at = 0;
    bool whole = false;
    // Tries each place where the word occurs, since the first may lie inside a longer word: for CO
    // in "COLT CO" the first hit is followed by a letter and fails, the second passes. Moving on
    // by one character after a failed hit also keeps the loop from finding the same place again.
    while (!whole && (at = joined.find(word, at)) != std::string::npos) {
      auto edge = [&](size_t i) { return !std::isalnum(static_cast<unsigned char>(joined[i])); };
      bool before = at == 0 || edge(at - 1);
      bool after = at + word.size() == joined.size() || edge(at + word.size());
      whole = before && after;
      ++at;
    }
    if (!whole) return false;
  }
  return true;
}

TEST(FormatSample, EveryRecordFitsItsLinesAndKeepsItsWords) {
  fs::path sample(SEEKER_SAMPLE_DIR);
  if (!fs::exists(sample / "DIRDAT.WJP")) GTEST_SKIP() << "no sample database in this build";
  testing::ScratchDir dir("format-sample");
  // The database is opened from a copy, so the test works on its own files and not on the bundled
  // sample.
  fs::copy(sample, dir.path, fs::copy_options::recursive);
  testing::UseDrives({{'C', dir.path}});
  auto keys = testing::InstallCapture({});
  LoadDatabase();
  // This test reads through the real record, note and value sources, not the functions at the top
  // that FormatTest installs.
  ResetFormatSources();
  // The same record is laid out in two buffers: one filled with '~' anew each time, the other
  // keeping the lines of the records and formats before. If the two agree, each line was written
  // over its full width and nothing of an earlier record shows through.
  std::array<uint8_t, kLineBufferBytes> fresh{}, reused{};
  reused.fill('~');
  FormatSettings options;
  const std::string rightLabels[] = {"COUNTY: ", "PHONE: ", "FAX: ", "ESTABLISHED: ", "EMPLOYEES: "};
  ASSERT_GT(RecordCount(), 0);
  // Items longer than their line, by format: the sample must hold some for
  // the check of broken items to mean anything.
  std::map<int, long> broken;
  for (int format : {kMailingLabel, kTargetMarketCard, kCompanyProfile}) {
    const int w = LineWidthOf(format, 0);
    // Records are numbered from 1, so the last one has the number RecordCount.
    for (uint32_t r = 1; r <= static_cast<uint32_t>(RecordCount()); ++r) {
      fresh.fill('~');
      LineBuffer a{fresh.data(), w, 1}, b{reused.data(), w, 1};
      FormattedRecord one = FormatRecord({r, format, FormatMode::Layout}, options, a);
      FormattedRecord two = FormatRecord({r, format, FormatMode::Layout}, options, b);
      ASSERT_EQ(one.lastLine, two.lastLine);
      // A record that reached the last line of the buffer may have been cut there, and the checks
      // for whole items below would then mean nothing.
      ASSERT_LT(one.lastLine, kLineBufferLines - 1) << "record " << r;
      std::string joined;
      for (int l = 0; l <= one.lastLine; ++l) {
        std::string line = b.Get(l, 0);
        ASSERT_EQ(line, a.Get(l, 0)) << "record " << r << " line " << l;
        ASSERT_EQ(line.find('~'), std::string::npos) << "record " << r << " line " << l;
        std::string text = Normalized(line);
        ASSERT_FALSE(text.empty()) << "record " << r << " line " << l;
        if (format == kMailingLabel) {
          ASSERT_LE(line.find_last_not_of(' ') + 1, size_t{30}) << "record " << r;
        }
        // The lines are joined with one blank, the same blank at which an item was broken, so a
        // broken item reads as one text again.
        joined += (joined.empty() ? "" : " ") + text;
      }
      // Every item laid out stands whole in the lines, however it was broken.
      for (int i = 1; i <= one.itemCount; ++i) {
        std::string item = one.items[static_cast<size_t>(i)];
        item.erase(item.find_last_not_of(' ') + 1);
        // A line loses one mark at its end, so the item has to lose it too before it is looked
        // for.
        if (!item.empty() && (item.back() == ',' || item.back() == ';' || item.back() == '-')) item.pop_back();
        // Measured before the blanks are reduced and without the label, so this counts only items
        // that cannot stand on one line.
        if (item.size() > static_cast<size_t>(w)) ++broken[format];
        item = Normalized(item);
        if (format == kMailingLabel && i == 1) continue;  // the heading line
        ASSERT_NE(joined.find(item), std::string::npos) << "record " << r << " item " << i << ": " << item;
      }
      // Fields no rule of the format cuts keep every word.
      std::string record = ReadRecord(r);
      auto field = [&](int n) { return std::string(FieldText(record, n)); };
      // Without a separator find gives npos, and substr then returns the whole name.
      std::string name = field(1).substr(0, field(1).find(" - "));
      // The ZIP code is looked for in every format; the fields added below depend on what the
      // format may cut.
      std::vector<std::string> whole = {field(6)};
      if (format == kMailingLabel) {
        for (int n : {1, 3}) {
          // A label cuts company and street at 30 characters and the city at 19, so only texts
          // within these limits must be whole.
          if (field(n).size() <= 30) whole.push_back(field(n));
        }
        if (field(4).size() <= 19) whole.push_back(field(4));
      } else {
        whole.insert(whole.end(), {name, field(8)});
      }
      if (format == kTargetMarketCard) {
        whole.insert(whole.end(), {std::string(NameAfter(field(1))), field(2), field(3), field(4)});
        for (int e = 15; e <= 20; ++e) whole.push_back(field(e));
      }
      if (format == kCompanyProfile) {
        whole.push_back(field(7));
        // The loop looks for the products line with one of the right-hand labels at index 53. Such
        // a line may have lost words, so field 10 is checked only when there is none. Get returns
        // the line padded to its full 76 columns, which the comparison at 53 needs.
        bool paired = false;  // a left-hand line beside a right-hand value is cut to 52
        for (int l = 0; l <= one.lastLine; ++l) {
          std::string line = a.Get(l, 0);
          if (line.rfind("PRODUCTS: ", 0) == 0)
            for (const auto& label : rightLabels) paired = paired || line.compare(53, label.size(), label) == 0;
        }
        if (!paired) whole.push_back(field(10));
      }
      // This goes back to the record itself, so it also finds a word that was lost before the
      // items were made, which the check of the items cannot see.
      for (const auto& text : whole) ASSERT_TRUE(WordsWhole(text, joined)) << "record " << r << ": " << text;
    }
  }
  EXPECT_GT(broken[kTargetMarketCard], 0);
  EXPECT_GT(broken[kCompanyProfile], 0);
  CloseAllFiles();
}

}  // namespace
}  // namespace seeker
