// Printers that keep a printout waiting, in the real program: a printer
// command that never reads, one that does not end after its input's end,
// and a printer file that is a named pipe without a reader. The waits are
// counted on the key script's clock, one tick a keyboard poll.
#ifdef SEEKER_BUILDER

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/command_output.h"
#include "tests/run_seeker.h"

namespace seeker::testing {
namespace {

namespace fs = std::filesystem;

const std::string kStart = "<Enter><Idle 2><Enter><Enter>";
// The company name search INC: 80 companies of the test database, whose
// profiles are more than a pipe holds.
const std::string kSearch = Item(2) + "INC<Enter>";
// "Print a Set" of set 1 in the first order: Complete Company Profile
// printed consecutively (or a Target Market Card), from the first record,
// the alignment prompt answered.
const std::string kPrintProfiles = Item(5) + "1<Enter>" + Item(1) + Item(3) + Item(1) + "<Enter>x";
const std::string kPrintCards = Item(5) + "1<Enter>" + Item(1) + Item(2) + "<Enter>x";
// More waits than the printout and the printer's 5 seconds (91 ticks) take:
// the rest are used up by the box, where the dump is then taken.
const std::string kLongWait = "<Idle 400>";

bool ShowsProblem(const Screen& s) {
  return Shows(s, "PRINTER PROBLEM!") && Shows(s, "(press ESCAPE to abort printing)");
}
// The set list as the search left it, behind the Sets menu.
bool ShowsSetKept(const Screen& s) { return Shows(s, "1     80   COMPANY NAME: INC") && Shows(s, "Print a Set"); }

// Whether the process whose id the printer command wrote to `file` is gone.
bool CommandGone(const fs::path& file) {
  const long pid = std::atol(ReadBytes(file).c_str());
  return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

class PrinterStall : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    database_ = fs::temp_directory_path() / ("seeker-stall-db-" + std::to_string(::getpid()));
    built_ = BuildSmallSample(database_);
  }
  static void TearDownTestSuite() { fs::remove_all(database_); }
  void SetUp() override {
    if (!built_) FAIL() << "the builder could not build the sample database";
  }

