// What the benchmarks share: a console reporter that keeps every
// benchmark's time by name and prints, after the table, each pair's ratio
// (Seeker's time over the peer's), and running SQL on the sqlite3 peer.
#pragma once

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <iostream>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace seeker::bench {

using RatioPairs = std::vector<std::pair<std::string, std::string>>;

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  explicit RatioReporter(RatioPairs pairs = {}) : pairs_(std::move(pairs)) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs) times[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const auto& [ours, peer] : pairs_)
      if (times.count(ours) && times.count(peer) && times[peer] > 0)
        std::cout << ours << " / " << peer << " = " << times[ours] / times[peer] << "\n";
  }
  std::map<std::string, double> times;

 private:
  RatioPairs pairs_;
};

// Runs the benchmarks of the command line and prints the ratios of the pairs.
inline int RunWithRatios(int argc, char** argv, RatioPairs pairs) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter(std::move(pairs));
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

// Runs SQL on the peer; a failure ends the benchmark with its message.
inline void Exec(sqlite3* db, const std::string& sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    std::string message = error ? error : "sqlite error";
    sqlite3_free(error);
    throw std::runtime_error(message + " in " + sql);
  }
}

}  // namespace seeker::bench
