// What the searches need of the screens and the set list around them, in
// one place: the interrupt poll, the beep, the two limit messages and the
// progress lines of a run over several items. Each has a working default;
// the sets screens and the tests put their own in.
#pragma once

#include <string>

namespace seeker {

// The interrupt poll between steps: 0 nothing, 27 Escape, otherwise the menu
// of the function key pressed.
extern int (*searchPoll)();
// Sounds the beep of a stopped or cut search.
extern void (*searchBeep)();
// The too-many-sets message (long form or short), the full-hit-list message;
// each returns the menu of a function key pressed there, 27 or 0.
extern int (*searchSetLimitMessage)(int limit, bool shortForm);
extern int (*searchHitLimitMessage)(int limit);
// A progress line of a run over several items: item i (from 0), its mark and text.
extern void (*searchProgress)(int i, int mark, const std::string& text);

// The "NONE FOUND" box after a search that found nothing; the menu of a
// function key pressed there, 27 or 0.
extern int (*searchNoneFound)();
// Shows the "  SEARCHING  " or "  COMBINING  " banner.
extern void (*searchBanner)(const std::string& text);

// Beeps sounded since the start (the default beep counts them).
extern int searchBeeps;

// Back to the defaults.
void ResetSearchHooks();

}  // namespace seeker

namespace seeker {

// The answer to "ENTER A NAME FOR YOUR SET:": the text, -1 in `escaped`
// after Escape, and the menu of a function key pressed there (0 for none).
struct NameAnswer {
  std::string text;
  int escaped = 0;
  int key = 0;
};
extern NameAnswer (*searchNamePrompt)();

}  // namespace seeker
