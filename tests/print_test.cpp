// Printouts byte for byte through a printer file (or a print-to-disk file):
// title blocks, labels with their heights, laser pages and envelopes, cards
// cut to their height, profiles in both modes; the print questions; the
// sheet-feed pause; printer commands that fail, with abort and retry.
#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "frame/errors.h"
#include "options/settings.h"
#include "output/print.h"
#include "platform/drives.h"
#include "sets/setnames.h"
#include "tests/scratch.h"
#include "tests/ui_fixture.h"

namespace seeker {
namespace {

namespace fs = std::filesystem;

// A notice with its two phrases at characters 5 to 24 and 26 to 52.
const std::string kNotice = "FOR SEEKER TEST FIXTURES A SMALL SYNTHETIC DIRECTORY - NOT REAL";
// Profiles and cards expect this shortened form as their notice line, while the title block of
// consecutive profiles carries the whole kNotice.
const std::string kNoticeTail = "EEKER TEST FIXTURES A SMALL SYNTHETIC DIRECTORY - NOT REAL";  // from the sixth character

// The expected texts are built from these helpers, so each printed line ends in carriage return
// and line feed, as the printer gets it.
std::string L(const std::string& text) { return text + "\r\n"; }
// Lines without a single character, as the title blocks and page margins give them; Blanks below
// stands for lines that hold one blank. The tests compare bytes, so the two can't be swapped.
std::string Empty(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "\r\n";
  return s;
}
std::string Blanks(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += " \r\n";
  return s;
}
// The text must not be longer than width: the subtraction is done unsigned, so a longer text would
// ask for a huge string and throw.
std::string Pad(const std::string& text, int width) { return text + std::string(width - text.size(), ' '); }
std::string Rep(char c, int n) { return std::string(static_cast<size_t>(n), c); }
const std::string kFormFeedLine = "\f\r\n";

// The printer problem boxes a test sees, answered from a queue of keys.
struct ProblemBoxes {
  // One key is taken for each box. The queue must hold as many keys as the test expects boxes,
  // since front() on an empty deque is undefined.
  std::deque<Key> answers;
  std::vector<std::string> shown;  // the first line of each box
};
// AnswerProblem is a free function and can't see the fixture, so it reaches the queue through this
// pointer, which SetUp aims at the running test's boxes_.
ProblemBoxes* boxes = nullptr;
Key AnswerProblem(const std::string& line1, const std::string& line2, const std::string& line3) {
  // All three lines are kept, joined by bars, so that one string comparison checks the complete
  // wording of a box.
  boxes->shown.push_back(line1 + "|" + line2 + "|" + line3);
  Key k = boxes->answers.front();
  boxes->answers.pop_front();
  return k;
}

// Gives each test a printer that is a plain file, a set 5 of 120 records and known titles and
// notice. A test starts a run, lays lines into the shared buffer, prints them and compares the
// bytes that TakePrinted returns. The notice, settings, hooks and line width are global, so
// TearDown puts them back.
class PrintTest : public testing::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    dir_ = fs::temp_directory_path() / ("seeker-print-" + std::to_string(::getpid()));
    // The name holds just the process id, so tests of one process share the directory; clearing it
    // keeps an earlier test's printout out of this one.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    testing::RemoveAtExit(dir_);
    keptNotice_ = dataNotice;
    dataNotice = kNotice;
    // 29 entries make 28 the last valid index; the texts at 27 and 28 are the beginnings of the
    // two note lines on a card.
    dictionary.labelTexts.assign(29, "");
    dictionary.labelTexts[27] = "N1: ";
    dictionary.labelTexts[28] = "N2: ";
    BuildSettings();
    // Cards and profiles take this title, mailing labels the header set in the next line, so a
    // mix-up of the two shows in the expected bytes.
    settings.row(kRowPrintoutTitle).choices = {"TEST PRINTOUT"};
    settings.labelRow(kLabelPrintoutHeader).text = "ACME LABELS";
    setTable.Allocate(0);
    // Number 5 and size 120 come back in the title blocks as "SET # 5- 120 RECORDS", and 120 is
    // the upper limit for the start record.
    setTable.SetSize(5, 120);
    WriteSetName(5, "STEEL WIRE");
    UsePrinter(printerFile().string());
    boxes_.answers.clear();
    boxes = &boxes_;
    errorHooks.printerProblem = AnswerProblem;
  }
  void TearDown() override {
    // The device is destroyed while the test's problem hook is still installed; the hooks are
    // reset after it.
    lpt_.reset();
    ResetErrorHooks();
    dataNotice = keptNotice_;
    BuildSettings();
    // Starting a run of labels changes the global line width, to 73 for two across for example,
    // which later tests must not inherit.
    SetPrinterLineWidth(kPrinterLineWidth);
  }

