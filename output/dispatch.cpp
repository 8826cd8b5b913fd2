// The start of output: the Sets menu's output dialog and F6, the refusals
// before a run, and the values a run starts with.
#include "output/dispatch.h"

#include <algorithm>

#include "frame/globals.h"
#include "frame/mainloop.h"
#include "frame/mainscreen.h"
#include "frame/menudriver.h"
#include "options/settings.h"
#include "output/recordformat.h"
#include "output/export.h"
#include "output/labeloptions.h"
#include "output/order.h"
#include "output/print.h"
#include "output/viewer.h"
#include "platform/keyboard.h"
#include "search/searchrun.h"
#include "search/searchstore.h"
#include "sets/setprompts.h"
#include "sets/setsmenu.h"
#include "ui/dialogs.h"
#include "ui/menus.h"
#include "ui/screen.h"

namespace seeker {

const std::vector<std::string> kOutputFormatItems = {"Mailing Label", "Target Market Card",
                                                     "Complete Company Profile"};

namespace {

const std::vector<std::string> kNoOutputSet = {"You need to select an OUTPUT SET",
                                               "before you can ouput with the F6 key."};
const std::vector<std::string> kPrinterUnavailable = {
    "Your system is not configured to allow you to print out data.", "You have access to all other features."};
const std::vector<std::string> kNoExportFields = {"You need to select the export fields (in F5)",
                                                   "before you can export with the F6 key."};

bool HasRecords(int k) { return k >= 1 && k <= setCount && SetSizeOf(k) > 0; }

const char* VerbOf(int device) {
  switch (device) {
    case kDevicePrinter: return "Print ";
    case kDeviceDisk: return "Export ";
    default: return "Display ";
  }
}

// A box with " PRESS ANY KEY TO CONTINUE "; a function key goes to its menu,
// any other key to `back`.
void Refuse(const std::vector<std::string>& lines, int back) {
  const int result = MessageBoxAnyKey(lines);
  currentMenu = (result != 0 && result != kEscape) ? result : back;
}

void OutputDialog(int device, int resortSet, int startedFrom);

// Starts the run and, when the user asks for another order, the dialog
// again for the same set.
void StartRun(OutputRun run, int order, int startedFrom) {
  const int device = run.device;
  const int set = run.set;
  const int n = SetSizeOf(run.set);
  run.sorted = Sortable(n) && order != kOrderZipCode && SortSet(run.set, order) != kOrderZipCode;
  run.formatting = FormatSettingsOf(settings);
  run.formatting.screen = run.device == kDeviceScreen;
  run.labelsAcross = 1;
  if (run.format == kMailingLabel) {
    const int width = LineWidthOf(kMailingLabel, run.formatting.spacesBetweenLabels);
    int fits = run.device == kDeviceScreen ? std::max(1, 76 / width) : 4;
    // Labels drawn on a sheet go one at a time into its labels.
    if (run.device == kDevicePrinter && PrintoutSheet()) fits = 1;
    run.labelsAcross = std::clamp(settings.labelsAcross(), 1, fits);
  }
  lastSetDisplayed = run.set;
  UpdateSetNumbers();
  const RunOutcome outcome = RunOutput(std::move(run));
  currentMenu = outcome.menu;
  // The screen the next one came from is the display (the Sets menu's
  // Escape then goes to the field menu).
  menuRun.prevMenu = MENU_OUTPUT;
  // Another order: the dialog again, from the order question, for the same set.
  if (outcome.resort) OutputDialog(device, set, startedFrom);
}

}  // namespace

// The answers of the dialog so far: what the run is started with.
struct DialogState {
  OutputRun run;
  bool resort = false;
  int order = kOrderZipCode;
  std::string prefix;
};

namespace {

DialogFacts FactsOf(const DialogState& state) {
  return {state.run.device, state.resort, state.run.exportForm, SetSizeOf(state.run.set), state.run.format};
}

bool PrintsToDisk(const DialogFacts& f) { return f.exportForm == kExportPrintToDisk; }

// ---- How each question is asked, its answer kept ----

DialogAnswer AskSetOf(DialogState& state) {
  const DialogAnswer a = AskSetWithRecords();
  if (a.taken()) {
    state.run.set = a.value;
    chosenOutputSet = a.value;
    UpdateSetNumbers();
    DrawStatusLine();
  }
  return a;
}

DialogAnswer AskFormOf(DialogState& state) {
  const DialogAnswer a = AskExportForm();
  if (a.taken()) state.run.exportForm = a.value;
  return a;
}

DialogAnswer AskFieldsOf(DialogState& state) { return AskExportFields(state.run.exportForm); }

DialogAnswer AskSizeOf(DialogState& state) {
  return AskSizeEstimate(state.run.exportForm, SetSizeOf(state.run.set));
}

DialogAnswer AskOrderOf(DialogState& state) {
  const DialogAnswer a = AskOrder(VerbOf(state.run.device));
  if (a.taken()) state.order = a.value;
  return a;
}

DialogAnswer AskFormatOf(DialogState& state) {
  const DialogAnswer a = AskListChoice(kOutputFormatItems, 0);
  if (a.taken()) state.run.format = a.value;
  return a;
}

DialogAnswer AskPrintModeOf(DialogState& state) {
  const DialogAnswer a = AskPrintMode();
  if (a.taken()) state.run.profileMode = a.value;
  return a;
}

DialogAnswer AskOptionsOf(DialogState& state) {
  const OutputRun& run = state.run;
  LabelVariant variant = LabelVariant::Display;
  if (IsFieldExport(run.exportForm)) variant = LabelVariant::Export;
  else if (run.exportForm == kExportPrintToDisk) variant = LabelVariant::PrintToDisk;
  else if (run.device == kDevicePrinter) variant = LabelVariant::Printout;
  return LabelOptions(variant);
}

DialogAnswer AskStartRecordOf(DialogState& state) {
  const DialogAnswer a = AskStartRecord(SetSizeOf(state.run.set));
  if (a.taken()) state.run.startOffset = a.value;
  return a;
}

DialogAnswer AskStartLabelOf(DialogState& state) {
  const LabelSheet* sheet = PrintoutSheet();
  const DialogAnswer a = AskStartLabel(sheet ? sheet->perSheet() : 1);
  if (a.taken()) state.run.startLabel = a.value;
  return a;
}

// The file name, and the file opened; "N" or Escape at the replacement
// question asks for the name again.
DialogAnswer AskFileNameOf(DialogState& state) {
  for (;;) {
    const DialogAnswer a = AskExportFileName(state.run.set, state.prefix);
    if (!a.taken()) return a;
    OpenedExport opened = OpenExport(state.prefix, state.run.exportForm);
    if (opened.key != 0) return DialogAnswer::LeaveFor(opened.key);
    if (opened.file) {
      state.run.exportFile = std::move(opened.file);
      return a;
    }
  }
}

// ---- When each question is asked ----

bool NotForResort(const DialogFacts& f) { return !f.resort; }
bool ForDisk(const DialogFacts& f) { return f.device == kDeviceDisk; }
bool ForFieldExport(const DialogFacts& f) { return IsFieldExport(f.exportForm); }
bool ForSortable(const DialogFacts& f) { return Sortable(f.setSize); }
bool ForFormats(const DialogFacts& f) { return !IsFieldExport(f.exportForm); }
bool ForPrintedProfile(const DialogFacts& f) {
  return (f.device == kDevicePrinter || PrintsToDisk(f)) && f.format == kCompanyProfile;
}
bool ForOptions(const DialogFacts& f) { return IsFieldExport(f.exportForm) || f.format == kMailingLabel; }
bool ForPrinter(const DialogFacts& f) { return f.device == kDevicePrinter; }
bool ForSheetLabels(const DialogFacts& f) {
  return f.device == kDevicePrinter && f.format == kMailingLabel && PrintoutSheet() != nullptr;
}

// ---- Where Escape goes from each ----

DialogStep ToStartedMenu(const DialogFacts&) { return DialogStep::StartedMenu; }
DialogStep ToSet(const DialogFacts&) { return DialogStep::Set; }
DialogStep ToForm(const DialogFacts&) { return DialogStep::Form; }
DialogStep ToFields(const DialogFacts&) { return DialogStep::Fields; }
DialogStep ToFormat(const DialogFacts&) { return DialogStep::Format; }
DialogStep ToStartRecord(const DialogFacts&) { return DialogStep::StartRecord; }
// Back from the order: the set for the screen and the printer, the form for
// print-to-disk, the size estimate for the other exports.
DialogStep FromOrder(const DialogFacts& f) {
  if (f.device != kDeviceDisk) return DialogStep::Set;
  return PrintsToDisk(f) ? DialogStep::Form : DialogStep::Size;
}
// Back from the format: the order when it was asked, else where the order leads.
DialogStep FromFormat(const DialogFacts& f) { return ForSortable(f) ? DialogStep::Order : FromOrder(f); }
DialogStep FromOptions(const DialogFacts& f) {
  if (f.device != kDeviceDisk) return DialogStep::Format;
  if (f.setSize == 1) return DialogStep::Form;
  return PrintsToDisk(f) ? DialogStep::Format : DialogStep::Order;
}
// The questions a format asks last before the start record and the file
// name: the format itself for the card, the print mode for the profile, the
// label options otherwise.
DialogStep FromLastOfFormat(const DialogFacts& f) {
  if (f.format == kTargetMarketCard) return DialogStep::Format;
  return f.format == kCompanyProfile ? DialogStep::PrintMode : DialogStep::Options;
}
DialogStep FromFileName(const DialogFacts& f) { return PrintsToDisk(f) ? FromLastOfFormat(f) : DialogStep::Options; }

}  // namespace

const std::array<DialogQuestion, 11> kDialogQuestions = {{
    {DialogStep::Set, AskSetOf, NotForResort, ToStartedMenu, DialogStep::KeyMenu},
    {DialogStep::Form, AskFormOf, ForDisk, ToSet, DialogStep::KeyMenu},
    {DialogStep::Fields, AskFieldsOf, ForFieldExport, ToForm, DialogStep::KeyMenu},
    {DialogStep::Size, AskSizeOf, ForFieldExport, ToFields, DialogStep::KeyMenu},
    {DialogStep::Order, AskOrderOf, ForSortable, FromOrder, DialogStep::KeyMenu},
    {DialogStep::Format, AskFormatOf, ForFormats, FromFormat, DialogStep::KeyMenu},
    {DialogStep::PrintMode, AskPrintModeOf, ForPrintedProfile, ToFormat, DialogStep::KeyMenu},
    {DialogStep::Options, AskOptionsOf, ForOptions, FromOptions, DialogStep::KeyMenu},
    {DialogStep::StartRecord, AskStartRecordOf, ForPrinter, FromLastOfFormat, DialogStep::KeyMenu},
    {DialogStep::StartLabel, AskStartLabelOf, ForSheetLabels, ToStartRecord, DialogStep::KeyMenu},
    {DialogStep::FileName, AskFileNameOf, ForDisk, FromFileName, DialogStep::KeyMenu},
}};

namespace {

// The row of a question (the steps before Run are the rows, in order).
const DialogQuestion& QuestionOf(DialogStep step) { return kDialogQuestions.at(static_cast<size_t>(step)); }
bool IsQuestion(DialogStep step) { return static_cast<size_t>(step) < kDialogQuestions.size(); }

}  // namespace

bool IsAsked(DialogStep step, const DialogFacts& facts) {
  return IsQuestion(step) && QuestionOf(step).asked(facts);
}

DialogStep NextStep(DialogStep step, const DialogFacts& facts) {
  auto next = static_cast<size_t>(step) + 1;
  while (next < kDialogQuestions.size() && !kDialogQuestions[next].asked(facts)) ++next;
  return next < kDialogQuestions.size() ? kDialogQuestions[next].step : DialogStep::Run;
}

DialogStep EscapeStep(DialogStep step, const DialogFacts& facts) {
  const DialogStep target = QuestionOf(step).escape(facts);
  if (!IsQuestion(target)) return target;
  if (target == DialogStep::Set && facts.resort) return DialogStep::StartedMenu;
  return IsAsked(target, facts) ? target : EscapeStep(target, facts);
}

namespace {

// The Sets menu dialog: the questions of the table in their order, each
// answer leading on, Escape back and a function key out as its row says.
// `resortSet` skips the set question for a re-sort; output then returns to
// `startedFrom`, as it does from the Sets menu.
void OutputDialog(int device, int resortSet, int startedFrom) {
  DialogState state;
  state.run.device = device;
  state.run.returnMenu = startedFrom;
  state.run.set = resortSet;
  state.resort = resortSet != 0;
  DialogStep step = state.resort ? NextStep(DialogStep::Set, FactsOf(state)) : DialogStep::Set;
  DialogAnswer answer;
  while (IsQuestion(step)) {
    const DialogQuestion& question = QuestionOf(step);
    answer = question.ask(state);
    const DialogFacts facts = FactsOf(state);
    if (answer.key != 0) step = question.functionKey;
    else if (answer.escaped) step = EscapeStep(step, facts);
    else step = NextStep(step, facts);
  }
  switch (step) {
    case DialogStep::StartedMenu: currentMenu = startedFrom; return;
    case DialogStep::KeyMenu: currentMenu = answer.key; return;
    default: break;
  }
  if (IsFieldExport(state.run.exportForm)) state.run.selection = exportSelection;
  StartRun(std::move(state.run), state.order, startedFrom);
}

}  // namespace

void OutputFromSetsMenu(int device) {
  if (device == kDevicePrinter && !printerAvailable) {
    const int result = MessageBoxAnyKey(kPrinterUnavailable);
    if (result != 0 && result != kEscape) {
      currentMenu = result;
    } else {
      Beep();
    }
    return;
  }
  OutputDialog(device, 0, MENU_SETS);
}

void OutputWithF6() {
  const int back = menuRun.prevMenu > 0 ? menuRun.prevMenu : MENU_FIELD;
  const bool setFound = showSetFound;
  showSetFound = false;
  const int set = setFound ? setCount : outputSetNumber;
  if (!HasRecords(set)) {
    Refuse(kNoOutputSet, back);
    return;
  }
  const int device = setFound ? kDeviceScreen : settings.outputDevice();
  if (device == kDevicePrinter && !printerAvailable) {
    Refuse(kPrinterUnavailable, back);
    return;
  }
  OutputRun run;
  run.set = set;
  run.device = device;
  run.format = settings.outputFormat();
  run.returnMenu = back;
  run.profileMode = run.format == kCompanyProfile ? settings.companyProfileFormat() : 1;
  if (device == kDeviceDisk) {
    run.exportForm = settings.exportFormat();
    if (IsFieldExport(run.exportForm)) {
      if (exportSelection.empty()) {
        Refuse(kNoExportFields, back);
        return;
      }
      run.selection = exportSelection;
    }
    // The file name from the prefix at once; "N" or Escape at the
    // replacement question asks for a name.
    std::string prefix = settings.exportFilePrefix();
    for (;;) {
      OpenedExport opened = OpenExport(prefix, run.exportForm);
      if (opened.key != 0) {
        currentMenu = opened.key;
        return;
      }
      if (opened.file) {
        run.exportFile = std::move(opened.file);
        break;
      }
      const DialogAnswer name = AskExportFileName(set, prefix);
      if (!name.taken()) {
        currentMenu = name.key != 0 ? name.key : back;
        return;
      }
    }
  }
  StartRun(std::move(run), settings.outputOrder(), back);
}

void InstallOutput() {
  RegisterScreen(MENU_OUTPUT, OutputWithF6);
  setsMenuOutput.start = OutputFromSetsMenu;
}

}  // namespace seeker
