// The terminal backend: shows the text page on an ncurses terminal in code
// page 437 drawn as Unicode with the PC's 16 colours, reads its keys, counts
// ticks, and puts the terminal back as it was on every way out.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "platform/backend.h"
#include "platform/page.h"

namespace seeker {

// Starts the terminal backend on standard input and output; nothing, with the
// reason in `why`, when they are not a terminal or the terminal is unknown.
std::unique_ptr<Backend> CreateTerminalBackend(std::string* why);

// Where a terminal backend runs. The default is the program's own terminal;
// tests and benchmarks give a pseudo-terminal and a page of their own.
struct TerminalSetup {
  std::FILE* input = stdin;
  std::FILE* output = stdout;
  // Terminal type; empty takes $TERM.
  std::string term;
  // Install the handlers that restore the terminal on signals and at exit.
  bool handleSignals = true;
  // The page shown; null shows System().page.
  TextPage* page = nullptr;
  // Called once when the terminal has gone away (its input at end of file
  // or failing for good); afterwards the backend reads and draws nothing.
  // Empty ends the program as a hangup signal does: the temporary files of
  // unfinished saves removed, the gone terminal left alone, status 129.
  std::function<void()> onHangup;
};
std::unique_ptr<Backend> OpenTerminal(const TerminalSetup& setup, std::string* why);

// What a terminal can show.
enum class ColourDepth { kMono, kColours8, kColours16 };

// How one PC attribute is drawn: a colour pair (0 on a monochrome terminal)
// with curses foreground and background colours, and the video attributes.
struct CellStyle {
  int pair = 0;
  int fg = 0;
  int bg = 0;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  bool underline = false;
  bool invisible = false;
  bool operator==(const CellStyle&) const = default;
};

// The style of attribute `attr` (background * 16 + foreground, + 8 bright,
// + 128 blink) on a terminal of the given depth.
CellStyle StyleForAttribute(uint8_t attr, ColourDepth depth);
// The curses colour of a PC colour 0-7 (the two orders differ).
int CursesColour(int pcColour);

// The text lines of a page as left after the program ends on an error
// screen: trailing blanks trimmed and trailing empty lines dropped.
std::string PageTextForExit(const TextPage& page);

// The message shown in place of the page on a terminal too small for it.
std::string TooSmallMessage(int cols, int rows);

}  // namespace seeker