  fs::path printerFile() const { return dir_ / "printer.out"; }
  void UsePrinter(const std::string& setting) {
    // The old device goes before the setting changes and the new one is made after it, so no
    // device lives across a change of printer.
    lpt_.reset();
    SetPrinter(setting);
    lpt_ = std::make_unique<Device>("LPT1:");
  }
  // What the printer got since the last look; its printout is ended.
  std::string TakePrinted() {
    // The job has to end before the file is read, or the last bytes might not be there yet.
    // Removing the file afterwards makes the next call return just what was printed since.
    lpt_->EndJob();
    std::string bytes = Slurp(printerFile());
    fs::remove(printerFile());
    return bytes;
  }
  static std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    // A file that doesn't exist reads as an empty string, which is how a test sees that nothing
    // was printed.
    s << in.rdbuf();
    return s.str();
  }

  // A run of set 5 (120 records, "STEEL WIRE") on the test's printer.
  PrintRun Start(int format, int profileMode = 1) {
    PrintRun run = StartPrintRun(format, 5, profileMode, nullptr);
    // The run holds a plain pointer to the device that lpt_ owns. A test that wants another
    // printer calls UsePrinter before Start, because UsePrinter destroys the device an earlier run
    // points to.
    run.printer = lpt_.get();
    return run;
  }
  // A buffer holding the given lines from line 0 (labels: column 0).
  LineBuffer Buffer(int width, int across, const std::vector<std::vector<std::string>>& columns) {
    // Every buffer made here lies over the same bytes_, so a second call wipes the lines of the
    // first. A test that needs several records at once must bring its own storage.
    bytes_.fill(' ');
    LineBuffer b{bytes_.data(), width, across};
    for (size_t a = 0; a < columns.size(); ++a)
      for (size_t l = 0; l < columns[a].size(); ++l) b.Put(static_cast<int>(l), static_cast<int>(a), columns[a][l]);
    return b;
  }
  // Prints one record of the buffer, lines 0 to last, without notes.
  PrintOutcome Print(PrintRun& run, LineBuffer& b, int last, bool lastOfSet = false,
                     const std::string& header = " RECORD #3 OF 120 ") {
    // PrintRecord may lower the last line, as it does for a card that is too long. Here that
    // change stays in the local copy, so a test that checks it calls PrintRecord itself.
    RecordNotes notes;
    bool n1 = false, n2 = false;
    return PrintRecord(run, b, last, header, notes, n1, n2, lastOfSet);
  }
  // The title blocks of the labels (the header "ACME LABELS") with e extra line feeds.
  static std::string LabelTitle(int e) {
    // Five printed lines and 1 + e empty ones make 6 + e lines, the height of one label, so the
    // labels that follow stay in step with the sheet. Where the blanks don't divide evenly the odd
    // one goes to the left: 11 characters in 28 get 9 before and 8 after.
    return L(Rep('*', 30)) + L("*         ACME LABELS        *") + L("*    SEEKER TEST FIXTURES    *") +
           L("* A SMALL SYNTHETIC DIRECTORY*") + L(Rep('*', 30)) + Empty(1 + e);
  }

  fs::path dir_;
  std::string keptNotice_;
  std::unique_ptr<Device> lpt_;
  std::array<uint8_t, kLineBufferBytes> bytes_{};
  ProblemBoxes boxes_;
};

const std::vector<std::string> kLabel = {"", "JOHN SMITH, PRESIDENT", "ACME STEEL CO", "12 MAIN ST",
                                         "AKRON, OH  44301"};

TEST_F(PrintTest, OneLabelWithTwoExtraLineFeedsFollowsAnEightLineTitleLabel) {
  settings.labelRow(kLabelExtraLineFeeds).choice = 3;  // e = 2
  PrintRun run = Start(kMailingLabel);
  // The first record of a run brings the title block, and that asks for a key first; without one
  // queued the test would have no answer to give.
  Use(" ");  // the alignment prompt
  LineBuffer b = Buffer(34, 1, {kLabel});
  EXPECT_FALSE(Print(run, b, 4, true).aborted);
  EXPECT_FALSE(EndPrintRun(run).aborted);
  // Four text lines and four blank ones make 8, the same height as the title label with e = 2.
  const std::string label = L(Pad("JOHN SMITH, PRESIDENT", 34)) + L(Pad("ACME STEEL CO", 34)) +
                            L(Pad("12 MAIN ST", 34)) + L(Pad("AKRON, OH  44301", 34)) + Blanks(4);
  EXPECT_EQ(TakePrinted(), LabelTitle(2) + label);
  // The counter stands one above the records printed: 2 after one record here, 9 after eight in
  // the retry test.
  EXPECT_EQ(run.labelCounter, 2);
}

