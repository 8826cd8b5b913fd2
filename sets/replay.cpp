// The replay of a set list's history.
#include "sets/replay.h"

#include <algorithm>

#include "database/dictionary.h"
#include "frame/globals.h"
#include "options/settings.h"
#include "platform/failure.h"
#include "search/notes.h"
#include "search/rangesearch.h"
#include "search/searchhooks.h"
#include "search/searchrun.h"
#include "search/searchstore.h"
#include "search/termline.h"
#include "search/termsearch.h"
#include "sets/hitstore.h"
#include "sets/setcommands.h"
#include "sets/setcount.h"
#include "sets/setfile.h"
#include "sets/setnames.h"

namespace seeker {
namespace {

// The name typed for a group then, given again when the search asks.
std::string replayGroupName;

int NoKey() { return 0; }
int NoKeyLimit(int) { return 0; }
int NoKeyLimitForm(int, bool) { return 0; }
void Quiet() {}
void QuietProgress(int, int, const std::string&) {}
void QuietBanner(const std::string&) {}
// Answers the name prompt from replayGroupName, which Search clears for each search step and
// Values and Words fill from texts[1] just before they run. A name kept from an earlier step would
// otherwise reach the next group.
NameAnswer GivenGroupName() {
  NameAnswer answer;
  answer.text = replayGroupName;
  if (answer.text.empty()) answer.escaped = -1;  // the name the search prepares
  return answer;
}

// The searches' hooks while a history runs: no keys, no boxes, no prompts.
class QuietSearches {
 public:
  // Puts the hooks and the group mode aside for as long as the object lives. The destructor gives
  // them back on a Failure as well, so the screens get their prompts and keys again however the
  // replay ends.
  QuietSearches() : saved_(searchHooks), groupMode_(groupMode) {
    searchHooks = {.poll = NoKey,
                   .beep = Quiet,
                   .setLimitMessage = NoKeyLimitForm,
                   .hitLimitMessage = NoKeyLimit,
                   .progress = QuietProgress,
                   .noneFound = NoKey,
                   .banner = QuietBanner,
                   .namePrompt = GivenGroupName};
  }
  ~QuietSearches() {
    searchHooks = saved_;
    groupMode = groupMode_;
    UpdateSetNumbers();
  }
  QuietSearches(const QuietSearches&) = delete;
  QuietSearches& operator=(const QuietSearches&) = delete;

 private:
  SearchHooks saved_;
  GroupMode groupMode_;
};

// Steps hold a field by its name, so its number is looked up in the dictionary loaded now. Returns
// 0 when no field has the name; of two alike the lower number wins.
int FieldNamed(const std::string& name) {
  for (int f = 1; f <= dictionary.fieldCount(); ++f)
    if (FieldName(f) == name) return f;
  return 0;
}

bool IsValueField(int f) { return EntryTypeOf(f) == kEntryValueList || EntryTypeOf(f) == kEntryCodedList; }
bool IsTermField(int f) { return EntryTypeOf(f) == kEntryFreeTerm || EntryTypeOf(f) == kEntryFreeTermToo; }

// Tells a cut from the set's name alone: a leading "*" or the word for cancelled, searched without
// its first letter so that a capital there does not matter.
bool CutName(const std::string& name) {
  return (!name.empty() && name.front() == '*') || name.find("ancelled") != std::string::npos;
}

// Runs steps one at a time on the live set list. marks runs parallel to the set numbers, set k at
// [k - 1], so each path that adds or renumbers sets must change marks too.
class Replayer {
 public:
  // Compares setCount before and after the step with the number of sets it made then. With 4 sets
  // before, a step that made 3 then and makes 1 now leaves set 5 from the search, and sets 6 and 7
  // are added empty with names[1] and names[2].
  void Run(const HistoryStep& step) {
    const int before = setCount;
    bool ran = false;
    switch (step.kind) {
      case StepKind::Values:
      case StepKind::Words:
      case StepKind::Term:
      case StepKind::Note:
      case StepKind::Range:
      case StepKind::NoValue: ran = Search(step); break;
      case StepKind::Combine: ran = Combine(step); break;
      // DeleteSet keeps the number in place and only turns the size negative, so no mark moves and
      // there is nothing to fill up below.
      case StepKind::Delete:
        if (IsLiveSet(step.setNumber)) DeleteSet(step.setNumber);
        return;
      case StepKind::Remove: Remove(); return;
      // There is no search to repeat. ran stays false and made is 0, so the loop below adds all
      // the step's sets empty, as far as the table has room.
      case StepKind::Loaded: break;
    }
    const int made = setCount - before;
    for (int k = before + 1; k <= setCount; ++k)
      marks.push_back(!ran ? SetMark::NotRun : CutName(ReadSetName(k)) ? SetMark::CutShort : SetMark::None);
    // The sets it made then and does not make now are there, empty, with
    // their names: the later numbers stay what they were.
    for (int i = std::max(made, 0); i < step.made && SetTableHasRoom(); ++i) {
      int k = AppendSet(0);
      WriteSetName(k, i < static_cast<int>(step.names.size()) ? step.names[static_cast<size_t>(i)] : std::string());
      marks.push_back(SetMark::NotRun);
    }
  }

