// What the searches need of the screens and the set list around them, in
// one place: the interrupt poll, the beep, the two limit messages, the
// progress lines of a run over several items, the none-found box, the
// banner and the name prompt. Each has a working default; the search
// screens put in the real ones when they are registered, and tests their own.
#pragma once

#include <string>

namespace seeker {

// The answer to "ENTER A NAME FOR YOUR SET:": the text, -1 in `escaped`
// after Escape, and the menu of a function key pressed there (0 for none).
struct NameAnswer {
  std::string text;
  int escaped = 0;
  int key = 0;
};

struct SearchHooks {
  // The interrupt poll between steps: 0 nothing, 27 Escape, otherwise the
  // menu of the function key pressed.
  int (*poll)();
  // Sounds the beep of a stopped or cut search.
  void (*beep)();
  // The too-many-sets message (long form or short), the full-hit-list
  // message; each returns the menu of a function key pressed there, 27 or 0.
  int (*setLimitMessage)(int limit, bool shortForm);
  int (*hitLimitMessage)(int limit);
  // A progress line of a run over several items: item i (from 0), its mark and text.
  void (*progress)(int i, int mark, const std::string& text);
  // The "NONE FOUND" box after a search that found nothing; the menu of a
  // function key pressed there, 27 or 0.
  int (*noneFound)();
  // Shows the "  SEARCHING  " or "  COMBINING  " banner.
  void (*banner)(const std::string& text);
  // Asks for the name of a new set.
  NameAnswer (*namePrompt)();
};
extern SearchHooks searchHooks;

// Beeps sounded since the start (the default beep counts them).
extern int searchBeeps;

// Back to the defaults, and no beeps counted.
void ResetSearchHooks();

}  // namespace seeker
