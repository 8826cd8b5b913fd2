// Output in the real program: F6 and the Sets menu's display dialog with
// their refusals and questions, the viewer's pacing, record keys, jumps,
// notes and leaving, on a small database built once.
#ifdef SEEKER_BUILDER

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/run_seeker.h"

namespace seeker::testing {
namespace {

namespace fs = std::filesystem;

// The first screen and the two title screens; the field menu is then open.
const std::string kStart = "<Enter><Idle 2><Enter><Enter>";

std::string Repeat(const std::string& key, int n) {
  std::string keys;
  for (int i = 0; i < n; ++i) keys += key;
  return keys;
}
// Item n of the open list (the field menu, the Sets menu, ...).
std::string Item(int n) { return "<Home>" + Repeat("<Down>", n - 1) + "<Enter>"; }
// A company name search from the field menu; the Sets menu follows. In the
// database of the tests KOSS names one company, STEEL three and TOOL eight.
std::string Company(const std::string& word) { return Item(2) + word + "<Enter>"; }
// The Sets menu's "Display a Set" for set k.
std::string DisplaySet(int k) { return Item(4) + std::to_string(k) + "<Enter>"; }

// The record header's left part: " RECORD #n OF m".
std::string Header(const Screen& s) {
  std::string h = s.At(5, 2, 30);
  return h.substr(0, h.find("  "));
}
bool Shows(const Screen& s, const std::string& text) { return s.Dump().find(text) != std::string::npos; }

class OutputProgram : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    database_ = fs::temp_directory_path() / ("seeker-output-db-" + std::to_string(::getpid()));
    fs::remove_all(database_);
    const std::string cmd = Quote(SEEKER_BUILDER) + " --sample 300 --seed 1 --out " + Quote(database_.string()) +
                            " > /dev/null 2>&1";
    built_ = std::system(cmd.c_str()) == 0 && fs::exists(database_ / "DIRDAT.WJP");
  }
  static void TearDownTestSuite() { fs::remove_all(database_); }

  void SetUp() override {
    if (!built_) FAIL() << "the builder could not build the sample database";
  }

