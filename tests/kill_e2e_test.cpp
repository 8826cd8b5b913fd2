// The real program killed with SIGKILL at random moments while it writes
// user notes and while it saves set lists. After every kill the note files
// agree (read independently), the set list file is one of the lists saved,
// whole, and no more than the killed save's temporary files are left, which
// the next save removes. The delays come from a fixed seed.
#ifdef SEEKER_BUILDER

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/note_files_check.h"
#include "tests/sample_drive_fixture.h"

namespace seeker::testing {
namespace {

namespace fs = std::filesystem;

using KilledProgram = SampleDrive;

constexpr uint32_t kSeed = 20261223;
constexpr int kKills = 200;                 // of each test
constexpr int kAttempts = 3 * kKills;       // runs that ended before their kill do not count
constexpr int kLongestDelay = 40000;        // microseconds
constexpr long kRecords = 300;              // of the sample database

// Starts the program on `keys`, kills it after `delay` microseconds and
// reaps it; true when the kill ended it, false when it had ended already.
bool KilledAfter(const KilledProgram& test, const std::string& keys, int delay) {
  const pid_t pid = test.Start(keys);
  if (pid <= 0) return false;
  std::this_thread::sleep_for(std::chrono::microseconds(delay));
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// Item n of the field menu or the Sets menu.

TEST_F(KilledProgram, NoteFilesAgreeAfterEveryKill) {
  const NoteFilePaths paths{drive_ / "DIRDAT.UN1", drive_ / "DIRDAT.UN2", drive_ / "DIRDAT.UBM", drive_ / "DIRDAT.ULK"};
  // The eight TOOL companies on display, each given notes in turn, round
  // after round: new notes first, then changed ones; every third record's
  // second note is left as it was.
  std::string keys = "<Enter><Idle 2><Enter><Enter>" + Item(2) + "TOOL<Enter><F6>";
  for (int round = 0; round < 40; ++round) {
    for (int j = 0; j < 8; ++j) {
      keys += "<Alt-U>N" + std::to_string(round) + "-" + std::to_string(j) + "<Enter>";
      if (j % 3 != 0) {
        keys += 'D';
        keys += std::to_string(round) + "-" + std::to_string(j);
      }
      keys += "<Enter><Right>";
    }
    keys += "<Ctrl-Home>";
  }
  std::mt19937 random(kSeed);
  int kills = 0;
  for (int attempt = 0; attempt < kAttempts && kills < kKills; ++attempt) {
    // Every other run starts from the database's own note files.
    if (attempt % 2 == 0)
      for (const auto& p : {paths.text1, paths.text2, paths.bitmap, paths.link})
        fs::copy_file(database_ / p.filename(), p, fs::copy_options::overwrite_existing);
    const int delay = static_cast<int>(random() % kLongestDelay);
    SCOPED_TRACE("seed " + std::to_string(kSeed) + ", run " + std::to_string(attempt) + ", killed after " +
                 std::to_string(delay) + " us");
    if (KilledAfter(*this, keys, delay)) ++kills;
    const std::vector<std::string> problems = NoteFileProblems(paths, kRecords);
    ASSERT_EQ(problems, std::vector<std::string>{});
  }
  EXPECT_EQ(kills, kKills);
}

TEST_F(KilledProgram, ASetListIsWholeAfterEveryKill) {
  const std::string loadFive = Item(10) + "Y<Enter>FIVE<Enter><Enter>";
  const std::string combine = Item(3) + "<Down><Enter>3<Enter>5<Enter><Enter><Enter>";
  auto save = [](const std::string& name) { return Item(11) + name + "<Enter>Y<Enter><Enter>"; };
  // The two lists saved: FIVE as loaded, and FIVE with a sixth set made by
  // combining, saved once without a kill.
  std::ofstream(drive_ / "COMBINED.STL", std::ios::binary) << "EARLIER";
  ASSERT_EQ(Seeker("combined", loadFive + combine + save("COMBINED")).status, 0);
  const std::string five = ReadAll(drive_ / "FIVE.STL");
  const std::string combined = ReadAll(drive_ / "COMBINED.STL");
  ASSERT_NE(combined, "EARLIER");
  ASSERT_NE(combined, five);

  std::ofstream(drive_ / "MYSETS.STL", std::ios::binary) << "EARLIER";
  // The files on drive C: beyond the database and the three lists.
  auto Leftovers = [&] {
    std::vector<std::string> names;
    for (const auto& n : Others())
      if (n != "FIVE.STL" && n != "COMBINED.STL" && n != "MYSETS.STL" && n != "COMBINED.STL.HIS" &&
          n != "MYSETS.STL.HIS")
        names.push_back(n);
    return names;
  };
  std::string keys = kToSetsMenu;
  for (int i = 0; i < 15; ++i) keys += loadFive + save("MYSETS") + combine + save("MYSETS");
  std::mt19937 random(kSeed);
  int kills = 0;
  for (int attempt = 0; attempt < kAttempts && kills < kKills; ++attempt) {
    const int delay = static_cast<int>(random() % kLongestDelay);
    SCOPED_TRACE("seed " + std::to_string(kSeed) + ", run " + std::to_string(attempt) + ", killed after " +
                 std::to_string(delay) + " us");
    if (KilledAfter(*this, keys, delay)) ++kills;
    const std::string now = ReadAll(drive_ / "MYSETS.STL");
    ASSERT_TRUE(now == "EARLIER" || now == five || now == combined) << now;
    // Beside the lists, at most the killed save's two temporary files (the
    // list's and its companion's): an earlier run's go at the first save of
    // the next.
    ASSERT_LE(Leftovers().size(), 2u) << Leftovers().front();
  }
  EXPECT_EQ(kills, kKills);
  // The next save removes what the last kill left.
  ASSERT_EQ(Seeker("after", loadFive + save("MYSETS")).status, 0);
  EXPECT_EQ(Leftovers(), std::vector<std::string>{});
  EXPECT_EQ(ReadAll(drive_ / "MYSETS.STL"), five);
}

}  // namespace
}  // namespace seeker::testing

#endif  // SEEKER_BUILDER
