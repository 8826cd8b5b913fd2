// Writing, reading and checking set list files.
#include "sets/setfile.h"

#include <algorithm>
#include <charconv>

#include "database/edition.h"
#include "frame/globals.h"
#include "platform/textinput.h"
#include "platform/textoutput.h"
#include "sets/setnames.h"

namespace seeker {
namespace {

// A name as written between the double quotes: a double quote becomes an
// apostrophe and line ends become blanks, so the name stays one item.
std::string QuotedName(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    // ParseName ends a quoted name at the next double quote, so one left inside would cut the name
    // short. A line end left in would push every later item down a line, because the reader takes
    // exactly one line per item.
    if (c == '"') c = '\'';
    if (c == '\r' || c == '\n') c = ' ';
    out += c;
  }
  out += '"';
  return out;
}

// The result is a view into the caller's text, so it holds only while that text lives unchanged.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// A line holding one whole number and blanks.
bool ParseNumber(std::string_view line, long& value) {
  line = Trim(line);
  if (line.empty()) return false;
  // from_chars takes no leading blanks, hence the trim above. Comparing `end` with the end of the
  // line refuses trailing text such as "7x", and a number too large for a long comes back as an
  // error in `ec`.
  auto [end, ec] = std::from_chars(line.data(), line.data() + line.size(), value);
  return ec == std::errc() && end == line.data() + line.size();
}

// A name item: the text between double quotes, or the line itself.
std::string ParseName(std::string_view line) {
  line = Trim(line);
  if (!line.empty() && line.front() == '"') {
    // Only blanks outside the quotes have been trimmed; those inside belong to the name. When the
    // closing quote is missing, the rest of the line is taken.
    line.remove_prefix(1);
    size_t close = line.find('"');
    if (close != std::string_view::npos) line = line.substr(0, close);
  }
  return std::string(line);
}

// The longest lines of a set list: a set name of at most 255 characters
// (the longest text one line item holds) between its double quotes, and the
// first line, "!@#", the base name and the set count. Numbers are shorter.
constexpr size_t kLongestName = 255;
constexpr size_t kNameLineLimit = kLongestName + 2;
constexpr size_t kNumberLineLimit = 32;
size_t HeaderLineLimit(std::string_view baseName) {
  return kSetListMagic.size() + baseName.size() + kNumberLineLimit;
}

// Reads the next line; a longer line than `limit` counts as a missing one.
bool NextLine(TextInput& in, std::string& line, size_t limit) {
  return in.ReadLine(line, limit) == TextInput::Line::Read;
}

// Reads the next line as a number.
bool NextNumber(TextInput& in, std::string& line, long& value) {
  return NextLine(in, line, kNumberLineLimit) && ParseNumber(line, value);
}

}  // namespace

std::string SetListNumber(int value) {
  std::string text(value >= 0 ? 1 : 0, ' ');
  text += std::to_string(value);
  text += ' ';
  return text;
}

SetList CurrentSetList() {
  SetList list;
  // Deleted sets are included with their negative sizes, so set k stays at index k - 1 and keeps
  // its number on loading.
  for (int k = 1; k <= setCount; ++k) {
    list.sizes.push_back(setTable.size(k));
    list.nextStarts.push_back(setTable.start(k + 1));
    list.names.push_back(ReadSetName(k));
  }
  for (int p = 1; p <= hitsUsed; ++p) list.records.push_back(HitAt(p));
  return list;
}

void InstallSetList(const SetList& list) {
  // Clearing puts start(1) back to 1, which the list does not carry. SetStoreExtent must come
  // before the loops, since they run to the setCount and hitsUsed it sets.
  setTable.Clear();
  SetStoreExtent(list.setCount(), list.used());
  for (int k = 1; k <= setCount; ++k) {
    setTable.SetSize(k, list.sizes[static_cast<size_t>(k - 1)]);
    setTable.SetStart(k + 1, list.nextStarts[static_cast<size_t>(k - 1)]);
    auto i = static_cast<size_t>(k - 1);
    WriteSetName(k, i < list.names.size() ? list.names[i] : std::string());
  }
  for (int p = 1; p <= hitsUsed; ++p) SetHitAt(p, list.records[static_cast<size_t>(p - 1)]);
  cutShort = hitsUsed >= hitCapacity;
}

