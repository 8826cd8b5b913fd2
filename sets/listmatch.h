// Matching a user's list of companies (a CSV with a heading row) to the
// directory's records, without dialogs: finding the columns by their
// headings, the keys both sides are compared by, the index of the
// directory's records, and the run over the list's rows.
//
// A row is matched by its telephone's ten digits when it has them (eleven
// digits beginning with 1 give their last ten); a row whose telephone finds
// no record, or that has none, by its company name and the first five digits
// of its ZIP code. Names are compared normalised (NormalisedName). A row may
// match several records, all taken; a record is taken once.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "sets/csvrows.h"

namespace seeker {

// The three columns a list is matched by, -1 for a column it has not.
struct ListColumns {
  int name = -1;
  int zip = -1;
  int phone = -1;
  bool operator==(const ListColumns&) const = default;
};

enum class ListRole { Name, Zip, Phone };
// The headings that name each role, as HeadingKey gives them.
const std::vector<std::string>& RoleHeadings(ListRole role);

// A heading as it is compared: upper case, only letters and digits.
std::string HeadingKey(std::string_view heading);

// The columns by heading: for each role the one column whose heading is one
// of the role's; `told` is false for a role that no heading names or that
// several name (the user is asked then).
struct FoundColumns {
  ListColumns columns;
  bool nameTold = false, zipTold = false, phoneTold = false;
};
FoundColumns FindColumns(const std::vector<std::string>& headings);

// Whether rows can be matched at all: a telephone column, or a name and a
// ZIP column.
bool CanMatch(const ListColumns& columns);

// The keys. A name of the directory is cut before its first " - " (the
// division); then upper case, "&" as AND, every character but letters,
// digits, blanks and those past ASCII dropped, blanks collapsed, a leading
// THE dropped and the words INC, INCORPORATED, CO, COMPANY, CORP,
// CORPORATION, LLC, LTD and LIMITED dropped from the end as often as they
// stand there.
std::string NormalisedName(std::string_view name, bool directoryName);
// The telephone's ten digits as a number, 0 when it has none.
uint64_t PhoneKey(std::string_view text);
// The first five digits, "" when fewer.
std::string ZipKey(std::string_view text);

// The directory's records by telephone and by name and ZIP code.
class CompanyIndex {
 public:
  void Add(uint16_t record, std::string_view name, std::string_view zip, std::string_view phone);
  // The records of a telephone key, or of a name and ZIP key; null when none.
  const std::vector<uint16_t>* ByPhone(uint64_t key) const;
  const std::vector<uint16_t>* ByName(const std::string& name, const std::string& zip) const;

 private:
  std::unordered_map<uint64_t, std::vector<uint16_t>> phones_;
  std::unordered_map<std::string, std::vector<uint16_t>> names_;
};

// What a run over a list found.
struct MatchCounts {
  long rows = 0;        // data rows, unreadable ones included
  long matched = 0;     // rows that matched at least one record
  long notFound = 0;    // rows that matched none, unreadable ones included
  long unreadable = 0;  // rows that could not be read
  bool cancelled = false;
};

// Matches the rows after the heading. Each row not found goes to `notFound`
// with its bytes as they stood; `taken` (65536 flags) gets the records
// matched. `poll`, called every kPollRows rows, returns true to cancel.
inline constexpr long kPollRows = 512;
MatchCounts MatchRows(CsvRowReader& reader, size_t headingCount, const ListColumns& columns,
                      const CompanyIndex& index, std::vector<bool>& taken,
                      const std::function<void(const std::string&)>& notFound,
                      const std::function<bool(long rows)>& poll);

// The name of the file of rows not found: "-UNMATCHED" before a last
// ".CSV" (any case), or "-UNMATCHED.CSV" after a name without it.
std::string UnmatchedName(std::string_view name);

}  // namespace seeker
