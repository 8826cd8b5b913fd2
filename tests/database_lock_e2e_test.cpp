// One Seeker per database, in the real program: a second Seeker on a
// database that a first one holds ends at once with a message and writes
// nothing, while the first goes on with its own set names; and a set name
// file that cannot be written is told once, the names staying right on the
// panel and in a saved set list.
#ifdef SEEKER_BUILDER

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/run_seeker.h"

namespace seeker::testing {
namespace {

namespace fs = std::filesystem;

// The first screen and the two title screens; the field menu is then open.
const std::string kStart = "<Enter><Idle 2><Enter><Enter>";
// Item n of the open list (the field menu, the Sets menu, ...).
std::string Item(int n) {
  std::string keys = "<Home>";
  for (int i = 1; i < n; ++i) keys += "<Down>";
  return keys + "<Enter>";
}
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

class OneSeekerPerDatabase : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    database_ = fs::temp_directory_path() / ("seeker-lock-db-" + std::to_string(::getpid()));
    fs::remove_all(database_);
    const std::string cmd = Quote(SEEKER_BUILDER) + " --sample 300 --seed 1 --out " + Quote(database_.string()) +
                            " > /dev/null 2>&1";
    built_ = std::system(cmd.c_str()) == 0 && fs::exists(database_ / "DIRDAT.WJP");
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
