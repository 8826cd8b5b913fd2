// The main and procedure error handlers: their decisions and screens.
#include <gtest/gtest.h>

#include "database/dictionary.h"
#include "database/dictionary_reader.h"
#include "dictionary_fixture.h"
#include "errors_backend.h"
#include "frame/errors.h"
#include "frame/globals.h"

namespace seeker {
namespace {

// Calls the two error handlers with an error number and a location, then checks the outcome they
// return, the globals they change and the text left on the page. SetUp puts the shared state back
// first, since dictionary, hooks and flags are globals that outlive a test. A test then queues its
// keys through Keys, sets the globals it cares about and calls a handler. An ending arrives as a
// thrown ProgramEnd, which ExpectEnd catches and returns. A wait with no key left throws one too,
// with status 99, so no test hangs on it.
class ErrorsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Parsed anew for each test, because some tests write their own hint over diskHints[2] and the
    // next one must not find it.
    dictionary = ParseDictionary(testing::FixtureDatabase().DictionaryText());
    altError = 0;
    hintShown = 0;
    printAborted = false;
    ResetErrorHooks();
    LoadScheme(1);
  }
  // Installs a new backend over the given keys and returns the queue it shares, so a test can see
  // which keys were left. With an empty list, a handler that waits for a key ends with status 99.
  std::shared_ptr<testing::KeyQueue> Keys(std::deque<Key> keys) { return testing::InstallCapture(std::move(keys)); }
};

TEST_F(ErrorsTest, AHintedErrorInTheMainLoopShowsTheDiskScreenAndReturnsToTheFieldMenu) {
  // The first two keys must be taken and ignored. If 'x' or Escape went on, Enter would stay in
  // the queue and the check for an empty queue would fail.
  auto keys = Keys({Key::Character('x'), Key::Character(kEscape), Key::Character(kEnter)});
  currentMenu = MENU_SETS;
  // Static, so that the lambdas below reach them without a capture; cleared on the next line
  // because statics keep their values when the test is repeated.
  static bool closed, skips;
  closed = skips = false;
  errorHooks.closeExportFile = [] { closed = true; };
  errorHooks.clearMenuSkips = [] { skips = true; };
  EXPECT_EQ(HandleMainError(61, 250), ErrorOutcome::MainLoop);
  EXPECT_TRUE(keys->keys.empty());  // only Enter goes on
  EXPECT_EQ(testing::RowAt(4, 30, 27), "DISK RELATED ERROR! 61  250");
  EXPECT_EQ(testing::RowAt(8, 10, 21), "Check system for:    ");
  EXPECT_EQ(testing::Row(10), std::string(9, ' ') + "Disk full: free some space");
  EXPECT_EQ(testing::Row(12), std::string(9, ' ') + "Other possibilities:");
  EXPECT_EQ(testing::Row(14), std::string(9, ' ') + "Drive door open");
  EXPECT_EQ(testing::RowAt(23, 28, 25), " PRESS ENTER TO CONTINUE ");
  EXPECT_EQ(System().page.attr(23, 28), AttrNormal());
  EXPECT_EQ(currentMenu, MENU_FIELD);
  EXPECT_TRUE(closed);
  EXPECT_TRUE(skips);
  EXPECT_EQ(hintShown, 1);
}

TEST_F(ErrorsTest, AHintedErrorDuringStartUpRestartsTheDriveSearchAtC) {
  auto keys = Keys({Key::Character(kEnter)});
  searchDrive = 'F';
  databaseLocation = "F:";
  // Location 50 belongs to start-up, so a hinted error gives RestartLoading here where 61 at 250
  // gives MainLoop. The drive letter and the location string have to go back to C together.
  EXPECT_EQ(HandleMainError(71, 50), ErrorOutcome::RestartLoading);
  EXPECT_EQ(searchDrive, 'C');
  EXPECT_EQ(databaseLocation, "C:");
}

