// Record files cut short, in the real program. Cut before the program starts,
// the loading finds them and the damaged database's disk error screen ends
// the run; cut while it runs, before or during a display, a printout or an
// export, the first record past the cut shows the same screen and the field
// menu follows with every set kept.
#ifdef SEEKER_BUILDER

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/sample_drive_fixture.h"

namespace seeker::testing {
namespace {

namespace fs = std::filesystem;

using CutRecordFiles = SampleDrive;

const std::string kHint = "Damaged database file - copy the database files again";
// The disk error screen's first line for error 111 at a place: each number
// printed with a blank before and after it.
std::string DiskErrorLine(int location) { return "DISK RELATED ERROR! 111  " + std::to_string(location) + " "; }

// In the database of the tests, the first company named TOOL is record 1,
// whose text starts at byte 450; the second starts at byte 6544, beyond the
// 6000 bytes a record window holds. KOSS names one company. The positions
// end at 65097 in a text file of 65096 bytes or more.
constexpr uint64_t kRecordCount = 300;
constexpr uint64_t kTextEnd = 65096;

// From the field menu: a company name search; the Sets menu follows.
std::string Company(const std::string& word) { return Item(2) + word + "<Enter>"; }
// From the start: sets 1 (KOSS) and 2 (TOOL); the Sets menu stays open.
const std::string kTwoSets = "<Enter><Idle 2><Enter><Enter>" + Company("KOSS") + "<F3>" + Company("TOOL");
const std::vector<std::string> kPanelLines = {"   1      1   COMPANY NAME: KOSS", "   2      8   COMPANY NAME: TOOL"};

TEST_F(CutRecordFiles, FoundWhileLoadingTheDamagedDatabaseScreenEndsTheRun) {
  struct Case {
    const char* name;
    const char* file;
    uint64_t size;
  };
  const Case cases[] = {
      {"TextShortOfTheLastRecordByOneByte", "DIRDAT.RTX", kTextEnd - 1},
      {"TextEmpty", "DIRDAT.RTX", 0},
      {"PositionsWithoutTheLastEnd", "DIRDAT.RPS", 4 * kRecordCount},
      {"PositionsEmpty", "DIRDAT.RPS", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::copy_file(database_ / c.file, drive_ / c.file, fs::copy_options::overwrite_existing);
    fs::resize_file(drive_ / c.file, c.size);
    const seeker::testing::Run run = RunSeeker(std::string("load-") + c.name, "<Enter><Idle 2><Dump error><Enter><F10>Y",
                              {"--drive", "C=" + drive_.string()});
    EXPECT_EQ(run.status, 1) << run.stderrText;
    const Screen error = run.screen("error");
    EXPECT_EQ(error.At(4, 30, 28), DiskErrorLine(58)) << error.Dump();
    EXPECT_EQ(error.At(10, 10, static_cast<int>(kHint.size())), kHint);
    // The screen stays when the program ends.
    EXPECT_EQ(run.last().text, error.text);
  }
  // A text file exactly as long as its positions say loads.
  fs::copy_file(database_ / "DIRDAT.RPS", drive_ / "DIRDAT.RPS", fs::copy_options::overwrite_existing);
  fs::resize_file(drive_ / "DIRDAT.RTX", kTextEnd);
  const seeker::testing::Run whole = RunSeeker("load-whole", "<Enter><Idle 2><Dump title>", {"--drive", "C=" + drive_.string()});
  EXPECT_EQ(whole.status, 0);
  EXPECT_EQ(whole.screen("title").At(24, 29, 23), "PRESS ENTER TO CONTINUE");
}

// Runs `keys` in `runDir` as a child of the test, printing to the command
// `printer`. The screen dump "pause" is made through named pipes, so that
// the program waits in it until `cut` has run; returns the exit status.
int RunWithACut(const fs::path& drive, const fs::path& runDir, const std::string& keys, const std::string& printer,
                const std::function<void()>& cut) {
  fs::create_directories(runDir);
  RemoveAtExit(runDir);
  std::ofstream(runDir / "script.keys", std::ios::binary | std::ios::trunc) << keys;
  for (const char* name : {"pause.txt", "pause.attr"}) {
    fs::remove(runDir / name);
    if (::mkfifo((runDir / name).c_str(), 0600) != 0) return -1;
  }
  const std::string driveArg = "C=" + drive.string();
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(runDir.c_str()) != 0) ::_exit(126);
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execl(SEEKER_BINARY, SEEKER_BINARY, "--keys", "script.keys", "--drive", driveArg.c_str(), "--printer",
            printer.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  if (pid < 0) return -1;
  // The text dump is read whole; the program then waits to open the
  // attribute dump until the cut is made.
  ReadAll(runDir / "pause.txt");
  cut();
  ReadAll(runDir / "pause.attr");
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(CutRecordFiles, FoundWhileRunningTheFieldMenuFollowsWithTheSetsKept) {
  const std::string toDisplay = "<F6>";
  const std::string toPrint = Item(5) + "2<Enter><Enter>" + Item(1) + "<Enter><Enter>x";
  const std::string toExport = Item(6) + "2<Enter>" + Item(1) + "<Home><F9><Enter>Y<Enter><Enter>" + Item(1) +
                               "OUT<Enter>";
  struct Case {
    const char* name;
    std::string beforeCut;  // from the Sets menu with the two sets
    std::string afterCut;   // ends at the disk error screen
    uint64_t textBytes;     // what the text file keeps
  };
  const Case cases[] = {
      // The display shows record 1; the next record lies past the window and the cut.
      {"DuringADisplay", toDisplay, "<Right>", 6000},
      {"BeforeADisplay", "", toDisplay, 0},
      {"BeforeAPrintout", "", toPrint, 0},
      {"BeforeAnExport", "", toExport, 0},
  };
  const fs::path runDir = drive_.string() + "-run";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::copy_file(database_ / "DIRDAT.RTX", drive_ / "DIRDAT.RTX", fs::copy_options::overwrite_existing);
    fs::remove_all(runDir);
    const std::string keys = kTwoSets + c.beforeCut + "<Dump pause>" + c.afterCut +
                             "<Dump error><Enter><Dump field>" + Company("STEEL") + "<Dump sets>";
    const int status = RunWithACut(drive_, runDir, keys, "|cat > printed.txt",
                                   [&] { fs::resize_file(drive_ / "DIRDAT.RTX", c.textBytes); });
    // The script used up, not an end of the program's own.
    EXPECT_EQ(status, 0);
    const Screen error{ReadLines(runDir / "error.txt"), {}};
    ASSERT_EQ(error.text.size(), 25u);
    EXPECT_EQ(error.At(4, 30, 29), DiskErrorLine(310)) << error.Dump();
    EXPECT_EQ(error.At(10, 10, static_cast<int>(kHint.size())), kHint);
    const Screen field{ReadLines(runDir / "field.txt"), {}};
    ASSERT_EQ(field.text.size(), 25u);
    // The field menu lists the search fields from the first, COUNTY.
    EXPECT_EQ(field.At(5, 34, 9), "║ COUNTY ") << field.Dump();
    EXPECT_EQ(field.At(6, 34, 15), "║ COMPANY NAME ");
    // The sets are all there, and the program goes on making more.
    const Screen sets{ReadLines(runDir / "sets.txt"), {}};
    ASSERT_EQ(sets.text.size(), 25u);
    for (size_t i = 0; i < kPanelLines.size(); ++i)
      EXPECT_EQ(sets.At(11 + static_cast<int>(i), 2, static_cast<int>(kPanelLines[i].size())), kPanelLines[i])
          << sets.Dump();
    EXPECT_EQ(sets.At(13, 2, 33), "   3      3   COMPANY NAME: STEEL") << sets.Dump();
    // No half-made export is left.
    EXPECT_FALSE(fs::exists(drive_ / "OUT.CSV"));
    EXPECT_EQ(Temporaries(), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace seeker::testing

#endif  // SEEKER_BUILDER
