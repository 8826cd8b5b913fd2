// The set list's history, and its companion file.
#include "sets/history.h"

#include <charconv>

#include "database/edition.h"
#include "frame/globals.h"
#include "platform/failure.h"
#include "platform/drives.h"
#include "platform/textinput.h"
#include "platform/textoutput.h"
#include "sets/hitstore.h"
#include "sets/setfile.h"
#include "sets/setnames.h"

namespace seeker {

// Keeps the list of steps that made the current sets, and turns it into the companion file's text
// and back. The Record functions append a step once the set list has changed, since they take the
// number and names of the new sets from the list itself. HistoryText and ReadHistoryFile depend on
// the same order of lines, so a change to one needs the same change in the other. The reader
// checks each count before using it and gives up at the first line that does not fit.
std::vector<HistoryStep> setHistory;
std::string groupNameTyped;

namespace {

constexpr std::string_view kHistoryMagic = "!@#HIS 1";
constexpr size_t kLongestLine = 1024;
constexpr long kMostSteps = 1000000;
// Also the upper limit for a step's search set, mode and set number.
constexpr long kMostTexts = 70000;

struct KindWord {
  StepKind kind;
  std::string_view word;
};
// Used in both directions, for writing and for reading. The words are part of the file format:
// with a word changed, files saved earlier read as damaged. A new kind needs a row here and a case
// in TextsFit.
constexpr KindWord kKindWords[] = {
    {StepKind::Values, "VALUES"}, {StepKind::Words, "WORDS"},   {StepKind::Term, "TERM"},
    {StepKind::Note, "NOTE"},     {StepKind::Range, "RANGE"},   {StepKind::Combine, "COMBINE"},
    {StepKind::Delete, "DELETE"}, {StepKind::Remove, "REMOVE"}, {StepKind::Loaded, "LOADED"},
    {StepKind::NoValue, "NOVALUE"},
};

std::string_view WordOf(StepKind kind) {
  for (const auto& k : kKindWords)
    if (k.kind == kind) return k.word;
  return "LOADED";
}

bool KindOf(std::string_view word, StepKind& kind) {
  for (const auto& k : kKindWords)
    if (k.word == word) {
      kind = k.kind;
      return true;
    }
  return false;
}

// A text as one line: line ends become blanks.
std::string OneLine(std::string text) {
  // The reader finds texts and names by counting lines, so a line end left inside one would shift
  // all that follows. CR LF becomes two blanks.
  for (char& c : text)
    if (c == '\r' || c == '\n') c = ' ';
  return text;
}

// The names of sets first .. last.
std::vector<std::string> NamesOf(int first, int last) {
  std::vector<std::string> names;
  for (int k = first; k <= last; ++k) names.push_back(ReadSetName(k));
  return names;
}

// Splits a line at blanks into whole numbers; false when a part is not one.
bool Numbers(std::string_view line, std::vector<long>& out) {
  // A line that is empty or all blanks gives true and no numbers, so callers check the count as
  // well.
  out.clear();
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    if (i >= line.size()) break;
    size_t end = line.find(' ', i);
    if (end == std::string_view::npos) end = line.size();
    long v = 0;
    auto [p, ec] = std::from_chars(line.data() + i, line.data() + end, v);
    // The number must reach up to the next blank: "12x" stops at the x and is refused, as is a
    // value too large for a long.
    if (ec != std::errc() || p != line.data() + end) return false;
    out.push_back(v);
    i = end;
  }
  return true;
}

// The texts each kind of step needs at least (and, but for the searches of
// several items, exactly).
bool TextsFit(StepKind kind, size_t count) {
  switch (kind) {
    case StepKind::Values:
    // The field name, the group name (which may be empty) and at least one value or word.
    case StepKind::Words: return count >= 3;
    case StepKind::Term:
    case StepKind::Note:
    case StepKind::Combine: return count == 2;
    case StepKind::Range: return count == 3;
    case StepKind::NoValue: return count == 1;
    case StepKind::Delete:
    case StepKind::Remove:
    case StepKind::Loaded: return count == 0;
  }
  return false;
}

}  // namespace

void RecordSearch(StepKind kind, std::vector<std::string> texts, int countBefore, int searchSet, int mode) {
  // Taken and cleared before the early return, so that a search that made no set does not pass its
  // group name on to the next one.
  std::string typed = std::move(groupNameTyped);
  groupNameTyped.clear();
  if (setCount <= countBefore) return;
  HistoryStep step;
  step.kind = kind;
  // With 3 sets before and 5 now, made is 2 and the names are those of sets 4 and 5.
  step.made = setCount - countBefore;
  step.searchSet = searchSet;
  step.mode = mode;
  step.texts = std::move(texts);
  // The group name goes in second, after the field name: COUNTY, ADAMS with no name typed becomes
  // COUNTY, "", ADAMS. The caller must pass at least the field name.
  if (kind == StepKind::Values || kind == StepKind::Words) step.texts.insert(step.texts.begin() + 1, typed);
  step.names = NamesOf(countBefore + 1, setCount);
  setHistory.push_back(std::move(step));
}

