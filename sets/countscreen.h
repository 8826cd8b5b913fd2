// "Count a Set by Field" (the Sets menu's last item, and Alt-B): the set and
// the field are asked, then the count screen shows a row for each value or
// band with its companies, its share of the set and a bar. Up, Down, PgUp,
// PgDn, Home and End move through the rows page by page, S switches between
// the largest counts first and the values' own order, Enter makes the
// highlighted row a new set, W writes the rows to a CSV file, Escape goes
// back to the Sets menu.
#pragma once

#include <string>
#include <vector>

#include "sets/setcount.h"

namespace seeker {

void CountSetCommand();

// The screen's geometry: a window over rows 3 to 22, its interior columns
// 3 to 78, twelve rows of counts a page.
inline constexpr int kCountRowsPerPage = 12;
inline constexpr int kCountValueWidth = 30;
inline constexpr int kCountBarWidth = 29;

// The text of one row: the value cut to 30, the count in 6 columns, the
// share in 6, the bar; 76 characters (code page 437).
std::string CountRowLine(const CountRow& row, long setSize, long largest);

// The rows as the cells of a CSV file with headings (value, companies,
// share), in code page 437, the heading row first.
std::vector<std::vector<std::string>> CountCsvCells(const std::vector<CountRow>& rows, long setSize);

inline constexpr std::string_view kSeveralNote = "A company with several values is counted under each of them.";

}  // namespace seeker
