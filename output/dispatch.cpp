// The start of output: the Sets menu's output dialog and F6, the refusals
// before a run, and the values a run starts with.
#include "output/dispatch.h"

#include <algorithm>

#include "frame/globals.h"
#include "frame/mainloop.h"
#include "frame/mainscreen.h"
#include "frame/menudriver.h"
#include "options/settings.h"
#include "output/format.h"
#include "output/labeloptions.h"
#include "output/order.h"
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
const std::vector<std::string> kPrintingLater = {"Printing and export come in a later version."};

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
  const RunOutcome outcome = RunOutput(run);
  currentMenu = outcome.menu;
  // The screen the next one came from is the display (the Sets menu's
  // Escape then goes to the field menu).
  menuRun.prevMenu = MENU_OUTPUT;
  // Another order: the dialog again, from the order question, for the same set.
  if (outcome.resort) OutputDialog(run.device, run.set, startedFrom);
}

// The Sets menu dialog; `resortSet` skips the set question for a re-sort.
void OutputDialog(int device, int resortSet, int startedFrom) {
  enum Step { kSet = 1, kOrder = 5, kFormat = 6, kLabels = 8, kGo = 11 };
  OutputRun run;
  run.device = device;
  run.returnMenu = MENU_SETS;
  if (resortSet != 0) run.returnMenu = startedFrom;
  int order = kOrderZipCode;
  bool orderAsked = false;
  int step = resortSet != 0 ? kOrder : kSet;
  if (resortSet != 0) run.set = resortSet;
  // Escape back to the set question; during a re-sort it leaves output.
  auto backToSet = [&] {
    if (resortSet != 0) {
      currentMenu = startedFrom;
      return false;
    }
    step = kSet;
    return true;
  };
  for (;;) {
    switch (step) {
      case kSet: {
        const Choice c = AskOutputSet();
        if (c.escaped) {
          currentMenu = MENU_SETS;
          return;
        }
        if (c.key != 0) {
          currentMenu = c.key;
          return;
        }
        run.set = c.value;
        chosenOutputSet = c.value;
        UpdateSetNumbers();
        DrawStatusLine();
        step = kOrder;
        break;
      }
      case kOrder: {
        orderAsked = Sortable(SetSizeOf(run.set));
        order = kOrderZipCode;
        if (!orderAsked) {
          step = kFormat;
          break;
        }
        const OrderAnswer a = AskOrder(VerbOf(device));
        if (a.escaped) {
          if (!backToSet()) return;
          break;
        }
        if (a.key != 0) {
          currentMenu = a.key;
          return;
        }
        order = a.order;
        step = kFormat;
        break;
      }
      case kFormat: {
        const ListChoice c = AskListChoice(kOutputFormatItems, 0);
        if (c.escaped) {
          if (orderAsked) {
            step = kOrder;
          } else if (!backToSet()) {
            return;
          }
          break;
        }
        if (c.key != 0) {
          currentMenu = c.key;
          return;
        }
        run.format = c.item;
        step = run.format == kMailingLabel ? kLabels : kGo;
        break;
      }
      case kLabels: {
        const LabelOptionsResult r = LabelOptions(LabelVariant::Display);
        if (r.kind == LabelOptionsResult::Kind::Escaped) {
          step = kFormat;
          break;
        }
        if (r.kind == LabelOptionsResult::Kind::FunctionKey) {
          currentMenu = r.menu;
          return;
        }
        step = kGo;
        break;
      }
      default:
        StartRun(run, order, resortSet != 0 ? startedFrom : MENU_SETS);
        return;
    }
  }
}

}  // namespace

void OutputFromSetsMenu(int device) {
  if (device != kDeviceScreen) {
    // Printing and export are not part of this version: the items are
    // refused as before.
    Beep();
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
  if (device != kDeviceScreen) {
    Refuse(kPrintingLater, back);
    return;
  }
  OutputRun run;
  run.set = set;
  run.device = device;
  run.format = settings.outputFormat();
  run.returnMenu = back;
  StartRun(run, settings.outputOrder(), back);
}

void InstallOutput() {
  RegisterScreen(MENU_OUTPUT, OutputWithF6);
  setsMenuOutput.start = OutputFromSetsMenu;
}

}  // namespace seeker
