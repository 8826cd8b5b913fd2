// The output run: walks the records of a set in the run's order, lays each
// out and shows it in the viewer screen, paced by the speed keys; on the
// screen the arrows scroll and change records and the action menu adds
// notes, prints, re-sorts or jumps. The run's state is one record, keys
// change it through ViewerKey without drawing, and DrawRecord draws it
// without changing it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "output/export.h"
#include "output/recordformat.h"
#include "platform/keys.h"

namespace seeker {

// What an output run is started with.
struct OutputRun {
  int set = 0;
  int device = 1;              // kDeviceScreen, kDevicePrinter, kDeviceDisk
  int format = kCompanyProfile;
  bool sorted = false;         // the order list of the work area gives the order
  int startOffset = 0;         // the first record put out, from 0
  int labelsAcross = 1;
  int startLabel = 1;          // labels drawn on a sheet: the first sheet's first label used
  int returnMenu = 1;          // where Escape and the end of the set lead
  FormatSettings formatting;
  int profileMode = 1;         // printouts: 1 consecutive, 2 one record per page
  // Exports: the form (0 for none), the chosen fields and the open file.
  int exportForm = 0;
  std::vector<int> selection;
  std::unique_ptr<ExportFile> exportFile;
};

// How a run ended: the menu the main loop goes on with, and whether the user
// asked for the set in another order (the output dialog starts again).
struct RunOutcome {
  int menu = 0;
  bool resort = false;
};

// The speed keys, the ticks of the clock per second, and the delay of a speed.
constexpr double kTicksPerSecond = 18.2;
// The ticks a record stays before the next one: (speed - "0" counted from 9)
// seconds, twice as long for mailing labels. "9" is no delay at all.
double DelayTicks(char speed, bool labels);

// The state of a run between keys.
struct ViewerState {
  int count = 0;          // records in the set
  int position = 0;       // output position (from 0) of the current record, the row's last label
  int rowFirst = 0;       // output position of the row's first label
  int across = 1;
  bool labels = false;
  bool screen = true;     // the screen device: the viewer keys work
  char speed = '5';
  int ticksWaited = 0;
  int topLine = 1;        // first record line in the window, from 1
  int lastLine = -1;      // last line the record uses
  bool resort = false;
};

// What a key asks the loop to do; the state is already changed.
enum class ViewerAction {
  None,
  ScrollDown,     // the window moves down a row: a new top line
  ScrollUp,       // the window moves up a row: a new bottom line
  RedrawWindow,
  ChangeRecord,   // the position is the record (or row of labels) to show next
  Leave,          // to `menu`; 0 means the menu the run came from
  Help,
  Exit,
  ActionMenu,
  AddNotes,       // the note editor for the current record
  NotesRefused,   // labels take no notes: the message box says so
  Print,          // the current record to the printer
  Jump,           // the jump dialog (again after a refused number)
};
struct ViewerStep {
  ViewerAction action = ViewerAction::None;
  int menu = 0;
};

// What the run brings back to the Alt key that asked for it: after Alt-U,
// the record's last line with the notes appended; after Alt-P, its last
// line when the printout made the record be laid out again; after Alt-J,
// the number given in the jump dialog (from 1).
struct ViewerAnswer {
  int lastLine = -1;
  long record = 0;
};

// One key of a wait step, or with an answer the end of what an Alt key
// asked for. The position and the top line are kept in range after every
// key: the position within the set, the top line from 1.
ViewerStep ViewerKey(ViewerState& state, Key key, const std::optional<ViewerAnswer>& answer = std::nullopt);

// Lines of the window.
constexpr int kWindowRows = 17;
constexpr int kWindowTop = 7;

// Rows 5 to 23 of the run's screen: the record header, the heading bar and
// the window from the line buffer. With a row range (from 0) only those
// window rows are drawn.
void DrawRecord(const ViewerState& state, const LineBuffer& buffer, int firstRow = 0, int lastRow = kWindowRows - 1);
// The record header: " RECORD #n OF m ", and on the screen the line numbers.
std::string RecordHeader(const ViewerState& state);
// Rows 1 to 4, 24 and 25 of the run's screen.
void DrawRunFrame(const OutputRun& run);

// Runs the output of a set; returns where the main loop goes on.
RunOutcome RunOutput(OutputRun run);

// The action menu's items and the jump dialog's question.
extern const std::vector<std::string> kActionMenuItems;

// The number a jump or start-record answer reads as: its leading number, to
// the nearest whole number, halves upward; 0 when it holds none; -1 above 32000.
long AnswerRecordNumber(const std::string& text);

}  // namespace seeker
