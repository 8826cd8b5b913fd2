// The options screen, the label options screen and the personnel priority
// dialog driven by keys, checked on the text page.
#include <gtest/gtest.h>

#include <string>

#include "database/dictionary.h"
#include "frame/globals.h"
#include "frame/mainscreen.h"
#include "frame/menudriver.h"
#include "options/optionsscreen.h"
#include "options/settings.h"
#include "output/labeloptions.h"
#include "platform/failure.h"
#include "platform/keyboard.h"
#include "platform/keyscript.h"
#include "sets/hitstore.h"
#include "ui/dialogs.h"
#include "ui/menus.h"
#include "ui/screen.h"
#include "tests/golden_screen.h"

namespace seeker {
namespace {

// Drives the options screen, its dialogs and the label options screen with scripted keys, then
// checks the text page, the settings and the depth of the screen stack. SetUp puts the shared
// globals into a known state; RunOptions, or Run in LabelVariantScreen, installs a key script and
// enters the screen. When the keys run out while a screen is open, ProgramEnd ends the run and the
// page stays as last drawn, so a test stops its keys at the moment it wants to look at. Rows are
// reached by counting Downs from the first, so a change in row order breaks the key strings.
class OptionsScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGlobals();
    ResetHitStore();
    ResetScreenStack();
    palette.colourAdapter = 1;
    LoadScheme(1);
    SetColours(palette.normalFg, palette.normalBg);
    ClearScreen();
    System().keyboard.Flush();
    ResetMenus();
    ResetMenuDriver();
    ResetMainScreenSources();
    dictionary = Dictionary{};
    // The index is the number of the function key, with entry 0 unused: F2 is MENU_OPTIONS, F3
    // MENU_FIELD, F4 MENU_SEARCH and F5 MENU_SETS. The tests that leave by a function key count on
    // these places.
    dictionary.keyMenu = {0, MENU_HELP, MENU_OPTIONS, MENU_FIELD, MENU_SEARCH, MENU_SETS, MENU_OUTPUT, 0, 0, 0, 0};
    dictionary.keyMenuCount = 6;
    dictionary.titleLine = "SEEKER TEST DIRECTORY";
    MenuState& options = menuStates[MENU_OPTIONS];
    options.topRow = 3;
    options.tabColumn = 18;
    options.tabAttached = 1;
    options.tabWidth = 12;
    InstallOptions();
  }

  // Runs the options screen on the keys; returns the menu it left for, or
  // -1 when the keys ran out while it was still open.
  int RunOptions(const std::string& keys) {
    InstallBackend(std::make_unique<ScriptBackend>(ParseKeyScript(keys), ::testing::TempDir(), true));
    currentMenu = MENU_OPTIONS;
    try {
      OptionsScreen();
    } catch (const ProgramEnd&) {
      // The exception cuts the screens short, so text on the page and saves on the screen stack
      // can still be checked afterwards. -1 tells this from a return with currentMenu unchanged.
      return -1;
    }
    return currentMenu;
  }

  static std::string Row(int r) { return System().page.rowText(r); }
  // The first row holding `text`, or 0.
  static int RowWith(const std::string& text) {
    // Rows count from 1, which leaves 0 free for not found. The search is case-sensitive and the
    // topmost match wins.
    for (int r = 1; r <= kRows; ++r) {
      if (Row(r).find(text) != std::string::npos) return r;
    }
    return 0;
  }
  // The column where `text` starts on row r, or 0.
  static int ColumnOf(int r, const std::string& text) {
    // Compares page cells instead of searching the row string, so that the result is a page column
    // fit for attr and ch. The bound keeps the whole text on the page: 5 characters are last tried
    // at kCols - 4.
    for (int c = 1; c + static_cast<int>(text.size()) - 1 <= kCols; ++c) {
      bool same = true;
      for (size_t k = 0; k < text.size() && same; ++k) {
        same = System().page.ch(r, c + static_cast<int>(k)) == static_cast<uint8_t>(text[k]);
      }
      if (same) return c;
    }
    return 0;
  }
  static std::string Screen() { return System().page.dumpText(); }

  // The page against tests/screens/NAME.txt and NAME.attr.
  static void ExpectScreen(const std::string& name) {
    // The qualified name is needed because this member hides the free function. Inside seeker,
    // testing means seeker::testing, which is why GoogleTest's own names are written ::testing.
    testing::ExpectScreen(Screen(), System().page.dumpAttributes(), name);
  }
};

