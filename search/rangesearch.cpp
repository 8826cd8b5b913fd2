// The range search over a field's sorted value file.
#include "search/rangesearch.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

#include "database/dictionary.h"
#include "database/filelayouts.h"
#include "frame/globals.h"
#include "options/settings.h"
#include "platform/failure.h"
#include "platform/filescope.h"
#include "platform/keys.h"
#include "search/postings.h"
#include "sets/hitstore.h"

namespace seeker {
namespace {

constexpr size_t kPieceBytes = 32000;

struct RangeFieldFiles {
  int field, valueFile, recordFile, width;
};
constexpr RangeFieldFiles kRangeFields[] = {
    {6, 15, 19, 6}, {9, 16, 20, 9}, {15, 17, 21, 4}, {16, 18, 22, 5}};

// Puts a large stretch in ascending order in linear time: one bit per
// possible record number, set while the stretch is read and expanded in
// order afterwards. A record already marked is kept aside, so that repeats
// come out as often as they were stored, next to their first copy; the
// result equals that of sorting the stretch.
void OrderThroughBitmap(std::vector<Record>& records) {
  static std::array<uint64_t, 65536 / 64> bits;
  bits.fill(0);
  std::vector<Record> repeats;
  for (Record r : records) {
    uint64_t& word = bits[r >> 6];
    const uint64_t bit = uint64_t{1} << (r & 63);
    if (word & bit) repeats.push_back(r);
    word |= bit;
  }
  std::sort(repeats.begin(), repeats.end());
  size_t out = 0, next = 0;
  for (size_t w = 0; w < bits.size(); ++w)
    for (uint64_t word = bits[w]; word != 0; word &= word - 1) {
      const auto r = static_cast<Record>(w * 64 + static_cast<size_t>(std::countr_zero(word)));
      records[out++] = r;
      for (; next < repeats.size() && repeats[next] == r; ++next) records[out++] = r;
    }
}

double TypedNumber(const std::string& digits) {
  double v = 0;
  for (char c : digits)
    if (c >= '0' && c <= '9') v = v * 10 + (c - '0');
  return v;
}

}  // namespace

int RangeEntryWidth(int field) {
  for (const auto& f : kRangeFields)
    if (f.field == field) return f.width;
  return 6;
}

RangeFiles RangeFilesOf(int field) {
  RangeFiles files;
  files.width = RangeEntryWidth(field);
  for (const auto& f : kRangeFields)
    if (f.field == field && f.recordFile <= dictionary.fileCount()) {
      files.valueFile = DatabaseFileName(f.valueFile);
      files.recordFile = DatabaseFileName(f.recordFile);
    }
  return files;
}

RangeValues::RangeValues(const std::string& fileName, long count)
    : bytes_(4 * static_cast<size_t>(std::max(0L, count)), 0), count_(std::max(0L, count)) {
  for (size_t at = 0; at < bytes_.size(); at += kPieceBytes) {
    size_t n = std::min(kPieceBytes, bytes_.size() - at);
    // N values, one for each record: a file that ends before them is damaged.
    if (ReadBlock(fileName, at, bytes_.data() + at, n) < n) RaiseAt(kErrShortDatabaseFile, kLocRangeFiles);
  }
}

double RangeValues::At(long i) const { return format::DecodeSingle(bytes_.data() + 4 * (i - 1)); }

RangeStretch FindRangeStretch(const RangeValues& v, double lower, double upper) {
  RangeStretch s;
  long n = v.count();
  if (n < 1 || lower > v.At(n)) return s;
  bool lastFound = false, firstFound = false;
  if (v.At(n) <= upper) {
    upper = v.At(n);
    s.last = n;
    lastFound = true;
  }
  if (v.At(1) >= lower) {
    lower = v.At(1);
    s.first = 1;
    firstFound = true;
  }
  if (v.At(1) > upper) return s;
  if (!firstFound) {
    long lo = 1, hi = n, mid = hi / 2;
    for (;;) {
      if (v.At(mid) < lower) lo = mid; else hi = mid;
      if (hi - lo == 1) break;
      mid = lo + (hi - lo) / 2;
    }
    if (v.At(hi) > upper) return s;
    s.first = hi;
  }
  if (!lastFound) {
    long lo = 1, hi = n, mid = hi / 2;
    for (;;) {
      if (v.At(mid) > upper) hi = mid; else lo = mid;
      if (hi - lo == 1) break;
      mid = lo + (hi - lo) / 2;
    }
    s.last = hi - 1;
  }
  s.any = s.first <= s.last;
  return s;
}

void OrderStretch(std::vector<Record>& records) {
  if (records.size() > kRangeBitmapThreshold)
    OrderThroughBitmap(records);
  else
    std::sort(records.begin(), records.end());
}

RangeOutcome RunRangeSearch(const RangeFiles& files, long records, const std::string& fieldName,
                            const std::string& lowerText, const std::string& upperText) {
  FileScope scope;  // the run reads each database file through one handle
  RunRollBack rollBack;
  RangeOutcome out;
  double lower = TypedNumber(lowerText);
  double upper = 0;
  std::string rangeText;
  if (upperText.empty()) {
    upper = TypedNumber(std::string(static_cast<size_t>(files.width), '9'));
    rangeText = lowerText + "+";
  } else {
    upper = TypedNumber(upperText);
    rangeText = lowerText + "-" + upperText;
  }
  if (lower > upper) std::swap(lower, upper);
  out.name = fieldName + ": " + rangeText;

  // The stretch of a large database may hold more records than a work
  // buffer, so it is ordered and limited to the search set in ordinary
  // memory; the results are those of SortRecords and the And merge.
  std::vector<Record> found;
  RangeValues values(files.valueFile, records);
  RangeStretch stretch = FindRangeStretch(values, lower, upper);
  if (stretch.any) {
    found.assign(static_cast<size_t>(stretch.last - stretch.first + 1), 0);
    const size_t wanted = 2 * found.size();
    if (ReadBlock(files.recordFile, 2 * static_cast<uint64_t>(stretch.first - 1), found.data(), wanted) < wanted)
      RaiseAt(kErrShortDatabaseFile, kLocRangeFiles);
    OrderStretch(found);
  }

  int room = FreeRoom();
  int written = 0;
  if (searchSetNumber <= 0) {
    written = static_cast<int>(std::min<size_t>(found.size(), static_cast<size_t>(room)));
    // A result that fills the hit list counts as cut short.
    if (!found.empty() && static_cast<int>(found.size()) >= room) {
      out.cutShort = true;
      out.name = "*" + out.name;
    }
    PutHits(hitsUsed + 1, found.data(), written);
  } else {
    std::vector<Record> searchSet = SetRecords(searchSetNumber);
    std::vector<Record> both(static_cast<size_t>(room));
    bool full = false;
    written = IntersectSorted(found.data(), static_cast<int>(found.size()), searchSet.data(),
                              static_cast<int>(searchSet.size()), both.data(), room, full);
    if (full || (written > 0 && written >= room)) {
      written = 0;
      out.cutShort = true;
      out.name += std::string(kRangeCancelled);
    } else {
      out.name += " (in #" + std::to_string(searchSetNumber) + ")";
      PutHits(hitsUsed + 1, both.data(), written);
    }
  }
  cutShort = out.cutShort;
  out.set = AppendSearchSet(written);
  NameSet(out.set, out.name);
  WriteSearchSetName(out.set);
  return out;
}

}  // namespace seeker
