// The text page: 25 rows of 80 cells, each a code page 437 character followed
// by its attribute, 4000 bytes in all, with a record of which cells changed
// since the page was last shown.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace seeker {

constexpr int kRows = 25;
constexpr int kCols = 80;
constexpr int kPageBytes = kRows * kCols * 2;
constexpr uint16_t kColourSegment = 0xB800;
constexpr uint16_t kMonoSegment = 0xB000;

class TextPage {
 public:
  TextPage();

  // Byte access in the layout of the video page: cell (r, c) from 1 starts at
  // (r - 1) * 160 + (c - 1) * 2. Offsets wrap inside the page.
  uint8_t byte(int offset) const { return bytes_[Wrap(offset)]; }
  void setByte(int offset, uint8_t value);
  // Writes `count` cells from `offset` on, a cell a character of `chars` and
  // the attribute `attr` (0 keeps each cell's attribute): the same as a
  // setByte for each byte, row by row in one pass.
  void setCells(int offset, const uint8_t* chars, int count, uint8_t attr);
  // Every cell `c` in attribute `a`: the same as a set of each cell, in one pass.
  void fill(uint8_t c, uint8_t a);
  const uint8_t* data() const { return bytes_.data(); }

  uint8_t ch(int row, int col) const { return bytes_[CellOffset(row, col)]; }
  uint8_t attr(int row, int col) const { return bytes_[CellOffset(row, col) + 1]; }
  void set(int row, int col, uint8_t ch, uint8_t attr);

  static int CellOffset(int row, int col) { return Wrap((row - 1) * 160 + (col - 1) * 2); }

  // The video segment the program chose (0xB800 colour, 0xB000 monochrome);
  // kept and reported, both address this same page.
  uint16_t segment() const { return segment_; }
  void setSegment(uint16_t s) { segment_ = s; }

  // Change tracking: the first and last changed column of each row (0 = none).
  bool rowChanged(int row) const { return firstChanged_[row - 1] != 0; }
  int firstChanged(int row) const { return firstChanged_[row - 1]; }
  int lastChanged(int row) const { return lastChanged_[row - 1]; }
  void markAllChanged();
  void clearChanges();

  // One row's characters as UTF-8, and the whole page as text lines.
  std::string rowText(int row) const;
  // The screen dump formats: 25 lines of 80 characters (UTF-8), and 25 lines
  // of 80 two-digit lower-case hex attributes.
  std::string dumpText() const;
  std::string dumpAttributes() const;

 private:
  static int Wrap(int offset) { return ((offset % kPageBytes) + kPageBytes) % kPageBytes; }
  void touch(int offset);
  // Row `row` (from 0) changed from column `first` to `last` (from 1).
  void touchRow(int row, int first, int last);
  std::array<uint8_t, kPageBytes> bytes_{};
  std::array<uint8_t, kRows> firstChanged_{};
  std::array<uint8_t, kRows> lastChanged_{};
  uint16_t segment_ = kColourSegment;
};

}  // namespace seeker
