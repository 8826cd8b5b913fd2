// The output run and its viewer: the run's screen, the record loop, the
// paced wait with the speed keys, the key table, the action menu, the jump
// dialog and the note editor reached from the display.
#include "output/viewer.h"
#include "platform/filescope.h"
#include "platform/textoutput.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "database/dictionary.h"
#include "database/records.h"
#include "frame/errors.h"
#include "frame/globals.h"
#include "frame/mainscreen.h"
#include "frame/menudriver.h"
#include "options/settings.h"
#include "output/export.h"
#include "output/order.h"
#include "output/print.h"
#include "search/noteeditor.h"
#include "search/searchstore.h"
#include "sets/setnames.h"
#include "ui/dialogs.h"
#include "ui/menus.h"
#include "ui/screen.h"

namespace seeker {

const std::vector<std::string> kActionMenuItems = {
    "Add User Input to Current Record (press Alt-U during display)",
    "Print Current Record             (press Alt-P during display)",
    "Re-sort Current Set              (press Alt-R during display)",
    "Jump To a Specific Record        (press Alt-J during display)",
};

namespace {

const std::vector<std::string> kLabelNotesRefused = {
    "Adding information is not available in", "Mailing Label display format.", "Please change to",
    "Target Market Card or Complete Company Profile", "format and try again."};
const std::vector<std::string> kPrinterUnavailable = {
    "Your system is not configured to allow you to print out data.", "You have access to all other features."};
const std::string kJumpQuestion = "Jump to what record number?";
constexpr int kJumpEntry = 5;

std::string ScreenControlLine() {
  return std::string(" 0-9=Speed     ") + static_cast<char>(27) + " " + static_cast<char>(26) +
         "=Change Records      " + static_cast<char>(24) + " " + static_cast<char>(25) +
         "=Scroll Record      ENTER=Action Menu ";
}
const std::string kPrintControlLine =
    "    0 to Pause         Escape or Function Key to Cancel          9 to Resume    ";

int Len(const std::string& s) { return static_cast<int>(s.size()); }

// One row of the run screen's double-line frame: its left character, the
// middle and its right character.
std::string FrameRow(uint8_t left, const std::string& middle, uint8_t right) {
  return static_cast<char>(left) + middle + static_cast<char>(right);
}

}  // namespace

double DelayTicks(char speed, bool labels) {
  const int seconds = 57 - static_cast<unsigned char>(speed);
  return seconds * (labels ? 2 : 1) * kTicksPerSecond;
}

long AnswerRecordNumber(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  double value = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  double scale = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      if (scale == 0) {
        value = value * 10 + (c - '0');
      } else {
        value += (c - '0') * scale;
        scale /= 10;
      }
    } else if (c == '.' && scale == 0) {
      scale = 0.1;
    } else {
      break;
    }
  }
  if (negative) value = -value;
  if (value > 32000) return -1;
  return static_cast<long>(std::floor(value + 0.5));
}

// ---- Keys ----

