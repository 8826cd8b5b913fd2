// Sorting a 16000-company set of the 65535-company sample by each output
// order through its key file, against sqlite3 ordering the same rows by an
// indexed column. Before timing, every order is checked to put the
// companies' own values (name, employees, primary SIC, city, county) in the
// same sequence as sqlite3 does; the time ratios are printed at the end. The
// sort itself (the keys gathered, sorted with their set positions) is timed
// against std::stable_sort of the same keys with the same positions, and
// both must give the same keys in the same sequence.
#include <benchmark/benchmark.h>

#include "bench/peer.h"
#include "bench/seeker_fixture.h"
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "database/dictionary.h"
#include "options/settings.h"
#include "output/order.h"
#include "sets/hitstore.h"

namespace {
namespace fs = std::filesystem;
using namespace seeker;

// One Fixture builds a sample database from generated CSV text, loads it, and copies the same
// companies into an in-memory sqlite3 table whose rowid equals the record number. That shared
// number lets the two sides be compared directly: both yield a sequence of records, and the
// fixture's values table tells what each record sorts by. main first calls SameSequence for each
// order, which also builds the fixture, and starts the benchmarks when all orders agree. The
// chosen table holds the same records as the set, so both sides sort equal input.
constexpr long kCompanies = 65535;

// The sqlite3 column of each order 2 to 6, and whether it runs downwards.
struct Peer {
  const char* column;
  bool descending;
};
const std::map<int, Peer> kPeers = {{kOrderCompanyAlpha, {"name", false}},
                                    {kOrderEmployees, {"employees", true}},
                                    {kOrderPrimarySic, {"sic", false}},
                                    {kOrderCity, {"city", false}},
                                    {kOrderCounty, {"county", false}}};

using seeker::bench::Exec;

// Changes the letters a to z and leaves other bytes as they are, whatever the locale.
std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// Takes the first code of a list separated by spaces, semicolons or commas. For "; 7372;7371" the
// start is 2 and the next separator is at 6, giving "7372". With no later separator the length
// exceeds the rest of the text and substr stops at its end; a list of nothing but separators gives
// an empty text.
std::string FirstCode(const std::string& codes) {
  size_t start = codes.find_first_not_of(" ;,");
  if (start == std::string::npos) return "";
  return codes.substr(start, codes.find_first_of(" ;,", start) - start);
}

struct Fixture {
  fs::path dir = fs::temp_directory_path() / ("bench_sort_" + std::to_string(::getpid()));
  sqlite3* db = nullptr;
  int set = 0;
  // The value each order sorts by, per record (index r - 1): a text, or the
  // number of employees.
  std::map<int, std::vector<std::variant<std::string, long>>> values;