TEST_F(ErrorsTest, Error75AtLocation200OrAboveAlsoFindsTheHintFor76) {
  // Entry 2 becomes a hint for 76, while the error handled is 75: row 10 can show this text only
  // if the handler also looks under the other number.
  dictionary.diskHints[2] = DiskHint{76, "Path not found"};
  auto keys = Keys({Key::Character(kEnter)});
  EXPECT_EQ(HandleMainError(75, 300), ErrorOutcome::MainLoop);
  EXPECT_EQ(testing::Row(10), std::string(9, ' ') + "Path not found");
  EXPECT_EQ(altError, 0);  // cleared on the way back
}

struct EndCase {
  std::string name;
  int error;
  int location;
  // Expected rows from row 1 down: entry i is compared with row i + 1. An empty string demands a
  // blank row, and rows past the end of the list are not looked at.
  std::vector<std::string> lines;
};
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }
class EndingErrorTest : public ErrorsTest, public ::testing::WithParamInterface<EndCase> {};
TEST_P(EndingErrorTest, ShowsItsScreenAndEnds) {
  // No keys at all: a handler that waited here would end with status 99, so the check for status 1
  // also shows that it ends without waiting.
  auto keys = Keys({});
  // All bits set, so the check sees which ones the ending clears: 0xFF without 0x40 and 0x20 is
  // 0x9F, and the other six must survive.
  System().bios.keyboardFlags = 0xFF;
  ProgramEnd end = testing::ExpectEnd([&] { HandleMainError(GetParam().error, GetParam().location); });
  EXPECT_EQ(end.status, 1);
  EXPECT_TRUE(end.onErrorScreen);
  EXPECT_EQ(System().bios.keyboardFlags, 0x9F);  // Caps Lock and Num Lock off
  for (size_t i = 0; i < GetParam().lines.size(); ++i)
    EXPECT_EQ(testing::Row(static_cast<int>(i) + 1), GetParam().lines[i]) << testing::PageText();
}
// The name of a case becomes the end of its test's name, so names must be unique and free of
// blanks. FileHandles lists the first eight rows of its screen; the next test looks at rows
// further down.
INSTANTIATE_TEST_SUITE_P(
    Cases, EndingErrorTest,
    ::testing::Values(
        EndCase{"WorkAreasTooLarge", 152, 100, {"ERROR # 152  AT LINE  100", testing::kManual, ""}},
        EndCase{"DamagedDictionary", 62, 44, {"ILLEGAL OR DAMAGED SYSTEM FILE", testing::kManual, ""}},
        EndCase{"OutOfMemory", 7, 300,
                {"OUT OF MEMORY:  THIS PRODUCT REQUIRES APPROX. 480K OF FREE MEMORY",
                 "PLEASE REMOVE ENOUGH MEMORY RESIDENT UTILITIES TO PROVIDE", "THE NEEDED RAM", "", testing::kManual}},
        EndCase{"MissingFileAfterTheIndexes", 53, 52,
                {"SYSTEM FILE MISSING FROM DISK", "IF YOU NEED ADDITIONAL HELP:", "ERROR # 53  AT LINE  52",
                 testing::kManual}},
        EndCase{"FileHandles", 75, 51,
                {"You must change the number of files set in your CONFIG.SYS file to 20 or more.", "",
                 "Please proceed with ONE of the following options:", "",
                 "            Option A:  1) Run the program SETFILES supplied with this",
                 "                       software package (type SETFILES and press ENTER).", "",
                 "                       2) Reboot your computer."}}),
    [](const auto& info) { return info.param.name; });

TEST_F(ErrorsTest, TheFileHandleAdviceEndsWithItsLastOption) {
  auto keys = Keys({});
  testing::ExpectEnd([] { HandleMainError(75, 51); });
  EXPECT_EQ(testing::Row(10), std::string(23, ' ') + "NOTE-  SETFILES will add the line FILES=20 to the");
  EXPECT_EQ(testing::Row(14), std::string(12, ' ') + "Option B:  1) You may edit the CONFIG.SYS file in your root");
  EXPECT_EQ(testing::Row(21), std::string(23, ' ') + "2) Reboot your computer.");
  EXPECT_EQ(testing::Row(22), "");
}