void RecordCombine(int op, const std::vector<int>& operands, const std::string& typedName, int setNumber) {
  HistoryStep step;
  step.kind = StepKind::Combine;
  step.made = 1;
  step.mode = op;
  std::string numbers;
  // Operands 3 and 1 give "3 1"; the order is kept because it matters for Not.
  for (int k : operands) {
    if (!numbers.empty()) numbers += ' ';
    numbers += std::to_string(k);
  }
  step.texts = {typedName, numbers};
  step.names = {ReadSetName(setNumber)};
  setHistory.push_back(std::move(step));
}

void RecordDelete(int k) {
  HistoryStep step;
  step.kind = StepKind::Delete;
  step.setNumber = k;
  setHistory.push_back(std::move(step));
}

void RecordRemoveEmpty() {
  HistoryStep step;
  step.kind = StepKind::Remove;
  setHistory.push_back(std::move(step));
}

void RecordLoaded(const SetList& list) {
  setHistory.clear();
  if (list.setCount() == 0) return;
  HistoryStep step;
  step.kind = StepKind::Loaded;
  step.made = list.setCount();
  step.names = list.names;
  // Keeps one name for each set made, the number the reader will expect.
  step.names.resize(static_cast<size_t>(list.setCount()));
  setHistory.push_back(std::move(step));
}

void ClearHistory() {
  setHistory.clear();
  groupNameTyped.clear();
}

std::string HistoryText(const HistoryFile& file) {
  std::string text;
  auto line = [&text](std::string_view s) {
    text += s;
    text += "\r\n";
  };
  line(kHistoryMagic);
  line(file.stamp);
  line(file.setListHash);
  line(std::to_string(file.steps.size()));
  for (const HistoryStep& s : file.steps) {
    // The count of names is not written: the reader takes as many name lines as sets made, so
    // names must hold exactly that many.
    line(std::string(WordOf(s.kind)) + " " + std::to_string(s.made) + " " + std::to_string(s.searchSet) + " " +
         std::to_string(s.mode) + " " + std::to_string(s.setNumber) + " " + std::to_string(s.texts.size()));
    for (const auto& t : s.texts) line(OneLine(t));
    for (const auto& n : s.names) line(OneLine(n));
  }
  return text;
}

void WriteHistoryFile(std::string_view dosName, const HistoryFile& file) {
  TextOutput out(dosName, TextOutput::Mode::Replace);
  out.Write(HistoryText(file));
  out.Commit();
}

HistoryStatus ReadHistoryFile(std::string_view dosName, const std::string& setListHash, HistoryFile& file) {
  file = HistoryFile();
  if (!FileExists(dosName)) return HistoryStatus::Absent;
  try {
    TextInput in(dosName);
    std::string line;
    auto next = [&](std::string& into) { return in.ReadLine(into, kLongestLine) == TextInput::Line::Read; };
    if (!next(line) || line != kHistoryMagic) return HistoryStatus::Damaged;
    if (!next(file.stamp) || !next(file.setListHash)) return HistoryStatus::Damaged;
    // Saved where the database had no stamp, or for another set list file:
    // it says nothing about this one.
    if (!IsStampText(file.stamp) || file.setListHash != setListHash) {
      // Drops the stamp and hash already read, so that Absent comes with an empty history.
      file = HistoryFile();
      return HistoryStatus::Absent;
    }
    std::vector<long> n;
    if (!next(line) || !Numbers(line, n) || n.size() != 1 || n[0] < 0 || n[0] > kMostSteps)
      return HistoryStatus::Damaged;
    const long steps = n[0];
    for (long i = 0; i < steps; ++i) {
      if (!next(line)) return HistoryStatus::Damaged;
      size_t blank = line.find(' ');
      HistoryStep step;
      if (blank == std::string::npos || !KindOf(std::string_view(line).substr(0, blank), step.kind))
        return HistoryStatus::Damaged;
      if (!Numbers(std::string_view(line).substr(blank + 1), n) || n.size() != 5) return HistoryStatus::Damaged;
      // Both counts are checked before the resizes below, so a damaged number cannot ask for a
      // huge amount of memory.
      if (n[0] < 0 || n[0] > maxSets || n[4] < 0 || n[4] > kMostTexts) return HistoryStatus::Damaged;
      for (int j = 1; j <= 3; ++j)
        if (n[static_cast<size_t>(j)] < 0 || n[static_cast<size_t>(j)] > kMostTexts) return HistoryStatus::Damaged;
      step.made = static_cast<int>(n[0]);
      step.searchSet = static_cast<int>(n[1]);
      step.mode = static_cast<int>(n[2]);
      step.setNumber = static_cast<int>(n[3]);
      step.texts.resize(static_cast<size_t>(n[4]));
      for (auto& t : step.texts)
        if (!next(t)) return HistoryStatus::Damaged;
      step.names.resize(static_cast<size_t>(step.made));
      for (auto& t : step.names)
        if (!next(t)) return HistoryStatus::Damaged;
      // Replay can then rely on the texts its kind needs being there.
      if (!TextsFit(step.kind, step.texts.size())) return HistoryStatus::Damaged;
      file.steps.push_back(std::move(step));
    }
    // Lines left after the last step mean that the counts do not match the contents.
    if (!in.AtEnd()) return HistoryStatus::Damaged;
  } catch (const Failure&) {
    // Steps read before the error may still be in the file argument; only Read means that it is
    // complete.
    return HistoryStatus::Damaged;
  }
  return HistoryStatus::Read;
}

}  // namespace seeker
