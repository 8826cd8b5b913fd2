// Spreadsheet export benchmarks on the builder's 32,000-company sample, the
// whole set exported with a usual choice of fields (name, street, city,
// state, ZIP code, telephone, sales, employees, chief executive, primary and
// further SIC codes):
//   - the CSV with headings against the sqlite3 shell writing the same cells
//     (a table that holds them already) with ".headers on" and ".mode csv";
//   - the workbook against Python's xlsxwriter in its constant-memory mode
//     writing the same cells (the bold frozen heading with an autofilter,
//     employees and sales as numbers, the rest as text) from a file of them;
//   - the workbook writer's peak memory for 1,000 and for 32,000 records,
//     measured in a child process from its resident set before the export.
// The ratios are printed at the end; the memory row gives MiB. Both sides'
// files are read back and compared at the end: a difference fails the run.
#include <benchmark/benchmark.h>

#include "bench/peer.h"
#include "bench/seeker_fixture.h"
#include <sqlite3.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "../tests/dictionary_fixture.h"
#include "database/dictionary.h"
#include "database/records.h"
#include "output/export.h"
#include "output/recordformat.h"
#include "output/sheetexport.h"
#include "platform/filescope.h"
#include "platform/keyboard.h"
#include "platform/keyscript.h"

namespace {

using namespace seeker;
constexpr uint32_t kSetRecords = 32000;
constexpr uint32_t kSmallSet = 1000;
const std::vector<int> kChosenCodes = {1, 3, 4, 122, 6, 8, 11, 12, 15, 125, 126};

struct Data {
  testing::ScratchDir dir{"bench-sheet"};
  sqlite3* db = nullptr;
  std::vector<int> selection;
  std::vector<SheetColumn> columns;
  Data() {
    bench::LoadSampleForOutput(kSetRecords, dir.path);
    selection = bench::ExportFieldsOf(kChosenCodes);
    columns = SheetColumns(selection);
    // The cells of every record: in a sqlite3 table for the shell, in a
    // file of tab-separated cells (which none holds) for Python.
    sqlite3_open((dir.path / "peer.sqlite").string().c_str(), &db);
    std::string create = "CREATE TABLE cells(";
    std::string insertSql = "INSERT INTO cells VALUES(";
    for (size_t c = 0; c < columns.size(); ++c) {
      create += (c ? ", \"" : "\"") + columns[c].heading + "\"";
      insertSql += c ? ", ?" : "?";
    }
    bench::Exec(db, create + ")");
    bench::Exec(db, "BEGIN");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, (insertSql + ")").c_str(), -1, &insert, nullptr);
    std::ofstream tsv(dir.path / "cells.tsv", std::ios::binary);
    const std::vector<int> codes = ExportCodes(selection);
    const FormatSettings options;
    LineBuffer none;
    for (uint32_t r = 1; r <= kSetRecords; ++r) {
      const std::vector<SheetCell> cells =
          SheetRow(FormatRecord({r, kCompanyProfile, FormatMode::CommaDelimited, 0, &codes}, options, none), selection);
      for (size_t c = 0; c < cells.size(); ++c) {
        // Numbers as numbers, an empty cell as NULL, so that the shell
        // writes them bare and empty as the export does.
        if (cells[c].text.empty()) sqlite3_bind_null(insert, static_cast<int>(c + 1));
        else if (cells[c].number) sqlite3_bind_int64(insert, static_cast<int>(c + 1), std::atoll(cells[c].text.c_str()));
        else sqlite3_bind_text(insert, static_cast<int>(c + 1), cells[c].text.c_str(), -1, SQLITE_TRANSIENT);
        tsv << (c ? "\t" : "") << cells[c].text;
      }
      tsv << "\n";
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    bench::Exec(db, "COMMIT");
    ResetRecordStore();
    InstallBackend(std::make_unique<ScriptBackend>(std::vector<ScriptItem>{}, dir.path, false));
  }
  ~Data() { sqlite3_close(db); }
};

Data& Shared() {
  static Data data;
  return data;
}

// Seeker: the set's records formatted, their cells made, the keyboard polled
// and each row written; the file committed (renamed into place) at the end.
void ExportSheet(int form, uint32_t records) {
  Data& d = Shared();
  const std::vector<int> codes = ExportCodes(d.selection);
  const FormatSettings options;
  LineBuffer none;
  FileScope scope;  // one output run
  ResetRecordStore();
  auto file = std::make_unique<ExportFile>(ExportFileName("C:BENCH", form));
  file->StartSheet(form, d.selection, {1, "BENCHMARK SET", TitleLine()});
  for (uint32_t r = 1; r <= records; ++r)
    WriteExportRow(*file, SheetRow(FormatRecord({r, kCompanyProfile, FormatMode::CommaDelimited, 0, &codes}, options,
                                                none),
                                   d.selection));
  file->Commit();
}

void BM_CsvWithHeadings(benchmark::State& state) {
  Shared();
  for (auto _ : state) ExportSheet(kExportCsvHeadings, kSetRecords);
  state.SetItemsProcessed(state.iterations() * kSetRecords);
}

void BM_Workbook(benchmark::State& state) {
  Shared();
  for (auto _ : state) ExportSheet(kExportWorkbook, kSetRecords);
  state.SetItemsProcessed(state.iterations() * kSetRecords);
}

std::string WriteScript(const std::string& name, const std::string& text) {
  const std::string path = (Shared().dir.path / name).string();
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// The sqlite3 shell: the heading row and the cells as RFC 4180 CSV.
void BM_SqliteShellCsvHeadings(benchmark::State& state) {
  Data& d = Shared();
  const std::string script = WriteScript(
      "shell.sql", ".headers on\n.mode csv\n.output " + (d.dir.path / "shell.csv").string() +
                       "\nSELECT * FROM cells ORDER BY rowid;\n");
  const std::string command = "sqlite3 " + (d.dir.path / "peer.sqlite").string() + " < " + script;
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("the sqlite3 shell failed");
  state.SetItemsProcessed(state.iterations() * kSetRecords);
}

// Python's xlsxwriter in constant-memory mode, the same sheet from the cells.
void BM_PythonXlsxwriter(benchmark::State& state) {
  Data& d = Shared();
  std::string headings, widths, numbers;
  for (size_t c = 0; c < d.columns.size(); ++c) {
    headings += (c ? ", \"" : "\"") + d.columns[c].heading + "\"";
    widths += (c ? ", " : "") + std::to_string(d.columns[c].width);
    numbers += (c ? ", " : "") + std::string(d.columns[c].number ? "True" : "False");
  }
  const std::string script = WriteScript(
      "peer.py",
      "import sys, xlsxwriter\n"
      "headings = [" + headings + "]\nwidths = [" + widths + "]\nnumbers = [" + numbers + "]\n"
      "wb = xlsxwriter.Workbook(sys.argv[2], {'constant_memory': True})\n"
      "wb.set_properties({'title': 'BENCHMARK SET', 'subject': 'DIRECTORY'})\n"
      "ws = wb.add_worksheet('SET 1')\nbold = wb.add_format({'bold': True})\n"
      "for c, w in enumerate(widths): ws.set_column(c, c, w)\n"
      "for c, h in enumerate(headings): ws.write_string(0, c, h, bold)\n"
      "ws.freeze_panes(1, 0)\nrow = 0\n"
      "with open(sys.argv[1], encoding='utf-8') as f:\n"
      "    for line in f:\n"
      "        row += 1\n"
      "        for c, cell in enumerate(line.rstrip('\\n').split('\\t')):\n"
      "            if not cell: continue\n"
      "            if numbers[c]: ws.write_number(row, c, int(cell))\n"
      "            else: ws.write_string(row, c, cell)\n"
      "ws.autofilter(0, 0, row, len(headings) - 1)\nwb.close()\n");
  const std::string command = "/usr/bin/python3 " + script + " " + (d.dir.path / "cells.tsv").string() + " " +
                              (d.dir.path / "peer.xlsx").string();
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("python3 with xlsxwriter failed");
  state.SetItemsProcessed(state.iterations() * kSetRecords);
}

// The growth of the resident set's peak while a child process exports the
// first `records` records to the workbook, in MiB.
long Kilobytes(const char* field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::string(field).size());
  return -1;
}
double WorkbookPeakMiB(uint32_t records) {
  Shared();
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    // The peak is reset to the resident set as it stands.
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = Kilobytes("VmRSS:");
    ExportSheet(kExportWorkbook, records);
    const double grown = static_cast<double>(Kilobytes("VmHWM:") - before) / 1024.0;
    [[maybe_unused]] ssize_t n = ::write(pipeFds[1], &grown, sizeof grown);
    ::_exit(0);
  }
  ::close(pipeFds[1]);
  double grown = -1;
  if (::read(pipeFds[0], &grown, sizeof grown) != sizeof grown) grown = -1;
  ::close(pipeFds[0]);
  ::waitpid(child, nullptr, 0);
  return grown;
}

