// The builder's memory does not grow with the rows: a directory of 65,535
// companies, the most a database holds, is built in under 16 MiB, with
// nothing of its scratch work left in the database. Rows that arrive in any
// order are stored in ZIP-code order, rows of one ZIP code in the order of
// the CSV, also when there are more of them than one sorted run holds.
#include <gtest/gtest.h>

#ifdef SEEKER_BUILDER

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "tools/builder.h"
#include "tools/csv.h"
#include "tools/sample.h"
#include "tools/schema.h"

namespace seeker::tools {
namespace {
namespace fs = std::filesystem;

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Every entry of the directory `dir`, by name, with its bytes.
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (auto& e : fs::directory_iterator(dir)) files[e.path().filename().string()] = Slurp(e.path());
  return files;
}

class BuilderMemory : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("builder_memory_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs the builder with `args`: its exit status and, in `peakKb`, its peak
  // resident set. The child counts what this process held when it forked,
  // so nothing large is held here.
  int Run(std::vector<std::string> args, long* peakKb = nullptr) {
    std::vector<char*> argv{const_cast<char*>(SEEKER_BUILDER)};
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
      if (!std::freopen("/dev/null", "w", stdout)) ::_exit(126);
      ::execv(SEEKER_BUILDER, argv.data());
      ::_exit(127);
    }
    struct rusage usage {};
    int status = 0;
    ::wait4(pid, &status, 0, &usage);
    if (peakKb) *peakKb = usage.ru_maxrss;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  fs::path dir_;
};

TEST_F(BuilderMemory, TheLargestDirectoryIsBuiltInUnder16MiBAndLeavesNoScratchFiles) {
  const fs::path csv = dir_ / "companies.csv", sample = dir_ / "SAMPLE", db = dir_ / "DB";
  ASSERT_EQ(Run({"--sample", "65535", "--seed", "3", "--sample-csv", csv.string(), "--out", sample.string()}), 0);
  long peakKb = 0;
  ASSERT_EQ(Run({"--data", csv.string(), "--out", db.string()}, &peakKb), 0);
  // AddressSanitizer keeps freed memory in quarantine, so its build holds
  // far more than the builder asks for.
#if !defined(__SANITIZE_ADDRESS__)
  EXPECT_LT(peakKb, 16 * 1024) << "peak " << peakKb << " kB";
#else
  static_cast<void>(peakKb);
#endif
  // The same rows make the same database whether read from the file or
  // generated, and the scratch files of the build are gone from it.
  const auto built = Snapshot(db);
  EXPECT_EQ(built, Snapshot(sample));
  for (const auto& [name, bytes] : built) EXPECT_NE(name[0], '.') << name;
  std::vector<std::string> beside;
  for (auto& e : fs::directory_iterator(dir_)) beside.push_back(e.path().filename().string());
  std::sort(beside.begin(), beside.end());
  EXPECT_EQ(beside, (std::vector<std::string>{"DB", "SAMPLE", "companies.csv"}));
}

// The rows of `csv` (a header and one line a row) in the order `order` gives.
std::string Reordered(const std::string& csv, const std::vector<size_t>& order) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < csv.size();) {
    size_t end = csv.find('\n', at);
    if (end == std::string::npos) end = csv.size();
    lines.push_back(csv.substr(at, end - at) + "\n");
    at = end + 1;
  }
  std::string out = lines[0];
  for (size_t i : order) out += lines[i + 1];
  return out;
}

TEST_F(BuilderMemory, ShuffledRowsAreStoredInZipOrderWithTiesInCsvOrder) {
  // Twenty thousand companies, several sorted runs of rows, shuffled.
  const Schema schema = BundledSchema();
  const std::string sample = GenerateSampleCsv(20000, 8);
  const CsvTable table = ParseCsv(sample, "sample");
  ASSERT_EQ(table.rows.size(), 20000u);
  for (const auto& row : table.rows) ASSERT_EQ(row.line, table.rows.front().line + (&row - &table.rows.front()));
  std::vector<size_t> shuffled(table.rows.size());
  for (size_t i = 0; i < shuffled.size(); ++i) shuffled[i] = i;
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(29));
  const std::string shuffledCsv = Reordered(sample, shuffled);

  // The stored order worked out from the rules: by the ZIP code of five
  // digits, rows of one ZIP code as they stand in the shuffled file.
  const int zip = table.Column("ZIP");
  auto zipOf = [&](size_t row) {
    const std::string& z = table.rows[row].fields[static_cast<size_t>(zip)];
    return std::string(5 - std::min<size_t>(z.size(), 5), '0') + z;
  };
  std::vector<size_t> expected(shuffled.size());
  for (size_t i = 0; i < expected.size(); ++i) expected[i] = i;  // positions in the shuffled file
  std::stable_sort(expected.begin(), expected.end(),
                   [&](size_t a, size_t b) { return zipOf(shuffled[a]) < zipOf(shuffled[b]); });
  size_t ties = 0;
  for (size_t i = 1; i < expected.size(); ++i) ties += zipOf(shuffled[expected[i]]) == zipOf(shuffled[expected[i - 1]]);
  ASSERT_GT(ties, 1000u);

  const BuildSummary summary = BuildDatabaseFromCsv(schema, shuffledCsv, "shuffled.csv", dir_ / "SHUFFLED");
  std::vector<int> lines;
  for (size_t i : expected) lines.push_back(static_cast<int>(i) + 2);  // the header is line 1
  EXPECT_EQ(summary.csvLineOfRecord, lines);

  // The same rows already in that order make the same database.
  std::vector<size_t> sortedRows;
  for (size_t i : expected) sortedRows.push_back(shuffled[i]);
  BuildDatabaseFromCsv(schema, Reordered(sample, sortedRows), "sorted.csv", dir_ / "SORTED");
  EXPECT_TRUE(Snapshot(dir_ / "SHUFFLED") == Snapshot(dir_ / "SORTED"));
}

}  // namespace
}  // namespace seeker::tools

#endif  // SEEKER_BUILDER
