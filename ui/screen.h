// Screen output: direct writers into the text page (no cursor, explicit
// attributes), console-style writers with a cursor and current colours (the
// first screen, the loading message and the error screens), window clears,
// and the screen save stack of five entries.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace seeker {

// Entries of the screen save stack.
constexpr int maxScreenSaves = 5;

// ---- Direct writers (rows and columns from 1) ----
void SetVideoSegment(uint16_t segment);
uint16_t VideoSegment();
// Writes the characters into consecutive cells; attr 0 keeps the attributes.
// A text past column 80 continues on the next row.
void WriteText(std::string_view text, int row, int col, int attr);
// As WriteText with `count` characters taken from memory.
void WriteCells(const uint8_t* source, int row, int col, int count, int attr);
// Copies `count` whole cells (character and attribute) to the screen; the
// source may be the text page itself.
void PutCells(const uint8_t* source, int row, int col, int count);
// Blanks the rectangle in attribute background * 16.
void ClearWindow(int top, int left, int bottom, int right, int background);

// ---- Console-style writers ----
// A foreground above 15 means blinking.
void SetColours(int fg, int bg, int border = -1);
void ClearScreen();
// Either value may be 0 to keep the current one.
void MoveTo(int row, int col);
void PrintText(std::string_view text, bool newline);
// A leading blank for a positive number (minus for negative), the digits and
// one trailing blank.
void PrintNumber(long n, bool newline);
void DrawSingleBox(int row, int col, int lines, int width, std::string_view text);
int CursorRow();
int CursorColumn();
uint8_t ConsoleAttribute();

// ---- Screen save stack ----
void PushScreenRegion(int top, int left, int bottom, int right);
void PushScreen();
void PopScreen();
void PopScreenRegion();
void DropScreen();
int ScreenStackDepth();
// Offset of entry `k` (from 1) in the save area, for tests.
int ScreenSaveOffset(int k);
void ResetScreenStack();

}  // namespace seeker
