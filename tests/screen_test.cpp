// Direct writers, window clears and the screen save stack.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "frame/globals.h"
#include "platform/page.h"
#include "platform/failure.h"
#include "platform/keyboard.h"
#include "ui/screen.h"

namespace seeker {
namespace {

// The writers, clears and save stack tested here take no page argument: they act on the one page
// in System() and on a save stack shared by the whole process. Each test therefore starts with an
// empty stack and a cleared page, and several rely on cells they never wrote being blank.
class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetScreenStack();
    SetColours(7, 0);
    ClearScreen();
  }
  TextPage& page() { return System().page; }
};

// Attribute 0 means "leave the colours alone", so it cannot be used to write black on black. The
// shorter second text also shows that cells past its end are left as they were.
TEST_F(ScreenTest, AttributeZeroKeepsTheCellAttributes) {
  WriteText("ABC", 5, 10, 0x74);
  WriteText("xy", 5, 10, 0);
  EXPECT_EQ(page().ch(5, 10), 'x');
  EXPECT_EQ(page().attr(5, 10), 0x74);
  EXPECT_EQ(page().ch(5, 12), 'C');
}

// A run of cells written at once changes the bytes and marks the changed
// columns of each row exactly as writing each byte alone does.
TEST(TextPageTest, CellRunsMarkWhatByteWritesMark) {
  struct Run {
    const char* what;
    int offset;
    std::string text;
    uint8_t attr;
  };
  // The order matters, because the pages are not reset between runs. "nothing changed" repeats the
  // first run on cells no other run has touched, and the last run then differs from it in
  // attribute alone. Offsets count bytes, two to a cell: 2 * 150 is row 2, column 71, so 102
  // characters end at row 4, column 12.
  const std::vector<Run> runs = {
      {"within a row, some cells already so", 2 * 85, "  AB  C", 0x07},
      {"over three rows", 2 * 150, std::string(100, 'x') + "yz", 0x1F},
      {"keeping the attributes", 2 * 400, "KEEP", 0},
      {"past the page's end, wrapping", kPageBytes - 6, "WRAPPED", 0x70},
      {"from an attribute byte", 2 * 1000 + 1, "odd", 0x4E},
      {"nothing changed", 2 * 85, "  AB  C", 0x07},
      {"only the attributes changed", 2 * 85, "  AB  C", 0x4F},
  };
  // One page takes the run in a single call, the other byte by byte as the reference. Only the
  // change marks are cleared between runs.
  TextPage cells, bytes;
  for (const Run& run : runs) {
    SCOPED_TRACE(run.what);
    cells.clearChanges();
    bytes.clearChanges();
    const auto* chars = reinterpret_cast<const uint8_t*>(run.text.data());
    cells.setCells(run.offset, chars, static_cast<int>(run.text.size()), run.attr);
    for (size_t i = 0; i < run.text.size(); ++i) {
      bytes.setByte(run.offset + 2 * static_cast<int>(i), chars[i]);
      // The reference skips the attribute byte for attribute 0, as setCells must.
      if (run.attr != 0) bytes.setByte(run.offset + 2 * static_cast<int>(i) + 1, run.attr);
    }
    EXPECT_TRUE(std::equal(cells.data(), cells.data() + kPageBytes, bytes.data()));
    for (int row = 1; row <= kRows; ++row) {
      EXPECT_EQ(cells.firstChanged(row), bytes.firstChanged(row)) << "row " << row;
      EXPECT_EQ(cells.lastChanged(row), bytes.lastChanged(row)) << "row " << row;
    }
  }
}

// A whole page filled at once marks what setting each cell alone marks: rows
// already so untouched, and only the changed span of the others.
TEST(TextPageTest, AFilledPageMarksWhatCellWritesMark) {
  TextPage filled, cells;
  for (TextPage* p : {&filled, &cells}) {
    for (int r = 1; r <= kRows; ++r)
      for (int c = 1; c <= kCols; ++c) p->set(r, c, ' ', 0x17);
    p->set(3, 10, 'A', 0x17);  // a character in the fill's attribute
    p->set(7, 2, ' ', 0x70);   // a blank of another attribute
    p->set(7, 79, 'Z', 0x70);
    // Drops the marks left by the preparation, so that only the fill is measured.
    p->clearChanges();
  }
  filled.fill(' ', 0x17);
  for (int r = 1; r <= kRows; ++r)
    for (int c = 1; c <= kCols; ++c) cells.set(r, c, ' ', 0x17);
  EXPECT_TRUE(std::equal(filled.data(), filled.data() + kPageBytes, cells.data()));
  for (int row = 1; row <= kRows; ++row) {
    EXPECT_EQ(filled.firstChanged(row), cells.firstChanged(row)) << "row " << row;
    EXPECT_EQ(filled.lastChanged(row), cells.lastChanged(row)) << "row " << row;
  }
  // The marks hold one span for a row, from the first to the last changed column, although columns
  // 3 to 78 already matched the fill.
  EXPECT_EQ(filled.firstChanged(7), 2);
  EXPECT_EQ(filled.lastChanged(7), 79);
  EXPECT_FALSE(filled.rowChanged(1));
}