namespace {

ViewerStep Step(ViewerAction action, int menu = 0) { return ViewerStep{action, menu}; }

// Digits pace the run, Escape leaves it, Enter opens the action menu.
ViewerStep CharacterKey(ViewerState& s, Key key) {
  const uint8_t c = key.ch();
  if (c >= '1' && c <= '9') {
    s.speed = static_cast<char>(c);
    s.ticksWaited = 0;
  } else if (c == '0') {
    s.speed = '0';  // paused: the wait clears the ticks after every step
  } else if (key.is(kEscape)) {
    return Step(ViewerAction::Leave);
  } else if (key.is(kEnter) && s.screen) {
    return Step(ViewerAction::ActionMenu);
  }
  return Step(ViewerAction::None);
}

// The Alt keys of the display. Alt-U, Alt-P and Alt-J first ask the run
// for the note editor, the printer or the jump dialog; the run brings the
// answer back and the state takes it here.
ViewerStep AltKey(ViewerState& s, int scan, const std::optional<ViewerAnswer>& answer) {
  switch (scan) {
    case kScanAltU:
      if (s.labels) return Step(ViewerAction::NotesRefused);
      if (!answer) return Step(ViewerAction::AddNotes);
      // The notes are at the end of the record: the window shows its end.
      s.lastLine = answer->lastLine;
      s.topLine = s.lastLine - (kWindowRows - 1);
      return Step(ViewerAction::RedrawWindow);
    case kScanAltP:
      if (!answer) return Step(ViewerAction::Print);
      s.lastLine = answer->lastLine;
      return Step(ViewerAction::RedrawWindow);
    case kScanAltJ:
      if (!answer) return Step(ViewerAction::Jump);
      if (answer->record < 1 || answer->record > s.count) return Step(ViewerAction::Jump);
      s.position = static_cast<int>(answer->record) - 1;
      return Step(ViewerAction::ChangeRecord);
    case kScanAltR:
      // Another order is asked for: the set ends here and the output
      // dialog starts again.
      s.resort = true;
      s.position = s.count - 1;
      return Step(ViewerAction::ChangeRecord);
    default: return Step(ViewerAction::None);
  }
}

// The scrolling and record keys of the display. A record key sets the
// position to the record to show, or for labels to the row's first label.
ViewerStep DisplayKey(ViewerState& s, int scan) {
  const int last = s.count - 1;
  switch (scan) {
    case kScanUp:
      if (s.topLine <= 1) return Step(ViewerAction::None);
      --s.topLine;
      return Step(ViewerAction::ScrollDown);
    case kScanDown:
      if (s.lastLine <= s.topLine) return Step(ViewerAction::None);
      ++s.topLine;
      return Step(ViewerAction::ScrollUp);
    case kScanPgDn:
      if (s.lastLine - kWindowRows < s.topLine) return Step(ViewerAction::None);
      s.topLine += 15;
      return Step(ViewerAction::RedrawWindow);
    case kScanPgUp: s.topLine -= 15; return Step(ViewerAction::RedrawWindow);
    case kScanHome: s.topLine = 1; return Step(ViewerAction::RedrawWindow);
    case kScanEnd: s.topLine = s.lastLine - (kWindowRows - 1); return Step(ViewerAction::RedrawWindow);
    case kScanRight:
    case kScanCtrlPgDn:
      if (s.position >= last) return Step(ViewerAction::None);
      ++s.position;  // the position is the row's last label: one on is the next row
      return Step(ViewerAction::ChangeRecord);
    case kScanLeft:
    case kScanCtrlPgUp:
      // From the row's last label back by two rows and one on: the record
      // before, or the first label of the row before.
      s.position += 1 - 2 * s.across;
      return Step(ViewerAction::ChangeRecord);
    case kScanCtrlLeft:
    case kScanCtrlHome: s.position = 0; return Step(ViewerAction::ChangeRecord);
    case kScanCtrlRight:
    case kScanCtrlEnd: s.position = last; return Step(ViewerAction::ChangeRecord);
    default: return Step(ViewerAction::None);
  }
}

ViewerStep AnyKey(ViewerState& s, Key key, const std::optional<ViewerAnswer>& answer) {
  if (key.none()) return Step(ViewerAction::None);
  if (!key.isExtended()) return CharacterKey(s, key);
  const int scan = key.scan();
  if (scan == kScanF1) return Step(ViewerAction::Help);
  if (scan == kScanF10) return Step(ViewerAction::Exit);
  const int f = key.functionNumber();
  if (f >= 2 && f <= 5) return Step(ViewerAction::Leave, KeyMenu(f));
  // Printouts and exports take no display keys.
  if (!s.screen) return Step(ViewerAction::None);
  if (scan == kScanAltU || scan == kScanAltP || scan == kScanAltJ || scan == kScanAltR) {
    return AltKey(s, scan, answer);
  }
  return DisplayKey(s, scan);
}

// The one place the run's position and top line are brought into range:
// the position within the set, the top line from 1.
void KeepInRange(ViewerState& s) {
  s.position = std::max(0, std::min(s.position, s.count - 1));
  s.topLine = std::max(1, s.topLine);
}

}  // namespace

