// Export: the lines of the comma-delimited and fixed-field forms worked out
// by hand for a few companies, the files they make (read back by Python's csv
// module and by sqlite3's CSV import), the file names, the size estimate, the
// form and field menus, and the export file that replaces an earlier one only
// when complete.
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>

#include "output/export.h"
#include "frame/errors.h"
#include "tests/command_output.h"
#include "tests/record_text.h"
#include "tests/setsmenu_fixture.h"

namespace seeker::testing {
namespace {

using Columns = std::vector<std::string>;

// Formats a few made-up companies and compares the result with lines worked out by hand, first as
// strings and then as files read back from the drives. SetUp puts CompanyText, CompanyNotes and
// CompanyValueText into formatSources, from which Line gets a record formatted and laid out;
// Export sends such lines through OpenExport, WriteExportLine and CloseExport, in that order.
// Menus and boxes are played by key scripts whose dumps are searched for text. The companies, the
// field table and the expected lines and rows depend on one another, so a change in one must be
// carried into the rest.
struct Company {
  Fields fields;
  std::string note1, note2;
};

// Records 1 to 4. Field 1 name, 8 telephone, 11 sales, 12 employees, 15 to 20
// executives, 21 SIC codes of three digits.
const std::vector<Company>& Companies() {
  // Employees and sales show what becomes of numbers: 000045 gives 45, while 000000 and a missing
  // value both give 0. Field 21 holds its codes without separators, three digits each, so 001002
  // stands for the values 1 and 2.
  static const std::vector<Company> companies = {
      {{{1, "ACME \"BIG\" BOLT, INC."},
        {8, "216-555-0100"},
        {11, "5000"},
        {12, "000045"},
        {15, "SMITH JOHN, PRESIDENT"},
        {16, "DOE JANE"},
        {21, "001002"}},
       "CALL MONDAY  ",
       ""},
      {{{1, "ZENITH WIRE CO - EASTERN DIVISION OF ZENITH"},
        {8, "312/555-0199"},
        {16, "ROE RICHARD, PLANT MANAGER, EAST"},
        {20, "LEE ANN, CHIEF FINANCIAL OFFICER"},
        {21, "003001002004005"}},
       "",
       "SEE FILE"},
      {{{1, "BOLT \"N\" NUT - WEST"}, {8, "5550100"}, {11, "12"}, {12, "000000"}, {21, "002"}},
       "ASK FOR TOM, SALES",
       ""},
      {{{1, "NUT & BOLT SUPPLY COMPANY OF GREATER CLEVELAND"}, {15, ",SMITH"}, {21, "001002003004005006"}}, "", ""},
  };
  return companies;
}

// Records count from 1 and the vector from 0, so r must be 1 to 4.
std::string CompanyText(uint32_t r) { return RecordOf(Companies()[r - 1].fields); }
RecordNotes CompanyNotes(uint32_t r) {
  RecordNotes notes;
  notes.text[1] = Companies()[r - 1].note1;
  notes.text[2] = Companies()[r - 1].note2;
  notes.count = !notes.text[1].empty() + !notes.text[2].empty();
  return notes;
}
// Looks up the text for one value of a field, and gives an empty string for a pair not listed. The
// texts of field 10 start with the code that is exported: value 1 is "3452 BOLTS" and comes out as
// 3452.
std::string CompanyValueText(int field, int value) {
  static const std::map<std::pair<int, int>, std::string> texts = {
      {{8, 1}, "CHIEF EXECUTIVE"}, {{10, 1}, "3452 BOLTS"},      {{10, 2}, "3451 SCREWS"},
      {{10, 3}, "3469 STAMPINGS"}, {{10, 4}, "3312 STEEL"},      {{10, 5}, "3441 METAL"},
      {{10, 6}, "3599 MACHINERY"},
  };
  auto it = texts.find({field, value});
  return it == texts.end() ? std::string() : it->second;
}

// The export fields: name, field code, fixed-field width.
struct ExportField {
  // The width in brackets is part of the name. The field menu shows it for the fixed-field form
  // and leaves it out for the comma-delimited one.
  const char* name;
  // Not the number used in a selection: selections hold positions in the table, from 1, so
  // selection 3 is the telephone, whose code is 8.
  int code;
  int width;
};
const ExportField kExportFields[] = {
    {"COMPANY NAME (30)", 1, 30},    {"EMPLOYEES (6)", 12, 6},     {"TELEPHONE (12)", 8, 12},
    {"SALES (5)", 11, 5},            {"CHIEF EXECUTIVE (45)", 15, 45}, {"PLANT MANAGER (45)", 16, 45},
    {"NOTE 1 (20)", 101, 20},        {"NOTE 2 (10)", 102, 10},     {"LABEL CODE (4)", 110, 4},
    {"CONTACT (50)", 115, 50},       {"PRIMARY SIC (4)", 125, 4},  {"OTHER SIC (16)", 126, 16},
    {"FINANCIAL OFFICER (40)", 20, 40},
};
const std::vector<int> kAllFields = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};

std::string B(size_t n) { return std::string(n, ' '); }

// The three companies of the file tests, every field chosen.
const std::vector<std::string> kCommaLines = {
    "\"ACME \"\"BIG\"\" BOLT, INC.\",45,\"216-555-0100\",5000,\"SMITH JOHN\",\"PRESIDENT\",\"DOE JANE\",\"\","
    "\"CALL MONDAY\",\"\",\"AB\",\"SMITH JOHN\",\"PRESIDENT\",\"3452\",\"3451\",\"\",\"\",\"\",\"\",\"\"",
    "\"ZENITH WIRE CO\",0,\"312-555-0199\",0,\"\",\"\",\"ROE RICHARD\",\"PLANT MANAGER, EAST\",\"\",\"SEE FILE\","
    "\"AB\",\"ROE RICHARD, PLANT MANAGER\",\"EAST\",\"3469\",\"3452\",\"3451\",\"3312\",\"3441\",\"LEE ANN\","
    "\"CHIEF FINANCIAL OFFICER\"",
    "\"BOLT \"\"N\"\" NUT - WEST\",0,\"5550100\",12,\"\",\"\",\"\",\"\",\"ASK FOR TOM, SALES\",\"\",\"AB\","
    "\"ASK FOR TOM, SALES\",\"\",\"3451\",\"\",\"\",\"\",\"\",\"\",\"\"",
};
// A person's field gives 30 columns to the name and the rest to the title: 45 is 30 + 15, 50 is 30
// + 20, 40 is 30 + 10. So "PLANT MANAGER, EAST" is cut to 15 and "CHIEF FINANCIAL OFFICER" to 10.
// An executive is split at the first comma, a contact at the last, which is why ROE RICHARD
// appears in two different ways.
const std::vector<std::string> kFixedLines = {
    "ACME \"BIG\" BOLT, INC." + B(9) + "    45" + "216-555-0100" + " 5000" + "SMITH JOHN" + B(20) + "PRESIDENT" +
        B(6) + "DOE JANE" + B(37) + "CALL MONDAY" + B(9) + B(10) + "AB  " + "SMITH JOHN" + B(20) + "PRESIDENT" +
        B(11) + "3452" + "3451" + B(12) + B(40),
    "ZENITH WIRE CO" + B(16) + "     0" + "312-555-0199" + "    0" + B(45) + "ROE RICHARD" + B(19) +
        "PLANT MANAGER, " + B(20) + "SEE FILE  " + "AB  " + "ROE RICHARD, PLANT MANAGER" + B(4) + "EAST" + B(16) +
        "3469" + "3452345133123441" + "LEE ANN" + B(23) + "CHIEF FINA",
    "BOLT \"N\" NUT - WEST" + B(11) + "     0" + "5550100" + B(5) + "   12" + B(45) + B(45) + "ASK FOR TOM, SALES" +
        B(2) + B(10) + "AB  " + "ASK FOR TOM, SALES" + B(32) + "3451" + B(16) + B(40),
};
// The columns the comma-delimited lines mean.
const std::vector<Columns> kCommaRows = {
    {"ACME \"BIG\" BOLT, INC.", "45", "216-555-0100", "5000", "SMITH JOHN", "PRESIDENT", "DOE JANE", "", "CALL MONDAY",
     "", "AB", "SMITH JOHN", "PRESIDENT", "3452", "3451", "", "", "", "", ""},
    {"ZENITH WIRE CO", "0", "312-555-0199", "0", "", "", "ROE RICHARD", "PLANT MANAGER, EAST", "", "SEE FILE", "AB",
     "ROE RICHARD, PLANT MANAGER", "EAST", "3469", "3452", "3451", "3312", "3441", "LEE ANN", "CHIEF FINANCIAL OFFICER"},
    {"BOLT \"N\" NUT - WEST", "0", "5550100", "12", "", "", "", "", "ASK FOR TOM, SALES", "", "AB",
     "ASK FOR TOM, SALES", "", "3451", "", "", "", "", "", ""},
};

std::string WithLineEnds(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

// A script backend that counts its beeps.
class CountingBackend : public ScriptBackend {
 public:
  using ScriptBackend::ScriptBackend;
  void Beep() override { ++beeps; }
  int beeps = 0;
};

class ExportTest : public SetsMenuTest {
 public:
  void SetUp() override {
    SetsMenuTest::SetUp();
    dictionary.recordFieldSearchField = {0, 2, 0, 0, 4, 12, 6, 1, 13, 0, 3, 9, 16, 7, 15, 8, 8, 8, 8, 8, 8, 10, 14};
    dictionary.entryType = {0, 2, 1, 6, 2, 2, 4, 3, 2, 4, 3, 2, 3, 2, 2, 4, 4, 5, 5};
    dictionary.lookupWidth = 3;
    UseExportFields(std::size(kExportFields));
    formatSources = FormatSources{CompanyText, CompanyNotes, CompanyValueText};
    options.fixedLabelCode = "AB";
    ResetExportSelection();
  }
  void TearDown() override {
    ResetFormatSources();
    ResetExportSelection();
    // An open export is reached through errorHooks.closeExportFile, so the hook must not outlast
    // the test.
    ResetErrorHooks();
    SetsMenuTest::TearDown();
  }

  // The first `count` export fields of the table.
  static void UseExportFields(size_t count) {
    // Entry 0 is a filler that makes the field numbers start at 1. Assigning the lists also
    // empties them, so a test can call this again for a shorter table.
    dictionary.exportFieldNames = {""};
    dictionary.exportFieldCodes = {0};
    dictionary.exportFieldWidths = {0};
    for (size_t i = 0; i < count; ++i) {
      dictionary.exportFieldNames.push_back(kExportFields[i].name);
      dictionary.exportFieldCodes.push_back(kExportFields[i].code);
      dictionary.exportFieldWidths.push_back(kExportFields[i].width);
    }
  }

  // Takes a record the whole way: the selection becomes field codes, FormatRecord fetches and
  // formats the record for the form, and ExportLine joins the chosen fields in the order of the
  // selection. The codes are passed by address, so they are kept in a variable that lives until
  // the call is over.
  std::string Line(int form, uint32_t record, const std::vector<int>& selection) {
    const std::vector<int> codes = ExportCodes(selection);
    const FormatMode mode = form == kExportCommaDelimited ? FormatMode::CommaDelimited : FormatMode::FixedField;
    LineBuffer none;
    return ExportLine(form, FormatRecord({record, kCompanyProfile, mode, 0, &codes}, options, none), selection);
  }

  CountingBackend& UseCounting(const std::string& script) {
    auto backend = std::make_unique<CountingBackend>(ParseKeyScript(script), dir_, true);
    // Taken before the move, as the pointer is empty afterwards. The installed backend is owned
    // elsewhere, so the reference is good only until the next one is installed.
    CountingBackend& ref = *backend;
    InstallBackend(std::move(backend));
    return ref;
  }

  // Exports records 1 to `records` with the prefix on the keys (the
  // replacement answer, keys during the run, Enter at the closing box);
  // false when the export did not open.
  bool Export(int form, int records, const std::vector<int>& selection, const std::string& keys,
              const std::string& prefix = "SAVE") {
    Use(keys);
    try {
      OpenedExport opened = OpenExport(prefix, form);
      if (!opened.file) return false;
      bool cancelled = false;
      // The first false from WriteExportLine means Escape: the records after it are not formatted,
      // and CloseExport gets cancelled as true, so it drops the file instead of putting it in
      // place.
      for (int r = 1; r <= records && !cancelled; ++r)
        cancelled = !WriteExportLine(*opened.file, Line(form, static_cast<uint32_t>(r), selection));
      CloseExport(std::move(opened.file), cancelled);
    } catch (const ProgramEnd&) {
      ADD_FAILURE() << "the keys ran out";
    }
    return true;
  }

  // The rows as a reader prints them: columns joined by tabs, one a line.
  static std::string Tabbed(const std::vector<Columns>& rows) {
    std::string out;
    for (const auto& row : rows) {
      for (size_t i = 0; i < row.size(); ++i) out += (i ? "\t" : "") + row[i];
      out += "\n";
    }
    return out;
  }

  fs::path DriveC() const { return dir_ / "c"; }
  // Row r of a dumped screen, or n cells of it from column c.
  std::string DumpedRow(const std::string& name, int r) const {
    std::istringstream rows(Dumped(name));
    std::string row;
    for (int i = 1; i <= r; ++i) std::getline(rows, row);
    return row;
  }
  std::string DumpedAt(const std::string& name, int r, int c, int n) const {
    // A frame character takes several bytes in UTF-8, so cells cannot be counted with substr.
    return Utf8Columns(DumpedRow(name, r), c, n);
  }

  // Read by Line at each call, so a test changes it beforehand. GoogleTest makes a new fixture
  // object for each test, so such changes do not carry over.
  FormatSettings options;
};

// ---- Lines ----

TEST_F(ExportTest, EveryFieldOfTheFixtureCompaniesInBothForms) {
  for (uint32_t r = 1; r <= 3; ++r) {
    EXPECT_EQ(Line(kExportCommaDelimited, r, kAllFields), kCommaLines[r - 1]) << "record " << r;
    EXPECT_EQ(Line(kExportFixedField, r, kAllFields), kFixedLines[r - 1]) << "record " << r;
    // The sum of the thirteen widths: 30 + 6 + 12 + 5 + 45 + 45 + 20 + 10 + 4 + 50 + 4 + 16 + 40.
    // Each field fills its width whatever the record holds, without separators.
    EXPECT_EQ(kFixedLines[r - 1].size(), 287u);
  }
}

struct LineCase {
  const char* name;
  int form;
  uint32_t record;
  std::vector<int> selection;
  std::string line;
};
class ExportLineCases : public ExportTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(ExportLineCases, FollowTheFieldRules) {
  const LineCase& c = GetParam();
  EXPECT_EQ(Line(c.form, c.record, c.selection), c.line);
}

// Company 4 has six codes, one primary and five further. Comma-delimited, field 12 gives all five,
// one column more than its usual four; fixed-field, its 16 columns hold four codes and the fifth
// is dropped. With ",SMITH" an executive splits into an empty name and SMITH, but a contact with
// nothing before the comma stays whole.
INSTANTIATE_TEST_SUITE_P(
    Export, ExportLineCases,
    ::testing::Values(
        LineCase{"NameEmptyEmployeesTelephone", kExportCommaDelimited, 2, {1, 2, 3},
                 "\"ZENITH WIRE CO\",0,\"312-555-0199\""},
        LineCase{"NameEmptyEmployeesTelephoneFixed", kExportFixedField, 2, {1, 2, 3},
                 "ZENITH WIRE CO" + B(16) + "     0312-555-0199"},
        LineCase{"FieldsInTheOrderChosen", kExportCommaDelimited, 1, {3, 2, 11}, "\"216-555-0100\",45,\"3452\""},
        LineCase{"EmployeesRightAligned", kExportFixedField, 1, {2}, "    45"},
        LineCase{"LongNameWithoutSecondPartIsCut", kExportCommaDelimited, 4, {1}, "\"NUT & BOLT SUPPLY COMPANY OF G\""},
        LineCase{"MoreThanFourFurtherSicCodes", kExportCommaDelimited, 4, {12},
                 "\"3451\",\"3469\",\"3312\",\"3441\",\"3599\""},
        LineCase{"FurtherSicCodesCutToTheirWidth", kExportFixedField, 4, {12}, "3451346933123441"},
        LineCase{"ExecutiveSplitsAtAFirstComma", kExportCommaDelimited, 4, {5}, "\"\",\"SMITH\""},
        LineCase{"ContactWithTheCommaFirstIsNotSplit", kExportCommaDelimited, 4, {10}, "\",SMITH\",\"\""},
        LineCase{"ContactWithTheCommaFirstFixed", kExportFixedField, 4, {10}, ",SMITH" + B(44)}),
    [](const auto& info) { return std::string(info.param.name); });

// A number stands bare in the comma-delimited form; the text of a damaged
// record that would split the line (a comma, a quote, a line end) is quoted.
TEST_F(ExportTest, ANumberThatWouldSplitTheLineIsQuoted) {
  // The text decides about the quotes: 000045 loses its zeros and stands bare, 12,5 gets quotes,
  // 1"2 gets quotes and its own quote doubled. In the last case the leading zeros go, and the line
  // end that is left still forces the quotes.
  struct Case {
    std::string employees, sales, line;
  } cases[] = {
      {"000045", "5000", "45,5000"},
      {"000045", "12,5", "45,\"12,5\""},
      {"000045", "1\"2", "45,\"1\"\"2\""},
      {"00\r\n7", "", "\"\r\n7\",0"},
  };
  static std::string record;
  formatSources.recordText = [](uint32_t) { return record; };
  for (const Case& c : cases) {
    record = RecordOf({{1, "ACME"}, {11, c.sales}, {12, c.employees}});
    EXPECT_EQ(Line(kExportCommaDelimited, 1, {2, 4}), c.line) << c.sales;
  }
}

TEST_F(ExportTest, AContactOfTheAlternativeTitleIsNotSplit) {
  options.priority = {7, 1, 0, 0, 0, 0, 0, 0};
  options.alternativeTitle = "BUYER, STEEL";
  // The comma does not divide a name from a title here, so the text fills the first column and the
  // second stays empty; fixed-field, 12 characters and 38 blanks make the 50.
  EXPECT_EQ(Line(kExportCommaDelimited, 1, {10}), "\"BUYER, STEEL\",\"\"");
  EXPECT_EQ(Line(kExportFixedField, 1, {10}), "BUYER, STEEL" + B(38));
}

// ---- Sizes and names ----

TEST_F(ExportTest, SizeEstimateBoxesAndAnswers) {
  // Fields 1, 3 and 4 are 30 + 12 + 5 = 47 wide; with 2 for the line end that is 49, times 100
  // records 4900, and 1 more makes 4901. With no fields and no records only that 1 is left.
  EXPECT_EQ(ExportSizeEstimate({1, 3, 4}, 100), 4901);
  EXPECT_EQ(ExportSizeEstimate({}, 0), 1);
  // AskSizeEstimate takes the fields from this global and not from an argument; the same three
  // give the 47 and 4901 in the boxes below.
  exportSelection = {1, 3, 4};
  struct Case {
    int form;
    std::string keys;
    DialogAnswer answer;
    int beeps;
    std::vector<std::string> shown;
  };
  // In the third case the keys before the dump are refused with two beeps in all and the box stays
  // open. An n gives the same answer as Escape, while a function key gives its menu in key and
  // leaves escaped false.
  const Case cases[] = {
      {kExportFixedField, "<Dump box>Y<Enter>", {1, false, 0}, 0,
       {"The length for each record", "is 47 bytes.  The total file", "size will be 4901 bytes.  Do",
        "you wish to continue? (Y/N)"}},
      {kExportCommaDelimited, "<Dump box>y<Enter>", {1, false, 0}, 0,
       {"The size of this file may be", "as great as 4901 bytes.  Do", "you wish to continue? (Y/N)"}},
      {kExportCommaDelimited, "x<Enter><Enter><Dump box>n<Enter>", {0, true, 0}, 2, {"as great as 4901 bytes."}},
      {kExportFixedField, "<Esc>", {0, true, 0}, 0, {}},
      {kExportFixedField, "<F5>", {0, false, MENU_SETS}, 0, {}},
  };
  for (const Case& c : cases) {
    CountingBackend& backend = UseCounting(c.keys);
    const DialogAnswer a = AskSizeEstimate(c.form, 100);
    EXPECT_EQ(a.value, c.answer.value) << c.keys;
    EXPECT_EQ(a.escaped, c.answer.escaped) << c.keys;
    EXPECT_EQ(a.key, c.answer.key) << c.keys;
    EXPECT_EQ(backend.beeps, c.beeps) << c.keys;
    for (const auto& text : c.shown) EXPECT_NE(Dumped("box").find(text), std::string::npos) << text;
  }
}

TEST_F(ExportTest, FileNamesTakeTheDatabaseDriveAndTheFormsExtension) {
  struct Case {
    const char* prefix;
    int form;
    const char* name;
  };
  // A drive in the prefix is kept, otherwise the database's goes in front. An extension of one to
  // three characters is kept, as in LIST.TXT and LIST.D; CDEF has four, so AB.CDEF counts as a
  // name without one and gets .CSV.
  const Case cases[] = {
      {"SAVE", kExportCommaDelimited, "C:SAVE.CSV"}, {"SAVE", kExportFixedField, "C:SAVE.FFF"},
      {"SAVE", kExportPrintToDisk, "C:SAVE.P2D"},    {"A:LIST", kExportCommaDelimited, "A:LIST.CSV"},
      {"LIST.TXT", kExportFixedField, "C:LIST.TXT"}, {"A:LIST.D", kExportCommaDelimited, "A:LIST.D"},
      {"AB.CDEF", kExportCommaDelimited, "C:AB.CDEF.CSV"},
  };
  for (const Case& c : cases) EXPECT_EQ(ExportFileName(c.prefix, c.form), c.name) << c.prefix;
  databaseLocation = "D:";
  EXPECT_EQ(ExportFileName("SAVE", kExportCommaDelimited), "D:SAVE.CSV");
}

TEST_F(ExportTest, FileNameBoxNamesTheSetAndAsksAgainForARefusedName) {
  // MY FILE has a blank and is refused; the box asks again, so the prefix must be the second name.
  Use("<Dump box>MY FILE<Enter>MYLIST<Enter>");
  std::string prefix;
  DialogAnswer a = AskExportFileName(3, prefix);
  EXPECT_EQ(a.value, 1);
  EXPECT_EQ(prefix, "MYLIST");
  const std::string box = Dumped("box");
  EXPECT_NE(box.find("Set 3"), std::string::npos) << box;
  EXPECT_NE(box.find("Save with what name on C"), std::string::npos) << box;
  Use("<Esc>");
  EXPECT_TRUE(AskExportFileName(3, prefix).escaped);
  Use("<F3>");
  EXPECT_EQ(AskExportFileName(3, prefix).key, MENU_FIELD);
}

// ---- Menus ----

TEST_F(ExportTest, FormMenuIsTitledAndGivesTheFormsNumber) {
  Use("<Dump menu><Down><Enter>");
  EXPECT_EQ(AskExportForm().value, kExportFixedField);
  const std::string menu = Dumped("menu");
  for (const char* text : {"ENTER EXPORT FORMAT:", "Comma Delimited", "Fixed Field", "Print to Disk"})
    EXPECT_NE(menu.find(text), std::string::npos) << text;
  Use("<Esc>");
  EXPECT_TRUE(AskExportForm().escaped);
}

TEST_F(ExportTest, FieldMenuChoosesTheMarkedFieldsOrTheHighlightedOne) {
  struct Case {
    std::string keys;
    std::vector<int> selection;
  };
  // With no marks the highlighted field is taken. Marks come back in the order of the table, so
  // marking 3 and then 1 gives {1, 3}. F7 on 2 and F8 on 4 mark the field between them as well.
  const Case cases[] = {
      {"<Down><Down><Enter>", {3}},
      {"<Down><Down><F9><Up><Up><F9><Enter>", {1, 3}},
      {"<Down><F7><Down><Down><F8><Enter>", {2, 3, 4}},
      {"<End><F9><Enter>", {13}},
  };
  for (const Case& c : cases) {
    Use(c.keys);
    const DialogAnswer a = AskExportFields(kExportFixedField);
    EXPECT_EQ(exportSelection, c.selection) << c.keys;
    EXPECT_EQ(a.value, static_cast<int>(c.selection.size())) << c.keys;
  }
  // Escape and a function key keep the selection made before.
  Use("<Down><F9><Esc>");
  EXPECT_TRUE(AskExportFields(kExportFixedField).escaped);
  Use("<F5>");
  EXPECT_EQ(AskExportFields(kExportFixedField).key, MENU_SETS);
  EXPECT_EQ(exportSelection, std::vector<int>{13});
}

TEST_F(ExportTest, FieldMenuIsCentredWithAtMostTenRows) {
  const std::string title = "Use F7,F8 & F9 Keys To Select Export Fields";
  // 13 fields: 10 rows from row 6; the title (43 wide) sets the width, the
  // frame at column 18 and the texts from column 20.
  Use("<Dump menu><Esc>");
  AskExportFields(kExportCommaDelimited);
  EXPECT_EQ(DumpedAt("menu", 7, 20, 43), title);
  EXPECT_EQ(DumpedAt("menu", 8, 20, 13), "COMPANY NAME ");
  // Row 17 is the tenth text row and so shows field 10; fields 11 to 13 are left for the second
  // page.
  EXPECT_EQ(DumpedAt("menu", 17, 20, 8), "CONTACT ");
  EXPECT_NE(DumpedRow("menu", 18).find("(Page 1 of 2)"), std::string::npos) << Dumped("menu");
  // These three cells pin the top left corner: the frame is at row 6, column 18, with blanks to
  // its left and above.
  EXPECT_EQ(DumpedAt("menu", 6, 17, 1), " ");
  EXPECT_NE(DumpedAt("menu", 6, 18, 1), " ");
  EXPECT_EQ(DumpedAt("menu", 5, 18, 1), " ");
  // 5 fields: row 8 would be the top, so row 9; the fixed-field names keep
  // their widths.
  UseExportFields(5);
  Use("<Dump menu><Esc>");
  AskExportFields(kExportFixedField);
  EXPECT_EQ(DumpedAt("menu", 10, 20, 43), title);
  EXPECT_EQ(DumpedAt("menu", 11, 20, 17), "COMPANY NAME (30)");
  EXPECT_EQ(DumpedAt("menu", 15, 20, 20), "CHIEF EXECUTIVE (45)");
  EXPECT_NE(DumpedAt("menu", 9, 18, 1), " ");
  EXPECT_EQ(DumpedAt("menu", 8, 18, 1), " ");
}

// ---- Files ----

TEST_F(ExportTest, CommaDelimitedAndFixedFieldFilesHoldTheHandWorkedLines) {
  ASSERT_TRUE(Export(kExportCommaDelimited, 3, kAllFields, "<Dump done><Enter>"));
  EXPECT_EQ(ReadFile(DriveC() / "SAVE.CSV"), WithLineEnds(kCommaLines));
  EXPECT_NE(Dumped("done").find("Your set is exported"), std::string::npos);
  ASSERT_TRUE(Export(kExportFixedField, 3, kAllFields, "<Enter>", "A:FIXED"));
  EXPECT_EQ(ReadFile(dir_ / "a" / "FIXED.FFF"), WithLineEnds(kFixedLines));
  EXPECT_EQ(FilesIn(DriveC()), std::vector<std::string>{"SAVE.CSV"});
  EXPECT_EQ(FilesIn(dir_ / "a"), std::vector<std::string>{"FIXED.FFF"});
}

TEST_F(ExportTest, CsvReadersGetTheIntendedColumns) {
  ASSERT_TRUE(Export(kExportCommaDelimited, 3, kAllFields, "<Enter>"));
  const std::string file = (DriveC() / "SAVE.CSV").string();
  const std::string python = Output(
      "python3 -c 'import csv,sys\n"
      "for row in csv.reader(open(sys.argv[1], newline=\"\")): print(\"\\t\".join(row))' " + file);
  EXPECT_EQ(python, Tabbed(kCommaRows));
  std::string columns;
  for (const char* c : {"name", "employees", "telephone", "sales", "ceo", "ceo_title", "plant", "plant_title",
                        "note1", "note2", "label", "contact", "contact_title", "sic", "sic1", "sic2", "sic3", "sic4",
                        "cfo", "cfo_title"})
    columns += std::string(columns.empty() ? "" : ", ") + c + " TEXT";
  // The table exists before the import, so sqlite3 takes the first line as data and not as column
  // names; TEXT columns keep the numbers as they were written.
  const std::string sqlite = Output("sqlite3 :memory: 'CREATE TABLE companies(" + columns + ")' '.import --csv " +
                                    file + " companies' '.mode tabs' 'SELECT * FROM companies'");
  EXPECT_EQ(sqlite, Tabbed(kCommaRows));
}

TEST_F(ExportTest, ExportingShowsItsBoxAndIgnoresKeysButEscape) {
  currentMenu = MENU_OUTPUT;
  // The 'a' and F5 arrive while lines are being written and must be swallowed; F5 would otherwise
  // lead to another menu. Enter is for the closing box.
  Use("<Busy>a<Busy><F5><Enter>");
  OpenedExport opened = OpenExport("SAVE", kExportCommaDelimited);
  ASSERT_TRUE(opened.file);
  EXPECT_TRUE(PageShows("Exporting C:SAVE.CSV..."));
  EXPECT_TRUE(PageShows(" ESCAPE cancels export "));
  EXPECT_TRUE(WriteExportLine(*opened.file, "ONE"));
  EXPECT_TRUE(WriteExportLine(*opened.file, "TWO"));
  CloseExport(std::move(opened.file), false);
  EXPECT_EQ(ReadFile(DriveC() / "SAVE.CSV"), "ONE\r\nTWO\r\n");
  EXPECT_EQ(currentMenu, MENU_OUTPUT);
}

TEST_F(ExportTest, CancelledExportLeavesAnEarlierFileAsItWas) {
  WriteFile(DriveC() / "SAVE.CSV", "EARLIER\r\n");
  // Replace it, then Escape during the second record.
  ASSERT_TRUE(Export(kExportCommaDelimited, 3, kAllFields, "Y<Enter><Busy>a<Busy><Esc><Dump done><Enter>"));
  EXPECT_NE(Dumped("done").find("Your export is cancelled"), std::string::npos);
  EXPECT_EQ(FilesIn(DriveC()), std::vector<std::string>{"SAVE.CSV"});
  EXPECT_EQ(ReadFile(DriveC() / "SAVE.CSV"), "EARLIER\r\n");
  // Without an earlier file, nothing is left.
  ASSERT_TRUE(Export(kExportFixedField, 3, kAllFields, "<Busy><Esc><Enter>"));
  EXPECT_EQ(FilesIn(DriveC()), std::vector<std::string>{"SAVE.CSV"});
}

TEST_F(ExportTest, UncommittedOrDroppedFileLeavesNothing) {
  WriteFile(DriveC() / "OLD.CSV", "EARLIER\r\n");
  {
    // Both files go out of scope at the end of the block without a Commit, and that must remove
    // what was written and leave OLD.CSV alone.
    ExportFile file("C:OLD.CSV");
    file.WriteLine("PARTIAL");
    ExportFile fresh("C:NEW.CSV");
    fresh.WriteLine("PARTIAL");
    EXPECT_EQ(FilesIn(DriveC()).size(), 3u);  // the two files being written beside OLD.CSV
  }
  EXPECT_EQ(FilesIn(DriveC()), std::vector<std::string>{"OLD.CSV"});
  EXPECT_EQ(ReadFile(DriveC() / "OLD.CSV"), "EARLIER\r\n");
  // An error screen drops the open export: the commit that follows writes nothing.
  ExportFile file("C:OLD.CSV");
  file.WriteLine("PARTIAL");
  EXPECT_EQ(OpenExportFile(), &file);
  // The test has not set this hook; opening the file must have put it there. Calling it does what
  // an error screen would do: afterwards Commit writes nothing and WriteLine throws.
  errorHooks.closeExportFile();
  EXPECT_TRUE(file.dropped());
  file.Commit();
  EXPECT_EQ(FilesIn(DriveC()), std::vector<std::string>{"OLD.CSV"});
  EXPECT_EQ(ReadFile(DriveC() / "OLD.CSV"), "EARLIER\r\n");
  EXPECT_THROW(file.WriteLine("MORE"), Failure);
}

TEST_F(ExportTest, ReplacementQuestionGoesBackToTheNameOrLeaves) {
  WriteFile(DriveC() / "SAVE.FFF", "EARLIER\r\n");
  struct Case {
    std::string keys;
    bool backToName;
    int key;
  };
  // N and Escape both go back to the name box, F4 leaves for its menu. In none of the cases is a
  // file opened, so the earlier contents must be untouched.
  const Case cases[] = {{"<Dump ask>N<Enter>", true, 0}, {"<Esc>", true, 0}, {"<F4>", false, MENU_SEARCH}};
  for (const Case& c : cases) {
    Use(c.keys);
    OpenedExport opened = OpenExport("SAVE", kExportFixedField);
    EXPECT_FALSE(opened.file) << c.keys;
    EXPECT_EQ(opened.backToName, c.backToName) << c.keys;
    EXPECT_EQ(opened.key, c.key) << c.keys;
  }
  EXPECT_NE(Dumped("ask").find("C:SAVE.FFF already exists."), std::string::npos);
  EXPECT_EQ(FilesIn(DriveC()), std::vector<std::string>{"SAVE.FFF"});
  EXPECT_EQ(ReadFile(DriveC() / "SAVE.FFF"), "EARLIER\r\n");
}

}  // namespace
}  // namespace seeker::testing
