// The personnel priority answers and the label options variants and rows.
#include <gtest/gtest.h>

#include "output/labeloptions.h"
#include "platform/failure.h"

namespace seeker {
namespace {

const PriorityOrder kSaved = {1, 2, 3, 4, 5, 6, 7, 8};
const PriorityOrder kOther = {8, 7, 6, 5, 4, 3, 2, 1};

struct PriorityCase {
  const char* answer;
  PriorityAnswer outcome;
  PriorityOrder order;   // the order afterwards
  const char* rowText;   // the row's text afterwards
};

class PriorityAnswerTest : public ::testing::TestWithParam<PriorityCase> {};

// Each answer starts from the order kOther (an answer taken earlier on the
// same screen) and the row text "7,6"; kSaved is the order saved when the
// screen opened.
TEST_P(PriorityAnswerTest, TakesOrRefuses) {
  const PriorityCase& c = GetParam();
  PriorityOrder order = kOther;
  std::string rowText = "7,6";
  EXPECT_EQ(ApplyPriorityAnswer(c.answer, order, kSaved, rowText), c.outcome) << c.answer;
  EXPECT_EQ(order, c.order) << c.answer;
  EXPECT_EQ(rowText, c.rowText) << c.answer;
}

INSTANTIATE_TEST_SUITE_P(
    Answers, PriorityAnswerTest,
    ::testing::Values(
        PriorityCase{"4,1,2", PriorityAnswer::Taken, {4, 1, 2, 0, 0, 0, 0, 0}, "4,1,2"},
        PriorityCase{" x4,1x ", PriorityAnswer::Taken, {4, 1, 0, 0, 0, 0, 0, 0}, "4,1"},
        PriorityCase{"8,7,6,5,4,3,2,1", PriorityAnswer::Taken, {8, 7, 6, 5, 4, 3, 2, 1}, "8,7,6,5,4,3,2,1"},
        PriorityCase{"3", PriorityAnswer::Taken, {3, 0, 0, 0, 0, 0, 0, 0}, "3"},
        PriorityCase{"2,2", PriorityAnswer::Taken, {2, 2, 0, 0, 0, 0, 0, 0}, "2,2"},  // duplicates are accepted
        PriorityCase{"5,007", PriorityAnswer::Taken, {5, 7, 0, 0, 0, 0, 0, 0}, "5,007"},  // three digits last
        // Refused before reading: the order and the text stay as they are.
        PriorityCase{"123", PriorityAnswer::Refused, kOther, "7,6"},
        PriorityCase{"xyz", PriorityAnswer::Refused, kOther, "7,6"},
        PriorityCase{"4;1", PriorityAnswer::Refused, kOther, "7,6"},
        PriorityCase{"4, 1", PriorityAnswer::Refused, kOther, "7,6"},
        PriorityCase{"1,2,3,4,5,6,7,8,1", PriorityAnswer::Refused, kOther, "7,6"},
        // Refused while reading: the saved order and the previous text come back.
        PriorityCase{"12", PriorityAnswer::Refused, kSaved, "7,6"},
        PriorityCase{"1,9", PriorityAnswer::Refused, kSaved, "7,6"},
        PriorityCase{"0", PriorityAnswer::Refused, kSaved, "7,6"},
        PriorityCase{"1,,2", PriorityAnswer::Refused, kSaved, "7,6"},
        PriorityCase{"005,1", PriorityAnswer::Refused, kSaved, "7,6"}));

struct VariantCase {
  LabelVariant variant;
  const char* actionText;
  const char* title;
  const char* mask;
  int labelsAcross;
};

class LabelVariantTest : public ::testing::TestWithParam<VariantCase> {};

TEST_P(LabelVariantTest, ShowsItsRows) {
  BuildLabelMasks();
  const VariantCase& c = GetParam();
  LabelVariantLayout layout = LayoutOf(c.variant);
  EXPECT_EQ(layout.actionText, c.actionText);
  EXPECT_EQ(layout.actionText.size(), static_cast<size_t>(kLabelNameWidth));
  EXPECT_EQ(layout.title, c.title);
  EXPECT_EQ(*layout.mask, c.mask);
  EXPECT_EQ(layout.labelsAcrossLimit, c.labelsAcross);
}

INSTANTIATE_TEST_SUITE_P(
    Variants, LabelVariantTest,
    ::testing::Values(
        VariantCase{LabelVariant::Printout, "Begin Printout         ", "LABEL OPTIONS", "11111111111111", 4},
        VariantCase{LabelVariant::Display, "Begin Display          ", "LABEL OPTIONS", "11111110001000", 2},
        VariantCase{LabelVariant::Export, "Proceed To Export      ", "EXPORT OPTIONS", "10101100000000", 1},
        VariantCase{LabelVariant::PrintToDisk, "Proceed To Export      ", "EXPORT OPTIONS", "11111111111110", 4},
        VariantCase{LabelVariant::Options, "Return to Options Menu ", "LABEL OPTIONS", "11111111111111", 4}));

}  // namespace
}  // namespace seeker
