// Files in the real program under attack and failure: injected failures of
// a save, set lists that are devices, pipes or endless files, over-long
// dictionary lines, planted and stale temporary files, a save ended by a
// signal, a print to disk killed, and file names past ASCII.
#ifdef SEEKER_BUILDER

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/run_seeker.h"
#include "tests/sample_drive_fixture.h"

namespace seeker::testing {
namespace {

namespace fs = std::filesystem;

using FilesUnderAttack = SampleDrive;
const std::string kLoadFive = SetsItem(10) + "Y<Enter>FIVE<Enter><Enter>";
std::string SaveAs(const std::string& name) { return SetsItem(11) + name + "<Enter>"; }

TEST_F(FilesUnderAttack, AnInjectedWriteFailureOfASetListIsADiskFull) {
  std::ofstream(drive_ / "MYSETS.STL", std::ios::binary) << "EARLIER";
  const seeker::testing::Run run = Seeker("fault-write", kLoadFive + SaveAs("MYSETS") + "Y<Enter><Dump error><Enter>",
                         "SEEKER_FAULTS=write:1:ENOSPC:*.STL");
  ASSERT_EQ(run.status, 0) << run.stderrText;
  const std::string error = run.screen("error").Dump();
  EXPECT_NE(error.find("DISK RELATED ERROR! 61 "), std::string::npos) << error;
  EXPECT_EQ(ReadAll(drive_ / "MYSETS.STL"), "EARLIER");
  EXPECT_EQ(Others(), (std::vector<std::string>{"FIVE.STL", "MYSETS.STL"}));
}

TEST_F(FilesUnderAttack, ABadFaultSettingStopsTheProgramWithAnExplanation) {
  const seeker::testing::Run run = Seeker("fault-bad", "", "SEEKER_FAULTS=write:1:ENOSPACE");
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.stderrText.find("SEEKER_FAULTS: \"write:1:ENOSPACE\""), std::string::npos) << run.stderrText;
}

// ---- Set lists that are not regular files, or hold endless lines ----

const std::string kLoad = SetsItem(10) + "Y<Enter>";

// Loading a set list that is a link to /dev/zero, or a named pipe nobody
// writes, is refused at once with the access error (guarded by a time limit
// in case it waits) in a small address space; the set list stays.
TEST_F(FilesUnderAttack, ADeviceOrAPipeAsASetListIsRefusedAtOnce) {
  fs::create_symlink("/dev/zero", drive_ / "ZERO.STL");
  ASSERT_EQ(::mkfifo((drive_ / "PIPE.STL").c_str(), 0600), 0);
  for (const char* name : {"ZERO", "PIPE"}) {
    SCOPED_TRACE(name);
    const seeker::testing::Run run =
        Seeker(std::string("refused-") + name,
               kLoadFive + "<Dump before>" + kLoad + name + "<Enter><Dump error><Enter><Dump after>",
               kSmallAddressSpace + " timeout 60");
    ASSERT_EQ(run.status, 0) << run.stderrText;
    const std::string error = run.screen("error").Dump();
    EXPECT_NE(error.find("DISK RELATED ERROR! 75 "), std::string::npos) << error;
    const std::string after = run.screen("after").Dump();
    EXPECT_NE(after.find("COMPANY NAME"), std::string::npos) << after;  // the field menu
    EXPECT_NE(after.find("   5      2   FIVE"), std::string::npos) << after;
  }
  EXPECT_EQ(fs::status(drive_ / "PIPE.STL").type(), fs::file_type::fifo);
}

// A set list of one endless line (a gigabyte of zero bytes) is no set list;
// it is refused in a small address space.
TEST_F(FilesUnderAttack, AnEndlessSetListLineIsRefusedInLittleMemory) {
  {
    std::ofstream(drive_ / "ENDLESS.STL", std::ios::binary) << "!@#DIRDAT";
  }
  fs::resize_file(drive_ / "ENDLESS.STL", 1ull << 30);
  const seeker::testing::Run run =
      Seeker("endless", kLoad + "ENDLESS<Enter><Dump refused>", kSmallAddressSpace);
  ASSERT_EQ(run.status, 0) << run.stderrText;
  const std::string box = run.screen("refused").Dump();
  EXPECT_NE(box.find("is not a Set List saved by this program."), std::string::npos) << box;
}

// ---- Temporary files of saves ----

// A link or a file planted at the name a save tries first for its
// temporary file (SEEKER_TEMP_LETTERS fixes it) is never opened: the file
// the link names and the planted file stay as they were, the save lands
// whole under another temporary name and leaves the planted name alone.
TEST_F(FilesUnderAttack, AFilePlantedAtATemporaryNameIsNeverOpened) {
  struct Case {
    const char* what;
    bool link;
  };
  for (const Case& c : {Case{"a link to the user's file", true}, Case{"a file of its own", false}}) {
    SCOPED_TRACE(c.what);
    fs::remove(drive_ / "MYSETS.STL");
    for (const std::string& n : Temporaries()) fs::remove(drive_ / n);
    const fs::path victim = drive_ / "VICTIM.TXT";
    std::ofstream(victim, std::ios::binary | std::ios::trunc) << "THE USER'S OWN FILE";
    const pid_t pid = Start(kToSetsMenu + kLoadFive + SaveAs("MYSETS") + "<Enter>", [&] {
      const std::string name = (drive_ / ".MYSETS.STL.seeker-").string() + std::to_string(::getpid()) + "-Plant1";
      if (c.link ? ::symlink(victim.c_str(), name.c_str()) != 0 : !(std::ofstream(name) << "PLANTED")) ::_exit(125);
      ::setenv("SEEKER_TEMP_LETTERS", "Plant1", 1);
    });
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::string planted = ".MYSETS.STL.seeker-" + std::to_string(pid) + "-Plant1";
    EXPECT_EQ(ReadAll(victim), "THE USER'S OWN FILE");
    EXPECT_EQ(fs::is_symlink(drive_ / planted), c.link);
    if (!c.link) {
      EXPECT_EQ(ReadAll(drive_ / planted), "PLANTED");
    }
    EXPECT_TRUE(ReadAll(drive_ / "MYSETS.STL") == ReadAll(drive_ / "FIVE.STL"));
    EXPECT_EQ(Temporaries(), std::vector<std::string>{planted});
  }
}

// A temporary file left by a process that no longer runs goes at the next
// save into its directory; one of a running process stays.
TEST_F(FilesUnderAttack, AStaleTemporaryFileGoesAtTheNextSave) {
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ASSERT_GT(gone, 0);
  ::waitpid(gone, nullptr, 0);
  const std::string stale = ".MYSETS.STL.seeker-" + std::to_string(gone) + "-Ab3dE5";
  const std::string live = ".MYSETS.STL.seeker-" + std::to_string(::getpid()) + "-Ab3dE5";
  std::ofstream(drive_ / stale, std::ios::binary) << "HALF A SET LI";
  std::ofstream(drive_ / live, std::ios::binary) << "BEING WRITTEN";
  const seeker::testing::Run run = Seeker("stale", kLoadFive + SaveAs("OTHER") + "<Enter>");
  ASSERT_EQ(run.status, 0) << run.stderrText;
  EXPECT_EQ(Temporaries(), std::vector<std::string>{live});
  EXPECT_TRUE(ReadAll(drive_ / "OTHER.STL") == ReadAll(drive_ / "FIVE.STL"));
}

// SIGTERM while a long set list is being saved ends the program and leaves
// no temporary file; the set list file is the earlier one or the new one.
TEST_F(FilesUnderAttack, SigtermDuringASaveLeavesNoTemporaryFile) {
  WriteFullSetList(drive_ / "BIG.STL");
  std::ofstream(drive_ / "MYSETS.STL", std::ios::binary) << "EARLIER SET LIST";
  std::string keys = kLoad + "BIG<Enter><Enter>";
  for (int i = 0; i < 50; ++i) keys += SaveAs("MYSETS") + "Y<Enter><Enter>";
  const pid_t pid = Start(kToSetsMenu + keys);
  ASSERT_GT(pid, 0);
  // Waits (without a time limit of its own) for a save to be under way.
  const std::string mine = ".MYSETS.STL.seeker-" + std::to_string(pid) + "-";
  bool saving = false;
  while (!saving) {
    for (const auto& n : Temporaries()) saving = saving || n.rfind(mine, 0) == 0;
    int status = 0;
    if (!saving && ::waitpid(pid, &status, WNOHANG) == pid) FAIL() << "the program ended before a save: " << status;
    if (!saving) std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  ASSERT_EQ(::kill(pid, SIGTERM), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_EQ(Temporaries(), std::vector<std::string>{});
  const std::string now = ReadAll(drive_ / "MYSETS.STL");
  EXPECT_TRUE(now == "EARLIER SET LIST" || now == ReadAll(drive_ / "BIG.STL")) << now.substr(0, 200);
}

// A print to disk killed with SIGKILL leaves its temporary file; the next
// start removes it, and on every mapped drive the temporary files of
// processes that have gone, though nothing is saved there. A running
// process's file and names of other shapes stay.
TEST_F(FilesUnderAttack, TheNextStartRemovesWhatAKilledPrintToDiskLeft) {
  WriteFullSetList(drive_ / "BIG.STL");
  std::ofstream(drive_ / "SAVE.P2D", std::ios::binary) << "EARLIER PRINTOUT";
  // The last set of BIG (200 records) printed to disk as profiles, again and again.
  std::string keys = kToSetsMenu + SetsItem(10) + "Y<Enter>BIG<Enter><Enter><F2>" + SetsItem(7) + SetsItem(7) +
                     SetsItem(10) + SetsItem(10);
  for (int i = 0; i < 50; ++i) keys += "<F6>Y<Enter><Idle 5><Enter>";
  // A printout to disk at speed 9 takes only milliseconds, so the kill may
  // come just after one was renamed into place: then it is tried again,
  // until a kill leaves a printout's temporary file behind.
  pid_t pid = 0;
  std::string printedBefore;
  for (int attempt = 0; attempt < 20; ++attempt) {
    pid = Start(keys);
    ASSERT_GT(pid, 0);
    const std::string mine = ".SAVE.P2D.seeker-" + std::to_string(pid) + "-";
    bool printing = false;
    while (!printing) {
      for (const auto& n : Temporaries()) printing = printing || n.rfind(mine, 0) == 0;
      int status = 0;
      if (!printing && ::waitpid(pid, &status, WNOHANG) == pid) FAIL() << "the program ended before printing: " << status;
      if (!printing) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    ASSERT_EQ(::waitpid(pid, nullptr, 0), pid);
    if (!Temporaries().empty()) break;
  }
  ASSERT_EQ(Temporaries().size(), 1u);
  // What the printouts finished before the kill left (the earlier file, or a
  // whole printout): the next start must leave it as it is.
  printedBefore = ReadAll(drive_ / "SAVE.P2D");

  const fs::path other = drive_.string() + "-a";
  fs::create_directories(other);
  RemoveAtExit(other);
  const std::string gone = std::to_string(pid);
  const std::vector<std::string> kept = {
      ".OUT.CSV.seeker-" + std::to_string(::getpid()) + "-Zz9Zz9",  // a process that runs
      "OUT.CSV.seeker-" + gone + "-Zz9Zz9",                          // not hidden
      ".OUT.CSV.tmp",
  };
  for (const auto& n : kept) std::ofstream(other / n, std::ios::binary) << "KEPT";
  std::ofstream(other / (".OUT.CSV.seeker-" + gone + "-Ab3dE5"), std::ios::binary) << "HALF AN EXPORT";

  const seeker::testing::Run run =
      RunSeeker("next-start", kToSetsMenu, {"--drive", "C=" + drive_.string(), "--drive", "A=" + other.string()});
  ASSERT_EQ(run.status, 0) << run.stderrText;
  EXPECT_EQ(Temporaries(), std::vector<std::string>{});
  EXPECT_EQ(ReadAll(drive_ / "SAVE.P2D"), printedBefore);
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(other)) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  std::vector<std::string> want = kept;
  std::sort(want.begin(), want.end());
  EXPECT_EQ(left, want);
}

// A set list named with a letter past ASCII (typed É, 0x90 in the program's
// code page) is saved under the name in UTF-8 and loads back; a list saved
// under the raw byte before still loads under the name typed.
TEST_F(FilesUnderAttack, NamesPastAsciiStandInUtf8AndOldRawNamesStillLoad) {
  const std::string five = ReadAll(drive_ / "FIVE.STL");
  seeker::testing::Run run = Seeker("utf8-save", kLoadFive + SaveAs("CAFÉ") + "<Enter>");
  ASSERT_EQ(run.status, 0) << run.stderrText;
  EXPECT_TRUE(ReadAll(drive_ / "CAF\xC3\x89.STL") == five);
  EXPECT_FALSE(fs::exists(drive_ / "CAF\x90.STL"));

  std::ofstream(drive_ / "OLD\x90.STL", std::ios::binary) << five;
  for (const std::string name : {"CAFÉ", "OLDÉ"}) {
    SCOPED_TRACE(name);
    fs::remove(drive_ / "BACK.STL");
    run = Seeker("utf8-load", SetsItem(10) + "Y<Enter>" + name + "<Enter><Enter>" + SaveAs("BACK") + "<Enter>");
    ASSERT_EQ(run.status, 0) << run.stderrText;
    EXPECT_TRUE(ReadAll(drive_ / "BACK.STL") == five) << ReadAll(drive_ / "BACK.STL");
  }
  EXPECT_FALSE(fs::exists(drive_ / "OLD\xC3\x89.STL"));
}

}  // namespace
}  // namespace seeker::testing

#endif  // SEEKER_BUILDER
