// Label sheets read from label template files: every template of a
// rectangular label laid out in one regular grid becomes a sheet named by
// its maker and product code ("Avery 5160"), its lengths converted once
// from the file's units (pt, in, mm, cm) into the sheet's.
#pragma once

#include <string>
#include <vector>

#include "output/pagelayout.h"
#include "platform/labeltemplatefiles.h"

namespace seeker {

struct TemplateSheets {
  std::vector<LabelSheet> sheets;
  // Templates that are not one rectangle in one regular grid (round, oval,
  // disc labels, several layouts), or whose numbers cannot be used.
  int leftOut = 0;
  // One console line for each file that could not be read or parsed.
  std::vector<std::string> skipped;
};

// The sheets of the template files, in the order of the files; a name met a
// second time keeps its first sheet.
TemplateSheets SheetsFromTemplates(const LabelTemplateFiles& files);

// The line --label-sheets ends with when templates were left out.
std::string LeftOutLine(int leftOut);

// Reads the host's template files and adds their sheets to LabelSheets();
// returns what was read.
TemplateSheets LoadTemplateSheets();

}  // namespace seeker
