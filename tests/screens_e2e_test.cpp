// The main screen of the real program on the bundled sample database: the
// panel and status line, stepping and closing the menus, Alt-C, help, the
// options with their dialogs, the label options and the exit question. Each
// run starts at the first screen; three Enters pass it and the two title
// screens and leave the field menu open.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/golden_screen.h"
#include "tests/run_seeker.h"

namespace seeker {
namespace {

namespace fs = std::filesystem;
using SeekerRun = testing::Run;
using testing::Screen;

constexpr const char* kToMainScreen = "<Enter><Enter><Enter>";
// From the field menu: Left opens the options (F2), Left again the help menu (F1).
constexpr const char* kToOptions = "<Left>";
constexpr const char* kToHelpMenu = "<Left><Left>";

using testing::ReadFile;

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

// The help file of the sample: 70-character lines, numbered from 1.
std::vector<std::string> HelpLines() {
  const std::string data = ReadFile(fs::path(SEEKER_SAMPLE_DIR) / "DIRDAT.232");
  std::vector<std::string> lines{""};
  for (size_t i = 0; i + 70 <= data.size(); i += 70) lines.push_back(data.substr(i, 70));
  return lines;
}

// The first line of each topic: its heading, underlined on the next line.
int TopicStart(const std::vector<std::string>& lines, const std::string& heading) {
  for (size_t i = 1; i + 1 < lines.size(); ++i) {
    if (lines[i].rfind(heading, 0) == 0 && lines[i + 1].rfind(std::string(heading.size(), '='), 0) == 0) {
      return static_cast<int>(i);
    }
  }
  return 0;
}

class SampleScreens : public ::testing::Test {
 protected:
  void TearDown() override {
    std::error_code ec;
    for (const auto& d : dirs_) fs::remove_all(d, ec);
  }

  // Runs the program on the test's own copy of the sample with the keys
  // typed after the title screens.
  SeekerRun Sample(const std::string& name, const std::string& keys, std::vector<std::string> args = {}) {
    if (sample_.empty()) {
      sample_ = testing::CopyOfSample(::testing::UnitTest::GetInstance()->current_test_info()->name());
      dirs_.push_back(sample_);
    }
    args.push_back("--drive");
    args.push_back("D=" + sample_.string());
    SeekerRun run = testing::RunSeeker("e2e-" + name, kToMainScreen + keys, args);
    dirs_.push_back(run.dir);
    EXPECT_EQ(run.status, 0) << name << ": " << run.stderrText;
    return run;
  }

  // The screen against tests/screens/NAME.txt and NAME.attr.
  static void ExpectScreen(const Screen& screen, const std::string& name) {
    testing::ExpectScreen(Joined(screen.text), Joined(screen.attr), name);
  }

  // The attributes as they look: a blank shows only its background.
  static std::vector<std::string> Visible(const Screen& s) {
    std::vector<std::string> rows;
    static const char* const hex = "0123456789abcdef";
    for (int r = 1; r <= 25; ++r) {
      std::string row;
      for (int c = 1; c <= 80; ++c) {
        int a = s.AttrAt(r, c);
        if (s.At(r, c, 1) == " ") a &= 0x70;
        row += hex[a >> 4];
        row += hex[a & 15];
      }
      rows.push_back(row);
    }
    return rows;
  }

  // Two screens that look the same: the same text, the same colours.
  static void ExpectSame(const Screen& got, const Screen& want, const std::string& what) {
    EXPECT_EQ(Joined(got.text), Joined(want.text)) << what << " showed:\n" << got.Dump() << "instead of:\n"
                                                    << want.Dump();
    const std::vector<std::string> a = Visible(got), b = Visible(want);
    for (size_t r = 0; r < a.size(); ++r) EXPECT_EQ(a[r], b[r]) << what << ": the colours of row " << r + 1 << " differ";
  }

