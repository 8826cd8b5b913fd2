// The error handlers on the main screens: a failure inside a screen of the
// main loop reaches the main handler, which uses the menu driver's printer
// box, previous menu, skip flags and current field.
#include <unistd.h>

#include "frame/errors.h"
#include "tests/run_seeker.h"
#include "tests/ui_fixture.h"

namespace seeker {
namespace {

using testing::EndsProgram;
using testing::UiTest;

int failingError = 0;
int failingLocation = 0;
void FailingScreen() { throw Failure(failingError, failingLocation); }

class MenuErrorHooksTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    ResetErrorHooks();
    altError = 0;
    hintShown = 0;
    printAborted = false;
    InstallMenuErrorHooks();
  }
  void TearDown() override {
    ResetErrorHooks();
    printAborted = false;
    UiTest::TearDown();
  }
  // One pass of the main loop on a screen that fails with error, location.
  void FailIn(int menu, int error, int location) {
    failingError = error;
    failingLocation = location;
    RegisterScreen(menu, FailingScreen);
    currentMenu = menu;
    EXPECT_FALSE(RunMainStep(MainLoopStep));
  }
  static testing::Screen Dumped(const std::string& name) {
    const std::filesystem::path dir = ::testing::TempDir();
    return testing::Screen{testing::ReadLines(dir / (name + ".txt")), testing::ReadLines(dir / (name + ".attr"))};
  }
};

struct PrinterAnswer {
  const char* keys;
  bool aborted;
  int menu;
};

class PrinterBoxTest : public MenuErrorHooksTest, public ::testing::WithParamInterface<PrinterAnswer> {};

TEST_P(PrinterBoxTest, TheBoxOfTheDialogsDecidesWhereTheMainLoopGoesOn) {
  menuRun.prevMenu = MENU_SETS;
  // Test processes may run side by side in the same temporary directory.
  const std::string dump = "printerbox" + std::to_string(::getpid());
  Use("<Dump " + dump + ">" + GetParam().keys);
  FailIn(MENU_OUTPUT, kErrOutOfPaper, 300);
  EXPECT_EQ(printAborted, GetParam().aborted) << GetParam().keys;
  EXPECT_EQ(currentMenu, GetParam().menu) << GetParam().keys;

  // The box of three lines and the any-key prompt, centred in the dialog slot.
  const testing::Screen box = Dumped(dump);
  std::filesystem::remove(std::filesystem::path(::testing::TempDir()) / (dump + ".txt"));
  std::filesystem::remove(std::filesystem::path(::testing::TempDir()) / (dump + ".attr"));
  const std::string lines[] = {"PRINTER PROBLEM!", "Please check your printer before trying to print again.",
                               "(press ESCAPE to abort printing)", " PRESS ANY KEY TO CONTINUE "};
  for (int k = 0; k < 4; ++k) {
    const int len = static_cast<int>(std::string(lines[k]).size());
    const int col = 14 + HalfUp(55 - len);  // interior from column 13, width 55
    EXPECT_EQ(box.At(11 + k, col, len), lines[k]) << box.Dump();
  }
  EXPECT_EQ(box.AttrAt(14, 14 + HalfUp(55 - 27)), AttrHighlight());
  // The box is gone afterwards.
  EXPECT_EQ(At(12, 20, 40), std::string(40, ' '));
}

INSTANTIATE_TEST_SUITE_P(Answers, PrinterBoxTest,
                         ::testing::Values(PrinterAnswer{"x", false, MENU_OUTPUT},
                                           PrinterAnswer{"<Enter>", false, MENU_OUTPUT},
                                           PrinterAnswer{"<Esc>", true, MENU_SETS},
                                           PrinterAnswer{"<F3>", true, MENU_FIELD},
                                           PrinterAnswer{"<F5>", true, MENU_SETS}));

TEST_F(MenuErrorHooksTest, AHintedErrorInAScreenClearsTheSkipFlagsAndOpensTheFieldMenu) {
  dictionary.diskHints = {DiskHint{}, DiskHint{61, "Disk full: free some space"}};
  menuRun.windowShown = 1;
  menuRun.frameShown = 1;
  Use("<Enter>");
  FailIn(MENU_SETS, kErrDiskFull, 250);
  EXPECT_EQ(currentMenu, MENU_FIELD);
  EXPECT_EQ(menuRun.windowShown, 0);
  EXPECT_EQ(menuRun.frameShown, 0);
}

TEST_F(MenuErrorHooksTest, ProcedureDiagnosticsNameTheCurrentField) {
  currentField = 4;
  Use("");
  EXPECT_TRUE(EndsProgram([] { HandleProcedureError(kErrBadFileName, 230); }));
  EXPECT_EQ(Row(6).substr(0, 6), "srt= 4");
}

}  // namespace
}  // namespace seeker
