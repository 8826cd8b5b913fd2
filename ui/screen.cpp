// Direct and console-style writers over the text page, and the screen save stack.
#include "ui/screen.h"

#include <array>
#include <cstring>

#include "database/filelayouts.h"
#include "platform/failure.h"
#include "platform/keyboard.h"
#include "sets/workmem.h"

namespace seeker {
namespace {

// Writes characters and attributes into the text page and saves parts of it for later redrawing.
// Direct writers turn row and column into a byte offset and leave the cursor alone, while
// console-style writers share one cursor and colour state that MoveTo and SetColours change and
// PrintText reads. The save stack works last in, first out: a push copies cells from the page to
// the save area, and a pop copies them back and frees their space for the next push.
struct Console {
  int fg = 7;
  int bg = 0;
  int border = 0;
  bool blink = false;
  int row = 1;
  int col = 1;
};
Console console;

struct SaveEntry {
  int top, left, bottom, right;
  int offset;
};
// Entry 0 stays unused, so depth is both the number of saves and the index of the newest one.
std::array<SaveEntry, maxScreenSaves + 1> saves{};
int depth = 0;
int nextOffset = 0;

TextPage& Page() { return System().page; }
// The save area opens the layout area and holds one whole page per entry.
static_assert(maxScreenSaves * kPageBytes == format::kScreenSaveBytes);
uint8_t* SaveArea() { return BufferSegment(BufferId::LayoutArea); }

}  // namespace

void SetVideoSegment(uint16_t segment) { Page().setSegment(segment); }
uint16_t VideoSegment() { return Page().segment(); }

void WriteCells(const uint8_t* source, int row, int col, int count, int attr) {
  TextPage& page = Page();
  // A row takes 160 bytes, two for each of 80 cells, so row 2, column 3 gives 160 + 4 = 164.
  int offset = (row - 1) * 160 + (col - 1) * 2;
  page.setCells(offset, source, count, static_cast<uint8_t>(attr & 0xFF));
}

void WriteText(std::string_view text, int row, int col, int attr) {
  WriteCells(reinterpret_cast<const uint8_t*>(text.data()), row, col, static_cast<int>(text.size()), attr);
}

void PutCells(const uint8_t* source, int row, int col, int count) {
  TextPage& page = Page();
  int offset = (row - 1) * 160 + (col - 1) * 2;
  // The source may overlap the page itself: copy through a scratch buffer.
  std::array<uint8_t, kPageBytes> copy;
  // Capped at one page, the size of the scratch array.
  int bytes = std::min(count * 2, kPageBytes);
  std::memcpy(copy.data(), source, static_cast<size_t>(bytes));
  for (int i = 0; i < bytes; ++i) page.setByte(offset + i, copy[static_cast<size_t>(i)]);
}

void ClearWindow(int top, int left, int bottom, int right, int background) {
  TextPage& page = Page();
  auto a = static_cast<uint8_t>((background & 15) << 4);
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) page.set(r, c, ' ', a);
}

void SetColours(int fg, int bg, int border) {
  // A foreground of 20 is kept as colour 4 with blinking on; any value up to 15 turns blinking off
  // again.
  console.blink = fg > 15;
  console.fg = fg > 15 ? fg - 16 : fg;
  console.bg = bg;
  if (border >= 0) console.border = border;
}

uint8_t ConsoleAttribute() {
  // Blinking colour 4 on background 1 gives 128 + 16 + 4 = 148.
  return static_cast<uint8_t>((console.blink ? 128 : 0) + ((console.bg & 7) << 4) + (console.fg & 15) +
                              ((console.bg & 8) ? 128 : 0));
}

void ClearScreen() {
  TextPage& page = Page();
  uint8_t a = ConsoleAttribute();
  page.fill(' ', a);
  console.row = 1;
  console.col = 1;
}

void MoveTo(int row, int col) {
  if (row > 0) console.row = row;
  if (col > 0) console.col = col;
}

int CursorRow() { return console.row; }
int CursorColumn() { return console.col; }

