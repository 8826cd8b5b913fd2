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

const SearchHooks kDefaultSearchHooks = {NoKey, CountBeep, NoMessage, NoHitMessage, NoProgress, NoBox, NoBanner, NoName};

}  // namespace

SearchHooks searchHooks = kDefaultSearchHooks;
int searchBeeps = 0;

void ResetSearchHooks() {
  searchHooks = kDefaultSearchHooks;
  searchBeeps = 0;
}

}  // namespace seeker
