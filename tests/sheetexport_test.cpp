// The spreadsheet exports: the columns of every export field code worked out
// by hand, the cells of a few awkward companies, the workbook and the CSV
// with headings read back by independent readers (openpyxl, Python's csv
// module, sqlite3's CSV import), a cancelled or failed large workbook, and
// the closing box that names the file written.
#include <cstdio>
#include <cstdlib>
#include <map>

#include "frame/errors.h"
#include "output/export.h"
#include "output/sheetexport.h"
#include "platform/faults.h"
#include "tests/command_output.h"
#include "tests/record_text.h"
#include "tests/setsmenu_fixture.h"

namespace seeker::testing {
namespace {

// One made-up directory record. `fields` holds the stored text by field number, and `note1`
// becomes note 1 of the record; an empty string means the record has no notes at all.
struct Company {
  Fields fields;
  std::string note1;
};

// Field 1 name, 6 ZIP code, 8 telephone, 11 sales, 12 employees, 15 chief
// executive, 21 SIC codes (three digits each, the primary one first). Texts
// in code page 437 (0x9A is Ü, 0x99 Ö, 0xA5 Ñ), never on the codes 127 to
// 149 that mark the fields.
const std::vector<Company>& Companies() {
  // The Ñ literals are split in two because a hex escape takes in every hex digit that follows it:
  // "\xA5" "A" is Ñ and then A, while "\xA5A" would be one escape. Built once, so the references
  // CompanyAt hands out stay good for the whole run.
  static const std::vector<Company> companies = {
      {{{1, "WIRE, CABLE & CO"}, {6, "04412"}, {8, "216-555-0100"}, {11, "5000"}, {12, "000045"},
        {15, "SMITH JOHN, PRESIDENT"}, {21, "001"}},
       ""},
      {{{1, "THE \"BEST\" TOOL CO"}, {6, "44101"}, {8, "216/555-0101"}, {11, "12"}, {15, "DOE JANE"},
        {21, "001002"}},
       ""},
      {{{1, "M\x9ALLER GMBH"}, {6, "43210"}, {12, "000120"}, {15, "M\x9ALLER HANS, VORSTAND \x99L"},
        {21, "001002003004005"}},
       ""},
      {{{1, "PE\xA5" "A & NI\xA5" "O SUPPLY"}, {6, "04101"}, {11, "300"}, {12, "000007"},
        {21, "001002003004005006007008"}},
       "ASK FOR TOM, SALES  "},
  };
  return companies;
}
// Record numbers start at 1 and go round the companies again: record 5 is the first company once
// more, and record 32000 is the fourth, since 31999 % 4 is 3. That is how four companies fill a
// workbook of any length.
const Company& CompanyAt(uint32_t r) { return Companies()[(r - 1) % Companies().size()]; }
std::string CompanyText(uint32_t r) { return RecordOf(CompanyAt(r).fields); }
RecordNotes CompanyNotes(uint32_t r) {
  RecordNotes notes;
  notes.text[1] = CompanyAt(r).note1;
  // The comparison gives a count of 1 or 0. Only the fourth company has a note, and its two
  // trailing spaces must be gone from the cells in kRows.
  notes.count = !notes.text[1].empty();
  return notes;
}
// Stands in for the lookup of a coded value's text. Field 10 here is the search field that record
// field 21 maps to in SetUp, so the stored "001002" means values 1 and 2, whose texts start with
// 3452 and 3451. The expected SIC cells are those first four characters.
std::string CompanyValueText(int field, int value) {
  static const std::map<std::pair<int, int>, std::string> texts = {
      {{10, 1}, "3452 BOLTS"},     {{10, 2}, "3451 SCREWS"},    {{10, 3}, "3469 STAMPINGS"},
      {{10, 4}, "3312 STEEL"},     {{10, 5}, "3441 METAL"},     {{10, 6}, "3599 MACHINERY"},
      {{10, 7}, "0711 SOIL PREP"}, {{10, 8}, "2011 MEAT"},
  };
  // A pair that is not in the table gives an empty string. `find` is used because the map is
  // const, so operator[] would not compile.
  auto it = texts.find({field, value});
  return it == texts.end() ? std::string() : it->second;
}

// One entry of the dictionary's export field list. The name carries its width in brackets, which
// the headings leave out; `width` repeats that number because the dictionary keeps names, codes
// and widths in separate lists.
struct ExportField {
  const char* name;
  int code;
  int width;
};
// The order matters: a selection holds positions in this list, counted from 1, so item 3 is
// EMPLOYEES with code 12. Several tests also rely on EMPLOYEES and SALES being the third and
// fourth columns, so a field put in before them means changing those checks too.
const std::vector<ExportField> kFixtureFields = {
    {"COMPANY NAME (30)", 1, 30}, {"ZIP CODE (5)", 6, 5},   {"EMPLOYEES (6)", 12, 6},
    {"SALES (5)", 11, 5},         {"TELEPHONE (12)", 8, 12}, {"CHIEF EXECUTIVE (45)", 15, 45},
    {"CONTACT (50)", 115, 50},    {"PRIMARY SIC (4)", 125, 4}, {"OTHER SIC (16)", 126, 16},
    {"NOTE 1 (20)", 101, 20},
};
// Positions in kFixtureFields, not field codes.
const std::vector<int> kAll = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

// Twelve headings for ten fields: CHIEF EXECUTIVE and CONTACT each turn into a NAME and a TITLE
// column. From the sixth column on, a column's number is therefore no longer its item number.
const std::vector<std::string> kHeadings = {
    "COMPANY NAME", "ZIP CODE",     "EMPLOYEES",   "SALES",       "TELEPHONE", "CHIEF EXECUTIVE NAME",
    "CHIEF EXECUTIVE TITLE", "CONTACT NAME", "CONTACT TITLE", "PRIMARY SIC", "OTHER SIC", "NOTE 1"};
// The four companies' cells, every field chosen, as UTF-8.
const std::vector<std::vector<std::string>> kRows = {
    {"WIRE, CABLE & CO", "04412", "45", "5000", "216-555-0100", "SMITH JOHN", "PRESIDENT", "SMITH JOHN", "PRESIDENT",
     "3452", "", ""},
    {"THE \"BEST\" TOOL CO", "44101", "", "12", "216-555-0101", "DOE JANE", "", "DOE JANE", "", "3452", "3451", ""},
    {"MÜLLER GMBH", "43210", "120", "", "", "MÜLLER HANS", "VORSTAND ÖL", "MÜLLER HANS", "VORSTAND ÖL", "3452",
     "3451; 3469; 3312; 3441", ""},
    {"PEÑA & NIÑO SUPPLY", "04101", "7", "300", "", "", "", "ASK FOR TOM, SALES", "", "3452",
     "3451; 3469; 3312; 3441; 3599; 0711; 2011", "ASK FOR TOM, SALES"},
};
// The same cells as kRows, written out by hand instead of being joined by CsvRow, so a mistake in
// the quoting cannot hide in the expected text. Empty cells at the end of a row still get their
// commas, and each row ends in CR LF.
const std::string kCsv =
    "COMPANY NAME,ZIP CODE,EMPLOYEES,SALES,TELEPHONE,CHIEF EXECUTIVE NAME,CHIEF EXECUTIVE TITLE,CONTACT NAME,"
    "CONTACT TITLE,PRIMARY SIC,OTHER SIC,NOTE 1\r\n"
    "\"WIRE, CABLE & CO\",04412,45,5000,216-555-0100,SMITH JOHN,PRESIDENT,SMITH JOHN,PRESIDENT,3452,,\r\n"
    "\"THE \"\"BEST\"\" TOOL CO\",44101,,12,216-555-0101,DOE JANE,,DOE JANE,,3452,3451,\r\n"
    "MÜLLER GMBH,43210,120,,,MÜLLER HANS,VORSTAND ÖL,MÜLLER HANS,VORSTAND ÖL,3452,3451; 3469; 3312; 3441,\r\n"
    "PEÑA & NIÑO SUPPLY,04101,7,300,,,,\"ASK FOR TOM, SALES\",,3452,3451; 3469; 3312; 3441; 3599; 0711; 2011,"
    "\"ASK FOR TOM, SALES\"\r\n";

void UseExportFields(const std::vector<ExportField>& fields) {
  // Entry 0 of each list is a filler, so that item n of a selection is found at index n. The three
  // lists are started afresh and grow together; they must stay the same length.
  dictionary.exportFieldNames = {""};
  dictionary.exportFieldCodes = {0};
  dictionary.exportFieldWidths = {0};
  for (const auto& f : fields) {
    dictionary.exportFieldNames.push_back(f.name);
    dictionary.exportFieldCodes.push_back(f.code);
    dictionary.exportFieldWidths.push_back(f.width);
  }
}

// Adds to the Sets menu fixture what an export needs: the field tables, the list of export fields,
// and the three functions above as the source of records, notes and value texts. No database is
// read; the tests drive the export calls directly, with keys from a script.
class SheetExportTest : public SetsMenuTest {
 public:
  void SetUp() override {
    // The base class comes first because it replaces the whole dictionary with a new one; tables
    // filled in before this call would be lost.
    SetsMenuTest::SetUp();
    // Field 6 (the ZIP code) stands as it is stored.
    dictionary.recordFieldSearchField = {0, 2, 0, 0, 4, 12, 0, 1, 13, 0, 3, 9, 16, 7, 15, 8, 8, 8, 8, 8, 8, 10, 14};
    dictionary.entryType = {0, 2, 1, 6, 2, 2, 4, 3, 2, 4, 3, 2, 3, 2, 2, 4, 4, 5, 5};
    // Matches the three digits each code takes in the companies' field 21.
    dictionary.lookupWidth = 3;
    UseExportFields(kFixtureFields);
    formatSources = FormatSources{CompanyText, CompanyNotes, CompanyValueText};
    // Tests here compare the list of files written as a whole, even with an empty one, so each
    // must start without the entries of an earlier test.
    ForgetFilesWritten();
  }
  void TearDown() override {
    // Faults, format sources and error hooks are global state. They are put back even when a test
    // stops early at a failed ASSERT, so that the next test does not inherit them.
    SetFaults("");
    ResetFormatSources();
    ResetErrorHooks();
    SetsMenuTest::TearDown();
  }

