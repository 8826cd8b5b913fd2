// Keys at the questions of an output run and the pace of a printout, in the
// real program: a function key at the start record question, the jump
// question or either line of the note editor leaves output for its own menu
// whichever menu the run came from, while F1, F10 and F8 leave the question
// standing; a printout at speed 9 never waits for the clock, and the speed
// keys still slow it down and pause it.
#ifdef SEEKER_BUILDER

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/command_output.h"
#include "tests/run_seeker.h"

namespace seeker::testing {
namespace {

namespace fs = std::filesystem;

const std::string kStart = "<Enter><Idle 2><Enter><Enter>";

// TOOL names eight companies of the test database: set 1, and the Sets menu
// is open after it.
const std::string kToolSet = kStart + Item(2) + "TOOL<Enter>";

// The questions, each reached from the Sets menu: "Print a Set" of set 1 as
// cards in the stored order, and "Display a Set" of set 1 as cards, moved on
// to record 2.
const std::string kStartRecordQuestion = kToolSet + Item(5) + "1<Enter><Enter>" + Item(2);
const std::string kCardsAtRecord2 = kToolSet + Item(4) + "1<Enter><Enter>" + Item(2) + "<Right>";
// The same display started with F6 from the field menu (its format is the
// settings' profile).
const std::string kF6AtRecord2 = kToolSet + "<F3><F6><Right>";

const std::string kStartText = "Begin printing with what record number?";
const std::string kJumpText = "Jump to what record number?";
const std::string kNameText = "INPUT \"NAME\" FIELD ENTRY (30 CHAR MAX)";
const std::string kDataText = "INPUT \"DATA\" FIELD ENTRY (40 CHAR MAX)";

struct Question {
  const char* name;
  std::string keys;  // up to the question
  std::string text;  // what shows while it is asked
};

std::vector<Question> Questions(const std::string& viewer) {
  return {{"start record", kStartRecordQuestion, kStartText},
          {"jump", viewer + "<Alt-J>", kJumpText},
          {"note name", viewer + "<Alt-U>", kNameText},
          {"note data", viewer + "<Alt-U><Enter>", kDataText}};
}

std::string Header(const Screen& s) {
  std::string h = s.At(5, 2, 30);
  return h.substr(0, h.find("  "));
}

int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class OutputKeys : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    database_ = fs::temp_directory_path() / ("seeker-output-keys-db-" + std::to_string(::getpid()));
    built_ = BuildSmallSample(database_);
  }
  static void TearDownTestSuite() { fs::remove_all(database_); }
  void SetUp() override {
    if (!built_) FAIL() << "the builder could not build the sample database";
  }

