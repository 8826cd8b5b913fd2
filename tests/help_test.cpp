// The help viewer: every topic of a help text, its paging keys, the limits at
// both ends of the text, leaving with a function key, and what it restores.
#include "tests/ui_fixture.h"

namespace seeker {
namespace {

using testing::EndsProgram;
using testing::UiTest;

// A help text of 80 lines: topic t starts at line 10t - 9, the last help line is 80.
std::string HelpLine(int n) {
  if (n < 1 || n > 80) throw std::runtime_error("read past the help text: line " + std::to_string(n));
  std::string line = "HELP LINE " + std::to_string(n);
  line.resize(70, ' ');
  return line;
}

class HelpTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    dictionary.helpTopicStart = {1, 1, 11, 21, 31, 41, 51, 71, 81};
    kept = helpLineReader;
    helpLineReader = HelpLine;
  }
  void TearDown() override { helpLineReader = kept; }
  std::string (*kept)(int) = nullptr;

  // The first help line shown and the number of help lines on the page.
  std::pair<int, int> ShownLines(int topRow) {
    int first = 0, count = 0;
    for (int k = 1; k <= kHelpPageLines; ++k) {
      std::string text = At(topRow + 1 + k, 6, 70);
      if (text.rfind("HELP LINE ", 0) != 0) continue;
      int n = std::stoi(text.substr(10));
      if (count == 0) first = n;
      EXPECT_EQ(n, first + count) << "row " << topRow + 1 + k;
      EXPECT_LE(n, 80);
      ++count;
    }
    return {first, count};
  }
};

TEST_F(HelpTest, EveryTopicOpensOnItsFirstLine) {
  for (int topic = 1; topic <= 7; ++topic) {
    Use("");
    EXPECT_TRUE(EndsProgram([&] { ShowHelp(topic); }));
    const int top = topic == 6 ? 2 : 3;
    EXPECT_EQ(page().ch(top, 4), kFrameTopLeft) << topic;
    EXPECT_EQ(page().ch(top + 21, 77), kFrameBottomRight) << topic;
    EXPECT_EQ(At(top + 1, 5, 72), std::string(kHelpHeader)) << topic;
    EXPECT_EQ(AttrAt(top + 1, 5), AttrHighlight());
    auto [first, count] = ShownLines(top);
    EXPECT_EQ(first, HelpTopicStart(topic)) << topic;
    EXPECT_EQ(count, std::min(18, 81 - first)) << topic;  // never past line 80
    EXPECT_EQ(At(top + 20, 5, 72), std::string(72, ' ')) << topic;  // the last interior row
    ResetScreenStack();
  }
}

// Printing and exporting have topics of their own only in a help that holds
// them; otherwise output's topic 6 stands in for them.
TEST_F(HelpTest, OutputTopicsFallBackToTheDisplayTopic) {
  const struct {
    std::vector<int> starts;
    int printing, exporting;
  } cases[] = {
      {{1, 1, 11, 21, 31, 41, 51, 71, 81}, 6, 6},                // the seven topics
      {{1, 1, 11, 21, 31, 41, 51, 61, 71, 76, 81}, 8, 9},        // and printing, exporting
      {{1, 1, 11, 21, 31, 41, 51, 61, 71, 81, 81}, 8, 6},        // an empty exporting topic
  };
  for (const auto& c : cases) {
    dictionary.helpTopicStart = c.starts;
    EXPECT_EQ(OutputHelpTopic(kPrintingHelpTopic), c.printing);
    EXPECT_EQ(OutputHelpTopic(kExportingHelpTopic), c.exporting);
    EXPECT_EQ(OutputHelpTopic(kOutputHelpTopic), kOutputHelpTopic);
  }
}

TEST_F(HelpTest, PagingKeysStayInsideTheHelpText) {
  struct Case { const char* keys; int topic; int first; };
  const Case cases[] = {
      {"<PgDn>", 1, 19},
      {"<PgDn><PgDn><PgDn><PgDn>", 1, 63},  // 55 + 18 > 81: the page that ends on line 80
      {"<End>", 1, 63},
      {"<End><Down>", 1, 63},
      {"<End><Up>", 1, 62},
      {"<PgUp>", 3, 3},
      {"<PgUp><PgUp>", 3, 1},  // Page Up goes back past the topic's start
      {"<Home>", 5, 1},
      {"<Up><Up>", 2, 9},
      {"<Down>", 2, 12},
      {"<Home><Up>", 2, 1},
      {"<PgDn>", 7, 63},
  };
  for (const auto& c : cases) {
    Use(c.keys);
    EXPECT_TRUE(EndsProgram([&] { ShowHelp(c.topic); }));
    auto [first, count] = ShownLines(3);
    EXPECT_EQ(first, c.first) << c.keys << " in topic " << c.topic;
    ResetScreenStack();
  }
}

TEST_F(HelpTest, LeavingRestoresTheScreenAndTheDialogSlot) {
  struct Case { const char* keys; int result; };
  const Case cases[] = {{"<PgDn><Esc>", 0}, {"<F4>", kScanF4}, {"<F2>", kScanF2}, {"x<F1><F6><F5>", kScanF5}};
  for (const auto& c : cases) {
    WriteText("UNDER THE HELP WINDOW", 10, 20, 0x17);
    const std::string before = page().dumpText();
    menuStates[MENU_DIALOG].topRow = 14;
    windowTitle = "KEPT TITLE";
    System().bios.keyboardFlags = kNumLockBit;
    Use(c.keys);
    EXPECT_EQ(ShowHelp(1), c.result) << c.keys;
    EXPECT_EQ(page().dumpText(), before) << c.keys;
    EXPECT_EQ(menuStates[MENU_DIALOG].topRow, 14);
    EXPECT_EQ(windowTitle, "KEPT TITLE");
    EXPECT_EQ(System().bios.keyboardFlags, kNumLockBit);
    EXPECT_EQ(ScreenStackDepth(), 0);
  }
}

TEST_F(HelpTest, ExitQuestionInsideTheViewerNests) {
  Use("<F10>n<Esc>");
  EXPECT_EQ(ShowHelp(2), 0);
  EXPECT_EQ(ScreenStackDepth(), 0);
}

TEST_F(HelpTest, HelpMenuShowsTheChosenTopicAndFollowsItsFunctionKey) {
  // First-letter type-ahead: S selects Search (topic 4), Enter opens it, F5 leaves for the sets.
  currentMenu = MENU_HELP;
  selection[MENU_HELP] = 3;
  Use("S<Enter><F5>");
  MainLoopStep();
  EXPECT_EQ(helpTopic, 4);
  EXPECT_EQ(currentMenu, MENU_SETS);

  currentMenu = MENU_HELP;
  Use("S<Enter><Dump topic>");
  EXPECT_TRUE(EndsProgram([] { MainLoopStep(); }));
  auto [first, count] = ShownLines(3);
  EXPECT_EQ(first, 41);  // topic 5, "Sets"
}

TEST_F(HelpTest, F1InAMenuShowsTheScreensTopicAndFollowsTheKeyItWasLeftWith) {
  helpTopic = 3;
  UseList(MENU_FIELD, {"A", "B"}, 2);
  Use("<F1><F4>");
  MenuRun run;
  run.menu = MENU_FIELD;
  RunMenu(run);
  EXPECT_EQ(run.menu, MENU_SEARCH);
}

}  // namespace
}  // namespace seeker