  std::vector<SetMark> marks;

 private:
  // A search as its screen runs it; false when it cannot run here.
  bool Search(const HistoryStep& step) {
    const int field = FieldNamed(step.texts[0]);
    if (field == 0) return false;
    // 0 stands for no set to search within. Any other number is used as recorded, which holds only
    // because the earlier steps kept the numbering.
    if (step.searchSet != 0 && !IsLiveSet(step.searchSet)) return false;
    // The clamp keeps a mode outside 1 to 3 from becoming an undefined GroupMode: 0 runs as 1, 7
    // as 3.
    groupMode = static_cast<GroupMode>(std::clamp(step.mode, 1, 3));
    searchSetNumber = step.searchSet;
    replayGroupName.clear();
    if (setCount >= maxSets || hitsUsed >= hitCapacity) return true;  // the limit cuts it short
    switch (step.kind) {
      case StepKind::Values: return Values(field, step);
      case StepKind::Words: return Words(field, step);
      case StepKind::Term: {
        if (!IsTermField(field)) return false;
        const std::string& typed = step.texts[1];
        TermLine line = SplitTermLine(typed, false);
        if (line.mixedOperators || line.tooManyWords) return false;
        IndexTermSource source;
        PostingsSection section = PostingsSection::OfField(field);
        // A word list offered now means the word is gone (a list picked
        // from then was kept as the words picked).
        TermEntryOutcome out = RunTermEntry(source, section, field, FieldName(field), typed, line);
        return out.kind != TermEntryOutcome::Kind::ShowList;
      }
      case StepKind::Note: {
        if (EntryTypeOf(field) != kEntryUserNote) return false;
        SearchNotes(DatabaseNoteFiles(), field == dictionary.firstNoteField ? 1 : 2, FieldName(field), step.texts[1]);
        return true;
      }
      case StepKind::Range: {
        if (EntryTypeOf(field) != kEntryRange) return false;
        RunRangeSearch(RangeFilesOf(field), RecordCount(), FieldName(field), step.texts[1], step.texts[2]);
        return true;
      }
      case StepKind::NoValue: {
        if (!IsValueField(field)) return false;
        MakeNoValueSet(field);
        return true;
      }
      default: return false;
    }
  }

  // texts holds the field name, the group name and then the values from index 2. Values are found
  // again by their text, and one missing value stops the step before it has made a set.
  bool Values(int field, const HistoryStep& step) {
    if (!IsValueField(field)) return false;
    std::vector<SearchItem> items;
    const int count = ValueCount(field);
    for (size_t i = 2; i < step.texts.size(); ++i) {
      int found = 0;
      for (int v = 1; v <= count && found == 0; ++v)
        if (ValueText(field, v) == step.texts[i]) found = v;
      if (found == 0) return false;  // the value is gone from the list
      items.push_back({found, step.texts[i], 0});
    }
    int key = 0;
    if (!CheckRunLimits(static_cast<int>(items.size()), key)) return true;
    replayGroupName = step.texts[1];
    SearchRequest request;
    request.field = field;
    request.fieldName = FieldName(field);
    request.items = std::move(items);
    RunSearch(request);
    return true;
  }

  bool Words(int field, const HistoryStep& step) {
    if (!IsTermField(field)) return false;
    IndexTermSource source;
    std::vector<SearchItem> items;
    for (size_t i = 2; i < step.texts.size(); ++i) {
      WordLookup lookup = LookUpWord(source, step.texts[i], false, field, [] { return false; });
      if (!lookup.found) return false;  // the word is gone from the index
      items.push_back({lookup.place, lookup.entry.term, 0});
    }
    int key = 0;
    if (!CheckRunLimits(static_cast<int>(items.size()), key)) return true;
    replayGroupName = step.texts[1];
    PostingsSection section = PostingsSection::OfField(field);
    RunPickedWords(section, field, FieldName(field), items);
    return true;
  }