  Fixture() {
    const bench::SampleDatabase sample(kCompanies, dir);
    bench::ResetSets();
    BuildSettings();

    // The set: 16000 companies spread evenly over the whole database.
    for (int i = 0; i < kMostSortable; ++i)
      SetHitAt(i + 1, static_cast<RecordNumber>(1 + static_cast<long>(i) * kCompanies / kMostSortable));
    set = AppendSet(kMostSortable);

    auto col = [&](const char* name) { return static_cast<size_t>(sample.csv.Column(name)); };
    sqlite3_open(":memory:", &db);
    Exec(db, "CREATE TABLE companies(name TEXT, employees INTEGER, sic TEXT, city TEXT, county TEXT)");
    Exec(db, "BEGIN");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO companies(rowid, name, employees, sic, city, county) VALUES(?,?,?,?,?,?)", -1,
                       &insert, nullptr);
    for (size_t r = 0; r < sample.records(); ++r) {
      const auto& row = sample.Fields(r);
      const std::string& division = row[col("DIVISION")];
      const std::string name = Upper(row[col("COMPANY")] + (division.empty() ? "" : " - " + division));
      const std::string& staff = row[col("EMPLOYEES")];
      const long employees = staff.empty() ? 0 : std::stol(staff);
      const std::string sic = FirstCode(row[col("SIC_CODES")]);
      const std::string city = Upper(row[col("CITY")]);
      const std::string county = Upper(row[col("COUNTY")]);
      values[kOrderCompanyAlpha].emplace_back(name);
      values[kOrderEmployees].emplace_back(employees);
      values[kOrderPrimarySic].emplace_back(sic);
      values[kOrderCity].emplace_back(city);
      values[kOrderCounty].emplace_back(county);
      sqlite3_bind_int(insert, 1, static_cast<int>(r + 1));
      sqlite3_bind_text(insert, 2, name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int64(insert, 3, employees);
      sqlite3_bind_text(insert, 4, sic.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 5, city.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 6, county.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    for (const auto& [order, peer] : kPeers)
      Exec(db, std::string("CREATE INDEX by_") + peer.column + " ON companies(" + peer.column + ")");
    Exec(db, "CREATE TABLE chosen(r INTEGER PRIMARY KEY)");
    sqlite3_stmt* choose = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO chosen VALUES(?)", -1, &choose, nullptr);
    for (int j = 0; j < kMostSortable; ++j) {
      sqlite3_bind_int(choose, 1, RecordAtOutput(set, j, false));
      sqlite3_step(choose);
      sqlite3_reset(choose);
    }
    sqlite3_finalize(choose);
    Exec(db, "COMMIT");
    Exec(db, "ANALYZE");
  }
  ~Fixture() {
    sqlite3_close(db);
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

// Built on the first call, which comes from SameSequence in main, so no benchmark's time includes
// it.
Fixture& Data() {
  static Fixture fixture;
  return fixture;
}

// For employees the text ends in "ORDER BY c.employees DESC". An order missing from kPeers makes
// at() throw.
std::string PeerQuery(int order) {
  const Peer& peer = kPeers.at(order);
  return std::string("SELECT c.rowid FROM chosen JOIN companies c ON c.rowid = chosen.r ORDER BY c.") + peer.column +
         (peer.descending ? " DESC" : "");
}

// Runs the statement to its end and returns the record numbers in the peer's order. The reset lets
// the same prepared statement run again in the next iteration.
std::vector<int> PeerOrder(sqlite3_stmt* stmt) {
  std::vector<int> out;
  out.reserve(kMostSortable);
  while (sqlite3_step(stmt) == SQLITE_ROW) out.push_back(sqlite3_column_int(stmt, 0));
  sqlite3_reset(stmt);
  return out;
}

void BM_SortSet(benchmark::State& state) {
  const int order = static_cast<int>(state.range(0));
  const int set = Data().set;
  for (auto _ : state) benchmark::DoNotOptimize(SortSet(set, order));
  state.SetItemsProcessed(state.iterations() * kMostSortable);
}

void BM_SqliteOrderBy(benchmark::State& state) {
  const int order = static_cast<int>(state.range(0));
  sqlite3_stmt* stmt = nullptr;
  // Prepared once ahead of the loop, so parsing and planning the query are not timed.
  sqlite3_prepare_v2(Data().db, PeerQuery(order).c_str(), -1, &stmt, nullptr);
  for (auto _ : state) benchmark::DoNotOptimize(PeerOrder(stmt));
  sqlite3_finalize(stmt);
  state.SetItemsProcessed(state.iterations() * kMostSortable);
}

// The keys of the set for an order, in set order, as SortSet gathers them:
// after a sort the work area holds the keys ascending and the set position
// of each (reversed for the descending order).
std::vector<uint16_t> GatheredKeys(int order) {
  const int set = Data().set;
  SortSet(set, order);
  std::vector<uint16_t> keys(kMostSortable);
  for (int j = 0; j < kMostSortable; ++j) {
    const int sortedAt = order == kOrderEmployees ? kMostSortable - 1 - j : j;
    const uint16_t key = ReadFarWord({BufferId::WorkArea, 2 * static_cast<uint32_t>(sortedAt)});
    keys[static_cast<size_t>(OrderListEntry(j) - 1)] = key;
  }
  return keys;
}

// The sort alone: the gathered keys put in the work area and sorted with
// their positions as tags.
void BM_SortWithTags(benchmark::State& state) {
  const std::vector<uint16_t> keys = GatheredKeys(static_cast<int>(state.range(0)));
  uint8_t* work = BufferSegment(BufferId::WorkArea);
  constexpr uint32_t last = 2 * (kMostSortable - 1);
  for (auto _ : state) {
    std::memcpy(work, keys.data(), 2 * keys.size());  // the words low byte first, as this host keeps them
    SortWithTags(BufferId::WorkArea, 0, last, BufferId::WorkArea, kWorkAreaSecondList, kWorkAreaSecondList + last);
    benchmark::DoNotOptimize(work);
  }
  state.SetItemsProcessed(state.iterations() * kMostSortable);
}

// The peer: the same keys with their positions copied into a vector and
// sorted by key with std::stable_sort.
struct Tagged {
  uint16_t key;
  uint16_t tag;
};
void BM_StableSort(benchmark::State& state) {
  const std::vector<uint16_t> keys = GatheredKeys(static_cast<int>(state.range(0)));
  std::vector<Tagged> tagged(keys.size());
  for (auto _ : state) {
    for (size_t i = 0; i < keys.size(); ++i) tagged[i] = {keys[i], static_cast<uint16_t>(i + 1)};
    std::stable_sort(tagged.begin(), tagged.end(), [](const Tagged& a, const Tagged& b) { return a.key < b.key; });
    benchmark::DoNotOptimize(tagged.data());
  }
  state.SetItemsProcessed(state.iterations() * kMostSortable);
}

BENCHMARK(BM_SortWithTags)->DenseRange(kOrderCompanyAlpha, kOrderCount)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StableSort)->DenseRange(kOrderCompanyAlpha, kOrderCount)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SortSet)->DenseRange(kOrderCompanyAlpha, kOrderCount)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SqliteOrderBy)->DenseRange(kOrderCompanyAlpha, kOrderCount)->Unit(benchmark::kMicrosecond);

// Both sides must put the companies' values in the same sequence (equal
// values may come in either order).
bool SameSequence(int order) {
  Fixture& f = Data();
  // SortSet returns the order it was asked for when the set is sorted; a different result counts
  // as failure.
  if (SortSet(f.set, order) != order) {
    std::fprintf(stderr, "order %d: the set was not sorted\n", order);
    return false;
  }
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(f.db, PeerQuery(order).c_str(), -1, &stmt, nullptr);
  const std::vector<int> peer = PeerOrder(stmt);
  sqlite3_finalize(stmt);
  const auto& value = f.values.at(order);
  for (int j = 0; j < kMostSortable; ++j) {
    const int ours = RecordAtOutput(f.set, j, true);
    const int theirs = peer.at(static_cast<size_t>(j));
    // Compares values, not record numbers: two companies in the same city may trade places without
    // failing the check. The index is the record number less 1.
    if (value[static_cast<size_t>(ours - 1)] != value[static_cast<size_t>(theirs - 1)]) {
      std::fprintf(stderr, "order %d: output position %d holds record %d, sqlite3 has record %d there\n", order, j,
                   ours, theirs);
      return false;
    }
  }
  return true;
}

// SortWithTags and std::stable_sort give the same keys in the same
// sequence, each tag the position of its key; the keys and records in output
// order are kept as a file of lines "record key" (SEEKER_BENCH_KEEP).
bool SameSort(int order) {
  const std::vector<uint16_t> keys = GatheredKeys(order);
  std::vector<Tagged> tagged(keys.size());
  for (size_t i = 0; i < keys.size(); ++i) tagged[i] = {keys[i], static_cast<uint16_t>(i + 1)};
  std::stable_sort(tagged.begin(), tagged.end(), [](const Tagged& a, const Tagged& b) { return a.key < b.key; });
  constexpr uint32_t last = 2 * (kMostSortable - 1);
  for (size_t i = 0; i < keys.size(); ++i) WriteFarWord({BufferId::WorkArea, static_cast<uint32_t>(2 * i)}, keys[i]);
  SortWithTags(BufferId::WorkArea, 0, last, BufferId::WorkArea, kWorkAreaSecondList, kWorkAreaSecondList + last);
  bool same = true;
  for (size_t i = 0; i < keys.size() && same; ++i) {
    const uint16_t key = ReadFarWord({BufferId::WorkArea, static_cast<uint32_t>(2 * i)});
    const uint16_t tag = ReadFarWord({BufferId::WorkArea, kWorkAreaSecondList + static_cast<uint32_t>(2 * i)});
    same = key == tagged[i].key && tag >= 1 && tag <= keys.size() && keys[tag - 1u] == key;
  }
  const fs::path kept = Data().dir / ("order" + std::to_string(order) + ".txt");
  {
    SortSet(Data().set, order);
    std::ofstream out(kept);
    for (int j = 0; j < kMostSortable; ++j) {
      const int position = OrderListEntry(j);
      out << RecordAtOutput(Data().set, j, true) << " " << keys[static_cast<size_t>(position - 1)] << "\n";
    }
  }
  seeker::bench::Keep(kept, kept.filename().string());
  return seeker::bench::Same(same, "order " + std::to_string(order) + ": SortWithTags and std::stable_sort differ");
}

}  // namespace

int main(int argc, char** argv) {
  bool same = true;
  for (int order = kOrderCompanyAlpha; order <= kOrderCount; ++order)
    same = SameSequence(order) && SameSort(order) && same;
  if (!same) return 1;
  const char* names[] = {"", "", "Company Alpha", "Number of Employees", "Primary SIC", "City", "County"};
  seeker::bench::RatioPairs pairs;
  for (int order = kOrderCompanyAlpha; order <= kOrderCount; ++order) {
    const std::string n = "/" + std::to_string(order);
    pairs.push_back({"BM_SortSet" + n, "BM_SqliteOrderBy" + n,
                     std::string("sort set by ") + names[order] + " (goal 0.2 ms)",
                     std::to_string(kMostSortable) + " companies"});
    pairs.push_back({"BM_SortWithTags" + n, "BM_StableSort" + n, std::string("sort keys of ") + names[order],
                     std::to_string(kMostSortable) + " keys", 0.5});
  }
  return seeker::bench::RunWithRatios(argc, argv, pairs);
}
