// Database reading benchmarks on the builder's 65535-company sample: loading a
// database at start-up and reading every record in order and in random order,
// each against sqlite3 doing the same work on the same rows. The peer's file
// has the same search capability as Seeker's database (the companies, an FTS5
// table and the value and range indexes) and holds the same record texts;
// opening it prepares a statement, since sqlite3 reads its schema only then.
// Every pairing checks that both sides read the same bytes and the program
// fails when they differ.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <random>
#include <string>
#include <string_view>

#include "../tests/dictionary_fixture.h"
#include "bench/peer.h"
#include "bench/seeker_fixture.h"
#include "bench/peer_database.h"
#include "database/dictionary.h"
#include "database/records.h"
#include "platform/filescope.h"
#include "tools/csv.h"
#include "tools/sample.h"

namespace {

using namespace seeker;
// Sets up one database and a sqlite3 copy of its record texts, then times opening and reading on
// both sides. The set-up runs once, when a benchmark first asks for the shared data, and before
// that benchmark's timed loop. The read benchmarks come in pairs from templates, whose flag
// chooses between ascending record numbers and one fixed permutation of them. They add up text
// lengths so that the reads have a result that is used.
constexpr uint32_t kRecords = 65535;

// A digest of the texts read, in the order read: both sides of a pairing
// must arrive at the same one. It takes each text's length and its first and
// last eight bytes, cheap enough not to weigh in the times; a full comparison
// of every text is made once before the timed runs.
struct Digest {
  uint64_t hash = 1469598103934665603ull;
  uint64_t bytes = 0;
  void Add(std::string_view text) {
    uint64_t head = 0, tail = 0;
    const size_t n = std::min<size_t>(8, text.size());
    std::memcpy(&head, text.data(), n);
    std::memcpy(&tail, text.data() + text.size() - n, n);
    hash = (hash ^ text.size()) * 1099511628211ull;
    hash = (hash ^ head) * 1099511628211ull;
    hash = (hash ^ tail) * 1099511628211ull;
    bytes += text.size();
  }
  bool operator==(const Digest&) const = default;
};

bool mismatch = false;  // a pairing whose sides read different texts

void Fail(benchmark::State& state) {
  mismatch = true;
  state.SkipWithError("the two sides read different texts");
}

void Check(benchmark::State& state, const Digest& got, const Digest& expected) {
  if (!(got == expected)) Fail(state);
}

struct Data {
  testing::ScratchDir dir{"bench-read"};  // the database and the peer's file
  std::vector<std::string> records;
  std::vector<uint32_t> shuffled;
  Digest inOrder, random;
  sqlite3* db = nullptr;
  Data() {
    // The builder's database of 65535 generated companies; the peer holds the
    // same companies with the same indexes and the same record texts, read
    // back once through the record store.
    const tools::CsvTable table = tools::ParseCsv(tools::GenerateSampleCsv(kRecords, 1), "sample");
    bench::BuildSampleDrive(table, dir.path);
    LoadDatabase();
    for (uint32_t r = 1; r <= kRecords; ++r) records.push_back(ReadRecord(r));
    ResetRecordStore();
    std::mt19937 rng(7);
    shuffled.resize(kRecords);
    std::iota(shuffled.begin(), shuffled.end(), 1u);
    std::shuffle(shuffled.begin(), shuffled.end(), rng);
    for (uint32_t r = 1; r <= kRecords; ++r) inOrder.Add(records[r - 1]);
    for (uint32_t r : shuffled) random.Add(records[r - 1]);
    std::string path = (dir.path / "peer.sqlite").string();
    sqlite3_open(path.c_str(), &db);
    bench::LoadIndexedPeer(db, table);
    bench::Exec(db, "CREATE TABLE records(id INTEGER PRIMARY KEY, text BLOB); BEGIN");
    sqlite3_stmt* insert = bench::Prepare(db, "INSERT INTO records VALUES(?, ?)");
    for (uint32_t r = 1; r <= kRecords; ++r) {
      sqlite3_bind_int(insert, 1, static_cast<int>(r));
      const std::string& t = records[static_cast<size_t>(r - 1)];
      sqlite3_bind_blob(insert, 2, t.data(), static_cast<int>(t.size()), SQLITE_STATIC);
      bench::StepAndReset(insert);
    }
    sqlite3_finalize(insert);
    bench::Exec(db, "COMMIT; ANALYZE");
  }
  ~Data() { sqlite3_close(db); }
};

Data& Shared() {
  static Data data;
  return data;
}

std::string_view Blob(sqlite3_stmt* s) {
  return {static_cast<const char*>(sqlite3_column_blob(s, 0)), static_cast<size_t>(sqlite3_column_bytes(s, 0))};
}

void BM_LoadDatabase(benchmark::State& state) {
  Data& d = Shared();
  Digest expected;
  expected.Add(d.records[0]);
  for (auto _ : state) {
    LoadDatabase();
    ResetRecordStore();
    Digest got;
    got.Add(ReadRecord(1));
    Check(state, got, expected);
  }
}

void BM_SqliteOpen(benchmark::State& state) {
  Data& d = Shared();
  Digest expected;
  expected.Add(d.records[0]);
  std::string path = (d.dir.path / "peer.sqlite").string();
  for (auto _ : state) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT text FROM records WHERE id = 1", -1, &s, nullptr);
    Digest got;
    if (sqlite3_step(s) == SQLITE_ROW) got.Add(Blob(s));
    sqlite3_finalize(s);
    sqlite3_close(db);
    Check(state, got, expected);
  }
}

