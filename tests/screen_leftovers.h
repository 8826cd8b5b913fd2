// Test helper: finds characters on a main-screen dump that lie outside every
// window and are not part of the main screen itself (the blank room of the
// menus, the blank row above the set lines, the rows without a set).
#pragma once

#include <string>
#include <vector>

#include "tests/run_seeker.h"

namespace seeker::testing {

struct Leftover {
  int row;
  int column;
  std::string text;
};

namespace leftovers_detail {

struct Rect {
  int top, left, bottom, right;
  bool Holds(int r, int c) const { return r >= top && r <= bottom && c >= left && c <= right; }
};

// The windows of a screen, by their frames: a top-left corner, a top edge
// (horizontal pieces, the tab opening's corner pieces and blanks) up to a
// top-right corner, and the first row below where either side shows its
// bottom corner. A frame partly covered by another window is still found as
// long as its top edge shows.
inline std::vector<Rect> Windows(const Screen& s) {
  std::vector<Rect> out;
  for (int r = 3; r <= 24; ++r) {
    for (int c = 1; c <= 80; ++c) {
      if (s.At(r, c, 1) != "╔") continue;
      int e = c + 1;
      while (e <= 80) {
        const std::string ch = s.At(r, e, 1);
        if (ch != "═" && ch != "╝" && ch != "╚" && ch != " ") break;
        ++e;
      }
      if (e > 80 || s.At(r, e, 1) != "╗") continue;
      int b = r + 1;
      while (b <= 25 && s.At(b, c, 1) != "╚" && s.At(b, e, 1) != "╝") ++b;
      if (b <= 25) out.push_back({r, c, b, e});
    }
  }
  return out;
}

}  // namespace leftovers_detail

// Empty for a dump that is not of the main screen (the first screens, the
// display, the error screens), which have layouts of their own.
inline std::vector<Leftover> LeftoverCells(const Screen& s) {
  std::vector<Leftover> found;
  if (s.text.size() < 25 || s.At(22, 1, 1) != "╠" || s.At(24, 1, 1) != "╚" || s.At(8, 1, 1) != "╔") return found;
  const auto windows = leftovers_detail::Windows(s);
  const auto covered = [&](int r, int c) {
    for (const auto& w : windows)
      if (w.Holds(r, c)) return true;
    return false;
  };
  const auto check = [&](int r, int from, int to) {
    for (int c = from; c <= to; ++c) {
      const std::string ch = s.At(r, c, 1);
      if (ch != " " && !covered(r, c)) found.push_back({r, c, ch});
    }
  };
  for (int r = 3; r <= 7; ++r) check(r, 1, 80);
  check(10, 2, 79);
  // A panel row without a set: its number and count columns are blank and
  // in view, and so must be the rest of it.
  for (int r = 11; r <= 20; ++r) {
    bool open = true;
    for (int c = 2; c <= 15; ++c) open = open && s.At(r, c, 1) == " " && !covered(r, c);
    if (open) check(r, 16, 79);
  }
  return found;
}

inline std::string Describe(const std::vector<Leftover>& cells) {
  std::string out;
  for (const auto& l : cells) out += "row " + std::to_string(l.row) + " column " + std::to_string(l.column) + ": '" + l.text + "'\n";
  return out;
}

}  // namespace seeker::testing