TEST_F(ErrorsTest, TheUnavailablePrinterPortAtStartUpIsNoted) {
  auto keys = Keys({});
  printerAvailable = true;
  EXPECT_EQ(HandleMainError(68, 52), ErrorOutcome::Resume);
  EXPECT_FALSE(printerAvailable);
}

struct PrinterCase {
  Key answer;
  int location;
  ErrorOutcome outcome;
  bool aborted;
  int menu;
};
class PrinterProblemTest : public ErrorsTest, public ::testing::WithParamInterface<PrinterCase> {};
TEST_P(PrinterProblemTest, DecidesByTheAnswerAndTheStep) {
  auto keys = Keys({});
  static std::string first;
  static Key answer;
  first.clear();
  answer = GetParam().answer;
  // Takes the place of the printer box: it keeps the first of the three texts and returns the
  // case's key at once, so no key has to be queued.
  errorHooks.printerProblem = [](const std::string& a, const std::string&, const std::string&) {
    first = a;
    return answer;
  };
  errorHooks.previousMenu = []() -> int { return MENU_OUTPUT; };
  currentMenu = MENU_SETS;
  EXPECT_EQ(HandleMainError(27, GetParam().location), GetParam().outcome);
  EXPECT_EQ(first, "PRINTER PROBLEM!");
  EXPECT_EQ(printAborted, GetParam().aborted);
  EXPECT_EQ(currentMenu, GetParam().menu);
}
// An ordinary key at 208 or 7600 repeats the step, but at 300 it returns to the main loop. Escape,
// F3 and F5 set printAborted; the two at 208 and 7600 give AbandonStep, the one at 300 still gives
// MainLoop. Escape takes its menu from previousMenu, F3 goes to MENU_FIELD.
INSTANTIATE_TEST_SUITE_P(
    Answers, PrinterProblemTest,
    ::testing::Values(PrinterCase{Key::Character('x'), 208, ErrorOutcome::RepeatStep, false, MENU_SETS},
                      PrinterCase{Key::Character('x'), 7600, ErrorOutcome::RepeatStep, false, MENU_SETS},
                      PrinterCase{Key::Character('x'), 300, ErrorOutcome::MainLoop, false, MENU_SETS},
                      PrinterCase{Key::Character(kEscape), 208, ErrorOutcome::AbandonStep, true, MENU_OUTPUT},
                      PrinterCase{Key::Extended(kScanF3), 7600, ErrorOutcome::AbandonStep, true, MENU_FIELD},
                      PrinterCase{Key::Extended(kScanF5), 300, ErrorOutcome::MainLoop, true, MENU_SETS}));

TEST_F(ErrorsTest, AProcedureErrorWithoutAHintReportsWithDiagnostics) {
  auto keys = Keys({});
  errorHooks.currentField = [] { return 7; };
  testing::ExpectEnd([] { HandleProcedureError(64, 230); });
  EXPECT_EQ(testing::Row(1), "ERROR # 64  AT LINE  230");
  EXPECT_EQ(testing::Row(2), testing::kManual);
  EXPECT_EQ(testing::Row(4), "ERROR= 64  230");
  EXPECT_EQ(testing::Row(6), "srt= 7");
}

TEST_F(ErrorsTest, AProcedureErrorWithAHintSkipsTheStep) {
  auto keys = Keys({Key::Character(kEnter)});
  EXPECT_EQ(HandleProcedureError(61, 230), ErrorOutcome::Resume);
  // The whole row is compared, so the procedure handler's heading must stand without the error
  // number and location that the main handler adds.
  EXPECT_EQ(testing::Row(4), std::string(29, ' ') + "DISK RELATED ERROR!");
}

// A failure of a user's file or of a search's database file never ends the
// program: without a hint of the dictionary the program's own hint comes
// first and all of the dictionary's hints follow; the field menu is next.
struct BuiltInHintCase {
  const char* name;
  int error;
  // Together with the error this decides whether a built-in hint exists: 76 at kLocSaveSetList
  // shows one, 76 at kLocMainLoop ends the program.
  int location;
  const char* first;  // the text at row 10
};
void PrintTo(const BuiltInHintCase& c, std::ostream* os) { *os << c.name; }
class BuiltInHintTest : public ErrorsTest, public ::testing::WithParamInterface<BuiltInHintCase> {};

