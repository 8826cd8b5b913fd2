// The range search: a sorted value file per range field with a parallel
// record-number file, the two binary searches for the stretch of values
// between the bounds, and the set made from that stretch.
#pragma once

#include <string>
#include <vector>

#include "search/searchstore.h"

namespace seeker {

struct RangeFiles {
  std::string valueFile;   // N stored singles, ascending
  std::string recordFile;  // N 16-bit record numbers in the same order
  int width = 6;           // characters of the bound entry
};

// The entry width of a field: 6, 9, 4, 5 for fields 6, 9, 15, 16; 6 otherwise.
int RangeEntryWidth(int field);
// The files of a range field (empty names for a field without range files).
RangeFiles RangeFilesOf(int field);

// The sorted values of a value file, read in pieces of at most 32000 bytes.
class RangeValues {
 public:
  RangeValues(const std::string& fileName, long count);
  long count() const { return count_; }
  // Entry i (from 1).
  double At(long i) const;

 private:
  std::vector<uint8_t> bytes_;
  long count_;
};

struct RangeStretch {
  bool any = false;
  long first = 0;  // positions from 1
  long last = 0;
};

// The positions of the first and the last value inside the bounds.
RangeStretch FindRangeStretch(const RangeValues& values, double lower, double upper);

// Stretches longer than this are ordered through a bitmap of record numbers
// (linear time); shorter ones are sorted.
inline constexpr size_t kRangeBitmapThreshold = 256;

// Puts the record numbers of a stretch in ascending order, repeats kept.
void OrderStretch(std::vector<Record>& records);

struct RangeOutcome {
  int set = 0;
  std::string name;
  bool cutShort = false;
};

// Makes the set of a range search from the typed bounds (an empty upper
// text means no upper bound): the stretch, its record numbers in order, the
// search set intersection, the name, written to the set name file.
RangeOutcome RunRangeSearch(const RangeFiles& files, long records, const std::string& fieldName,
                            const std::string& lowerText, const std::string& upperText);

inline constexpr std::string_view kRangeCancelled = " Cancelled- Insufficient Memory";

}  // namespace seeker
