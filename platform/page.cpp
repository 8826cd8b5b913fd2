// Text page storage, change tracking and the dump formats.
#include "platform/page.h"

#include "platform/cp437.h"

#include <algorithm>

namespace seeker {

// Blank cells are spaces in attribute 7. Marking every row makes a new page count as wholly
// changed, although the fill above bypasses the change record.
TextPage::TextPage() {
  for (int i = 0; i < kPageBytes; i += 2) {
    bytes_[i] = ' ';
    bytes_[i + 1] = 0x07;
  }
  markAllChanged();
}

// Both bytes of a cell give the same column: offsets 324 and 325 each yield row 2 (from 0), column
// 3. The offset must already be wrapped, as it indexes the row arrays unchecked.
void TextPage::touch(int offset) {
  const int col = (offset % 160) / 2 + 1;
  touchRow(offset / 160, col, col);
}

// The range only widens until clearChanges, so it may span unchanged cells. Since 0 means no
// change, the first column needs its own test for it; the last does not, because any column
// exceeds 0.
void TextPage::touchRow(int row, int first, int last) {
  if (firstChanged_[row] == 0 || first < firstChanged_[row]) firstChanged_[row] = static_cast<uint8_t>(first);
  if (last > lastChanged_[row]) lastChanged_[row] = static_cast<uint8_t>(last);
}

// Rewriting an equal value leaves the row unmarked. Offset -1 wraps to 3999, the last attribute.
void TextPage::setByte(int offset, uint8_t value) {
  int o = Wrap(offset);
  if (bytes_[o] == value) return;
  bytes_[o] = value;
  touch(o);
}

void TextPage::setCells(int offset, const uint8_t* chars, int count, uint8_t attr) {
  if (count <= 0) return;
  // A run that wraps past the page's end, or starts on an attribute byte,
  // goes byte by byte.
  if (offset < 0 || offset % 2 != 0 || offset + 2 * count > kPageBytes) {
    for (int i = 0; i < count; ++i, offset += 2) {
      setByte(offset, chars[i]);
      if (attr != 0) setByte(offset + 1, attr);
    }
    return;
  }
  // Offset 156 with count 4 gives cells 78 to 81: columns 79 and 80 of the first row, then 1 and 2
  // of the next, each row marked once.
  int cell = offset / 2;
  const int end = cell + count;
  while (cell < end) {
    const int row = cell / kCols;
    const int rowEnd = std::min(end, (row + 1) * kCols);
    // The first and last changed column of this row's part.
    int first = 0, last = 0;
    for (; cell < rowEnd; ++cell, ++chars) {
      uint8_t* at = &bytes_[static_cast<size_t>(2 * cell)];
      const bool changed = at[0] != *chars || (attr != 0 && at[1] != attr);
      if (!changed) continue;
      at[0] = *chars;
      if (attr != 0) at[1] = attr;
      const int col = cell % kCols + 1;
      if (first == 0) first = col;
      last = col;
    }
    if (first != 0) touchRow(row, first, last);
  }
}

void TextPage::set(int row, int col, uint8_t c, uint8_t a) {
  int o = CellOffset(row, col);
  setByte(o, c);
  setByte(o + 1, a);
}

// Attribute 0 is stored here like any other, whereas setCells takes it as "keep".
void TextPage::fill(uint8_t c, uint8_t a) {
  for (int row = 0; row < kRows; ++row) {
    uint8_t* at = &bytes_[static_cast<size_t>(row * kCols * 2)];
    int first = 0, last = 0;
    for (int col = 1; col <= kCols; ++col, at += 2) {
      if (at[0] == c && at[1] == a) continue;
      at[0] = c;
      at[1] = a;
      if (first == 0) first = col;
      last = col;
    }
    if (first != 0) touchRow(row, first, last);
  }
}

void TextPage::markAllChanged() {
  firstChanged_.fill(1);
  lastChanged_.fill(kCols);
}

void TextPage::clearChanges() {
  firstChanged_.fill(0);
  lastChanged_.fill(0);
}

// Rows count from 1 here, and trailing blanks stay. A character outside ASCII takes several bytes,
// so the string can exceed 80 bytes.
std::string TextPage::rowText(int row) const {
  std::string out;
  for (int c = 1; c <= kCols; ++c) AppendUtf8(out, Cp437ToUnicode(ch(row, c)));
  return out;
}

std::string TextPage::dumpText() const {
  std::string out;
  for (int r = 1; r <= kRows; ++r) {
    out += rowText(r);
    out += '\n';
  }
  return out;
}

std::string TextPage::dumpAttributes() const {
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (int r = 1; r <= kRows; ++r) {
    for (int c = 1; c <= kCols; ++c) {
      uint8_t a = attr(r, c);
      // High four bits first: attribute 0x1E becomes "1e".
      out += hex[a >> 4];
      out += hex[a & 15];
    }
    out += '\n';
  }
  return out;
}

}  // namespace seeker
