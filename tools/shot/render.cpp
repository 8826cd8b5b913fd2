// Drawing a screen dump with FreeType and writing it with libpng.
#include "tools/shot/render.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <fstream>
#include <memory>

namespace fs = std::filesystem;

namespace seeker::shot {

// Turns a saved text screen, characters plus one colour attribute per cell, into an RGB picture
// and stores it as a PNG. ReadDump checks the size and encoding of both input files, so that
// RenderDump can index the grid without checks of its own. RenderDump takes the cell size from the
// font, paints each cell's background and then its character. Block and box characters are drawn
// from geometry so that they join between cells; the rest come from FreeType as coverage values
// blended through Canvas. WritePng then needs only the finished Image. Failures checked along the
// way are thrown as ShotError.
const std::array<uint32_t, 16> kPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

namespace {

// The file is opened in binary, so a CR before the line feed is removed by hand. A line feed at
// the very end adds no extra line, but an additional blank line does and fails the count.
std::vector<std::string> ReadLines(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) throw ShotError("cannot read " + p.string());
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  if (lines.size() != kRows)
    throw ShotError(p.string() + ": " + std::to_string(lines.size()) + " lines, not " + std::to_string(kRows));
  return lines;
}

std::u32string DecodeUtf8(const std::string& s, const std::string& where) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    // The lead byte gives the length of the sequence; a continuation byte (0x80 to 0xBF) in this
    // place gives 0 and is refused. The size check keeps the inner loop from reading past a
    // sequence cut off at the end of the line.
    size_t len = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
    if (len == 0 || i + len > s.size()) throw ShotError(where + ": not UTF-8");
    // Strips the length bits from the lead byte, then each further byte adds six bits. E2 96 88
    // has length 3: E2 & 0F = 2, with 96 it becomes 0x96, with 88 it becomes 0x2588, the full
    // block.
    char32_t cp = len == 1 ? b : b & (0x7F >> len);
    for (size_t k = 1; k < len; ++k) {
      const auto c = static_cast<unsigned char>(s[i + k]);
      if ((c & 0xC0) != 0x80) throw ShotError(where + ": not UTF-8");
      cp = (cp << 6) | (c & 0x3F);
    }
    out.push_back(cp);
    i += len;
  }
  return out;
}

struct Rgb {
  uint8_t r, g, b;
};

// Palette entries are 0xRRGGBB and the casts keep the low byte of each shift: index 6, 0xAA5500,
// gives 170, 85, 0. An index outside 0 to 15 makes at() throw.
Rgb Colour(int index) {
  const uint32_t c = kPalette.at(static_cast<size_t>(index));
  return {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c)};
}

// Keeps a reference to the Image, which must outlive the canvas and have its pixel buffer sized
// before the first Blend.
class Canvas {
 public:
  explicit Canvas(Image& image) : image_(image) {}
  // Blends `fg` over the pixel by `coverage` (0 to 255).
  void Blend(int x, int y, Rgb fg, int coverage) {
    if (x < 0 || y < 0 || x >= image_.width || y >= image_.height || coverage <= 0) return;
    uint8_t* p = &image_.rgb[(static_cast<size_t>(y) * static_cast<size_t>(image_.width) + static_cast<size_t>(x)) * 3];
    if (coverage > 255) coverage = 255;
    auto mix = [coverage](uint8_t under, uint8_t over) {
      // The 127 rounds to the nearest value: black at coverage 128 over 170 gives (170 * 127 +
      // 127) / 255 = 85. Coverage 255 gives exactly the new colour.
      return static_cast<uint8_t>((under * (255 - coverage) + over * coverage + 127) / 255);
    };
    p[0] = mix(p[0], fg.r);
    p[1] = mix(p[1], fg.g);
    p[2] = mix(p[2], fg.b);
  }
  // x1 and y1 are exclusive, so neighbouring cells share no pixel; with partial coverage a shared
  // pixel would be blended twice.
  void Fill(int x0, int y0, int x1, int y1, Rgb c, int coverage = 255) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) Blend(x, y, c, coverage);
  }

 private:
  Image& image_;
};

