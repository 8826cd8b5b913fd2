// Searches on a 65535-company database against sqlite3 on the same rows
// (FTS5 for the company name and product words, ordinary indexes for the
// county and the number of employees): a common word of the company names,
// two words with AND, a prefix word of the products with many matches, the
// largest county, a wide range of employees (a field whose order is not the
// storage order), and each of them within a search set of about 10000
// companies, which sqlite3 gets as an indexed temporary table it filters
// with IN. Every pair is checked to give the same record numbers; the time
// ratios (Seeker's over sqlite3's) and the rows of the summary table are
// printed at the end.
#include <benchmark/benchmark.h>

#include "bench/peer.h"
#include "bench/seeker_fixture.h"
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <stdexcept>

#include "database/dictionary.h"
#include "frame/globals.h"
#include "search/rangesearch.h"
#include "search/searchrun.h"
#include "search/searchstore.h"
#include "search/termsearch.h"
#include "sets/hitstore.h"

namespace {
namespace fs = std::filesystem;
using namespace seeker;
using Records = std::vector<Record>;

// 65535, or SEEKER_BENCH_RECORDS.
const long kCompanies = seeker::bench::DatabaseRecords(65535);
constexpr int kCountyField = 1;
constexpr int kNameField = 2;
constexpr int kProductsField = 3;
constexpr int kEmployeesField = 16;

fs::path Scratch() { return fs::temp_directory_path() / ("bench_search_" + std::to_string(::getpid())); }

using seeker::bench::Exec;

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
  std::string commonWord, firstWord, secondWord, prefix, county, employeesLow, employeesHigh;
  Records searchSet;