void PrintText(std::string_view text, bool newline) {
  TextPage& page = Page();
  uint8_t a = ConsoleAttribute();
  for (char ch : text) {
    // Wrapping waits for the next character, so text ending in the last column leaves the cursor
    // just past it, and a newline then moves down one row, not two. On the last row nothing
    // scrolls: output starts again at column 1 of that row.
    if (console.col > kCols) {
      console.col = 1;
      if (console.row < kRows) ++console.row;
    }
    page.set(console.row, console.col, static_cast<uint8_t>(ch), a);
    ++console.col;
  }
  if (newline) {
    console.col = 1;
    if (console.row < kRows) ++console.row;
  }
}

void PrintNumber(long n, bool newline) {
  // The sign position is always filled, so 42 prints as " 42 " and -5 as "-5 ".
  std::string s(1, n >= 0 ? ' ' : '-');
  s += std::to_string(n >= 0 ? n : -n);
  s += ' ';
  PrintText(s, newline);
}

void DrawSingleBox(int row, int col, int lines, int width, std::string_view text) {
  std::string run(static_cast<size_t>(width), static_cast<char>(196));
  MoveTo(row, col);
  PrintText("\xDA", false);
  for (int k = 1; k <= lines; ++k) {
    MoveTo(row + k, col);
    PrintText("\xB3", false);
  }
  MoveTo(row + lines + 1, col);
  PrintText("\xC0", true);
  MoveTo(row, col + 1);
  PrintText(run, true);
  MoveTo(row + lines + 1, col + 1);
  PrintText(run, true);
  MoveTo(row, col + width + 1);
  PrintText("\xBF", true);
  for (int k = 1; k <= lines; ++k) {
    MoveTo(row + k, col + width + 1);
    PrintText("\xB3", false);
  }
  MoveTo(row + lines + 1, col + width + 1);
  PrintText("\xD9", true);
  MoveTo(row + 1, col + 1);
  PrintText(text, true);
}

void PushScreenRegion(int top, int left, int bottom, int right) {
  if (depth >= maxScreenSaves) Raise(kErrScreenStackFull);
  // Regions are packed end to end: after a first save of 10 rows by 20 columns, which takes 400
  // bytes, the next starts at 400.
  int start = depth == 0 ? 0 : nextOffset;
  ++depth;
  saves[static_cast<size_t>(depth)] = SaveEntry{top, left, bottom, right, start};
  const TextPage& page = Page();
  uint8_t* area = SaveArea();
  int out = start;
  for (int r = top; r <= bottom; ++r) {
    int offset = (r - 1) * 160 + (left - 1) * 2;
    int bytes = (right - left + 1) * 2;
    for (int i = 0; i < bytes; ++i) area[out++] = page.byte(offset + i);
  }
  nextOffset = out;
}

void PushScreen() { PushScreenRegion(1, 1, 25, 80); }

void PopScreen() {
  if (depth < 1) Raise(kErrPopScreenEmpty);
  const SaveEntry& e = saves[static_cast<size_t>(depth)];
  const uint8_t* area = SaveArea();
  TextPage& page = Page();
  // Copies a whole page whatever rectangle the entry holds, so this pop belongs with PushScreen;
  // PopScreenRegion follows the stored rectangle.
  for (int i = 0; i < kPageBytes; ++i) page.setByte(i, area[e.offset + i]);
  nextOffset = e.offset;
  --depth;
}

void PopScreenRegion() {
  if (depth < 1) Raise(kErrPopRegionEmpty);
  const SaveEntry& e = saves[static_cast<size_t>(depth)];
  const uint8_t* area = SaveArea();
  TextPage& page = Page();
  int in = e.offset;
  for (int r = e.top; r <= e.bottom; ++r) {
    int offset = (r - 1) * 160 + (e.left - 1) * 2;
    int bytes = (e.right - e.left + 1) * 2;
    for (int i = 0; i < bytes; ++i) page.setByte(offset + i, area[in++]);
  }
  nextOffset = e.offset;
  --depth;
}

// Discards the newest save without redrawing it; unlike the pops, it accepts an empty stack.
void DropScreen() {
  if (depth < 1) return;
  nextOffset = saves[static_cast<size_t>(depth)].offset;
  --depth;
}

int ScreenStackDepth() { return depth; }
int ScreenSaveOffset(int k) { return saves[static_cast<size_t>(k)].offset; }

void ResetScreenStack() {
  depth = 0;
  nextOffset = 0;
}

}  // namespace seeker