TEST_F(ScreenTest, TextPastColumn80ContinuesOnTheNextRow) {
  WriteText(std::string(85, 'Q'), 3, 1, 0x17);
  for (int c = 1; c <= 80; ++c) EXPECT_EQ(page().ch(3, c), 'Q');
  for (int c = 1; c <= 5; ++c) EXPECT_EQ(page().ch(4, c), 'Q') << c;
  EXPECT_EQ(page().ch(4, 6), ' ');
}

TEST_F(ScreenTest, CellOffsetsFollowTheVideoLayout) {
  WriteText("Z", 2, 3, 0x1F);
  // Row 2 starts at byte 160 and column 3 adds 2 * 2, giving 164 for the character and 165 for its
  // attribute.
  EXPECT_EQ(page().byte(160 + 4), 'Z');
  EXPECT_EQ(page().byte(160 + 5), 0x1F);
}

TEST_F(ScreenTest, ClearWindowFillsWithBackgroundTimes16) {
  WriteText("XXXX", 4, 1, 0x4F);
  ClearWindow(3, 1, 7, 80, 1);
  for (int r = 3; r <= 7; ++r)
    for (int c = 1; c <= 80; ++c) {
      ASSERT_EQ(page().ch(r, c), ' ');
      ASSERT_EQ(page().attr(r, c), 0x10);
    }
  // 0x1F keeps 0x0F, and 0x0F * 16 is 0xF0.
  ClearWindow(1, 1, 1, 1, 0x1F);  // only the low four bits count
  EXPECT_EQ(page().attr(1, 1), 0xF0);
}

TEST_F(ScreenTest, SaveStackStoresRegionThenFullPageAfterIt) {
  WriteText("region", 2, 2, 0x17);
  PushScreenRegion(1, 1, 10, 20);
  WriteText("page", 12, 1, 0x17);
  PushScreen();
  EXPECT_EQ(ScreenSaveOffset(1), 0);
  // The region takes 10 rows * 20 columns * 2 bytes = 400, so the full page is stored from there.
  EXPECT_EQ(ScreenSaveOffset(2), 400);
  ClearWindow(1, 1, 25, 80, 0);
  PopScreen();
  EXPECT_EQ(page().ch(12, 1), 'p');
  // Cleared again so that the "r" below can only come from the saved region, not from the page
  // just restored.
  ClearWindow(1, 1, 25, 80, 0);
  PopScreenRegion();
  EXPECT_EQ(page().ch(2, 2), 'r');
  EXPECT_EQ(page().ch(12, 1), ' ');  // outside the region
  EXPECT_EQ(ScreenStackDepth(), 0);
}

TEST_F(ScreenTest, SaveStackErrors) {
  struct Case { const char* name; void (*action)(); int error; };
  const Case cases[] = {
      {"pop screen at depth 0", [] { PopScreen(); }, 100},
      {"pop region at depth 0", [] { PopScreenRegion(); }, 101},
      {"sixth push", [] { for (int i = 0; i < 6; ++i) PushScreen(); }, 103},
  };
  for (const auto& c : cases) {
    // Each case must start at depth 0, whatever the one before it left on the stack.
    ResetScreenStack();
    try {
      c.action();
      ADD_FAILURE() << c.name << ": no error";
    } catch (const Failure& f) {
      EXPECT_EQ(f.error, c.error) << c.name;
    }
  }
}

TEST_F(ScreenTest, SingleBoxPieces) {
  // Height and width count the interior: the bottom edge is row 18 + 2 + 1 = 21 and the right edge
  // column 14 + 52 + 1 = 67.
  DrawSingleBox(18, 14, 2, 52, "hello");
  EXPECT_EQ(page().ch(18, 14), 218);
  EXPECT_EQ(page().ch(18, 67), 191);
  EXPECT_EQ(page().ch(21, 14), 192);
  EXPECT_EQ(page().ch(21, 67), 217);
  EXPECT_EQ(page().ch(19, 14), 179);
  EXPECT_EQ(page().ch(20, 67), 179);
  EXPECT_EQ(page().ch(18, 15), 196);
  EXPECT_EQ(page().ch(21, 66), 196);
  EXPECT_EQ(page().ch(19, 15), 'h');
}

TEST_F(ScreenTest, PrintNumberHasBlanksOnBothSides) {
  MoveTo(1, 1);
  PrintText("ERROR #", false);
  PrintNumber(53, false);
  PrintNumber(-4, false);
  // A minus sign takes the place of the leading blank, so -4 adds three characters where 53 adds
  // four.
  EXPECT_EQ(page().rowText(1).substr(0, 14), "ERROR # 53 -4 ");
}

}  // namespace
}  // namespace seeker