  testing::Run Program(const std::string& keys, const std::string& printer) {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    const fs::path drive = fs::temp_directory_path() / ("seeker-stall-c-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(drive);
    fs::copy(database_, drive);
    RemoveAtExit(drive);
    testing::Run run = RunSeeker("stall-" + name, kStart + kSearch + keys,
                                 {"--drive", "C=" + drive.string(), "--dump-dir", ".", "--printer", printer});
    EXPECT_EQ(run.status, 0) << run.stderrText;
    return run;
  }

  static inline fs::path database_;
  static inline bool built_ = false;
};

// A command that never reads: the printout goes on until the pipe is full,
// then the printer problem box; Escape there ends the printout and the
// command, back to the Sets menu with the set list as it was.
TEST_F(PrinterStall, ACommandThatNeverReadsIsAPrinterProblemAndEscapeAbandonsThePrintout) {
  const testing::Run run =
      Program(kPrintProfiles + kLongWait + "<Dump problem><Esc><Dump after>", "|echo $$ > cmd.pid; exec sleep 1000");
  const Screen problem = run.screen("problem");
  EXPECT_TRUE(ShowsProblem(problem)) << problem.Dump();
  // The box came while records were still to print, not at the printout's end.
  EXPECT_TRUE(Shows(problem, " RECORD #")) << problem.Dump();
  EXPECT_FALSE(Shows(problem, " RECORD #80 OF 80")) << problem.Dump();
  EXPECT_TRUE(ShowsSetKept(run.screen("after"))) << run.screen("after").Dump();
  EXPECT_TRUE(CommandGone(run.dir / "cmd.pid"));
}

// Any other key at the box ends the stalled command and starts it again,
// the title block first and then the record that was being printed: this
// command stalls only at its first start, and its second start gets the
// rest of the printout, record after record to the set's last.
TEST_F(PrinterStall, AnotherKeyStartsTheCommandAgainWithTheTitleBlock) {
  const std::string printer = "|if [ -e started ]; then cat > got.txt; else : > started; exec sleep 1000; fi";
  const testing::Run run = Program(kPrintProfiles + kLongWait + "<Dump problem>y" + kLongWait + "<Dump after>", printer);
  EXPECT_TRUE(ShowsProblem(run.screen("problem"))) << run.screen("problem").Dump();
  EXPECT_TRUE(ShowsSetKept(run.screen("after"))) << run.screen("after").Dump();
  const std::vector<std::string> got = ReadLines(run.dir / "got.txt");
  const std::vector<std::string> title = {std::string(22, '='), "   CALDEN VANTORIUM   ", std::string(22, '='), "",
                                          "    SET # 1 - 80 RECORDS", "COMPANY NAME: INC"};
  ASSERT_GT(got.size(), title.size());
  for (size_t i = 0; i < title.size(); ++i) EXPECT_EQ(got[i], title[i] + "\r") << "line " << i + 1;
  // The record headers from the retried record on, each the next one.
  std::vector<int> headers;
  for (const std::string& line : got) {
    int n = 0;
    if (std::sscanf(line.c_str(), " RECORD #%d OF 80 ", &n) == 1) headers.push_back(n);
  }
  ASSERT_FALSE(headers.empty());
  EXPECT_GT(headers.front(), 1);
  EXPECT_EQ(headers.back(), 80);
  for (size_t i = 1; i < headers.size(); ++i) EXPECT_EQ(headers[i], headers[i - 1] + 1);
}

// A command that has every record but does not end: the box when it has
// not ended 5 seconds after its input's end. Any other key waits again (the
// box once more); Escape ends the command and the printout.
TEST_F(PrinterStall, ACommandThatDoesNotEndIsWaitedForUntilEscape) {
  const std::string printer = "|echo $$ > cmd.pid; cat > got.txt; exec sleep 1000";
  const testing::Run run =
      Program(kPrintCards + kLongWait + "<Dump problem>y" + kLongWait + "<Dump again><Esc><Dump after>", printer);
  for (const char* name : {"problem", "again"}) {
    const Screen s = run.screen(name);
    EXPECT_TRUE(ShowsProblem(s)) << name << "\n" << s.Dump();
    EXPECT_TRUE(Shows(s, " RECORD #80 OF 80")) << name << "\n" << s.Dump();
  }
  EXPECT_TRUE(ShowsSetKept(run.screen("after"))) << run.screen("after").Dump();
  EXPECT_TRUE(CommandGone(run.dir / "cmd.pid"));
  // The command got the whole printout: every card ends with the notice
  // from its sixth character on.
  int cards = 0;
  for (const std::string& line : ReadLines(run.dir / "got.txt"))
    cards += line == "GENERATED BY SEEKER FOR A SAMPLE OHIO DIRECTORY - ALL SYNTHETIC\r";
  EXPECT_EQ(cards, 80);
}

// Alt-P in the viewer with a command that runs on: leaving the viewer waits
// for it only as long as the printer's patience, then the box; Escape ends
// the command and the viewer is left for the Sets menu.
TEST_F(PrinterStall, AltPWithASlowCommandLeavesTheViewerAfterTheBox) {
  const std::string display = Item(4) + "1<Enter>" + Item(1) + Item(2);
  const testing::Run run = Program(display + "<Alt-P>x<Esc>" + kLongWait + "<Dump problem><Esc><Dump after>",
                                   "|echo $$ > cmd.pid; exec sleep 20");
  EXPECT_TRUE(ShowsProblem(run.screen("problem"))) << run.screen("problem").Dump();
  EXPECT_TRUE(ShowsSetKept(run.screen("after"))) << run.screen("after").Dump();
  EXPECT_TRUE(CommandGone(run.dir / "cmd.pid"));
}

// A printer file that is a named pipe without a reader: the disk error at
// once (a file that may not be used), then the field menu with the sets
// kept; the pipe is never opened for writing.
TEST_F(PrinterStall, APrinterFifoGivesTheDiskErrorAtOnce) {
  const fs::path fifo = fs::temp_directory_path() / ("seeker-stall-fifo-" + std::to_string(::getpid()));
  fs::remove(fifo);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  RemoveAtExit(fifo);
  const testing::Run run = Program(kPrintCards + "<Idle 3><Dump error><Enter><F5><Dump after>", fifo.string());
  const Screen error = run.screen("error");
  EXPECT_TRUE(Shows(error, "DISK RELATED ERROR! 75  208")) << error.Dump();
  EXPECT_TRUE(ShowsSetKept(run.screen("after"))) << run.screen("after").Dump();
}

}  // namespace
}  // namespace seeker::testing

#endif  // SEEKER_BUILDER