 private:
  std::vector<fs::path> dirs_;
  fs::path sample_;
};

// ---- The main screen ----

TEST_F(SampleScreens, MainScreenWithTheFieldMenuOnTheSample) {
  const Screen s = Sample("main", "<Dump main>").screen("main");
  ExpectScreen(s, "e2e_main_field_menu");
  EXPECT_EQ(s.At(9, 2, 13), " Set   #Found");
  EXPECT_EQ(s.At(9, 18, 15), "(Page 1 of 1)  ");
  for (int r = 18; r <= 20; ++r) EXPECT_EQ(s.At(r, 2, 78), std::string(78, ' ')) << "row " << r;
  const std::string status = "SEARCH SET=0   OUTPUT SET=0   WORKSPACE REMAINING: 32000";
  EXPECT_EQ(s.At(23, 41 - static_cast<int>(status.size()) / 2, static_cast<int>(status.size())), status);
  // The field menu hangs from "F3 = Field": the top edge opens under the label.
  EXPECT_EQ(s.At(2, 36, 10), "F3 = Field");
  EXPECT_EQ(s.At(3, 34, 13), "╔╝          ╚");
}

TEST_F(SampleScreens, TheClosedMainScreenShowsThePanelWithoutAWindow) {
  const Screen s = Sample("closed", "<F3><Dump closed>").screen("closed");
  ExpectScreen(s, "e2e_main_closed");
  for (int r = 3; r <= 7; ++r) EXPECT_EQ(s.At(r, 1, 80), std::string(80, ' ')) << "row " << r;
  for (int r = 10; r <= 20; ++r) EXPECT_EQ(s.At(r, 2, 78).substr(17), std::string(61, ' ')) << "row " << r;
}

// Left and Right lead where the function key of the neighbouring menu leads.
TEST_F(SampleScreens, LeftAndRightStepToTheNeighbouringMenus) {
  struct Case { const char* name; std::string arrow; std::string key; };
  const Case cases[] = {
      {"field-right", "<Right>", "<F4>"},
      {"field-left", "<Left>", "<F2>"},
      {"help-left", std::string(kToHelpMenu) + "<Left>", std::string(kToHelpMenu) + "<F5>"},
      {"help-right", std::string(kToHelpMenu) + "<Right>", "<F2>"},
  };
  for (const auto& c : cases) {
    const Screen byArrow = Sample(std::string(c.name) + "-arrow", c.arrow + "<Dump s>").screen("s");
    const Screen byKey = Sample(std::string(c.name) + "-key", c.key + "<Dump s>").screen("s");
    ExpectSame(byArrow, byKey, c.name);
  }
}

TEST_F(SampleScreens, TheHelpMenuHangsFromF1) {
  const Screen s = Sample("help-menu", std::string(kToHelpMenu) + "<Dump help>").screen("help");
  ExpectScreen(s, "e2e_help_menu");
}

// Closing the field menu and opening it again shows it as it was: the same
// selection, page and width.
TEST_F(SampleScreens, ClosingAndReopeningTheFieldMenuKeepsItsSelection) {
  struct Case { const char* name; const char* move; const char* close; const char* reopen; };
  const Case cases[] = {
      {"f3-f3", "<Down><Down>", "<F3>", "<F3>"},
      {"f3-esc", "<Down><Down>", "<F3>", "<Esc>"},
      {"esc-esc", "<Down><Down>", "<Esc>", "<Esc>"},
      {"page2-f3", "<End>", "<F3>", "<F3>"},
      {"page2-esc", "<PgDn><Up>", "<Esc>", "<F3>"},
  };
  for (const auto& c : cases) {
    const SeekerRun run = Sample(c.name, std::string(c.move) + "<Dump open>" + c.close + "<Dump closed>" + c.reopen +
                                       "<Dump again>");
    ExpectSame(run.screen("closed"), Sample(std::string(c.name) + "-closed", "<F3><Dump s>").screen("s"),
               std::string(c.name) + " closed");
    ExpectSame(run.screen("again"), run.screen("open"), std::string(c.name) + " reopened");
  }
}

// Alt-C redraws everything in the other scheme: the same screen as a run that
// started in monochrome, and again as before after a second Alt-C.
TEST_F(SampleScreens, AltCRedrawsInTheOtherSchemeKeepingTheSelection) {
  const SeekerRun colour = Sample("altc", "<Down><Down><Down><Dump colour><Alt-C><Dump mono><Alt-C><Dump back>");
  const Screen mono = Sample("altc-mono", "<Down><Down><Down><Dump s>", {"--mono"}).screen("s");
  ExpectSame(colour.screen("mono"), mono, "Alt-C");
  ExpectSame(colour.screen("back"), colour.screen("colour"), "a second Alt-C");
  EXPECT_NE(colour.screen("mono").attr, colour.screen("colour").attr);
  // The selection stays where it was, and so does the type-ahead.
  const SeekerRun typed = Sample("altc-typed", "<Alt-C>C<Dump s>");
  const SeekerRun direct = Sample("altc-direct", "C<Dump s>", {"--mono"});
  ExpectSame(typed.screen("s"), direct.screen("s"), "typing after Alt-C");
}

// ---- Help ----

class SampleHelp : public SampleScreens {
 protected:
  void SetUp() override { lines_ = HelpLines(); }
  int HelpEnd() const { return static_cast<int>(lines_.size()); }
  // The viewer shows help lines first to first + 17; rows past the end of
  // the help text (the opening page of a short last topic) stay blank.
  void ExpectPage(const Screen& s, int topic, int first, const std::string& what) {
    // The output topics (display, printing, exporting) stand a row higher.
    const int top = topic == 6 || topic == 8 || topic == 9 ? 2 : 3;
    EXPECT_EQ(s.At(top + 1, 5, 72), "     PgUp                     ESC to exit                      PgDn     ") << what;
    for (int k = 1; k <= 18; ++k) {
      const int line = first + k - 1;
      const std::string want = line < HelpEnd() ? lines_[static_cast<size_t>(line)] : std::string(70, ' ');
      EXPECT_EQ(s.At(top + 1 + k, 6, 70), want) << what << ", line " << line << "\n" << s.Dump();
    }
    EXPECT_EQ(s.At(top + 20, 5, 72), std::string(72, ' ')) << what;
    EXPECT_EQ(s.At(top + 21, 4, 1), "╚") << what;
    EXPECT_EQ(s.At(top + 21, 77, 1), "╝") << what;
  }
  std::vector<std::string> lines_;
};

const char* const kTopics[] = {"Function Keys", "Options", "Field", "Search", "Sets",
                               "Display",       "Mailing Labels", "Printing", "Exporting"};

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string ChooseTopic(int topic) {
  std::string keys = kToHelpMenu;
  for (int i = 1; i < topic; ++i) keys += "<Down>";
  return keys + "<Enter>";
}

TEST_F(SampleHelp, EveryTopicOfTheHelpMenuOpensOnItsHeading) {
  for (int topic = 1; topic <= 9; ++topic) {
    const int first = TopicStart(lines_, Upper(kTopics[topic - 1]));
    ASSERT_GT(first, 0) << kTopics[topic - 1] << " has no heading in the help file";
    const Screen s = Sample("topic" + std::to_string(topic), ChooseTopic(topic) + "<Dump s>").screen("s");
    ExpectPage(s, topic, first, kTopics[topic - 1]);
  }
}

TEST_F(SampleHelp, TheDisplayTopicStandsOneRowHigher) {
  ExpectScreen(Sample("topic6-screen", ChooseTopic(6) + "<Dump s>").screen("s"), "e2e_help_display");
}

TEST_F(SampleHelp, PagingStaysInsideTheHelpText) {
  const int last = HelpEnd() - 18;  // the first line of the last page
  struct Case { int topic; const char* keys; int first; };
  const Case cases[] = {
      {9, "<PgDn>", last},
      {9, "<PgDn><PgDn><PgDn>", last},
      {9, "<PgDn><Down><Down>", last},
      {7, "<PgDn>", TopicStart(lines_, "MAILING LABELS") + 18},
      {1, "<End>", last},
      {1, "<End><Up>", last - 1},
      {1, "<PgDn>", 19},
      {1, "<Up><Home>", 1},
      {3, "<PgUp>", TopicStart(lines_, "FIELD") - 18},
      {3, "<PgUp><PgUp><PgUp>", 1},
      {4, "<Down><Down>", TopicStart(lines_, "SEARCH") + 2},
      {6, "<End>", last},
  };
  for (const auto& c : cases) {
    const std::string what = std::string(kTopics[c.topic - 1]) + " " + c.keys;
    const Screen s = Sample("paging", ChooseTopic(c.topic) + c.keys + "<Dump s>").screen("s");
    ExpectPage(s, c.topic, c.first, what);
  }
}

TEST_F(SampleHelp, F1InTheFieldMenuShowsTheFieldTopicAndEscapeRestoresTheScreen) {
  const SeekerRun run = Sample("f1", "<Down><Dump before><F1><Dump help><Esc><Dump after>");
  ExpectPage(run.screen("help"), 3, TopicStart(lines_, "FIELD"), "F1 in the field menu");
  ExpectSame(run.screen("after"), run.screen("before"), "Escape from help");
}

TEST_F(SampleHelp, F1ShowsTheTopicOfTheScreenItIsPressedOn) {
  // The options screen asks for its own topic; the screens after it show theirs.
  struct Case { const char* keys; int topic; const char* heading; };
  const Case cases[] = {
      {"<F2><F1>", 2, "OPTIONS"},
      {"<F2><F3><F1>", 3, "FIELD"},
      {"<F2><F5><F1>", 5, "SETS"},
      {"<F2><Left><F1>", 1, "FUNCTION KEYS"},
  };
  for (const auto& c : cases) {
    const Screen s = Sample("f1-topic", std::string(c.keys) + "<Dump s>").screen("s");
    ExpectPage(s, c.topic, TopicStart(lines_, c.heading), c.keys);
  }
}

// ---- Options ----

// Item r of the options window: the label in 25 columns, then the value.
std::string OptionRow(const Screen& s, int r, int n) { return s.At(4 + r, 18, n); }

TEST_F(SampleScreens, EveryOptionRowStepsThroughItsChoices) {
  struct Case { int row; std::string label; std::vector<std::string> choices; };
  const std::vector<Case> cases = {
      {1, "Search Set:", {"ENTIRE DATABASE (SET 0)", "LAST SET CREATED", "SELECTED SET", "ENTIRE DATABASE (SET 0)"}},
      {2, "Group Search:", {"GROUP ONLY", "SETS ONLY", "SETS WITH GROUP", "GROUP ONLY"}},
      {3, "Post Search:",
       {"RETURN TO SETS (F5)", "DISPLAY SET FOUND", "RETURN TO FIELDS (F3)", "RETURN TO SEARCH (F4)",
        "RETURN TO SETS (F5)"}},
      {4, "Output Set:", {"LAST SET CREATED", "LAST SET DISPLAYED", "THE SEARCH SET", "SELECTED SET", "LAST SET CREATED"}},
      {5, "Output Format:", {"COMPLETE COMPANY PROFILE", "MAILING LABEL", "TARGET MARKET CARD", "COMPLETE COMPANY PROFILE"}},
      {6, "Company Profile Format:", {"CONSECUTIVE PRINT", "ONE RECORD/PAGE", "CONSECUTIVE PRINT"}},
      {7, "Output Device:", {"SCREEN", "PRINTER", "DISK", "SCREEN"}},
      {8, "Output Order:",
       {"ZIP CODE", "COMPANY ALPHA", "NUMBER OF EMPLOYEES", "PRIMARY SIC", "CITY", "COUNTY", "ZIP CODE"}},
      {10, "Export Format:",
       {"COMMA DELIMITED", "FIXED FIELD", "PRINT TO DISK", "SPREADSHEET (XLSX)", "CSV WITH HEADINGS", "COMMA DELIMITED"}},
  };
  // One run: each row in turn, a dump after every Enter.
  std::string keys = kToOptions;
  for (const auto& c : cases) {
    keys += "<Home>";
    for (int i = 1; i < c.row; ++i) keys += "<Down>";
    keys += "<Dump r" + std::to_string(c.row) + "_0>";
    for (size_t k = 1; k < c.choices.size(); ++k) keys += "<Enter><Dump r" + std::to_string(c.row) + "_" + std::to_string(k) + ">";
  }
  const SeekerRun run = Sample("options-steps", keys);
  for (const auto& c : cases) {
    for (size_t k = 0; k < c.choices.size(); ++k) {
      const Screen s = run.screen(std::string(1, 'r').append(std::to_string(c.row)).append(1, '_').append(std::to_string(k)));
      std::string want = c.label;
      want.resize(25, ' ');
      want += c.choices[k];
      EXPECT_EQ(OptionRow(s, c.row, static_cast<int>(want.size()) + 1), want + " ")
          << c.label << " after " << k << " Enters:\n" << s.Dump();
      // The stepped row keeps the highlight.
      EXPECT_EQ(s.AttrAt(4 + c.row, 18), s.AttrAt(4 + c.row, 40)) << c.label;
    }
  }
}

TEST_F(SampleScreens, TheOutputDeviceShowsInTheKeyBarAtOnce) {
  const std::string toDevice = std::string(kToOptions) + "<Down><Down><Down><Down><Down><Down>";
  const SeekerRun run = Sample("device", toDevice + "<Enter><Dump printer><Enter><Dump disk><Enter><Dump screen>");
  EXPECT_EQ(run.screen("printer").At(25, 1, 14), "  F6=Printer  ");
  EXPECT_EQ(run.screen("disk").At(25, 1, 14), "  F6=Disk     ");
  EXPECT_EQ(run.screen("screen").At(25, 1, 14), "  F6=Screen   ");
  // The rest of the bar stays in its columns.
  for (const char* name : {"printer", "disk", "screen"}) {
    EXPECT_EQ(run.screen(name).At(25, 13, 68).substr(0, 12), "   F7=Group ") << name;
  }
  // Leaving the options keeps the device on the main screen.
  EXPECT_EQ(Sample("device-kept", toDevice + "<Enter><F3><Dump s>").screen("s").At(25, 1, 12), "  F6=Printer");
}

TEST_F(SampleScreens, TextOptionsTakeTheirAnswers) {
  struct Case { const char* name; int row; const char* typed; std::string label; std::string shown; };
  const Case cases[] = {
      {"title-mixed", 9, "Acme Parts List<Enter>", "Printout Title:", "Acme Parts List"},
      {"title-empty", 9, "<Enter>", "Printout Title:", "CALDEN VANTORIUM"},
      {"title-escape", 9, "New<Esc>", "Printout Title:", "CALDEN VANTORIUM"},
      {"prefix-lower", 11, "mylist<Enter>", "Export File Name Prefix:", "MYLIST"},
      {"prefix-empty", 11, "<Enter>", "Export File Name Prefix:", "SAVE"},
  };
  for (const auto& c : cases) {
    std::string keys = kToOptions;
    for (int i = 1; i < c.row; ++i) keys += "<Down>";
    const SeekerRun run = Sample(c.name, keys + "<Dump before><Enter><Dump asked>" + c.typed + "<Dump after>");
    std::string want = c.label;
    want.resize(25, ' ');
    want += c.shown;
    const Screen after = run.screen("after");
    EXPECT_EQ(OptionRow(after, c.row, static_cast<int>(want.size()) + 1), want + " ") << c.name << "\n" << after.Dump();
    // The dialog is gone: everything but the row is as before.
    const Screen before = run.screen("before");
    for (int r = 1; r <= 25; ++r) {
      if (r == 4 + c.row) continue;
      EXPECT_EQ(after.text[static_cast<size_t>(r - 1)], before.text[static_cast<size_t>(r - 1)]) << c.name << " row " << r;
    }
  }
}

TEST_F(SampleScreens, TextOptionDialogsShowTheirPrompts) {
  const SeekerRun title = Sample("title-dialog", std::string(kToOptions) + "<End><Up><Up><Up><Enter><Dump s>Ab<Dump typed>");
  ExpectScreen(title.screen("s"), "e2e_options_title_dialog");
  const SeekerRun prefix = Sample("prefix-dialog", std::string(kToOptions) + "<End><Up><Enter><Dump s>ab<Dump typed>");
  ExpectScreen(prefix.screen("s"), "e2e_options_prefix_dialog");
  // As typed in the title, upper-cased in the prefix.
  EXPECT_NE(title.screen("typed").Dump().find("Ab_"), std::string::npos) << title.screen("typed").Dump();
  EXPECT_NE(prefix.screen("typed").Dump().find("AB_"), std::string::npos) << prefix.screen("typed").Dump();
}

// ---- Label options and the personnel priority ----

TEST_F(SampleScreens, LabelOptionsAndThePersonnelPriorityDialog) {
  const std::string toLabels = std::string(kToOptions) + "<End><Enter>";
  const SeekerRun run = Sample("labels", toLabels + "<Dump labels><Down><Down><Down><Down><Enter><Dump priority>" +
                                       "4,1,2<Enter><Dump answered><Home><Enter><Dump options>");
  ExpectScreen(run.screen("labels"), "e2e_label_options");
  ExpectScreen(run.screen("priority"), "e2e_priority_dialog");
  const std::string answered = run.screen("answered").Dump();
  EXPECT_NE(answered.find("Personnel Priority:    4,1,2"), std::string::npos) << answered;
  // "Return to Options Menu" leads back to the options window.
  ExpectSame(run.screen("options"), Sample("labels-back", std::string(kToOptions) + "<End><Dump s>").screen("s"),
             "returning from the label options");
}

// ---- The exit question ----

TEST_F(SampleScreens, TheExitQuestion) {
  const SeekerRun asked = Sample("exit", "<Down><Dump before><F10><Dump asked>x<Dump still>N<Dump after>");
  const Screen s = asked.screen("asked");
  ExpectScreen(s, "e2e_exit_question");
  EXPECT_EQ(s.At(12, 21, 1), "╔");
  EXPECT_EQ(s.At(16, 21, 1), "╚");
  EXPECT_EQ(s.At(14, 23, 36), "Are you sure you want to exit? (Y/N)");
  ExpectSame(asked.screen("still"), s, "a key other than Y or N");
  ExpectSame(asked.screen("after"), asked.screen("before"), "N at the exit question");

  // "Y" (or "y") ends the run at once with status 0 on a cleared screen; the
  // keys after it are never read.
  for (const char* yes : {"Y", "y"}) {
    const SeekerRun ended = Sample(std::string("exit-") + yes, std::string("<F10>") + yes + "<Dump never>");
    EXPECT_FALSE(fs::exists(ended.dir / "never.txt")) << yes;
    const Screen last = ended.last();
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(last.At(r, 1, 80), std::string(80, ' ')) << yes << " row " << r;
    // In the normal colours: grey on blue.
    std::string normal;
    for (int c = 1; c <= 80; ++c) normal += "17";
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(last.attr.at(static_cast<size_t>(r - 1)), normal) << yes << " row " << r;
  }
}

}  // namespace
}  // namespace seeker