TEST_F(PrintTest, ALaserPageHoldsNineLabelsBetweenItsMargins) {
  settings.labelRow(kLabelLaserPrinter).choice = 2;  // e = 0: 57 lines, 9 labels a page column
  PrintRun run = Start(kMailingLabel);
  EXPECT_EQ(run.linesPerPage, 57);
  // A label is 6 lines high when e is 0, and 57 / 6 rounded down is 9.
  EXPECT_EQ(run.labelsPerColumn, 9);
  Use(" ");
  const std::vector<std::string> label = {"", "A", "B", "C", "D", "E"};
  const std::string printed = L(Pad("A", 34)) + L(Pad("B", 34)) + L(Pad("C", 34)) + L(Pad("D", 34)) +
                              L(Pad("E", 34)) + Blanks(1);
  for (int r = 1; r <= 9; ++r) {
    // The title label takes the first of the nine places, so records 1 to 8 fill the page and
    // record 9 has to open the next one.
    LineBuffer b = Buffer(34, 1, {label});
    ASSERT_FALSE(Print(run, b, 5, r == 9).aborted);
  }
  // Both pages come to 60 lines: 3 above, 9 * 6 = 54 of labels and 3 to fill up, then 3 above, 6
  // of the one label and 51 to fill up.
  std::string page1 = Empty(3) + LabelTitle(0);
  for (int i = 0; i < 8; ++i) page1 += printed;
  page1 += Empty(3);
  // The ninth record starts the second page, filled to its end as the set's last.
  const std::string page2 = Empty(3) + printed + Empty(57 - 6);
  EXPECT_EQ(TakePrinted(), page1 + page2);
}

TEST_F(PrintTest, LabelRowsAcrossLoseTheirTrailingBlanksAndEnvelopesTheirIndent) {
  struct Case {
    const char* what;
    int across;
    int indentChoice;  // (choice - 1) * 5 blanks
    std::vector<std::vector<std::string>> columns;
    std::string lines;  // lines 1 to 5 as printed
  };
  // With two across, a row is cut after its last text, but a row without text keeps one blank:
  // with an indent of five it prints six. One across isn't cut: 10 blanks of indent and 34 of
  // label make 44 on each line.
  const std::vector<Case> cases = {
      {"two across", 2, 1, {{"", "JOHN", "ACME", "", "", ""}, {"", "MARY", "", "", "", ""}},
       L("JOHN" + Rep(' ', 30) + "MARY") + L("ACME") + Blanks(3)},
      {"two across with an indent", 2, 2, {{"", "JOHN", "", "", "", ""}, {"", "MARY", "", "", "", ""}},
       L("     JOHN" + Rep(' ', 30) + "MARY") + L("      ") + L("      ") + L("      ") + L("      ")},
      {"one across keeps its width", 1, 3, {{"", "JOHN", "ACME", "", "", ""}},
       L(Rep(' ', 10) + Pad("JOHN", 34)) + L(Rep(' ', 10) + Pad("ACME", 34)) + L(Rep(' ', 44)) + L(Rep(' ', 44)) +
           L(Rep(' ', 44))},
  };
  for (const Case& c : cases) {
    // The settings are in place before Start, because StartPrintRun takes label values into the
    // run.
    settings.labelRow(kLabelIndentForEnvelopes).choice = c.indentChoice;
    settings.labelRow(kLabelLabelsAcross).choice = c.across;
    PrintRun run = Start(kMailingLabel);
    // With firstPage off the title block and its alignment prompt are skipped, so no key has to be
    // queued and the output holds just the label.
    run.firstPage = false;
    LineBuffer b = Buffer(34, c.across, c.columns);
    ASSERT_FALSE(Print(run, b, 5).aborted) << c.what;
    ASSERT_FALSE(EndPrintRun(run).aborted) << c.what;
    // Five body lines and the one blank line of a label's height.
    EXPECT_EQ(TakePrinted(), c.lines + Blanks(1)) << c.what;
  }
}

