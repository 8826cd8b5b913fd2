// The label options screen in its five variants (printout, display, the two
// export forms, and "Label Options" of the options screen), and the
// personnel priority dialog.
#include "output/labeloptions.h"

#include <vector>

#include "frame/globals.h"
#include "frame/mainloop.h"
#include "platform/keyboard.h"
#include "ui/dialogs.h"
#include "ui/menus.h"
#include "ui/screen.h"

namespace seeker {

LabelMasks labelMasks;

namespace {

constexpr std::string_view kBeginPrintout = "Begin Printout         ";
constexpr std::string_view kBeginDisplay = "Begin Display          ";
constexpr std::string_view kProceedToExport = "Proceed To Export      ";
constexpr std::string_view kReturnToOptions = "Return to Options Menu ";
constexpr std::string_view kLabelTitle = "LABEL OPTIONS";
constexpr std::string_view kExportTitle = "EXPORT OPTIONS";
constexpr std::string_view kAskNew = "Please enter the new ";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void BuildLabelMasks() {
  labelMasks.printing = "1111111111111";
  labelMasks.display = "1111111000100";
  labelMasks.exporting = "1010110000000";
}

LabelVariantLayout LayoutOf(LabelVariant variant) {
  if (labelMasks.printing.empty()) BuildLabelMasks();
  switch (variant) {
    case LabelVariant::Printout: return {kBeginPrintout, kLabelTitle, &labelMasks.printing, 4};
    case LabelVariant::Display: return {kBeginDisplay, kLabelTitle, &labelMasks.display, 2};
    case LabelVariant::Export: return {kProceedToExport, kExportTitle, &labelMasks.exporting, 1};
    case LabelVariant::PrintToDisk: return {kProceedToExport, kExportTitle, &labelMasks.printing, 4};
    case LabelVariant::Options: break;
  }
  return {kReturnToOptions, kLabelTitle, &labelMasks.printing, 4};
}

// ---- Personnel priority ----

const std::array<std::string_view, 16> kPriorityLines = {
    "            Please enter the new Personnel Priority:             ",
    " ",
    " Enter the numbers of the personnel (separated by commas) in the ",
    " order you wish to rank them.                                     ",
    " ",
    " 1. Chief Executive                   5. Marketing/Sales Manager ",
    " 2. Plant Manager                     6. Chief Financial Officer ",
    " 3. Purchasing Manager                7. Alternative Title       ",
    " 4. Engineering Manager               8. User Added Name         ",
    " ",
    " ",
    " ",
    " ",
    "For example, if you typed in the sequence 4,1,2 then the         ",
    "resulting Personnel Priority would be in this order: ENGINEERING ",
    "MANAGER first, CHIEF EXECUTIVE second, and PLANT MANAGER third.  ",
};

PriorityAnswer ApplyPriorityAnswer(std::string_view answer, PriorityOrder& order, const PriorityOrder& saved,
                                   std::string& rowText) {
  // Whatever is not a digit goes from both ends.
  size_t first = 0;
  while (first < answer.size() && !IsDigit(answer[first])) ++first;
  size_t last = answer.size();
  while (last > first && !IsDigit(answer[last - 1])) --last;
  std::string_view rest = answer.substr(first, last - first);

  int commas = 0;
  for (char c : rest) {
    if (c == ',') {
      ++commas;
    } else if (!IsDigit(c)) {
      return PriorityAnswer::Refused;
    }
  }
  if (rest.empty() || (commas == 0 && rest.size() > 2) || commas > kPriorityPlaces - 1) {
    return PriorityAnswer::Refused;
  }

  const std::string previousText = rowText;
  rowText = std::string(rest);
  size_t place = 0;
  size_t start = 0;
  for (int number = 0; number <= commas; ++number) {
    size_t end = rest.find(',', start);
    if (end == std::string_view::npos) end = rest.size();
    std::string_view digits = rest.substr(start, end - start);
    const size_t mostDigits = number == commas ? 3 : 2;
    int value = 0;
    for (char c : digits) value = value * 10 + (c - '0');
    if (digits.size() > mostDigits || value < 1 || value > kPriorityPlaces) {
      order = saved;
      rowText = previousText;
      return PriorityAnswer::Refused;
    }
    order.at(place++) = value;
    start = end + 1;
  }
  while (place < order.size()) order.at(place++) = 0;
  return PriorityAnswer::Taken;
}

}  // namespace seeker