  std::vector<SheetCell> Cells(uint32_t record, const std::vector<int>& selection) {
    // Named instead of being built inside the call, because FormatRecord is given its address. The
    // record is first formatted as comma-delimited text for these codes, and SheetRow then turns
    // that into one cell per column of the selection.
    const std::vector<int> codes = ExportCodes(selection);
    LineBuffer none;
    return SheetRow(FormatRecord({record, kCompanyProfile, FormatMode::CommaDelimited, 0, &codes}, options, none),
                    selection);
  }

  // Exports records 1 to `records` in the form under the prefix, the keys
  // feeding the replacement answer, the run and the closing box; `quiet`
  // records are written first without a poll of the keyboard. False when the
  // export did not open.
  bool Export(int form, int records, const std::string& keys, const std::string& prefix = "SAVE", int quiet = 0) {
    // The script has to be in place before the file is opened, since opening may already ask
    // whether to replace an earlier file. Each call installs its own script, so a test can export
    // several times.
    Use(keys);
    try {
      OpenedExport opened = OpenExport(prefix, form);
      if (!opened.file) return false;
      // The sheet's details come before any row. The reader test finds them again in the workbook:
      // 3 in the sheet name "SET 3", the other two as its title and subject.
      opened.file->StartSheet(form, kAll, {3, "STEEL FIRMS", "SEEKER TEST DIRECTORY"});
      bool cancelled = false;
      for (int r = 1; r <= records && !cancelled; ++r) {
        const std::vector<SheetCell> cells = Cells(static_cast<uint32_t>(r), kAll);
        // Thousands of rows can go in this way without touching the script, which leaves its keys
        // for the one row a test wants to interrupt. WriteExportRow returns false when the user
        // cancels, and that ends the loop.
        if (r <= quiet) opened.file->WriteRow(cells);
        else cancelled = !WriteExportRow(*opened.file, cells);
      }
      // Ownership of the file passes to CloseExport for finished and cancelled exports alike. Both
      // end in a closing box, so every script needs an <Enter> for it.
      CloseExport(std::move(opened.file), cancelled);
    } catch (const ProgramEnd&) {
      // ADD_FAILURE and not FAIL, because FAIL returns without a value and cannot be used in a
      // bool function. The function still returns true here, but the test is already marked as
      // failed.
      ADD_FAILURE() << "the keys ran out";
    }
    return true;
  }

