// One Seeker per database, in the real program: a second Seeker on a
// database that a first one holds ends at once with a message and writes
// nothing, while the first goes on with its own set names, whoever runs them
// and whatever the directory's mode; a database build racing a starting
// Seeker never leaves it on a deleted tree; and a set name file that cannot
// be written is told once, the names staying right on the panel and in a
// saved set list.
#ifdef SEEKER_BUILDER

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <utility>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/note_files_check.h"
#include "tests/run_seeker.h"

extern char** environ;

namespace seeker::testing {
namespace {

namespace fs = std::filesystem;

// The first screen and the two title screens; the field menu is then open.
const std::string kStart = "<Enter><Idle 2><Enter><Enter>";
// Item n of the open list (the field menu, the Sets menu, ...).
// A company name search from the field menu; the Sets menu follows. In the
// database of the tests KOSS names one company, STEEL three and TOOL eight.
std::string Company(const std::string& word) { return Item(2) + word + "<Enter>"; }
// From the Sets menu: set 1 printed as mailing labels from its first record,
// the printhead question answered.
const std::string kPrintSet1 = Item(5) + "1<Enter>" + "<Enter>" + Item(1) + "<Enter>" + "x";
// From the Sets menu: the set list saved as `name`.
std::string SaveAs(const std::string& name) { return Item(11) + name + "<Enter><Enter>"; }

// The two sets both runs make, as the panel lists them and a set list holds them.
const std::vector<std::string> kPanelLines = {"   1      1   COMPANY NAME: KOSS", "   2      8   COMPANY NAME: TOOL"};
const std::vector<std::string> kSavedHead = {"!@#DIRDAT 2 ", " 9 ", " 11 ", " 1 ", "\"COMPANY NAME: KOSS\"", " 2 ",
                                             " 8 ", "\"COMPANY NAME: TOOL\"", " 10 "};

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The lines of a file written with CR LF.
std::vector<std::string> CrLfLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  for (size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(text.substr(at, end - at));
  return lines;
}

// A set name record: the name, the marker and blank padding to 70 bytes.
std::string NameRecord(const std::string& name) {
  std::string record = name + "@";
  record.resize(70, ' ');
  return record;
}

// Every file of a directory with its bytes.
std::map<std::string, std::string> Contents(const fs::path& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out[e.path().filename().string()] = ReadAll(e.path());
  return out;
}

// Waits until the file exists; false when it has not come within a minute.
bool WaitForFile(const fs::path& p) {
  for (int i = 0; i < 3000; ++i) {
    if (fs::exists(p)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// Starts `/bin/sh -c command`; its process id.
pid_t Spawn(const std::string& command) {
  const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
  pid_t pid = -1;
  if (::posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return -1;
  return pid;
}
// Waits for the process; its exit status, or -1 when it did not exit.
int Reap(pid_t pid) {
  int status = 0;
  if (pid <= 0 || ::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The prefix of a command run as the user `uid` (its group the same number),
// with a home of its own; empty for the test's own user.
std::string As(int uid, const fs::path& home) {
  if (uid < 0) return "";
  const std::string id = std::to_string(uid);
  return "HOME=" + Quote(home.string()) + " setpriv --reuid=" + id + " --regid=" + id + " --clear-groups";
}
// Two ordinary users: the owner of a shared database directory and another.
constexpr int kOwner = 65534;
constexpr int kOther = 65533;
// Whether the test may run programs as other users; a reason to skip when not.
std::string CannotRunAsOthers() {
  if (::geteuid() != 0) return "runs as an ordinary user, so it cannot start programs as two others";
  if (std::system((As(kOther, "/") + " true > /dev/null 2>&1").c_str()) != 0) return "setpriv cannot change users";
  return "";
}

class OneSeekerPerDatabase : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    database_ = fs::temp_directory_path() / ("seeker-lock-db-" + std::to_string(::getpid()));
    built_ = BuildSmallSample(database_);
    fs::remove(database_ / "DIRDAT.406");
  }
  static void TearDownTestSuite() { fs::remove_all(database_); }

  void SetUp() override {
    if (!built_) FAIL() << "the builder could not build the database of the tests";
  }

  // A fresh directory of the test, removed at the end of the process.
  static fs::path Fresh(const std::string& what) {
    std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(test.begin(), test.end(), '/', '_');
    const fs::path d = fs::temp_directory_path() / ("seeker-lock-" + what + "-" + std::to_string(::getpid()) + "-" + test);
    fs::remove_all(d);
    fs::create_directories(d);
    fs::permissions(d, fs::perms::all);
    RemoveAtExit(d);
    return d;
  }
  static fs::path CopyOfDatabase() {
    const fs::path d = Fresh("c");
    fs::copy(database_, d);
    return d;
  }

  // The shell command of a run in `runDir` on the key script written there.
  static std::string Command(const fs::path& runDir, const std::string& keys, const std::vector<std::string>& args,
                             const std::string& as = "") {
    std::ofstream(runDir / "script.keys", std::ios::binary) << keys;
    std::string cmd = "cd ";
    cmd += Quote(runDir.string());
    cmd += " && ";
    cmd += as;
    cmd += ' ';
    cmd += Quote(SEEKER_BINARY);
    cmd += " --keys script.keys --screen last --dump-dir .";
    for (const auto& a : args) {
      cmd += ' ';
      cmd += Quote(a);
    }
    cmd += " 2> stderr.txt";
    return cmd;
  }

  // A copy of the database shared as a directory of mode `mode` owned by
  // kOwner, its files (the set name file among them) writable by everyone.
  static fs::path SharedCopy(const std::string& what, fs::perms mode) {
    const fs::path d = Fresh(what);
    fs::copy(database_, d);
    std::ofstream(d / "DIRDAT.406", std::ios::binary) << "";
    for (const auto& e : fs::directory_iterator(d)) {
      fs::permissions(e.path(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                    fs::perms::group_write | fs::perms::others_read | fs::perms::others_write);
      if (::chown(e.path().c_str(), kOwner, kOwner) != 0) ADD_FAILURE() << "cannot give " << e.path() << " away";
    }
    if (::chown(d.c_str(), kOwner, kOwner) != 0) ADD_FAILURE() << "cannot give " << d << " away";
    fs::permissions(d, mode);
    return d;
  }

  // Starts a Seeker in `runDir` that makes set 1 (KOSS), prints it to a
  // command that stops it until `runDir`/go exists, holding its database all
  // the while, and then makes set 2 (TOOL); its exit status arrives whole in
  // `runDir`/status. False when it did not reach its printout.
  static bool StartHolding(const fs::path& runDir, const std::vector<std::string>& drives, const std::string& as = "") {
    const std::string printer = "|cat > printed.txt; : > paused; while [ ! -e go ]; do sleep 0.02; done";
    std::vector<std::string> args = drives;
    args.insert(args.end(), {"--printer", printer});
    const std::string keys = kStart + Company("KOSS") + kPrintSet1 + "<F3>" + Company("TOOL") + "<Dump end>";
    const std::string cmd = Command(runDir, keys, args, as);
    if (std::system(("(" + cmd + "; echo $? > status.new; mv status.new status) > /dev/null 2>&1 &").c_str()) != 0)
      return false;
    return WaitForFile(runDir / "paused") && !fs::exists(runDir / "status");
  }

  static fs::path database_;
  static bool built_;
};

fs::path OneSeekerPerDatabase::database_;
bool OneSeekerPerDatabase::built_ = false;

TEST_F(OneSeekerPerDatabase, ASecondSeekerRefusesAndTheFirstKeepsItsSetNames) {
  const fs::path db = CopyOfDatabase();
  const fs::path first = Fresh("first");
  // The first Seeker prints set 1 to a command that stops it until the test
  // says go, holding the database all the while; then it makes set 2 and
  // saves the list.
  const std::string printer = "|cat > printed.txt; : > paused; while [ ! -e go ]; do sleep 0.02; done";
  const std::string keys = kStart + Company("KOSS") + kPrintSet1 + "<F3>" + Company("TOOL") + SaveAs("MINE") +
                           "<Dump end>";
  const std::string cmd = Command(first, keys, {"--drive", "C=" + db.string(), "--printer", printer});
  // Its exit status arrives whole: written beside, then renamed.
  ASSERT_EQ(std::system(("(" + cmd + "; echo $? > status.new; mv status.new status) > /dev/null 2>&1 &").c_str()), 0);
  // Whatever happens below, the first Seeker is let go at the end.
  struct Release {
    fs::path go;
    ~Release() { std::ofstream(go) << ""; }
  } release{first / "go"};
  ASSERT_TRUE(WaitForFile(first / "paused") && !fs::exists(first / "status"))
      << "the first Seeker did not reach its printout:\n" << ReadAll(first / "stderr.txt");

  // The second, on the same database, tries to make a set of its own.
  const auto before = Contents(db);
  const seeker::testing::Run second = RunSeeker("second", kStart + Company("STEEL"), {"--drive", "C=" + db.string()});
  EXPECT_EQ(second.status, 1);
  EXPECT_EQ(second.stderrText, "Seeker: the database in " + db.string() + " is in use by another Seeker\n");
  const auto after = Contents(db);
  for (const auto& [name, bytes] : after) {
    auto it = before.find(name);
    EXPECT_TRUE(it != before.end() && it->second == bytes) << "the second Seeker changed " << name;
  }
  EXPECT_EQ(after.size(), before.size()) << "the second Seeker removed a file of the database";
  std::vector<std::string> written;
  for (const auto& e : fs::directory_iterator(second.dir)) written.push_back(e.path().filename().string());
  std::sort(written.begin(), written.end());
  EXPECT_EQ(written, (std::vector<std::string>{"script.keys", "stderr.txt"}));

  // The first goes on and ends as it would alone.
  EXPECT_FALSE(fs::exists(first / "status")) << "the first Seeker did not wait for its printout";
  std::ofstream(first / "go") << "";
  ASSERT_TRUE(WaitForFile(first / "status")) << "the first Seeker did not end";
  EXPECT_EQ(ReadAll(first / "status"), "0\n") << ReadAll(first / "stderr.txt");
  const Screen end{ReadLines(first / "end.txt"), ReadLines(first / "end.attr")};
  for (size_t i = 0; i < kPanelLines.size(); ++i)
    EXPECT_EQ(end.At(11 + static_cast<int>(i), 2, static_cast<int>(kPanelLines[i].size())), kPanelLines[i])
        << end.Dump();
  const std::vector<std::string> saved = CrLfLines(ReadAll(db / "MINE.STL"));
  ASSERT_EQ(saved.size(), kSavedHead.size() + 9);
  EXPECT_EQ(std::vector<std::string>(saved.begin(), saved.begin() + 9), kSavedHead);
  EXPECT_EQ(ReadAll(db / "DIRDAT.406"), NameRecord("COMPANY NAME: KOSS") + NameRecord("COMPANY NAME: TOOL"));
}

TEST_F(OneSeekerPerDatabase, ASecondSeekerRefusesWhoeverRunsItAndWhateverTheDirectorysMode) {
  if (const std::string why = CannotRunAsOthers(); !why.empty()) GTEST_SKIP() << why;
  // Traverse-only directories: neither user but the owner of a 0711 one can
  // read it, nobody a 0333 one; the files are everyone's.
  const fs::perms traverse = fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec;
  const fs::perms writeTraverse = fs::perms::owner_write | fs::perms::owner_exec | fs::perms::group_write |
                                  fs::perms::group_exec | fs::perms::others_write | fs::perms::others_exec;
  struct Case {
    const char* name;
    fs::perms mode;
    int first, second;
  };
  const Case cases[] = {
      {"0711, the owner first", traverse, kOwner, kOther},
      {"0711, another user both times", traverse, kOther, kOther},
      {"0333, the owner first", writeTraverse, kOwner, kOther},
      {"0333, another user both times", writeTraverse, kOther, kOther},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    const std::string n = std::to_string(i);
    const fs::path db = SharedCopy("shared" + n, c.mode);
    const fs::path first = Fresh("held" + n), second = Fresh("refused" + n);
    struct Release {
      fs::path go;
      ~Release() { std::ofstream(go) << ""; }
    } release{first / "go"};
    ASSERT_TRUE(StartHolding(first, {"--drive", "C=" + db.string(), "--drive", "D=" + first.string()},
                             As(c.first, first)))
        << "the first Seeker did not reach its printout:\n" << ReadAll(first / "stderr.txt");

    const std::string keys = kStart + Company("STEEL") + "<Dump end>";
    const int rc = std::system(
        Command(second, keys, {"--drive", "C=" + db.string(), "--drive", "D=" + second.string()}, As(c.second, second))
            .c_str());
    EXPECT_EQ(WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, 1);
    EXPECT_EQ(ReadAll(second / "stderr.txt"), "Seeker: the database in " + db.string() + " is in use by another Seeker\n");
    EXPECT_FALSE(fs::exists(second / "end.txt")) << "the second Seeker ran its script";

    std::ofstream(first / "go") << "";
    ASSERT_TRUE(WaitForFile(first / "status")) << "the first Seeker did not end";
    EXPECT_EQ(ReadAll(first / "status"), "0\n") << ReadAll(first / "stderr.txt");
    EXPECT_EQ(ReadAll(first / "stderr.txt"), "");
    EXPECT_EQ(ReadAll(db / "DIRDAT.406"), NameRecord("COMPANY NAME: KOSS") + NameRecord("COMPANY NAME: TOOL"));
  }
}

TEST_F(OneSeekerPerDatabase, TwoSeekersWritingNotesOnASharedDirectoryNeverRunAtOnce) {
  if (const std::string why = CannotRunAsOthers(); !why.empty()) GTEST_SKIP() << why;
  constexpr int kRounds = 12;
  constexpr long kRecords = 300;
  const fs::perms traverse = fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec;
  // The eight TOOL companies on display, each given a first note naming its
  // writer, the round and the company, and every other one a second note.
  auto Notes = [](char writer, int round) {
    std::string keys = kStart + Company("TOOL") + "<F6>";
    for (int j = 0; j < 8; ++j) {
      const std::string text = std::string(1, writer) + std::to_string(round) + "-" + std::to_string(j);
      keys += "<Alt-U>" + text + "<Enter>" + (j % 2 ? "2ND " + text : "") + "<Enter><Right>";
    }
    return keys;
  };
  auto Texts = [](char writer, int round) {
    std::set<std::string> texts;
    for (int j = 0; j < 8; ++j) texts.insert(std::string(1, writer) + std::to_string(round) + "-" + std::to_string(j));
    return texts;
  };
  struct Case {
    const char* name;
    int a, b;
  };
  for (const Case c : {Case{"the owner and another user", kOwner, kOther}, Case{"another user twice", kOther, kOther}}) {
    SCOPED_TRACE(c.name);
    int refused = 0;
    for (int round = 0; round < kRounds; ++round) {
      SCOPED_TRACE("round " + std::to_string(round));
      const std::string n = std::to_string(c.a) + "-" + std::to_string(round);
      const fs::path db = SharedCopy("notes" + n, traverse);
      const fs::path runA = Fresh("notes-a" + n), runB = Fresh("notes-b" + n);
      auto Start = [&](const fs::path& run, char writer, int uid) {
        return Spawn(Command(run, Notes(writer, round), {"--drive", "C=" + db.string(), "--drive", "D=" + run.string()},
                             As(uid, run)));
      };
      const pid_t a = Start(runA, 'A', c.a);
      const pid_t b = Start(runB, 'B', c.b);
      const int statusA = Reap(a), statusB = Reap(b);
      const std::string inUse = "Seeker: the database in " + db.string() + " is in use by another Seeker\n";
      for (const auto& [status, run] : {std::pair{statusA, runA}, std::pair{statusB, runB}}) {
        EXPECT_TRUE(status == 0 || status == 1) << status;
        EXPECT_EQ(ReadAll(run / "stderr.txt"), status == 1 ? inUse : "");
      }
      EXPECT_FALSE(statusA == 1 && statusB == 1) << "both Seekers refused";
      refused += (statusA == 1) + (statusB == 1);

      const NoteFilePaths paths{db / "DIRDAT.UN1", db / "DIRDAT.UN2", db / "DIRDAT.UBM", db / "DIRDAT.ULK"};
      EXPECT_EQ(NoteFileProblems(paths, kRecords), std::vector<std::string>{});
      // The first notes linked now: all eight of the one Seeker that wrote
      // last, none of the other's.
      const std::string text1 = ReadAll(paths.text1), link = ReadAll(paths.link);
      std::set<std::string> linked;
      for (size_t at = 0; at + 1 < link.size(); at += 4) {
        const size_t t = static_cast<uint8_t>(link[at]) | (static_cast<uint8_t>(link[at + 1]) << 8);
        if (t < 2 || t * 30 > text1.size()) continue;
        std::string text = text1.substr((t - 1) * 30, 30);
        text.erase(text.find_last_not_of(std::string(" \0", 2)) + 1);
        linked.insert(text);
      }
      const bool byA = statusA == 0 && linked == Texts('A', round);
      const bool byB = statusB == 0 && linked == Texts('B', round);
      EXPECT_TRUE(byA || byB) << "notes linked: " << ::testing::PrintToString(linked);
    }
    // Started together, the two mostly meet: the lock must have turned one away.
    EXPECT_GT(refused, 0);
  }
}

// Rebuilds the database with `seeker-build --out` while a Seeker starts on
// it, race after race, the Seeker started at a random moment of the build.
// The Seeker makes a set and saves the set list in the database directory,
// so the saved list shows which database it ran on. Each race ends in one of
// three ways: the Seeker refuses and the new database is in place; the
// Seeker runs on the old one, saves its list there, and the build is
// refused; or the Seeker runs on the new one and its list is there. A
// Seeker that ran on the old tree while the build replaced it leaves a list
// that belongs to neither, or none at all.
TEST_F(OneSeekerPerDatabase, ABuildRacingAStartingSeekerNeverLeavesItOnADeletedTree) {
  constexpr int kRaces = 200;
  constexpr uint32_t kSeed = 20270103;
  const fs::path parent = Fresh("race");
  const fs::path target = parent / "DB";
  const fs::path runDir = Fresh("race-run");
  const std::string keys = kStart + Company("TOOL") + SaveAs("MINE");
  std::ofstream(runDir / "script.keys", std::ios::binary) << keys;
  const std::string seeker = "cd " + Quote(runDir.string()) + " && " + Quote(SEEKER_BINARY) +
                             " --keys script.keys --drive " + Quote("C=" + target.string()) + " --drive " +
                             Quote("D=" + runDir.string()) + " --screen last > /dev/null 2> seeker.err";
  const std::string build = Quote(SEEKER_BUILDER) + " --sample 40 --seed 2 --out " + Quote(target.string()) +
                            " > /dev/null 2> " + Quote((runDir / "build.err").string());
  auto Fill = [&] {
    fs::remove_all(target);
    fs::copy(database_, target);
  };

  // The database that comes in, and the list a Seeker alone saves on each.
  ASSERT_EQ(Reap(Spawn(build)), 0) << ReadAll(runDir / "build.err");
  const std::string newDictionary = ReadAll(target / "DIRDAT.WJP");
  ASSERT_EQ(Reap(Spawn(seeker)), 0) << ReadAll(runDir / "seeker.err");
  const std::string newList = ReadAll(target / "MINE.STL");
  Fill();
  const std::string oldDictionary = ReadAll(target / "DIRDAT.WJP");
  ASSERT_EQ(Reap(Spawn(seeker)), 0) << ReadAll(runDir / "seeker.err");
  const std::string oldList = ReadAll(target / "MINE.STL");
  ASSERT_NE(oldDictionary, newDictionary);
  ASSERT_FALSE(oldList.empty());
  ASSERT_NE(oldList, newList);

  // How long a build takes, so that the Seeker starts anywhere within it.
  Fill();
  const auto before = std::chrono::steady_clock::now();
  ASSERT_EQ(Reap(Spawn(build)), 0) << ReadAll(runDir / "build.err");
  const auto span = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - before);
  std::mt19937 random(kSeed);
  std::uniform_int_distribution<long> delay(0, span.count() * 3 / 2);

  const std::string inUse = "Seeker: the database in " + target.string() + " is in use by another Seeker\n";
  int outcomes[3] = {0, 0, 0};
  for (int race = 0; race < kRaces; ++race) {
    Fill();
    fs::remove(runDir / "last");
    const long wait = delay(random);
    SCOPED_TRACE("seed " + std::to_string(kSeed) + ", race " + std::to_string(race) + ", Seeker started after " +
                 std::to_string(wait) + " us");
    const pid_t builder = Spawn(build);
    std::this_thread::sleep_for(std::chrono::microseconds(wait));
    const int seekerStatus = Reap(Spawn(seeker));
    const int builderStatus = Reap(builder);
    const std::string dictionary = ReadAll(target / "DIRDAT.WJP");
    const bool listThere = fs::exists(target / "MINE.STL");
    const std::string list = ReadAll(target / "MINE.STL");
    const std::string seekerErr = ReadAll(runDir / "seeker.err"), builderErr = ReadAll(runDir / "build.err");
    const bool refused = seekerStatus == 1 && seekerErr == inUse;
    // A Seeker that ran saved its set list and says where when it ends.
    const std::string wrote = "seeker: wrote " + (target / "MINE.STL").string() + "\n";
    const bool onOld = seekerStatus == 0 && seekerErr == wrote && builderStatus == 1 && dictionary == oldDictionary &&
                       list == oldList;
    const bool onNew = seekerStatus == 0 && seekerErr == wrote && builderStatus == 0 && dictionary == newDictionary &&
                       list == newList;
    if (refused) {
      EXPECT_EQ(builderStatus, 0) << builderErr;
      EXPECT_EQ(dictionary, newDictionary);
      EXPECT_FALSE(listThere);
    }
    ASSERT_TRUE(refused || onOld || onNew)
        << "Seeker " << seekerStatus << ": " << seekerErr << "builder " << builderStatus << ": " << builderErr
        << "database " << (dictionary == oldDictionary ? "old" : dictionary == newDictionary ? "new" : "neither")
        << ", list " << (!listThere ? "missing" : list == oldList ? "of the old" : list == newList ? "of the new" : "of neither")
        << "; the Seeker's last screen:\n" << ReadAll(runDir / "last");
    ++outcomes[refused ? 0 : onOld ? 1 : 2];
    // Nothing of either build is left beside the database.
    std::vector<std::string> beside;
    for (const auto& e : fs::directory_iterator(parent)) beside.push_back(e.path().filename().string());
    EXPECT_EQ(beside, std::vector<std::string>{"DB"});
  }
  // The moments spread over the whole build: the Seeker met it both before
  // and after the exchange.
  EXPECT_GT(outcomes[1], 0);
  EXPECT_GT(outcomes[2], 0);
  std::cout << "races: " << outcomes[0] << " refused, " << outcomes[1] << " on the old database, " << outcomes[2]
            << " on the new one\n";
}

TEST_F(OneSeekerPerDatabase, ABuildThatCannotLockTheDatabaseSaysSoAndGoesOn) {
  if (const std::string why = CannotRunAsOthers(); !why.empty()) GTEST_SKIP() << why;
  // An earlier database whose dictionary only its owner may open: another
  // user's build cannot take the lock, says so, and then finds that it
  // cannot read the dictionary either, so the directory is kept.
  const fs::path db = SharedCopy("unlockable", fs::perms::all);
  fs::permissions(db / "DIRDAT.WJP", fs::perms::owner_read | fs::perms::owner_write);
  const fs::path run = Fresh("unlockable-run");
  const std::string cmd = "cd " + Quote(run.string()) + " && " + As(kOther, run) + " " + Quote(SEEKER_BUILDER) +
                          " --sample 40 --seed 2 --out " + Quote(db.string()) + " > /dev/null 2> stderr.txt";
  const auto before = Contents(db);
  const int rc = std::system(cmd.c_str());
  EXPECT_EQ(WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, 1);
  std::vector<std::string> lines;
  std::istringstream err(ReadAll(run / "stderr.txt"));
  for (std::string line; std::getline(err, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 2u) << ReadAll(run / "stderr.txt");
  EXPECT_EQ(lines[0], "seeker-build: --out " + db.string() + ": its database could not be locked (" +
                          std::strerror(EACCES) + "), so a running Seeker is not kept from it; building on");
  EXPECT_NE(lines[1].find("cannot be read as a Seeker dictionary, so the directory is kept"), std::string::npos)
      << lines[1];
  EXPECT_TRUE(Contents(db) == before);
}

TEST_F(OneSeekerPerDatabase, ASetNameFileThatCannotBeWrittenIsToldOnceAndTheNamesStayRight) {
  // The program runs as an ordinary user, so that file modes hold for it.
  std::string as;
  if (::geteuid() == 0) {
    as = "setpriv --reuid=65534 --regid=65534 --clear-groups";
    if (std::system((as + " true > /dev/null 2>&1").c_str()) != 0) GTEST_SKIP() << "cannot run as an ordinary user";
  }
  const std::vector<std::string> told = {
      "The set names cannot be stored in the database directory:",
      "its set name file cannot be written (disk full or write-protected).",
      "Your set names are kept for this session.",
  };
  const std::string earlier = NameRecord("NAME FROM AN EARLIER RUN") + NameRecord("ANOTHER EARLIER NAME");
  struct Case {
    const char* name;
    bool fileThere;  // a read-only set name file from an earlier run; else none, in a read-only directory
  };
  for (const Case c : {Case{"read-only file", true}, Case{"read-only directory", false}}) {
    SCOPED_TRACE(c.name);
    const fs::path db = CopyOfDatabase();
    const fs::path driveA = Fresh(c.fileThere ? "a-file" : "a-dir");
    const fs::path run = Fresh(c.fileThere ? "run-file" : "run-dir");
    const fs::perms readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    if (c.fileThere) {
      std::ofstream(db / "DIRDAT.406", std::ios::binary) << earlier;
      fs::permissions(db / "DIRDAT.406", readOnly);
    } else {
      fs::permissions(db, readOnly | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec);
    }
    const std::string keys = kStart + Company("KOSS") + "<Dump told>x" + "<F3>" + Company("TOOL") + "<Dump second>" +
                             SaveAs("A:MINE") + "<Dump end>";
    const int rc = std::system(Command(run, keys, {"--drive", "C=" + db.string(), "--drive", "A=" + driveA.string()}, as).c_str());
    fs::permissions(db, fs::perms::owner_all);
    EXPECT_EQ(WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, 0) << ReadAll(run / "stderr.txt");
    const Screen first{ReadLines(run / "told.txt"), ReadLines(run / "told.attr")};
    const Screen second{ReadLines(run / "second.txt"), ReadLines(run / "second.attr")};
    const Screen end{ReadLines(run / "end.txt"), ReadLines(run / "end.attr")};
    for (const std::string& line : told) {
      EXPECT_NE(first.Dump().find(line), std::string::npos) << first.Dump();
      EXPECT_EQ(second.Dump().find(line), std::string::npos) << "told twice:\n" << second.Dump();
    }
    for (size_t i = 0; i < kPanelLines.size(); ++i)
      EXPECT_EQ(end.At(11 + static_cast<int>(i), 2, static_cast<int>(kPanelLines[i].size())), kPanelLines[i])
          << end.Dump();
    const std::vector<std::string> saved = CrLfLines(ReadAll(driveA / "MINE.STL"));
    ASSERT_EQ(saved.size(), kSavedHead.size() + 9);
    EXPECT_EQ(std::vector<std::string>(saved.begin(), saved.begin() + 9), kSavedHead);
    if (c.fileThere) {
      EXPECT_EQ(ReadAll(db / "DIRDAT.406"), earlier);
    } else {
      EXPECT_FALSE(fs::exists(db / "DIRDAT.406"));
    }
  }
}

}  // namespace
}  // namespace seeker::testing

#endif  // SEEKER_BUILDER
