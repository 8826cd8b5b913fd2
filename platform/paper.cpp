// The host's paper size through libpaper and the monospace font through fontconfig.
#include "platform/paper.h"

#include <fontconfig/fontconfig.h>
#include <paper.h>

#include <cstdlib>
#include <cstring>

namespace seeker {

std::string SystemPaperName() {
  paperinit();
  char* name = systempapername();
  std::string result = name ? name : "";
  std::free(name);
  paperdone();
  return result;
}

std::string MonospaceFontFile() {
  constexpr const char* kFamily = "DejaVu Sans Mono";
  if (!FcInit()) return "";
  std::string file;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(kFamily));
  if (!pattern) return "";
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  if (match) {
    FcChar8* family = nullptr;
    FcChar8* path = nullptr;
    if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
        std::strcmp(reinterpret_cast<const char*>(family), kFamily) == 0 &&
        FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
      file = reinterpret_cast<const char*>(path);
    }
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return file;
}

}  // namespace seeker
