// Printing: the questions only a printout asks (profile print mode, start
// record), the title block before the first record, and the printout of one
// laid-out record or row of labels with the page and card structure of each
// format. The lines go to the printer port, or to a print-to-disk file byte
// for byte as the printer would get them.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "output/pagelayout.h"
#include "output/pdfprintout.h"
#include "output/recordformat.h"
#include "platform/printer.h"
#include "platform/textoutput.h"
#include "ui/dialogs.h"

namespace seeker {

// The printer's page, which a drawn page holds line for line.
constexpr int kPrintLinesPerPage = kPageLines;
constexpr int kPrinterLineWidth = kPageColumns;

// The "Consecutive Printing" / "Print 1 Record/Page" question: the value
// taken is the mode, 1 or 2.
DialogAnswer AskPrintMode();

// "Begin printing with what record number?": the value taken is the start
// offset (the record minus 1; an empty answer is record 1). Numbers outside
// 1 to the set size, and above 32000, are asked again.
DialogAnswer AskStartRecord(int setSize);

// The printer port's line width: across x label column width + 5 for labels
// printed more than one across, 80 otherwise (and again when a run ends).
void SetPrinterLineWidth(int width);
int PrinterLineWidth();

// The print state of one run.
struct PrintRun {
  // What the title block shows.
  int format = kCompanyProfile;
  std::string title;           // printoutTitle, or printoutHeader for labels
  int set = 0;
  int setSize = 0;
  std::string setName;
  int profileMode = 1;         // 1 consecutive, 2 one record per page
  // Mailing label values, read from the settings when the run starts.
  int across = 1;
  int extraLineFeeds = 0;      // e
  bool laser = false;
  bool sheetFeed = false;
  int envelopeIndent = 0;
  int linesPerPage = kPrintLinesPerPage;  // 57 - e with the laser option
  int labelsPerColumn = 11;    // lines per page / (e + 6)
  // Progress.
  bool firstPage = true;       // the next PrintRecord prints the title block first
  int labelCounter = 0;
  // Where the lines go: the printer port, or the file of a print-to-disk
  // export (no alignment prompt then, no sheet-feed pause, no line width).
  TextOutput* file = nullptr;
  Device* printer = nullptr;   // the printer port when `file` is null
  // The title block as it was sent: a printer command started anew after a
  // failure gets it again before the record being retried.
  std::string titleBlock;
  // A printout drawn into the printer's PDF file (no alignment prompt, no
  // sheet-feed pause); the file is made at the first line and put in place
  // when the run ends. Labels on a sheet start at label `startLabel` of the
  // first one, one label at a time.
  bool drawn = false;
  const LabelSheet* sheet = nullptr;
  int startLabel = 1;
  std::unique_ptr<PdfPrintout> pdf;
  // For a print queue the PDF is drawn into memory and sent whole through
  // the printer port when the run ends (`printer` is set too).
  std::string document;
};

// The label sheet a printout of labels on the printer is drawn on: the
// "Label Sheet:" choice when the printer draws a PDF; null otherwise
// (continuous labels).
const LabelSheet* PrintoutSheet();

// "Start at which label of the first sheet?": the value taken is the label,
// 1 to the labels a sheet holds (an empty answer is 1); others are asked again.
DialogAnswer AskStartLabel(int perSheet);

// A run's print state from the settings and the set (Mailing Label values
// with the laser page arithmetic, labels across limited to 4). Without a
// file the lines go to the printer port (PrinterDevice) and the port's line
// width is set for the run; the run sets it back to 80 when it ends.
// Labels drawn on a sheet are laid out one across, start at `startLabel`,
// and take no extra line feeds, laser pages, sheet feed or indent.
PrintRun StartPrintRun(int format, int set, int profileMode, TextOutput* file, int startLabel = 1);

// What a print call ended with: printed, or the user gave up (at the
// alignment prompt or after a printer problem); `menu` is then where output
// goes on (0: the menu the run came from).
struct PrintOutcome {
  bool aborted = false;
  int menu = 0;
};

// Prints the record (or row of labels) laid out in the buffer, lines 0 to
// lastLine, preceded on the first call of a run by the title block. `header`
// is the record header of the run's screen; `last` says that this is the
// set's last record (the laser page is filled). A card of more than 17 lines
// is cut to its height with its note lines kept (the buffer is rewritten).
// The record's bytes are sent in one piece after they are built; after a
// printer problem answered with an ordinary key they are sent again (a
// printer command started anew gets the title block first). While the
// printer takes nothing the keyboard is polled: Escape or a function key
// gives the printout up, and the printer's patience running out is a
// printer problem. An aborted
// outcome ends the run; the printout is then already closed.
PrintOutcome PrintRecord(PrintRun& run, LineBuffer& buffer, int& lastLine, const std::string& header,
                         const RecordNotes& notes, bool& note1, bool& note2, bool last);

// The title block alone (the alignment prompt first unless to a file). It
// counts as the run's first label and clears the first-page flag.
PrintOutcome PrintTitleBlock(PrintRun& run);

// Whether the sheet-feed pause comes after the row whose last record is the
// n-th of the set: mailing labels on the printer with sheet feed, n before
// the set's last record, and n + across a multiple of the labels a sheet holds.
bool SheetFull(const PrintRun& run, int n);
// The sheet-feed pause after that row when SheetFull: a box with only
// " PRESS ANY KEY TO CONTINUE ". Escape or a function key end the run;
// otherwise it returns at once.
PrintOutcome SheetFeedPause(PrintRun& run, int n);

// Ends the printout: the printer file is closed, the printer command gets
// the printout's end and is waited for, the keyboard polled meanwhile
// (Escape or a function key ends the command and the printout). A command
// still running after the printer's patience shows the printer problem
// box: Escape or a function key ends it, any other key waits again. A
// failing command shows the box once and the outcome is aborted, whatever
// the key (its menu for a function key). Print-to-disk files are closed by
// the export.
PrintOutcome EndPrintRun(PrintRun& run);
// Ends a printout the user gave up on: a drawn one leaves no file (an
// earlier file of its name stays as it was); a printer command is ended.
void CancelPrintRun(PrintRun& run);

// A line of a printout's title block: the text between two asterisks,
// centred in width w.
std::string TitleBlockLine(std::string_view text, int width);

}  // namespace seeker
