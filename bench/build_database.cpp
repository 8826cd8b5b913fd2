// Building a 65535-company database against sqlite3 importing the same rows
// and indexing company name and products with FTS5; reports the time ratio.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <stdexcept>

#include "tools/builder.h"
#include "tools/csv.h"
#include "tools/sample.h"
#include "tools/schema.h"

namespace {
namespace fs = std::filesystem;
using namespace seeker::tools;

const std::string& SampleCsv() {
  static const std::string csv = GenerateSampleCsv(65535, 1);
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

void Exec(sqlite3* db, const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::string message = error ? error : "sqlite error";
    sqlite3_free(error);
    throw std::runtime_error(message);
  }
}

void BM_SqliteImportFts5(benchmark::State& state) {
  for (auto _ : state) {
    fs::path file = Scratch("bench_sqlite_");
    fs::remove(file);
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    CsvTable table = ParseCsv(SampleCsv(), "sample");
    std::string create = "CREATE TABLE companies(";
    std::string insert = "INSERT INTO companies VALUES(";
    for (size_t c = 0; c < table.columns.size(); ++c) {
      create += (c ? "," : "") + table.columns[c] + " TEXT";
      insert += c ? ",?" : "?";
    }
    Exec(db, (create + ")").c_str());
    Exec(db, "BEGIN");
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, (insert + ")").c_str(), -1, &stmt, nullptr);
    for (const auto& row : table.rows) {
      for (size_t c = 0; c < row.fields.size(); ++c)
        sqlite3_bind_text(stmt, static_cast<int>(c + 1), row.fields[c].c_str(), -1, SQLITE_STATIC);
      sqlite3_step(stmt);
      sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    Exec(db, "CREATE VIRTUAL TABLE names USING fts5(COMPANY, PRODUCTS, content='companies')");
    Exec(db, "INSERT INTO names(rowid, COMPANY, PRODUCTS) SELECT rowid, COMPANY, PRODUCTS FROM companies");
    Exec(db, "COMMIT");
    sqlite3_close(db);
    fs::remove(file);
  }
}

BENCHMARK(BM_SeekerBuild)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SqliteImportFts5)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

// Runs both and prints how many times the sqlite3 import takes the builder's time.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  struct Collect : benchmark::ConsoleReporter {
    std::map<std::string, double> times;
    void ReportRuns(const std::vector<Run>& runs) override {
      for (const auto& r : runs) times[r.benchmark_name()] = r.GetAdjustedRealTime();
      ConsoleReporter::ReportRuns(runs);
    }
  } reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  double seeker = 0, sqlite = 0;
  for (const auto& [name, t] : reporter.times) {
    if (name.find("SeekerBuild") != std::string::npos) seeker = t;
    if (name.find("Sqlite") != std::string::npos) sqlite = t;
  }
  if (seeker > 0 && sqlite > 0) std::printf("ratio sqlite3+FTS5 / seeker-build: %.2f\n", sqlite / seeker);
  benchmark::Shutdown();
  return 0;
}
