// Loading a damaged or incomplete database: the screen each failure gives,
// the program's end, and that nothing is written to the database directory.
#include <gtest/gtest.h>

#include <functional>

#include "database/dictionary.h"
#include "database/filelayouts.h"
#include "database/records.h"
#include "database/termindex.h"
#include "dictionary_fixture.h"
#include "errors_backend.h"
#include "frame/errors.h"
#include "frame/globals.h"

namespace seeker {
namespace {

using testing::FixtureDatabase;
using testing::ScratchDir;
namespace fs = std::filesystem;

// One row of the table below. Either function may be null, and the test checks before calling,
// because calling an empty std::function throws. A trailing "" in lines is a check too: it demands
// that the row after the message is blank.
struct DamageCase {
  std::string name;
  std::function<void(FixtureDatabase&)> change;      // before writing
  std::function<void(const fs::path&)> damage;       // after writing
  std::vector<std::string> lines;                    // rows 1.. of the screen
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of DamageCase.
// Without it a failing case would be printed as raw bytes instead of its name.
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

std::vector<DamageCase> DamageCases() {
  // Content faults go through change, so that Write puts them on disk; missing files go through
  // damage, since Write has to run before there is a file to remove. The values sit just past a
  // limit or break one rule: 3001 is 3 * 1000 + 1, leaving one byte over, and the function key
  // table gives a count of 11 with 11 values, so count and values agree and only the size is at
  // fault.
  std::vector<DamageCase> cases = {
      {"NoMark", [](FixtureDatabase& db) { db.replaced[1] = "BIGRC00\r\n"; }, nullptr,
       {"ILLEGAL OR DAMAGED SYSTEM FILE", testing::kManual, ""}},
      {"CountNotANumber", [](FixtureDatabase& db) { db.replaced[4] = "X\r\n1,2\r\n"; }, nullptr,
       {"ILLEGAL OR DAMAGED SYSTEM FILE", testing::kManual, ""}},
      {"NegativeCount", [](FixtureDatabase& db) { db.replaced[13] = "-2\r\n"; }, nullptr,
       {"ILLEGAL OR DAMAGED SYSTEM FILE", testing::kManual, ""}},
      {"TooManyHints", [](FixtureDatabase& db) { db.hints.assign(11, "61Disk"); }, nullptr,
       {"ILLEGAL OR DAMAGED SYSTEM FILE", testing::kManual, ""}},
      {"EntryCacheNotThreeBytesAWhole", [](FixtureDatabase& db) { db.entryCache = 3001; }, nullptr,
       {"ILLEGAL OR DAMAGED SYSTEM FILE", testing::kManual, ""}},
      {"SecondDirectoryLonger", [](FixtureDatabase& db) { db.secondDirectoryLines = 3; }, nullptr,
       {"ILLEGAL OR DAMAGED SYSTEM FILE", testing::kManual, ""}},
      {"TemplateCountsDiffer", [](FixtureDatabase& db) { db.replaced[31] = "1\r\n7\r\n3\r\n8,9,9\r\n3\r\n4,5,6\r\n1\r\n10\r\n"; },
       nullptr, {"ILLEGAL OR DAMAGED SYSTEM FILE", testing::kManual, ""}},
      {"FunctionKeyTableTooLong", [](FixtureDatabase& db) { db.replaced[28] = "11\r\n1,2,3,4,5,6,0,0,0,0,0\r\n"; },
       nullptr, {"ILLEGAL OR DAMAGED SYSTEM FILE", testing::kManual, ""}},
      {"EndsInsideTheItems", [](FixtureDatabase& db) { for (int k = 20; k <= 40; ++k) db.replaced[k] = ""; },
       nullptr, {"ILLEGAL OR DAMAGED SYSTEM FILE", testing::kManual, ""}},
      {"TermBlockFileMissing", nullptr, [](const fs::path& d) { fs::remove(d / "TERM1.BLK"); },
       {"SYSTEM FILE MISSING FROM DISK", "IF YOU NEED ADDITIONAL HELP:", "ERROR # 53  AT LINE  47", testing::kManual}},
      {"TermEntryFileMissing", nullptr, [](const fs::path& d) { fs::remove(d / "TERM1.ENT"); },
       {"SYSTEM FILE MISSING FROM DISK", "IF YOU NEED ADDITIONAL HELP:", "ERROR # 53  AT LINE  48", testing::kManual}},
      {"PositionFileMissing", nullptr, [](const fs::path& d) { fs::remove(d / "RECPOS.DAT"); },
       {"SYSTEM FILE MISSING FROM DISK", "One of the missing files is C:RECPOS.DAT", "IF YOU NEED ADDITIONAL HELP:",
        "ERROR # 53  AT LINE  49", testing::kManual}},
      {"TextFileMissing", nullptr, [](const fs::path& d) { fs::remove(d / "RECTXT.DAT"); },
       {"SYSTEM FILE MISSING FROM DISK", "One of the missing files is C:RECTXT.DAT", "IF YOU NEED ADDITIONAL HELP:",
        "ERROR # 53  AT LINE  49", testing::kManual}},
      {"WindowTooSmall", [](FixtureDatabase& db) { db.windowSize = 1999; }, nullptr,
       {"ERROR # 6  AT LINE  56", testing::kManual, ""}},
      {"ItemsAfterTheRecordFilesCutShort", [](FixtureDatabase& db) { db.replaced[40] = "2\r\nCOMPANY\r\n"; }, nullptr,
       {"ERROR # 62  AT LINE  55", testing::kManual, ""}},
  };
  // Listed files count from 1. Each gets its own case, so for i = 3 the test is ListedFile3Missing
  // and its second row ends in that file's name.
  for (int i = 1; i <= FixtureDatabase::kListedFiles; ++i) {
    std::string name = FixtureDatabase().ListedName(i);
    // The name is captured by value because the lambda runs long after this loop iteration has
    // ended.
    cases.push_back({"ListedFile" + std::to_string(i) + "Missing", nullptr,
                     [name](const fs::path& d) { fs::remove(d / name); },
                     {"SYSTEM FILE MISSING FROM DISK", "One of the missing files is C:" + name,
                      "IF YOU NEED ADDITIONAL HELP:", "ERROR # 53  AT LINE  50", testing::kManual}});
  }
  return cases;
}

class DamagedDatabaseTest : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedDatabaseTest, ShowsItsScreenAndEndsWithoutWriting) {
  const DamageCase& c = GetParam();
  ScratchDir dir("damaged-" + c.name);
  FixtureDatabase db;
  if (c.change) c.change(db);
  db.Write(dir.path);
  if (c.damage) c.damage(dir.path);
  // Taken after the damage, so that a removed file does not count as a difference in the
  // comparison at the end.
  auto before = dir.Snapshot();
  testing::UseDrives({{'C', dir.path}});
  auto keys = testing::InstallCapture({});
  // Both bits are set beforehand so that the check for zero after the end proves they were
  // cleared, not that they were never on.
  System().bios.keyboardFlags = 0x60;

