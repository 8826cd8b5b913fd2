// Start-up: display set-up, the adapter test, the first screen with its
// colour choice, the loading message, the database loading and the title
// screens, then the main loop.
#pragma once

namespace seeker {

// The program entry; runs the start-up sequence and the main loop. It ends
// only by throwing ProgramEnd (the exit question or an error screen).
[[noreturn]] void StartUp();

// The adapter test: the equipment byte says monochrome when bits 4 and 5 are
// both set. Sets colourAdapter, the scheme and the video segment.
void TestAdapter();

// The first screen, shown until the user presses Enter; Alt-C switches the
// scheme and draws it again.
void ShowFirstScreen();

// The blinking loading message in its box.
void ShowLoadingMessage();

// Divides the layout area for the loaded database, sizes the per-set tables
// and reads the note bitmaps; a layout past 64 KB ends the program (152).
void LayOutWorkAreas();

}  // namespace seeker