// The block and shade characters as parts of the cell: true when drawn.
bool DrawBlock(Canvas& canvas, char32_t cp, int x, int y, int w, int h, Rgb fg) {
  switch (cp) {
    case U'\u2588': canvas.Fill(x, y, x + w, y + h, fg); return true;             // full block
    // Both halves split at the same h / 2, so they meet without gap or overlap at odd heights too:
    // with h = 17 the upper takes rows 0 to 7 and the lower 8 to 16.
    case U'\u2580': canvas.Fill(x, y, x + w, y + h / 2, fg); return true;         // upper half
    case U'\u2584': canvas.Fill(x, y + h / 2, x + w, y + h, fg); return true;     // lower half
    case U'\u258C': canvas.Fill(x, y, x + w / 2, y + h, fg); return true;         // left half
    case U'\u2590': canvas.Fill(x + w / 2, y, x + w, y + h, fg); return true;     // right half
    case U'\u2591': canvas.Fill(x, y, x + w, y + h, fg, 64); return true;         // light shade
    case U'\u2592': canvas.Fill(x, y, x + w, y + h, fg, 128); return true;        // medium shade
    case U'\u2593': canvas.Fill(x, y, x + w, y + h, fg, 192); return true;        // dark shade
    default: return false;
  }
}

// The arms of a box-drawing character: up, down, left, right; 0 none,
// 1 single line, 2 double line.
struct Arms {
  char32_t cp;
  uint8_t up, down, left, right;
};
constexpr Arms kBoxes[] = {
    {U'\u2500', 0, 0, 1, 1}, {U'\u2502', 1, 1, 0, 0}, {U'\u250C', 0, 1, 0, 1}, {U'\u2510', 0, 1, 1, 0},
    {U'\u2514', 1, 0, 0, 1}, {U'\u2518', 1, 0, 1, 0}, {U'\u251C', 1, 1, 0, 1}, {U'\u2524', 1, 1, 1, 0},
    {U'\u252C', 0, 1, 1, 1}, {U'\u2534', 1, 0, 1, 1}, {U'\u253C', 1, 1, 1, 1}, {U'\u2550', 0, 0, 2, 2},
    {U'\u2551', 2, 2, 0, 0}, {U'\u2552', 0, 1, 0, 2}, {U'\u2553', 0, 2, 0, 1}, {U'\u2554', 0, 2, 0, 2},
    {U'\u2555', 0, 1, 2, 0}, {U'\u2556', 0, 2, 1, 0}, {U'\u2557', 0, 2, 2, 0}, {U'\u2558', 1, 0, 0, 2},
    {U'\u2559', 2, 0, 0, 1}, {U'\u255A', 2, 0, 0, 2}, {U'\u255B', 1, 0, 2, 0}, {U'\u255C', 2, 0, 1, 0},
    {U'\u255D', 2, 0, 2, 0}, {U'\u255E', 1, 1, 0, 2}, {U'\u255F', 2, 2, 0, 1}, {U'\u2560', 2, 2, 0, 2},
    {U'\u2561', 1, 1, 2, 0}, {U'\u2562', 2, 2, 1, 0}, {U'\u2563', 2, 2, 2, 0}, {U'\u2564', 0, 1, 2, 2},
    {U'\u2565', 0, 2, 1, 1}, {U'\u2566', 0, 2, 2, 2}, {U'\u2567', 1, 0, 2, 2}, {U'\u2568', 2, 0, 1, 1},
    {U'\u2569', 2, 0, 2, 2}, {U'\u256A', 1, 1, 2, 2}, {U'\u256B', 2, 2, 1, 1}, {U'\u256C', 2, 2, 2, 2},
};

