// Database reading benchmarks on the builder's 65535-company sample: loading a database at start-up and reading
// every record in order and in random order, each against sqlite3 doing the
// same work on the same rows, with the ratios printed at the end.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/peer.h"
#include <sqlite3.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <numeric>
#include <random>

#include "../tests/dictionary_fixture.h"
#include "database/dictionary.h"
#include "database/records.h"
#include "platform/drives.h"
#include "platform/filescope.h"
#include "tools/builder.h"
#include "tools/csv.h"
#include "tools/sample.h"
#include "tools/schema.h"

namespace {

using namespace seeker;
constexpr uint32_t kRecords = 65535;

struct Data {
  testing::ScratchDir dir{"bench-read"};  // the database and the peer's file
  std::vector<std::string> records;
  std::vector<uint32_t> shuffled;
  sqlite3* db = nullptr;
  Data() {
    // The builder's database of 65535 generated companies; the peer holds the
    // same record texts, read back once through the record store.
    tools::BuildDatabase(tools::BundledSchema(), tools::ParseCsv(tools::GenerateSampleCsv(kRecords, 1), "sample"),
                         "sample", dir.path);
    SetDrive('C', dir.path);
    LoadDatabase();
    for (uint32_t r = 1; r <= kRecords; ++r) records.push_back(ReadRecord(r));
    ResetRecordStore();
    std::mt19937 rng(7);
    shuffled.resize(kRecords);
    std::iota(shuffled.begin(), shuffled.end(), 1u);
    std::shuffle(shuffled.begin(), shuffled.end(), rng);
    std::string path = (dir.path / "peer.sqlite").string();
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE records(id INTEGER PRIMARY KEY, text BLOB); BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO records VALUES(?, ?)", -1, &insert, nullptr);
    for (uint32_t r = 1; r <= kRecords; ++r) {
      sqlite3_bind_int(insert, 1, static_cast<int>(r));
      const std::string& t = records[static_cast<size_t>(r - 1)];
      sqlite3_bind_blob(insert, 2, t.data(), static_cast<int>(t.size()), SQLITE_STATIC);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  }
  ~Data() { sqlite3_close(db); }
};

Data& Shared() {
  static Data data;
  return data;
}

void BM_LoadDatabase(benchmark::State& state) {
  Shared();
  for (auto _ : state) {
    LoadDatabase();
    ResetRecordStore();
    benchmark::DoNotOptimize(ReadRecord(1));
  }
}

void BM_SqliteOpen(benchmark::State& state) {
  std::string path = (Shared().dir.path / "peer.sqlite").string();
  for (auto _ : state) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT text FROM records WHERE id = 1", -1, &s, nullptr);
    sqlite3_step(s);
    benchmark::DoNotOptimize(sqlite3_column_blob(s, 0));
    sqlite3_finalize(s);
    sqlite3_close(db);
  }
}

template <bool Random>
void BM_ReadRecord(benchmark::State& state) {
  Data& d = Shared();
  for (auto _ : state) {
    FileScope scope;  // one record display
    ResetRecordStore();
    size_t bytes = 0;
    for (uint32_t i = 1; i <= kRecords; ++i) bytes += ReadRecord(Random ? d.shuffled[i - 1] : i).size();
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

template <bool Random>
void BM_SqliteRead(benchmark::State& state) {
  Data& d = Shared();
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(d.db, "SELECT text FROM records WHERE id = ?", -1, &s, nullptr);
  for (auto _ : state) {
    size_t bytes = 0;
    for (uint32_t i = 1; i <= kRecords; ++i) {
      sqlite3_bind_int(s, 1, static_cast<int>(Random ? d.shuffled[i - 1] : i));
      sqlite3_step(s);
      std::string text(static_cast<const char*>(sqlite3_column_blob(s, 0)), static_cast<size_t>(sqlite3_column_bytes(s, 0)));
      bytes += text.size();
      sqlite3_reset(s);
    }
    benchmark::DoNotOptimize(bytes);
  }
  sqlite3_finalize(s);
  state.SetItemsProcessed(state.iterations() * kRecords);
}

BENCHMARK(BM_LoadDatabase);
BENCHMARK(BM_SqliteOpen);
BENCHMARK(BM_ReadRecord<false>)->Name("BM_ReadRecordInOrder");
BENCHMARK(BM_SqliteRead<false>)->Name("BM_SqliteInOrder");
BENCHMARK(BM_ReadRecord<true>)->Name("BM_ReadRecordRandom");
BENCHMARK(BM_SqliteRead<true>)->Name("BM_SqliteRandom");

}  // namespace

int main(int argc, char** argv) {
  return seeker::bench::RunWithRatios(argc, argv, {
    {"BM_LoadDatabase", "BM_SqliteOpen", "", std::to_string(kRecords) + " records"},
    {"BM_ReadRecordInOrder", "BM_SqliteInOrder", "", std::to_string(kRecords) + " records"},
    {"BM_ReadRecordRandom", "BM_SqliteRandom", "", std::to_string(kRecords) + " records"}
  });
}