ViewerStep ViewerKey(ViewerState& s, Key key, const std::optional<ViewerAnswer>& answer) {
  const ViewerStep step = AnyKey(s, key, answer);
  KeepInRange(s);
  return step;
}

// ---- Drawing ----

std::string RecordHeader(const ViewerState& s) {
  std::string header = " RECORD #" + Digits(s.rowFirst + 1) + " OF " + Digits(s.count) + " ";
  if (!s.screen) return header;
  const std::string lines = "LINE" + NumberText(s.topLine) + " of" + NumberText(s.lastLine);
  if (Len(header) + Len(lines) < 76) header.append(static_cast<size_t>(76 - Len(header) - Len(lines)), ' ');
  return header + lines;
}

void DrawRunFrame(const OutputRun& run) {
  SetColours(palette.normalFg, palette.normalBg);
  ClearScreen();
  DrawMainFrame(true);
  std::string title = "Set " + Digits(run.set) + ": " + ReadSetName(run.set);
  if (Len(title) > 78) title.resize(78);
  WriteText(title, 3, 1 + HalfUp(80 - Len(title)), AttrNormal());
  const uint8_t attr = AttrNormal();
  WriteText(FrameRow(kFrameTopLeft, kFrameRun, kFrameTopRight), 4, 1, attr);
  for (int r = 5; r <= 23; ++r) WriteText(FrameRow(kFrameVertical, kBlankRun, kFrameVertical), r, 1, attr);
  WriteText(FrameRow(kFrameBottomLeft, kFrameRun, kFrameBottomRight), 24, 1, attr);
  if (run.device == kDeviceScreen) {
    WriteText(ScreenControlLine(), 25, 1, AttrHighlight());
  } else if (run.device == kDevicePrinter) {
    WriteText(kPrintControlLine, 25, 1, AttrHighlight());
  }
}

namespace {
// A record line as the window shows it: at most the window's 76 columns.
constexpr int kWindowWidth = 76;
std::string WindowText(std::string text) {
  if (static_cast<int>(text.size()) > kWindowWidth) text.resize(kWindowWidth);
  return text;
}
}  // namespace

void DrawRecord(const ViewerState& s, const LineBuffer& buffer, int firstRow, int lastRow) {
  const uint8_t attr = AttrNormal();
  WriteText(RecordHeader(s), 5, 2, attr);
  if (firstRow == 0 && lastRow == kWindowRows - 1) {
    // Labels on the screen keep the bar blank: their line 0 only holds the place.
    const bool blankBar = s.labels && s.screen;
    if (blankBar) {
      WriteText(kBlankRun, 6, 2, attr);
    } else {
      // The bar's blanks with the heading in them, written in one pass.
      std::string bar(1, ' ');
      bar += WindowText(buffer.Row(0));
      if (bar.size() < kBlankRun.size()) bar.resize(kBlankRun.size(), ' ');
      WriteText(bar, 6, 2, AttrHeading());
    }
  }
  if (!s.screen) return;
  for (int row = firstRow; row <= lastRow; ++row) {
    const int line = s.topLine + row;
    const std::string text = line <= s.lastLine ? WindowText(buffer.Row(line)) : std::string(kWindowWidth, ' ');
    WriteText(text, kWindowTop + row, 3, attr);
  }
}

namespace {

// Moves window rows by one: the rows keep their cells and one row is drawn.
void ShiftWindow(bool down) {
  const uint8_t* page = System().page.data();
  constexpr int kRowBytes = 160;
  std::vector<uint8_t> rows(static_cast<size_t>(kRowBytes * (kWindowRows - 1)));
  const int from = down ? kWindowTop : kWindowTop + 1;
  std::copy(page + (from - 1) * kRowBytes, page + (from - 1 + kWindowRows - 1) * kRowBytes, rows.begin());
  const int to = down ? kWindowTop + 1 : kWindowTop;
  for (int r = 0; r < kWindowRows - 1; ++r) PutCells(rows.data() + r * kRowBytes, to + r, 1, 80);
}

// The run itself: the records, the wait and the actions of the keys.
class Run {
 public:
  explicit Run(OutputRun run) : run_(std::move(run)) {
    state_.count = SetSizeOf(run_.set);
    state_.screen = run_.device == kDeviceScreen;
    state_.labels = run_.format == kMailingLabel && !IsFieldExport();
    state_.across = state_.labels ? std::max(1, run_.labelsAcross) : 1;
    state_.speed = state_.screen ? '5' : '9';
    width_ = IsFieldExport() ? kProfileLineWidth : LineWidthOf(run_.format, run_.formatting.spacesBetweenLabels);
    buffer_ = RunLineBuffer(width_, state_.across);
  }