SaveResult WriteSetListFile(std::string_view dosName, std::string_view baseName, const SetList& list,
                            const std::function<bool()>& cancelRequested,
                            const std::function<void(const std::string&)>& beforeCommit) {
  auto cancelled = [&] { return cancelRequested && cancelRequested(); };
  TextOutput file(dosName, TextOutput::Mode::Replace);
  file.ListWhenWritten();
  ContentHash hash;
  struct Lines {
    TextOutput& file;
    ContentHash& hash;
    void WriteLine(std::string_view text) {
      file.WriteLine(text);
      hash.Add(text);
      hash.Add("\r\n");
    }
  } out{file, hash};
  out.WriteLine(std::string(kSetListMagic) + std::string(baseName) + SetListNumber(list.setCount()));
  out.WriteLine(SetListNumber(list.used()));
  out.WriteLine(SetListNumber(kSaveCommandNumber));
  for (int k = 0; k < list.setCount(); ++k) {
    auto i = static_cast<size_t>(k);
    out.WriteLine(SetListNumber(list.sizes[i]));
    out.WriteLine(QuotedName(i < list.names.size() ? list.names[i] : std::string()));
    out.WriteLine(SetListNumber(list.nextStarts[i]));
    if (cancelled()) return SaveResult::Cancelled;  // the unfinished file goes with `file`
  }
  for (RecordNumber r : list.records) {
    out.WriteLine(SetListNumber(static_cast<int16_t>(r)));
    if (cancelled()) return SaveResult::Cancelled;
  }
  if (beforeCommit) {
    file.Flush();  // a disk full shows here, before anything takes its place
    beforeCommit(hash.Text());
  }
  file.Commit();
  return SaveResult::Saved;
}

LoadStatus ReadSetListFile(std::string_view dosName, std::string_view baseName, long recordCount,
                           SetList& list) {
  list = SetList();
  TextInput in(dosName);
  std::string line;

  // Line 1: "!@#", the base name, a blank and the set count.
  if (!NextLine(in, line, HeaderLineLimit(baseName))) return LoadStatus::NotASetList;
  std::string_view first = line;
  while (!first.empty() && first.front() == ' ') first.remove_prefix(1);
  std::string header = std::string(kSetListMagic) + std::string(baseName);
  if (first.substr(0, header.size()) != header) return LoadStatus::NotASetList;
  first.remove_prefix(header.size());
  // Another base name that merely begins with this one is another database.
  if (!first.empty() && first.front() != ' ') return LoadStatus::NotASetList;
  long sets = 0, used = 0, ignored = 0;
  if (!ParseNumber(first, sets) || sets < 0) return LoadStatus::Unreadable;
  if (sets > maxSets) return LoadStatus::TooManySets;
  if (!NextNumber(in, line, used) || used < 0) return LoadStatus::Unreadable;
  if (used > hitCapacity) return LoadStatus::TooManyHits;
  if (!NextNumber(in, line, ignored)) return LoadStatus::Unreadable;

  // The sets: size, name, start of the next set.
  bool startsAgree = true;
  long start = 1;
  for (long k = 1; k <= sets; ++k) {
    long size = 0, next = 0;
    if (!NextNumber(in, line, size)) return LoadStatus::Unreadable;
    if (!NextLine(in, line, kNameLineLimit)) return LoadStatus::Unreadable;
    std::string name = ParseName(line);
    if (!NextNumber(in, line, next)) return LoadStatus::Unreadable;
    // Starts that agree lie in 1 .. hitCapacity + 1; one outside disagrees
    // and is not counted with, so that no arithmetic meets a number as large
    // as a long holds.
    const bool nextInRange = next >= 1 && next <= static_cast<long>(hitCapacity) + 1;
    if (!nextInRange || size < -hitCapacity || size > hitCapacity || next - start != (size >= 0 ? size : 0))
      startsAgree = false;
    if (nextInRange) start = next;
    list.sizes.push_back(static_cast<int>(size));
    list.nextStarts.push_back(static_cast<int>(std::clamp<long>(next, -32768, 32767)));
    list.names.push_back(std::move(name));
  }
  if (!startsAgree || start - 1 != used) return LoadStatus::StartsDisagree;

  // The hits, as signed 16-bit values.
  bool inRange = true;
  for (long p = 1; p <= used; ++p) {
    long v = 0;
    if (!NextNumber(in, line, v) || v < -32768 || v > 32767) return LoadStatus::Unreadable;
    long record = v < 0 ? v + 65536 : v;
    if (record < 1 || record > recordCount) inRange = false;
    list.records.push_back(static_cast<RecordNumber>(record));
  }
  if (!inRange) return LoadStatus::RecordOutOfRange;

  // Every set ascending without repeats.
  size_t position = 0;
  for (int size : list.sizes) {
    if (size <= 0) continue;
    for (int i = 1; i < size; ++i)
      if (list.records[position + static_cast<size_t>(i)] <= list.records[position + static_cast<size_t>(i) - 1])
        return LoadStatus::NotAscending;
    position += static_cast<size_t>(size);
  }
  return LoadStatus::Loaded;
}

std::string_view LoadStatusText(LoadStatus status) {
  switch (status) {
    case LoadStatus::Loaded: return "is loaded.";
    case LoadStatus::NotASetList: return "is not a Set List saved by this program.";
    case LoadStatus::Unreadable: return "is damaged: a line is missing or unreadable.";
    case LoadStatus::TooManySets: return "is damaged: it holds more than 250 sets.";
    case LoadStatus::TooManyHits: return "is damaged: it holds more than 32000 hits.";
    case LoadStatus::StartsDisagree: return "is damaged: its set sizes do not add up.";
    case LoadStatus::RecordOutOfRange: return "is damaged: a record number is not in this database.";
    case LoadStatus::NotAscending: return "is damaged: a set is out of order.";
  }
  return "is damaged.";
}

}  // namespace seeker