// Both sides wrote the same cells: the two CSV files and the two workbooks
// read back by Python (csv, openpyxl) hold the same rows. A pair that did
// not both run is not compared.
bool SameCells() {
  const Data& d = Shared();
  const std::string check =
      "/usr/bin/python3 -c '\n"
      "import csv, os, sys, openpyxl\n"
      "def rows(p):\n"
      "    if p.endswith(\".xlsx\") or p.endswith(\".XLSX\"):\n"
      "        return [[\"\" if v is None else str(v) for v in r] for r in "
      "openpyxl.load_workbook(p, read_only=True).active.iter_rows(values_only=True)]\n"
      "    with open(p, newline=\"\", encoding=\"utf-8\") as f: return list(csv.reader(f))\n"
      "for a, b in ((sys.argv[1], sys.argv[2]), (sys.argv[3], sys.argv[4])):\n"
      "    if os.path.exists(a) and os.path.exists(b) and rows(a) != rows(b): sys.exit(a + \" and \" + b + \" differ\")\n"
      "' ";
  const auto at = [&](const char* name) { return " " + (d.dir.path / name).string(); };
  return std::system((check + at("BENCH.CSV") + at("shell.csv") + at("BENCH.XLSX") + at("peer.xlsx")).c_str()) == 0;
}

BENCHMARK(BM_CsvWithHeadings)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteShellCsvHeadings)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Workbook)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PythonXlsxwriter)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const std::string size = std::to_string(kSetRecords) + " records";
  benchmark::Initialize(&argc, argv);
  seeker::bench::RatioReporter reporter({
      {"BM_CsvWithHeadings", "BM_SqliteShellCsvHeadings", "", size},
      {"BM_Workbook", "BM_PythonXlsxwriter", "", size},
  });
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (!SameCells()) {
    std::cerr << "sheet_export: Seeker and its peers did not write the same cells\n";
    return 1;
  }
  // The peak memory row: Seeker's column for 32,000 records, the peer's
  // column for 1,000, in MiB (the table shows the memory rows in MiB).
  const double small = WorkbookPeakMiB(kSmallSet), large = WorkbookPeakMiB(kSetRecords);
  std::cout << "workbook peak memory growth: " << small << " MiB for " << kSmallSet << " records, " << large
            << " MiB for " << kSetRecords << "\n";
  seeker::bench::PrintRow("workbook peak memory (32000 vs 1000 records)", "MiB", large, small);
  benchmark::Shutdown();
  return 0;
}
