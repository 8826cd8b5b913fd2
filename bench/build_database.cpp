// Building a 65535-company database from the sample CSV against sqlite3
// loading the same CSV with the same indexes: the company names and products
// in an FTS5 table, value indexes on the fields that list values (county,
// city, SIC major group, primary SIC, area code, location type, size class,
// import/export, executive titles, every SIC code) and range indexes on ZIP
// code, sales, year and employees. Prints the time ratio (Seeker's over
// sqlite3's) and a row for the summary table.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <stdexcept>

#include "bench/peer.h"
#include "tools/builder.h"
#include "tools/csv.h"
#include "tools/sample.h"
#include "tools/schema.h"

namespace {
namespace fs = std::filesystem;
using namespace seeker::tools;
using seeker::bench::Exec;

// Times two ways of turning one CSV text into an on-disk database, and hands the pair of timings
// to the ratio runner. Both loops parse the text inside the timed part, so parsing counts equally
// on either side, and both get it from the same cached string. The sqlite3 loop then creates its
// tables, fills them row by row through prepared statements, and builds the indexes last, all in
// one transaction. Output goes to scratch paths that stay the same throughout the process, which
// is how the clean-up finds them again.
constexpr long kCompanies = 65535;

// The static local is generated on the first call and returned by reference afterwards, so later
// iterations neither generate nor copy the text.
const std::string& SampleCsv() {
  static const std::string csv = GenerateSampleCsv(kCompanies, 1);
  return csv;
}
// The process id keeps runs at the same time apart: with id 4321, "bench_seeker_" becomes
// bench_seeker_4321 in the temporary directory.
fs::path Scratch(const char* name) { return fs::temp_directory_path() / (std::string(name) + std::to_string(::getpid())); }

void BM_SeekerBuild(benchmark::State& state) {
  Schema schema = BundledSchema();
  for (auto _ : state) {
    CsvTable table = ParseCsv(SampleCsv(), "sample");
    BuildDatabase(schema, table, "sample", Scratch("bench_seeker_"));
  }
  fs::remove_all(Scratch("bench_seeker_"));
}

// The caller owns the returned statement and must finalize it. An SQL error throws here, before a
// null statement can be used.
sqlite3_stmt* Prepare(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
  return stmt;
}

// The reset lets the statement run again but keeps its bindings, so callers bind all the
// parameters anew for the next row.
void Step(sqlite3_stmt* stmt) {
  sqlite3_step(stmt);
  sqlite3_reset(stmt);
}

void BM_SqliteLoadIndexed(benchmark::State& state) {
  // These names serve both as CSV headings and as table columns. Their order fixes the parameter
  // numbers: four derived values take 1 to 4, the 19 texts 5 to 23 and the four numbers 24 to 27.
  const char* const textColumns[] = {"COMPANY", "DIVISION", "STREET", "ADDRESS2", "CITY", "COUNTY", "PHONE", "FAX",
                                     "PRODUCTS", "EMPLOYEES_ESTIMATED", "IMPORT_EXPORT", "CEO", "PLANT_MANAGER",
                                     "PURCHASING_MANAGER", "ENGINEERING_MANAGER", "SALES_MANAGER", "CFO",
                                     "SIC_CODES", "LOCATION_TYPE"};
  const char* const numberColumns[] = {"ZIP", "SALES", "EMPLOYEES", "YEAR"};
  const char* const executives[] = {"CEO", "PLANT_MANAGER", "PURCHASING_MANAGER", "ENGINEERING_MANAGER",
                                    "SALES_MANAGER", "CFO"};
  for (auto _ : state) {
    fs::path file = Scratch("bench_sqlite_");
    // A file left behind would already hold the tables, and CREATE TABLE would fail. Removing a
    // missing file is no error.
    fs::remove(file);
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    CsvTable table = ParseCsv(SampleCsv(), "sample");
    auto col = [&](const char* name) { return static_cast<size_t>(table.Column(name)); };

    std::string create = "CREATE TABLE companies(name TEXT, sic_major TEXT, primary_sic TEXT, area_code TEXT";
    std::string insert = "INSERT INTO companies VALUES(?,?,?,?";
    // The comma operator puts both appends in the loop body, so column list and placeholders grow
    // in step.
    for (const char* c : textColumns) create += std::string(",") + c + " TEXT", insert += ",?";
    for (const char* c : numberColumns) create += std::string(",") + c + " INTEGER", insert += ",?";
    Exec(db, create + ")");
    Exec(db, "CREATE TABLE company_sic(company INTEGER, sic TEXT)");
    Exec(db, "CREATE TABLE company_title(company INTEGER, title TEXT)");
    Exec(db, "BEGIN");
    sqlite3_stmt* row = Prepare(db, insert + ")");
    sqlite3_stmt* sic = Prepare(db, "INSERT INTO company_sic VALUES(?,?)");
    sqlite3_stmt* title = Prepare(db, "INSERT INTO company_title VALUES(?,?)");
    // Counts from 1 in insertion order, as sqlite3 numbers the rows of a fresh table, so it can
    // stand for the company's rowid in the two side tables.
    sqlite3_int64 id = 0;
    for (const auto& r : table.rows) {
      ++id;
      const auto& f = r.fields;
      std::string name = f[col("COMPANY")] + (f[col("DIVISION")].empty() ? "" : " - " + f[col("DIVISION")]);
      const std::string& codes = f[col("SIC_CODES")];
      // Without a space, find gives npos and substr takes the whole text. "3544 3545" gives
      // primary "3544" and major group "35".
      std::string primary = codes.substr(0, codes.find(' '));
      // The derived texts are temporaries or loop locals, so sqlite3 must take its own copy; the
      // table's fields below outlive the step and are bound without one.
      sqlite3_bind_text(row, 1, name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(row, 2, primary.substr(0, 2).c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(row, 3, primary.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(row, 4, f[col("PHONE")].substr(0, 3).c_str(), -1, SQLITE_TRANSIENT);
      int p = 5;
      for (const char* c : textColumns) sqlite3_bind_text(row, p++, f[col(c)].c_str(), -1, SQLITE_STATIC);
      for (const char* c : numberColumns) sqlite3_bind_int64(row, p++, std::atoll(f[col(c)].c_str()));
      Step(row);
      // Splits at spaces and skips empty pieces: in "3544  3545" the piece at 5 has no length, so
      // the second code starts at 6. The last piece moves at past the end, which stops the loop.
      for (size_t at = 0; at < codes.size();) {
        size_t end = codes.find(' ', at);
        if (end == std::string::npos) end = codes.size();
        if (end > at) {
          sqlite3_bind_int64(sic, 1, id);
          sqlite3_bind_text(sic, 2, codes.c_str() + at, static_cast<int>(end - at), SQLITE_STATIC);
          Step(sic);
        }
        at = end + 1;
      }
      // Stores the title's column name, not the person, for each post that is filled.
      for (const char* e : executives)
        if (!f[col(e)].empty()) {
          sqlite3_bind_int64(title, 1, id);
          sqlite3_bind_text(title, 2, e, -1, SQLITE_STATIC);
          Step(title);
        }
    }
    sqlite3_finalize(row);
    sqlite3_finalize(sic);
    sqlite3_finalize(title);
    // The index keeps no copy of the texts but refers to companies, so its column names must exist
    // there. Such a table does not fill itself; the rebuild command below reads the rows in.
    Exec(db, "CREATE VIRTUAL TABLE words USING fts5(name, PRODUCTS, content='companies')");
    Exec(db, "INSERT INTO words(words) VALUES('rebuild')");
    for (const char* c : {"COUNTY", "CITY", "sic_major", "primary_sic", "area_code", "LOCATION_TYPE",
                          "EMPLOYEES_ESTIMATED", "IMPORT_EXPORT", "ZIP", "SALES", "EMPLOYEES", "YEAR"})
      Exec(db, std::string("CREATE INDEX by_") + c + " ON companies(" + c + ")");
    // With company as second column, a lookup by code can be answered from the index alone.
    Exec(db, "CREATE INDEX by_sic ON company_sic(sic, company)");
    Exec(db, "CREATE INDEX by_title ON company_title(title, company)");
    Exec(db, "COMMIT");
    sqlite3_close(db);
    fs::remove(file);
  }
}

BENCHMARK(BM_SeekerBuild)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SqliteLoadIndexed)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  return seeker::bench::RunWithRatios(
      argc, argv, {{"BM_SeekerBuild", "BM_SqliteLoadIndexed", "BuildDatabase from CSV", "65535 companies"}});
}
