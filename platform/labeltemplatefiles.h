// The label template files installed on the host (a label design package's
// "templates" directory): found at run time and read whole. What they mean
// is the label sheets' business; this only lists and reads them.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace seeker {

struct TemplateFileText {
  std::filesystem::path path;
  std::string text;   // the whole file, when it could be read
  std::string error;  // why it could not be read, else empty
};

struct LabelTemplateFiles {
  std::vector<TemplateFileText> paperSizes;  // paper-sizes.xml of each directory
  std::vector<TemplateFileText> templates;   // every *-templates.xml, by name
};

// The directories searched: SEEKER_LABEL_TEMPLATES when it is set (empty:
// none), else every /usr/share/*glabels*/templates.
std::vector<std::filesystem::path> LabelTemplateDirectories();

// Reads the files of those directories. A file that is not a regular file,
// is larger than 16 MiB or cannot be read comes back with its error.
LabelTemplateFiles ReadLabelTemplateFiles();

}  // namespace seeker
