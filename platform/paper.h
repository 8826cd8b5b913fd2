// What a drawn printout takes from the host: the paper size it is set to
// (libpaper: PAPERSIZE, then the system's paper configuration) and the file
// of the monospace font (fontconfig). Both are asked of the output module,
// loaded on first use; without it they raise "device not available".
#pragma once

#include <string>

namespace seeker {

// The host's paper name as configured ("a4", "letter", ...), empty when
// none is configured.
std::string SystemPaperName();

// The file of DejaVu Sans Mono as fontconfig finds it, empty when the font
// is not installed (another family fontconfig would offer in its place
// does not count).
std::string MonospaceFontFile();

}  // namespace seeker