TEST_F(PrintTest, ACardOfTwentyLinesIsCutToSeventeenWithItsNotesAtTheEnd) {
  PrintRun run = Start(kTargetMarketCard);
  run.firstPage = false;
  std::vector<std::string> lines;
  // Eighteen body lines, 0 to 17, and the two note lines below make 20, three more than a card has
  // room for.
  for (int l = 0; l < 18; ++l) lines.push_back("CARD LINE " + std::to_string(l));
  lines.push_back("N1: CALL BACK");
  lines.push_back("N2: SENT CATALOGUE");
  LineBuffer b = Buffer(47, 1, {lines});
  RecordNotes notes;
  notes.text[1] = "CALL BACK";
  notes.text[2] = "SENT CATALOGUE";
  notes.count = 2;
  bool n1 = true, n2 = true;
  int last = 19;
  // Called directly, not through Print, because the shortened last line comes back in `last`.
  ASSERT_FALSE(PrintRecord(run, b, last, " RECORD #1 OF 120 ", notes, n1, n2, false).aborted);
  EXPECT_EQ(last, 16);
  std::string card;
  for (int l = 0; l < 15; ++l) card += L(Pad("CARD LINE " + std::to_string(l), 47));
  card += L(Pad("N1: CALL BACK", 47)) + L(Pad("N2: SENT CATALOGUE", 47)) + L(kNoticeTail);
  EXPECT_EQ(TakePrinted(), card);

  // A short card is filled with blank lines to 18 under its notice line.
  LineBuffer s = Buffer(47, 1, {{"SHORT CARD"}});
  ASSERT_FALSE(Print(run, s, 0).aborted);
  // One text line, the notice and 16 blank lines give the same 18 lines as the full card, so cards
  // stay in step.
  EXPECT_EQ(TakePrinted(), L(Pad("SHORT CARD", 47)) + L(kNoticeTail) + Blanks(16));
}

TEST_F(PrintTest, ProfilesEndWithAFormFeedOnePerPageAndTheNoticeConsecutively) {
  const std::string header = " RECORD #3 OF 120 ";  // 18 characters: 61 dots to 79
  const std::string body = L(header + Rep('.', 61)) + L(Pad("ACME STEEL CO", 76)) + L(Pad("12 MAIN ST", 76));
  struct Case {
    int mode;
    std::string expected;
  };
  // Mode 2 sets six blank lines above the record, one before the notice and a form feed after it;
  // mode 1 just follows the notice with two empty lines.
  const std::vector<Case> cases = {
      {2, Blanks(6) + body + L(" ") + L(kNoticeTail) + kFormFeedLine},
      {1, body + L(kNoticeTail) + Empty(2)},
  };
  for (const Case& c : cases) {
    PrintRun run = Start(kCompanyProfile, c.mode);
    run.firstPage = false;
    LineBuffer b = Buffer(76, 1, {{"ACME STEEL CO", "12 MAIN ST"}});
    ASSERT_FALSE(Print(run, b, 1, false, header).aborted);
    EXPECT_EQ(TakePrinted(), c.expected) << "mode " << c.mode;
  }
}

// A damaged record's control characters never reach the printer as line
// ends or form feeds: each prints as a blank, so lines and pages stay whole.
TEST_F(PrintTest, AControlCharacterOfARecordPrintsAsABlank) {
  const std::string header = " RECORD #3 OF 120 ";
  PrintRun run = Start(kCompanyProfile, 1);
  run.firstPage = false;
  // The explicit length keeps the zero byte inside the text, which would otherwise end the string
  // there. The 11 also takes in the literal's closing zero, which falls where the line is blank
  // anyway.
  LineBuffer b = Buffer(76, 1, {{"ACME\r\nSTEEL\fCO", std::string("12\0MAIN\tST", 11)}});
  ASSERT_FALSE(Print(run, b, 1, false, header).aborted);
  // Carriage return and line feed each become a blank of their own, hence the two blanks after
  // ACME; the line keeps its width of 76.
  EXPECT_EQ(TakePrinted(), L(header + Rep('.', 61)) + L(Pad("ACME  STEEL CO", 76)) + L(Pad("12 MAIN ST", 76)) +
                               L(kNoticeTail) + Empty(2));
}

