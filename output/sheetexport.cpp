// The spreadsheet exports: the column model, the comma-separated file with
// headings and the workbook.
#include "output/sheetexport.h"

#include <algorithm>
#include <charconv>

#include "database/dictionary.h"
#include "output/export.h"
#include "platform/cp437.h"
#include "platform/outputmodule.h"

namespace seeker {

namespace {

// These are codes as found in dictionary.exportFieldCodes, not field numbers. A selection holds
// field numbers n, so each has to go through EntryOf before it is compared with one of them.
constexpr int kCompanyName = 1;
constexpr int kTelephone = 8;
constexpr int kContactCode = 115;
constexpr int kFurtherSicCode = 126;
// The columns of an executive's name in the fixed-field form.
constexpr int kNameColumns = 30;
inline constexpr std::string_view kColumnJoin = "\",\"";
inline constexpr std::string_view kSicJoin = "; ";

bool IsNumberCode(int code) { return code == 11 || code == 12; }
bool IsPersonCode(int code) { return (code >= 15 && code <= 20) || code == kContactCode; }

// The dictionary tables count from 1, with entry n at n. A number outside the table gives 0, which
// matches none of the special codes, so such a field becomes a plain text column of width 0.
int EntryOf(const std::vector<int>& table, int n) {
  return n >= 1 && static_cast<size_t>(n) < table.size() ? table[static_cast<size_t>(n)] : 0;
}

// Character 0 counts as a blank here. The set is built with its length of 2 because a bare literal
// would end at its character 0.
std::string_view TrimEnd(std::string_view text) {
  const size_t end = text.find_last_not_of(std::string_view(" \0", 2));
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

// The text without its trailing blanks, as UTF-8 (ASCII stands as it is).
std::string Cell(std::string_view text) {
  text = TrimEnd(text);
  // One byte of 0x80 or above is enough to send the whole text through the conversion; pure ASCII
  // is the same in both encodings and is just copied.
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return Cp437ToUtf8(text);
  return std::string(text);
}

// A whole or decimal number, with a minus sign in front or not.
bool IsNumber(std::string_view text) {
  // "-12.5", ".5" and "5." pass; "", "-", ".", "+5" and "1,200" do not and stay text.
  if (!text.empty() && text.front() == '-') text.remove_prefix(1);
  bool digit = false;
  bool point = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digit;
}

// The export field name up to the blank before its first "(".
std::string Heading(int n) { return Cp437ToUtf8(TrimEnd(ExportFieldName(n))); }

}  // namespace

// SheetRow has to yield cells in the same order and number as the columns made here, because the
// writers match them by position alone. A person field takes two columns in both, every other
// field one.
std::vector<SheetColumn> SheetColumns(const std::vector<int>& selection) {
  std::vector<SheetColumn> columns;
  for (int n : selection) {
    const int code = EntryOf(dictionary.exportFieldCodes, n);
    const int width = std::max(0, EntryOf(dictionary.exportFieldWidths, n));
    const std::string heading = Heading(n);
    if (IsPersonCode(code)) {
      columns.push_back({heading + " NAME", code, std::min(width, kNameColumns), false});
      // A width of 50 splits into 30 for the name and 20 for the title. At 30 or less nothing is
      // left over to split, so a width of 25 gives both columns 25.
      columns.push_back({heading + " TITLE", code, width > kNameColumns ? width - kNameColumns : width, false});
    } else {
      columns.push_back({heading, code, width, IsNumberCode(code)});
    }
  }
  return columns;
}

std::vector<SheetCell> SheetRow(const FormattedRecord& record, const std::vector<int>& selection) {
  std::vector<SheetCell> cells;
  cells.reserve(selection.size() + 2);
  for (size_t i = 0; i < selection.size(); ++i) {
    const int n = selection[i];
    const int code = EntryOf(dictionary.exportFieldCodes, n);
    const size_t width = static_cast<size_t>(std::max(0, EntryOf(dictionary.exportFieldWidths, n)));
    // Export items count from 1, so choice i is at items[i + 1]. A missing item becomes an empty
    // text instead of being skipped, which keeps the later cells under their headings.
    const std::string_view text = i + 1 < record.items.size() ? std::string_view(record.items[i + 1]) : "";
    if (IsNumberCode(code)) {
      // Leading blanks must go, since IsNumber refuses them. For an all-blank text the search
      // returns npos, and the min turns that into the text's length, so substr gives an empty
      // value rather than throwing.
      const std::string_view value = TrimEnd(text.substr(std::min(text.find_first_not_of(' '), text.size())));
      cells.push_back({Cell(value), IsNumber(value)});
    } else if (IsPersonCode(code)) {
      const ExportNameTitle parts = ExportNameAndTitle(code, text, record.contactExecutive);
      cells.push_back({Cell(parts.name), false});
      cells.push_back({Cell(parts.title), false});
    } else if (code == kFurtherSicCode) {
      // The formatter joins the codes with quote-comma-quote.
      std::string joined;
      // Splits at each join and drops empty pieces: 1234","","5678 becomes 1234; 5678.
      for (size_t from = 0;;) {
        const size_t join = text.find(kColumnJoin, from);
        const std::string_view code437 =
            TrimEnd(text.substr(from, join == std::string_view::npos ? std::string_view::npos : join - from));
        if (!code437.empty()) {
          if (!joined.empty()) joined += kSicJoin;
          joined += code437;
        }
        // Tested only after the piece is added, so that the last code, which has no join behind
        // it, is kept.
        if (join == std::string_view::npos) break;
        from = join + kColumnJoin.size();
      }
      cells.push_back({Cell(joined), false});
    } else if (code == kCompanyName) {
      cells.push_back({Cell(ExportCompanyName(text, width)), false});
    } else if (code == kTelephone) {
      cells.push_back({Cell(ExportTelephone(text)), false});
    } else {
      cells.push_back({Cell(text), false});
    }
  }
  return cells;
}

namespace {

// One cell of a CSV row: between double quotes, quotes inside doubled, when
// it holds a comma, a quote or a line break; bare otherwise.
void AppendCsvCell(std::string& row, std::string_view cell) {
  if (cell.find_first_of(",\"\r\n") == std::string_view::npos) {
    row += cell;
    return;
  }
  // The text Smith "Al", Inc comes out as "Smith ""Al"", Inc".
  row += '"';
  for (char c : cell) {
    if (c == '"') row += '"';
    row += c;
  }
  row += '"';
}

}  // namespace

std::string CsvRow(const std::vector<std::string>& cells) {
  std::string row;
  for (size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) row += ',';
    AppendCsvCell(row, cells[i]);
  }
  return row;
}

namespace {

// The constructor writes the heading line, so it precedes every row. Each row goes to the output
// as soon as it is built, which leaves Finish nothing to do. Only a reference to the output is
// kept, so the output must outlive this object. The number flag of a cell plays no part here.
class CsvSheet final : public SheetWriter {
 public:
  CsvSheet(TextOutput& out, const std::vector<SheetColumn>& columns) : out_(out) {
    std::vector<std::string> headings;
    headings.reserve(columns.size());
    for (const auto& column : columns) headings.push_back(column.heading);
    out_.WriteLine(CsvRow(headings));
  }
  void WriteRow(const std::vector<SheetCell>& cells) override {
    row_.clear();
    for (size_t i = 0; i < cells.size(); ++i) {
      if (i > 0) row_ += ',';
      AppendCsvCell(row_, cells[i].text);
    }
    out_.WriteLine(row_);
  }
  void Finish() override {}

