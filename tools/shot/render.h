// Screen pictures: a screen dump (NAME.txt, 25 lines of 80 UTF-8 characters,
// and NAME.attr, 25 lines of 80 attributes in hex) drawn as an RGB image in
// the sixteen colours of the PC text screen with a monospace TrueType font,
// and written as PNG.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace seeker::shot {

constexpr int kRows = 25;
constexpr int kColumns = 80;

struct ShotError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The text-mode palette, 0xRRGGBB: black, blue, green, cyan, red, magenta,
// brown, light grey, then the bright eight.
extern const std::array<uint32_t, 16> kPalette;

struct Dump {
  std::vector<std::u32string> text;       // kRows lines of kColumns characters
  std::vector<std::vector<uint8_t>> attr;  // kRows lines of kColumns attributes
};

// Reads `base`.txt and `base`.attr; raises ShotError naming the file and line
// of anything that is not a whole 80 x 25 screen.
Dump ReadDump(const std::filesystem::path& base);

struct Image {
  int width = 0;
  int height = 0;
  int cellWidth = 0;
  int cellHeight = 0;
  std::vector<uint8_t> rgb;  // width * height * 3 bytes, rows top down
};

// Draws the screen: each cell's background in the colour of its attribute's
// bits 4 to 6, its character in the colour of bits 0 to 3 (the blink bit is
// drawn as steady). Block, shade and box-drawing characters are drawn as
// parts of the cell so that they meet their neighbours; the rest comes from
// the font.
Image RenderDump(const Dump& dump, const std::filesystem::path& font, int pixelSize);

void WritePng(const Image& image, const std::filesystem::path& path);

}  // namespace seeker::shot
