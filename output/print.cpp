// Printing: the profile print mode and start record questions, the title
// block of each format, the printout of one record or row of labels with its
// page and card structure, the sheet-feed pause, and the printer problems of
// a printout with their retry and abort.
#include "output/print.h"

#include <algorithm>
#include <cstdlib>

#include "database/dictionary.h"
#include "frame/errors.h"
#include "frame/globals.h"
#include "options/settings.h"
#include "output/viewer.h"
#include "platform/cp437.h"
#include "platform/failure.h"
#include "sets/hitstore.h"
#include "sets/setnames.h"
#include "ui/dialogs.h"
#include "ui/menus.h"

namespace seeker {
namespace {

const std::vector<std::string> kPrintModeItems = {"Consecutive Printing", "Print 1 Record/Page"};
const std::string kStartQuestion = "Begin printing with what record number?";
const std::string kStartHint = "[Press ENTER to begin with first record]";
constexpr int kStartEntry = 5;
const std::string kStartLabelQuestion = "Start at which label of the first sheet?";
constexpr int kStartLabelEntry = 3;
const std::string kAlignText = "  ALIGN PRINTHEAD WITH THE FIRST LINE YOU WANT PRINTED TO...";

constexpr int kLaserLinesPerPage = 57;
constexpr int kLaserOn = 2;
constexpr int kMostAcross = 4;
constexpr int kCardLines = 17;        // a card's own lines; the notice line makes 18
constexpr int kCardHeight = 18;
constexpr int kProfileTitleHeight = 54;
constexpr int kProfileTopMargin = 6;
constexpr int kPerPageMargin = 6;     // lines of one blank before a record alone on its page
constexpr int kRuleWidth = 79;
constexpr int kLabelFrameWidth = kLabelTextWidth;
const std::string kFormFeedLine(1, static_cast<char>(kFormFeed));

int printerLineWidth = kPrinterLineWidth;

// The lines of one step of a printout, each ended by CR LF.
struct Lines {
  std::string bytes;
  void Line(std::string_view text) {
    bytes.append(text);
    bytes.append("\r\n");
  }
  void Empty(int n) {
    for (int i = 0; i < n; ++i) Line("");
  }
  void Blanks(int n) {
    for (int i = 0; i < n; ++i) Line(" ");
  }
};

// Characters `from` to `to` (from 1) of the data notice, and the notice from
// a character on.
std::string NoticePart(int from, int to) {
  if (static_cast<size_t>(from) > dataNotice.size()) return "";
  return dataNotice.substr(static_cast<size_t>(from - 1), static_cast<size_t>(to - from + 1));
}
std::string NoticeFrom(int from) { return NoticePart(from, static_cast<int>(dataNotice.size())); }

int PerColumn(const PrintRun& run) { return std::max(1, run.labelsPerColumn); }

bool OnePerPage(const PrintRun& run) { return run.format == kCompanyProfile && run.profileMode == 2; }

// The printer problem box's key, taken while the main handler asks it.
Key (*askedBox)(const std::string&, const std::string&, const std::string&) = nullptr;
Key problemKey;
Key TakeProblemKey(const std::string& a, const std::string& b, const std::string& c) {
  problemKey = askedBox(a, b, c);
  return problemKey;
}

// A failure while printing, handed to the main handler: `retry` when the
// step is to be printed again, otherwise the outcome of giving up.
PrintOutcome HandlePrintFailure(const Failure& failure, bool& retry) {
  const int menuBefore = currentMenu;
  askedBox = errorHooks.printerProblem;
  errorHooks.printerProblem = TakeProblemKey;
  problemKey = Key();
  ErrorOutcome decision;
  try {
    decision = HandleMainError(failure);
  } catch (...) {
    errorHooks.printerProblem = askedBox;
    throw;
  }
  errorHooks.printerProblem = askedBox;
  const int menu = currentMenu;
  currentMenu = menuBefore;
  retry = decision == ErrorOutcome::RepeatStep;
  PrintOutcome outcome;
  if (retry) return outcome;
  outcome.aborted = true;
  if (decision == ErrorOutcome::AbandonStep) {
    outcome.menu = problemKey.functionNumber() > 0 ? menu : 0;
  } else {
    outcome.menu = menu;  // the handler's own choice (the field menu after a disk error)
  }
  return outcome;
}

// The keyboard polls while the printer keeps a printout waiting: Escape or
// a function key gives the printout up, to the key's menu.
struct PrinterPatience {
  PrintOutcome given;
  Device::Poll Poll() {
    return [this] {
      const InterruptKey key = PollInterruptKey();
      if (key.result == 0) return true;
      given = {true, key.result == 27 ? 0 : key.result};
      return false;
    };
  }
};

// Sends the bytes of one step (the title block or a record) until they are
// through or the user gives up. A printer command started anew on a retry
// of a record gets the title block first.
PrintOutcome Send(PrintRun& run, const std::string& bytes, int location, bool record) {
  if (run.drawn) {
    // A drawing cannot take a step again: a failure of its file ends it.
    currentLocation = location;
    try {
      if (!run.pdf && run.printer) run.pdf = std::make_unique<PdfPrintout>(run.document, run.sheet, run.startLabel);
      if (!run.pdf) run.pdf = std::make_unique<PdfPrintout>(PrinterSetting(), run.sheet, run.startLabel);
      run.pdf->Take(bytes);
      return {};
    } catch (const Failure& failure) {
      run.pdf.reset();
      run.drawn = false;
      bool retry = false;
      PrintOutcome outcome = HandlePrintFailure(failure, retry);
      outcome.aborted = true;
      return outcome;
    }
  }
  if (!run.file && !run.printer) return {true, 0};
  bool retry = false;
  PrinterPatience patience;
  for (;;) {
    // Printing to disk writes the export file, whose failures are the export's.
    currentLocation = run.file ? kLocExport : location;
    try {
      if (run.file) {
        run.file->Write(bytes);
        return {};
      }
      const bool again = retry && record && run.printer->piped() && !run.printer->jobOpen();
      if ((!again || run.printer->Write(run.titleBlock, patience.Poll())) && run.printer->Write(bytes, patience.Poll()))
        return {};
      run.printer->CancelJob();
      return patience.given;
    } catch (const Failure& failure) {
      PrintOutcome outcome = HandlePrintFailure(failure, retry);
      if (!retry) {
        if (run.printer) run.printer->CancelJob();
        return outcome;
      }
    }
  }
}

// The title block's lines for the run's format.
std::string TitleBlock(const PrintRun& run) {
  Lines out;
  const int e = run.extraLineFeeds;
  if (run.format == kMailingLabel) {
    const int w = kLabelFrameWidth;
    if (run.laser) out.Empty(e + 3);
    out.Line(std::string(w, '*'));
    out.Line(TitleBlockLine(run.title, w));
    out.Line(TitleBlockLine(NoticePart(5, 24), w));
    out.Line(TitleBlockLine(NoticePart(26, 52), w));
    out.Line(std::string(w, '*'));
    out.Empty(1 + e);
    return out.bytes;
  }
  const std::string setLine = "SET #" + NumberText(run.set) + "-" + NumberText(run.setSize) + " RECORDS";
  if (run.format == kTargetMarketCard || OnePerPage(run)) {
    const bool card = run.format == kTargetMarketCard;
    const int height = card ? kCardLines : kProfileTitleHeight;
    const int w = LineWidthOf(run.format, 0) - 2;
    const std::string stars(static_cast<size_t>(w), '*');
    if (!card) out.Empty(kProfileTopMargin);
    if (card) out.Line(stars);
    const int middle = HalfUp(height - 7) - 1;  // (H - 7) / 2 - 1, halves upward
    out.Empty(middle - 1);
    for (const std::string& line : {stars, TitleBlockLine(run.title, w), TitleBlockLine(NoticePart(5, 24), w),
                                    TitleBlockLine(NoticePart(26, 52), w), TitleBlockLine(setLine, w),
                                    TitleBlockLine(run.setName, w), stars}) {
      out.Line(line);
    }
    if (!card) {
      out.Line(kFormFeedLine);
      return out.bytes;
    }
    const int shown = 1 + (middle - 1) + 7;
    out.Empty(height - 1 - shown);
    out.Line(stars);
    out.Empty(1);
    return out.bytes;
  }
  // The profile printed one record after the other.
  const std::string rule(run.title.size() + 6, '=');
  out.Line(rule);
  out.Line("   " + run.title + "   ");
  out.Line(rule);
  out.Empty(1);
  out.Line("    SET #" + NumberText(run.set) + " -" + NumberText(run.setSize) + " RECORDS");
  out.Line(run.setName);
  out.Line(dataNotice);
  out.Line(std::string(kRuleWidth, '_'));
  out.Line(std::string(kRuleWidth, '='));
  out.Empty(2);
  return out.bytes;
}

}  // namespace

DialogAnswer AskPrintMode() {
  HelpTopicScope help(OutputHelpTopic(kPrintingHelpTopic));
  return AskListChoice(kPrintModeItems, 0);
}

namespace {

// A question with a number field, asked again until the answer is empty
// (taken as 0) or a number from 1 to `most` (taken as it is).
DialogAnswer AskNumberUpTo(const std::vector<std::string>& question, int entry, int most) {
  for (;;) {
    std::vector<std::string> lines = question;
    int escaped = 0;
    int leftFor = 0;
    const std::string text = AskTextBox(lines, escaped, MENU_DIALOG, entry, 0, 0, &leftFor);
    if (escaped == -1) return DialogAnswer::Escape();
    if (leftFor != 0) return DialogAnswer::LeaveFor(leftFor);
    if (TrimmedRight(text).empty()) return DialogAnswer::Taken(0);
    const long n = AnswerRecordNumber(text);
    if (n >= 1 && n <= most) return DialogAnswer::Taken(static_cast<int>(n));
  }
}

}  // namespace

DialogAnswer AskStartRecord(int setSize) {
  HelpTopicScope help(OutputHelpTopic(kPrintingHelpTopic));
  const DialogAnswer a = AskNumberUpTo({kStartQuestion, kStartHint}, kStartEntry, setSize);
  // The offset of the record; an empty answer is the first record.
  return a.taken() ? DialogAnswer::Taken(std::max(0, a.value - 1)) : a;
}

void SetPrinterLineWidth(int width) { printerLineWidth = width; }
int PrinterLineWidth() { return printerLineWidth; }

const LabelSheet* PrintoutSheet() {
  const int sheet = settings.labelSheet();
  if (!PrinterDraws() || sheet < 0 || sheet >= static_cast<int>(LabelSheets().size())) return nullptr;
  return &LabelSheets()[static_cast<size_t>(sheet)];
}

DialogAnswer AskStartLabel(int perSheet) {
  const DialogAnswer a = AskNumberUpTo({kStartLabelQuestion}, kStartLabelEntry, perSheet);
  // An empty answer is the first label.
  return a.taken() ? DialogAnswer::Taken(std::max(1, a.value)) : a;
}

PrintRun StartPrintRun(int format, int set, int profileMode, TextOutput* file, int startLabel) {
  PrintRun run;
  run.format = format;
  run.set = set;
  run.setSize = std::abs(setTable.size(set));
  run.setName = ReadSetName(set);
  run.profileMode = format == kCompanyProfile ? profileMode : 1;
  run.title = settings.printoutTitle();
  if (format == kMailingLabel) {
    run.title = settings.printoutHeader();
    run.across = std::clamp(settings.labelsAcross(), 1, kMostAcross);
    run.extraLineFeeds = settings.extraLineFeeds();
    run.laser = settings.laserPrinterOption() == kLaserOn;
    run.sheetFeed = settings.formFeed() == kSheetFeed;
    run.envelopeIndent = settings.indentForEnvelopes();
    run.linesPerPage = run.laser ? kLaserLinesPerPage - run.extraLineFeeds : kPrintLinesPerPage;
    run.labelsPerColumn = run.linesPerPage / (run.extraLineFeeds + kLabelLines);
  }
  run.file = file;
  if (!file && PrinterDraws()) {
    run.drawn = true;
    if (PrinterIsCups()) {
      // The print queue's job is named after the set.
      run.printer = PrinterDevice();
      if (run.printer) run.printer->SetJobTitle(TrimmedRight(Cp437ToUtf8("SET #" + std::to_string(run.set) + " " + run.setName)));
    }
    if (format == kMailingLabel) run.sheet = PrintoutSheet();
    if (run.sheet) {
      run.across = 1;
      run.extraLineFeeds = 0;
      run.laser = false;
      run.sheetFeed = false;
      run.envelopeIndent = 0;
      run.linesPerPage = kPrintLinesPerPage;
      run.labelsPerColumn = kPrintLinesPerPage / kLabelLines;
      run.startLabel = std::clamp(startLabel, 1, run.sheet->perSheet());
    }
  } else if (!file) {
    run.printer = PrinterDevice();
    const int column = LineWidthOf(kMailingLabel, settings.spacesBetweenLabels());
    SetPrinterLineWidth(format == kMailingLabel && run.across > 1 ? run.across * column + 5 : kPrinterLineWidth);
  }
  return run;
}

std::string TitleBlockLine(std::string_view text, int width) {
  const std::string_view cut = text.substr(0, static_cast<size_t>(std::max(0, width - 2)));
  const int room = width - 2 - static_cast<int>(cut.size());
  std::string line(static_cast<size_t>(HalfUp(room)) + 1, ' ');
  line[0] = '*';
  line.append(cut);
  line.resize(static_cast<size_t>(std::max(1, width - 1)), ' ');
  return line + "*";
}

PrintOutcome PrintTitleBlock(PrintRun& run) {
  if (!run.file && !run.drawn) {
    const int answer = MessageBoxAnyKey({kAlignText});
    if (answer == kEscape) return {true, 0};
    if (answer > 0) return {true, answer};
  }
  run.titleBlock = TitleBlock(run);
  PrintOutcome outcome = Send(run, run.titleBlock, kLocPrintHeader, false);
  if (outcome.aborted) return outcome;
  run.firstPage = false;
  run.labelCounter = 1;
  return outcome;
}

PrintOutcome PrintRecord(PrintRun& run, LineBuffer& buffer, int& lastLine, const std::string& header,
                         const RecordNotes& notes, bool& note1, bool& note2, bool last) {
  const bool labels = run.format == kMailingLabel;
  const bool card = run.format == kTargetMarketCard;
  const int e = run.extraLineFeeds;
  Lines out;
  // The title block first, or a new laser page's top margin.
  if (run.firstPage) {
    PrintOutcome title = PrintTitleBlock(run);
    if (title.aborted) return title;
  } else if (labels && run.laser && run.labelCounter % PerColumn(run) == 0) {
    out.Empty(e + 3);
  }
  // The margin of a record alone on its page, the profile's header.
  if (OnePerPage(run)) out.Blanks(kPerPageMargin);
  if (run.format == kCompanyProfile) {
    out.Line(header + std::string(static_cast<size_t>(std::max(0, kRuleWidth - static_cast<int>(header.size()))), '.'));
  }
  // A card keeps its height, the notes on its last lines.
  if (card && lastLine + 1 > kCardLines) lastLine = AppendNoteLines(buffer, kTargetMarketCard, notes, note1, note2, kCardLines - 1);
  // The lines; a label's line 0 only holds its place.
  const std::string indent(static_cast<size_t>(labels ? run.envelopeIndent : 0), ' ');
  int printed = 0;
  for (int line = labels ? 1 : 0; line <= lastLine; ++line, ++printed) {
    std::string row = buffer.Row(line);
    // A control character of a damaged record (a line end, a form feed)
    // would break the printer's lines and pages: it prints as a blank.
    std::replace_if(row.begin(), row.end(), [](char c) { return static_cast<unsigned char>(c) < 32; }, ' ');
    if (labels && buffer.across > 1) {
      const size_t end = row.find_last_not_of(' ');
      row.resize(end == std::string::npos ? 1 : end + 1);
    }
    out.Line(indent + row);
  }
  // The card's notice line; labels and cards filled to their height.
  if (card) {
    out.Line(NoticeFrom(6));
    ++printed;
  }
  if (labels) out.Blanks(e + kLabelLines - printed);
  if (card) out.Blanks(kCardHeight - printed);
  // A full laser page, or the set's last one, is filled to its end.
  const int counter = run.labelCounter + 1;
  if (labels && run.laser) {
    const int onPage = counter % PerColumn(run);
    if (onPage == 0 || last) {
      const int used = (e + kLabelLines) * (onPage == 0 ? PerColumn(run) : onPage);
      out.Empty(run.linesPerPage - used);
    }
  }
  // The record's end.
  if (OnePerPage(run)) {
    out.Line(" ");
    out.Line(NoticeFrom(6));
    out.Line(kFormFeedLine);
  } else if (run.format == kCompanyProfile) {
    out.Line(NoticeFrom(6));
    out.Empty(2);
  }
  PrintOutcome outcome = Send(run, out.bytes, kLocPrintPage, true);
  if (!outcome.aborted) run.labelCounter = counter;
  return outcome;
}

bool SheetFull(const PrintRun& run, int n) {
  if (run.format != kMailingLabel || !run.sheetFeed || run.file || run.drawn || n >= run.setSize) return false;
  return (n + run.across) % (run.across * PerColumn(run)) == 0;
}

PrintOutcome SheetFeedPause(PrintRun& run, int n) {
  if (!SheetFull(run, n)) return {};
  const int answer = MessageBoxAnyKey({});
  if (answer == kEscape) return {true, 0};
  if (answer > 0) return {true, answer};
  return {};
}

namespace {
// Sends a drawn printout, whole, to the print queue and waits for the queue
// to take it. A failure shows the printer problem box: a retry sends the
// whole document again, or waits again for a command still running.
PrintOutcome SendDocument(PrintRun& run) {
  PrinterPatience patience;
  bool sent = false;
  for (;;) {
    try {
      if (!sent && !run.printer->Write(run.document, patience.Poll())) break;
      sent = true;
      if (run.printer->EndJob(patience.Poll())) return {};
      break;
    } catch (const Failure& failure) {
      const bool running = run.printer->jobOpen();
      bool retry = false;
      PrintOutcome outcome = HandlePrintFailure(failure, retry);
      if (retry) {
        sent = sent && running;
        continue;
      }
      run.printer->CancelJob();
      outcome.aborted = true;
      return outcome;
    }
  }
  run.printer->CancelJob();
  return patience.given;
}
}  // namespace

PrintOutcome EndPrintRun(PrintRun& run) {
  if (run.drawn) {
    currentLocation = kLocPrintPage;
    try {
      // A run that printed nothing (given up at its first record) has no file.
      const bool drew = run.pdf != nullptr;
      if (run.pdf) run.pdf->Commit();
      run.pdf.reset();
      if (drew && run.printer) return SendDocument(run);
      return {};
    } catch (const Failure& failure) {
      run.pdf.reset();
      bool retry = false;
      PrintOutcome outcome = HandlePrintFailure(failure, retry);
      outcome.aborted = true;
      return outcome;
    }
  }
  if (run.file || !run.printer) return {};
  currentLocation = kLocPrintPage;
  PrinterPatience patience;
  for (;;) {
    try {
      if (run.printer->EndJob(patience.Poll())) return {};
      run.printer->CancelJob();
      return patience.given;
    } catch (const Failure& failure) {
      // A command still running when the box is answered with an ordinary
      // key is waited for again; otherwise the printout is over whatever
      // the key.
      const bool running = run.printer->jobOpen();
      bool retry = false;
      PrintOutcome outcome = HandlePrintFailure(failure, retry);
      if (retry && running) continue;
      run.printer->CancelJob();
      outcome.aborted = true;
      return outcome;
    }
  }
}

void CancelPrintRun(PrintRun& run) {
  run.pdf.reset();
  if (run.printer) run.printer->CancelJob();
}

}  // namespace seeker