TEST_F(PrintTest, TitleBlocksOfTheCardAndTheProfiles) {
  // "TEST PRINTOUT" is 13 characters, "SET # 5- 120 RECORDS" 20, "STEEL WIRE" 10.
  const std::string card = L(Rep('*', 45)) + Empty(3) + L(Rep('*', 45)) +
                           L("*" + Rep(' ', 15) + "TEST PRINTOUT" + Rep(' ', 15) + "*") +
                           L("*" + Rep(' ', 12) + "SEEKER TEST FIXTURES" + Rep(' ', 11) + "*") +
                           L("*" + Rep(' ', 8) + "A SMALL SYNTHETIC DIRECTORY" + Rep(' ', 8) + "*") +
                           L("*" + Rep(' ', 12) + "SET # 5- 120 RECORDS" + Rep(' ', 11) + "*") +
                           L("*" + Rep(' ', 17) + "STEEL WIRE" + Rep(' ', 16) + "*") + L(Rep('*', 45)) + Empty(5) +
                           L(Rep('*', 45)) + Empty(1);
  // The box is 74 wide, so 72 remain inside: 13 characters leave 59 blanks, 30 on the left and 29
  // on the right. The form feed gives the title a page to itself.
  const std::string onePerPage = Empty(6) + Empty(22) + L(Rep('*', 74)) +
                                 L("*" + Rep(' ', 30) + "TEST PRINTOUT" + Rep(' ', 29) + "*") +
                                 L("*" + Rep(' ', 26) + "SEEKER TEST FIXTURES" + Rep(' ', 26) + "*") +
                                 L("*" + Rep(' ', 23) + "A SMALL SYNTHETIC DIRECTORY" + Rep(' ', 22) + "*") +
                                 L("*" + Rep(' ', 26) + "SET # 5- 120 RECORDS" + Rep(' ', 26) + "*") +
                                 L("*" + Rep(' ', 31) + "STEEL WIRE" + Rep(' ', 31) + "*") + L(Rep('*', 74)) +
                                 kFormFeedLine;
  // The rules are 19 wide, the 13 characters of the title and three blanks at either side. The set
  // line here has a blank before its dash, which the boxed titles lack.
  const std::string consecutive = L(Rep('=', 19)) + L("   TEST PRINTOUT   ") + L(Rep('=', 19)) + Empty(1) +
                                  L("    SET # 5 - 120 RECORDS") + L("STEEL WIRE") + L(kNotice) + L(Rep('_', 79)) +
                                  L(Rep('=', 79)) + Empty(2);
  struct Case {
    int format;
    int mode;
    const std::string& expected;
  };
  for (const Case& c : {Case{kTargetMarketCard, 1, card}, Case{kCompanyProfile, 2, onePerPage},
                        Case{kCompanyProfile, 1, consecutive}}) {
    PrintRun run = Start(c.format, c.mode);
    Use(" ");
    ASSERT_FALSE(PrintTitleBlock(run).aborted);
    // The flag is cleared once the block is out, so the records that follow don't print it again.
    EXPECT_FALSE(run.firstPage);
    EXPECT_EQ(TakePrinted(), c.expected) << c.format << " mode " << c.mode;
  }
}

TEST_F(PrintTest, PrintToDiskWritesTheSameBytesWithoutAnAlignmentPrompt) {
  settings.labelRow(kLabelIndentForEnvelopes).choice = 2;  // five blanks
  const fs::path p2d = dir_ / "SAVE.P2D";
  // Drive E: is mapped to the test's directory, so the file named with a drive letter ends up
  // where Slurp can read it.
  SetDrive('E', dir_);
  {
    TextOutput file("E:SAVE.P2D", TextOutput::Mode::Create);
    PrintRun run = StartPrintRun(kMailingLabel, 5, 1, &file);
    EXPECT_EQ(run.printer, nullptr);
    Use("");  // no key: a prompt would end the test's run
    LineBuffer b = Buffer(34, 1, {{"", "JOHN"}});
    ASSERT_FALSE(Print(run, b, 1, true).aborted);
    // No key is queued, so this can pass only if a run to disk goes on without asking for one.
    EXPECT_FALSE(SheetFeedPause(run, 18).aborted);
    file.Commit();
  }
  // The title block is never indented; each label line is.
  EXPECT_EQ(Slurp(p2d), LabelTitle(0) + L("     " + Pad("JOHN", 34)) + Blanks(5));
  EXPECT_FALSE(fs::exists(printerFile()));
  // The drive mapping is global and TearDown doesn't undo it, so the test does so itself.
  ResetDrives();
}