 private:
  TextOutput& out_;
  std::string row_;  // kept from row to row, so that it is allocated once
};

// Excel's sheet names hold at most 31 characters.
constexpr size_t kSheetNameLength = 31;

// Owns the library's book from bookOpen until Finish hands it to bookClose; a writer destroyed
// before Finish drops the book instead. The columns are read only in the constructor, and later
// only their count is needed.
class Workbook final : public SheetWriter {
 public:
  Workbook(TextOutput& out, const std::vector<SheetColumn>& columns, const SheetTitle& title)
      : lib_(OutputModule()), columns_(static_cast<unsigned>(columns.size())) {
    // The library writes the workbook under the name it is given: the open
    // temporary file's, so that the export still takes its target's place
    // only when complete.
    const std::string path = out.HostPathOfOpenFile();
    const std::string sheetName = ("SET " + std::to_string(title.set)).substr(0, kSheetNameLength);
    const std::string titleText = Cp437ToUtf8(TrimEnd(title.setName));
    const std::string subjectText = Cp437ToUtf8(TrimEnd(title.databaseTitle));
    CheckModuleStatus(lib_.bookOpen(path.c_str(), sheetName.c_str(), titleText.c_str(), subjectText.c_str(), &book_));
    for (unsigned c = 0; c < columns_; ++c) {
      const SheetColumn& column = columns[c];
      // A field without a usable width has 0, which is raised to 1 here.
      CheckModuleStatus(lib_.bookColumn(book_, c, std::max(column.width, 1), column.heading.c_str()));
    }
  }
  ~Workbook() override {
    if (book_ != nullptr) lib_.bookDrop(book_);
  }
  Workbook(const Workbook&) = delete;
  Workbook& operator=(const Workbook&) = delete;

  void WriteRow(const std::vector<SheetCell>& cells) override {
    // Counted up before use, so the first record goes to row 1 and no record cell is ever put in
    // row 0.
    ++row_;
    for (unsigned c = 0; c < columns_ && c < cells.size(); ++c) {
      const SheetCell& cell = cells[c];
      // An empty cell is left out of the sheet; its column number is still used up, so the cells
      // after it do not shift.
      if (cell.text.empty()) continue;
      if (cell.number) {
        double value = 0;
        // The number flag is set only for texts IsNumber accepted, a form from_chars can read: it
        // takes a leading minus and a decimal point whatever the locale.
        std::from_chars(cell.text.data(), cell.text.data() + cell.text.size(), value);
        CheckModuleStatus(lib_.bookNumber(book_, row_, c, value));
      } else {
        CheckModuleStatus(lib_.bookText(book_, row_, c, cell.text.c_str()));
      }
    }
  }

  void Finish() override {
    SeekerBook* book = book_;
    // Cleared before the close, so that the destructor does not drop a book already handed to
    // bookClose, even if the status check leaves this function early.
    book_ = nullptr;
    // row_ is by now both the number of the last row and the count of records written, 0 when
    // there were none.
    CheckModuleStatus(lib_.bookClose(book, row_, columns_));
  }

 private:
  const SeekerOutputModule& lib_;
  SeekerBook* book_ = nullptr;
  unsigned columns_;
  unsigned row_ = 0;
};

}  // namespace

// Every form other than kExportWorkbook gets the comma-separated writer, which has no use for the
// title. The caller writes the rows in order and then calls Finish, without which a workbook is
// dropped.
std::unique_ptr<SheetWriter> OpenSheetWriter(int form, TextOutput& out, const std::vector<SheetColumn>& columns,
                                             const SheetTitle& title) {
  if (form == kExportWorkbook) return std::make_unique<Workbook>(out, columns, title);
  return std::make_unique<CsvSheet>(out, columns);
}

}  // namespace seeker
