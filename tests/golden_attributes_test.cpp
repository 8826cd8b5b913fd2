// The attribute dumps of the golden screens of the options and label option
// screens, region by region against the attributes of the screen elements in
// the colour scheme: the golden screen tests compare the program with these
// files, so a file recaptured from a faulty program fails here.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace seeker {
namespace {

// The colour scheme's attributes of the screen elements.
constexpr int kNormal = 0x17;     // normal text, items, dialog lines
constexpr int kCleared = 0x10;    // a window interior cleared to the normal background
constexpr int kBright = 0x1F;     // title line, window frames and titles
constexpr int kHighlight = 0x74;  // highlight bar, text field
constexpr int kCursor = 0xF4;     // the blinking cursor of a text field
constexpr int kKeyBar = 0x4F;     // both key bars
constexpr int kPanel = 0x07;      // set list frame and blank panel rows
constexpr int kHeading = 0x0E;    // set list heading, status line
constexpr int kPanelCleared = 0x00;

struct Region {
  int row, first, last;  // columns first to last, from 1
  int attr;
  const char* what;
};

std::vector<std::string> AttrLines(const std::string& name) {
  const std::filesystem::path p = std::filesystem::path(SEEKER_TEST_DATA).parent_path() / "screens" / (name + ".attr");
  std::ifstream in(p, std::ios::binary);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

void ExpectRegions(const std::string& name, const std::vector<Region>& regions) {
  const std::vector<std::string> lines = AttrLines(name);
  ASSERT_EQ(lines.size(), 25u) << name;
  for (const Region& r : regions) {
    for (int c = r.first; c <= r.last; ++c) {
      const int attr = std::stoi(lines[static_cast<size_t>(r.row - 1)].substr(static_cast<size_t>(c - 1) * 2, 2),
                                 nullptr, 16);
      EXPECT_EQ(attr, r.attr) << name << ": " << r.what << ", row " << r.row << " column " << c;
    }
  }
}

// The main screen around every options window: title line, key bars, panel.
const std::vector<Region> kMainScreen = {
    {1, 1, 30, kCleared, "title line before the title"},
    {1, 31, 51, kBright, "the 21-character title from column 41 - 10"},
    {1, 52, 80, kCleared, "title line after the title"},
    {2, 1, 80, kKeyBar, "upper key bar"},
    {8, 1, 17, kPanel, "panel top edge"},
    {9, 2, 14, kHeading, "set list heading"},
    {22, 1, 80, kPanel, "panel tee line"},
    {23, 2, 12, kPanelCleared, "status line cleared to the panel background"},
    {23, 13, 68, kHeading, "status line text of 56 characters from column 41 - 28"},
    {23, 69, 79, kPanelCleared, "status line cleared to the panel background"},
    {24, 1, 80, kPanel, "panel bottom edge"},
    {25, 1, 80, kKeyBar, "lower key bar"},
};

TEST(GoldenAttributes, OptionsScreen) {
  ExpectRegions("options_defaults", kMainScreen);
  // The window of 12 items, interior columns 19 to 69 (I = 51), rows 5 to 16.
  ExpectRegions("options_defaults", {
                                        {3, 18, 70, kBright, "top edge with the tab"},
                                        {4, 18, 70, kBright, "frame row of the empty title"},
                                        {5, 19, 69, kHighlight, "the bar on item 1, padded to I"},
                                        {6, 19, 54, kNormal, "item 2 as long as its text"},
                                        {6, 55, 69, kCleared, "after item 2"},
                                        {16, 19, 32, kNormal, "item 12, \" Label Options\""},
                                        {16, 33, 69, kCleared, "after item 12"},
                                        {17, 19, 69, kCleared, "the page indicator row, cleared"},
                                        {18, 18, 70, kBright, "bottom edge"},
                                        {19, 1, 80, kPanel, "blank panel row"},
                                        {21, 1, 80, kPanel, "the set list page hint row"},
                                    });
}

TEST(GoldenAttributes, PrintoutTitleDialog) {
  ExpectRegions("options_title_dialog", kMainScreen);
  // Eight Down keys moved the bar from item 1 to item 9: the rows it left
  // were rewritten padded to I in the normal attribute, the others not.
  // The box of a 34-character line and a 40-character field: frame columns
  // 19 and 62, top edge on row 10.
  ExpectRegions("options_title_dialog", {
                                            {6, 19, 69, kNormal, "item 2, left by the bar"},
                                            {11, 63, 69, kNormal, "item 7, left by the bar"},
                                            {13, 63, 69, kHighlight, "the bar on item 9 beside the box"},
                                            {14, 63, 69, kCleared, "item 10, never under the bar"},
                                            {10, 19, 62, kBright, "box top edge"},
                                            {11, 19, 62, kBright, "box title row"},
                                            {12, 19, 23, kBright, "box interior before the line"},
                                            {12, 24, 57, kNormal, "the prompt line centred"},
                                            {12, 58, 62, kBright, "box interior after the line"},
                                            {13, 21, 24, kHighlight, "the typed text in the field"},
                                            {13, 25, 25, kCursor, "the cursor after the text"},
                                            {13, 26, 60, kHighlight, "the rest of the 40-character field"},
                                            {14, 19, 62, kBright, "box row below the field"},
                                            {15, 19, 62, kBright, "box bottom edge"},
                                        });
}

// The label options menu of `rows` items: frame columns 20 and 62 (I = 41),
// the title row, the bar on the action row, item 2 and the empty last row.
std::vector<Region> LabelOptionsWindow(int top, int rows) {
  return {
      {top, 20, 62, kBright, "top edge"},
      {top + 1, 21, 61, kBright, "title row"},
      {top + 2, 21, 61, kHighlight, "the bar on the action row"},
      {top + 3, 21, 45, kNormal, "\" Labels Across:         1\""},
      {top + 3, 46, 61, kCleared, "after item 2"},
      {top + rows + 2, 21, 61, kCleared, "the page indicator row, cleared"},
      {top + rows + 3, 20, 62, kBright, "bottom edge"},
  };
}

TEST(GoldenAttributes, LabelOptions) {
  // The window's 14 rows reach down over the panel's tee line.
  std::vector<Region> behind;
  for (const Region& r : kMainScreen) {
    if (r.row != 22) behind.push_back(r);
  }
  behind.push_back({22, 1, 19, kPanel, "panel tee line left of the window"});
  behind.push_back({22, 63, 80, kPanel, "panel tee line right of the window"});
  ExpectRegions("label_options", behind);
  ExpectRegions("label_options", LabelOptionsWindow(5, 14));
  // Behind it, the options window with its bar moved by End to "Label Options".
  ExpectRegions("label_options", {
                                     {16, 19, 19, kHighlight, "the options bar left of the window"},
                                     {16, 63, 69, kHighlight, "the options bar right of the window"},
                                     {17, 19, 19, kCleared, "the options page indicator row"},
                                     {6, 63, 69, kCleared, "options item 2 after its text"},
                                 });
  ExpectRegions("label_options_display", LabelOptionsWindow(9, 8));
  ExpectRegions("label_options_display", {{8, 1, 80, kNormal, "the screen cleared in the normal colours"}});
  // The variants of 14 and 13 rows; with a sheet chosen, the rows it sets
  // show "(SHEET)" in the normal colours and the rest of the row cleared.
  ExpectRegions("label_variant_printout", LabelOptionsWindow(5, 14));
  ExpectRegions("label_variant_print_to_disk", LabelOptionsWindow(5, 13));
  for (const char* sheet : {"label_variant_printout_sheet", "label_variant_options_sheet"}) {
    ExpectRegions(sheet, {{5, 20, 62, kBright, "top edge"},
                          {8, 21, 51, kNormal, "\" Labels Across:         (SHEET)\""},
                          {8, 52, 61, kCleared, "after the row"},
                          {20, 21, 53, kNormal, "\" Label Sheet:           LETTER-30\""},
                          {20, 54, 61, kCleared, "after the sheet's name"},
                          {22, 20, 62, kBright, "bottom edge"}});
  }
}

TEST(GoldenAttributes, PriorityDialog) {
  ExpectRegions("priority_dialog", {
                                       {1, 31, 51, kBright, "the title"},
                                       {2, 1, 80, kKeyBar, "upper key bar"},
                                       {8, 1, 5, kPanel, "panel top edge"},
                                       {9, 2, 5, kHeading, "set list heading"},
                                       {23, 2, 5, kPanelCleared, "status line cleared"},
                                       {23, 76, 79, kPanelCleared, "status line cleared"},
                                       {24, 1, 80, kPanel, "panel bottom edge"},
                                       {25, 1, 80, kKeyBar, "lower key bar"},
                                   });
  // 16 lines of at most 66 characters: frame columns 6 and 75, top edge on
  // row 4; lines centred from column 8, the field of 38 from column 18.
  ExpectRegions("priority_dialog", {
                                       {4, 6, 75, kBright, "top edge"},
                                       {5, 6, 75, kBright, "title row"},
                                       {6, 7, 8, kBright, "interior before a 65-character line"},
                                       {6, 9, 73, kNormal, "line 1"},
                                       {6, 74, 75, kBright, "interior after it, and the frame"},
                                       {9, 8, 73, kNormal, "line 4, of 66 characters"},
                                       {7, 7, 40, kBright, "interior before a blank line"},
                                       {7, 41, 41, kNormal, "the one blank of line 2, centred"},
                                       {7, 42, 74, kBright, "interior after it"},
                                       {17, 7, 17, kBright, "interior before the field"},
                                       {17, 18, 18, kCursor, "the cursor of the empty field"},
                                       {17, 19, 55, kHighlight, "the rest of the field"},
                                       {17, 56, 74, kBright, "interior after the field"},
                                       {21, 9, 73, kNormal, "line 16"},
                                       {22, 7, 74, kBright, "the last interior row"},
                                       {23, 6, 75, kBright, "bottom edge"},
                                   });
}

}  // namespace
}  // namespace seeker
