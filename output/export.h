// Export: the export questions (form, fields, size estimate, file name), the
// export file's name, the exact line of each record in the comma-delimited
// and fixed-field forms, and the file itself, written beside its target and
// put in its place only when complete, so that a cancelled or failed export
// leaves neither a partial file nor a damaged earlier one.
//
// Every form writes text lines ended by CR LF, one record a line in the
// set's output order. The chosen fields are written in the order chosen,
// each from its text of the formatter's export mode; w is the field's export
// width in the dictionary.
//
// Comma-delimited (".CSV"): the fields separated by one comma.
//
//   code           written as                                   example
//   11, 12         the number bare, an empty one as 0; a text   45
//   (sales, staff) with a comma, quote, CR or LF is quoted
//   1 (name)       quoted; longer than w, cut before its first  "ACME BOLT CO"
//                  " - ", then cut to w
//   8 (telephone)  quoted; 12 characters get a "-" at the 4th   "216-555-0100"
//   15 to 20       two quoted columns: the text up to its first "SMITH JOHN","PRESIDENT"
//   (executives)   comma, and the rest without the blank after
//                  it; no comma: the text and ""
//   115 (contact)  two columns as for 15 to 20, split at the    "SMITH JOHN","PRESIDENT"
//                  last comma when an executive field gave it
//                  and the comma is not its first character;
//                  otherwise the text and ""
//   101, 102       quoted, without trailing blanks              "CALL MONDAY"
//   (notes)
//   126 (further   one quoted column a code, then empty ones    "3451","","",""
//   SIC codes)     up to four columns
//   any other      quoted                                       "CUYAHOGA"
//
// A double quote inside a quoted text is written twice, so that every line
// reads back as RFC 4180 records of the selection's columns.
//
// Fixed-field (".FFF"): no separators; field i fills exactly its w columns,
// so that the line is the sum of the widths plus the CR LF.
//
//   code           written as
//   11, 12         the number (an empty one as 0) cut to w and right-aligned
//                  with blanks in front: "    45" in 6 columns
//   1              cut as in the comma-delimited form, blanks after it to w
//   8              the hyphen as in the comma-delimited form, cut or padded to w
//   15 to 20       with a comma: the text before its first comma cut or
//                  padded to 30 columns, then the rest without the blank
//                  after the comma, the whole cut or padded to w; without
//                  one, as any other
//   115            split as in the comma-delimited form into 30 columns and
//                  the title; unsplit, its first 30 characters; cut or padded
//                  to w
//   any other      the text cut to w, blanks after it to w; further SIC codes
//                  stand four digits each without a separator
//
// A double quote is written as it is.
//
// Print to disk (".P2D"): the bytes a printout of the chosen format sends to
// the printer (the title block, a label's envelope indent, form feeds where a
// page is ejected), each line ended by CR LF; output/print.h writes them.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "options/settings.h"
#include "output/recordformat.h"
#include "output/sheetexport.h"
#include "platform/textoutput.h"
#include "ui/dialogs.h"

