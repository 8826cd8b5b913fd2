// The default hooks of the searches: no keys, a counted beep, no messages,
// no progress lines and an empty name. The search screens put in the real
// ones when they are registered; the beep is always the terminal's bell,
// counted so that tests can see it.
#include "search/searchhooks.h"

#include "platform/keyboard.h"

namespace seeker {
namespace {

int NoKey() { return 0; }
void CountBeep() {
  ++searchBeeps;
  Beep();
}
int NoMessage(int, bool) { return 0; }
int NoHitMessage(int) { return 0; }
void NoProgress(int, int, const std::string&) {}
NameAnswer NoName() {
  NameAnswer escaped;
  escaped.escaped = -1;
  return escaped;
}
int NoBox() { return 0; }
void NoBanner(const std::string&) {}

}  // namespace

int (*searchPoll)() = NoKey;
void (*searchBeep)() = CountBeep;
int (*searchSetLimitMessage)(int, bool) = NoMessage;
int (*searchHitLimitMessage)(int) = NoHitMessage;
void (*searchProgress)(int, int, const std::string&) = NoProgress;
NameAnswer (*searchNamePrompt)() = NoName;
void (*searchBanner)(const std::string&) = NoBanner;
int (*searchNoneFound)() = NoBox;
int searchBeeps = 0;

void ResetSearchHooks() {
  searchPoll = NoKey;
  searchBeep = CountBeep;
  searchSetLimitMessage = NoMessage;
  searchHitLimitMessage = NoHitMessage;
  searchProgress = NoProgress;
  searchNamePrompt = NoName;
  searchBanner = NoBanner;
  searchNoneFound = NoBox;
  searchBeeps = 0;
}

}  // namespace seeker
