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

const std::vector<std::string> kSetQuestion = {"Enter the number", "of the set to be", "   used:        "};
constexpr int kSetFieldLine = 3;
constexpr int kSetFieldColumn = 11;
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

// How a question was left.
struct Choice {
  int value = 0;
  bool escaped = false;
  int key = 0;  // the menu of a function key
};

// The set number question: asked again with a beep until it names a set
// with records.
Choice AskOutputSet() {
  PushScreen();
  PlaceDialog(MENU_DIALOG, kSetQuestion, 0, 0);
  Choice choice;
  bool shown = false;
  for (;;) {
    const Answer answer = AskField(kSetQuestion, kSetFieldLine, kSetFieldColumn, 3, true, shown);
    shown = true;
    if (answer.escaped) {
      choice.escaped = true;
      break;
    }
    if (answer.leftFor != 0) {
      choice.key = answer.leftFor;
      break;
    }
    const int k = AnswerNumber(answer);
    if (HasRecords(k)) {
      choice.value = k;
      break;
    }
    Beep();
  }
  PopScreen();
  return choice;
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
    const int fits = run.device == kDeviceScreen ? std::max(1, 76 / width) : 4;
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

// The Sets menu dialog: the questions in their order, each asked when the
// device, the export form, the set and the format call for it, and Escape
// going back to the question the table names. `resortSet` skips the set
// question for a re-sort; an Escape that would go back to it then leaves
// output for `startedFrom`.
void OutputDialog(int device, int resortSet, int startedFrom) {
  enum Step {
    kSet = 1, kForm, kFields, kSize, kOrder, kFormat, kPrintMode, kOptions, kStartRecord, kFileName, kGo
  };
  OutputRun run;
  run.device = device;
  run.returnMenu = resortSet != 0 ? startedFrom : MENU_SETS;
  run.set = resortSet;
  int order = kOrderZipCode;
  std::string prefix;
  auto size = [&] { return SetSizeOf(run.set); };
  auto lines = [&] { return run.exportForm == kExportComma || run.exportForm == kExportFixed; };
  auto printToDisk = [&] { return run.exportForm == kExportPrintToDisk; };
  auto asked = [&](int step) {
    switch (step) {
      case kSet: return resortSet == 0;
      case kForm: return device == kDeviceDisk;
      case kFields:
      case kSize: return lines();
      case kOrder: return Sortable(size());
      case kFormat: return !lines();
      case kPrintMode: return (device == kDevicePrinter || printToDisk()) && run.format == kCompanyProfile;
      case kOptions: return lines() || run.format == kMailingLabel;
      case kStartRecord: return device == kDevicePrinter;
      case kFileName: return device == kDeviceDisk;
      default: return true;
    }
  };
  auto forward = [&](int from) {
    int next = from + 1;
    while (next < kGo && !asked(next)) ++next;
    return next;
  };
  // Where Escape in the order question leads; the format question's Escape
  // leads there too when the order was not asked.
  auto orderBack = [&] {
    if (device != kDeviceDisk) return static_cast<int>(kSet);
    return printToDisk() ? static_cast<int>(kForm) : static_cast<int>(kSize);
  };
  auto escapeTarget = [&](int step) {
    switch (step) {
      case kForm: return static_cast<int>(kSet);
      case kFields: return static_cast<int>(kForm);
      case kSize: return static_cast<int>(kFields);
      case kOrder: return orderBack();
      case kFormat: return asked(kOrder) ? static_cast<int>(kOrder) : orderBack();
      case kPrintMode: return static_cast<int>(kFormat);
      case kOptions:
        if (device != kDeviceDisk) return static_cast<int>(kFormat);
        if (size() == 1) return static_cast<int>(kForm);
        return printToDisk() ? static_cast<int>(kFormat) : static_cast<int>(kOrder);
      case kStartRecord:
        if (run.format == kTargetMarketCard) return static_cast<int>(kFormat);
        return run.format == kCompanyProfile ? static_cast<int>(kPrintMode) : static_cast<int>(kOptions);
      case kFileName:
        if (printToDisk() && run.format == kTargetMarketCard) return static_cast<int>(kFormat);
        if (printToDisk() && run.format == kCompanyProfile) return static_cast<int>(kPrintMode);
        return static_cast<int>(kOptions);
      default: return static_cast<int>(kSet);
    }
  };
  int step = resortSet != 0 ? forward(kSet) : kSet;
  // What each question's answer leads to: the next question, one back, or
  // leaving output (false) with currentMenu set.
  auto back = [&](int from) {
    int target = escapeTarget(from);
    if (target == kSet && resortSet != 0) {
      currentMenu = startedFrom;
      return false;
    }
    // A question that is not asked passes on at once.
    if (!asked(target)) target = forward(target);
    step = target;
    return true;
  };
  for (;;) {
    bool goOn = true;
    switch (step) {
      case kSet: {
        const Choice c = AskOutputSet();
        if (c.escaped) { currentMenu = MENU_SETS; return; }
        if (c.key != 0) { currentMenu = c.key; return; }
        run.set = c.value;
        chosenOutputSet = c.value;
        UpdateSetNumbers();
        DrawStatusLine();
        step = forward(kSet);
        break;
      }
      case kForm: {
        const ExportAnswer a = AskExportForm();
        if (a.key != 0) { currentMenu = a.key; return; }
        if (a.escaped) {
          goOn = back(kForm);
          break;
        }
        run.exportForm = a.value;
        step = forward(kForm);
        break;
      }
      case kFields: {
        const ExportAnswer a = AskExportFields(run.exportForm);
        if (a.key != 0) { currentMenu = a.key; return; }
        if (a.escaped) {
          goOn = back(kFields);
          break;
        }
        step = forward(kFields);
        break;
      }
      case kSize: {
        const ExportAnswer a = AskSizeEstimate(run.exportForm, size());
        if (a.key != 0) { currentMenu = a.key; return; }
        if (a.escaped) {
          goOn = back(kSize);
          break;
        }
        step = forward(kSize);
        break;
      }
      case kOrder: {
        const OrderAnswer a = AskOrder(VerbOf(device));
        if (a.key != 0) { currentMenu = a.key; return; }
        if (a.escaped) {
          goOn = back(kOrder);
          break;
        }
        order = a.order;
        step = forward(kOrder);
        break;
      }
      case kFormat: {
        const ListChoice c = AskListChoice(kOutputFormatItems, 0);
        if (c.key != 0) { currentMenu = c.key; return; }
        if (c.escaped) {
          goOn = back(kFormat);
          break;
        }
        run.format = c.item;
        step = forward(kFormat);
        break;
      }
      case kPrintMode: {
        const PrintModeAnswer a = AskPrintMode();
        if (a.key != 0) { currentMenu = a.key; return; }
        if (a.escaped) {
          goOn = back(kPrintMode);
          break;
        }
        run.profileMode = a.mode;
        step = forward(kPrintMode);
        break;
      }
      case kOptions: {
        LabelVariant variant = LabelVariant::Display;
        if (lines()) variant = LabelVariant::Export;
        else if (printToDisk()) variant = LabelVariant::PrintToDisk;
        else if (device == kDevicePrinter) variant = LabelVariant::Printout;
        const LabelOptionsResult r = LabelOptions(variant);
        if (r.kind == LabelOptionsResult::Kind::FunctionKey) { currentMenu = r.menu; return; }
        if (r.kind == LabelOptionsResult::Kind::Escaped) {
          goOn = back(kOptions);
          break;
        }
        step = forward(kOptions);
        break;
      }
      case kStartRecord: {
        const StartRecordAnswer a = AskStartRecord(size());
        if (a.key != 0) { currentMenu = a.key; return; }
        if (a.escaped) {
          goOn = back(kStartRecord);
          break;
        }
        run.startOffset = a.offset;
        step = forward(kStartRecord);
        break;
      }
      case kFileName: {
        const ExportAnswer a = AskExportFileName(run.set, prefix);
        if (a.key != 0) { currentMenu = a.key; return; }
        if (a.escaped) {
          goOn = back(kFileName);
          break;
        }
        OpenedExport opened = OpenExport(prefix, run.exportForm);
        if (opened.key != 0) { currentMenu = opened.key; return; }
        if (!opened.file) break;  // "N" or Escape: the name is asked again
        run.exportFile = std::move(opened.file);
        step = kGo;
        break;
      }
      default:
        if (lines()) run.selection = exportSelection;
        StartRun(std::move(run), order, resortSet != 0 ? startedFrom : MENU_SETS);
        return;
    }
    if (!goOn) return;
  }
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
    if (run.exportForm != kExportPrintToDisk) {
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
      const ExportAnswer name = AskExportFileName(set, prefix);
      if (name.key != 0 || name.escaped) {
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
