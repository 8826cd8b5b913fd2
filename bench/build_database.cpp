// Building a 65535-company database from the sample CSV against sqlite3
// loading the same CSV with the same indexes: the company names and products
// in an FTS5 table, value indexes on the fields that list values (county,
// city, SIC major group, primary SIC, area code, location type, size class,
// import/export, executive titles, every SIC code) and range indexes on ZIP
// code, sales, year and employees. Prints the time ratio (Seeker's over
// sqlite3's) and a row for the summary table, and rows for the peak memory
// of the two as processes at 16,000 and 65,535 companies: seeker-build
// reading the CSV file, against this program loading sqlite3 from the same
// file read row by row (`--peer-load CSV DB`).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/peer.h"
#include "bench/peer_database.h"
#include "tools/builder.h"
#include "tools/csv.h"
#include "tools/input_file.h"
#include "tools/sample.h"
#include "tools/schema.h"

namespace {
namespace fs = std::filesystem;
using namespace seeker::tools;

// Times two ways of turning one CSV text into an on-disk database, and hands the pair of timings
// to the ratio runner. Both loops parse the text inside the timed part, so parsing counts equally
// on either side, and both get it from the same cached string. The sqlite3 loop then creates its
// tables, fills them row by row through prepared statements, and builds the indexes last, all in
// one transaction. Output goes to scratch paths that stay the same throughout the process, which
// is how the clean-up finds them again.
constexpr long kCompanies = 65535;

// The static local is generated on the first call and returned by reference afterwards, so later
// iterations neither generate nor copy the text.
const std::string& SampleCsv() {
  static const std::string csv = GenerateSampleCsv(kCompanies, 1);
  return csv;
}
// The process id keeps runs at the same time apart: with id 4321, "bench_seeker_" becomes
// bench_seeker_4321 in the temporary directory.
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

// The peak resident set of the program `argv[0]` run with `argv`, in MiB;
// negative when it fails. The child counts what it held before its exec, so
// this program runs it while it is still small.
double PeakMiB(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    std::freopen("/dev/null", "w", stdout);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  struct rusage usage {};
  int status = 0;
  ::wait4(pid, &status, 0, &usage);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// This program's own file, and seeker-build beside it.
std::string Self() { return fs::read_symlink("/proc/self/exe").string(); }
std::string Builder() { return (fs::path(Self()).parent_path() / "seeker-build").string(); }

// The peak memory rows: Seeker's column seeker-build's, the peer's the
// sqlite3 load's, in MiB. The CSV files are written by seeker-build, so that
// this program holds none of it.
void PrintPeakMemoryRows() {
  for (long companies : {16000L, kCompanies}) {
    const fs::path csv = Scratch(("bench_memory_" + std::to_string(companies) + "_").c_str());
    const fs::path seekerOut = Scratch("bench_memory_seeker_"), peerOut = Scratch("bench_memory_sqlite_");
    fs::remove_all(seekerOut);
    fs::remove(peerOut);
    PeakMiB({Builder(), "--sample", std::to_string(companies), "--seed", "1", "--sample-csv", csv.string(), "--out",
             seekerOut.string()});
    fs::remove_all(seekerOut);
    const double seeker = PeakMiB({Builder(), "--data", csv.string(), "--out", seekerOut.string()});
    const double peer = PeakMiB({Self(), "--peer-load", csv.string(), peerOut.string()});
    fs::remove_all(seekerOut);
    fs::remove(peerOut);
    fs::remove(csv);
    if (seeker < 0 || peer < 0) {
      std::fprintf(stderr, "build_database: the peak memory run failed (%s)\n", seeker < 0 ? "seeker-build" : "sqlite3");
      continue;
    }
    std::printf("peak memory at %ld companies: seeker-build %.2f MiB, sqlite3 %.2f MiB\n", companies, seeker, peer);
    seeker::bench::PrintRow("BuildDatabase peak memory, " + std::to_string(companies) + " companies", "MiB", seeker, peer);
  }
}

// The peer as a process: sqlite3 loaded from the CSV file read row by row.
int PeerLoad(const char* csvPath, const char* dbPath) {
  InputStream in(csvPath, "--data", {kCsvSizeLimit, kCsvRowLimit});
  CsvReader reader([&in](char* dst, size_t n) { return in.Read(dst, n); }, csvPath);
  sqlite3* db = nullptr;
  if (sqlite3_open(dbPath, &db) != SQLITE_OK) return 1;
  CsvRow row;
  seeker::bench::LoadIndexedPeerRows(db, reader.Columns(),
                                     [&]() -> const CsvRow* { return reader.Next(row) ? &row : nullptr; });
  sqlite3_close(db);
  return 0;
}

BENCHMARK(BM_SeekerBuild)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SqliteLoadIndexed)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--peer-load") == 0) return PeerLoad(argv[2], argv[3]);
  // The memory first, before the benchmarks have made this program large.
  PrintPeakMemoryRows();
  return seeker::bench::RunWithRatios(
      argc, argv, {{"BM_SeekerBuild", "BM_SqliteLoadIndexed", "BuildDatabase from CSV", "65535 companies"}});
}