  // Runs the keys on a fresh copy of the database as drive C:.
  testing::Run Program(const std::string& keys, std::vector<std::string> more = {}) {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    const fs::path drive = fs::temp_directory_path() / ("seeker-output-c-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(drive);
    fs::copy(database_, drive);
    RemoveAtExit(drive);
    std::vector<std::string> args = {"--drive", "C=" + drive.string(), "--dump-dir", "."};
    args.insert(args.end(), more.begin(), more.end());
    testing::Run run = RunSeeker("output-" + name, keys, args);
    EXPECT_EQ(run.status, 0) << run.stderrText;
    return run;
  }

  static inline fs::path database_;
  static inline bool built_ = false;
};

TEST_F(OutputProgram, F6WithoutAnOutputSetIsRefusedAndReturnsToItsMenu) {
  const testing::Run run = Program(kStart + "<F6><Dump box>x<Dump back>");
  const Screen box = run.screen("box");
  EXPECT_TRUE(Shows(box, "You need to select an OUTPUT SET")) << box.Dump();
  EXPECT_TRUE(Shows(box, "before you can ouput with the F6 key."));
  EXPECT_TRUE(Shows(box, "PRESS ANY KEY TO CONTINUE"));
  const Screen back = run.screen("back");
  EXPECT_FALSE(Shows(back, "OUTPUT SET\n"));
  EXPECT_TRUE(Shows(back, "COMPANY NAME")) << back.Dump();  // the field menu again
}

TEST_F(OutputProgram, F6RefusesADeletedOutputSetAndAFunctionKeyLeavesForItsMenu) {
  // Set 1 is chosen as the output set and then deleted.
  const testing::Run run = Program(kStart + Company("KOSS") + Item(1) + "1<Enter>" + Item(8) + "1<Enter>" +
                          "<F6><Dump box><F2><Dump options>");
  EXPECT_TRUE(Shows(run.screen("box"), "You need to select an OUTPUT SET")) << run.screen("box").Dump();
  EXPECT_TRUE(Shows(run.screen("options"), "Post Search:")) << run.screen("options").Dump();
}

TEST_F(OutputProgram, F6ShowsTheOutputSetAndEscapeReturnsToTheMenuItCameFrom) {
  const testing::Run run = Program(kStart + Company("TOOL") + "<F6><Dump first><Right><Dump second><Esc><Dump sets>");
  const Screen first = run.screen("first");
  EXPECT_EQ(Header(first), " RECORD #1 OF 8") << first.Dump();
  EXPECT_EQ(first.At(3, 1, 80).find("Set 1: COMPANY NAME: TOOL"), 28u);  // centred in 80 columns
  EXPECT_EQ(first.At(1, 1, 80).find("SAMPLE DATA") != std::string::npos, true);  // the data notice
  EXPECT_EQ(Header(run.screen("second")), " RECORD #2 OF 8");
  EXPECT_TRUE(Shows(run.screen("sets"), "Change Output Set")) << run.screen("sets").Dump();
}

TEST_F(OutputProgram, RecordKeysMoveThroughTheSetAndStopAtItsEnds) {
  const testing::Run run = Program(kStart + Company("TOOL") + "<F6><Left><Dump left><Ctrl-End><Dump last><Right><Dump right>" +
                          "<Left><Dump back><Ctrl-Home><Dump home><Ctrl-PgDn><Dump next><Ctrl-PgUp><Dump prev>");
  EXPECT_EQ(Header(run.screen("left")), " RECORD #1 OF 8");
  EXPECT_EQ(Header(run.screen("last")), " RECORD #8 OF 8");
  EXPECT_EQ(Header(run.screen("right")), " RECORD #8 OF 8");
  EXPECT_EQ(Header(run.screen("back")), " RECORD #7 OF 8");
  EXPECT_EQ(Header(run.screen("home")), " RECORD #1 OF 8");
  EXPECT_EQ(Header(run.screen("next")), " RECORD #2 OF 8");
  EXPECT_EQ(Header(run.screen("prev")), " RECORD #1 OF 8");
}

TEST_F(OutputProgram, SpeedNineRunsThroughTheSetAndStaysPausedOnTheLast) {
  // "9" advances at once, then every tick; the end of the set pauses.
  const testing::Run run = Program(kStart + Company("STEEL") + "<F6>9<Dump two><Idle 1><Dump three><Idle 200><Dump later>");
  EXPECT_EQ(Header(run.screen("two")), " RECORD #2 OF 3");
  EXPECT_EQ(Header(run.screen("three")), " RECORD #3 OF 3");
  EXPECT_EQ(Header(run.screen("later")), " RECORD #3 OF 3");
}

TEST_F(OutputProgram, PauseAndTheFourSecondsOfSpeedFiveCountedFromTheKey) {
  // Speed 5 waits 4 seconds, 72.8 ticks: the 73rd tick after the "5" moves on.
  const testing::Run run = Program(kStart + Company("TOOL") +
                          "<F6>0<Idle 300><Dump paused>5<Idle 72><Dump waiting><Idle 1><Dump moved>");
  EXPECT_EQ(Header(run.screen("paused")), " RECORD #1 OF 8");
  EXPECT_EQ(Header(run.screen("waiting")), " RECORD #1 OF 8");
  EXPECT_EQ(Header(run.screen("moved")), " RECORD #2 OF 8");
}

TEST_F(OutputProgram, AOneRecordSetStaysOnItsRecord) {
  const testing::Run run = Program(kStart + Company("KOSS") + "<F6><Idle 200><Dump after><Right><Dump right>");
  EXPECT_EQ(Header(run.screen("after")), " RECORD #1 OF 1");
  EXPECT_EQ(Header(run.screen("right")), " RECORD #1 OF 1");
}

TEST_F(OutputProgram, JumpsOutsideTheSetAreAskedAgain) {
  const testing::Run run = Program(kStart + Company("TOOL") +
                          "<F6><Alt-J><Dump ask>0<Enter><Dump zero>9<Enter><Dump nine>8<Enter><Dump eight>" +
                          "<Alt-J>3<Enter><Dump three><Alt-J><Esc><Dump kept>");
  EXPECT_TRUE(Shows(run.screen("ask"), "Jump to what record number?"));
  EXPECT_TRUE(Shows(run.screen("zero"), "Jump to what record number?"));
  EXPECT_TRUE(Shows(run.screen("nine"), "Jump to what record number?"));
  EXPECT_EQ(Header(run.screen("eight")), " RECORD #8 OF 8") << run.screen("eight").Dump();
  EXPECT_FALSE(Shows(run.screen("eight"), "Jump to what record number?"));
  EXPECT_EQ(Header(run.screen("three")), " RECORD #3 OF 8");
  EXPECT_EQ(Header(run.screen("kept")), " RECORD #3 OF 8");
  EXPECT_FALSE(Shows(run.screen("kept"), "Jump to what record number?"));
}

TEST_F(OutputProgram, DialogsOverTheDisplayLeaveTheSetListAlone) {
  // Eleven sets make a second set list page; Ctrl-PgUp in the action menu
  // or the jump box must not draw the set panel over the record.
  std::string keys = kStart;
  for (int i = 0; i < 11; ++i) keys += Company("TOOL") + "<F3>";
  const testing::Run run = Program(keys + "<F6><Enter><Ctrl-PgUp><Dump menu><Esc><Alt-J><Ctrl-PgUp><Dump jump>");
  for (const char* name : {"menu", "jump"}) {
    const Screen s = run.screen(name);
    EXPECT_EQ(Header(s), " RECORD #1 OF 8") << name;
    EXPECT_FALSE(Shows(s, "(Page 1 of 2)")) << s.Dump();
    EXPECT_FALSE(Shows(s, "  7      8   COMPANY NAME: TOOL")) << s.Dump();
  }
}

TEST_F(OutputProgram, TheActionMenuActsAsItsAltKeys) {
  const testing::Run run = Program(kStart + Company("TOOL") + "<F6><Enter><Dump menu><Esc><Dump closed>" +
                          "<Enter><End><Enter><Dump jump>5<Enter><Dump five>");
  const Screen menu = run.screen("menu");
  EXPECT_TRUE(Shows(menu, "Add User Input to Current Record (press Alt-U during display)")) << menu.Dump();
  EXPECT_TRUE(Shows(menu, "Jump To a Specific Record        (press Alt-J during display)"));
  EXPECT_FALSE(Shows(run.screen("closed"), "Alt-U"));
  EXPECT_TRUE(Shows(run.screen("jump"), "Jump to what record number?"));
  EXPECT_EQ(Header(run.screen("five")), " RECORD #5 OF 8");
}

TEST_F(OutputProgram, DisplayASetAsksTheQuestionsAndEscapeBacksUpThroughThem) {
  // Set 2 of 8 records: set, order, format; Escape from the format goes to
  // the order, from the order to the set, from the set to the Sets menu.
  const testing::Run run = Program(kStart + Company("KOSS") + "<F3>" + Company("TOOL") + Item(4) + "<Dump set>" +
                          "0<Enter>9<Enter><Dump refused>2<Enter><Dump order><Enter><Dump format><Esc><Dump order2>" +
                          "<Esc><Dump set2><Esc><Dump sets>" + DisplaySet(1) + "<Dump format1>");
  EXPECT_TRUE(Shows(run.screen("set"), "Enter the number")) << run.screen("set").Dump();
  EXPECT_TRUE(Shows(run.screen("set"), "of the set to be"));
  EXPECT_TRUE(Shows(run.screen("refused"), "Enter the number"));
  EXPECT_TRUE(Shows(run.screen("order"), "Display by Zip Code")) << run.screen("order").Dump();
  EXPECT_TRUE(Shows(run.screen("order"), "Display by Number of Employees"));
  EXPECT_TRUE(Shows(run.screen("format"), "Complete Company Profile")) << run.screen("format").Dump();
  EXPECT_TRUE(Shows(run.screen("order2"), "Display by Zip Code"));
  EXPECT_TRUE(Shows(run.screen("set2"), "Enter the number"));
  const Screen sets = run.screen("sets");
  EXPECT_TRUE(Shows(sets, "Change Output Set"));
  EXPECT_FALSE(Shows(sets, "Enter the number"));
  // A set of one record skips the order question.
  EXPECT_TRUE(Shows(run.screen("format1"), "Target Market Card")) << run.screen("format1").Dump();
  EXPECT_FALSE(Shows(run.screen("format1"), "Display by"));
}

// The questions of the Sets menu's output dialogs, each known by a text of
// its own box; "menu" is the Sets menu with no question open.
struct Question {
  const char* name;
  const char* text;
};
const std::vector<Question> kQuestions = {
    {"set", "Enter the number"},
    {"form", "ENTER EXPORT FORMAT:"},
    {"fields", "Use F7,F8 & F9 Keys To Select Export Fields"},
    {"estimate", "you wish to continue? (Y/N)"},
    {"order", " by Zip Code"},
    {"format", "Complete Company Profile"},
    {"mode", "Consecutive Printing"},
    {"options", "Fixed Label Code:"},
    {"start", "Begin printing with what record number?"},
    {"name", "Save with what name"},
};
// The one question the screen shows, "menu" for the Sets menu alone.
std::string QuestionShown(const Screen& s) {
  std::string shown;
  for (const Question& q : kQuestions)
    if (Shows(s, q.text)) shown += (shown.empty() ? "" : "+") + std::string(q.name);
  if (shown.empty() && Shows(s, "Change Output Set")) shown = "menu";
  return shown;
}

// From the deepest question of each path, Escape after Escape goes back
// through the questions in the order the dialog's table gives, down to the
// Sets menu. Set 1 holds 8 records, set 2 one record (no order question).
TEST_F(OutputProgram, EscapeBacksUpThroughTheQuestionsOfEveryDeviceAndForm) {
  struct Path {
    const char* what;
    std::string keys;                  // from the Sets menu to the deepest question
    std::vector<std::string> escapes;  // the question shown, then after each Escape
  };
  const std::string print = Item(5), exportData = Item(6), mark = "<Home><F9><Enter>Y<Enter>";
  const std::vector<Path> paths = {
      {"screen, labels", DisplaySet(1) + "<Enter>" + Item(1), {"options", "format", "order", "set", "menu"}},
      {"screen, one record", DisplaySet(2), {"format", "set", "menu"}},
      {"printer, profile", print + "1<Enter><Enter>" + Item(3) + Item(1),
       {"start", "mode", "format", "order", "set", "menu"}},
      {"printer, card", print + "1<Enter><Enter>" + Item(2), {"start", "format", "order", "set", "menu"}},
      {"printer, labels", print + "1<Enter><Enter>" + Item(1) + Item(1),
       {"start", "options", "format", "order", "set", "menu"}},
      {"printer, one record", print + "2<Enter>" + Item(2), {"start", "format", "set", "menu"}},
      {"comma-delimited", exportData + "1<Enter>" + Item(1) + mark + "<Enter>" + Item(1),
       {"name", "options", "order", "estimate", "fields", "form", "set", "menu"}},
      {"fixed-field, one record", exportData + "2<Enter>" + Item(2) + mark + Item(1),
       {"name", "options", "form", "set", "menu"}},
      {"print to disk, profile", exportData + "1<Enter>" + Item(3) + "<Enter>" + Item(3) + Item(1),
       {"name", "mode", "format", "order", "form", "set", "menu"}},
      {"print to disk, card", exportData + "1<Enter>" + Item(3) + "<Enter>" + Item(2),
       {"name", "format", "order", "form", "set", "menu"}},
      {"print to disk, labels", exportData + "1<Enter>" + Item(3) + "<Enter>" + Item(1) + Item(1),
       {"name", "options", "format", "order", "form", "set", "menu"}},
      {"print to disk, one record, card", exportData + "2<Enter>" + Item(3) + Item(2),
       {"name", "format", "form", "set", "menu"}},
      {"print to disk, one record, labels", exportData + "2<Enter>" + Item(3) + Item(1) + Item(1),
       {"name", "options", "form", "set", "menu"}},
  };
  for (const Path& p : paths) {
    SCOPED_TRACE(p.what);
    std::string keys = kStart + Company("TOOL") + "<F3>" + Company("KOSS") + p.keys + "<Dump q0>";
    for (size_t i = 1; i < p.escapes.size(); ++i) keys += "<Esc><Dump q" + std::to_string(i) + ">";
    const testing::Run run = Program(keys, {"--printer", "printout.txt"});
    for (size_t i = 0; i < p.escapes.size(); ++i) {
      const Screen s = run.screen("q" + std::to_string(i));
      EXPECT_EQ(QuestionShown(s), p.escapes[i]) << "after " << i << " Escapes\n" << s.Dump();
    }
    EXPECT_FALSE(fs::exists(run.dir / "printout.txt"));
  }
}

// F1 at each export question shows the exporting topic, at the printing
// questions the printing topic; Escape goes back to the question.
TEST_F(OutputProgram, F1AtTheExportAndPrintingQuestionsShowsTheirTopics) {
  struct Case {
    const char* question;
    std::string keys;  // from the Sets menu to the question
    const char* heading;
  };
  const std::string print = Item(5), exportData = Item(6);
  const std::vector<Case> cases = {
      {"form", exportData + "1<Enter>", "EXPORTING"},
      {"fields", exportData + "1<Enter>" + Item(1), "EXPORTING"},
      {"estimate", exportData + "1<Enter>" + Item(1) + "<Home><F9><Enter>", "EXPORTING"},
      {"name", exportData + "1<Enter>" + Item(1) + "<Home><F9><Enter>Y<Enter><Enter>" + Item(1), "EXPORTING"},
      {"mode", print + "1<Enter><Enter>" + Item(3), "PRINTING"},
      {"start", print + "1<Enter><Enter>" + Item(2), "PRINTING"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    const testing::Run run =
        Program(kStart + Company("TOOL") + c.keys + "<F1><Dump help><Esc><Dump back>", {"--printer", "printout.txt"});
    const Screen help = run.screen("help");
    // The output topics open on row 2: the heading is the page's first line.
    EXPECT_EQ(help.At(4, 6, static_cast<int>(std::string(c.heading).size())), c.heading) << help.Dump();
    EXPECT_EQ(QuestionShown(run.screen("back")), c.question) << run.screen("back").Dump();
  }
}

// "Output Set:" (row 4 of the options) stepped n times from where it stands.
std::string StepOutputSet(int n) { return "<F2>" + Repeat(Item(4), n); }

TEST_F(OutputProgram, DisplayASetMakesTheSetTheChosenAndTheLastDisplayedOutputSet) {
  // Set 1 (KOSS) displayed from the Sets menu while set 2 (TOOL) is the last
  // created; "SELECTED SET" (three steps on) and "LAST SET DISPLAYED" (one
  // step on) then both give set 1 to F6, and the status line says so.
  const std::string display = kStart + Company("KOSS") + "<F3>" + Company("TOOL") + DisplaySet(1) + Item(3) + "<Esc>";
  struct Case {
    const char* choice;
    int steps;
  };
  for (const Case& c : {Case{"SELECTED SET", 3}, Case{"LAST SET DISPLAYED", 1}}) {
    SCOPED_TRACE(c.choice);
    const testing::Run run = Program(display + StepOutputSet(c.steps) + "<Dump options><F6><Dump f6>");
    const Screen options = run.screen("options");
    EXPECT_TRUE(Shows(options, std::string("Output Set:              ") + c.choice)) << options.Dump();
    EXPECT_TRUE(Shows(options, "OUTPUT SET=1 ")) << options.Dump();
    const Screen f6 = run.screen("f6");
    EXPECT_TRUE(Shows(f6, "Set 1: COMPANY NAME: KOSS")) << f6.Dump();
    EXPECT_EQ(Header(f6), " RECORD #1 OF 1");
  }
}

// Every output run, whatever its device and however it started, makes its
// set the last set displayed: "LAST SET DISPLAYED" then gives it to F6.
// Before any run there is none, and F6 is refused.
TEST_F(OutputProgram, EveryOutputRunMakesItsSetTheLastSetDisplayed) {
  struct Case {
    const char* what;
    std::string keys;  // from the Sets menu, with set 1 of one record and set 2 of eight
    const char* set;   // the set F6 then shows, empty when it is refused
  };
  const std::string comma = Item(6) + "1<Enter>" + Item(1) + "<Home><F9><Enter>Y<Enter>" + Item(1);
  const std::vector<Case> cases = {
      {"no output run yet", "", ""},
      {"Display a Set", DisplaySet(1) + Item(2) + "<Esc>", "Set 1: COMPANY NAME: KOSS"},
      {"Print a Set", Item(5) + "1<Enter>" + Item(2) + "<Enter>x<Idle 10>", "Set 1: COMPANY NAME: KOSS"},
      {"a comma-delimited export", comma + "OUT<Enter><Idle 5><Enter>", "Set 1: COMPANY NAME: KOSS"},
      {"a print to disk", Item(6) + "1<Enter>" + Item(3) + Item(2) + "OUT<Enter><Idle 5><Enter>",
       "Set 1: COMPANY NAME: KOSS"},
      {"F6 on the screen", "<F6><Esc>", "Set 2: COMPANY NAME: TOOL"},
      // "Output Device:" (row 7) to Printer for F6, then on to Disk and Screen.
      {"F6 to the printer", "<F2>" + Item(7) + "<F6>x<Idle 10>" + Item(7) + Item(7), "Set 2: COMPANY NAME: TOOL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const testing::Run run = Program(kStart + Company("KOSS") + "<F3>" + Company("TOOL") + c.keys + "<Dump after>" +
                                         StepOutputSet(1) + "<F6><Dump f6>",
                                     {"--printer", "printout.txt"});
    const Screen f6 = run.screen("f6");
    if (*c.set == '\0') {
      EXPECT_TRUE(Shows(f6, "You need to select an OUTPUT SET")) << f6.Dump();
    } else {
      EXPECT_TRUE(Shows(f6, c.set)) << run.screen("after").Dump() << f6.Dump();
    }
    const std::string what = c.what;
    EXPECT_EQ(fs::exists(run.dir / "printout.txt"), what == "Print a Set" || what == "F6 to the printer");
  }
}

TEST_F(OutputProgram, ReSortAsksForTheOrderAgainForTheSameSet) {
  const testing::Run run = Program(kStart + Company("TOOL") + "<F6><Alt-R><Dump order><End><Enter><Dump format>" + Item(3) +
                          "<Dump run><Esc><Dump back>");
  EXPECT_TRUE(Shows(run.screen("order"), "Display by Zip Code")) << run.screen("order").Dump();
  EXPECT_TRUE(Shows(run.screen("format"), "Complete Company Profile"));
  EXPECT_EQ(Header(run.screen("run")), " RECORD #1 OF 8");
  // The run was started from the Sets menu: Escape goes back there.
  EXPECT_TRUE(Shows(run.screen("back"), "Change Output Set")) << run.screen("back").Dump();
}

TEST_F(OutputProgram, WithoutAPrinterPrintingIsRefusedWhereverItStarts) {
  // --printer "" leaves the printer port unavailable. "Print a Set" goes
  // back to the Sets menu, F6 with the printer as the device to the menu it
  // was pressed in, Alt-P back to the display.
  const std::string unavailable = "Your system is not configured to allow you to print out data.";
  const testing::Run run = Program(kStart + Company("TOOL") + Item(5) + "<Dump print>x<Dump sets>" + "<F2>" +
                                       Item(7) + "<F6><Dump f6>x<Dump options><F3><F6>",
                                   {"--printer", ""});
  EXPECT_TRUE(Shows(run.screen("print"), unavailable)) << run.screen("print").Dump();
  EXPECT_TRUE(Shows(run.screen("print"), "You have access to all other features."));
  EXPECT_TRUE(Shows(run.screen("sets"), "Change Output Set"));
  EXPECT_FALSE(Shows(run.screen("sets"), unavailable));
  EXPECT_TRUE(Shows(run.screen("f6"), unavailable)) << run.screen("f6").Dump();
  EXPECT_TRUE(Shows(run.screen("options"), "Output Device:")) << run.screen("options").Dump();
  const testing::Run altP = Program(kStart + Company("TOOL") + "<F6><Alt-P><Dump box>x<Dump back>", {"--printer", ""});
  EXPECT_TRUE(Shows(altP.screen("box"), unavailable)) << altP.screen("box").Dump();
  EXPECT_EQ(Header(altP.screen("back")), " RECORD #1 OF 8");
}

TEST_F(OutputProgram, F6ToDiskAsksForExportFieldsFirst) {
  // "Output Device:" (row 7) stepped twice to Disk; the export form stays
  // comma-delimited and no export fields were chosen yet.
  const testing::Run run = Program(kStart + Company("TOOL") + "<F2>" + Item(7) + Item(7) + "<F6><Dump box>x<Dump back>");
  EXPECT_TRUE(Shows(run.screen("box"), "You need to select the export fields (in F5)")) << run.screen("box").Dump();
  EXPECT_TRUE(Shows(run.screen("box"), "before you can export with the F6 key."));
  EXPECT_TRUE(Shows(run.screen("back"), "Output Device:           DISK")) << run.screen("back").Dump();
}

TEST_F(OutputProgram, DisplaySetFoundShowsTheNewSetWhateverTheDevice) {
  // "Post Search:" stepped to DISPLAY SET FOUND, "Output Device:" to Printer.
  const testing::Run run = Program(kStart + "<F2>" + Item(3) + Item(7) + "<F3>" + Company("STEEL") + "<Dump run><Esc><Dump back>");
  EXPECT_EQ(Header(run.screen("run")), " RECORD #1 OF 3") << run.screen("run").Dump();
}

TEST_F(OutputProgram, AltUUnderLabelsIsRefused) {
  const testing::Run run = Program(kStart + Company("KOSS") + DisplaySet(1) + Item(1) + Item(1) + "<Alt-U><Dump refused>" +
                          "x<Dump back>");
  const Screen s = run.screen("refused");
  EXPECT_TRUE(Shows(s, "Adding information is not available in")) << s.Dump();
  EXPECT_TRUE(Shows(s, "Target Market Card or Complete Company Profile"));
  EXPECT_TRUE(Shows(s, "format and try again."));
  EXPECT_EQ(Header(run.screen("back")), " RECORD #1 OF 1");
}

TEST_F(OutputProgram, TwoLabelsAcrossShowTheRowsFirstRecord) {
  // "Labels Across:" (row 2 of the label options) stepped to 2, then "Begin Display".
  const testing::Run run = Program(kStart + Company("TOOL") + DisplaySet(1) + "<Enter>" + Item(1) + Item(2) + Item(1) +
                          "<Dump row1><Right><Dump row2><Ctrl-End><Dump last>");
  EXPECT_EQ(Header(run.screen("row1")), " RECORD #1 OF 8") << run.screen("row1").Dump();
  EXPECT_EQ(Header(run.screen("row2")), " RECORD #3 OF 8");
  EXPECT_EQ(Header(run.screen("last")), " RECORD #8 OF 8");
}

// On the screen a row of labels is at most 76 columns: as many labels across
// as 76 divided by the label column width, 34 plus the spaces between labels.
// The options' "Label Options" (row 12) set "Labels Across:" (row 2) and
// "Spaces Between Labels:" (row 9); "Output Format:" (row 5) is stepped from
// the profile to "Mailing Label".
TEST_F(OutputProgram, LabelsAcrossOnTheScreenAreLimitedToTheWindow) {
  struct Case {
    int across;  // asked for
    int spaces;
    int shown;  // 76 / (34 + spaces), at most `across`
  };
  for (const Case& c : {Case{2, 0, 2}, Case{2, 4, 2}, Case{2, 5, 1}, Case{4, 0, 2}, Case{4, 15, 1}}) {
    SCOPED_TRACE(std::to_string(c.across) + " across, " + std::to_string(c.spaces) + " spaces");
    const testing::Run run = Program(kStart + Company("TOOL") + "<F2>" + Item(12) + Repeat(Item(2), c.across - 1) +
                                     Repeat(Item(9), c.spaces) + "<Dump options>" + Item(1) + Item(5) +
                                     "<F6><Dump row1><Right><Dump row2>");
    const Screen row1 = run.screen("row1");
    EXPECT_EQ(Header(row1), " RECORD #1 OF 8") << run.screen("options").Dump() << row1.Dump();
    EXPECT_EQ(Header(run.screen("row2")), " RECORD #" + std::to_string(1 + c.shown) + " OF 8");
    // The second label's company name starts its column, or the row is empty there.
    const std::string second = row1.At(7, 3 + 34 + c.spaces, 10);
    EXPECT_EQ(second == std::string(10, ' '), c.shown == 1) << row1.Dump();
  }
}

TEST_F(OutputProgram, ANoteAddedWithAltUShowsOnTheRecordAndIsKept) {
  const testing::Run run = Program(kStart + Company("KOSS") + "<F6><Alt-U><Dump editor>Call Tuesday<Enter>Samples sent<Enter>" +
                          "<Dump shown><Esc><F3>" + Item(18) + "TUESDAY<Enter><Dump found>");
  EXPECT_TRUE(Shows(run.screen("editor"), "INPUT \"NAME\" FIELD ENTRY (30 CHAR MAX)")) << run.screen("editor").Dump();
  const Screen shown = run.screen("shown");
  EXPECT_TRUE(Shows(shown, "Call Tuesday")) << shown.Dump();
  EXPECT_TRUE(Shows(shown, "Samples sent"));
  EXPECT_TRUE(Shows(run.screen("found"), "USER NAME: TUESDAY")) << run.screen("found").Dump();
}

// ---- The three formats on screen, worked out from the layout rules ----

// Two companies made to show the rules: ACME has a division, no street but
// a second address line, no chief executive, two other executives and three
// SIC codes; BOLT has a street and a second address line.
class OutputScreens : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    database_ = fs::temp_directory_path() / ("seeker-output-screens-" + std::to_string(::getpid()));
    fs::remove_all(database_);
    const std::string csv = std::string(SEEKER_TEST_DATA) + "/output/companies.csv";
    const std::string cmd = Quote(SEEKER_BUILDER) + " --data " + Quote(csv) + " --out " + Quote(database_.string()) +
                            " > /dev/null 2>&1";
    built_ = std::system(cmd.c_str()) == 0 && fs::exists(database_ / "DIRDAT.WJP");
  }
  static void TearDownTestSuite() { fs::remove_all(database_); }
  void SetUp() override {
    if (!built_) FAIL() << "the builder could not build the database of two companies";
  }