TEST_F(OptionsScreenTest, OpensWithTheDefaults) {
  EXPECT_EQ(RunOptions(""), -1);
  ExpectScreen("options_defaults");
}

struct PostSearchCase {
  // Enter presses counted from the default, RETURN TO SETS (F5). That is the last of four choices,
  // so one press wraps round to DISPLAY SET FOUND and four come back to the default.
  int presses;
  const char* shown;
};

class PostSearchStepping : public OptionsScreenTest, public ::testing::WithParamInterface<PostSearchCase> {};

TEST_P(PostSearchStepping, EnterStepsToTheNextChoice) {
  std::string keys = "<Down><Down>";
  for (int k = 0; k < GetParam().presses; ++k) keys += "<Enter>";
  RunOptions(keys);
  int r = RowWith("Post Search:");
  ASSERT_GT(r, 0);
  EXPECT_NE(Row(r).find(std::string("Post Search:             ") + GetParam().shown), std::string::npos) << Row(r);
  // The new text stands in the highlight bar.
  EXPECT_EQ(System().page.attr(r, ColumnOf(r, GetParam().shown)), AttrHighlight());
  // The rest of the bar is blank: a longer text before leaves nothing behind.
  EXPECT_EQ(Row(r).find("(F5)", Row(r).find(GetParam().shown) + strlen(GetParam().shown)), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Presses, PostSearchStepping,
                         ::testing::Values(PostSearchCase{1, "DISPLAY SET FOUND"},
                                           PostSearchCase{2, "RETURN TO FIELDS (F3)"},
                                           PostSearchCase{3, "RETURN TO SEARCH (F4)"},
                                           PostSearchCase{4, "RETURN TO SETS (F5)"}));

TEST_F(OptionsScreenTest, PrinterShowsInTheKeyBarAtOnce) {
  RunOptions("<Down><Down><Down><Down><Down><Down><Enter>");
  EXPECT_EQ(Row(25).substr(0, 12), "  F6=Printer");
  // Column 6 is the P of Printer, after two blanks and "F6=".
  EXPECT_EQ(System().page.attr(25, 6), AttrLowerKeyBar());
  EXPECT_EQ(settings.outputDevice(), kDevicePrinter);
  EXPECT_NE(Row(RowWith("Output Device:")).find("Output Device:           PRINTER"), std::string::npos);
}

TEST_F(OptionsScreenTest, GroupSearchTakesEffectAtOnce) {
  // One step from the default GROUP ONLY wraps to the first choice. The screen is still open when
  // groupMode is checked, so the step itself must update it.
  RunOptions("<Down><Enter>");
  EXPECT_EQ(groupMode, GroupMode::SetsOnly);
}

TEST_F(OptionsScreenTest, SearchSetStepsTheStatusLine) {
  lastSetCreated = 0;
  // From ENTIRE DATABASE to LAST SET CREATED, with no sets: still set 0.
  RunOptions("<Enter>");
  EXPECT_EQ(settings.searchSet(), kSearchLastCreated);
  EXPECT_NE(Row(23).find("SEARCH SET=0   OUTPUT SET=0"), std::string::npos) << Row(23);
}

struct TextAnswerCase {
  const char* name;
  // Row on the options screen, from 1. The test presses Down one time less: the printout title,
  // row 9, takes eight.
  int row;
  const char* keys;
  const char* stored;
};

class TextAnswers : public OptionsScreenTest, public ::testing::WithParamInterface<TextAnswerCase> {};

TEST_P(TextAnswers, ReplaceOrKeepTheRowText) {
  const TextAnswerCase& c = GetParam();
  std::string keys;
  for (int r = 1; r < c.row; ++r) keys += "<Down>";
  keys += "<Enter>";
  keys += c.keys;
  // -1 shows that the answer or Escape closed the dialog alone: the options screen was still
  // waiting when the keys ran out.
  EXPECT_EQ(RunOptions(keys), -1);
  EXPECT_EQ(settings.row(c.row).currentText(), c.stored);
  // Back on the options screen with the row redrawn and the dialog gone.
  EXPECT_EQ(ScreenStackDepth(), 0);
  int r = RowWith(settings.row(c.row).label);
  ASSERT_GT(r, 0);
  EXPECT_NE(Row(r).find(c.stored), std::string::npos) << Row(r);
  EXPECT_EQ(RowWith("Please enter"), 0);
}

// An empty answer and Escape both keep the default. The title keeps its case, while the prefix is
// stored in capitals.
INSTANTIATE_TEST_SUITE_P(
    Dialogs, TextAnswers,
    ::testing::Values(TextAnswerCase{"TitleAsTyped", kRowPrintoutTitle, "Acme Tools Inc<Enter>", "Acme Tools Inc"},
                      TextAnswerCase{"TitleEmpty", kRowPrintoutTitle, "<Enter>", "CALDEN VANTORIUM"},
                      TextAnswerCase{"TitleEscaped", kRowPrintoutTitle, "New<Esc>", "CALDEN VANTORIUM"},
                      // Wider than the window: the window is drawn again to fit it.
                      TextAnswerCase{"TitleOfFortyCharacters", kRowPrintoutTitle,
                                     "Forty Characters Of Title Text 123456789<Enter>",
                                     "Forty Characters Of Title Text 123456789"},
                      TextAnswerCase{"PrefixUpperCased", kRowExportFilePrefix, "mydata<Enter>", "MYDATA"},
                      TextAnswerCase{"PrefixEmpty", kRowExportFilePrefix, "<Enter>", "SAVE"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OptionsScreenTest, TitleDialogShowsItsPrompt) {
  // No Enter follows Acme, so the dialog is still open and the picture includes the half-typed
  // answer.
  RunOptions("<Down><Down><Down><Down><Down><Down><Down><Down><Enter>Acme");
  ExpectScreen("options_title_dialog");
}

TEST_F(OptionsScreenTest, PrefixDialogShowsItsPrompt) {
  RunOptions("<Down><Down><Down><Down><Down><Down><Down><Down><Down><Down><Enter>");
  EXPECT_GT(RowWith("Please enter a new export file prefix:"), 0);
  EXPECT_GT(RowWith("(file name will be - prefix.CSV for comma delimited"), 0);
  EXPECT_GT(RowWith("                     prefix.FFF for fixed field    "), 0);
}

TEST_F(OptionsScreenTest, AFunctionKeyLeavesForItsMenu) {
  EXPECT_EQ(RunOptions("<F5>"), MENU_SETS);
  EXPECT_EQ(ScreenStackDepth(), 0);
}

TEST_F(OptionsScreenTest, AFunctionKeyInADialogLeavesWithoutTheAnswer) {
  // One key has to close both the dialog and the options screen, and the dialog's save must come
  // off the stack on this path too.
  EXPECT_EQ(RunOptions("<Down><Down><Down><Down><Down><Down><Down><Down><Enter>Acme<F3>"), MENU_FIELD);
  EXPECT_EQ(settings.printoutTitle(), "CALDEN VANTORIUM");
  EXPECT_EQ(ScreenStackDepth(), 0);
}

TEST_F(OptionsScreenTest, F2InADialogKeepsTheOldText) {
  // F2 is the key of the options menu itself. The result is MENU_OPTIONS and not -1, so the
  // options screen does return here instead of waiting for more keys.
  EXPECT_EQ(RunOptions("<Down><Down><Down><Down><Down><Down><Down><Down><Enter>Acme<F2>"), MENU_OPTIONS);
  EXPECT_EQ(settings.printoutTitle(), "CALDEN VANTORIUM");
  EXPECT_EQ(ScreenStackDepth(), 0);
}

// ---- The label options screen, reached through "Label Options" ----

const std::string kToLabelOptions = "<End><Enter>";

TEST_F(OptionsScreenTest, LabelOptionsShowsEveryRow) {
  RunOptions(kToLabelOptions);
  ExpectScreen("label_options");
}

TEST_F(OptionsScreenTest, EscapeDropsASteppedValue) {
  // Six Downs reach row 7, Label Format, and Enter steps it from 1 to 2; Escape must then bring
  // back 1.
  RunOptions(kToLabelOptions + "<Down><Down><Down><Down><Down><Down><Enter><Esc>");
  EXPECT_EQ(settings.labelFormat(), 1);
  EXPECT_EQ(RowWith("LABEL OPTIONS"), 0);  // back on the options screen
  // Capitals belong to the title of the label screen, mixed case to the row of the options screen,
  // and the case-sensitive search tells them apart.
  EXPECT_GT(RowWith("Label Options"), 0);
  EXPECT_EQ(ScreenStackDepth(), 0);
}

TEST_F(OptionsScreenTest, ReturnToOptionsKeepsASteppedValue) {
  // Home goes to the first row, where Enter ends the screen with its values kept.
  RunOptions(kToLabelOptions + "<Down><Down><Down><Down><Down><Down><Enter><Home><Enter>");
  EXPECT_EQ(settings.labelFormat(), 2);
  EXPECT_EQ(ScreenStackDepth(), 0);
}

TEST_F(OptionsScreenTest, SteppedValueShowsInThePlaceOfTheOld) {
  RunOptions(kToLabelOptions + "<Down><Down><Down><Down><Down><Down><Enter>");
  int r = RowWith("Label Format:");
  ASSERT_GT(r, 0);
  // The blank after NAME FIRST matters: the old COMPANY FIRST is three characters longer, and its
  // last letters RST would stand there if the row were not cleared.
  EXPECT_NE(Row(r).find("Label Format:          NAME FIRST "), std::string::npos) << Row(r);
}

TEST_F(OptionsScreenTest, FunctionKeyOnLabelOptionsKeepsTheValuesAndLeaves) {
  // A function key keeps the values, where Escape drops them, and it also ends the options screen
  // underneath.
  EXPECT_EQ(RunOptions(kToLabelOptions + "<Down><Down><Down><Down><Down><Down><Enter><F4>"), MENU_SEARCH);
  EXPECT_EQ(settings.labelFormat(), 2);
  EXPECT_EQ(ScreenStackDepth(), 0);
}

TEST_F(OptionsScreenTest, LabelTextRowKeepsItsCase) {
  // The second Enter ends the text prompt. Home and Enter must follow, because the answer reaches
  // the settings when the label screen is left with its values kept.
  RunOptions(kToLabelOptions + "<Down><Down><Enter>Key 7<Enter><Home><Enter>");
  EXPECT_EQ(settings.fixedLabelCode(), "Key 7");
}

TEST_F(OptionsScreenTest, LongLabelTextWidensTheWindow) {
  // Nine Downs reach row 10, Printout Header. The keys stop with the label screen still open, so
  // the row shows the new header while the setting has the old one.
  RunOptions(kToLabelOptions + "<Down><Down><Down><Down><Down><Down><Down><Down><Down><Enter>"
                               "Header Of 27 Characters 123<Enter>");
  EXPECT_EQ(settings.printoutHeader(), "CALDEN VANTORIUM");  // not yet copied back
  int r = RowWith("Printout Header:");
  ASSERT_GT(r, 0);
  EXPECT_NE(Row(r).find("Printout Header:       Header Of 27 Characters 123 "), std::string::npos) << Row(r);
  EXPECT_EQ(ScreenStackDepth(), 2);  // the options screen's and the label screen's saves
}

TEST_F(OptionsScreenTest, LabelTextRowAsksForItsName) {
  RunOptions(kToLabelOptions + "<Down><Down><Down><Down><Down><Down><Down><Down><Down><Enter>");
  EXPECT_GT(RowWith("  Please enter the new Printout Header:  "), 0);
}

// Runs the label options screen of a variant straight away.
class LabelVariantScreen : public OptionsScreenTest {
 protected:
  // Check ranOut before using the result: when it is true the screen was still open and the
  // returned answer is just an empty one.
  DialogAnswer Run(LabelVariant variant, const std::string& keys, bool* ranOut) {
    InstallBackend(std::make_unique<ScriptBackend>(ParseKeyScript(keys), ::testing::TempDir(), true));
    *ranOut = false;
    try {
      return LabelOptions(variant);
    } catch (const ProgramEnd&) {
      *ranOut = true;
    }
    return {};
  }
};

TEST_F(LabelVariantScreen, ExportOffersTheFourExportRows) {
  bool ranOut = false;
  Run(LabelVariant::Export, "", &ranOut);
  ASSERT_TRUE(ranOut);
  EXPECT_GT(RowWith("EXPORT OPTIONS"), 0);
  EXPECT_GT(RowWith("Proceed To Export"), 0);
  // Together with Proceed To Export these are the four rows. With the others left out the row
  // numbers shift, so key strings for other variants do not fit here.
  for (const char* shown : {"Fixed Label Code:", "Personnel Priority:", "Alternative Title:"}) {
    EXPECT_GT(RowWith(shown), 0) << shown;
  }
  for (const char* hidden : {"Labels Across:", "Label Format:", "Form Feed:", "Printout Header:"}) {
    EXPECT_EQ(RowWith(hidden), 0) << hidden;
  }
}

TEST_F(LabelVariantScreen, DisplayOffersRowsOneToSevenAndFormFeed) {
  bool ranOut = false;
  Run(LabelVariant::Display, "", &ranOut);
  ExpectScreen("label_options_display");
}

TEST_F(LabelVariantScreen, DisplayStepsLabelsAcrossUpToTwo) {
  bool ranOut = false;
  // This variant offers 1 and 2 across, so three Enters go 2, 1, 2. With the row's full four
  // choices the same keys would end on 4.
  const DialogAnswer result = Run(LabelVariant::Display, "<Down><Enter><Enter><Enter><Home><Enter>", &ranOut);
  ASSERT_FALSE(ranOut);
  EXPECT_TRUE(result.taken());
  EXPECT_EQ(settings.labelsAcross(), 2);
  EXPECT_EQ(ScreenStackDepth(), 0);
}

TEST_F(LabelVariantScreen, EscapeEndsWithoutChanges) {
  bool ranOut = false;
  const DialogAnswer result = Run(LabelVariant::Printout, "<Down><Enter><Esc>", &ranOut);
  ASSERT_FALSE(ranOut);
  EXPECT_TRUE(result.escaped);
  EXPECT_EQ(settings.labelsAcross(), 1);
}

TEST_F(LabelVariantScreen, FunctionKeyEndsWithItsMenu) {
  bool ranOut = false;
  const DialogAnswer result = Run(LabelVariant::Printout, "<Down><Enter><F3>", &ranOut);
  ASSERT_FALSE(ranOut);
  // The answer names the menu to go to, and the stepped value is kept as well, unlike after
  // Escape.
  EXPECT_EQ(result.key, MENU_FIELD);
  EXPECT_EQ(settings.labelsAcross(), 2);
}

// The prompt of a text row is a box of its own, without the title of the
// screen it was opened from: the line above the prompt is the box's blank
// first row and the frame is right above that.
struct TextPromptCase {
  // Becomes the name of the generated test, so it must be unique and made of letters, digits or
  // underscores.
  const char* label;
  LabelVariant variant;
  const char* keys;
  const char* prompt;
};

class LabelTextPrompt : public LabelVariantScreen, public ::testing::WithParamInterface<TextPromptCase> {};

TEST_P(LabelTextPrompt, HasNoTitleOfItsOwn) {
  const TextPromptCase& c = GetParam();
  bool ranOut = false;
  Run(c.variant, c.keys, &ranOut);
  ASSERT_TRUE(ranOut);
  const int r = RowWith(c.prompt);
  // Row r - 2 is read below, so the prompt has to stand on row 3 or lower on the page.
  ASSERT_GT(r, 2) << Screen();
  const int column = ColumnOf(r, c.prompt);
  EXPECT_EQ(Row(r - 1).find("OPTIONS"), std::string::npos) << Screen();
  EXPECT_EQ(System().page.ch(r - 1, column), ' ') << Screen();
  EXPECT_EQ(System().page.ch(r - 2, column), kFrameHorizontal) << Screen();
}

// Alternative Title takes five Downs on the printout variant but three on export, which offers
// fewer rows above it.
INSTANTIATE_TEST_SUITE_P(
    Rows, LabelTextPrompt,
    ::testing::Values(
        TextPromptCase{"FixedLabelCode", LabelVariant::Printout, "<Down><Down><Enter>",
                       "Please enter the new Fixed Label Code:"},
        TextPromptCase{"AlternativeTitle", LabelVariant::Printout, "<Down><Down><Down><Down><Down><Enter>",
                       "Please enter the new Alternative Title:"},
        TextPromptCase{"PrintoutHeader", LabelVariant::Printout,
                       "<Down><Down><Down><Down><Down><Down><Down><Down><Down><Enter>",
                       "Please enter the new Printout Header:"},
        TextPromptCase{"ExportFixedLabelCode", LabelVariant::Export, "<Down><Enter>",
                       "Please enter the new Fixed Label Code:"},
        TextPromptCase{"ExportAlternativeTitle", LabelVariant::Export, "<Down><Down><Down><Enter>",
                       "Please enter the new Alternative Title:"}),
    [](const ::testing::TestParamInfo<TextPromptCase>& info) { return info.param.label; });

// ---- The personnel priority dialog ----

const std::string kToPriority = kToLabelOptions + "<Down><Down><Down><Down><Enter>";

TEST_F(OptionsScreenTest, PriorityDialogShowsItsLines) {
  RunOptions(kToPriority);
  ExpectScreen("priority_dialog");
}

TEST_F(OptionsScreenTest, PriorityAnswerIsTakenAndShown) {
  // Places not named in the answer become 0. priorityOrder changes as soon as the answer is taken,
  // while the label screen is still open; the row values wait until that screen ends.
  RunOptions(kToPriority + "4,1,2<Enter>");
  EXPECT_EQ(settings.priorityOrder, (PriorityOrder{4, 1, 2, 0, 0, 0, 0, 0}));
  EXPECT_NE(Row(RowWith("Personnel Priority:")).find("Personnel Priority:    4,1,2"), std::string::npos);
}

TEST_F(OptionsScreenTest, RefusedPriorityAsksAgain) {
  RunOptions(kToPriority + "1,9<Enter>");
  EXPECT_EQ(settings.priorityOrder, (PriorityOrder{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_GT(RowWith("Please enter the new Personnel Priority:"), 0);  // still asking
}

TEST_F(OptionsScreenTest, OneNineRestoresTheOrderSavedOnOpening) {
  // 3,2 is taken, then 1,9 refused: the order of the opening comes back.
  RunOptions(kToPriority + "3,2<Enter><Enter>1,9<Enter><Esc><Home><Enter>");
  // Escape closes the dialog, then Home and Enter keep the label values. Text and order are
  // separate: the text is still the 3,2 taken first, while the order is back at 1 to 8.
  EXPECT_EQ(settings.priorityOrder, (PriorityOrder{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(settings.personnelPriority(), "3,2");
}

TEST_F(OptionsScreenTest, EscapeOnLabelOptionsRestoresThePriorityOrder) {
  // 3,2 is already in priorityOrder when the second key comes, so Escape has to undo both the
  // row's text and the order.
  RunOptions(kToPriority + "3,2<Enter><Esc>");
  EXPECT_EQ(settings.priorityOrder, (PriorityOrder{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(settings.personnelPriority(), "OFF");
}

TEST_F(OptionsScreenTest, FunctionKeyInPriorityRestoresTheOrderAndLeaves) {
  // 3,2 is typed but not entered. The dialog, the label screen and the options screen all have to
  // close on the one key.
  EXPECT_EQ(RunOptions(kToPriority + "3,2<F5>"), MENU_SETS);
  EXPECT_EQ(settings.priorityOrder, (PriorityOrder{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(ScreenStackDepth(), 0);
}

// Every variant with its rows, on continuous labels and with a sheet chosen:
// the rows a sheet sets show "(SHEET)" where the sheet row is offered.
TEST_F(LabelVariantScreen, EveryVariantWithTheLabelSheetRow) {
  struct Case {
    const char* name;
    LabelVariant variant;
  };
  const std::vector<Case> cases = {{"printout", LabelVariant::Printout}, {"options", LabelVariant::Options},
                                   {"display", LabelVariant::Display},   {"export", LabelVariant::Export},
                                   {"print_to_disk", LabelVariant::PrintToDisk}};
  for (const Case& c : cases) {
    for (const bool sheet : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (sheet ? " with a sheet" : ""));
      // GoogleTest runs SetUp once for the whole test, so each of the ten rounds calls it again.
      // The sheet is chosen after it, on the fresh rows.
      SetUp();
      if (sheet) {
        LabelRow& row = settings.labelRow(kLabelSheetRow);
        row.choice = 2;  // the first sheet of the table
        // choice counts from 1 and choices from 0, so choice 2 is at(1). The row is written
        // directly instead of stepped, so text has to be set to match.
        row.text = row.choices.at(1);
      }
      bool ranOut = false;
      Run(c.variant, "", &ranOut);
      ASSERT_TRUE(ranOut);
      // Each variant has two pictures, for example label_variant_export and
      // label_variant_export_sheet.
      ExpectScreen(std::string("label_variant_") + c.name + (sheet ? "_sheet" : ""));
    }
  }
}

}  // namespace
}  // namespace seeker