TEST(PrintTitleBlockLine, CentresTheTextBetweenTwoAsterisks) {
  struct Case {
    const char* text;
    int width;
    const char* line;
  };
  // The width counts both asterisks, so 6 leaves 4 for the text. One spare blank goes to the left
  // ("* ABC*"), and a longer text is cut on the right to the 4 that fit.
  for (const Case& c : {Case{"AB", 6, "* AB *"}, Case{"ABC", 6, "* ABC*"}, Case{"A", 6, "*  A *"},
                        Case{"ABCDEFG", 6, "*ABCD*"}, Case{"", 5, "*   *"}, Case{"ABCD", 6, "*ABCD*"}}) {
    EXPECT_EQ(TitleBlockLine(c.text, c.width), c.line) << c.text << " in " << c.width;
  }
}

TEST_F(PrintTest, StartPrintRunTakesTheLabelValuesAndSetsTheLineWidth) {
  struct Case {
    int format;
    int across, extraChoice, laser, formFeed;
    int linesPerPage, perColumn, lineWidth;
    const char* title;
  };
  // The plain label page has 66 lines, and 66 / 6 gives 11 labels. The line width is 80 for one
  // across and 34 for each label plus 5 otherwise, so 73 for two and 141 for four. The card row
  // sets the label options too, and its values stay at 66, 11 and 80.
  const std::vector<Case> cases = {
      {kMailingLabel, 1, 1, 1, 1, 66, 11, 80, "ACME LABELS"},
      {kMailingLabel, 2, 3, 2, 2, 55, 6, 2 * 34 + 5, "ACME LABELS"},  // laser: 57 - 2 lines, 55 / 8 labels
      {kMailingLabel, 4, 1, 2, 1, 57, 9, 4 * 34 + 5, "ACME LABELS"},
      {kTargetMarketCard, 4, 3, 2, 2, 66, 11, 80, "TEST PRINTOUT"},
  };
  for (const Case& c : cases) {
    settings.labelRow(kLabelLabelsAcross).choice = c.across;
    settings.labelRow(kLabelExtraLineFeeds).choice = c.extraChoice;
    settings.labelRow(kLabelLaserPrinter).choice = c.laser;
    settings.labelRow(kLabelFormFeed).choice = c.formFeed;
    // Mode 2 is passed on purpose to formats that have no such choice; the run must come back with
    // mode 1.
    const PrintRun run = StartPrintRun(c.format, 5, 2, nullptr);
    EXPECT_EQ(run.linesPerPage, c.linesPerPage) << c.format << c.across;
    EXPECT_EQ(run.labelsPerColumn, c.perColumn) << c.format << c.across;
    EXPECT_EQ(PrinterLineWidth(), c.lineWidth) << c.format << c.across;
    EXPECT_EQ(run.title, c.title);
    EXPECT_EQ(run.profileMode, 1);  // only the profile prints one record a page
    EXPECT_EQ(run.setSize, 120);
    EXPECT_EQ(run.setName, "STEEL WIRE");
    EXPECT_TRUE(run.firstPage);
  }
  EXPECT_EQ(StartPrintRun(kCompanyProfile, 5, 2, nullptr).profileMode, 2);
}

TEST_F(PrintTest, TheStartRecordLiesInTheSet) {
  struct Case {
    const char* keys;
    // The offset counts from 0, so record 120 is 119, and 2.5 is rounded to record 3, which is 2.
    int offset;
    bool escaped;
    int key;
  };
  currentMenu = MENU_SETS;
  const std::vector<Case> cases = {
      {"<Enter>", 0, false, 0},        // empty: the first record
      {"1<Enter>", 0, false, 0},
      {"120<Enter>", 119, false, 0},
      {"2.5<Enter>", 2, false, 0},     // to the nearest whole number
      {"0<Enter><Esc>", 0, true, 0},   // each refused answer asks again
      {"121<Enter><Esc>", 0, true, 0},
      {"40000<Enter><Esc>", 0, true, 0},
      {"x<Enter>7<Enter>", 6, false, 0},
      {"<F3>", 0, false, MENU_FIELD},
  };
  for (const Case& c : cases) {
    Use(c.keys);
    const DialogAnswer a = AskStartRecord(120);
    EXPECT_EQ(a.value, c.offset) << c.keys;
    EXPECT_EQ(a.escaped, c.escaped) << c.keys;
    EXPECT_EQ(a.key, c.key) << c.keys;
    // A function key is reported in the answer's key and currentMenu stays as it was; the change
    // of menu is left to the caller.
    EXPECT_EQ(currentMenu, MENU_SETS) << c.keys;
  }
}