namespace seeker {

// The export forms, numbered as the "Export Format:" setting numbers them
// (kExportComma, kExportFixed, kExportPrintToDisk of options/settings.h).
constexpr int kExportCommaDelimited = kExportComma;
constexpr int kExportFixedField = kExportFixed;
// The forms that write the chosen export fields, a line or a row a record
// (the comma-delimited, the fixed-field and the two spreadsheet forms), as
// against print-to-disk.
constexpr bool IsFieldExport(int form) {
  return form == kExportCommaDelimited || form == kExportFixedField || IsSheetForm(form);
}

// The chosen export fields: numbers of the dictionary's export field list
// (from 1), in the order chosen. Empty until the first choice; kept from one
// export to the next for the whole run.
extern std::vector<int> exportSelection;
void ResetExportSelection();
// Their field codes, and their fixed-field widths.
std::vector<int> ExportCodes(const std::vector<int>& selection);
std::vector<int> ExportWidths(const std::vector<int>& selection);

// "ENTER EXPORT FORMAT:": 1 comma-delimited, 2 fixed-field, 3 print to disk,
// 4 the workbook, 5 the CSV with headings.
DialogAnswer AskExportForm();
// Export field n's name (from 1) without its width part " (..)".
std::string ExportFieldName(int n);
// The field menu's items: the export field names, for every form but the
// fixed-field one without their width part " (..)".
std::vector<std::string> ExportFieldItems(int form);
// The field menu with the F7 to F9 marks; on Enter the marked fields (or the
// highlighted one) become the export selection; `value` is their number.
DialogAnswer AskExportFields(int form);
// The size estimate box: value 1 continues; `escaped` for "N" or Escape.
DialogAnswer AskSizeEstimate(int form, int setSize);
// The size in bytes the estimate gives for n records of the selection.
// The workbook adds its fixed parts (styles, properties, the sheet's frame),
// so that the box's size stays an upper bound for a small set too.
constexpr long kWorkbookParts = 8192;
long ExportSizeEstimate(const std::vector<int>& selection, int setSize, int form = kExportCommaDelimited);
// "Set n" / "Save with what name": the typed prefix in `prefix`.
DialogAnswer AskExportFileName(int set, std::string& prefix);

// The file name of a prefix: the database location in front unless the
// prefix names a drive, the form's extension unless the prefix has one.
std::string ExportFileName(std::string_view prefix, int form);

// The line of one record, without its line end, from the items of the
// formatter's export mode (items[i] is chosen field i).
std::string ExportLine(int form, const FormattedRecord& record, const std::vector<int>& selection);

// Pieces of the comma-delimited form that the spreadsheet forms share: a
// company name (code 1) in its export width, a telephone number (code 8)
// with its hyphen, and an executive (codes 15 to 20) or the contact (code
// 115) split into the name and the title, the title empty when the value
// does not split.
std::string_view ExportCompanyName(std::string_view name, size_t width);
std::string ExportTelephone(std::string_view text);
struct ExportNameTitle {
  std::string_view name;
  std::string_view title;
};
ExportNameTitle ExportNameAndTitle(int code, std::string_view text, bool contactExecutive);

// An export file being written.
class ExportFile {
 public:
  // Opens a temporary file beside `name`.
  explicit ExportFile(const std::string& name);
  ~ExportFile();  // not committed: the temporary file is removed
  ExportFile(const ExportFile&) = delete;
  ExportFile& operator=(const ExportFile&) = delete;
  // The file's output (print-to-disk runs print into it).
  TextOutput& out();
  // The line and a CR LF.
  void WriteLine(std::string_view line);
  // The spreadsheet forms: the heading row of the selection's columns,
  // then WriteRow for each record.
  void StartSheet(int form, const std::vector<int>& selection, const SheetTitle& title);
  void WriteRow(const std::vector<SheetCell>& cells);
  // The file takes the place of `name`.
  void Commit();
  // Closes the file and removes the temporary file, as when an error screen
  // ends the run; later writes raise the access error, Commit does nothing.
  void Drop();
  bool dropped() const { return dropped_; }
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  std::unique_ptr<TextOutput> out_;
  std::unique_ptr<SheetWriter> sheet_;
  bool dropped_ = false;
};
// The export file open now, or null; the error screens drop it through
// errorHooks.closeExportFile, which every ExportFile installs.
ExportFile* OpenExportFile();

// Opening: the replacement question for an existing file, the "Exporting
// NAME..." box with " ESCAPE cancels export ", the file opened. `file` is
// null when the user said "N" or Escape (back to the file name) or pressed a
// function key (`key`).
struct OpenedExport {
  std::unique_ptr<ExportFile> file;
  bool backToName = false;
  int key = 0;
};
OpenedExport OpenExport(std::string_view prefix, int form);
// The "Exporting NAME..." box with " ESCAPE cancels export " (again over
// the run's screen once it is drawn).
void ShowExportBox(const std::string& name);

// Polls the keyboard once (Escape cancels: false, the line is not written)
// and writes the line.
bool WriteExportLine(ExportFile& file, const std::string& line);
// The same for a spreadsheet form's row.
bool WriteExportRow(ExportFile& file, const std::vector<SheetCell>& cells);

// Closes the file (committed when complete, removed when cancelled) and shows
// "Your set is exported" or "Your export is cancelled".
void CloseExport(std::unique_ptr<ExportFile> file, bool cancelled);

}  // namespace seeker