  RunOutcome Go() {
    // While the run's screen stands, the dialogs over it take no set list
    // page keys (the set panel is not on screen).
    struct OverDisplay {
      int kept = menuRun.viewerFrame;
      OverDisplay() { menuRun.viewerFrame = 1; }
      ~OverDisplay() { menuRun.viewerFrame = kept; }
    } overDisplay;
    const int keptTopic = helpTopic;
    helpTopic = RunHelpTopic();
    DrawRunFrame(run_);
    if (run_.exportFile) ShowExportBox(run_.exportFile->name());
    FlushKeyboard();
    state_.position = run_.startOffset;
    KeepInRange(state_);
    if (Printing()) StartPrinting(print_, run_.profileMode, run_.exportFile ? &run_.exportFile->out() : nullptr);
    RunOutcome outcome;
    try {
      outcome = IsFieldExport() ? ExportLines() : Records();
    } catch (const Failure&) {
      // A record that cannot be read leaves the run for the error handler:
      // the printout begun ends here, so its command gets the end of its input.
      if (printStarted_) CancelPrintRun(print_);
      if (printerAvailable) SetPrinterLineWidth(kPrinterLineWidth);
      printAborted = false;
      helpTopic = keptTopic;
      throw;
    }
    Finish(outcome);
    helpTopic = keptTopic;
    // Leaving: the screen is cleared for the screen the loop goes on with.
    SetColours(palette.normalFg, palette.normalBg);
    ClearScreen();
    outcome.resort = state_.resort && outcome.menu == 0;
    if (outcome.menu == 0) outcome.menu = run_.returnMenu;
    return outcome;
  }

 private:
  uint32_t RecordAt(int j) const { return RecordAtOutput(run_.set, j, run_.sorted); }
  // Comma-delimited and fixed-field exports write one line a record.
  bool IsFieldExport() const { return seeker::IsFieldExport(run_.exportForm); }
  // F1 shows printing's or exporting's topic for a printout or an export.
  int RunHelpTopic() const {
    if (run_.exportForm != 0) return OutputHelpTopic(kExportingHelpTopic);
    if (run_.device == kDevicePrinter) return OutputHelpTopic(kPrintingHelpTopic);
    return kOutputHelpTopic;
  }
  // Printouts and print-to-disk exports print every record.
  bool Printing() const { return run_.device == kDevicePrinter || run_.exportForm == kExportPrintToDisk; }

  // The printer's line width and the print state of the run (or of the
  // display's Alt-P).
  void StartPrinting(PrintRun& print, int profileMode, TextOutput* file) {
    print = StartPrintRun(run_.format, run_.set, profileMode, file, run_.startLabel);
    printStarted_ = true;
  }

  // The record header as a printout shows it: without the line numbers.
  std::string PrintHeader() const {
    ViewerState printing = state_;
    printing.screen = false;
    return RecordHeader(printing);
  }

  // Prints the record laid out; an abort closes the printout.
  PrintOutcome PrintLaidOut(bool last) {
    const PrintOutcome printed = PrintRecord(print_, buffer_, state_.lastLine, PrintHeader(), current_.notes,
                                             current_.note1, current_.note2, last);
    if (printed.aborted) printStarted_ = false;
    return printed;
  }

  // The end of the run: the printout's end, the export file closed (kept
  // when complete), the printer's line width back to 80.
  void Finish(RunOutcome& outcome) {
    // A drawn printout given up leaves no file.
    if (!printStarted_ || cancelled_) print_.pdf.reset();
    if (printStarted_) {
      const PrintOutcome end = EndPrintRun(print_);
      if (end.aborted && outcome.menu == 0) outcome.menu = end.menu;
    }
    if (run_.exportFile) CloseExport(std::move(run_.exportFile), cancelled_);
    if (printerAvailable) SetPrinterLineWidth(kPrinterLineWidth);
    printAborted = false;
  }

