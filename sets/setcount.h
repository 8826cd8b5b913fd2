// A set counted by one field: how many of the set's companies hold each
// value of a value-list field, or fall in each band of a range field, and
// how many hold none. Value lists are counted from their posting lists and
// range fields from their value and record-number files, so no record text
// is read. A row of the count can be made into a set of its own, exactly as
// the search of that value or band with the counted set as the search set.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace seeker {

struct CountRow {
  std::string text;   // the value's text, the band's range, or kNoValueText
  long count = 0;
  int value = 0;      // value number in the field's list (value-list fields)
  std::string lower;  // a band's bounds as a range search takes them; an
  std::string upper;  // empty upper bound means "and more"
  bool noValue = false;
};

struct SetCount {
  int set = 0;
  int field = 0;
  bool range = false;
  long setSize = 0;
  // The rows of values or bands that hold at least one company, in the
  // values' own order (the list order, bands from the lowest).
  std::vector<CountRow> rows;
  CountRow noValue;     // the companies with no value
  bool several = false;  // some company was counted under two values or more
};

inline constexpr std::string_view kNoValueText = "(NO VALUE)";

// Whether a field can be counted: a value list, or a range field with its files.
bool CountableField(int field);
// The countable fields of the dictionary, in field order.
std::vector<int> CountableFields();

// Counts set k (with records) by the field.
SetCount CountSet(int set, int field);

// The rows in the screen's order: largest count first, ties in the values'
// own order, or the values' own order; the no-value row always last.
std::vector<CountRow> OrderedRows(const SetCount& count, bool byCount);

// The share of `total` in per cent with one decimal, halves upward ("12.3").
std::string ShareText(long count, long total);
// The bar of a count: count / largest of `width` columns, rounded to the
// nearest half column, in full blocks and a half block (code page 437).
std::string BarText(long count, long largest, int width);

// The bands of a range field, by what the field holds.
enum class BandRule { Employees, Sales, Years, ZipCodes, EvenWidth };
BandRule BandRuleOf(std::string_view fieldName);
struct Band {
  long lower = 0;
  long upper = 0;  // included; for an "and more" band the entry width's 9s
  bool andMore = false;
  std::string text;
};
// The bands that cover the values (all above 0) of a set under a rule;
// `width` is the field's entry width.
std::vector<Band> BandsFor(BandRule rule, const std::vector<long>& values, int width);

// Makes the set of a row: the search of its value or band with the counted
// set as the search set, named, put on the set list and recorded in the
// set history as that search. The limits are the caller's to check first.
// Returns the new set's number.
int MakeRowSet(const SetCount& count, const CountRow& row);
// The set of the companies of the search set in force that hold no value of
// a value-list field, named as a search of the field with that search set.
int MakeNoValueSet(int field);

}  // namespace seeker