  testing::Run Program(const std::string& keys, std::vector<std::string> more = {}) {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    const fs::path drive = fs::temp_directory_path() / ("seeker-output-s-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(drive);
    fs::copy(database_, drive);
    RemoveAtExit(drive);
    std::vector<std::string> args = {"--drive", "C=" + drive.string(), "--dump-dir", "."};
    args.insert(args.end(), more.begin(), more.end());
    testing::Run run = RunSeeker("screens-" + name, keys, args);
    EXPECT_EQ(run.status, 0) << run.stderrText;
    return run;
  }

  // Rows 5 to 23 inside the frame (columns 2 to 79) against the expected
  // lines: the record header, the heading bar and the window's record lines.
  static void ExpectRecord(const Screen& s, const std::string& header, const std::string& heading,
                           const std::vector<std::string>& lines) {
    auto inside = [](std::string text) {
      text.resize(78, ' ');
      return text;
    };
    EXPECT_EQ(s.At(5, 2, 78), inside(header)) << s.Dump();
    EXPECT_EQ(s.At(6, 2, 78), inside(" " + heading));
    for (int r = 0; r < 17; ++r) {
      const std::string want = r < static_cast<int>(lines.size()) ? " " + lines[static_cast<size_t>(r)] : "";
      EXPECT_EQ(s.At(7 + r, 2, 78), inside(want)) << "window row " << r + 1;
    }
  }

  static inline fs::path database_;
  static inline bool built_ = false;
};

std::string Pad(const std::string& text, size_t width) { return text + std::string(width - text.size(), ' '); }

// The company profile with its right-hand column from column 54, the
// division as the second name line, "ADDRESS:" on the second address line,
// "PERSONNEL:" on the first executive shown, one SIC code a line, and the
// notes added with Alt-U at the end.
TEST_F(OutputScreens, CompanyProfile) {
  const testing::Run run = Program(kStart + Company("ACME") + "<F6><Dump before><Alt-U>Call Tuesday<Enter>" +
                                   "Samples sent<Enter><Dump after>");
  const std::vector<std::string> lines = {
      Pad("DIVISION: PRESS DIV", 53) + "COUNTY: FRANKLIN",
      Pad("ADDRESS:  P O BOX 12", 53) + "PHONE: 614 555-0100",
      Pad("          AMLIN, OH  43002", 53) + "FAX: N/A",
      Pad("ANNUAL SALES ($000): 1200", 53) + "ESTABLISHED: 1950",
      Pad("IMPORT/EXPORT: EXPORT", 53) + "EMPLOYEES: 45",
      "PERSONNEL: JO SMITH, PLANT MANAGER",
      "           AL BAKER, SALES MANAGER",
      "SIC CODES: 3462 IRON AND STEEL FORGINGS",
      "           3463 NONFERROUS FORGINGS",
      "           3499 FABRICATED METAL PRODUCTS, NOT ELSEWHERE CLASSIFIED",
      "PRODUCTS: FORGINGS",
  };
  const Screen before = run.screen("before");
  ExpectRecord(before, Pad(" RECORD #1 OF 1", 64) + "LINE 1 of 11", "ACME FORGE CO", lines);
  EXPECT_EQ(before.AttrAt(6, 2), 0x0E);  // the heading bar
  EXPECT_EQ(before.AttrAt(7, 3), 0x17);
  EXPECT_EQ(before.AttrAt(25, 1), 0x74);  // the control line
  std::vector<std::string> noted = lines;
  noted.push_back("NAME: Call Tuesday");
  noted.push_back("DATA: Samples sent");
  ExpectRecord(run.screen("after"), Pad(" RECORD #1 OF 1", 64) + "LINE 1 of 13", "ACME FORGE CO", noted);
}

// LONGVIEW's profile is longer than the window: 22 lines under the heading
// (five paired lines, the import line, six executives, nine SIC codes, the
// products), 24 with its two notes.
std::vector<std::string> LongviewProfile() {
  return {
      Pad("DIVISION: DIE DIV", 53) + "COUNTY: FRANKLIN",
      Pad("ADDRESS:  400 RIVER RD", 53) + "PHONE: 614 555-0300",
      Pad("          BLDG 7", 53) + "FAX: 614 555-0301",
      Pad("          AMLIN, OH  43002", 53) + "ESTABLISHED: 1962",
      Pad("ANNUAL SALES ($000): 5400", 53) + "EMPLOYEES: 120",
      "IMPORT/EXPORT: EXPORT",
      "PERSONNEL: CY HALE, PRESIDENT",
      "           DI MOSS, PLANT MANAGER",
      "           ED NASH, PURCHASING MANAGER",
      "           FAY ORR, CHIEF ENGINEER",
      "           GUS PAGE, SALES MANAGER",
      "           HAL QUINN, TREASURER",
      "SIC CODES: 3451 SCREW MACHINE PRODUCTS",
      "           3452 BOLTS, NUTS, SCREWS, RIVETS, AND WASHERS",
      "           3462 IRON AND STEEL FORGINGS",
      "           3463 NONFERROUS FORGINGS",
      "           3465 AUTOMOTIVE STAMPINGS",
      "           3466 CROWNS AND CLOSURES",
      "           3469 METAL STAMPINGS, NOT ELSEWHERE CLASSIFIED",
      "           3482 SMALL ARMS AMMUNITION",
      "           3484 SMALL ARMS",
      "PRODUCTS: STAMPINGS",
  };
}
// Lines first to last (from 1) of a record's lines.
std::vector<std::string> Lines(const std::vector<std::string>& all, int first, int last) {
  return {all.begin() + first - 1, all.begin() + last};
}

// Down moves the window one line on: rows 7 to 22 show what rows 8 to 23
// showed, and row 23 gets the record's next line; Up brings back the first.
TEST_F(OutputScreens, ScrollingALongRecordDrawsTheLineThatComesIntoView) {
  const testing::Run run =
      Program(kStart + Company("LONGVIEW") + "<F6><Dump first><Down><Dump down><Down><Dump twice><Up><Up><Dump up>");
  const std::vector<std::string> all = LongviewProfile();
  const std::string heading = "LONGVIEW STAMPING CO";
  ExpectRecord(run.screen("first"), Pad(" RECORD #1 OF 1", 64) + "LINE 1 of 22", heading, Lines(all, 1, 17));
  ExpectRecord(run.screen("down"), Pad(" RECORD #1 OF 1", 64) + "LINE 2 of 22", heading, Lines(all, 2, 18));
  ExpectRecord(run.screen("twice"), Pad(" RECORD #1 OF 1", 64) + "LINE 3 of 22", heading, Lines(all, 3, 19));
  ExpectRecord(run.screen("up"), Pad(" RECORD #1 OF 1", 64) + "LINE 1 of 22", heading, Lines(all, 1, 17));
}

// After Alt-U the window ends on the record's last line, the new notes:
// the top line is the last line used minus 16.
TEST_F(OutputScreens, NotesAddedToALongRecordComeIntoView) {
  const testing::Run run = Program(kStart + Company("LONGVIEW") + "<F6><Alt-U>Call Tuesday<Enter>Samples sent<Enter>" +
                                   "<Dump after><Home><Dump home>");
  std::vector<std::string> all = LongviewProfile();
  all.push_back("NAME: Call Tuesday");
  all.push_back("DATA: Samples sent");
  const std::string heading = "LONGVIEW STAMPING CO";
  ExpectRecord(run.screen("after"), Pad(" RECORD #1 OF 1", 64) + "LINE 8 of 24", heading, Lines(all, 8, 24));
  ExpectRecord(run.screen("home"), Pad(" RECORD #1 OF 1", 64) + "LINE 1 of 24", heading, Lines(all, 1, 17));
}

// The card: the telephone with the year beside it from column 39, the
// employees with the sales from column 31, "ADDR:" and "EXECS:" moved to
// the first line shown, the primary SIC code only, the notes at the bottom.
TEST_F(OutputScreens, TargetMarketCard) {
  const testing::Run run = Program(kStart + Company("ACME") + "<F6><Alt-U>Call Tuesday<Enter>Samples sent<Enter>" +
                                   "<Esc>" + DisplaySet(1) + Item(2) + "<Dump card>");
  ExpectRecord(run.screen("card"), Pad(" RECORD #1 OF 1", 64) + "LINE 1 of 10", "ACME FORGE CO",
               {"PRESS DIV", "ADDR:   P O BOX 12", "        AMLIN, OH  43002", Pad("PHONE:  614 555-0100", 38) + "EST: 1950",
                Pad("EMPL: 45", 30) + "SALES $K: 1200", "EXECS:  JO SMITH, PLANT MANAGER",
                "        AL BAKER, SALES MANAGER", "SIC:    3462 IRON AND STEEL FORGINGS", "NAME:   Call Tuesday",
                "DATA:   Samples sent"});
}

// One label: the company first, the first executive of the priority order
// (the chief executive is empty), the second address line in place of the
// empty street, the heading bar blank in the normal attribute.
TEST_F(OutputScreens, MailingLabel) {
  const testing::Run run = Program(kStart + Company("ACME") + DisplaySet(1) + Item(1) + Item(1) + "<Dump label>");
  const Screen label = run.screen("label");
  ExpectRecord(label, Pad(" RECORD #1 OF 1", 64) + " LINE 1 of 4", "",
               {"ACME FORGE CO - PRESS DIV", "JO SMITH, PLANT MANAGER", "P O BOX 12", "AMLIN, OH  43002"});
  EXPECT_EQ(label.AttrAt(6, 3), 0x17);
}

// Two labels across with the area code as the variable label code,
// right-aligned in the 30 columns of the label text; BOLT's street and
// second address line share a line.
TEST_F(OutputScreens, TwoMailingLabelsAcrossWithTheAreaCode) {
  // Labels Across (row 2) to 2, Variable Label Code (row 4) stepped round to
  // "Area Code", then Begin Display.
  const testing::Run run = Program(kStart + Company("ACME OR BOLT") + DisplaySet(1) + "<Enter>" + Item(1) + Item(2) +
                                   Item(4) + Item(1) + "<Dump labels>");
  const std::string code = Pad(std::string(26, ' ') + "614", 34);
  ExpectRecord(run.screen("labels"), Pad(" RECORD #1 OF 2", 64) + " LINE 1 of 5", "",
               {code + code, Pad("ACME FORGE CO - PRESS DIV", 34) + "BOLT WORKS INC",
                Pad("JO SMITH, PLANT MANAGER", 34) + "ANN LEE, PRESIDENT",
                Pad("P O BOX 12", 34) + "12 MAIN ST, SUITE 4", Pad("AMLIN, OH  43002", 34) + "AMLIN, OH  43002"});
}

// ---- Printing through the printer port ----

const std::string kPrintedNotice = "CALDEN VANTORIUM CO OHIO MANUFACTURERS REGISTER - SAMPLE DATA";

// The title block of a consecutive profile printout of set 1.
std::vector<std::string> ConsecutiveTitle(int records, const std::string& setName) {
  return {std::string(22, '='), "   CALDEN VANTORIUM   ", std::string(22, '='), "",
          "    SET # 1 -" + std::string(" ") + std::to_string(records) + " RECORDS", setName, "(C)  " + kPrintedNotice,
          std::string(79, '_'), std::string(79, '='), "", ""};
}

// ACME printed as the first of `records` profiles: its header and dots, the
// whole 76-column lines, the notice from its sixth character, two empty lines.
std::vector<std::string> AcmeProfilePrinted(int records) {
  auto page = [](const std::string& text) { return Pad(text, 76); };
  return {" RECORD #1 OF " + std::to_string(records) + " " + std::string(63, '.'),
          page("ACME FORGE CO"),
          page(Pad("DIVISION: PRESS DIV", 53) + "COUNTY: FRANKLIN"),
          page(Pad("ADDRESS:  P O BOX 12", 53) + "PHONE: 614 555-0100"),
          page(Pad("          AMLIN, OH  43002", 53) + "FAX: N/A"),
          page(Pad("ANNUAL SALES ($000): 1200", 53) + "ESTABLISHED: 1950"),
          page(Pad("IMPORT/EXPORT: EXPORT", 53) + "EMPLOYEES: 45"),
          page("PERSONNEL: JO SMITH, PLANT MANAGER"),
          page("           AL BAKER, SALES MANAGER"),
          page("SIC CODES: 3462 IRON AND STEEL FORGINGS"),
          page("           3463 NONFERROUS FORGINGS"),
          page("           3499 FABRICATED METAL PRODUCTS, NOT ELSEWHERE CLASSIFIED"),
          page("PRODUCTS: FORGINGS"),
          kPrintedNotice,
          "",
          ""};
}

std::string CrLf(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}

std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Both companies printed as profiles one after the other: the title block,
// each record under its header and dots, every line the whole 76-column
// line of the layout, the notice from its sixth character and two empty
// lines after each.
TEST_F(OutputScreens, AProfilePrintoutOfTheSetOnThePrinterPort) {
  const testing::Run run = [&] {
    const std::string name = "AProfilePrintout";
    const fs::path drive = fs::temp_directory_path() / ("seeker-output-p-" + std::to_string(::getpid()));
    fs::remove_all(drive);
    fs::copy(database_, drive);
    RemoveAtExit(drive);
    return RunSeeker("screens-" + name,
                     kStart + Company("ACME OR BOLT") + Item(5) + "1<Enter><Enter>" + Item(3) + Item(1) +
                         "<Enter><Dump align>x<Idle 10><Dump after>",
                     {"--drive", "C=" + drive.string(), "--dump-dir", ".", "--printer", "printout.txt"});
  }();
  ASSERT_EQ(run.status, 0) << run.stderrText;
  EXPECT_TRUE(Shows(run.screen("align"), "ALIGN PRINTHEAD WITH THE FIRST LINE YOU WANT PRINTED TO..."));
  EXPECT_TRUE(Shows(run.screen("after"), "Change Output Set")) << run.screen("after").Dump();
  std::vector<std::string> lines = ConsecutiveTitle(2, "COMPANY NAME: ACME OR BOLT");
  const std::vector<std::string> acme = AcmeProfilePrinted(2);
  lines.insert(lines.end(), acme.begin(), acme.end());
  auto page = [](const std::string& text) { return Pad(text, 76); };
  lines.insert(lines.end(), {
      " RECORD #2 OF 2 " + std::string(63, '.'),
      page("BOLT WORKS INC"),
      page(Pad("ADDRESS:  12 MAIN ST", 53) + "COUNTY: FRANKLIN"),
      page(Pad("          SUITE 4", 53) + "PHONE: 614 555-0200"),
      page(Pad("          AMLIN, OH  43002", 53) + "FAX: 614 555-0201"),
      page(Pad("ANNUAL SALES ($000): 300", 53) + "ESTABLISHED: 1990"),
      page(Pad("IMPORT/EXPORT: N/A", 53) + "EMPLOYEES: 8  E"),
      page("PERSONNEL: ANN LEE, PRESIDENT"),
      page("           BOB RAY, BUYER"),
      page("SIC CODES: 3452 BOLTS, NUTS, SCREWS, RIVETS, AND WASHERS"),
      page("PRODUCTS: BOLTS"),
      kPrintedNotice,
      "",
      "",
  });
  EXPECT_EQ(ReadBytes(run.dir / "printout.txt"), CrLf(lines));
}

// ---- Exports through the Sets menu ----

// Export Data for set 1: comma-delimited, the fields COMPANY NAME (item 1),
// TELEPHONE (item 9) and NUMBER OF EMPLOYEES (item 12) marked with F9, the
// size estimate answered Y, the stored order, the export options' "Proceed
// To Export", and the name OUT.
std::string ExportKeys(const std::string& name, const std::string& replaceAnswer = "") {
  return kStart + Company("ACME OR BOLT") + Item(6) + "1<Enter>" + Item(1) + "<Home><F9>" + Repeat("<Down>", 8) +
         "<F9>" + Repeat("<Down>", 3) + "<F9><Enter>Y<Enter><Enter>" + Item(1) + "<Dump name>" + name + "<Enter>" +
         replaceAnswer;
}

TEST_F(OutputScreens, ACommaDelimitedExportOfTheChosenFields) {
  const fs::path drive = fs::temp_directory_path() / ("seeker-output-x-" + std::to_string(::getpid()));
  fs::remove_all(drive);
  fs::copy(database_, drive);
  RemoveAtExit(drive);
  const testing::Run run = RunSeeker("screens-export", ExportKeys("OUT") + "<Dump done><Enter><Dump back>",
                                     {"--drive", "C=" + drive.string(), "--dump-dir", "."});
  ASSERT_EQ(run.status, 0) << run.stderrText;
  // The file name box has no title left from the options before it.
  EXPECT_FALSE(Shows(run.screen("name"), "EXPORT OPTIONS")) << run.screen("name").Dump();
  EXPECT_TRUE(Shows(run.screen("done"), "Your set is exported")) << run.screen("done").Dump();
  EXPECT_TRUE(Shows(run.screen("back"), "Change Output Set"));
  EXPECT_EQ(ReadBytes(drive / "OUT.CSV"),
            "\"ACME FORGE CO - PRESS DIV\",\"614-555-0100\",45\r\n"
            "\"BOLT WORKS INC\",\"614-555-0200\",8\r\n");
}

TEST_F(OutputScreens, EscapeDuringAnExportKeepsTheEarlierFile) {
  const fs::path drive = fs::temp_directory_path() / ("seeker-output-y-" + std::to_string(::getpid()));
  fs::remove_all(drive);
  fs::copy(database_, drive);
  RemoveAtExit(drive);
  { std::ofstream(drive / "OUT.CSV", std::ios::binary) << "earlier\r\n"; }
  // Y replaces the earlier file; Escape arrives at the first record's poll.
  const testing::Run run = RunSeeker("screens-cancel", ExportKeys("OUT", "Y<Enter><Busy><Esc>") + "<Dump done>",
                                     {"--drive", "C=" + drive.string(), "--dump-dir", "."});
  ASSERT_EQ(run.status, 0) << run.stderrText;
  EXPECT_TRUE(Shows(run.screen("done"), "Your export is cancelled")) << run.screen("done").Dump();
  EXPECT_EQ(ReadBytes(drive / "OUT.CSV"), "earlier\r\n");
  for (const auto& entry : fs::directory_iterator(drive))
    EXPECT_EQ(entry.path().filename().string().find("OUT.CSV"), entry.path().filename() == "OUT.CSV" ? 0u : std::string::npos)
        << "left behind: " << entry.path();
}

// F6 with the disk as the device and "PRINT TO DISK" as the form: the
// prefix SAVE at the database location with ".P2D", holding what the printer
// would get, without the alignment prompt.
TEST_F(OutputScreens, F6PrintsToDiskUnderTheExportPrefix) {
  const fs::path drive = fs::temp_directory_path() / ("seeker-output-d-" + std::to_string(::getpid()));
  fs::remove_all(drive);
  fs::copy(database_, drive);
  RemoveAtExit(drive);
  // "Output Device:" (row 7) stepped twice to Disk, "Export Format:" (row 10)
  // twice to PRINT TO DISK.
  const testing::Run run = RunSeeker(
      "screens-p2d", kStart + Company("ACME") + "<F2>" + Item(7) + Item(7) + Item(10) + Item(10) + "<F6><Idle 5><Dump done>",
      {"--drive", "C=" + drive.string(), "--dump-dir", ".", "--printer", ""});
  ASSERT_EQ(run.status, 0) << run.stderrText;
  EXPECT_TRUE(Shows(run.screen("done"), "Your set is exported")) << run.screen("done").Dump();
  std::vector<std::string> lines = ConsecutiveTitle(1, "COMPANY NAME: ACME");
  const std::vector<std::string> acme = AcmeProfilePrinted(1);
  lines.insert(lines.end(), acme.begin(), acme.end());
  EXPECT_EQ(ReadBytes(drive / "SAVE.P2D"), CrLf(lines));
}

// A printer command that reads the whole printout and then fails: the
// printer problem box once when the printout ends, and any key then ends
// the run.
TEST_F(OutputScreens, APrinterCommandThatFailsShowsThePrinterProblemOnce) {
  const testing::Run run = Program(kStart + Company("ACME") + Item(5) + "1<Enter>" + Item(2) + "<Enter>x<Idle 5>" +
                                       "<Dump problem>x<Idle 3><Dump after>",
                                   {"--printer", "|cat > /dev/null; exit 1"});
  EXPECT_TRUE(Shows(run.screen("problem"), "PRINTER PROBLEM!")) << run.screen("problem").Dump();
  EXPECT_TRUE(Shows(run.screen("problem"), "(press ESCAPE to abort printing)"));
  EXPECT_FALSE(Shows(run.screen("after"), "PRINTER PROBLEM!"));
  EXPECT_TRUE(Shows(run.screen("after"), "Change Output Set")) << run.screen("after").Dump();
}

}  // namespace
}  // namespace seeker::testing

#endif  // SEEKER_BUILDER