  // A comma-delimited or fixed-field export: each record's line at once,
  // the keyboard polled before each; Escape cancels.
  RunOutcome ExportLines() {
    RunOutcome outcome;
    const std::vector<int> codes = ExportCodes(run_.selection);
    FormatRequest request;
    request.format = run_.format;
    const bool sheet = IsSheetForm(run_.exportForm);
    request.mode = run_.exportForm == kExportFixed ? FormatMode::FixedField : FormatMode::CommaDelimited;
    request.exportCodes = &codes;
    if (sheet) run_.exportFile->StartSheet(run_.exportForm, run_.selection, {run_.set, ReadSetName(run_.set), TitleLine()});
    for (int j = std::max(0, run_.startOffset); j < state_.count; ++j) {
      state_.position = state_.rowFirst = j;
      request.record = RecordAt(j);
      const FormattedRecord record = FormatRecord(request, run_.formatting, buffer_);
      const std::string line = sheet ? std::string() : ExportLine(run_.exportForm, record, run_.selection);
      // The company being written, under the record header.
      buffer_.Put(0, 0, record.name);
      DrawRecord(state_, buffer_);
      if (!(sheet ? WriteExportRow(*run_.exportFile, SheetRow(record, run_.selection))
                  : WriteExportLine(*run_.exportFile, line))) {
        cancelled_ = true;
        return outcome;
      }
    }
    return outcome;
  }

  // The record (or row of labels) at the current position, laid out and
  // shown from its first line; a printout names each record in the header.
  void LayOut() {
    state_.rowFirst = state_.position;
    const int rowFirst = state_.rowFirst;
    FormatRequest request;
    request.format = run_.format;
    request.mode = FormatMode::Layout;
    int last = -1;
    for (int column = 0; column < state_.across; ++column) {
      if (column > 0) {
        if (state_.position + 1 >= state_.count) {
          BlankLabelColumn(buffer_, column);
          continue;
        }
        ++state_.position;
      }
      request.record = RecordAt(state_.position);
      request.labelColumn = column;
      current_ = FormatRecord(request, run_.formatting, buffer_);
      if (!state_.screen) {
        // A printout's header names each record as it is laid out.
        state_.rowFirst = state_.position;
        WriteText(RecordHeader(state_), 5, 2, AttrNormal());
      }
      last = state_.across > 1 ? FillLabelColumn(buffer_, column, current_.lastLine) : current_.lastLine;
    }
    state_.lastLine = last;
    state_.topLine = 1;
    if (state_.screen) {
      state_.rowFirst = rowFirst;
      ClearWindow(5, 2, 23, 79, palette.normalBg);
    }
    DrawRecord(state_, buffer_);
  }

  // What ends the wait on a record.
  enum class After { Advance, Changed, Left };

  // Waits a clock tick at a time (paused, until a key) until the record
  // advances, a key changes it or the run is left.
  After Wait(RunOutcome& outcome) {
    for (;;) {
      // A printout at full speed only looks for a key between records; the
      // screen shows each record for at least one tick.
      const bool atOnce = !state_.screen && DelayTicks(state_.speed, state_.labels) <= 0;
      const Key key = atOnce ? PollStep() : WaitStep(state_.speed != '0');
      // The show stands still while the user cannot see it; a printout or
      // an export goes on.
      const bool held = state_.screen && !ScreenVisible();
      if (!held) ++state_.ticksWaited;
      const ViewerStep step = ViewerKey(state_, key);
      switch (Perform(step, outcome)) {
        case Next::Stay: break;
        case Next::Change: state_.ticksWaited = 0; return After::Changed;
        case Next::Leave: return After::Left;
      }
      if (held) continue;
      if (state_.speed == '0') state_.ticksWaited = 0;
      if (DelayTicks(state_.speed, state_.labels) <= state_.ticksWaited) {
        state_.ticksWaited = 0;
        if (state_.position >= state_.count - 1) {
          if (!state_.screen || state_.resort) return After::Left;
          state_.speed = '0';  // the end of the set: paused on the last record
          continue;
        }
        return After::Advance;
      }
    }
  }

