// What the benchmarks share: a console reporter that keeps every benchmark's
// time and, after the runs, prints each pair's ratio (Seeker's time over the
// peer's) and one machine-readable row per pair for the summary table that
// `make bench` gathers (bench/table.sh), and running SQL on the sqlite3 peer.
#pragma once

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace seeker::bench {

// Prints one row of the summary table: the operation, the size of its data,
// Seeker's and the peer's time in seconds, Seeker's time over the peer's and
// the ratio aimed at (0: none). The rows start with "@row" and separate their
// fields with tabs.
inline void PrintRow(const std::string& operation, const std::string& size, double seekerSeconds,
                     double peerSeconds, double goal = 0) {
  std::printf("\n@row\t%s\t%s\t%.9g\t%.9g\t", operation.c_str(), size.empty() ? "-" : size.c_str(), seekerSeconds,
              peerSeconds);
  if (peerSeconds > 0)
    std::printf("%.3f", seekerSeconds / peerSeconds);
  else
    std::printf("%s", seekerSeconds > 0 ? "inf" : "1.000");
  std::printf("\t%.3g\n", goal);
  std::fflush(stdout);
}

// The checks that both sides of a pairing produced the same result. A
// mismatch is told on the standard error and makes the program fail.
inline bool& Mismatched() {
  static bool mismatched = false;
  return mismatched;
}
inline bool Same(bool same, const std::string& what) {
  if (!same) {
    std::fprintf(stderr, "MISMATCH: %s\n", what.c_str());
    Mismatched() = true;
  }
  return same;
}

// A benchmark of Seeker and the benchmark of its peer; the operation defaults
// to both benchmark names without their "BM_".
struct Pair {
  std::string ours;
  std::string peer;
  std::string operation = {};
  std::string size = {};
  double goal = 0;  // the ratio aimed at, 0 for none
};
using RatioPairs = std::vector<Pair>;

// The name of the counter in which a benchmark that times both sides in the
// same iterations gives the peer's time per iteration, in seconds; such a
// benchmark makes a row of its own.
inline constexpr const char* kPeerSeconds = "peer_s";
// The counter that gives a benchmark's data size for its row.
inline constexpr const char* kDataSize = "data_size";
// The counter that gives the ratio aimed at for a benchmark's own row.
inline constexpr const char* kGoal = "goal";

inline std::string OperationOf(const std::string& name) {
  return name.rfind("BM_", 0) == 0 ? name.substr(3) : name;
}

inline std::string SizeText(double size) {
  char text[32];
  std::snprintf(text, sizeof text, "%.0f", size);
  return text;
}

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  explicit RatioReporter(RatioPairs pairs = {}) : pairs_(std::move(pairs)) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs) {
      if (r.run_type != Run::RT_Iteration || r.iterations <= 0) continue;
      // Known by the full name and by the name and arguments alone (without
      // "/iterations:3", "/manual_time" and the like).
      std::string name = r.run_name.function_name + (r.run_name.args.empty() ? "" : "/" + r.run_name.args);
      double seconds = r.real_accumulated_time / static_cast<double>(r.iterations);
      for (const std::string& key : {r.benchmark_name(), name}) {
        times[key] = r.GetAdjustedRealTime();
        seconds_[key] = seconds;
        auto size = r.counters.find(kDataSize);
        if (size != r.counters.end()) sizes_[key] = SizeText(size->second.value);
      }
      auto peer = r.counters.find(kPeerSeconds);
      auto goal = r.counters.find(kGoal);
      if (peer != r.counters.end())
        sameRun_.push_back({name, seconds, peer->second.value, goal == r.counters.end() ? 0 : goal->second.value});
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const auto& [ours, peer, operation, size, goal] : pairs_)
      if (times.count(ours) && times.count(peer) && times[peer] > 0)
        std::cout << ours << " / " << peer << " = " << times[ours] / times[peer] << "\n";
    std::cout.flush();
    for (const auto& [ours, peer, operation, size, goal] : pairs_)
      if (seconds_.count(ours) && seconds_.count(peer))
        PrintRow(operation.empty() ? OperationOf(ours) + " vs " + OperationOf(peer) : operation,
                 size.empty() ? sizes_[ours] : size,
                 seconds_[ours], seconds_[peer], goal);
    for (const auto& s : sameRun_) PrintRow(OperationOf(s.name), sizes_[s.name], s.ours, s.peer, s.goal);
  }
  // Each benchmark's time per iteration in its own unit.
  std::map<std::string, double> times;

 private:
  struct SameRun {
    std::string name;
    double ours;
    double peer;
    double goal;
  };
  RatioPairs pairs_;
  std::map<std::string, double> seconds_;
  std::map<std::string, std::string> sizes_;
  std::vector<SameRun> sameRun_;
};

// Runs the benchmarks of the command line and prints the ratios and rows of
// the pairs (and of the benchmarks that time their peer themselves); 1 when
// a check found the two sides' results different.
inline int RunWithRatios(int argc, char** argv, RatioPairs pairs = {}) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter(std::move(pairs));
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return Mismatched() ? 1 : 0;
}

// The database size of a program that runs at several sizes:
// SEEKER_BENCH_RECORDS when set (1 to 65535), otherwise `standard`.
inline long DatabaseRecords(long standard) {
  const char* text = std::getenv("SEEKER_BENCH_RECORDS");
  const long n = text ? std::atol(text) : 0;
  return n >= 1 && n <= 65535 ? n : standard;
}

// Keeps a copy of a file a benchmark wrote in the directory SEEKER_BENCH_KEEP
// names (when set), as NAME, so that the bytes of two builds can be compared.
inline void Keep(const std::filesystem::path& file, const std::string& name) {
  const char* dir = std::getenv("SEEKER_BENCH_KEEP");
  if (!dir || !*dir || !std::filesystem::exists(file)) return;
  std::filesystem::create_directories(dir);
  std::filesystem::copy_file(file, std::filesystem::path(dir) / name,
                             std::filesystem::copy_options::overwrite_existing);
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
