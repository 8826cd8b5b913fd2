// Running a set list's history of 50 steps again on a 65535-company database
// (ten county values, ten single numbers of employees, five company-name words,
// fifteen And and ten Or combinations of their sets) against sqlite3 doing
// the same work: each search as SQL over FTS5 and indexes into an indexed
// temporary table, each combination as INTERSECT or UNION of two of them.
// Both sides are checked to give the same 50 sets before they are timed.
#include <benchmark/benchmark.h>

#include "bench/peer.h"
#include "bench/seeker_fixture.h"
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "database/dictionary.h"
#include "frame/globals.h"
#include "search/searchstore.h"
#include "sets/history.h"
#include "sets/hitstore.h"
#include "sets/replay.h"

namespace {
namespace fs = std::filesystem;
using namespace seeker;
using Records = std::vector<long>;
using seeker::bench::Exec;

constexpr long kCompanies = 65535;

// The process id keeps two runs at the same time apart. It stays the same for the whole process,
// so main can ask for the path again to remove the directory.
fs::path Scratch() { return fs::temp_directory_path() / ("bench_replay_" + std::to_string(::getpid())); }

// Collects the first column of each row in the order the statement gives them, so a caller that
// compares lists has to put ORDER BY in its SQL.
Records Query(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
  Records out;
  while (sqlite3_step(stmt) == SQLITE_ROW) out.push_back(sqlite3_column_int(stmt, 0));
  sqlite3_finalize(stmt);
  return out;
}

// Both sides' version of the same history, built together: each step pushed to `steps` is followed
// by one Set() call, so that steps[k] and sql[k] both make set k + 1. A step added without its
// statement would shift all later set numbers against the table names.
struct Fixture {
  sqlite3* db = nullptr;
  std::vector<HistoryStep> steps;
  std::vector<std::string> sql;  // the statements making sqlite3's set k + 1

  HistoryStep Search(StepKind kind, std::vector<std::string> texts, const std::string& name) {
    HistoryStep s;
    s.kind = kind;
    s.made = 1;
    s.mode = static_cast<int>(GroupMode::GroupOnly);
    // A Values step carries an extra empty text in second place: {"COUNTY", county} becomes
    // {"COUNTY", "", county}. The caller must therefore pass at least one text.
    if (kind == StepKind::Values) texts.insert(texts.begin() + 1, "");
    s.texts = std::move(texts);
    s.names = {name};
    return s;
  }
  // Numbers the table by the statements so far, so the first is s1. The primary key keeps the
  // records in order and would refuse a record selected twice.
  void Set(const std::string& select) {
    std::string t = "s";
    t += std::to_string(sql.size() + 1);
    sql.push_back("CREATE TEMP TABLE " + t + "(r INTEGER PRIMARY KEY); INSERT INTO " + t + " " + select + ";");
  }