  fs::path DriveC() const { return dir_ / "c"; }
  FormatSettings options;
};

// ---- The column model ----

struct ColumnCase {
  ExportField field;
  std::vector<std::string> headings;
  // One width per heading. A person's field is split after 30 columns for the name, with the rest
  // for the title: 60 gives 30 and 30, 45 gives 30 and 15. A field too narrow for that, such as
  // 20, gives its full width to both.
  std::vector<int> widths;
  // Holds for every column of the case.
  bool number;
};

// Every export field code of the bundled directory, and an executive
// narrower than a name's 30 columns.
const ColumnCase kColumnCases[] = {
    {{"COMPANY NAME (40)", 1, 40}, {"COMPANY NAME"}, {40}, false},
    {{"DIVISION (30)", 121, 30}, {"DIVISION"}, {30}, false},
    {{"STREET (30)", 3, 30}, {"STREET"}, {30}, false},
    {{"ADDRESS LINE 2 (30)", 2, 30}, {"ADDRESS LINE 2"}, {30}, false},
    {{"CITY (20)", 4, 20}, {"CITY"}, {20}, false},
    {{"STATE (2)", 122, 2}, {"STATE"}, {2}, false},
    {{"ZIP CODE (5)", 6, 5}, {"ZIP CODE"}, {5}, false},
    {{"COUNTY (15)", 7, 15}, {"COUNTY"}, {15}, false},
    {{"TELEPHONE (12)", 8, 12}, {"TELEPHONE"}, {12}, false},
    {{"FAX (12)", 9, 12}, {"FAX"}, {12}, false},
    {{"ANNUAL SALES $000 (9)", 11, 9}, {"ANNUAL SALES $000"}, {9}, true},
    {{"NUMBER OF EMPLOYEES (6)", 12, 6}, {"NUMBER OF EMPLOYEES"}, {6}, true},
    {{"SIZE CLASS (25)", 5, 25}, {"SIZE CLASS"}, {25}, false},
    {{"ESTIMATED (1)", 124, 1}, {"ESTIMATED"}, {1}, false},
    {{"IMPORT/EXPORT (2)", 13, 2}, {"IMPORT/EXPORT"}, {2}, false},
    {{"YEAR ESTABLISHED (4)", 14, 4}, {"YEAR ESTABLISHED"}, {4}, false},
    {{"CHIEF EXECUTIVE (60)", 15, 60}, {"CHIEF EXECUTIVE NAME", "CHIEF EXECUTIVE TITLE"}, {30, 30}, false},
    {{"PLANT MANAGER (60)", 16, 60}, {"PLANT MANAGER NAME", "PLANT MANAGER TITLE"}, {30, 30}, false},
    {{"PURCHASING MANAGER (60)", 17, 60}, {"PURCHASING MANAGER NAME", "PURCHASING MANAGER TITLE"}, {30, 30}, false},
    {{"ENGINEERING MANAGER (60)", 18, 60}, {"ENGINEERING MANAGER NAME", "ENGINEERING MANAGER TITLE"}, {30, 30}, false},
    {{"MARKETING/SALES MANAGER (60)", 19, 60},
     {"MARKETING/SALES MANAGER NAME", "MARKETING/SALES MANAGER TITLE"}, {30, 30}, false},
    {{"CHIEF FINANCIAL OFFICER (45)", 20, 45},
     {"CHIEF FINANCIAL OFFICER NAME", "CHIEF FINANCIAL OFFICER TITLE"}, {30, 15}, false},
    {{"CONTACT (60)", 115, 60}, {"CONTACT NAME", "CONTACT TITLE"}, {30, 30}, false},
    {{"PRIMARY SIC (4)", 125, 4}, {"PRIMARY SIC"}, {4}, false},
    {{"OTHER SIC CODES (20)", 126, 20}, {"OTHER SIC CODES"}, {20}, false},
    {{"PRODUCTS (60)", 10, 60}, {"PRODUCTS"}, {60}, false},
    {{"LOCATION TYPE (16)", 22, 16}, {"LOCATION TYPE"}, {16}, false},
    {{"USER NAME (30)", 101, 30}, {"USER NAME"}, {30}, false},
    {{"USER DATA (40)", 102, 40}, {"USER DATA"}, {40}, false},
    {{"FIXED LABEL CODE (17)", 110, 17}, {"FIXED LABEL CODE"}, {17}, false},
    {{"PLANT MANAGER (20)", 16, 20}, {"PLANT MANAGER NAME", "PLANT MANAGER TITLE"}, {20, 20}, false},
    {{"NOTES", 102, 40}, {"NOTES"}, {40}, false},
};

TEST_F(SheetExportTest, EveryExportFieldCodeGivesItsHeadingsAndColumns) {
  for (const ColumnCase& c : kColumnCases) {
    SCOPED_TRACE(c.field.name);
    // The list is cut down to this one field, so that item 1 is always the field under test.
    UseExportFields({c.field});
    const std::vector<SheetColumn> columns = SheetColumns({1});
    ASSERT_EQ(columns.size(), c.headings.size());
    for (size_t i = 0; i < columns.size(); ++i) {
      EXPECT_EQ(columns[i].heading, c.headings[i]);
      EXPECT_EQ(columns[i].width, c.widths[i]);
      EXPECT_EQ(columns[i].number, c.number);
      // Both halves of a split field keep the code of the field they come from.
      EXPECT_EQ(columns[i].code, c.field.code);
    }
  }
}

TEST_F(SheetExportTest, EveryRowHasTheHeadingsColumnsWhateverTheRecordHolds) {
  std::vector<std::string> headings;
  for (const auto& column : SheetColumns(kAll)) headings.push_back(column.heading);
  EXPECT_EQ(headings, kHeadings);
  for (uint32_t r = 1; r <= 4; ++r) {
    SCOPED_TRACE("record " + std::to_string(r));
    const std::vector<SheetCell> cells = Cells(r, kAll);
    // Stops before the loop, which indexes kRows and kHeadings by the cell's position.
    ASSERT_EQ(cells.size(), kHeadings.size());
    for (size_t i = 0; i < cells.size(); ++i) {
      // The stored text is changed on the way: employees "000045" becomes 45 and telephone
      // "216/555-0101" becomes 216-555-0101, while ZIP code "04412" keeps its zero. CONTACT
      // repeats the chief executive for the first three records; the fourth has none and shows its
      // note, left whole in the name column in spite of the comma.
      EXPECT_EQ(cells[i].text, kRows[r - 1][i]) << kHeadings[i];
      // Only the employee and sales columns hold numbers, and only when not empty.
      EXPECT_EQ(cells[i].number, (i == 2 || i == 3) && !cells[i].text.empty()) << kHeadings[i];
    }
  }
  // The chosen order is the columns' order.
  const std::vector<SheetCell> two = Cells(1, {9, 1});
  ASSERT_EQ(two.size(), 2u);
  // Item 9 is OTHER SIC, and the first company has only its primary code. The empty cell must
  // still be there, or the name would slide into the wrong column.
  EXPECT_EQ(two[0].text, "");
  EXPECT_EQ(two[1].text, "WIRE, CABLE & CO");
}

TEST_F(SheetExportTest, CsvCellsAreQuotedOnlyWhenTheyMustBe) {
  const struct {
    std::vector<std::string> cells;
    std::string row;
  } cases[] = {
      {{"PLAIN", "04412", "", "45"}, "PLAIN,04412,,45"},
      {{"A, B"}, "\"A, B\""},
      {{"SAY \"HI\""}, "\"SAY \"\"HI\"\"\""},
      {{"TWO\r\nLINES", "LF\nONLY"}, "\"TWO\r\nLINES\",\"LF\nONLY\""},
      {{"", ""}, ","},
      {{"MÜLLER"}, "MÜLLER"},
  };
  // CsvRow gives the row without a line end. A comma, a quote or a line break calls for quotes,
  // and a quote inside is doubled; two empty cells come out as a single comma.
  for (const auto& c : cases) EXPECT_EQ(CsvRow(c.cells), c.row);
}

// ---- Files read back ----

TEST_F(SheetExportTest, CsvWithHeadingsHoldsTheHandWorkedRows) {
  ASSERT_TRUE(Export(kExportCsvHeadings, 4, "<Enter>"));
  // Comparing the whole directory also shows that no temporary file was left beside the export.
  EXPECT_EQ(FilesIn(DriveC()), std::vector<std::string>{"SAVE.CSV"});
  EXPECT_EQ(ReadFile(DriveC() / "SAVE.CSV"), kCsv);
}

// Debian's interpreter, which has Debian's python3-openpyxl (another
// python3 earlier on the PATH may not).
constexpr const char* kPython = "/usr/bin/python3";

// A JSON string.
std::string Quoted(const std::string& text) {
  // Escaping quotes and backslashes is enough for these rows, which hold no control characters.
  // UTF-8 letters pass unchanged, as the Python side prints with ensure_ascii=False.
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// The rows as Python prints them: a JSON list of lists, with null for an
// empty cell and bare numbers when `typed`.
std::string JsonRows(const std::vector<std::vector<std::string>>& rows, bool typed) {
  std::string out = "[";
  for (size_t r = 0; r < rows.size(); ++r) {
    out += r ? ", [" : "[";
    for (size_t i = 0; i < rows[r].size(); ++i) {
      const std::string& cell = rows[r][i];
      if (i) out += ", ";
      // The workbook reader returns None for an empty cell, printed as null, where the CSV reader
      // returns "". Row 0 holds the headings, which are text even above the two number columns.
      if (typed && cell.empty()) out += "null";
      else if (typed && r > 0 && (i == 2 || i == 3)) out += cell;  // employees and sales
      else out += Quoted(cell);
    }
    out += "]";
  }
  return out + "]\n";
}

TEST_F(SheetExportTest, ReadersGetTheSameRowsFromTheWorkbookAndTheCsv) {
  ASSERT_TRUE(Export(kExportWorkbook, 4, "<Enter>", "BOOK"));
  // The same prefix with another extension is another file, so no replace question comes up and
  // the one <Enter> is left for the closing box.
  ASSERT_TRUE(Export(kExportCsvHeadings, 4, "<Enter>", "BOOK"));
  EXPECT_EQ(FilesIn(DriveC()), (std::vector<std::string>{"BOOK.CSV", "BOOK.XLSX"}));
  std::vector<std::vector<std::string>> all = {kHeadings};
  all.insert(all.end(), kRows.begin(), kRows.end());

  const std::string book = (DriveC() / "BOOK.XLSX").string();
  const std::string workbook = Output(
      std::string(kPython) + " -c 'import json, sys, openpyxl\n"
      "wb = openpyxl.load_workbook(sys.argv[1])\n"
      "ws = wb.active\n"
      "print(json.dumps([list(r) for r in ws.iter_rows(values_only=True)], ensure_ascii=False))\n"
      "print(wb.sheetnames, ws.max_column, ws.freeze_panes, ws.auto_filter.ref)\n"
      "print(all(c.font.b for c in ws[1]), any(c.font.b for c in ws[2]))\n"
      "print(type(ws[\"C2\"].value).__name__, type(ws[\"B2\"].value).__name__)\n"
      "print(wb.properties.title, \"/\", wb.properties.subject)\n"
      "print([round(ws.column_dimensions[c].width) for c in \"ABFGK\"])' " + book);
  // Twelve columns and a heading plus four records give the filter range A1:L5, and freezing at A2
  // keeps the heading row in view. Employees come back as int, ZIP codes as str. Each sampled
  // width is one more than the column's own: 30 becomes 31, and the 15 columns of the executive's
  // title become 16.
  EXPECT_EQ(workbook, JsonRows(all, true) +
                          "['SET 3'] 12 A2 A1:L5\n"
                          "True False\n"
                          "int str\n"
                          "STEEL FIRMS / SEEKER TEST DIRECTORY\n"
                          "[31, 6, 31, 16, 17]\n");

  const std::string csv = (DriveC() / "BOOK.CSV").string();
  const std::string python = Output(
      std::string(kPython) + " -c 'import csv, json, sys\n"
      "print(json.dumps(list(csv.reader(open(sys.argv[1], newline=\"\", encoding=\"utf-8\"))), "
      "ensure_ascii=False))' " + csv);
  // A CSV has no types, so here even the employees and sales are compared as strings.
  EXPECT_EQ(python, JsonRows(all, false));

  // sqlite3 takes the heading row as the names of a new table's columns.
  const std::string sqlite = Output("sqlite3 :memory: '.import --csv " + csv +
                                    " companies' '.mode list' \"SELECT count(*) FROM companies\" "
                                    "\"SELECT \\\"ZIP CODE\\\", \\\"OTHER SIC\\\" FROM companies\" "
                                    "\"SELECT group_concat(name, '|') FROM pragma_table_info('companies')\"");
  // The count is 4 because the heading row became the column names. List mode puts "|" between
  // values, so "04412|" is a ZIP code with its leading zero and an empty OTHER SIC.
  EXPECT_EQ(sqlite,
            "4\n04412|\n44101|3451\n43210|3451; 3469; 3312; 3441\n04101|3451; 3469; 3312; 3441; 3599; 0711; 2011\n"
            "COMPANY NAME|ZIP CODE|EMPLOYEES|SALES|TELEPHONE|CHIEF EXECUTIVE NAME|CHIEF EXECUTIVE TITLE|CONTACT NAME|"
            "CONTACT TITLE|PRIMARY SIC|OTHER SIC|NOTE 1\n");
}

// The size box: N x W + 2N + 1 bytes, for the workbook 8192 more for its
// fixed parts; the workbook written is never larger than the box says.
TEST_F(SheetExportTest, TheSizeBoxIsAnUpperBoundOfTheWorkbook) {
  // COMPANY NAME (30), EMPLOYEES (6), SALES (5) for 100 records: 100 x 41 + 201.
  EXPECT_EQ(ExportSizeEstimate({1, 3, 4}, 100, kExportCsvHeadings), 4301);
  EXPECT_EQ(ExportSizeEstimate({1, 3, 4}, 100, kExportWorkbook), 4301 + 8192);
  // With one record the fixed parts make up most of the file, with 400 the rows do; the bound has
  // to hold for both.
  for (int records : {1, 4, 400}) {
    ASSERT_TRUE(Export(kExportWorkbook, records, "<Enter>", "SIZE"));
    EXPECT_LE(static_cast<long>(fs::file_size(DriveC() / "SIZE.XLSX")),
              ExportSizeEstimate(kAll, records, kExportWorkbook))
        << records << " records";
    // If the file stayed, the next round would be asked whether to replace it, and its script has
    // only the <Enter> for the closing box.
    fs::remove(DriveC() / "SIZE.XLSX");
  }
}

// ---- Large workbooks cancelled and failed ----

constexpr int kLarge = 32000;

TEST_F(SheetExportTest, EscapeDuringALargeWorkbookLeavesTheEarlierFile) {
  WriteFile(DriveC() / "BIG.XLSX", "EARLIER");
  // Replace it; Escape at the last record, the others written.
  ASSERT_TRUE(Export(kExportWorkbook, kLarge, "Y<Enter><Busy><Esc><Dump done><Enter>", "BIG", kLarge - 1));
  EXPECT_NE(Dumped("done").find("Your export is cancelled"), std::string::npos);
  EXPECT_EQ(FilesIn(DriveC()), std::vector<std::string>{"BIG.XLSX"});
  EXPECT_EQ(ReadFile(DriveC() / "BIG.XLSX"), "EARLIER");
  // A cancelled export must not be reported as a file written, even though nearly all its rows had
  // been.
  EXPECT_TRUE(FilesWritten().empty());
}

TEST_F(SheetExportTest, AFailedRenameOfALargeWorkbookLeavesNothingAndIsADiskError) {
  WriteFile(DriveC() / "BIG.XLSX", "EARLIER");
  ASSERT_EQ(SetFaults("rename:1:ENOSPC:BIG.XLSX"), "");
  // Only the replace question needs keys: the test calls Commit itself and not CloseExport, so no
  // closing box appears.
  Use("Y<Enter>");
  OpenedExport opened = OpenExport("BIG", kExportWorkbook);
  ASSERT_TRUE(opened.file);
  opened.file->StartSheet(kExportWorkbook, kAll, {3, "BIG", "TITLE"});
  for (int r = 1; r <= kLarge; ++r) opened.file->WriteRow(Cells(static_cast<uint32_t>(r), kAll));
  try {
    opened.file->Commit();
    // Reached only when Commit returns normally. The ENOSPC of the failed rename must arrive as a
    // Failure with the disk-full error and the export's location.
    FAIL() << "the commit did not fail";
  } catch (const Failure& f) {
    EXPECT_EQ(f.error, kErrDiskFull);
    EXPECT_EQ(f.location, kLocExport);
  }
  // The directory is listed only after the export object is gone, so that the listing shows what
  // remains once its destructor has run.
  opened.file.reset();
  EXPECT_EQ(FilesIn(DriveC()), std::vector<std::string>{"BIG.XLSX"});
  EXPECT_EQ(ReadFile(DriveC() / "BIG.XLSX"), "EARLIER");
}

// ---- Where the file went ----

TEST_F(SheetExportTest, TheClosingBoxNamesTheFileWritten) {
  ASSERT_TRUE(Export(kExportCsvHeadings, 1, "<Dump done><Enter>", "A:WHERE"));
  const fs::path written = dir_ / "a" / "WHERE.CSV";
  // The list holds the real path in the directory behind drive A:, not the "A:WHERE" that was
  // typed.
  ASSERT_EQ(FilesWritten(), std::vector<fs::path>{written});
  std::vector<std::string> lines;
  std::istringstream rows(Dumped("done"));
  for (std::string row; std::getline(rows, row);) lines.push_back(row);
  // The result, the path (shortened from the left when long), the prompt, each on its own row.
  const std::string shown = OutcomePath(written.string());
  size_t at = 0;
  while (at < lines.size() && lines[at].find("Your set is exported") == std::string::npos) ++at;
  // Also catches a missing result line: the search then stops at lines.size(), and this check
  // fails before the rows below are read.
  ASSERT_LT(at + 2, lines.size());
  EXPECT_NE(lines[at + 1].find(shown), std::string::npos) << lines[at + 1];
  EXPECT_NE(lines[at + 2].find(" PRESS ENTER TO CONTINUE "), std::string::npos) << lines[at + 2];
  // A cancelled export names no file.
  ASSERT_TRUE(Export(kExportCsvHeadings, 2, "<Busy><Esc><Dump cancelled><Enter>", "A:OTHER"));
  EXPECT_EQ(Dumped("cancelled").find(dir_.string()), std::string::npos);
  // Still just the first export's file; the cancelled one added nothing.
  EXPECT_EQ(FilesWritten(), std::vector<fs::path>{written});
}

TEST_F(SheetExportTest, ALongPathIsShortenedFromTheLeft) {
  // Exactly the longest path shown whole. One character more, 73, is cut to "..." and the last 69,
  // which makes 72 again; in the last case those 69 are 59 letters d and the ten characters of
  // /SAVE.XLSX.
  const std::string p72(72, 'x');
  const struct {
    std::string path, shown;
  } cases[] = {
      {"/home/u/OUT.CSV", "/home/u/OUT.CSV"},
      {p72, p72},
      {"/" + p72, "..." + p72.substr(3)},
      {"/very/long/" + std::string(80, 'd') + "/SAVE.XLSX", "..." + std::string(59, 'd') + "/SAVE.XLSX"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(OutcomePath(c.path), c.shown);
    EXPECT_LE(OutcomePath(c.path).size(), 72u);
  }
}

TEST_F(SheetExportTest, TheFormsTakeTheirExtensions) {
  const struct {
    std::string prefix;
    int form;
    std::string name;
  } cases[] = {
      {"SAVE", kExportWorkbook, "C:SAVE.XLSX"},   {"SAVE", kExportCsvHeadings, "C:SAVE.CSV"},
      {"A:BOOK.XLSX", kExportWorkbook, "A:BOOK.XLSX"}, {"book.xlsx", kExportWorkbook, "C:book.xlsx"},
      {"BOOK.XLS", kExportWorkbook, "C:BOOK.XLS"}, {"BOOKXLSX", kExportWorkbook, "C:BOOKXLSX.XLSX"},
      {"LIST.TXT", kExportCsvHeadings, "C:LIST.TXT"}, {"A.XLSX", kExportCsvHeadings, "C:A.XLSX"},
  };
  // A name without a drive gets C:, and one without an extension gets the form's. An extension
  // that is typed stays, in its own letter case and even when it belongs to another form: A.XLSX
  // remains A.XLSX for a CSV. BOOKXLSX has no dot, so it counts as having none.
  for (const auto& c : cases) EXPECT_EQ(ExportFileName(c.prefix, c.form), c.name) << c.prefix;
}

}  // namespace
}  // namespace seeker::testing
