// Counting a set by a field, the bands of range fields, and the sets of the
// count's rows.
#include "sets/setcount.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

#include "database/dictionary.h"
#include "frame/globals.h"
#include "frame/mainscreen.h"
#include "options/settings.h"
#include "platform/failure.h"
#include "platform/filescope.h"
#include "search/postings.h"
#include "search/rangesearch.h"
#include "search/searchrun.h"
#include "search/searchstore.h"
#include "sets/history.h"
#include "sets/hitstore.h"

namespace seeker {
namespace {

// One slot for each value a two-byte record number can take, so tables of this size are indexed by
// a record number without a range check.
constexpr size_t kRecordSlots = 65536;

// Both list types are counted through posting lists. Range fields go another way, through their
// value and record-number files.
bool IsValueList(int field) {
  const int type = EntryTypeOf(field);
  return type == kEntryValueList || type == kEntryCodedList;
}

// One flag per record number: the records of a set.
std::vector<uint8_t> MembersOf(const std::vector<Record>& records) {
  // The flags replace a search of the set: whether a record belongs to it is a single lookup,
  // however long the posting lists are.
  std::vector<uint8_t> in(kRecordSlots, 0);
  for (Record r : records) in[r] = 1;
  return in;
}

// The distinct records of the set that hold each value, from the value's
// posting list; a record under two values marks the count as several.
void CountValues(SetCount& out, const std::vector<uint8_t>& in) {
  // A value's list runs from its own table entry up to the entry of the next value, so one pass
  // over the table with a carried start is enough. Counts are taken per value, while records with
  // some value are tallied once across all values, because the no-value count is the set size less
  // that tally.
  PostingsSection section = PostingsSection::OfField(out.field);
  section.Header();
  // Holds the number of the last value that counted the record, not a plain flag, so nothing has
  // to be cleared between values. Value numbers start at 1, which leaves 0 free for "not yet
  // counted".
  std::vector<uint16_t> lastValue(kRecordSlots, 0);
  std::vector<uint8_t> held(kRecordSlots, 0);
  std::vector<Record> chunk(kPostingChunkBytes / 2);
  long withValue = 0;
  const int values = ValueCount(out.field);
  long next = section.TableValue(1);
  for (int v = 1; v <= values; ++v) {
    const long first = next;
    next = section.TableValue(v + 1);
    // Table entries count two-byte records, hence the doubling to bytes: entries 10 and 14 give 8
    // bytes, four records. A table that runs backwards gives an empty list instead of a negative
    // length.
    const long total = 2 * std::max(0L, next - first);
    long count = 0;
    for (long done = 0; done < total;) {
      const auto n = static_cast<size_t>(std::min<long>(total - done, kPostingChunkBytes));
      const size_t got = section.ReadPostings(first, done, chunk.data(), n);
      for (size_t i = 0; i < got / 2; ++i) {
        const Record r = chunk[i];
        // A stored list may repeat a record: it counts once.
        if (!in[r] || lastValue[r] == static_cast<uint16_t>(v)) continue;
        lastValue[r] = static_cast<uint16_t>(v);
        ++count;
        // A record under values 2 and 5 adds to both rows but raises withValue once. The rows may
        // therefore add up to more than the set, while the no-value count stays right.
        if (held[r]) out.several = true;
        else {
          held[r] = 1;
          ++withValue;
        }
      }
      // Advances by the bytes asked for, not the bytes received, so the loop ends even when a read
      // comes back short.
      done += static_cast<long>(n);
    }
    if (count > 0) out.rows.push_back({ValueText(out.field, v), count, v, "", "", false});
  }
  out.noValue.count = out.setSize - withValue;
}

// The value of each record of the set, from the range files; 0 is no value.
std::vector<long> RangeValuesOfSet(int field, const std::vector<uint8_t>& in) {
  // The two files run in parallel: position i of the value file belongs to the record number at
  // position i of the record file. The result follows that file order, not the order of the set.
  const RangeFiles files = RangeFilesOf(field);
  const long n = RecordCount();
  RangeValues values(files.valueFile, n);
  std::vector<Record> records(static_cast<size_t>(std::max(0L, n)));
  const size_t wanted = 2 * records.size();
  if (ReadBlock(files.recordFile, 0, records.data(), wanted) < wanted) RaiseAt(kErrShortDatabaseFile, kLocRangeFiles);
  std::vector<long> out;
  for (long i = 1; i <= n; ++i)
    if (in[records[static_cast<size_t>(i - 1)]]) out.push_back(static_cast<long>(values.At(i)));
  return out;
}

// Values are split first: those above 0 choose and fill the bands, and the rest make up the
// no-value count. Even-width and stepped bands depend on the values present, so the same field can
// show different bands for different sets.
void CountBands(SetCount& out, const std::vector<uint8_t>& in) {
  const std::vector<long> values = RangeValuesOfSet(out.field, in);
  std::vector<long> present;
  for (long v : values)
    if (v > 0) present.push_back(v);
  const std::vector<Band> bands =
      BandsFor(BandRuleOf(FieldName(out.field)), present, RangeEntryWidth(out.field));
  std::vector<long> counts(bands.size(), 0);
  for (long v : present) {
    // The band whose lower bound is the last one not above the value.
    auto at = std::upper_bound(bands.begin(), bands.end(), v, [](long x, const Band& b) { return x < b.lower; });
    if (at == bands.begin()) continue;
    // upper_bound stops at the first band starting above the value, so its predecessor is the
    // candidate. With employee edges 1, 5, 10, 20, a value of 12 stops at 20 and steps back to
    // 10-19.
    --at;
    if (v <= at->upper) ++counts[static_cast<size_t>(at - bands.begin())];
  }
  for (size_t i = 0; i < bands.size(); ++i) {
    if (counts[i] == 0) continue;
    const Band& b = bands[i];
    // The value number stays 0 because a band is found again by its bounds. An open band passes an
    // empty upper bound rather than its row of nines.
    out.rows.push_back({b.text, counts[i], 0, std::to_string(b.lower), b.andMore ? "" : std::to_string(b.upper), false});
  }
  out.noValue.count = static_cast<long>(values.size() - present.size());
  // Bounds of 0 to 0 let MakeRowSet turn this row into a set with the same range search as any
  // band.
  out.noValue.lower = out.noValue.upper = "0";
}

// A comma goes before a digit when the digits left, itself included, are a multiple of three:
// 12500 gets one before the third digit, giving 12,500. Written for numbers that are not negative.
std::string WithCommas(long n) {
  const std::string digits = std::to_string(n);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  return out;
}

// The largest number that fits the entry width: a width of 4 gives 9999.
long AllNines(int width) {
  long v = 0;
  for (int i = 0; i < width; ++i) v = v * 10 + 9;
  return v;
}

// Bands from fixed lower edges, the last one open upwards.
std::vector<Band> FixedBands(const std::vector<long>& edges, bool commas, int width) {
  std::vector<Band> bands;
  auto text = [commas](long n) { return commas ? WithCommas(n) : std::to_string(n); };
  for (size_t i = 0; i < edges.size(); ++i) {
    Band b;
    b.lower = edges[i];
    if (i + 1 < edges.size()) {
      b.upper = edges[i + 1] - 1;
      b.text = text(b.lower) + "-" + text(b.upper);
    } else {
      b.upper = AllNines(width);
      b.andMore = true;
      b.text = text(b.lower) + " and more";
    }
    bands.push_back(b);
  }
  return bands;
}

// Bands of a fixed width starting at multiples of it, one for each stretch
// that holds a value; a band never starts below 1.
std::vector<Band> SteppedBands(const std::vector<long>& values, long step, int digits) {
  std::vector<long> starts;
  // Integer division drops the remainder: 1987 with step 10 starts at 1980, and 2139 with step 100
  // starts at 2100, shown with five digits as 02100-02199.
  for (long v : values) starts.push_back(v / step * step);
  std::sort(starts.begin(), starts.end());
  starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
  std::vector<Band> bands;
  auto text = [digits](long n) {
    const std::string t = std::to_string(n);
    std::string padded(static_cast<size_t>(std::max(0, digits - static_cast<int>(t.size()))), '0');
    padded.append(t);
    return padded;
  };
  for (long s : starts) {
    Band b;
    // The stretch starting at 0 is shown from 1, since 0 means no value. The upper bound still
    // comes from the unclipped start, so with step 10 this band is 1 to 9.
    b.lower = std::max(1L, s);
    b.upper = s + step - 1;
    b.text = text(b.lower) + "-" + text(b.upper);
    bands.push_back(b);
  }
  return bands;
}

// Ten bands of a round width (1, 2 or 5 times a power of ten) from a round
// start, the smallest width whose ten bands reach the highest value.
std::vector<Band> EvenBands(const std::vector<long>& values) {
  if (values.empty()) return {};
  const auto [lowest, highest] = std::minmax_element(values.begin(), values.end());
  long step = 1;
  for (long power = 1;; power *= 10) {
    bool found = false;
    for (long m : {1L, 2L, 5L}) {
      step = m * power;
      // The start is rounded down anew for each width, as it moves with the step. Values from 37
      // to 412 fail at 20, where the bands run from 20 to 219, and fit at 50, where they run from
      // 0 to 499.
      if (*lowest / step * step + 10 * step > *highest) {
        found = true;
        break;
      }
    }
    if (found) break;
  }
  const long start = *lowest / step * step;
  std::vector<Band> bands;
  for (int k = 0; k < 10; ++k) {
    Band b;
    b.lower = std::max(1L, start + k * step);
    b.upper = start + (k + 1) * step - 1;
    b.text = std::to_string(b.lower) + "-" + std::to_string(b.upper);
    bands.push_back(b);
  }
  return bands;
}

}  // namespace

// The bounds check comes first because the later calls look the field up by number. A value list
// without values and a range field without a value file are both refused.
bool CountableField(int field) {
  if (field < 1 || field > dictionary.fieldCount()) return false;
  if (IsValueList(field)) return ValueCount(field) > 0;
  return EntryTypeOf(field) == kEntryRange && !RangeFilesOf(field).valueFile.empty();
}

std::vector<int> CountableFields() {
  std::vector<int> fields;
  for (int f = 1; f <= dictionary.fieldCount(); ++f)
    if (CountableField(f)) fields.push_back(f);
  return fields;
}

SetCount CountSet(int set, int field) {
  FileScope scope;  // each database file through one handle
  SetCount out;
  out.set = set;
  out.field = field;
  out.range = EntryTypeOf(field) == kEntryRange;
  const std::vector<Record> records = SetRecords(set);
  // The size must be set before counting, because CountValues subtracts from it to get the
  // no-value row.
  out.setSize = static_cast<long>(records.size());
  out.noValue.text = std::string(kNoValueText);
  out.noValue.noValue = true;
  const std::vector<uint8_t> in = MembersOf(records);
  if (out.range) CountBands(out, in);
  else CountValues(out, in);
  return out;
}

// Works on a copy, so the count keeps its own order and can be shown either way again. The stable
// sort is what keeps ties in value order, and the no-value row is added after sorting so that its
// count cannot move it.
std::vector<CountRow> OrderedRows(const SetCount& count, bool byCount) {
  std::vector<CountRow> rows = count.rows;
  if (byCount)
    std::stable_sort(rows.begin(), rows.end(), [](const CountRow& a, const CountRow& b) { return a.count > b.count; });
  rows.push_back(count.noValue);
  return rows;
}

std::string ShareText(long count, long total) {
  if (total <= 0) return "0.0";
  // Works in tenths of a per cent, with half the divisor added so that halves round up: 1 of 16 is
  // 6.25 per cent, (2000 + 16) / 32 gives 63, shown as 6.3.
  const long tenths = (count * 2000 + total) / (2 * total);
  std::string text = std::to_string(tenths / 10);
  text.push_back('.');
  text.push_back(static_cast<char>('0' + tenths % 10));
  return text;
}

std::string BarText(long count, long largest, int width) {
  if (largest <= 0 || count <= 0 || width <= 0) return {};
  // Counts half columns, rounded to the nearest: 1 of a largest 3 over 10 columns gives (40 + 3) /
  // 6 = 7, three full blocks and a half. A very small count can round to an empty bar.
  const long halves = (4L * width * count + largest) / (2 * largest);
  std::string bar(static_cast<size_t>(halves / 2), static_cast<char>(219));
  if (halves % 2 != 0) bar += static_cast<char>(221);
  return bar;
}

// The tests are case-sensitive and the first match wins, so a name holding both EMPLOYEE and SALES
// gets the employee bands.
BandRule BandRuleOf(std::string_view name) {
  auto has = [name](std::string_view word) { return name.find(word) != std::string_view::npos; };
  if (has("EMPLOYEE")) return BandRule::Employees;
  if (has("SALES")) return BandRule::Sales;
  if (has("YEAR")) return BandRule::Years;
  if (has("ZIP")) return BandRule::ZipCodes;
  return BandRule::EvenWidth;
}

std::vector<Band> BandsFor(BandRule rule, const std::vector<long>& values, int width) {
  switch (rule) {
    case BandRule::Employees: return FixedBands({1, 5, 10, 20, 50, 100, 250, 500, 1000}, false, width);
    case BandRule::Sales: return FixedBands({1, 500, 1000, 2500, 5000, 10000, 50000}, true, width);
    case BandRule::Years: return SteppedBands(values, 10, 4);
    case BandRule::ZipCodes: return SteppedBands(values, 100, 5);
    case BandRule::EvenWidth: return EvenBands(values);
  }
  return {};
}

int MakeNoValueSet(int field) {
  FileScope scope;
  RunRollBack rollBack;
  std::vector<Record> base;
  // A search set number of 0 means no restriction, so the base is then the whole database.
  if (searchSetNumber > 0) base = SetRecords(searchSetNumber);
  else
    for (long r = 1; r <= RecordCount(); ++r) base.push_back(static_cast<Record>(r));
  std::vector<uint8_t> in = MembersOf(base);
  // Every record holding a value is struck from the base.
  PostingsSection section = PostingsSection::OfField(field);
  section.Header();
  std::vector<Record> chunk(kPostingChunkBytes / 2);
  // The lists of all values lie one after another, so a single stretch from the first value's
  // start to the last value's end covers them without a loop over values. A record met twice is
  // simply cleared again.
  const long first = section.TableValue(1), end = section.TableValue(ValueCount(field) + 1);
  const long total = 2 * std::max(0L, end - first);
  for (long done = 0; done < total;) {
    const auto n = static_cast<size_t>(std::min<long>(total - done, kPostingChunkBytes));
    const size_t got = section.ReadPostings(first, done, chunk.data(), n);
    for (size_t i = 0; i < got / 2; ++i) in[chunk[i]] = 0;
    done += static_cast<long>(n);
  }
  std::vector<Record> none;
  for (Record r : base)
    if (in[r]) none.push_back(r);
  std::string name = SearchSetName(FieldName(field) + ": " + std::string(kNoValueText));
  const int room = FreeRoom();
  // No more records are written than the hit list has room for. With room for 500, a result of
  // exactly 500 is stored whole but is still marked as cut short.
  int written = static_cast<int>(std::min<size_t>(none.size(), static_cast<size_t>(room)));
  // A result that fills the hit list counts as cut short.
  cutShort = !none.empty() && static_cast<int>(none.size()) >= room;
  if (cutShort) name = "*" + name;
  // The hits go in just past the used part before the set is appended, and both steps take the
  // number written, which may be less than the number found.
  PutHits(hitsUsed + 1, none.data(), written);
  const int k = AppendSearchSet(written);
  NameSet(k, name);
  WriteSearchSetName(k);
  return k;
}

int MakeRowSet(const SetCount& count, const CountRow& row) {
  // Kept for two uses: the history entry, and the test at the end whether a set was added at all.
  const int countBefore = setCount;
  const std::string fieldName = FieldName(count.field);
  // The search runs with the counted set as its search set; the search set
  // of the settings is back in force afterwards.
  searchSetNumber = count.set;
  const GroupMode modeBefore = groupMode;
  // Range is tested before the no-value flag on purpose: a range field's no-value row carries
  // bounds of 0 and runs as a range search, while MakeNoValueSet reads posting lists.
  if (count.range) {
    RunRangeSearch(RangeFilesOf(count.field), RecordCount(), fieldName, row.lower, row.upper);
    RecordSearch(StepKind::Range, {fieldName, row.lower, row.upper}, countBefore, count.set, 0);
  } else if (row.noValue) {
    MakeNoValueSet(count.field);
    RecordSearch(StepKind::NoValue, {fieldName}, countBefore, count.set, 0);
  } else {
    SearchRequest request;
    request.field = count.field;
    request.fieldName = fieldName;
    request.items = {{row.value, row.text, 0}};
    RunSearch(request);
    RecordSearch(StepKind::Values, {fieldName, row.text}, countBefore, count.set, static_cast<int>(modeBefore));
  }
  lastSetCreated = HighestSetWithHits();
  UpdateSetNumbers();
  setListPage = SetPageOf(setCount);
  // Returns 0 when the search added no set, so a caller must not take the result for a set number
  // unchecked.
  return setCount > countBefore ? setCount : 0;
}

}  // namespace seeker