TEST_P(BuiltInHintTest, ShowsTheDiskScreenAndGoesToTheFieldMenu) {
  const BuiltInHintCase& c = GetParam();
  auto keys = Keys({Key::Character(kEnter)});
  currentMenu = MENU_SETS;
  EXPECT_EQ(HandleMainError(c.error, c.location), ErrorOutcome::MainLoop);
  const std::string report = "DISK RELATED ERROR! " + std::to_string(c.error) + "  " + std::to_string(c.location);
  EXPECT_EQ(testing::RowAt(4, 30, static_cast<int>(report.size())), report) << testing::PageText();
  EXPECT_EQ(testing::Row(10), std::string(9, ' ') + c.first);
  EXPECT_EQ(testing::Row(12), std::string(9, ' ') + "Other possibilities:");
  EXPECT_EQ(testing::Row(14), std::string(9, ' ') + "Disk full: free some space");
  EXPECT_EQ(testing::Row(15), std::string(9, ' ') + "Drive door open");
  EXPECT_EQ(currentMenu, MENU_FIELD);
  // Stays at the 0 from SetUp because the first text was the program's own; a hint found in the
  // dictionary leaves 1 in the test of error 61 at 250.
  EXPECT_EQ(hintShown, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BuiltInHintTest,
    ::testing::Values(
        BuiltInHintCase{"PathOnSave", 76, kLocSaveSetList, "Path not found - check the drive letter and directory"},
        BuiltInHintCase{"MissingOnLoad", 53, kLocLoadSetList, "File not found - check the name, drive and directory"},
        BuiltInHintCase{"AccessOnExport", 75, kLocExport, "Access denied - the file or directory may be read-only"},
        BuiltInHintCase{"NameOfANote", 64, kLocWriteNote, "Bad file name - use letters, digits and one dot"},
        BuiltInHintCase{"ShortRecordFile", kErrShortDatabaseFile, kLocReadRecord,
                        "Damaged database file - copy the database files again"},
        BuiltInHintCase{"ShortPostings", kErrShortDatabaseFile, kLocPostings,
                        "Damaged database file - copy the database files again"},
        BuiltInHintCase{"ShortRangeFile", kErrShortDatabaseFile, kLocRangeFiles,
                        "Damaged database file - copy the database files again"},
        BuiltInHintCase{"ShortKeyFile", kErrShortDatabaseFile, kLocOrderKeys,
                        "Damaged database file - copy the database files again"},
        BuiltInHintCase{"NoWordsForIt", 57, kLocExport, "Disk problem - check the drive, the name and the free space"}),
    [](const auto& info) { return std::string(info.param.name); });

// Found while loading, a short database file shows the same screen and ends
// the program after Enter: loading again would only find it once more.
TEST_F(ErrorsTest, AShortDatabaseFileWhileLoadingShowsTheDiskScreenAndEnds) {
  // The second Enter is there to be left over. A handler that went back to loading and met the
  // same screen again would take it, and the size checked below would be 0.
  auto keys = Keys({Key::Character('x'), Key::Character(kEnter), Key::Character(kEnter)});
  ProgramEnd end = testing::ExpectEnd([&] { HandleMainError(kErrShortDatabaseFile, kLocRecordSizes); });
  EXPECT_EQ(end.status, 1);
  EXPECT_TRUE(end.onErrorScreen);
  EXPECT_EQ(keys->keys.size(), 1u);  // one Enter, no loading again
  EXPECT_EQ(testing::RowAt(4, 30, 27), "DISK RELATED ERROR! 111  58");
  EXPECT_EQ(testing::Row(10), std::string(9, ' ') + "Damaged database file - copy the database files again");
}

TEST_F(ErrorsTest, TheDictionarysHintGoesBeforeTheBuiltInOne) {
  auto keys = Keys({Key::Character(kEnter)});
  EXPECT_EQ(HandleMainError(61, kLocSaveSetList), ErrorOutcome::MainLoop);
  EXPECT_EQ(testing::Row(10), std::string(9, ' ') + "Disk full: free some space");
  EXPECT_EQ(testing::Row(14), std::string(9, ' ') + "Drive door open");
  // The hint already shown at row 10 is not listed a second time, and no built-in text is added,
  // so the list of other possibilities has one row.
  EXPECT_EQ(testing::Row(15), "");
}

TEST_F(ErrorsTest, AProcedureErrorOfAUsersFileShowsTheBuiltInHintAndSkipsTheStep) {
  auto keys = Keys({Key::Character(kEnter)});
  EXPECT_EQ(HandleProcedureError(76, kLocExport), ErrorOutcome::Resume);
  EXPECT_EQ(testing::Row(4), std::string(29, ' ') + "DISK RELATED ERROR!");
  EXPECT_EQ(testing::Row(10), std::string(9, ' ') + "Path not found - check the drive letter and directory");
}

TEST_F(ErrorsTest, AnErrorWithoutAHintElsewhereStillEnds) {
  auto keys = Keys({});
  testing::ExpectEnd([] { HandleMainError(76, kLocMainLoop); });
  EXPECT_EQ(testing::Row(1), "ERROR # 76  AT LINE  200");
}

TEST_F(ErrorsTest, AFailedExistenceTestGoesOnSilently) {
  auto keys = Keys({});
  // The third argument marks the failure as that of an existence test. With no keys queued, a
  // screen that waited would throw ProgramEnd and fail the test.
  EXPECT_EQ(HandleProcedureError(53, 230, true), ErrorOutcome::Resume);
}

TEST_F(ErrorsTest, AMainLoopStepHandsItsFailureToTheMainHandler) {
  auto keys = Keys({Key::Character(kEnter)});
  EXPECT_TRUE(RunMainStep([] {}));
  // False tells the caller that the step failed and has been dealt with. The single Enter queued
  // above is for this step's screen; the empty step needs none.
  EXPECT_FALSE(RunMainStep([] { RaiseAt(61, 260); }));
  EXPECT_EQ(currentMenu, MENU_FIELD);
}

TEST_F(ErrorsTest, AFailureInTheMainLoopIsNotTakenForOneOfStartUp) {
  // Start-up leaves the location of its last step behind. A failure that a
  // screen raises without naming a place of its own must still be handled as
  // one after start-up: a hinted disk error returns to the field menu instead
  // of restarting the database loading, and a 75 finds the hint for 76
  // instead of showing the file-handle advice.
  dictionary.diskHints[2] = DiskHint{76, "Path not found"};
  struct Case {
    int error;
    std::string hint;
  };
  for (const Case& c : {Case{61, "Disk full: free some space"}, Case{75, "Path not found"}}) {
    SCOPED_TRACE(c.error);
    auto keys = Keys({Key::Character(kEnter)});
    currentLocation = kLocLayout;
    currentMenu = MENU_SETS;
    searchDrive = 'D';
    // Raise names no location, unlike RaiseAt, so the result depends on the stale kLocLayout
    // having been replaced by the time the handler reads it.
    EXPECT_FALSE(RunMainStep([&] { Raise(c.error); }));
    EXPECT_EQ(testing::Row(10), std::string(9, ' ') + c.hint);
    EXPECT_EQ(currentMenu, MENU_FIELD);
    EXPECT_EQ(searchDrive, 'D');  // no restart of the drive search
  }
}

TEST_F(ErrorsTest, EndProgramAfterTheExitQuestionEndsWithStatus0) {
  System().bios.keyboardFlags = 0x60;
  ProgramEnd end = testing::ExpectEnd([] { EndProgram(); });
  EXPECT_EQ(end.status, 0);
  EXPECT_FALSE(end.onErrorScreen);
  EXPECT_EQ(System().bios.keyboardFlags, 0);
}

}  // namespace
}  // namespace seeker
