// The spreadsheet exports: the workbook (".XLSX") and the comma-separated
// file with headings (".CSV"). Both have one column per column of the model
// below, the same in every row whatever a record holds, and a heading row of
// the export field names; their texts are UTF-8.
//
// The column model, for each chosen export field in order:
//   - codes 15 to 20 (executives) and 115 (contact): two columns, the field's
//     name with " NAME" and with " TITLE" added, split at the comma as the
//     comma-delimited form splits them (no comma: the title is empty);
//   - code 126 (further SIC codes): one column, the codes joined by "; ";
//   - codes 11 and 12 (sales, employees): one number column; an empty value
//     is an empty cell;
//   - every other code: one text column, with the comma-delimited form's
//     changes (a company name cut to its width, a telephone's hyphen).
// A field's name is its export field name without the width part " (..)".
// Texts are the code page 437 texts of the record as UTF-8, trailing blanks
// removed.
//
// Byte layout of the comma-separated file with headings: the heading row,
// then one row a record, each row ended by CR LF; cells separated by commas;
// a cell that holds a comma, a double quote, a CR or a LF stands between
// double quotes, a double quote inside doubled; every other cell (numbers
// among them) bare. UTF-8 with no byte-order mark.
//
// The workbook: one sheet named "SET n" after the exported set, the heading
// row bold, frozen and with an autofilter over every column, number columns
// as numbers and every other cell as text, so that ZIP codes, telephone
// numbers and SIC codes keep their leading zeros; column widths are the
// export widths. Its title property is the set's name, its subject the
// database's title. The workbook library of the output module writes it in
// its constant-memory mode (one row in memory at a time) into the export's
// temporary file.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "options/settings.h"
#include "output/recordformat.h"
#include "platform/textoutput.h"

namespace seeker {

// The export form numbers of the two spreadsheet forms, as the "Export
// Format:" setting numbers them.
constexpr int kExportWorkbook = kExportSpreadsheet;
constexpr int kExportCsvHeadings = kExportCsvWithHeadings;
constexpr bool IsSheetForm(int form) { return form == kExportWorkbook || form == kExportCsvHeadings; }

struct SheetColumn {
  std::string heading;  // UTF-8
  int code = 0;         // the export field's code
  int width = 0;        // the column's width in characters
  bool number = false;  // codes 11 and 12
};
// The columns of a selection of export fields (numbers of the dictionary's
// export field list, from 1).
std::vector<SheetColumn> SheetColumns(const std::vector<int>& selection);

struct SheetCell {
  std::string text;     // UTF-8; empty for an empty cell
  bool number = false;  // a number column's cell that holds a whole or decimal number
};
// The cells of one record, one for each column of SheetColumns(selection),
// from the items of the formatter's comma-delimited export mode.
std::vector<SheetCell> SheetRow(const FormattedRecord& record, const std::vector<int>& selection);

// One row of the comma-separated file with headings, without its line end.
std::string CsvRow(const std::vector<std::string>& cells);

// What the workbook is named after.
struct SheetTitle {
  int set = 0;
  std::string setName;        // code page 437
  std::string databaseTitle;  // code page 437
};

// A spreadsheet being written into an export's temporary file.
class SheetWriter {
 public:
  virtual ~SheetWriter() = default;
  virtual void WriteRow(const std::vector<SheetCell>& cells) = 0;
  // Writes what is still to be written; a failure raises the disk error.
  virtual void Finish() = 0;
};
// Writes the heading row at once.
std::unique_ptr<SheetWriter> OpenSheetWriter(int form, TextOutput& out, const std::vector<SheetColumn>& columns,
                                             const SheetTitle& title);

}  // namespace seeker