  // One wait step: until the tick counter moves or a key arrives. Paused,
  // nothing counts the ticks and the reads need not return for them.
  static Key WaitStep(bool paced) {
    const uint32_t start = ReadTicks();
    Key key;
    for (;;) {
      key = paced ? System().keyboard.ReadPaced() : System().keyboard.Read(ReadKind::Waiting);
      if (!key.none() || ReadTicks() != start) break;
    }
    SetNumLock(false);
    return key;
  }

  // One poll of the keyboard, with no wait for the clock.
  static Key PollStep() {
    const Key key = System().keyboard.Read(ReadKind::Interrupt);
    SetNumLock(false);
    return key;
  }

  RunOutcome Records() {
    RunOutcome outcome;
    for (;;) {
      LayOut();
      if (Printing()) {
        const PrintOutcome printed = PrintLaidOut(state_.position >= state_.count - 1);
        if (printed.aborted) {
          cancelled_ = true;
          outcome.menu = printed.menu;
          return outcome;
        }
      }
      const After after = Wait(outcome);
      if (after == After::Left) return outcome;
      if (after == After::Changed) continue;  // a record key chose the position
      // The next record; labels fed sheet by sheet may pause for a new sheet first.
      if (Printing() && state_.labels && print_.sheetFeed && !print_.file) {
        const PrintOutcome paused = SheetFeedPause(print_, state_.position + 1);
        if (paused.aborted) {
          cancelled_ = true;
          outcome.menu = paused.menu;
          return outcome;
        }
      }
      ++state_.position;
    }
  }

  enum class Next { Stay, Change, Leave };

  Next Leave(RunOutcome& outcome, int menu) {
    if (!state_.screen) cancelled_ = true;
    outcome.menu = menu;
    return Next::Leave;
  }

  Next Perform(const ViewerStep& step, RunOutcome& outcome) {
    switch (step.action) {
      case ViewerAction::None: return Next::Stay;
      case ViewerAction::ScrollDown:
        ShiftWindow(true);
        DrawRecord(state_, buffer_, 0, 0);
        return Next::Stay;
      case ViewerAction::ScrollUp:
        ShiftWindow(false);
        DrawRecord(state_, buffer_, kWindowRows - 1, kWindowRows - 1);
        return Next::Stay;
      case ViewerAction::RedrawWindow:
        DrawRecord(state_, buffer_);
        return Next::Stay;
      case ViewerAction::ChangeRecord:
        if (state_.screen) ClearWindow(5, 2, 23, 79, palette.normalBg);
        if (state_.resort) return Leave(outcome, 0);
        return Next::Change;
      case ViewerAction::Leave: return Leave(outcome, step.menu);
      case ViewerAction::Help: {
        const int left = ShowHelp(RunHelpTopic());
        if (left == 0) return Next::Stay;
        const int f = Key::Extended(static_cast<uint8_t>(left)).functionNumber();
        if (f == 10) {
          ConfirmExit();
          return Next::Stay;
        }
        if (f >= 2 && f <= 9) return Leave(outcome, KeyMenu(f));
        return Next::Stay;
      }
      case ViewerAction::Exit: ConfirmExit(); return Next::Stay;
      case ViewerAction::ActionMenu: return ActionMenu(outcome);
      case ViewerAction::AddNotes: return AddNotes(outcome);
      case ViewerAction::NotesRefused: return Notice(kLabelNotesRefused, outcome);
      case ViewerAction::Print: return Print(outcome);
      case ViewerAction::Jump: return Jump(outcome);
    }
    return Next::Stay;
  }