// Draws a box-drawing character from its arms so that lines meet those of
// the neighbouring cells: every arm is a strip from the cell's edge over its
// centre, and a double line is a wide strip with its inside taken out again,
// which leaves the nested corners and joins of the double-line characters.
bool DrawBox(Canvas& canvas, char32_t cp, int x, int y, int w, int h, Rgb fg) {
  const Arms* arms = nullptr;
  for (const Arms& a : kBoxes)
    if (a.cp == cp) arms = &a;
  // A character not in the table is left to the font.
  if (arms == nullptr) return false;
  // For w = 8 this gives t = 1 and g = 2: a double line starts as a strip from -2 to 2 about the
  // centre, and pass 2 clears -1 to 1, leaving lines at -2 and 2.
  const int t = std::max(1, (w + 4) / 8);  // line thickness
  const int g = t + 1;                     // a double line's offset from the centre
  const int cx = w / 2, cy = h / 2;
  const uint8_t styles[4] = {arms->up, arms->down, arms->left, arms->right};
  // With a double arm present, every arm reaches to the far edge of the double strip; otherwise
  // the outer corner of a double corner character would stay open.
  int low = 0, high = t - 1;  // the reach of the widest arm about the centre
  for (uint8_t st : styles)
    if (st == 2) low = -g, high = g + t - 1;
  // The strips are worked out in a mask because pass 2 has to remove pixels, and on the canvas the
  // background under them would already be lost.
  std::vector<uint8_t> mask(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  // Unlike Fill, the bounds here are inclusive; they are clamped to the cell.
  auto strip = [&](int x0, int x1, int y0, int y1, uint8_t value) {
    for (int py = std::max(0, y0); py <= std::min(h - 1, y1); ++py)
      for (int px = std::max(0, x0); px <= std::min(w - 1, x1); ++px) {
        uint8_t& m = mask[static_cast<size_t>(py) * static_cast<size_t>(w) + static_cast<size_t>(px)];
        m = value == 0 ? 0 : 1;
      }
  };
  // Pass 1 draws the strips, pass 2 takes out the inside of the double ones.
  for (int pass = 1; pass <= 2; ++pass) {
    for (int arm = 0; arm < 4; ++arm) {
      const uint8_t st = styles[arm];
      // Pass 2 must wait until all strips are drawn, or a later arm would fill the hollow of an
      // earlier one. Single arms have nothing to take out.
      if (st == 0 || (pass == 2 && st != 2)) continue;
      const int a = pass == 1 ? (st == 2 ? -g : 0) : -g + t;             // the strip's width about the centre
      const int b = pass == 1 ? (st == 2 ? g + t - 1 : t - 1) : g - 1;
      const int from = pass == 1 ? low : -g + t, to = pass == 1 ? high : g - 1;  // its reach over the centre
      const uint8_t value = pass == 1 ? 1 : 0;
      switch (arm) {
        case 0: strip(cx + a, cx + b, 0, cy + to, value); break;
        case 1: strip(cx + a, cx + b, cy + from, h - 1, value); break;
        case 2: strip(0, cx + to, cy + a, cy + b, value); break;
        default: strip(cx + from, w - 1, cy + a, cy + b, value); break;
      }
    }
  }
  for (int py = 0; py < h; ++py)
    for (int px = 0; px < w; ++px)
      if (mask[static_cast<size_t>(py) * static_cast<size_t>(w) + static_cast<size_t>(px)]) canvas.Blend(x + px, y + py, fg, 255);
  return true;
}

struct FontFace {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  // The face goes first, since closing the library also frees its faces. The null checks let a
  // throw halfway through the setup release just what was made.
  ~FontFace() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

}  // namespace

Dump ReadDump(const fs::path& base) {
  // Appending keeps any dot in the base name: "a.b" becomes "a.b.txt", where replacing the
  // extension would lose the "b".
  fs::path textPath = base, attrPath = base;
  textPath += ".txt";
  attrPath += ".attr";
  Dump dump;
  const auto textLines = ReadLines(textPath);
  const auto attrLines = ReadLines(attrPath);
  for (int r = 0; r < kRows; ++r) {
    const std::string where = " line " + std::to_string(r + 1);
    std::u32string line = DecodeUtf8(textLines[static_cast<size_t>(r)], textPath.string() + where);
    // Counted after decoding, because a character may take several bytes.
    if (line.size() != kColumns)
      throw ShotError(textPath.string() + where + ": " + std::to_string(line.size()) + " characters, not 80");
    dump.text.push_back(line);
    const std::string& hex = attrLines[static_cast<size_t>(r)];
    // Checking the digits first means that stoi below gets two hex digits each time and yields 0
    // to 255.
    if (hex.size() != kColumns * 2 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
      throw ShotError(attrPath.string() + where + ": not 80 attributes in hex");
    std::vector<uint8_t> attrs;
    for (int c = 0; c < kColumns; ++c)
      attrs.push_back(static_cast<uint8_t>(std::stoi(hex.substr(static_cast<size_t>(c) * 2, 2), nullptr, 16)));
    dump.attr.push_back(attrs);
  }
  return dump;
}

Image RenderDump(const Dump& dump, const fs::path& font, int pixelSize) {
  FontFace ff;
  if (FT_Init_FreeType(&ff.library) != 0) throw ShotError("cannot start FreeType");
  if (FT_New_Face(ff.library, font.c_str(), 0, &ff.face) != 0) throw ShotError("cannot read the font " + font.string());
  if (FT_Set_Pixel_Sizes(ff.face, 0, static_cast<FT_UInt>(pixelSize)) != 0)
    throw ShotError("the font " + font.string() + " has no size " + std::to_string(pixelSize));
  if (FT_Load_Char(ff.face, 'M', FT_LOAD_DEFAULT) != 0) throw ShotError("the font " + font.string() + " has no M");
  Image image;
  // FreeType gives these measures in 1/64 pixel, hence the shifts. The advance of M becomes the
  // width of every cell, so the grid suits a fixed-width font.
  image.cellWidth = static_cast<int>(ff.face->glyph->advance.x >> 6);
  const int ascender = static_cast<int>(ff.face->size->metrics.ascender >> 6);
  // The descender is negative below the baseline, so it is negated: ascender 12 and descender -4
  // make a cell 16 high.
  const int descender = static_cast<int>(-(ff.face->size->metrics.descender >> 6));
  image.cellHeight = ascender + descender;
  image.width = image.cellWidth * kColumns;
  image.height = image.cellHeight * kRows;
  image.rgb.assign(static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 3, 0);
  Canvas canvas(image);
  const int w = image.cellWidth, h = image.cellHeight;
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      const uint8_t a = dump.attr[static_cast<size_t>(r)][static_cast<size_t>(c)];
      const char32_t cp = dump.text[static_cast<size_t>(r)][static_cast<size_t>(c)];
      const int x = c * w, y = r * h;
      // The background goes first, as shades and glyph edges blend over it. It uses three bits, so
      // the top bit of the attribute has no effect: 0x1F and 0x9F both give colour 15 on colour 1.
      canvas.Fill(x, y, x + w, y + h, Colour((a >> 4) & 7));
      const Rgb fg = Colour(a & 15);
      if (cp == U' ' || cp == 0 || cp == U'\u00A0' || DrawBlock(canvas, cp, x, y, w, h, fg) ||
          DrawBox(canvas, cp, x, y, w, h, fg))
        continue;
      // A glyph that fails to load leaves its cell with the background alone. The bitmap belongs
      // to the face and lasts only until the next load.
      if (FT_Load_Char(ff.face, cp, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0) continue;
      const FT_Bitmap& bm = ff.face->glyph->bitmap;
      const int left = x + ff.face->glyph->bitmap_left;
      // bitmap_top counts upwards from the baseline, which lies at y + ascender: with ascender 12
      // and bitmap_top 9 the glyph starts 3 rows below the cell's top.
      const int top = y + ascender - ff.face->glyph->bitmap_top;
      for (unsigned by = 0; by < bm.rows; ++by) {
        for (unsigned bx = 0; bx < bm.width; ++bx) {
          const int px = left + static_cast<int>(bx), py = top + static_cast<int>(by);
          // A glyph stays inside its own cell.
          if (px < x || px >= x + w || py < y || py >= y + h) continue;
          // Rows are stepped by pitch, as they may be padded beyond the width.
          canvas.Blend(px, py, fg, bm.buffer[static_cast<int>(by) * bm.pitch + static_cast<int>(bx)]);
        }
      }
    }
  }
  return image;
}

void WritePng(const Image& image, const fs::path& path) {
  // Writing beside the target and renaming at the end keeps a half-written picture from appearing
  // under the final name.
  fs::path temp = path;
  temp += ".tmp";
  std::FILE* out = std::fopen(temp.c_str(), "wb");
  if (!out) throw ShotError("cannot write " + temp.string());
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // libpng reports an error by jumping back to this setjmp, which then returns nonzero and enters
  // the cleanup. The null tests come first because png_jmpbuf needs a valid png.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(out);
    // With an error code, a failed removal does not throw in place of the ShotError below.
    std::error_code ec;
    fs::remove(temp, ec);
    throw ShotError("cannot write the PNG " + path.string());
  }
  png_init_io(png, out);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y)
    png_write_row(png, &image.rgb[static_cast<size_t>(y) * static_cast<size_t>(image.width) * 3]);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Buffered data may reach the disk only on closing, so a full disk can show up here; the rename
  // must come after this check.
  if (std::fclose(out) != 0) throw ShotError("cannot write " + temp.string());
  fs::rename(temp, path);
}

}  // namespace seeker::shot
