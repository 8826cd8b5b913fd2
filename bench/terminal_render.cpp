// The cost of the terminal backend: a full-page redraw (every cell changed)
// to a pseudo-terminal against writing the same bytes the way `cat` does, and
// the processor time of an idle minute of waiting reads against one blocking
// read of the same kind of terminal; prints the ratios (Seeker's over the
// peer's) and the rows of the summary table.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <pty.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "bench/peer.h"
#include "platform/keyboard.h"
#include "platform/terminal.h"

extern char** environ;

namespace {

using namespace seeker;

// A pseudo-terminal of 80 x 25 whose master side is read (and counted) by a
// thread, as a terminal emulator would.
class Pty {
 public:
  Pty() {
    struct winsize size {};
    size.ws_col = 80;
    size.ws_row = 25;
    openpty(&master, &slave, nullptr, nullptr, &size);
    reader_ = std::thread([this] {
      char buf[65536];
      for (;;) {
        ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0) return;
        if (capture) {
          std::lock_guard lock(mutex_);
          captured.append(buf, static_cast<size_t>(n));
        }
        for (ssize_t i = 0; i < n; ++i) markers += buf[i] == kMarker;
        bytes += static_cast<size_t>(n);
      }
    });
  }
  ~Pty() {
    close(slave);
    reader_.join();
    close(master);
  }
  // Waits until the reader has seen everything written so far (a marker
  // byte written behind it has arrived); the marker is not counted.
  void Settle() {
    size_t seen = markers + 1;
    if (write(slave, &kMarker, 1) != 1) return;
    while (markers < seen) std::this_thread::sleep_for(std::chrono::microseconds(50));
    bytes -= 1;
  }
  static constexpr char kMarker = '\x01';
  std::atomic<size_t> markers{0};
  int master = -1;
  int slave = -1;
  std::atomic<size_t> bytes{0};
  std::atomic<bool> capture{false};
  std::string captured;

 private:
  std::mutex mutex_;
  std::thread reader_;
};

// The bytes of one full-page render, written by the first benchmark and
// replayed by its peers.
std::string fullRender;

void FillPage(TextPage& page, int variant) {
  for (int r = 1; r <= kRows; ++r)
    for (int c = 1; c <= kCols; ++c) {
      int v = r * 7 + c + variant;
      // Letters, line pieces and blocks in changing colours.
      uint8_t ch = (v % 3 == 0) ? static_cast<uint8_t>(176 + v % 48) : static_cast<uint8_t>('A' + v % 26);
      page.set(r, c, ch, static_cast<uint8_t>(((v + variant) % 8) * 16 + (v % 16)));
    }
}

struct TerminalOnPty {
  Pty pty;
  std::FILE* in = fdopen(dup(pty.slave), "r");
  std::FILE* out = fdopen(dup(pty.slave), "w");
  TextPage page;
  std::unique_ptr<Backend> backend;
  TerminalOnPty() {
    TerminalSetup setup;
    setup.input = in;
    setup.output = out;
    setup.term = "xterm-256color";
    setup.handleSignals = false;
    setup.page = &page;
    std::string why;
    backend = OpenTerminal(setup, &why);
    if (!backend) std::fprintf(stderr, "no terminal: %s\n", why.c_str());
  }
  ~TerminalOnPty() {
    backend.reset();
    std::fclose(in);
    std::fclose(out);
  }
};