  // Runs the keys on a fresh copy of the database as drive C:, with the
  // printer port writing to printer.txt in the run's directory.
  testing::Run Program(const std::string& keys, const std::string& tag = "") {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name() + tag;
    const fs::path drive = fs::temp_directory_path() / ("seeker-output-keys-c-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(drive);
    fs::copy(database_, drive);
    RemoveAtExit(drive);
    testing::Run run = RunSeeker("output-keys-" + name, keys,
                                 {"--drive", "C=" + drive.string(), "--dump-dir", ".", "--printer", "printer.txt"});
    EXPECT_EQ(run.status, 0) << run.stderrText;
    return run;
  }

  static inline fs::path database_;
  static inline bool built_ = false;
};

// What each function key leaves for, told by its screen. F6 starts the
// settings' output again, on the screen from the set's first record.
struct Leaving {
  const char* key;
  const char* shows;
};
const std::vector<Leaving> kLeaving = {{"<F2>", "Output Device:"},
                                       {"<F3>", "SIC MAJOR GROUP"},
                                       {"<F4>", "Free Term Entry For:"},
                                       {"<F5>", "Change Output Set"},
                                       {"<F6>", " RECORD #1 OF 8"}};

TEST_F(OutputKeys, AFunctionKeyAtAQuestionOfARunFromTheSetsMenuLeavesForItsMenu) {
  int n = 0;
  for (const Question& q : Questions(kCardsAtRecord2)) {
    for (const Leaving& l : kLeaving) {
      const std::string what = std::string(q.name) + " " + l.key;
      const testing::Run run = Program(q.keys + "<Dump asked>" + l.key + "<Dump left>", std::to_string(n++));
      ASSERT_TRUE(Shows(run.screen("asked"), q.text)) << what << "\n" << run.screen("asked").Dump();
      const Screen left = run.screen("left");
      EXPECT_TRUE(Shows(left, l.shows)) << what << "\n" << left.Dump();
      EXPECT_FALSE(Shows(left, q.text)) << what;
      EXPECT_FALSE(Shows(left, "ALIGN PRINTHEAD")) << what;
      // Nothing reached the printer.
      EXPECT_FALSE(fs::exists(run.dir / "printer.txt")) << what;
    }
  }
}

TEST_F(OutputKeys, AFunctionKeyAtAQuestionOfARunStartedWithF6LeavesForItsMenu) {
  // F6 is the menu the run came from.
  int n = 0;
  for (const Question& q : Questions(kF6AtRecord2)) {
    if (q.text == kStartText) continue;  // F6 asks no start record
    for (const Leaving& l : {kLeaving[1], kLeaving[3], kLeaving[4]}) {
      const std::string what = std::string(q.name) + " " + l.key;
      const testing::Run run = Program(q.keys + "<Dump asked>" + l.key + "<Dump left>", std::to_string(n++));
      ASSERT_TRUE(Shows(run.screen("asked"), q.text)) << what << "\n" << run.screen("asked").Dump();
      const Screen left = run.screen("left");
      EXPECT_TRUE(Shows(left, l.shows)) << what << "\n" << left.Dump();
      EXPECT_FALSE(Shows(left, q.text)) << what;
    }
  }
}

TEST_F(OutputKeys, HelpTheExitQuestionAndTheGroupKeysLeaveTheQuestionStanding) {
  // After F1 and Escape, F10 and N, or F8, the question is still asked, and
  // an answer to it then acts: Enter starts the printout at its alignment
  // prompt, 3 jumps to record 3, a typed name leads to the second note, a
  // typed text ends the editor and shows on the record.
  struct Answer {
    std::string keys;
    std::string shows;
  };
  const std::vector<Answer> answers = {{"<Enter>", "ALIGN PRINTHEAD WITH THE FIRST LINE YOU WANT PRINTED TO..."},
                                       {"3<Enter>", " RECORD #3 OF 8"},
                                       {"Ann<Enter>", kDataText},
                                       {"Sent samples<Enter>", "Sent samples"}};
  struct Standing {
    const char* keys;
    const char* between;  // what shows after the first key
  };
  const std::vector<Standing> standing = {{"<F1><Dump between><Esc>", "ESC to exit"},
                                          {"<F10><Dump between>N", "Are you sure you want to exit? (Y/N)"},
                                          {"<F8><Dump between>", ""}};
  const std::vector<Question> questions = Questions(kCardsAtRecord2);
  int n = 0;
  for (size_t i = 0; i < questions.size(); ++i) {
    const Question& q = questions[i];
    for (const Standing& s : standing) {
      const std::string what = std::string(q.name) + " " + s.keys;
      const testing::Run run =
          Program(q.keys + s.keys + "<Dump back>" + answers[i].keys + "<Dump answered>", std::to_string(n++));
      EXPECT_TRUE(Shows(run.screen("between"), s.between)) << what << "\n" << run.screen("between").Dump();
      EXPECT_TRUE(Shows(run.screen("back"), q.text)) << what << "\n" << run.screen("back").Dump();
      EXPECT_TRUE(Shows(run.screen("answered"), answers[i].shows)) << what << "\n" << run.screen("answered").Dump();
    }
  }
}

// ---- The pace of a printout ----

// "Print a Set" of set 1 (TOOL, eight companies) in the stored order as
// consecutive profiles or as labels (their options' first row begins the
// printout), from the first record, past the alignment prompt.
const std::string kPrintProfiles = kToolSet + Item(5) + "1<Enter><Enter>" + Item(3) + Item(1) + "<Enter>x";
const std::string kPrintLabels = kToolSet + Item(5) + "1<Enter><Enter>" + Item(1) + Item(1) + "<Enter>x";

TEST_F(OutputKeys, AtSpeedNineAPrintoutNeedsNoClockTick) {
  // The script ends with the alignment prompt's key: no key and no idle
  // wait is left to answer a wait, so the clock of a wait never moves. The
  // whole printout is there all the same: each record header once.
  const testing::Run run = Program(kPrintProfiles);
  const std::string printed = ReadBytes(run.dir / "printer.txt");
  for (int k = 1; k <= 8; ++k)
    EXPECT_EQ(Count(printed, " RECORD #" + std::to_string(k) + " OF 8 ."), 1) << k;
}

TEST_F(OutputKeys, TheSpeedKeysSlowAndPauseAPrintout) {
  // Speed 1 waits 8 seconds, 145.6 ticks, for a profile and 16 seconds,
  // 291.2 ticks, for a label: the record moves on at the 146th (292nd) tick.
  struct Case {
    const char* what;
    std::string keys;
    int ticks;  // the last tick still on record 1
  };
  const std::vector<Case> cases = {{"profiles", kPrintProfiles, 145}, {"labels", kPrintLabels, 291}};
  int n = 0;
  for (const Case& c : cases) {
    const testing::Run run = Program(c.keys + "<Busy>1<Idle " + std::to_string(c.ticks) + "><Dump waiting><Idle 1>" +
                                         "<Dump moved><Idle " + std::to_string(c.ticks) + "><Dump waiting2>",
                                     std::to_string(n++));
    EXPECT_EQ(Header(run.screen("waiting")), " RECORD #1 OF 8") << c.what << "\n" << run.screen("waiting").Dump();
    EXPECT_EQ(Header(run.screen("moved")), " RECORD #2 OF 8") << c.what;
    EXPECT_EQ(Header(run.screen("waiting2")), " RECORD #2 OF 8") << c.what;
  }
  // "0" pauses the printout between records however long nothing is typed;
  // "9" then runs it to its end.
  const testing::Run paused = Program(kPrintProfiles + "<Busy>0<Idle 2000><Dump paused>9<Dump after>", "paused");
  EXPECT_EQ(Header(paused.screen("paused")), " RECORD #1 OF 8") << paused.screen("paused").Dump();
  EXPECT_TRUE(Shows(paused.screen("after"), "Change Output Set")) << paused.screen("after").Dump();
  const std::string printed = ReadBytes(paused.dir / "printer.txt");
  EXPECT_EQ(Count(printed, " OF 8 ."), 8);
}

}  // namespace
}  // namespace seeker::testing

#endif  // SEEKER_BUILDER
