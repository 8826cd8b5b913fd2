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
#include "bench/peer_database.h"
#include "tools/builder.h"
#include "tools/csv.h"
#include "tools/sample.h"
#include "tools/schema.h"

namespace {
namespace fs = std::filesystem;
using namespace seeker::tools;

constexpr long kCompanies = 65535;

const std::string& SampleCsv() {
  static const std::string csv = GenerateSampleCsv(kCompanies, 1);
  return csv;
}
fs::path Scratch(const char* name) { return fs::temp_directory_path() / (std::string(name) + std::to_string(::getpid())); }

void BM_SeekerBuild(benchmark::State& state) {
  Schema schema = BundledSchema();
  for (auto _ : state) {
    CsvTable table = ParseCsv(SampleCsv(), "sample");
    BuildDatabase(schema, table, "sample", Scratch("bench_seeker_"));
  }
  fs::remove_all(Scratch("bench_seeker_"));
}

void BM_SqliteLoadIndexed(benchmark::State& state) {
  for (auto _ : state) {
    fs::path file = Scratch("bench_sqlite_");
    fs::remove(file);
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    seeker::bench::LoadIndexedPeer(db, ParseCsv(SampleCsv(), "sample"));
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