void BM_TerminalFullPage(benchmark::State& state) {
  TerminalOnPty t;
  if (!t.backend) {
    state.SkipWithError("no terminal");
    return;
  }
  t.backend->Present();
  // One render captured for the peers.
  FillPage(t.page, 1);
  t.pty.Settle();
  t.pty.capture = true;
  size_t start = t.pty.bytes;
  t.backend->Present();
  t.pty.Settle();
  fullRender = t.pty.captured.substr(0, t.pty.bytes - start);
  t.pty.capture = false;

  size_t before = t.pty.bytes;
  int variant = 2;
  for (auto _ : state) {
    FillPage(t.page, variant++);
    t.backend->Present();
  }
  t.pty.Settle();
  state.counters["bytes_per_page"] =
      benchmark::Counter(static_cast<double>(t.pty.bytes - before) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_TerminalFullPage)->Unit(benchmark::kMicrosecond);

// Peer: the bytes of one full render written to a pseudo-terminal as `cat`
// writes a file, in the same process.
void BM_CatWriteSameBytes(benchmark::State& state) {
  Pty pty;
  for (auto _ : state) {
    size_t done = 0;
    while (done < fullRender.size()) {
      ssize_t n = write(pty.slave, fullRender.data() + done, fullRender.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
  }
  state.counters["bytes_per_page"] = benchmark::Counter(static_cast<double>(fullRender.size()));
}
BENCHMARK(BM_CatWriteSameBytes)->Unit(benchmark::kMicrosecond);

// Peer: the real `cat` program of the same bytes to a pseudo-terminal,
// process start included.
void BM_CatProcessSameBytes(benchmark::State& state) {
  Pty pty;
  char path[] = "/tmp/seeker-bench-XXXXXX";
  int fd = mkstemp(path);
  if (fd < 0 || write(fd, fullRender.data(), fullRender.size()) != static_cast<ssize_t>(fullRender.size())) {
    state.SkipWithError("cannot write the render file");
    return;
  }
  close(fd);
  for (auto _ : state) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pty.slave, 1);
    char cat[] = "cat";
    char* argv[] = {cat, path, nullptr};
    pid_t pid;
    if (posix_spawnp(&pid, "cat", &actions, nullptr, argv, environ) == 0) waitpid(pid, nullptr, 0);
    posix_spawn_file_actions_destroy(&actions);
  }
  unlink(path);
}
BENCHMARK(BM_CatProcessSameBytes)->Unit(benchmark::kMicrosecond)->MinTime(0.5);

double CpuSeconds() {
  struct rusage u {};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

constexpr double kIdleSeconds = 6;

// An idle program: waiting reads until a key typed after a fixed wall time;
// the processor time is given per minute.
void BM_TerminalIdleMinute(benchmark::State& state) {
  TerminalOnPty t;
  if (!t.backend) {
    state.SkipWithError("no terminal");
    return;
  }
  Keyboard kb;
  for (auto _ : state) {
    double cpu = CpuSeconds();
    std::thread typist([&] {
      std::this_thread::sleep_for(std::chrono::duration<double>(kIdleSeconds));
      const char key = 'x';
      if (write(t.pty.master, &key, 1) != 1) std::fprintf(stderr, "cannot type the key that ends the wait\n");
    });
    while (kb.pending() == 0) t.backend->Fetch(ReadKind::Waiting, kb);
    typist.join();
    kb.Read(ReadKind::Interrupt);
    state.SetIterationTime(kIdleSeconds);
    state.counters["cpu_s_per_minute"] = (CpuSeconds() - cpu) * 60 / kIdleSeconds;
  }
}
BENCHMARK(BM_TerminalIdleMinute)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// Peer: what an idle program needs at the least, one read of the terminal
// that blocks until a key comes (typed by a sleeping thread at the end of
// the idle time).
void BM_BlockingReadIdleMinute(benchmark::State& state) {
  Pty pty;
  for (auto _ : state) {
    double cpu = CpuSeconds();
    std::thread typist([&] {
      std::this_thread::sleep_for(std::chrono::duration<double>(kIdleSeconds));
      if (write(pty.master, "\n", 1) != 1) return;
    });
    char line[16];
    if (read(pty.slave, line, sizeof line) <= 0) state.SkipWithError("no key came");
    typist.join();
    state.SetIterationTime(kIdleSeconds);
    state.counters["cpu_s_per_minute"] = (CpuSeconds() - cpu) * 60 / kIdleSeconds;
  }
}
BENCHMARK(BM_BlockingReadIdleMinute)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// Keeps the results so that the ratios can be printed after the runs.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs) {
      results[r.run_name.function_name] = {r.GetAdjustedRealTime(), r.counters};
    }
    ConsoleReporter::ReportRuns(runs);
  }
  struct Result {
    double time;
    benchmark::UserCounters counters;
  };
  std::map<std::string, Result> results;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto& r = reporter.results;
  auto has = [&](const char* n) { return r.count(n) > 0; };
  if (has("BM_TerminalFullPage") && has("BM_CatWriteSameBytes"))
    std::printf("full page: %.0f bytes; terminal / cat-style write of the same bytes: %.2f\n",
                static_cast<double>(r["BM_TerminalFullPage"].counters["bytes_per_page"]),
                r["BM_TerminalFullPage"].time / r["BM_CatWriteSameBytes"].time);
  if (has("BM_TerminalFullPage") && has("BM_CatProcessSameBytes"))
    std::printf("terminal / cat program of the same bytes: %.2f\n",
                r["BM_TerminalFullPage"].time / r["BM_CatProcessSameBytes"].time);
  std::fflush(stdout);
  auto seconds = [&](const char* n) { return r[n].time / 1e6; };  // both in microseconds
  const std::string page = "80x25, " + std::to_string(fullRender.size()) + " bytes";
  if (has("BM_TerminalFullPage") && has("BM_CatWriteSameBytes"))
    seeker::bench::PrintRow("full page to a terminal vs write()", page, seconds("BM_TerminalFullPage"),
                            seconds("BM_CatWriteSameBytes"));
  if (has("BM_TerminalFullPage") && has("BM_CatProcessSameBytes"))
    seeker::bench::PrintRow("full page to a terminal vs cat", page, seconds("BM_TerminalFullPage"),
                            seconds("BM_CatProcessSameBytes"));
  if (has("BM_TerminalIdleMinute") && has("BM_BlockingReadIdleMinute")) {
    double mine = r["BM_TerminalIdleMinute"].counters["cpu_s_per_minute"];
    double peer = r["BM_BlockingReadIdleMinute"].counters["cpu_s_per_minute"];
    std::printf("idle minute: %.4f CPU s (blocking read %.4f CPU s)\n", mine, peer);
    std::fflush(stdout);
    seeker::bench::PrintRow("idle minute, CPU time", "60 s waiting for a key", mine, peer);
  }
  benchmark::Shutdown();
  return 0;
}
