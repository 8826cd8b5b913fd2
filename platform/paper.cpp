// The host's paper size and the monospace font, asked of the output module
// (libpaper and fontconfig live there).
#include "platform/paper.h"

#include "platform/outputmodule.h"

namespace seeker {
namespace {

// Paths and paper names longer than this are taken as none.
constexpr size_t kNameBuffer = 4096;

std::string Asked(size_t (*function)(char*, size_t)) {
  std::string text(kNameBuffer, '\0');
  text.resize(function(text.data(), text.size()));
  return text;
}

}  // namespace

std::string SystemPaperName() { return Asked(OutputModule().systemPaperName); }

std::string MonospaceFontFile() { return Asked(OutputModule().monospaceFontFile); }

}  // namespace seeker