TEST_F(PrintTest, ThePrintModeIsAskedWithTwoItems) {
  struct Case {
    const char* keys;
    int mode;
    bool escaped;
  };
  // Items count from 1, so the 0 that goes with Escape can't be taken for a mode.
  for (const Case& c : {Case{"<Enter>", 1, false}, Case{"<Down><Enter>", 2, false}, Case{"<Esc>", 0, true}}) {
    Use(c.keys);
    const DialogAnswer a = AskPrintMode();
    EXPECT_EQ(a.value, c.mode) << c.keys;
    EXPECT_EQ(a.escaped, c.escaped) << c.keys;
  }
}

TEST_F(PrintTest, TheAlignmentPromptAbortsOnEscapeOrAFunctionKey) {
  struct Case {
    const char* keys;
    bool aborted;
    int menu;
  };
  for (const Case& c : {Case{"<Esc>", true, 0}, Case{"<F5>", true, MENU_SETS}, Case{"x", false, 0}}) {
    PrintRun run = Start(kCompanyProfile);
    Use(c.keys);
    LineBuffer b = Buffer(76, 1, {{"ACME STEEL CO"}});
    const PrintOutcome o = Print(run, b, 0);
    EXPECT_EQ(o.aborted, c.aborted) << c.keys;
    EXPECT_EQ(o.menu, c.menu) << c.keys;
    // After an abort the flag is still set, because the title block has not been printed.
    EXPECT_EQ(run.firstPage, c.aborted) << c.keys;
    EXPECT_EQ(TakePrinted().empty(), c.aborted) << c.keys;  // nothing printed after an abort
  }
}

TEST_F(PrintTest, SheetFeedPausesWhenASheetIsFull) {
  PrintRun run = Start(kMailingLabel);
  // These fields are set directly, over what Start took from the settings, to get a sheet of 10
  // rows of two: full after 18 labels, then every 20 more, at 38 and 58.
  run.across = 2;
  run.labelsPerColumn = 10;
  run.sheetFeed = true;
  run.setSize = 60;
  // The title label and 9 rows of two fill the first sheet; 10 rows of two each later one.
  for (int n = 2; n <= 60; n += 2) EXPECT_EQ(SheetFull(run, n), n == 18 || n == 38 || n == 58) << n;
  // 38 was a full sheet a moment ago; now it is also the end of the set, and a pause would ask for
  // a sheet that nothing is printed on.
  run.setSize = 38;
  EXPECT_FALSE(SheetFull(run, 38));  // never after the last record
  run.sheetFeed = false;
  EXPECT_FALSE(SheetFull(run, 18));
  run.sheetFeed = true;
  struct Case {
    const char* keys;
    bool aborted;
    int menu;
  };
  for (const Case& c : {Case{"<Esc>", true, 0}, Case{"<F3>", true, MENU_FIELD}, Case{"x", false, 0}}) {
    Use(c.keys);
    const PrintOutcome o = SheetFeedPause(run, 18);
    EXPECT_EQ(o.aborted, c.aborted) << c.keys;
    EXPECT_EQ(o.menu, c.menu) << c.keys;
  }
}

// A printout as the output run drives it: the records, then the end.
PrintOutcome PrintOut(PrintRun& run, const std::vector<LineBuffer>& records, std::vector<int> lastLines) {
  for (size_t i = 0; i < records.size(); ++i) {
    // PrintRecord gets a copy it may change, since the caller's records are const; lastLines is
    // taken by value for the same reason.
    LineBuffer b = records[i];
    RecordNotes notes;
    bool n1 = false, n2 = false;
    PrintOutcome o = PrintRecord(run, b, lastLines[i], " RECORD #1 OF 120 ", notes, n1, n2, i + 1 == records.size());
    // An abort returns at once, without EndPrintRun, so the caller sees the outcome of the record
    // that stopped the run.
    if (o.aborted) return o;
  }
  // A command that reads all its input and then fails shows this only when the run is ended, so
  // the end has an outcome of its own.
  return EndPrintRun(run);
}