  ProgramEnd end = testing::ExpectEnd([] { LoadDatabase(); });
  EXPECT_EQ(end.status, 1);
  EXPECT_TRUE(end.onErrorScreen);
  EXPECT_EQ(System().bios.keyboardFlags & 0x60, 0);
  // The vector counts from 0 and the screen from 1. Rows beyond the listed ones are not compared.
  for (size_t i = 0; i < c.lines.size(); ++i)
    EXPECT_EQ(testing::Row(static_cast<int>(i) + 1), c.lines[i]) << "row " << i + 1 << "\n" << testing::PageText();
  EXPECT_EQ(dir.Snapshot(), before);
}

// The case name becomes part of the test name, so it must be unique and hold no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, DamagedDatabaseTest, ::testing::ValuesIn(DamageCases()),
                         [](const auto& info) { return info.param.name; });

// Both drives exist but are empty, so the file name on row 2 carries no drive letter. Row 4 is
// searched only for its line number, which leaves the error number open.
TEST(StartUpErrors, NoDictionaryOnAnyDriveTriesEachLetterOnceThenReportsIt) {
  ScratchDir c("nodict-c"), d("nodict-d");
  testing::UseDrives({{'C', c.path}, {'D', d.path}});
  auto keys = testing::InstallCapture({});
  ProgramEnd end = testing::ExpectEnd([] { LoadDatabase(); });
  EXPECT_EQ(end.status, 1);
  EXPECT_EQ(testing::Row(1), "SYSTEM FILE MISSING FROM DISK");
  EXPECT_EQ(testing::Row(2), "One of the missing files is DIRDAT.WJP");
  EXPECT_EQ(testing::Row(3), "IF YOU NEED ADDITIONAL HELP:");
  EXPECT_NE(testing::Row(4).find(" AT LINE  41"), std::string::npos) << testing::Row(4);
  EXPECT_EQ(testing::Row(5), testing::kManual);
  EXPECT_EQ(searchDrive, 'C');  // after B: the letter came round to C:
}

// gtest builds a new fixture for each test, so directory and database start fresh. Changes to the
// database or the printer belong before Load, damage to the written files after it.
class LoadedDatabaseTest : public ::testing::Test {
 protected:
  ScratchDir dir{"loaded"};
  FixtureDatabase db;
  void Load() {
    db.Write(dir.path);
    testing::UseDrives({{'C', dir.path}});
    keys = testing::InstallCapture({});
    LoadDatabase();
  }
  std::shared_ptr<testing::KeyQueue> keys;
};

TEST_F(LoadedDatabaseTest, ATruncatedRecordTextFileIsADamagedDatabaseOnceARecordIsRead) {
  Load();
  EXPECT_EQ(FieldText(ReadRecord(2), 1), "BOLT");
  // The file is cut, not removed, so it is the read that fails. The successful read above shows
  // that record 2 was good until then.
  fs::resize_file(dir.path / "RECTXT.DAT", 12);
  // Without this the second read could be answered from what the first one left in memory.
  ResetRecordStore();
  // Queued before the failing read, because nothing here can add a key once HandleMainError is
  // running.
  keys->keys.push_back(Key::Character(kEnter));
  try {
    ReadRecord(2);
    FAIL() << "a short record text file was read";
  } catch (const Failure& f) {
    EXPECT_EQ(f.error, kErrShortDatabaseFile);
    // This failure returns to the main loop, unlike the term entry one in the next test, which
    // ends the program.
    EXPECT_EQ(HandleMainError(f), ErrorOutcome::MainLoop);
  }
  // The expected text is 28 characters long, matching the last argument.
  EXPECT_EQ(testing::RowAt(4, 30, 28), "DISK RELATED ERROR! 111  310");
  EXPECT_EQ(currentMenu, MENU_FIELD);
}

TEST_F(LoadedDatabaseTest, ATruncatedTermEntryFileEndsInTheErrorReportOnceAnEntryIsRead) {
  Load();
  EXPECT_EQ(ReadTermEntryByNumber(1, 3).term, "NUT");
  fs::resize_file(dir.path / "TERM1.ENT", 10);
  ResetTermIndexes();
  try {
    ReadTermEntryByNumber(1, 3);
    FAIL() << "a short term entry file was read";
  } catch (const Failure& f) {
    EXPECT_EQ(f.error, 110);
    // HandleMainError does not come back for this error, so the call is wrapped to catch the
    // program's end; only the screen is checked afterwards.
    testing::ExpectEnd([&] { HandleMainError(f); });
  }
  EXPECT_EQ(testing::Row(1), "ERROR # 110  AT LINE  320");
}

TEST_F(LoadedDatabaseTest, WithoutAPrinterPortStartUpGoesOnAndMarksThePrinterUnavailable) {
  SetPrinter("");
  // Starts as true so that false after Load shows that loading changed it.
  printerAvailable = true;
  Load();
  EXPECT_FALSE(printerAvailable);
  EXPECT_EQ(PrinterDevice(), nullptr);
  // No screen of its own, and the steps around the printer port ran: the
  // help file and the screen before it, the set name file after it.
  EXPECT_EQ(testing::PageText().find("ERROR"), std::string::npos) << testing::PageText();
  EXPECT_NO_THROW(HelpFile());
  EXPECT_NO_THROW(ScreenDevice());
  EXPECT_TRUE(fs::exists(dir.path / "DIRDAT.406"));  // created when missing
  // An assertion that stops the test, since the next line calls SetNameFile again outside any
  // check for exceptions.
  ASSERT_NO_THROW(SetNameFile());
  EXPECT_EQ(SetNameFile().recordLength(), format::kSetNameRecordBytes);
}

}  // namespace
}  // namespace seeker
