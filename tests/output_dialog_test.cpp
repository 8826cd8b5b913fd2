// The output dialog's question table without keys: which questions each
// device, export form, format and set size asks, in which order, where
// Escape leads from each and where a function key goes.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "output/dispatch.h"
#include "output/export.h"

namespace seeker {
namespace {

const std::map<std::string, DialogStep> kSteps = {
    {"Set", DialogStep::Set},
    {"Form", DialogStep::Form},
    {"Fields", DialogStep::Fields},
    {"Size", DialogStep::Size},
    {"Order", DialogStep::Order},
    {"Format", DialogStep::Format},
    {"PrintMode", DialogStep::PrintMode},
    {"Options", DialogStep::Options},
    {"StartRecord", DialogStep::StartRecord},
    {"StartLabel", DialogStep::StartLabel},
    {"FileName", DialogStep::FileName},
    {"Run", DialogStep::Run},
    {"Menu", DialogStep::StartedMenu},
};

std::string NameOf(DialogStep step) {
  for (const auto& [name, s] : kSteps)
    if (s == step) return name;
  return "?";
}

// One dialog: its facts and the questions it asks, in order, each written
// "Question>Target" with the target of its Escape.
struct DialogCase {
  const char* name;
  DialogFacts facts;
  const char* questions;
};

void PrintTo(const DialogCase& c, std::ostream* os) { *os << c.name; }

constexpr int kScreen = kDeviceScreen;
constexpr int kPrinter = kDevicePrinter;
constexpr int kDisk = kDeviceDisk;

class DialogTable : public ::testing::TestWithParam<DialogCase> {};

TEST_P(DialogTable, AsksInOrderAndEscapesAsTheRulesSay) {
  const DialogCase& c = GetParam();
  std::vector<std::pair<DialogStep, DialogStep>> expected;
  std::istringstream words(c.questions);
  for (std::string word; words >> word;) {
    const size_t arrow = word.find('>');
    ASSERT_NE(arrow, std::string::npos) << word;
    expected.emplace_back(kSteps.at(word.substr(0, arrow)), kSteps.at(word.substr(arrow + 1)));
  }
  // The questions asked, walked from the first as the dialog walks them.
  std::vector<DialogStep> walked;
  DialogStep step = IsAsked(DialogStep::Set, c.facts) ? DialogStep::Set : NextStep(DialogStep::Set, c.facts);
  while (step != DialogStep::Run && walked.size() < kDialogQuestions.size()) {
    walked.push_back(step);
    step = NextStep(step, c.facts);
  }
  std::string asked, wanted;
  for (DialogStep s : walked) asked += NameOf(s) + " ";
  for (const auto& [question, target] : expected) wanted += NameOf(question) + " ";
  EXPECT_EQ(asked, wanted);
  // Every row: asked exactly when listed, and its Escape where listed.
  for (const DialogQuestion& row : kDialogQuestions) {
    bool listed = false;
    for (const auto& [question, target] : expected) {
      if (question != row.step) continue;
      listed = true;
      EXPECT_EQ(NameOf(EscapeStep(row.step, c.facts)), NameOf(target)) << "Escape from " << NameOf(row.step);
    }
    EXPECT_EQ(IsAsked(row.step, c.facts), listed) << NameOf(row.step);
  }
}

// Facts: device, re-sort, export form, set size, format. Escape goes back
// to the question before as the dialog's table gives it; a question that is
// not asked passes on to the next one asked.
INSTANTIATE_TEST_SUITE_P(
    Devices, DialogTable,
    ::testing::Values(
        DialogCase{"ScreenLabels", {kScreen, false, 0, 50, kMailingLabel},
                   "Set>Menu Order>Set Format>Order Options>Format"},
        DialogCase{"ScreenCard", {kScreen, false, 0, 50, kTargetMarketCard}, "Set>Menu Order>Set Format>Order"},
        // One record: no order; the format's Escape goes where the order's would.
        DialogCase{"ScreenProfileOneRecord", {kScreen, false, 0, 1, kCompanyProfile}, "Set>Menu Format>Set"},
        DialogCase{"ScreenLabelsTooManyToSort", {kScreen, false, 0, 16001, kMailingLabel},
                   "Set>Menu Format>Set Options>Format"},
        DialogCase{"ScreenLabelsMostToSort", {kScreen, false, 0, 16000, kMailingLabel},
                   "Set>Menu Order>Set Format>Order Options>Format"},
        DialogCase{"PrinterLabels", {kPrinter, false, 0, 50, kMailingLabel},
                   "Set>Menu Order>Set Format>Order Options>Format StartRecord>Options"},
        DialogCase{"PrinterCard", {kPrinter, false, 0, 50, kTargetMarketCard},
                   "Set>Menu Order>Set Format>Order StartRecord>Format"},
        DialogCase{"PrinterProfile", {kPrinter, false, 0, 50, kCompanyProfile},
                   "Set>Menu Order>Set Format>Order PrintMode>Format StartRecord>PrintMode"},
        DialogCase{"PrinterProfileOneRecord", {kPrinter, false, 0, 1, kCompanyProfile},
                   "Set>Menu Format>Set PrintMode>Format StartRecord>PrintMode"},
        DialogCase{"CommaDelimited", {kDisk, false, kExportCommaDelimited, 50, kCompanyProfile},
                   "Set>Menu Form>Set Fields>Form Size>Fields Order>Size Options>Order FileName>Options"},
        DialogCase{"FixedFieldOneRecord", {kDisk, false, kExportFixedField, 1, kCompanyProfile},
                   "Set>Menu Form>Set Fields>Form Size>Fields Options>Form FileName>Options"},
        // Too many to sort: the order is not asked, so the options' Escape
        // backs up past it to the size question (passing on to the options
        // again would leave Escape doing nothing).
        DialogCase{"FixedFieldTooManyToSort", {kDisk, false, kExportFixedField, 20000, kMailingLabel},
                   "Set>Menu Form>Set Fields>Form Size>Fields Options>Size FileName>Options"},
        DialogCase{"PrintToDiskLabels", {kDisk, false, kExportPrintToDisk, 50, kMailingLabel},
                   "Set>Menu Form>Set Order>Form Format>Order Options>Format FileName>Options"},
        DialogCase{"PrintToDiskLabelsOneRecord", {kDisk, false, kExportPrintToDisk, 1, kMailingLabel},
                   "Set>Menu Form>Set Format>Form Options>Form FileName>Options"},
        DialogCase{"PrintToDiskCard", {kDisk, false, kExportPrintToDisk, 50, kTargetMarketCard},
                   "Set>Menu Form>Set Order>Form Format>Order FileName>Format"},
        DialogCase{"PrintToDiskProfile", {kDisk, false, kExportPrintToDisk, 50, kCompanyProfile},
                   "Set>Menu Form>Set Order>Form Format>Order PrintMode>Format FileName>PrintMode"},
        // Another order for the same set: no set question, and an Escape
        // that would go back to it leaves for the menu output came from.
        DialogCase{"ResortScreen", {kScreen, true, 0, 50, kMailingLabel}, "Order>Menu Format>Order Options>Format"},
        DialogCase{"ResortPrinterCardOneRecord", {kPrinter, true, 0, 1, kTargetMarketCard},
                   "Format>Menu StartRecord>Format"},
        DialogCase{"ResortCommaDelimited", {kDisk, true, kExportCommaDelimited, 50, kCompanyProfile},
                   "Form>Menu Fields>Form Size>Fields Order>Size Options>Order FileName>Options"},
        DialogCase{"ResortPrintToDiskProfileOneRecord", {kDisk, true, kExportPrintToDisk, 1, kCompanyProfile},
                   "Form>Menu Format>Form PrintMode>Format FileName>PrintMode"}),
    [](const ::testing::TestParamInfo<DialogCase>& info) { return std::string(info.param.name); });

TEST(DialogTableRows, OneRowAQuestionInOrderEachLeavingForAFunctionKeysMenu) {
  const DialogStep order[] = {DialogStep::Set,    DialogStep::Form,      DialogStep::Fields,
                              DialogStep::Size,   DialogStep::Order,     DialogStep::Format,
                              DialogStep::PrintMode, DialogStep::Options, DialogStep::StartRecord,
                              DialogStep::StartLabel, DialogStep::FileName};
  ASSERT_EQ(kDialogQuestions.size(), std::size(order));
  for (size_t i = 0; i < std::size(order); ++i) {
    const DialogQuestion& row = kDialogQuestions[i];
    EXPECT_EQ(row.step, order[i]) << i;
    EXPECT_NE(row.ask, nullptr) << i;
    EXPECT_EQ(row.functionKey, DialogStep::KeyMenu) << NameOf(row.step);
  }
  // After the last question asked comes the run.
  EXPECT_EQ(NextStep(DialogStep::FileName, {kDisk, false, kExportCommaDelimited, 50, kCompanyProfile}),
            DialogStep::Run);
  EXPECT_EQ(NextStep(DialogStep::Format, {kScreen, false, 0, 50, kTargetMarketCard}), DialogStep::Run);
}

}  // namespace
}  // namespace seeker