TEST_F(PrintTest, AFailingPrinterCommandShowsThePrinterProblemOnce) {
  struct Case {
    const char* command;
    Key answer;
    int menu;
  };
  // However far the command got before it failed, the user sees one box,
  // and Escape or a function key gives the printout up.
  currentMenu = MENU_SETS;
  // The first command exits without reading, the last reads everything and fails by its exit
  // status. In that last case even Enter gives an aborted run with a single box.
  for (const Case& c : {Case{"|false", Key::Character(kEscape), 0},
                        Case{"|false", Key::Extended(kScanF5), MENU_SETS},
                        Case{"|cat > /dev/null; exit 1", Key::Character(kEnter), 0}}) {
    UsePrinter(c.command);
    boxes_.shown.clear();
    // Just one answer is queued, so a second box would find no key.
    boxes_.answers = {c.answer};
    // This flag is global, so it is cleared to keep one case's abort out of the next.
    printAborted = false;
    PrintRun run = Start(kCompanyProfile);
    Use(" ");
    LineBuffer b = Buffer(76, 1, {{"ACME STEEL CO"}});
    const PrintOutcome o = PrintOut(run, {b}, {0});
    EXPECT_TRUE(o.aborted) << c.command;
    EXPECT_EQ(o.menu, c.menu) << c.command;
    ASSERT_EQ(boxes_.shown.size(), 1u) << c.command;
    EXPECT_EQ(boxes_.shown[0],
              "PRINTER PROBLEM!|Please check your printer before trying to print again.|(press ESCAPE to abort printing)");
    EXPECT_FALSE(lpt_->jobOpen());
    EXPECT_EQ(currentMenu, MENU_SETS) << "the run decides where to go on";
  }
}

TEST_F(PrintTest, ARetryStartsTheCommandAgainWithTheTitleBlockAndTheCurrentRecord) {
  // The command's first start reads nothing, so that its pipe breaks once
  // the printout is more than a pipe holds; the next start prints.
  const fs::path started = dir_ / "started";
  const fs::path out = dir_ / "piped.out";
  // The file "started" tells the starts apart: the first finds it missing, creates it and ends
  // unread; the second finds it and appends its input to the output file.
  UsePrinter("|if [ -e '" + started.string() + "' ]; then cat >> '" + out.string() + "'; else touch '" +
             started.string() + "'; fi");
  boxes_.answers = {Key::Character(kEnter)};
  PrintRun run = Start(kCompanyProfile);
  Use(" ");
  // Eight records of 150 lines, about 12 KB each.
  std::vector<std::array<uint8_t, kLineBufferBytes>> store(8);
  // Each record lies in its own array of store, because the fixture's bytes_ holds just one. Store
  // has its full size from the beginning, so the pointers into it stay valid.
  std::vector<LineBuffer> records;
  std::vector<std::string> printed;
  for (int r = 0; r < 8; ++r) {
    LineBuffer b{store[static_cast<size_t>(r)].data(), 76, 1};
    std::string bytes = L(" RECORD #1 OF 120 " + Rep('.', 61));
    for (int l = 0; l < 150; ++l) {
      const std::string text = "RECORD " + std::to_string(r) + " LINE " + std::to_string(l);
      b.Put(l, 0, text);
      bytes += L(Pad(text, 76));
    }
    records.push_back(b);
    printed.push_back(bytes + L(kNoticeTail) + Empty(2));
  }
  // 149 is the index of the last of 150 lines. At 78 bytes a line the eight records come to some
  // 94 KB, more than the 64 KB a Linux pipe holds by default.
  const PrintOutcome o = PrintOut(run, records, std::vector<int>(8, 149));
  EXPECT_FALSE(o.aborted);
  EXPECT_EQ(boxes_.shown.size(), 1u);
  const std::string title = L(Rep('=', 19)) + L("   TEST PRINTOUT   ") + L(Rep('=', 19)) + Empty(1) +
                            L("    SET # 5 - 120 RECORDS") + L("STEEL WIRE") + L(kNotice) + L(Rep('_', 79)) +
                            L(Rep('=', 79)) + Empty(2);
  // The second start got the title block and every record from the one that failed.
  const std::string got = Slurp(out);
  // Which record is being printed when the pipe breaks depends on timing, so any record k is
  // accepted as the first one, provided that the title comes before it and all records from k to
  // the last follow without a gap or a repeat.
  bool found = false;
  for (size_t k = 0; k < printed.size() && !found; ++k) {
    std::string expected = title;
    for (size_t r = k; r < printed.size(); ++r) expected += printed[r];
    found = got == expected;
  }
  EXPECT_TRUE(found) << got.size() << " bytes";
  // Eight records and one, the same as for a run without a retry: the record printed a second time
  // isn't counted twice.
  EXPECT_EQ(run.labelCounter, 9);
}

}  // namespace
}  // namespace seeker
