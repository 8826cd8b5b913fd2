// Export benchmarks on the builder's 65535-company sample: a set of 32000
// records spread over the whole file exported in the comma-delimited and the
// fixed-field form with a usual choice of fields (name, street, city, state,
// ZIP code, telephone, sales, employees, chief executive, primary and further
// SIC codes), as the user's export runs it (the run's screen, the record
// header and the company drawn for every record, the keyboard polled, the
// file committed), each against sqlite3 writing the same lines to a file
// from a table that holds the SIC codes as numbers of a table of their texts,
// as the database holds them. Both sides must write the same bytes; the
// program fails when they differ. The ratios are printed at the end.
#include <benchmark/benchmark.h>

#include "bench/peer.h"
#include "bench/seeker_fixture.h"
#include <sqlite3.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "../tests/dictionary_fixture.h"
#include "database/dictionary.h"
#include "database/records.h"
#include "output/export.h"
#include "output/recordformat.h"
#include "output/viewer.h"
#include "sets/hitstore.h"
#include "platform/filescope.h"
#include "platform/keyboard.h"
#include "platform/keyscript.h"

namespace {

using namespace seeker;
constexpr uint32_t kDatabaseRecords = 65535;
constexpr uint32_t kSetRecords = 32000;
// The set's i-th record (from 0): spread evenly over the file.
uint32_t SetRecord(uint32_t i) { return 1 + static_cast<uint32_t>(uint64_t{i} * kDatabaseRecords / kSetRecords); }
// The fields chosen, by their codes.
const std::vector<int> kChosenCodes = {1, 3, 4, 122, 6, 8, 11, 12, 15, 125, 126};

struct Data {
  testing::ScratchDir dir{"bench-export"};
  sqlite3* db = nullptr;
  std::vector<int> selection;  // the export fields of kChosenCodes
  int set = 0;                 // the set exported
  Data() {
    bench::LoadSampleForOutput(kDatabaseRecords, dir.path);
    selection = bench::ExportFieldsOf(kChosenCodes);
    // The peer's tables: one column per chosen field, and the SIC codes as
    // numbers of the table of their texts (the primary one, and up to five
    // further ones), as the database codes them.
    std::string path = (dir.path / "peer.sqlite").string();
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db,
                 "CREATE TABLE sic(id INTEGER PRIMARY KEY, text); "
                 "CREATE TABLE companies(id INTEGER PRIMARY KEY, name, street, city, state, zip, phone, sales, "
                 "employees, ceo, psic, o1, o2, o3, o4, o5); CREATE TABLE chosen(r INTEGER PRIMARY KEY); BEGIN",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO companies VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)", -1, &insert, nullptr);
    const std::vector<int> codes = ExportCodes(selection);
    const FormatSettings options;
    LineBuffer none;
    std::map<std::string, int> sicNumbers;
    auto sicNumber = [&](const std::string& text) {
      return sicNumbers.emplace(text, static_cast<int>(sicNumbers.size()) + 1).first->second;
    };
    for (uint32_t r = 1; r <= kDatabaseRecords; ++r) {
      FormattedRecord csv = FormatRecord({r, kCompanyProfile, FormatMode::CommaDelimited, 0, &codes}, options, none);
      sqlite3_bind_int(insert, 1, static_cast<int>(r));
      for (size_t i = 1; i + 1 < codes.size(); ++i)
        sqlite3_bind_text(insert, static_cast<int>(i + 1), csv.items[i].c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(insert, static_cast<int>(codes.size()), sicNumber(csv.items[codes.size() - 1]));
      // The further codes stand four digits each in the fixed-field text.
      FormattedRecord fixed = FormatRecord({r, kCompanyProfile, FormatMode::FixedField, 0, &codes}, options, none);
      std::string further = fixed.items[codes.size()];
      further.erase(further.find_last_not_of(' ') + 1);
      for (size_t k = 0; k < 5; ++k) {
        if (4 * k + 4 <= further.size())
          sqlite3_bind_int(insert, static_cast<int>(codes.size() + 1 + k), sicNumber(further.substr(4 * k, 4)));
        else
          sqlite3_bind_null(insert, static_cast<int>(codes.size() + 1 + k));
      }
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_prepare_v2(db, "INSERT INTO sic VALUES(?, ?)", -1, &insert, nullptr);
    for (const auto& [text, number] : sicNumbers) {
      sqlite3_bind_int(insert, 1, number);
      sqlite3_bind_text(insert, 2, text.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    // The set, in the hit list and in the peer's table of chosen records.
    bench::ResetSets();
    sqlite3_prepare_v2(db, "INSERT INTO chosen VALUES(?)", -1, &insert, nullptr);
    for (uint32_t i = 0; i < kSetRecords; ++i) {
      SetHitAt(static_cast<int>(i + 1), static_cast<RecordNumber>(SetRecord(i)));
      sqlite3_bind_int(insert, 1, static_cast<int>(SetRecord(i)));
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    set = AppendSet(static_cast<int>(kSetRecords));
    // For the sqlite3 shell: the final columns of each line, as its CSV
    // output mode writes them, and the executive's fixed-field text.
    std::vector<std::vector<std::string>> rows;
    size_t columns = 0;
    for (uint32_t i = 0; i < kSetRecords; ++i) {
      const uint32_t r = SetRecord(i);
      FormattedRecord csv = FormatRecord({r, kCompanyProfile, FormatMode::CommaDelimited, 0, &codes}, options, none);
      rows.push_back(SplitCsv(ExportLine(kExportCommaDelimited, csv, selection)));
      const std::vector<int> executive = {selection[8]};
      const std::vector<int> executiveCode = ExportCodes(executive);
      FormattedRecord fixed =
          FormatRecord({r, kCompanyProfile, FormatMode::FixedField, 0, &executiveCode}, options, none);
      rows.back().push_back(ExportLine(kExportFixedField, fixed, executive));
      columns = std::max(columns, rows.back().size());
    }
    std::string create = "CREATE TABLE lines(id INTEGER PRIMARY KEY, ceo_fixed";
    std::string insertSql = "INSERT INTO lines VALUES(?, ?";
    for (size_t c = 1; c < columns; ++c) {
      create += ", c" + std::to_string(c);
      insertSql += ", ?";
      shellColumns += (c > 1 ? ", c" : "c") + std::to_string(c);
    }
    shellLast = columns - 1;
    sqlite3_exec(db, (create + ")").c_str(), nullptr, nullptr, nullptr);
    sqlite3_prepare_v2(db, (insertSql + ")").c_str(), -1, &insert, nullptr);
    for (size_t r = 0; r < rows.size(); ++r) {
      sqlite3_bind_int(insert, 1, static_cast<int>(r + 1));
      sqlite3_bind_text(insert, 2, rows[r].back().c_str(), -1, SQLITE_TRANSIENT);
      for (size_t c = 0; c + 1 < rows[r].size(); ++c)
        sqlite3_bind_text(insert, static_cast<int>(c + 3), rows[r][c].c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(insert);
      sqlite3_reset(insert);
      sqlite3_clear_bindings(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    ResetRecordStore();
  }
  ~Data() { sqlite3_close(db); }
  std::string shellColumns;  // c1, c2, ... of the lines table
  size_t shellLast = 0;      // the last of them

  // The columns of a comma-delimited line.
  static std::vector<std::string> SplitCsv(const std::string& line) {
    std::vector<std::string> out(1);
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
      const char c = line[i];
      if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        out.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = !quoted;
      } else if (c == ',' && !quoted) {
        out.emplace_back();
      } else {
        out.back() += c;
      }
    }
    return out;
  }
};

Data& Shared() {
  static Data data;
  return data;
}

// Seeker: the export run of the set as the user starts it: the run's screen,
// each record formatted in export mode, its line built, the record header
// and the company drawn, the keyboard polled and the line written; the file
// is committed at the end and the closing message taken with Enter.
template <int Form>
void BM_Export(benchmark::State& state) {
  Data& d = Shared();
  for (auto _ : state) {
    // Polls find no key; the closing message gets its Enter.
    InstallBackend(std::make_unique<ScriptBackend>(ParseKeyScript("<Enter>"), d.dir.path, false));
    ResetRecordStore();
    OutputRun run;
    run.set = d.set;
    run.device = kDeviceDisk;
    run.exportForm = Form;
    run.selection = d.selection;
    run.exportFile = std::make_unique<ExportFile>(ExportFileName("C:BENCH", Form));
    RunOutput(std::move(run));
  }
  state.SetItemsProcessed(state.iterations() * kSetRecords);
}

// The peer: sqlite3 builds each line of the same columns in SQL and the
// lines are written to a file, flushed to the disk as the export file is.
template <int Form>
void BM_Sqlite(benchmark::State& state) {
  Data& d = Shared();
#define SIC_JOINS                                                                                  \
  " JOIN sic p ON p.id = psic LEFT JOIN sic s1 ON s1.id = o1 LEFT JOIN sic s2 ON s2.id = o2"          \
  " LEFT JOIN sic s3 ON s3.id = o3 LEFT JOIN sic s4 ON s4.id = o4 LEFT JOIN sic s5 ON s5.id = o5"
  static const char* const kCsv =
      "SELECT '\"' || replace(substr(CASE WHEN length(name) > 40 AND instr(name, ' - ') > 0 "
      "THEN substr(name, 1, instr(name, ' - ') - 1) ELSE name END, 1, 40), '\"', '\"\"') || '\",\"' || "
      "replace(street, '\"', '\"\"') || '\",\"' || replace(city, '\"', '\"\"') || '\",\"' || state || '\",\"' || "
      "zip || '\",\"' || iif(length(phone) = 12, substr(phone, 1, 3) || '-' || substr(phone, 5), phone) || '\",' || "
      "iif(sales = '', '0', sales) || ',' || iif(employees = '', '0', employees) || ',\"' || "
      "iif(instr(ceo, ',') > 0, substr(ceo, 1, instr(ceo, ',') - 1) || '\",\"' || "
      "ltrim(substr(ceo, instr(ceo, ',') + 1), ' '), ceo || '\",\"') || '\",\"' || p.text || '\",\"' || "
      "coalesce(s1.text, '') || '\",\"' || coalesce(s2.text, '') || '\",\"' || coalesce(s3.text, '') || '\",\"' || "
      "coalesce(s4.text, '') || iif(s5.text IS NULL, '', '\",\"' || s5.text) || '\"' "
      "FROM chosen JOIN companies c ON c.id = r" SIC_JOINS " ORDER BY c.id";
  static const char* const kFixed =
      "SELECT printf('%-40.40s%-30.30s%-20.20s%-2.2s%-5.5s%-12.12s%9.9s%6.6s%-60.60s%-4.4s%-20.20s', "
      "CASE WHEN length(name) > 40 AND instr(name, ' - ') > 0 THEN substr(name, 1, instr(name, ' - ') - 1) "
      "ELSE name END, street, city, state, zip, "
      "iif(length(phone) = 12, substr(phone, 1, 3) || '-' || substr(phone, 5), phone), iif(sales = '', '0', sales), "
      "iif(employees = '', '0', employees), "
      "iif(instr(ceo, ',') > 0, printf('%-30.30s%s', substr(ceo, 1, instr(ceo, ',') - 1), "
      "ltrim(substr(ceo, instr(ceo, ',') + 1), ' ')), ceo), p.text, "
      "coalesce(s1.text, '') || coalesce(s2.text, '') || coalesce(s3.text, '') || coalesce(s4.text, '') || "
      "coalesce(s5.text, '')) FROM chosen JOIN companies c ON c.id = r" SIC_JOINS " ORDER BY c.id";
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(d.db, Form == kExportCommaDelimited ? kCsv : kFixed, -1, &s, nullptr) != SQLITE_OK) {
    state.SkipWithError(sqlite3_errmsg(d.db));
    return;
  }
  const std::string path = (d.dir.path / (Form == kExportCommaDelimited ? "peer.csv" : "peer.fff")).string();
  long bytes = 0;
  for (auto _ : state) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    sqlite3_reset(s);
    while (sqlite3_step(s) == SQLITE_ROW) {
      const auto* text = sqlite3_column_text(s, 0);
      const int n = sqlite3_column_bytes(s, 0);
      std::fwrite(text, 1, static_cast<size_t>(n), out);
      std::fwrite("\r\n", 1, 2, out);
      bytes += n + 2;
    }
    std::fflush(out);
    ::fsync(fileno(out));
    std::fclose(out);
  }
  sqlite3_finalize(s);
  benchmark::DoNotOptimize(bytes);
  state.SetItemsProcessed(state.iterations() * kSetRecords);
}

// The sqlite3 shell, started on the database file, writes the final
// columns with its CSV output mode, or the fixed-width lines with printf.
template <int Form>
void BM_SqliteShell(benchmark::State& state) {
  Data& d = Shared();
  const std::string db = (d.dir.path / "peer.sqlite").string();
  const std::string out = (d.dir.path / "shell.out").string();
  // The shell reads its commands from a script.
  std::string script = ".output " + out + "\n";
  if (Form == kExportCommaDelimited) {
    script += ".mode csv\nSELECT " + d.shellColumns + " FROM lines ORDER BY id;\n";
  } else {
    // One line a row, no separators: the chosen fields in their widths, the
    // executive as the export gives it, the further SIC codes back to back.
    std::string sic = "''";
    for (size_t c = 12; c <= std::min<size_t>(d.shellLast, 16); ++c) sic += " || coalesce(c" + std::to_string(c) + ", '')";
    script += ".mode list\n.separator \"\" \"\\r\\n\"\n"
              "SELECT printf('%-40.40s%-30.30s%-20.20s%-2.2s%-5.5s%-12.12s%9.9s%6.6s%s%-4.4s%-20.20s', "
              "c1, c2, c3, c4, c5, c6, c7, c8, ceo_fixed, c11, " + sic + ") FROM lines ORDER BY id;\n";
  }
  const std::string scriptPath = (d.dir.path / "shell.sql").string();
  if (std::FILE* f = std::fopen(scriptPath.c_str(), "wb")) {
    std::fwrite(script.data(), 1, script.size(), f);
    std::fclose(f);
  }
  const std::string command = "sqlite3 " + db + " < " + scriptPath;
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("the sqlite3 shell failed");
  }
  state.SetItemsProcessed(state.iterations() * kSetRecords);
}

BENCHMARK(BM_Export<kExportCommaDelimited>)->Name("BM_ExportCommaDelimited")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqlite<kExportCommaDelimited>)->Name("BM_SqliteCsv")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Export<kExportFixedField>)->Name("BM_ExportFixedField")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqlite<kExportFixedField>)->Name("BM_SqliteFixedWidth")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteShell<kExportCommaDelimited>)->Name("BM_SqliteShellCsv")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteShell<kExportFixedField>)->Name("BM_SqliteShellFixedWidth")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  seeker::bench::RatioReporter reporter({
    {"BM_ExportCommaDelimited", "BM_SqliteCsv", "", std::to_string(kSetRecords) + " records of " + std::to_string(kDatabaseRecords), 0.3},
    {"BM_ExportFixedField", "BM_SqliteFixedWidth", "", std::to_string(kSetRecords) + " records of " + std::to_string(kDatabaseRecords), 0.3},
    {"BM_ExportCommaDelimited", "BM_SqliteShellCsv", "", std::to_string(kSetRecords) + " records of " + std::to_string(kDatabaseRecords), 0.3},
    {"BM_ExportFixedField", "BM_SqliteShellFixedWidth", "", std::to_string(kSetRecords) + " records of " + std::to_string(kDatabaseRecords), 0.3}
  });
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // The peers wrote what the export wrote: the last files of each, compared
  // byte for byte.
  const auto& dir = Shared().dir;
  for (const auto& [ours, peers] : std::vector<std::pair<std::string, std::vector<std::string>>>{
           {"BENCH.CSV", {"peer.csv"}}, {"BENCH.FFF", {"peer.fff", "shell.out"}}}) {
    seeker::bench::Keep(dir.path / ours, ours);
    const std::string bytes = testing::ReadBytes(dir.path / ours);
    for (const std::string& peer : peers)
      if (std::filesystem::exists(dir.path / ours) && std::filesystem::exists(dir.path / peer))
        seeker::bench::Same(bytes == testing::ReadBytes(dir.path / peer), ours + " and " + peer + " differ");
  }
  benchmark::Shutdown();
  return seeker::bench::Mismatched() ? 1 : 0;
}
