// The Sets menu command "Match a List of Companies" (also Alt-M): a CSV of
// the user's own companies (customers, say) is matched to the directory's
// records; the records found become a new set, and the rows not found are
// written beside the list.
#pragma once

#include <string>
#include <vector>

namespace seeker {

void MatchListCommand();

class CompanyIndex;
// The directory's records by telephone and by name and ZIP code, read from
// the record file.
void IndexDirectory(CompanyIndex& index);

// The lines of the box that closes a match.
struct MatchSummary {
  long rows = 0, matched = 0, notFound = 0, unreadable = 0;
  int companies = 0;      // records in the new set
  int setNumber = 0;
  bool cutShort = false;  // the hit list could not hold them all
  std::string unmatchedShown;  // where the rows not found went, "" when nowhere
  bool unmatchedKept = false;  // the replace question said N
};
std::vector<std::string> MatchSummaryLines(const MatchSummary& s);

}  // namespace seeker
