// Screen pictures: a committed dump of the guide rendered to PNG and read back
// with libpng; cells are checked against the palette entries of their
// attributes, and box lines against their neighbours.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/scratch.h"
#include "tools/shot/render.h"

namespace fs = std::filesystem;

namespace seeker::shot {
namespace {

struct Decoded {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  uint32_t At(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
    return (uint32_t{rgb[i]} << 16) | (uint32_t{rgb[i + 1]} << 8) | rgb[i + 2];
  }
};

Decoded DecodePng(const fs::path& p) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Decoded d;
  if (!png_image_begin_read_from_file(&image, p.c_str())) return d;
  image.format = PNG_FORMAT_RGB;
  d.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, d.rgb.data(), 0, nullptr)) return {};
  d.width = static_cast<int>(image.width);
  d.height = static_cast<int>(image.height);
  return d;
}

fs::path Scratch() {
  fs::path dir = fs::temp_directory_path() / ("seeker-shot-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  testing::RemoveAtExit(dir);
  return dir;
}

// The main screen of the guide, with the field menu open.
class RenderedMain : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dump_ = new Dump(ReadDump(fs::path(SEEKER_DOCS_DIR) / "dumps" / "main"));
    const Image image = RenderDump(*dump_, SEEKER_FONT, 16);
    cellWidth_ = image.cellWidth;
    cellHeight_ = image.cellHeight;
    const fs::path png = Scratch() / "main.png";
    WritePng(image, png);
    png_ = new Decoded(DecodePng(png));
  }
  static void TearDownTestSuite() {
    delete dump_;
    delete png_;
  }
  static uint32_t Background(int r, int c) { return kPalette[(dump_->attr[r - 1][c - 1] >> 4) & 7]; }
  static uint32_t Foreground(int r, int c) { return kPalette[dump_->attr[r - 1][c - 1] & 15]; }
  static char32_t Char(int r, int c) { return dump_->text[r - 1][c - 1]; }
  // How many pixels of cell (r, c), from 1, have the colour.
  static int Count(int r, int c, uint32_t colour) {
    int n = 0;
    for (int y = 0; y < cellHeight_; ++y)
      for (int x = 0; x < cellWidth_; ++x)
        if (png_->At((c - 1) * cellWidth_ + x, (r - 1) * cellHeight_ + y) == colour) ++n;
    return n;
  }
  static Dump* dump_;
  static Decoded* png_;
  static int cellWidth_, cellHeight_;
};
Dump* RenderedMain::dump_ = nullptr;
Decoded* RenderedMain::png_ = nullptr;
int RenderedMain::cellWidth_ = 0;
int RenderedMain::cellHeight_ = 0;

TEST_F(RenderedMain, IsTheWholeScreenInCells) {
  ASSERT_GT(cellWidth_, 4);
  ASSERT_GT(cellHeight_, cellWidth_);
  EXPECT_EQ(png_->width, 80 * cellWidth_);
  EXPECT_EQ(png_->height, 25 * cellHeight_);
}

TEST_F(RenderedMain, CellsTakeThePaletteColoursOfTheirAttributes) {
  // Blank cells of several attributes are their background colour throughout;
  // a letter's cell holds both its background and its foreground colour.
  ASSERT_EQ(png_->width, 80 * cellWidth_);
  const int area = cellWidth_ * cellHeight_;
  struct Cell {
    int r, c;
  };
  const Cell blanks[] = {{1, 1}, {2, 1}, {3, 1}, {10, 2}, {23, 3}, {25, 1}};
  for (const Cell& b : blanks) {
    ASSERT_EQ(Char(b.r, b.c), U' ') << b.r << "," << b.c;
    EXPECT_EQ(Count(b.r, b.c, Background(b.r, b.c)), area) << "row " << b.r << " column " << b.c;
  }
  const Cell letters[] = {{1, 23}, {2, 3}, {5, 36}, {6, 36}, {25, 3}};
  for (const Cell& l : letters) {
    ASSERT_NE(Char(l.r, l.c), U' ') << l.r << "," << l.c;
    ASSERT_NE(Background(l.r, l.c), Foreground(l.r, l.c));
    EXPECT_GT(Count(l.r, l.c, Foreground(l.r, l.c)), 0) << "row " << l.r << " column " << l.c;
    EXPECT_GT(Count(l.r, l.c, Background(l.r, l.c)), area / 3) << "row " << l.r << " column " << l.c;
  }
  // The highlighted field and the one below it differ in both colours.
  EXPECT_NE(Background(5, 36), Background(6, 36));
}

TEST_F(RenderedMain, BoxLinesMeetTheirNeighbours) {
  // The vertical double line of the set list frame (column 1, rows 9 to 21)
  // reaches the top and the bottom of its cells; the horizontal one of row 8
  // reaches both sides.
  ASSERT_EQ(Char(10, 1), U'\u2551');
  ASSERT_EQ(Char(8, 10), U'\u2550');
  auto lit = [](int x, int y, uint32_t colour) { return png_->At(x, y) == colour; };
  const uint32_t frame = Foreground(10, 1);
  int top = 0, bottom = 0;
  for (int x = 0; x < cellWidth_; ++x) {
    top += lit(x, 9 * cellHeight_, frame);
    bottom += lit(x, 10 * cellHeight_ - 1, frame);
  }
  EXPECT_EQ(top, 2) << "two lines at the top of the cell";
  EXPECT_EQ(bottom, 2) << "two lines at the bottom of the cell";
  int left = 0, right = 0;
  for (int y = 0; y < cellHeight_; ++y) {
    left += lit(9 * cellWidth_, 7 * cellHeight_ + y, Foreground(8, 10));
    right += lit(10 * cellWidth_ - 1, 7 * cellHeight_ + y, Foreground(8, 10));
  }
  EXPECT_EQ(left, 2);
  EXPECT_EQ(right, 2);
}

TEST(ReadDump, RefusesWhatIsNotAWholeScreen) {
  const fs::path dir = Scratch();
  const std::string line(80, ' '), attrs(160, '1');
  struct Case {
    const char* name;
    int textLines, attrLines;
    std::string badText, badAttr;  // replaces line 3 when not empty
    const char* message;
  };
  const Case cases[] = {
      {"short", 24, 25, "", "", "24 lines, not 25"},
      {"narrow", 25, 25, std::string(79, ' '), "", "line 3: 79 characters, not 80"},
      {"badhex", 25, 25, "", std::string(158, '1') + "zz", "line 3: not 80 attributes in hex"},
      {"shortattr", 25, 26, "", "", "26 lines, not 25"},
  };
  for (const Case& c : cases) {
    const fs::path base = dir / c.name;
    {
      std::ofstream t(base.string() + ".txt", std::ios::binary), a(base.string() + ".attr", std::ios::binary);
      for (int i = 1; i <= c.textLines; ++i) t << (i == 3 && !c.badText.empty() ? c.badText : line) << "\n";
      for (int i = 1; i <= c.attrLines; ++i) a << (i == 3 && !c.badAttr.empty() ? c.badAttr : attrs) << "\n";
    }
    try {
      ReadDump(base);
      ADD_FAILURE() << c.name << ": read";
    } catch (const ShotError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
    }
  }
}

}  // namespace
}  // namespace seeker::shot