  // texts[0] is the typed name, or empty, and texts[1] the operand numbers with one blank between
  // them: "3 12" is cut at 1 and at the end into 3 and 12. A second blank in a row gives 0, which
  // is no live set, so the step does not run.
  bool Combine(const HistoryStep& step) {
    std::vector<int> operands;
    size_t at = 0;
    const std::string& numbers = step.texts[1];
    while (at < numbers.size()) {
      size_t end = numbers.find(' ', at);
      if (end == std::string::npos) end = numbers.size();
      operands.push_back(std::atoi(numbers.substr(at, end - at).c_str()));
      at = end + 1;
    }
    // CombineSets reads the first and last operand without a check and OperatorWord looks up mode
    // - 1, so both are tested here first.
    if (step.mode < 1 || step.mode > 3 || operands.size() < 2) return false;
    for (int k : operands)
      if (!IsLiveSet(k)) return false;  // the command takes only sets with records
    if (setCount >= maxSets || hitsUsed >= hitCapacity) return true;
    const auto op = static_cast<Combination>(step.mode);
    CombineOutcome outcome = CombineSets(operands, op);
    std::string name = outcome.name;
    // A cancelled result keeps the name CombineSets gave it; the typed name would hide the ending
    // that tells of the cancelling.
    if (!outcome.cancelled && !step.texts[0].empty()) name = std::string(kCombinePrefix) + step.texts[0];
    WriteSetName(outcome.setNumber, name);
    return true;
  }

  // The marks are picked before RemoveEmptySets, as the old sizes are gone afterwards. With sizes
  // 5, 0, -3 and 7 the marks of sets 1 and 4 stay and belong to the new sets 1 and 2.
  void Remove() {
    std::vector<SetMark> kept;
    for (int k = 1; k <= setCount; ++k)
      if (setTable.size(k) > 0 && static_cast<size_t>(k) <= marks.size()) kept.push_back(marks[static_cast<size_t>(k - 1)]);
    RemoveEmptySets();
    marks = std::move(kept);
  }
};

}  // namespace

// Takes copies of the list and its history first, since DeleteAllSets empties the store before the
// first step runs. The quiet hooks end with the try block, so they are gone before the old list is
// installed again.
ReplayOutcome ReplayHistory(const std::vector<HistoryStep>& steps) {
  const SetList before = CurrentSetList();
  const std::vector<HistoryStep> historyBefore = setHistory;
  ReplayOutcome outcome;
  try {
    QuietSearches quiet;
    DeleteAllSets();
    Replayer replayer;
    for (const HistoryStep& step : steps) replayer.Run(step);
    outcome.marks = std::move(replayer.marks);
    outcome.marks.resize(static_cast<size_t>(setCount), SetMark::None);
  } catch (const Failure&) {
    InstallSetList(before);
    setHistory = historyBefore;
    throw;
  }
  setHistory = steps;
  // These numbers pointed into the replaced list or were moved by the steps, so they are set anew
  // before SetsChanged runs.
  lastSetDisplayed = chosenSearchSet = chosenOutputSet = 0;
  lastSetCreated = LastSetWithHits();
  SetsChanged();
  return outcome;
}

std::vector<std::string> ReplayLines(const SetList& saved, const SetList& now, const std::vector<SetMark>& marks,
                                     size_t width) {
  // A number past the end of a list gives "none"; a negative size is the trace DeleteSet leaves of
  // a deleted set.
  auto size = [](const SetList& list, int k) -> std::string {
    if (k > list.setCount()) return "none";
    int n = list.sizes[static_cast<size_t>(k - 1)];
    return n < 0 ? "deleted" : std::to_string(n);
  };
  std::vector<std::string> lines;
  const int count = std::max(saved.setCount(), now.setCount());
  for (int k = 1; k <= count; ++k) {
    const auto i = static_cast<size_t>(k - 1);
    // The lists can differ in length, so the saved name is used where there is one and the present
    // name beyond that.
    std::string name = k <= saved.setCount() ? saved.names[i] : now.names[i];
    std::string mark;
    if (i < marks.size()) mark = marks[i] == SetMark::NotRun ? kNotRunMark : marks[i] == SetMark::CutShort ? kCutShortMark : "";
    std::string lead = "SET " + std::to_string(k) + "  ";
    std::string tail = "   " + size(saved, k) + " -> " + size(now, k) + mark;
    // Only the name is shortened. At width 40, "SET 4  " takes 7 and "   812 -> 797" takes 13,
    // which leaves 20 for it. The comparison comes first because the unsigned subtraction would
    // wrap round to a huge room.
    const size_t room = width > lead.size() + tail.size() ? width - lead.size() - tail.size() : 0;
    if (name.size() > room) name.resize(room);
    lines.push_back(lead + name + tail);
  }
  return lines;
}

}  // namespace seeker