  Fixture() {
    const bench::SampleDatabase sample(kCompanies, Scratch());
    bench::ReadyForSearches();

    sqlite3_open(":memory:", &db);
    Exec(db, "CREATE TABLE companies(county TEXT, employees INTEGER, name TEXT)");
    // With external content the index reads the names from companies but does not follow its
    // inserts; the 'rebuild' after the loading fills it.
    Exec(db, "CREATE VIRTUAL TABLE words USING fts5(name, content='companies', content_rowid='rowid')");
    Exec(db, "BEGIN");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO companies(rowid, county, employees, name) VALUES(?,?,?,?)", -1, &insert, nullptr);
    auto col = [&](const char* name) { return static_cast<size_t>(sample.csv.Column(name)); };
    for (size_t r = 0; r < sample.records(); ++r) {
      const auto& row = sample.Fields(r);
      // Rows count from 0 and record numbers from 1; the rowid must be the record number for the
      // two sides' sets to compare equal.
      sqlite3_bind_int(insert, 1, static_cast<int>(r + 1));
      sqlite3_bind_text(insert, 2, row[col("COUNTY")].c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(insert, 3, std::stoi(row[col("EMPLOYEES")]));
      std::string name = row[col("COMPANY")] + (row[col("DIVISION")].empty() ? "" : " - " + row[col("DIVISION")]);
      sqlite3_bind_text(insert, 4, name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    Exec(db, "INSERT INTO words(words) VALUES('rebuild')");
    Exec(db, "CREATE INDEX by_county ON companies(county)");
    Exec(db, "CREATE INDEX by_employees ON companies(employees)");
    Exec(db, "COMMIT");

    // Sets 1 to 10: counties; 11 to 20: narrow ranges of employees; 21 to
    // 25: words of the company names found in at most 600 companies, so that
    // every set fits in the hit list.
    for (int v = 1; v <= 10; ++v) {
      const std::string county = ValueText(1, v * 3);
      steps.push_back(Search(StepKind::Values, {"COUNTY", county}, "COUNTY: " + county));
      Set("SELECT rowid FROM companies WHERE county = '" + county + "'");
    }
    for (int i = 1; i <= 10; ++i) {
      // Takes the value at positions 5000, 10000 up to 50000 of the sorted employees, so the
      // values follow the spread of the data. at(0) throws when the table has too few rows for the
      // offset.
      const std::string low = std::to_string(Query(db, "SELECT employees FROM companies ORDER BY employees LIMIT 1 OFFSET " +
                                                           std::to_string(i * 5000)).at(0));
      const std::string high = low;
      steps.push_back(Search(StepKind::Range, {"NUMBER OF EMPLOYEES", low, high}, "NUMBER OF EMPLOYEES: " + low + "-" + high));
      Set("SELECT rowid FROM companies WHERE employees BETWEEN " + low + " AND " + high);
    }
    int words = 0;
    for (const char* w : {"PRECISION", "TOOL", "MACHINE", "PLASTICS", "STEEL", "METAL", "ENGINEERING", "ELECTRIC",
                          "CASTINGS", "CHEMICAL", "RUBBER", "WOOD", "GLASS", "PAPER", "PRINTING", "FOODS"}) {
      const std::string match = "SELECT rowid FROM words WHERE words MATCH 'name: " + std::string(w) + "'";
      const size_t n = Query(db, match).size();
      // Once five words are taken the rest are passed over, which keeps the numbers of the later
      // sets fixed.
      if (n == 0 || n > 600 || words == 5) continue;
      ++words;
      steps.push_back(Search(StepKind::Term, {"COMPANY NAME", w}, std::string("COMPANY NAME: ") + w));
      Set(match);
    }
    if (words < 5) throw std::runtime_error("too few words of the right size");
    // `a` and `b` are numbers of sets made by earlier steps. Operation 1 is And, here INTERSECT,
    // and 2 is Or, here UNION; both drop duplicates, as the primary key of the new table demands.
    auto combine = [&](int op, int a, int b) {
      HistoryStep s;
      s.kind = StepKind::Combine;
      s.made = 1;
      s.mode = op;
      s.texts = {"", std::to_string(a) + " " + std::to_string(b)};
      s.names = {""};
      steps.push_back(s);
      Set("SELECT r FROM s" + std::to_string(a) + (op == 1 ? " INTERSECT " : " UNION ") + "SELECT r FROM s" +
          std::to_string(b));
    };
    // For example, i = 4 combines sets 5 and 13, as 11 + 12 % 10 is 13; from i = 10 the pairs
    // start over with 1 and 11.
    for (int i = 0; i < 15; ++i) combine(1, 1 + i % 10, 11 + (i * 3) % 10);  // county AND employees
    // Neighbouring sets, wrapping at the end: i = 9 combines 20 with 11.
    for (int i = 0; i < 10; ++i) combine(2, 11 + i, 11 + (i + 1) % 10);     // employees OR employees
  }
};

Fixture& Data() {
  static Fixture fixture;
  return fixture;
}

// Runs in step order, since the combinations select from earlier tables. CREATE fails on a table
// that is still there, so SqliteDrop must come between two runs.
void SqliteRun() {
  Fixture& f = Data();
  for (const auto& s : f.sql) Exec(f.db, s);
}
void SqliteDrop() {
  Fixture& f = Data();
  for (size_t k = 1; k <= f.sql.size(); ++k) Exec(f.db, "DROP TABLE s" + std::to_string(k));
}

void BM_SeekerReplay(benchmark::State& state) {
  for (auto _ : state) ReplayHistory(Data().steps);
  state.SetLabel("50 steps");
}

void BM_SqliteReplay(benchmark::State& state) {
  for (auto _ : state) {
    SqliteRun();
    // The dropping only makes room for the next iteration's tables and is no part of the replay,
    // so it stays out of the time.
    state.PauseTiming();
    SqliteDrop();
    state.ResumeTiming();
  }
  state.SetLabel("50 steps");
}

BENCHMARK(BM_SeekerReplay)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteReplay)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Both sides must make the same 50 sets before their times mean anything.
  Fixture& f = Data();
  ReplayHistory(f.steps);
  SqliteRun();
  // 10 counties, 10 employee values, 5 words, 15 And and 10 Or steps make 50.
  if (setCount != 50) {
    std::fprintf(stderr, "the replay made %d sets\n", setCount);
    return 1;
  }
  long hits = 0;
  for (int k = 1; k <= 50; ++k) {
    std::vector<Record> ours = SetRecords(k);
    // Copied into a vector of long so that it can be compared with what Query returns.
    Records seeker(ours.begin(), ours.end());
    Records sqlite = Query(f.db, "SELECT r FROM s" + std::to_string(k) + " ORDER BY r");
    hits += static_cast<long>(seeker.size());
    if (seeker != sqlite) {
      std::fprintf(stderr, "set %d: seeker found %zu records, sqlite3 %zu\n", k, seeker.size(), sqlite.size());
      return 1;
    }
  }
  // The first timed SqliteRun creates the same table names again.
  SqliteDrop();
  // The two names must match the registered benchmarks, or the reporter prints no ratio and no row
  // for them.
  seeker::bench::RatioPairs pairs = {{"BM_SeekerReplay", "BM_SqliteReplay", "ReplayHistory",
                                      std::to_string(kCompanies) + ", 50 steps, " + std::to_string(hits) + " hits"}};
  seeker::bench::RunWithRatios(argc, argv, pairs);
  CloseAllFiles();
  fs::remove_all(Scratch());
  return 0;
}
