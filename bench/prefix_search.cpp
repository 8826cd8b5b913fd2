// A prefix search of the company names on a 65535-company database against
// sqlite3's FTS5: every word that "S?" lists in the company-name field,
// all of them picked, searched as one group, as the user runs it; the peer
// answers MATCH 'name: S*'. Both give the same record numbers, checked once;
// the ratio is printed at the end.
#include <benchmark/benchmark.h>

#include "bench/peer.h"
#include "bench/seeker_fixture.h"
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "database/dictionary.h"
#include "frame/globals.h"
#include "search/searchrun.h"
#include "search/searchstore.h"
#include "search/termline.h"
#include "search/termsearch.h"
#include "sets/hitstore.h"

namespace {
namespace fs = std::filesystem;
using namespace seeker;
using Records = std::vector<Record>;

// 65535, or SEEKER_BENCH_RECORDS.
const long kCompanies = seeker::bench::DatabaseRecords(65535);
constexpr int kNameField = 2;
constexpr const char* kPrefix = "S";

struct Fixture {
  fs::path dir = fs::temp_directory_path() / ("bench_prefix_" + std::to_string(::getpid()));
  sqlite3* db = nullptr;
  Fixture() {
    const bench::SampleDatabase sample(kCompanies, dir);
    bench::ReadyForSearches();

    sqlite3_open(":memory:", &db);
    bench::Exec(db, "CREATE VIRTUAL TABLE words USING fts5(name)");
    bench::Exec(db, "BEGIN");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO words(rowid, name) VALUES(?,?)", -1, &insert, nullptr);
    const auto company = static_cast<size_t>(sample.csv.Column("COMPANY"));
    const auto division = static_cast<size_t>(sample.csv.Column("DIVISION"));
    for (size_t r = 0; r < sample.records(); ++r) {
      const auto& row = sample.Fields(r);
      std::string name = row[company] + (row[division].empty() ? "" : " - " + row[division]);
      sqlite3_bind_int(insert, 1, static_cast<int>(r + 1));
      sqlite3_bind_text(insert, 2, name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    bench::Exec(db, "COMMIT");
  }
  ~Fixture() {
    sqlite3_close(db);
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

Fixture& Data() {
  static Fixture fixture;
  return fixture;
}

// The words "S?" lists, all picked, and the search run over them.
Records SeekerSearch() {
  ClearSearchStore();
  searchSetNumber = 0;
  groupMode = GroupMode::GroupOnly;
  IndexTermSource source;
  PostingsSection section = PostingsSection::OfField(kNameField);
  // The entry "S?" gives the list of its words, as the search screen shows it.
  const std::string typed = std::string(kPrefix) + "?";
  TermEntryOutcome listed = RunTermEntry(source, section, kNameField, "COMPANY NAME", typed, SplitTermLine(typed));
  std::vector<SearchItem> items;
  for (const auto& w : listed.list.items) items.push_back({w.entry, w.term, 1});
  return SetRecords(RunPickedWords(section, kNameField, "COMPANY NAME", items).set);
}

Records SqliteSearch() {
  sqlite3_stmt* stmt = nullptr;
  // ORDER BY matters because main compares the two lists element by element. The statement is
  // prepared anew on each call, so parsing and planning count in the peer's time.
  sqlite3_prepare_v2(Data().db, "SELECT rowid FROM words WHERE words MATCH 'name: S*' ORDER BY rowid", -1, &stmt,
                     nullptr);
  Records out;
  while (sqlite3_step(stmt) == SQLITE_ROW) out.push_back(static_cast<Record>(sqlite3_column_int(stmt, 0)));
  sqlite3_finalize(stmt);
  return out;
}

void BM_PrefixSearch(benchmark::State& state) {
  Data();
  size_t hits = 0;
  for (auto _ : state) hits = SeekerSearch().size();
  state.counters["hits"] = static_cast<double>(hits);
}

void BM_SqlitePrefix(benchmark::State& state) {
  Data();
  size_t hits = 0;
  for (auto _ : state) hits = SqliteSearch().size();
  state.counters["hits"] = static_cast<double>(hits);
}

// Fixing the iterations adds "/iterations:100" to the reported name. RatioReporter also files the
// time under the bare function name, which is how the pair in main finds it.
BENCHMARK(BM_PrefixSearch)->Iterations(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SqlitePrefix)->Iterations(100)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (SeekerSearch() != SqliteSearch()) {
    std::cerr << "the prefix searches disagree\n";
    return 1;
  }
  return seeker::bench::RunWithRatios(argc, argv, {{"BM_PrefixSearch", "BM_SqlitePrefix", "prefix S? of the company names", std::to_string(kCompanies) + " records", 0.5}});
}