  Next ActionMenu(RunOutcome& outcome) {
    const DialogAnswer choice = AskListChoice(kActionMenuItems, 0);
    if (choice.escaped) return Next::Stay;
    if (choice.key != 0) return Leave(outcome, choice.key);
    const std::array<int, 4> altKeys = {kScanAltU, kScanAltP, kScanAltR, kScanAltJ};
    const int item = choice.value;
    if (item < 1 || item > 4) return Next::Stay;
    return Perform(ViewerKey(state_, Key::Extended(static_cast<uint8_t>(altKeys[static_cast<size_t>(item - 1)]))),
                   outcome);
  }

  // A box that waits for a key; a function key leaves the run.
  Next Notice(const std::vector<std::string>& lines, RunOutcome& outcome, bool stayOnOutputKey = false) {
    const int result = MessageBoxAnyKey(lines);
    if (result == 0 || result == kEscape) return Next::Stay;
    if (stayOnOutputKey && result == MENU_OUTPUT) return Next::Stay;
    return Leave(outcome, result);
  }

  // Alt-U: the note editor for the current record, then its notes at the
  // end of the record.
  Next AddNotes(RunOutcome& outcome) {
    const uint32_t record = RecordAt(state_.position);
    const int left = EditRecordNotes(record);
    if (left != 0) return Leave(outcome, left);
    // The notes as they are now in the note files: a first note stored
    // before Escape left the second is shown as well.
    const RecordNotes notes = formatSources.recordNotes(record);
    ViewerAnswer appended;
    appended.lastLine = AppendNoteLines(buffer_, run_.format, notes, current_.note1, current_.note2, state_.lastLine);
    return Perform(ViewerKey(state_, Key::Extended(static_cast<uint8_t>(kScanAltU)), appended), outcome);
  }

  // Alt-P: the record on screen to the printer, the first time in a run
  // after the alignment prompt and the title block.
  Next Print(RunOutcome& outcome) {
    if (!printerAvailable) return Notice(kPrinterUnavailable, outcome, true);
    if (!printStarted_) StartPrinting(print_, 1, nullptr);
    // The printout may cut a card to its height in the buffer: the record is
    // laid out again for the window afterwards.
    int last = state_.lastLine;
    bool note1 = current_.note1, note2 = current_.note2;
    const PrintOutcome printed =
        PrintRecord(print_, buffer_, last, PrintHeader(), current_.notes, note1, note2, false);
    if (printed.aborted) printStarted_ = false;
    if (last != state_.lastLine) {
      FormatRequest request;
      request.format = run_.format;
      request.record = RecordAt(state_.position);
      current_ = FormatRecord(request, run_.formatting, buffer_);
      ViewerAnswer laidOut;
      laidOut.lastLine = current_.lastLine;
      Perform(ViewerKey(state_, Key::Extended(static_cast<uint8_t>(kScanAltP)), laidOut), outcome);
    }
    printAborted = false;
    if (printed.aborted && printed.menu != 0 && printed.menu != MENU_OUTPUT) return Leave(outcome, printed.menu);
    return Next::Stay;
  }

  // Alt-J: asks for a record number until one in the set is given.
  Next Jump(RunOutcome& outcome) {
    for (;;) {
      std::vector<std::string> lines = {kJumpQuestion};
      int escaped = 0;
      int leftFor = 0;
      const std::string answer = AskTextBox(lines, escaped, MENU_DIALOG, kJumpEntry, 0, 0, &leftFor);
      if (escaped == -1) return Next::Stay;
      if (leftFor != 0) return Leave(outcome, leftFor);
      ViewerAnswer given;
      given.record = AnswerRecordNumber(answer);
      const ViewerStep step = ViewerKey(state_, Key::Extended(static_cast<uint8_t>(kScanAltJ)), given);
      if (step.action != ViewerAction::Jump) return Perform(step, outcome);
    }
  }

  OutputRun run_;
  ViewerState state_;
  int width_ = kProfileLineWidth;
  LineBuffer buffer_;
  FormattedRecord current_;
  PrintRun print_;
  bool printStarted_ = false;
  bool cancelled_ = false;  // an export or printout left before its end
};

}  // namespace

RunOutcome RunOutput(OutputRun run) {
  FileScope files;  // the records are read through one handle for the whole run
  return Run(std::move(run)).Go();
}

}  // namespace seeker
