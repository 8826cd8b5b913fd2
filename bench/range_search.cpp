// A wide range search on a field that is not the storage order: the number
// of employees "50+" on a 65535-company database, against sqlite3 over the
// same rows with an index on the employees column. Both sides must find the
// same record numbers; the ratio (Seeker's time over the peer's) is printed.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "bench/peer.h"
#include "bench/seeker_fixture.h"
#include "database/dictionary.h"
#include "frame/globals.h"
#include "search/rangesearch.h"
#include "search/searchstore.h"
#include "sets/hitstore.h"

namespace {
namespace fs = std::filesystem;
using namespace seeker;
using Records = std::vector<Record>;

constexpr long kCompanies = 65535;
constexpr int kEmployeesField = 16;
constexpr const char* kLower = "50";
// The 50 here is kLower written out again; the two have to change together.
const std::string kPeerQuery = "SELECT rowid FROM companies WHERE employees >= 50 ORDER BY rowid";

// The process id stays the same for the whole run, so main can call this again to remove what the
// fixture built.
fs::path Scratch() { return fs::temp_directory_path() / ("bench_range_" + std::to_string(::getpid())); }

// Each call prepares its statement, so the peer's time includes parsing and planning. The records
// come out in the query's own order, which the comparison in main relies on.
Records Query(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
  Records out;
  while (sqlite3_step(stmt) == SQLITE_ROW) out.push_back(static_cast<Record>(sqlite3_column_int(stmt, 0)));
  sqlite3_finalize(stmt);
  return out;
}

struct Fixture {
  sqlite3* db = nullptr;

  Fixture() {
    const bench::SampleDatabase sample(kCompanies, Scratch());
    bench::ReadyForSearches();

    sqlite3_open(":memory:", &db);
    bench::Exec(db, "CREATE TABLE companies(employees INTEGER)");
    bench::Exec(db, "BEGIN");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO companies(rowid, employees) VALUES(?,?)", -1, &insert, nullptr);
    const auto column = static_cast<size_t>(sample.csv.Column("EMPLOYEES"));
    for (size_t r = 0; r < sample.records(); ++r) {
      const std::string& text = sample.Fields(r)[column];
      sqlite3_bind_int(insert, 1, static_cast<int>(r + 1));
      sqlite3_bind_int(insert, 2, text.empty() ? 0 : std::stoi(text));
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    bench::Exec(db, "CREATE INDEX by_employees ON companies(employees)");
    bench::Exec(db, "COMMIT");
  }
};

Fixture& Data() {
  static Fixture fixture;
  return fixture;
}

Records SeekerSearch() {
  Data();  // the database is loaded before the first search
  ClearSearchStore();
  searchSetNumber = 0;
  // The empty upper bound leaves the range open, so this is the 50+ that the peer writes as
  // employees >= 50.
  RangeOutcome out = RunRangeSearch(RangeFilesOf(kEmployeesField), RecordCount(), "EMPLOYEES", kLower, "");
  return SetRecords(out.set);
}

void BM_SeekerEmployees50Plus(benchmark::State& state) {
  size_t hits = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // SeekerSearch clears the store again on the clock; emptying it here first keeps the disposal
    // of the last result out of the time.
    ClearSearchStore();
    state.ResumeTiming();
    hits = SeekerSearch().size();
  }
  state.counters["hits"] = static_cast<double>(hits);
}

void BM_SqliteEmployees50Plus(benchmark::State& state) {
  size_t hits = 0;
  for (auto _ : state) hits = Query(Data().db, kPeerQuery).size();
  state.counters["hits"] = static_cast<double>(hits);
}

BENCHMARK(BM_SeekerEmployees50Plus)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SqliteEmployees50Plus)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // Both sides must find the same records before their times mean anything.
  Records seeker = SeekerSearch();
  Records sqlite = Query(Data().db, kPeerQuery);
  // Compares number by number, so a different order fails as well as a different record.
  if (seeker != sqlite) {
    std::fprintf(stderr, "employees 50+: seeker found %zu records, sqlite3 %zu\n", seeker.size(), sqlite.size());
    return 1;
  }
  int status = bench::RunWithRatios(argc, argv, {{"BM_SeekerEmployees50Plus", "BM_SqliteEmployees50Plus"}});
  // The files are closed before their directory is removed, and the status is kept until both are
  // done.
  CloseAllFiles();
  fs::remove_all(Scratch());
  return status;
}
