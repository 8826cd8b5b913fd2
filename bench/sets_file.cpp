// Saving and loading a set list of 250 sets and 32000 hits as a set list
// file, against sqlite3 replacing the same numbers as rows of two tables in
// one transaction and reading them back. Both make the same promise: the new
// list is on the disk (one fsync) before it takes the old one's place, and a
// crash leaves the old list or the new one. The set list file is written
// beside its target, synced and renamed; the peer's database, made once,
// runs in WAL mode with synchronous=FULL, which syncs the log once a commit.
// Each benchmark times both in the same iterations and reports
// ratio = ours / peer; the lists read back must equal the list written.
#include <benchmark/benchmark.h>

#include "bench/peer.h"
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>

#include "platform/drives.h"
#include "sets/setfile.h"

namespace seeker {
namespace {

namespace fs = std::filesystem;

// Builds one fixed set list and sends it through two round trips in turn: WriteSetListFile and
// ReadSetListFile on drive T, then SqliteRoundTrip on a database in the same directory. Place must
// exist first, since it creates that directory and points the drive at it. Clock readings around
// the two halves give each side's time, and the benchmark library is handed the first half as the
// iteration's manual time. Both results are checked against the list after the last clock reading,
// so checking costs neither side.
constexpr int kSets = 250;
constexpr int kHitsPerSet = 128;  // 250 x 128 = 32000

// The fixed seed gives the same list in each run. Records restart at 0 for each set and grow by 1
// to 16 per hit, so they ascend without duplicates and end at 2048 at most (128 x 16).
SetList MakeList() {
  std::mt19937 rng(3);
  std::uniform_int_distribution<int> step(1, 16);
  SetList list;
  int start = 1;
  // Starts count from 1 across the whole list: after set 1 the next start is 129, and after set
  // 250 it is 32001.
  for (int k = 1; k <= kSets; ++k) {
    int record = 0;
    for (int i = 0; i < kHitsPerSet; ++i) {
      record += step(rng);
      list.records.push_back(static_cast<RecordNumber>(record));
    }
    start += kHitsPerSet;
    list.sizes.push_back(kHitsPerSet);
    list.nextStarts.push_back(start);
    list.names.push_back("NAME: COMPANY NUMBER " + std::to_string(k) + ", SOMEWHERE");
  }
  return list;
}

struct Place {
  fs::path dir;
  Place() {
    // The process id keeps two runs at the same time out of each other's directory.
    dir = fs::temp_directory_path() / ("seeker-bench-setfile-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    SetDrive('T', dir);
  }
  ~Place() { fs::remove_all(dir); }
};

void Exec(sqlite3* db, const char* sql) { sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

// The peer's database, made once with its tables.
sqlite3* OpenPeer(const fs::path& file) {
  fs::remove(file);
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  Exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
           "CREATE TABLE sets(k INTEGER PRIMARY KEY, size INTEGER, next INTEGER, name TEXT);"
           "CREATE TABLE hits(position INTEGER PRIMARY KEY, record INTEGER);");
  return db;
}

// Replaces the rows by the list in one transaction and reads them back.
SetList SqliteRoundTrip(sqlite3* db, const SetList& list) {
  Exec(db, "BEGIN; DELETE FROM sets; DELETE FROM hits;");
  sqlite3_stmt* put = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO sets VALUES(?,?,?,?)", -1, &put, nullptr);
  for (int k = 0; k < list.setCount(); ++k) {
    auto i = static_cast<size_t>(k);
    sqlite3_bind_int(put, 1, k + 1);
    sqlite3_bind_int(put, 2, list.sizes[i]);
    sqlite3_bind_int(put, 3, list.nextStarts[i]);
    sqlite3_bind_text(put, 4, list.names[i].c_str(), -1, SQLITE_STATIC);
    sqlite3_step(put);
    sqlite3_reset(put);
  }
  sqlite3_finalize(put);
  sqlite3_prepare_v2(db, "INSERT INTO hits VALUES(?,?)", -1, &put, nullptr);
  for (int p = 0; p < list.used(); ++p) {
    sqlite3_bind_int(put, 1, p + 1);
    sqlite3_bind_int(put, 2, list.records[static_cast<size_t>(p)]);
    sqlite3_step(put);
    sqlite3_reset(put);
  }
  sqlite3_finalize(put);
  Exec(db, "COMMIT");

  SetList back;
  sqlite3_stmt* get = nullptr;
  sqlite3_prepare_v2(db, "SELECT size, next, name FROM sets ORDER BY k", -1, &get, nullptr);
  while (sqlite3_step(get) == SQLITE_ROW) {
    back.sizes.push_back(sqlite3_column_int(get, 0));
    back.nextStarts.push_back(sqlite3_column_int(get, 1));
    back.names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(get, 2)));
  }
  sqlite3_finalize(get);
  sqlite3_prepare_v2(db, "SELECT record FROM hits ORDER BY position", -1, &get, nullptr);
  while (sqlite3_step(get) == SQLITE_ROW)
    back.records.push_back(static_cast<RecordNumber>(sqlite3_column_int(get, 0)));
  sqlite3_finalize(get);
  return back;
}

bool SameList(const SetList& a, const SetList& b) {
  return a.records == b.records && a.sizes == b.sizes && a.nextStarts == b.nextStarts && a.names == b.names;
}

void BM_SaveAndLoadSetList(benchmark::State& state) {
  Place place;
  const SetList list = MakeList();
  sqlite3* db = OpenPeer(place.dir / "bench.db");
  using Clock = std::chrono::steady_clock;
  double ours = 0, theirs = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    WriteSetListFile("T:BENCH.STL", "DIRDAT", list);
    SetList back;
    LoadStatus status = ReadSetListFile("T:BENCH.STL", "DIRDAT", 65535, back);
    auto t1 = Clock::now();
    const SetList peerBack = SqliteRoundTrip(db, list);
    auto t2 = Clock::now();
    if (!bench::Same(status == LoadStatus::Loaded && SameList(back, list) && SameList(peerBack, list),
                     "the set lists read back differ from the list written")) {
      state.SkipWithError("round trip differs");
      break;
    }
    double o = std::chrono::duration<double>(t1 - t0).count();
    ours += o;
    theirs += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(o);
  }
  sqlite3_close(db);
  state.counters["peer_ms"] = benchmark::Counter(theirs * 1e3 / static_cast<double>(state.iterations()));
  state.counters[bench::kPeerSeconds] = theirs / static_cast<double>(state.iterations());
  state.counters[bench::kDataSize] = static_cast<double>(list.records.size());
  state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
}

BENCHMARK(BM_SaveAndLoadSetList)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace seeker

// Runs the benchmarks and prints their rows for the summary table.
int main(int argc, char** argv) { return seeker::bench::RunWithRatios(argc, argv); }
