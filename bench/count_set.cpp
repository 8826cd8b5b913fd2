// Counting a set of 32,000 companies by county on a 65535-company database,
// against sqlite3 grouping the same records: a table of the set's record
// numbers joined to the companies and grouped by county. Both sides must
// give the same counts; the ratio (Seeker's time over the peer's) is printed.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <stdexcept>

#include "bench/peer.h"
#include "bench/seeker_fixture.h"
#include "database/dictionary.h"
#include "frame/globals.h"
#include "search/searchstore.h"
#include "sets/hitstore.h"
#include "sets/setcount.h"

namespace {
namespace fs = std::filesystem;
using namespace seeker;
using Counts = std::map<std::string, long>;

constexpr long kCompanies = 65535;
constexpr int kSetSize = 32000;
constexpr int kCountyField = 1;
// The inner join drops companies outside the set, and companies without a county form one group
// under the empty text.
const std::string kPeerQuery =
    "SELECT companies.county, COUNT(*) FROM theset JOIN companies ON companies.rowid = theset.rec "
    "GROUP BY companies.county";

fs::path Scratch() { return fs::temp_directory_path() / ("bench_count_" + std::to_string(::getpid())); }

// Both sides' data, loaded from one sample so that their counts can be compared. The constructor
// fills Seeker's set first, then the in-memory sqlite3 tables, from the same list of record
// numbers.
struct Fixture {
  sqlite3* db = nullptr;
  int set = 0;

  Fixture() {
    const bench::SampleDatabase sample(kCompanies, Scratch());
    bench::ReadyForSearches();

    // The set: every other record, 32,000 of them.
    std::vector<Record> records;
    // Record numbers start at 1, so i = 0 gives record 1 and i = 31999 gives record 63999, still
    // within the 65535 companies.
    for (int i = 0; i < kSetSize; ++i) records.push_back(static_cast<Record>(2 * i + 1));
    ClearSearchStore();
    PutHits(1, records.data(), kSetSize);
    // This call gets only the number of hits, so the records must already have been put in the
    // store, and the store cleared before that.
    set = AppendSearchSet(kSetSize);

    sqlite3_open(":memory:", &db);
    bench::Exec(db, "CREATE TABLE companies(county TEXT)");
    bench::Exec(db, "CREATE TABLE theset(rec INTEGER PRIMARY KEY)");
    // One transaction spans both tables' inserts, which spares sqlite3 a commit per row.
    bench::Exec(db, "BEGIN");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO companies(rowid, county) VALUES(?,?)", -1, &insert, nullptr);
    const auto column = static_cast<size_t>(sample.csv.Column("COUNTY"));
    for (size_t r = 0; r < sample.records(); ++r) {
      const std::string& text = sample.Fields(r)[column];
      // The rowid is the record number: row 0 of the CSV is record 1. The join to theset relies on
      // this.
      sqlite3_bind_int(insert, 1, static_cast<int>(r + 1));
      sqlite3_bind_text(insert, 2, text.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_prepare_v2(db, "INSERT INTO theset(rec) VALUES(?)", -1, &insert, nullptr);
    for (Record r : records) {
      sqlite3_bind_int(insert, 1, r);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    bench::Exec(db, "COMMIT");
  }
};

// Built on the first call, which main makes through SeekerCount before the benchmarks run, so no
// timing includes the loading.
Fixture& Data() {
  static Fixture fixture;
  return fixture;
}

Counts SeekerCount() {
  const SetCount count = CountSet(Data().set, kCountyField);
  Counts out;
  for (const CountRow& row : count.rows) out[row.text] = row.count;
  // Companies without a county go under the empty text, as in the peer, which stores an empty
  // field as '' and not as NULL. The entry is added only when there are some, since a zero entry
  // would make the two maps differ.
  if (count.noValue.count > 0) out[""] = count.noValue.count;
  return out;
}

// The statement is prepared on every call, so the peer's time includes compiling the query as well
// as running it.
Counts PeerCount() {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(Data().db, kPeerQuery.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
    throw std::runtime_error(sqlite3_errmsg(Data().db));
  Counts out;
  while (sqlite3_step(stmt) == SQLITE_ROW)
    out[reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))] = sqlite3_column_int(stmt, 1);
  sqlite3_finalize(stmt);
  return out;
}

void BM_SeekerCountByCounty(benchmark::State& state) {
  size_t rows = 0;
  for (auto _ : state) rows = SeekerCount().size();
  state.counters["rows"] = static_cast<double>(rows);
  state.counters[bench::kDataSize] = kSetSize;
}

void BM_SqliteCountByCounty(benchmark::State& state) {
  size_t rows = 0;
  for (auto _ : state) rows = PeerCount().size();
  state.counters["rows"] = static_cast<double>(rows);
  state.counters[bench::kDataSize] = kSetSize;
}

BENCHMARK(BM_SeekerCountByCounty)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SqliteCountByCounty)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // Both sides must give the same counts before their times mean anything.
  const Counts seeker = SeekerCount(), sqlite = PeerCount();
  if (seeker != sqlite) {
    std::fprintf(stderr, "count by county: seeker has %zu rows, sqlite3 %zu\n", seeker.size(), sqlite.size());
    return 1;
  }
  // The pair is given by name, so these strings must follow the benchmark functions if those are
  // renamed.
  int status = bench::RunWithRatios(argc, argv, {{"BM_SeekerCountByCounty", "BM_SqliteCountByCounty"}});
  // The database files are closed before their directory is removed.
  CloseAllFiles();
  fs::remove_all(Scratch());
  return status;
}
