// Printouts sent to a print queue, in the real program, through a print
// server of the test's own: a daemon started from a configuration in a
// scratch directory, listening on a socket there, with one queue whose
// device writes each job to a file. Nothing of the machine's own print
// service is used: the programs reach the daemon through CUPS_SERVER.
#ifdef SEEKER_BUILDER

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/command_output.h"
#include "tests/run_seeker.h"

extern char** environ;

namespace seeker::testing {
namespace {

namespace fs = std::filesystem;

const std::string kStart = "<Enter><Idle 2><Enter><Enter>";
// TOOL names 358 companies of the bundled sample; "Print a Set" of set 1 in
// zip code order as mailing labels from record 349 (10 labels after the
// title label), the label options taken as they are.
const std::string kPrintLabels =
    kStart + Item(2) + "TOOL<Enter>" + Item(5) + "1<Enter>" + Item(1) + Item(1) + Item(1) + "349<Enter>";
// Waits enough for the print queue to take the job, polled one tick each.
const std::string kWait = "<Idle 60>";

// A print server of its own: the daemon, its socket and spool in a scratch
// directory, and the queue "seeker-test" whose backend writes each job to
// out/job (its title to out/job.title). Stopped by its process id.
class CupsPrintout : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "the test's print server runs only as root (as in CI)";
    if (!Have("cupsd") || !Have("lp") || !Have("lpadmin") || !Have("pdftotext"))
      GTEST_SKIP() << "cups, cups-client or poppler-utils is not installed";
    dir_ = fs::temp_directory_path() / ("seeker-cups-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    for (const char* sub : {"spool", "tmp", "cache", "state", "log", "out", "bin/backend"})
      fs::create_directories(dir_ / sub);
    RemoveAtExit(dir_);
    fs::permissions(dir_ / "out", fs::perms::all | fs::perms::sticky_bit);
    fs::permissions(dir_ / "tmp", fs::perms::all | fs::perms::sticky_bit);
    // The daemon's programs are the system's, but for the backend.
    fs::create_directory_symlink("/usr/lib/cups/daemon", dir_ / "bin/daemon");
    fs::create_directory_symlink("/usr/lib/cups/filter", dir_ / "bin/filter");
    const fs::path backend = dir_ / "bin/backend/seekerfile";
    std::ofstream(backend) << "#!/bin/sh\n"
                              "[ $# -eq 0 ] && exit 0\n"
                              "out=${DEVICE_URI#seekerfile:}\n"
                              "printf '%s' \"$3\" > \"$out.title\"\n"
                              "if [ -n \"$6\" ]; then cat \"$6\"; else cat; fi > \"$out.part\" && mv \"$out.part\" \"$out\"\n";
    fs::permissions(backend, fs::perms::owner_all);
    socket_ = (dir_ / "cups.sock").string();
    std::ofstream(dir_ / "cupsd.conf") << "Listen " << socket_ << "\nLogLevel warn\nBrowsing Off\n"
                                       << "DefaultAuthType None\n<Location />\n  Order allow,deny\n  Allow all\n"
                                          "</Location>\n<Location /admin>\n  Order allow,deny\n  Allow all\n"
                                          "</Location>\n<Policy default>\n  <Limit All>\n    Order deny,allow\n"
                                          "  </Limit>\n</Policy>\n";
    std::ofstream(dir_ / "cups-files.conf") << "ServerRoot " << dir_.string() << "\nServerBin " << (dir_ / "bin").string()
                                            << "\nRequestRoot " << (dir_ / "spool").string() << "\nTempDir "
                                            << (dir_ / "tmp").string() << "\nCacheDir " << (dir_ / "cache").string()
                                            << "\nStateDir " << (dir_ / "state").string() << "\nAccessLog "
                                            << (dir_ / "log/access_log").string() << "\nErrorLog "
                                            << (dir_ / "log/error_log").string() << "\nPageLog "
                                            << (dir_ / "log/page_log").string() << "\nSystemGroup root\n";
    const std::string conf = (dir_ / "cupsd.conf").string();
    const std::string files = (dir_ / "cups-files.conf").string();
    const char* argv[] = {"cupsd", "-f", "-c", conf.c_str(), "-s", files.c_str(), nullptr};
    ASSERT_EQ(::posix_spawnp(&daemon_, "cupsd", nullptr, nullptr, const_cast<char* const*>(argv), environ), 0);
    // The daemon takes a moment to listen: asked until it answers.
    bool up = false;
    for (int i = 0; i < 100 && !up; ++i) {
      up = std::system((Env() + " lpstat -r >/dev/null 2>&1").c_str()) == 0;
      if (!up) ::usleep(100000);
    }
    ASSERT_TRUE(up) << ReadBytes(dir_ / "log/error_log");
    ASSERT_EQ(std::system((Env() + " lpadmin -p seeker-test -E -m raw -v seekerfile:" + Quote((dir_ / "out/job").string()) +
                           " 2>/dev/null")
                              .c_str()),
              0)
        << ReadBytes(dir_ / "log/error_log");
  }
  void TearDown() override {
    if (daemon_ > 0) {
      ::kill(daemon_, SIGTERM);
      int status = 0;
      ::waitpid(daemon_, &status, 0);
    }
    std::error_code ec;
    if (!dir_.empty() && !HasFailure()) fs::remove_all(dir_, ec);
  }
  std::string Env() const { return "CUPS_SERVER=" + Quote(socket_); }
  // A run on its own copy of the bundled sample as drive D:.
  testing::Run Print(const std::string& name, const std::string& keys, std::vector<std::string> args) {
    const fs::path drive = CopyOfFullSample(name);
    args.insert(args.begin(), {"--drive", "D=" + drive.string()});
    return RunSeeker(name, keys, args, Env());
  }
  // The job's file, once the queue has written it (bounded; empty if never).
  std::string Job() const {
    for (int i = 0; i < 200 && !fs::exists(dir_ / "out/job"); ++i) ::usleep(50000);
    return ReadBytes(dir_ / "out/job");
  }
  fs::path dir_;
  std::string socket_;
  pid_t daemon_ = 0;
};

// The words of a line, one blank between them (pdftotext folds blanks).
std::string Words(const std::string& s) {
  std::istringstream in(s);
  std::string words, word;
  while (in >> word) words += (words.empty() ? "" : " ") + word;
  return words;
}

TEST_F(CupsPrintout, LabelsOnASheetArriveAsAPdfHoldingTheLabelsTextTitledAfterTheSet) {
  const testing::Run run = Print("cups-labels", kPrintLabels + "<Enter>" + kWait,
                        {"--printer", "cups:seeker-test", "--label-sheet", "LETTER-30"});
  ASSERT_EQ(run.status, 0) << run.stderrText;
  const std::string job = Job();
  ASSERT_EQ(job.rfind("%PDF-", 0), 0u) << job.substr(0, 200);
  const fs::path pdf = dir_ / "job.pdf";
  std::ofstream(pdf, std::ios::binary) << job;
  const std::string text = Words(Output("pdftotext -layout " + Quote(pdf.string()) + " -"));
  // The same labels as a text printout: every line of it is on the sheet.
  const testing::Run plain = Print("cups-plain", kPrintLabels + "x<Idle 20>", {"--printer", "labels.txt"});
  ASSERT_EQ(plain.status, 0) << plain.stderrText;
  int lines = 0;
  std::istringstream in(ReadBytes(plain.dir / "labels.txt"));
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string words = Words(line);
    if (words.empty()) continue;
    ++lines;
    EXPECT_NE(text.find(words), std::string::npos) << words;
  }
  EXPECT_GE(lines, 11 * 3);
  EXPECT_EQ(ReadBytes(dir_ / "out/job.title").rfind("SET #1 ", 0), 0u) << ReadBytes(dir_ / "out/job.title");
}

