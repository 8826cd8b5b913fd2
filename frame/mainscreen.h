// The main screen: the title and key bars, the frame with the set list panel
// and the status line, the set-page arithmetic, the exit question, and what
// the screen shows of other subsystems.
#pragma once

#include <string>
#include <string_view>

namespace seeker {

inline constexpr std::string_view kUpperKeyBar =
    "  F1 = Help      F2 = Options      F3 = Field      F4 = Search      F5 = Sets   ";
inline constexpr std::string_view kSetListHeading = " Set   #Found";
inline constexpr std::string_view kPageKeysHint = "(Ctrl-PgUp/PgDn changes Set List page)";
inline constexpr std::string_view kExitQuestion = "Are you sure you want to exit? (Y/N)";

// ---- The set pages ----
// The set list panel shows ten sets a page; pages count from 0.
constexpr int setsPerPage = 10;
// The page that shows set k (0 for none).
inline int SetPageOf(int k) { return k <= 0 ? 0 : (k - 1) / setsPerPage; }
// How many pages `count` sets fill; an empty list still has its one page.
inline int SetPageCount(int count) { return SetPageOf(count) + 1; }

// ---- The frame ----
void DrawMainFrame(bool viewerFrame);
void DrawStatusLine();
void DrawSetPage(int page);
void ClearSetPanel();
// Draws the set page again below the open window, which stays as it is.
void RedrawSetPage(int page);
// The text of set line k (number, count, name), cut to 78 characters.
std::string SetLineText(int k, long size, std::string_view name);
// "(Page p of P)  " for the set list.
std::string SetPageIndicator(int page, int count);

// The exit question; returns only when the user declines.
void ConfirmExit();

// ---- What the main screen shows of other subsystems ----
// Each default works on its own: the hit store's sets, no set numbers and
// the screen as the output device. The options screen puts its own in when
// it is registered; ResetMainScreenSources brings the defaults back.
struct MainScreenSources {
  // Size (negative: flagged) and name of set k, 1 to the set count.
  long (*setSize)(int k);
  std::string (*setName)(int k);
  // The search and output set numbers derived from the settings.
  int (*searchSetNumber)();
  int (*outputSetNumber)();
  // The "Output Device:" choice text ("Screen ", "Printer", "Disk   ").
  std::string (*outputDeviceLabel)();
};
extern MainScreenSources mainScreenSources;
void ResetMainScreenSources();

// The search set the status line showed last; the search run uses it.
// Owned by frame/mainscreen.cpp (written by DrawStatusLine).
extern int currentSearchSet;

}  // namespace seeker
