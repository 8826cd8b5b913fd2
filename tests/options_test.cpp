// The Settings record: defaults, row texts, stepping, the table limits and
// the derived search set, output set and group mode.
#include <gtest/gtest.h>

#include "options/settings.h"
#include "platform/failure.h"

namespace seeker {
namespace {

// Checks the global settings record and the values worked out from it. ResetSettings fills the
// option and label tables with their defaults; the tests then step rows or write to them and
// compare the shown text, the accessors and the globals for the set numbers and the group mode.
// After a row is changed, UpdateSetNumbers or UpdateGroupMode is called to bring those globals in
// line, whereas ChangeSearchSet and ChangeOutputSet change row and number in one call. Rows count
// from 1, the expected lists from 0.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetSettings(); }
};

TEST_F(SettingsTest, RowsShowTheirDefaults) {
  // The value starts in column 26, after a label filled to 25 characters. The comparison is exact,
  // so the blank after SCREEN counts too.
  const std::vector<std::string> expected = {
      "Search Set:              ENTIRE DATABASE (SET 0)",
      "Group Search:            GROUP ONLY",
      "Post Search:             RETURN TO SETS (F5)",
      "Output Set:              LAST SET CREATED",
      "Output Format:           COMPLETE COMPANY PROFILE",
      "Company Profile Format:  CONSECUTIVE PRINT",
      "Output Device:           SCREEN ",
      "Output Order:            ZIP CODE",
      "Printout Title:          CALDEN VANTORIUM",
      "Export Format:           COMMA DELIMITED",
      "Export File Name Prefix: SAVE",
      "Label Options",
  };
  ASSERT_EQ(settings.rowCount, kOptionRowCount);
  for (int r = 1; r <= kOptionRowCount; ++r) {
    EXPECT_EQ(OptionItemText(settings.row(r)), expected[static_cast<size_t>(r - 1)]);
  }
  EXPECT_EQ(OutputDeviceLabel(), "Screen ");
  EXPECT_EQ(groupMode, GroupMode::GroupOnly);
  EXPECT_EQ(settings.priorityOrder, (PriorityOrder{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(SettingsTest, TextRowsKeepTheirCase) {
  // text() gives access to the stored string itself, so the write shows both in the item text and
  // through printoutTitle.
  settings.row(kRowPrintoutTitle).text() = "Acme Tools Ltd";
  EXPECT_EQ(OptionItemText(settings.row(kRowPrintoutTitle)), "Printout Title:          Acme Tools Ltd");
  EXPECT_EQ(settings.printoutTitle(), "Acme Tools Ltd");
}

TEST_F(SettingsTest, PostSearchStepsRoundItsFourChoices) {
  OptionRow& row = settings.row(kRowPostSearch);
  const char* shown[] = {"DISPLAY SET FOUND", "RETURN TO FIELDS (F3)", "RETURN TO SEARCH (F4)", "RETURN TO SETS (F5)"};
  for (const char* text : shown) {
    // The default is the fourth choice, so the first step wraps to the first and the fourth step
    // ends on the default again.
    StepOption(row);
    EXPECT_EQ(OptionValueText(row), text);
  }
}

TEST_F(SettingsTest, DeviceLabelsAreSevenCharacters) {
  OptionRow& row = settings.row(kRowOutputDevice);
  // Shorter names are filled with blanks, so a label written over another covers it in full.
  const char* labels[] = {"Printer", "Disk   ", "Screen "};
  for (const char* label : labels) {
    StepOption(row);
    EXPECT_EQ(OutputDeviceLabel(), label);
  }
}

TEST_F(SettingsTest, TextRowsDoNotStep) {
  StepOption(settings.row(kRowExportFilePrefix));
  EXPECT_EQ(settings.exportFilePrefix(), "SAVE");
}

TEST_F(SettingsTest, AFourteenthOptionRowIsError170) {
  AddOptionRow(settings, "Spare:", {"A", "B"}, 1);  // row 13 still fits
  try {
    AddOptionRow(settings, "Too Many:", {"A", "B"}, 1);
    FAIL() << "no failure";
  } catch (const Failure& f) {
    EXPECT_EQ(f.error, kErrTooManyOptionRows);
  }
}

TEST_F(SettingsTest, AFifteenthLabelRowIsError171) {
  try {
    // The 14 default rows fill the label table, so the first extra one fails; the option table,
    // with 12 defaults, has one place to spare.
    AddLabelRow(settings, "Too Many:", {"A", "B"}, 1);
    FAIL() << "no failure";
  } catch (const Failure& f) {
    EXPECT_EQ(f.error, kErrTooManyLabelRows);
  }
}

TEST_F(SettingsTest, LabelOptionsDefaults) {
  const std::vector<std::string> expected = {
      "Begin Display          ",
      "Labels Across:         1",
      "Fixed Label Code:      OFF",
      "Variable Label Code:   NO VARIABLE CODE",
      "Personnel Priority:    OFF",
      "Alternative Title:     OFF",
      "Label Format:          COMPANY FIRST",
      "Extra Line Feeds:      0",
      "Spaces Between Labels: 0",
      "Printout Header:       CALDEN VANTORIUM",
      "Form Feed:             CONTINUOUS FEED",
      "Laser Printer Option:  OFF",
      "Indent For Envelopes:  0",
      "Label Sheet:           CONTINUOUS",
  };
  ASSERT_EQ(settings.labelRowCount, kLabelRowCount);
  for (int r = 1; r <= kLabelRowCount; ++r) {
    EXPECT_EQ(LabelItemText(settings.labelRow(r)), expected[static_cast<size_t>(r - 1)]);
  }
  EXPECT_EQ(settings.labelsAcross(), 1);
  // The accessor gives a number where the row shows NO VARIABLE CODE.
  EXPECT_EQ(settings.variableLabelCode(), 4);
  EXPECT_EQ(settings.extraLineFeeds(), 0);
  EXPECT_EQ(settings.formFeed(), kContinuousFeed);
}

TEST_F(SettingsTest, NumberLabelRowsStepToTheirLastValueAndBack) {
  struct Case {
    int row;
    int steps;
    int (Settings::*value)() const;
    int expected;
  };
  // The cases sit on either side of the wrap: 30 steps take the line feeds from 0 to 30, and the
  // 31st goes back to 0. The indent moves by 5, so 10 steps give 50.
  const Case cases[] = {
      {kLabelLabelsAcross, 3, &Settings::labelsAcross, 4},
      {kLabelLabelsAcross, 4, &Settings::labelsAcross, 1},
      {kLabelExtraLineFeeds, 30, &Settings::extraLineFeeds, 30},
      {kLabelExtraLineFeeds, 31, &Settings::extraLineFeeds, 0},
      {kLabelSpacesBetween, 15, &Settings::spacesBetweenLabels, 15},
      {kLabelIndentForEnvelopes, 10, &Settings::indentForEnvelopes, 50},
      {kLabelIndentForEnvelopes, 11, &Settings::indentForEnvelopes, 0},
  };
  for (const Case& c : cases) {
    // Steps are counted from the default, so each case starts from a fresh record.
    ResetSettings();
    for (int k = 0; k < c.steps; ++k) StepLabelRow(settings.labelRow(c.row));
    EXPECT_EQ((settings.*c.value)(), c.expected) << "row " << c.row << " after " << c.steps;
  }
}

TEST_F(SettingsTest, LabelsAcrossAboveTheLimitStaysUntilStepped) {
  LabelRow& row = settings.labelRow(kLabelLabelsAcross);
  for (int k = 0; k < 3; ++k) StepLabelRow(row);
  row.choiceCount = 2;  // a screen display offers 1 and 2
  EXPECT_EQ(settings.labelsAcross(), 4);
  // Lowering choiceCount leaves the value at 4. The step from there, past the new limit, goes to 1
  // and not to 5.
  StepLabelRow(row);
  EXPECT_EQ(settings.labelsAcross(), 1);
  EXPECT_EQ(row.text, "1");
}

struct SetNumberCase {
  // The choices written to the two rows; the two numbers below are what UpdateSetNumbers must make
  // of them.
  int searchSet, outputSet;
  int searchNumber, outputNumber;
};

class DerivedSetNumbers : public ::testing::TestWithParam<SetNumberCase> {};

// With last created 7, last displayed 4, chosen search set 2 and chosen
// output set 5.
TEST_P(DerivedSetNumbers, FollowTheChoices) {
  // This fixture does not derive from SettingsTest, so the test makes the reset itself.
  ResetSettings();
  // Four different numbers, so that a result taken from the wrong source shows.
  lastSetCreated = 7;
  lastSetDisplayed = 4;
  chosenSearchSet = 2;
  chosenOutputSet = 5;
  const SetNumberCase& c = GetParam();
  settings.row(kRowSearchSet).current = c.searchSet;
  settings.row(kRowOutputSet).current = c.outputSet;
  UpdateSetNumbers();
  EXPECT_EQ(searchSetNumber, c.searchNumber);
  EXPECT_EQ(outputSetNumber, c.outputNumber);
}

// kOutputSearchSet follows whatever the search set came to: 2 for the selected set, 0 for the
// entire database.
INSTANTIATE_TEST_SUITE_P(Choices, DerivedSetNumbers,
                         ::testing::Values(SetNumberCase{kSearchLastCreated, kOutputLastCreated, 7, 7},
                                           SetNumberCase{kSearchSelected, kOutputLastDisplayed, 2, 4},
                                           SetNumberCase{kSearchEntireDatabase, kOutputSearchSet, 0, 0},
                                           SetNumberCase{kSearchSelected, kOutputSearchSet, 2, 2},
                                           SetNumberCase{kSearchLastCreated, kOutputSelected, 7, 5}));

TEST_F(SettingsTest, LastSetCreatedWithNoSetsSearchesTheEntireDatabase) {
  settings.row(kRowSearchSet).current = kSearchLastCreated;
  // Counts on lastSetCreated being 0 here; with 7 the result would be 7, as in DerivedSetNumbers.
  UpdateSetNumbers();
  EXPECT_EQ(searchSetNumber, 0);
}

TEST_F(SettingsTest, GroupModeFollowsGroupSearch) {
  const GroupMode modes[] = {GroupMode::SetsOnly, GroupMode::SetsWithGroup, GroupMode::GroupOnly};
  for (GroupMode mode : modes) {
    StepOption(settings.row(kRowGroupSearch));
    // Three steps from the default GROUP ONLY pass through the other two modes and come back to
    // it.
    UpdateGroupMode();
    EXPECT_EQ(groupMode, mode);
  }
}

TEST_F(SettingsTest, SetsMenuChoosesTheSearchSet) {
  ChangeSearchSet(5);
  EXPECT_EQ(OptionValueText(settings.row(kRowSearchSet)), "SELECTED SET");
  EXPECT_EQ(searchSetNumber, 5);
  // 0 means the entire database, so the row leaves SELECTED SET and the chosen set is cleared as
  // well.
  ChangeSearchSet(0);
  EXPECT_EQ(OptionValueText(settings.row(kRowSearchSet)), "ENTIRE DATABASE (SET 0)");
  EXPECT_EQ(searchSetNumber, 0);
  EXPECT_EQ(chosenSearchSet, 0);
}

TEST_F(SettingsTest, SetsMenuChoosesTheOutputSet) {
  ChangeOutputSet(3);
  EXPECT_EQ(OptionValueText(settings.row(kRowOutputSet)), "SELECTED SET");
  EXPECT_EQ(chosenOutputSet, 3);
  EXPECT_EQ(outputSetNumber, 3);
}

}  // namespace
}  // namespace seeker