TEST_F(CupsPrintout, AQueueThatDoesNotExistIsAPrinterProblemAndEscapeEndsThePrintout) {
  const testing::Run run = Print("cups-none", kPrintLabels + "<Enter>" + kWait + "<Dump problem><Esc><Dump after>",
                        {"--printer", "cups:seeker-no-such-queue", "--label-sheet", "LETTER-30", "--dump-dir", "."});
  ASSERT_EQ(run.status, 0) << run.stderrText;
  const std::string problem = run.screen("problem").Dump();
  EXPECT_NE(problem.find("PRINTER PROBLEM!"), std::string::npos) << problem;
  EXPECT_NE(problem.find("(press ESCAPE to abort printing)"), std::string::npos) << problem;
  const std::string after = run.screen("after").Dump();
  EXPECT_EQ(after.find("PRINTER PROBLEM!"), std::string::npos) << after;
  EXPECT_NE(after.find("1    358   COMPANY NAME: TOOL"), std::string::npos) << after;
  EXPECT_FALSE(fs::exists(dir_ / "out/job"));
}

TEST_F(CupsPrintout, ARetryAfterARefusedJobSendsTheWholeDocumentAgain) {
  // An lp that refuses the first job, after taking part of it, and hands
  // the next one to the real lp.
  const fs::path bin = dir_ / "fakebin";
  fs::create_directories(bin);
  std::ofstream(bin / "lp") << "#!/bin/sh\n"
                               "if [ ! -e " << Quote((dir_ / "refused").string()) << " ]; then\n"
                               "  head -c 100 >/dev/null; : > " << Quote((dir_ / "refused").string()) << "; exit 1\n"
                               "fi\n"
                               "exec /usr/bin/lp \"$@\"\n";
  fs::permissions(bin / "lp", fs::perms::owner_all);
  const fs::path drive = CopyOfFullSample("cups-retry");
  const testing::Run run = RunSeeker("cups-retry", kPrintLabels + "<Enter>" + kWait + "<Dump problem>y" + kWait + "<Dump after>",
                            {"--drive", "D=" + drive.string(), "--printer", "cups:seeker-test", "--label-sheet",
                             "LETTER-30", "--dump-dir", "."},
                            "PATH=" + Quote(bin.string()) + ":$PATH " + Env());
  ASSERT_EQ(run.status, 0) << run.stderrText;
  EXPECT_NE(run.screen("problem").Dump().find("PRINTER PROBLEM!"), std::string::npos) << run.screen("problem").Dump();
  EXPECT_EQ(run.screen("after").Dump().find("PRINTER PROBLEM!"), std::string::npos) << run.screen("after").Dump();
  const std::string job = Job();
  ASSERT_EQ(job.rfind("%PDF-", 0), 0u);
  const fs::path pdf = dir_ / "job.pdf";
  std::ofstream(pdf, std::ios::binary) << job;
  // Whole: the document's end is there and every label is on the page.
  EXPECT_NE(job.find("%%EOF"), std::string::npos);
  EXPECT_NE(Output("pdfinfo " + Quote(pdf.string())).find("Pages:           1"), std::string::npos);
}

}  // namespace
}  // namespace seeker::testing

#endif