  Fixture() {
    const bench::SampleDatabase sample(kCompanies, Scratch());
    bench::ReadyForSearches();

    sqlite3_open(":memory:", &db);
    Exec(db, "CREATE TABLE companies(county TEXT, employees INTEGER, name TEXT, products TEXT)");
    Exec(db, "CREATE VIRTUAL TABLE words USING fts5(name, products, content='companies', content_rowid='rowid')");
    Exec(db, "BEGIN");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO companies(rowid, county, employees, name, products) VALUES(?,?,?,?,?)", -1, &insert, nullptr);
    auto col = [&](const char* name) { return static_cast<size_t>(sample.csv.Column(name)); };
    for (size_t r = 0; r < sample.records(); ++r) {
      const auto& row = sample.Fields(r);
      sqlite3_bind_int(insert, 1, static_cast<int>(r + 1));
      sqlite3_bind_text(insert, 2, row[col("COUNTY")].c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(insert, 3, std::stoi(row[col("EMPLOYEES")]));
      std::string name = row[col("COMPANY")] + (row[col("DIVISION")].empty() ? "" : " - " + row[col("DIVISION")]);
      sqlite3_bind_text(insert, 4, name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 5, row[col("PRODUCTS")].c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    Exec(db, "INSERT INTO words(words) VALUES('rebuild')");
    Exec(db, "CREATE INDEX by_county ON companies(county)");
    Exec(db, "CREATE INDEX by_employees ON companies(employees)");
    Exec(db, "CREATE TEMP TABLE searchset(r INTEGER PRIMARY KEY)");
    for (int r = 6; r <= kCompanies; r += 6) searchSet.push_back(static_cast<Record>(r));
    Exec(db, "INSERT INTO searchset SELECT rowid FROM companies WHERE rowid % 6 = 0");
    Exec(db, "COMMIT");

    // The most common word of the company names and a word found with it,
    // a prefix of many product words, and the county with the most companies.
    commonWord = "CO";
    firstWord = "INC";
    secondWord = "PRECISION";
    prefix = "S";
    sqlite3_stmt* big = nullptr;
    sqlite3_prepare_v2(db, "SELECT county FROM companies GROUP BY county ORDER BY count(*) DESC LIMIT 1", -1, &big, nullptr);
    sqlite3_step(big);
    county = reinterpret_cast<const char*>(sqlite3_column_text(big, 0));
    sqlite3_finalize(big);
    // A wide range of employees of about 25000 companies of 65535 (the hit
    // list holds 32000), the same share of a smaller database.
    const long low = kCompanies * 20000 / 65535, high = kCompanies * 45000 / 65535;
    employeesLow = std::to_string(
        Query(db, "SELECT employees FROM companies ORDER BY employees LIMIT 1 OFFSET " + std::to_string(low)).at(0));
    employeesHigh = std::to_string(
        Query(db, "SELECT employees FROM companies ORDER BY employees LIMIT 1 OFFSET " + std::to_string(high)).at(0));
  }
};

Fixture& Data() {
  static Fixture fixture;
  return fixture;
}

// The store before each search: empty, or holding the search set as set 1.
void Prepare(bool limited) {
  ClearSearchStore();
  searchSetNumber = 0;
  groupMode = GroupMode::GroupOnly;
  if (limited) {
    const Records& s = Data().searchSet;
    PutHits(1, s.data(), static_cast<int>(s.size()));
    AppendSearchSet(static_cast<int>(s.size()));
    searchSetNumber = 1;
  }
}

TermEntryOutcome Terms(const std::string& line) {
  IndexTermSource source;
  PostingsSection section = PostingsSection::OfField(kNameField);
  return RunTermEntry(source, section, kNameField, "COMPANY NAME", line, SplitTermLine(line));
}

// The seeker's side of each search; returns the records of its result.
Records SeekerSearch(int which) {
  Fixture& f = Data();
  switch (which) {
    case 0: return SetRecords(Terms(f.commonWord).set);
    case 1: return SetRecords(Terms(f.firstWord + " AND " + f.secondWord).set);
    case 2: {
      // The user picks every listed word: one group of their sets.
      IndexTermSource source;
      PostingsSection section = PostingsSection::OfField(kProductsField);
      WordLookup lookup = LookUpWord(source, f.prefix, true, kProductsField);
      WordList list = BuildWordList(source, lookup, f.prefix, true, kProductsField);
      std::vector<SearchItem> items;
      for (const auto& w : list.items) items.push_back({w.entry, w.term, 1});
      TermEntryOutcome out = RunPickedWords(section, kProductsField, "PRODUCTS", items);
      return SetRecords(out.set);
    }
    case 3: {
      int value = 1;
      for (int v = 1; v <= ValueCount(kCountyField); ++v)
        if (ValueText(kCountyField, v) == f.county) value = v;
      SearchRequest request;
      request.field = kCountyField;
      request.fieldName = "COUNTY";
      request.items = {{value, f.county, 0}};
      return SetRecords(RunSearch(request).firstSet);
    }
    default:
      return SetRecords(RunRangeSearch(RangeFilesOf(kEmployeesField), RecordCount(), "NUMBER OF EMPLOYEES",
                                        f.employeesLow, f.employeesHigh)
                             .set);
  }
}

std::string SqliteText(int which) {
  Fixture& f = Data();
  switch (which) {
    case 0: return "SELECT rowid FROM words WHERE words MATCH 'name: " + f.commonWord + "'";
    case 1: return "SELECT rowid FROM words WHERE words MATCH 'name: " + f.firstWord + " AND name: " + f.secondWord + "'";
    case 2: return "SELECT rowid FROM words WHERE words MATCH 'products: " + f.prefix + "*'";
    case 3: return "SELECT rowid FROM companies WHERE county = '" + f.county + "'";
    default:
      return "SELECT rowid FROM companies WHERE employees BETWEEN " + f.employeesLow + " AND " + f.employeesHigh;
  }
}

std::string SqliteSearch(int which, bool limited) {
  std::string q = SqliteText(which);
  // The set as an indexed table probed for each hit the search finds.
  if (limited) q += " AND +rowid IN (SELECT r FROM searchset)";
  return q + " ORDER BY rowid";
}

const char* kNames[] = {"CommonWord", "TwoWordAnd", "PrefixWord", "LargestValue", "WideEmployeesRange"};

void BM_Seeker(benchmark::State& state) {
  int which = static_cast<int>(state.range(0));
  bool limited = state.range(1) != 0;
  size_t hits = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Prepare(limited);
    state.ResumeTiming();
    hits = SeekerSearch(which).size();
  }
  state.counters["hits"] = static_cast<double>(hits);
  state.SetLabel(std::string(kNames[which]) + (limited ? " in set" : ""));
}

void BM_Sqlite(benchmark::State& state) {
  int which = static_cast<int>(state.range(0));
  bool limited = state.range(1) != 0;
  std::string sql = SqliteSearch(which, limited);
  size_t hits = 0;
  for (auto _ : state) hits = Query(Data().db, sql).size();
  state.counters["hits"] = static_cast<double>(hits);
  state.SetLabel(std::string(kNames[which]) + (limited ? " in set" : ""));
}

void Args(benchmark::internal::Benchmark* b) {
  for (int w = 0; w < 5; ++w)
    for (int limited = 0; limited < 2; ++limited) b->Args({w, limited});
}
BENCHMARK(BM_Seeker)->Apply(Args)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Sqlite)->Apply(Args)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // Both sides must find the same records before their times mean anything.
  seeker::bench::RatioPairs pairs;
  for (int which = 0; which < 5; ++which)
    for (int limited = 0; limited < 2; ++limited) {
      Prepare(limited != 0);
      Records seeker = SeekerSearch(which);
      Records sqlite = Query(Data().db, SqliteSearch(which, limited != 0));
      std::string args = "/" + std::to_string(which) + "/" + std::to_string(limited);
      pairs.push_back({"BM_Seeker" + args, "BM_Sqlite" + args, std::string(kNames[which]) + (limited ? " in set" : ""),
                       (limited ? "set of " + std::to_string(Data().searchSet.size()) : std::to_string(kCompanies)) +
                           ", " + std::to_string(seeker.size()) + " hits",
                       0.5});
      if (seeker != sqlite) {
        std::fprintf(stderr, "%s%s: seeker found %zu records, sqlite3 %zu\n", kNames[which],
                     limited ? " in set" : "", seeker.size(), sqlite.size());
        return 1;
      }
    }
  seeker::bench::RunWithRatios(argc, argv, pairs);
  CloseAllFiles();
  fs::remove_all(Scratch());
  return 0;
}
