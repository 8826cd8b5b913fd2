// The rows of a count written to a CSV file with headings, through the
// export's file name box and replacement question, atomically (a temporary
// file beside the target renamed over it when complete).
#pragma once

#include <string>
#include <vector>

#include "sets/setcount.h"

namespace seeker {

// Asks for the name and writes the file; returns what the screen shows
// afterwards (the host path written, or "" when nothing was written).
// `leftFor` receives the menu of a function key that left the questions.
std::string WriteCountFile(const std::vector<CountRow>& rows, int set, long setSize, int& leftFor);

}  // namespace seeker