template <bool Random>
void BM_ReadRecord(benchmark::State& state) {
  Data& d = Shared();
  {
    FileScope scope;
    ResetRecordStore();
    for (uint32_t i = 1; i <= kRecords && !mismatch; ++i) {
      const uint32_t r = Random ? d.shuffled[i - 1] : i;
      if (ReadRecord(r) != d.records[r - 1]) Fail(state);
    }
  }
  for (auto _ : state) {
    FileScope scope;  // one record display
    ResetRecordStore();
    Digest got;
    for (uint32_t i = 1; i <= kRecords; ++i) got.Add(ReadRecord(Random ? d.shuffled[i - 1] : i));
    Check(state, got, Random ? d.random : d.inOrder);
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

// Every record in order is one ordered scan of the records table.
void BM_SqliteInOrder(benchmark::State& state) {
  Data& d = Shared();
  sqlite3_stmt* s = bench::Prepare(d.db, "SELECT text FROM records ORDER BY id");
  uint32_t rows = 0;
  for (; sqlite3_step(s) == SQLITE_ROW; ++rows)
    if (rows >= kRecords || Blob(s) != d.records[rows]) break;
  if (rows != kRecords) Fail(state);
  sqlite3_reset(s);
  for (auto _ : state) {
    Digest got;
    while (sqlite3_step(s) == SQLITE_ROW) got.Add(Blob(s));
    sqlite3_reset(s);
    Check(state, got, d.inOrder);
  }
  sqlite3_finalize(s);
  state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_SqliteRandom(benchmark::State& state) {
  Data& d = Shared();
  sqlite3_stmt* s = bench::Prepare(d.db, "SELECT text FROM records WHERE id = ?");
  for (uint32_t r : d.shuffled) {
    sqlite3_bind_int(s, 1, static_cast<int>(r));
    const bool same = sqlite3_step(s) == SQLITE_ROW && Blob(s) == d.records[r - 1];
    sqlite3_reset(s);
    if (!same) {
      Fail(state);
      break;
    }
  }
  for (auto _ : state) {
    Digest got;
    for (uint32_t i = 1; i <= kRecords; ++i) {
      sqlite3_bind_int(s, 1, static_cast<int>(d.shuffled[i - 1]));
      if (sqlite3_step(s) == SQLITE_ROW) got.Add(Blob(s));
      sqlite3_reset(s);
    }
    Check(state, got, d.random);
  }
  sqlite3_finalize(s);
  state.SetItemsProcessed(state.iterations() * kRecords);
}

BENCHMARK(BM_LoadDatabase);
BENCHMARK(BM_SqliteOpen);
BENCHMARK(BM_ReadRecord<false>)->Name("BM_ReadRecordInOrder");
BENCHMARK(BM_SqliteInOrder);
BENCHMARK(BM_ReadRecord<true>)->Name("BM_ReadRecordRandom");
BENCHMARK(BM_SqliteRandom);

}  // namespace

int main(int argc, char** argv) {
  const std::string size = std::to_string(kRecords) + " records";
  seeker::bench::RunWithRatios(argc, argv, {
    {"BM_LoadDatabase", "BM_SqliteOpen", "", size},
    {"BM_ReadRecordInOrder", "BM_SqliteInOrder", "", size},
    {"BM_ReadRecordRandom", "BM_SqliteRandom", "", size}
  });
  return mismatch ? 1 : 0;
}
