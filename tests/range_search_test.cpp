// The two binary searches of the range search over a sorted value file, and
// the sets made from the stretch.
#include <gtest/gtest.h>

#include "search/rangesearch.h"
#include "search_fixture.h"

namespace seeker {
namespace {

using testing::Records;

// A value file and a record-number file: record r has value values[r - 1].
RangeFiles WriteRangeFiles(const std::vector<long>& values) {
  // Record numbers count from 1 and the vector from 0, so the value at index 0 belongs to record
  // 1.
  std::vector<std::pair<long, Record>> sorted;
  for (size_t i = 0; i < values.size(); ++i) sorted.push_back({values[i], static_cast<Record>(i + 1)});
  // A stable sort keeps records of equal value in ascending order.
  std::stable_sort(sorted.begin(), sorted.end(), [](auto& a, auto& b) { return a.first < b.first; });
  std::string v, r;
  for (auto& [value, record] : sorted) {
    v += format::EncodeSingleText(static_cast<double>(value));
    r += testing::Word(record);
  }
  auto dir = testing::ScratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
  testing::WriteBytes(dir / "VALUES", v);
  testing::WriteBytes(dir / "RECORDS", r);
  return RangeFiles{testing::DosName("VALUES"), testing::DosName("RECORDS"), 6};
}

// Works out the expected set without sorting or searching: one pass with both bounds included, so
// the records come out in ascending order.
Records Between(const std::vector<long>& values, long lo, long hi) {
  Records out;
  for (size_t i = 0; i < values.size(); ++i)
    if (values[i] >= lo && values[i] <= hi) out.push_back(static_cast<Record>(i + 1));
  return out;
}

// lower and upper are the texts handed to the search, lo and hi the matching numbers for Between,
// smaller first. An empty upper means no upper limit; 999999 stands for it, as no value here comes
// near it.
struct RangeCase {
  const char* lower;
  const char* upper;
  const char* name;
  long lo, hi;
};

TEST(RangeSearch, StretchesAndNames) {
  // 100 to 500 has repeated values at both ends and gives records 1, 2, 3, 4, 7 and 10. 101 to 249
  // falls in a gap, 0 to 39 lies before the first value and 2000 after the last. Bounds given as
  // 500 and 100 find the same records but keep their order in the name.
  const std::vector<long> values = {500, 100, 250, 100, 900, 40, 500, 77, 1000, 100};
  RangeFiles files = WriteRangeFiles(values);
  const std::vector<RangeCase> cases = {
      {"100", "", "100+", 100, 999999},       {"500", "100", "500-100", 100, 500},
      {"100", "500", "100-500", 100, 500},    {"100", "100", "100-100", 100, 100},
      {"2000", "", "2000+", 2000, 999999},    {"101", "249", "101-249", 101, 249},
      {"0", "39", "0-39", 0, 39},             {"1000", "1000", "1000-1000", 1000, 1000},
      {"40", "40", "40-40", 40, 40},          {"0", "", "0+", 0, 999999},
  };
  for (const auto& c : cases) {
    testing::FreshStore();
    RangeOutcome out = RunRangeSearch(files, static_cast<long>(values.size()), "EMPLOYEES", c.lower, c.upper);
    ASSERT_EQ(setCount, 1) << c.name;  // an empty result is still a set
    EXPECT_EQ(SetNameOf(1), std::string("EMPLOYEES: ") + c.name);
    EXPECT_EQ(SetRecords(1), Between(values, c.lo, c.hi)) << c.name;
    EXPECT_FALSE(out.cutShort);
  }
}

TEST(RangeSearch, ALargeValueFileIsReadInPieces) {
  std::vector<long> values;
  // 7919 shares no factor with 100000, so all 65535 values differ.
  for (long r = 1; r <= 65535; ++r) values.push_back((r * 7919) % 100000);
  RangeFiles files = WriteRangeFiles(values);
  testing::FreshStore();
  RunRangeSearch(files, 65535, "ZIP", "99000", "");
  EXPECT_EQ(SetRecords(1), Between(values, 99000, 999999));
  // Without this the comparison above would also pass with both sides empty.
  EXPECT_GT(SetSizeOf(1), 0);
}

TEST(RangeSearch, SearchSetAndAFullHitList) {
  const std::vector<long> values = {5, 10, 15, 20, 25};
  RangeFiles files = WriteRangeFiles(values);
  testing::FreshStore();
  testing::AddStoredSet({2, 3, 5});
  searchSetNumber = 1;
  // Values 10 to 20 belong to records 2, 3 and 4. Set 1 lacks record 4, and its record 5 has the
  // value 25, so 2 and 3 remain.
  RunRangeSearch(files, 5, "SIZE", "10", "20");
  EXPECT_EQ(SetRecords(2), (Records{2, 3}));
  EXPECT_EQ(SetNameOf(2), "SIZE: 10-20 (in #1)");

  testing::FreshStore();
  // Leaves room for two records, so the five hits are cut to two and the name gets an asterisk.
  // The expected name has no "(in #1)", so this part relies on FreshStore to undo the
  // searchSetNumber set above.
  testing::AddStoredSet(Records(31998, 1));
  RunRangeSearch(files, 5, "SIZE", "0", "");
  EXPECT_EQ(SetSizeOf(2), 2);
  EXPECT_EQ(SetNameOf(2), "*SIZE: 0+");

  testing::FreshStore();
  Records many;
  for (int r = 1; r <= 31998; ++r) many.push_back(static_cast<Record>(r));
  testing::AddStoredSet(many);
  // The same five hits and the same room for two, but within a search set: nothing is kept, and
  // the name says so instead of carrying an asterisk.
  searchSetNumber = 1;
  RunRangeSearch(files, 5, "SIZE", "0", "");
  EXPECT_EQ(SetSizeOf(2), 0);
  EXPECT_EQ(SetNameOf(2), "SIZE: 0+ Cancelled- Insufficient Memory");
}

// Value files whose record-number file repeats some records (and leaves
// others out), with a record 0, over the whole 16-bit record range.
struct StoredEntry {
  long value;
  Record record;
};

// Takes the entries by value because it sorts them; the caller's list keeps its order for the
// direct count.
RangeFiles WriteRangeEntries(std::vector<StoredEntry> entries) {
  std::stable_sort(entries.begin(), entries.end(), [](auto& a, auto& b) { return a.value < b.value; });
  std::string v, r;
  for (const auto& e : entries) {
    v += format::EncodeSingleText(static_cast<double>(e.value));
    r += testing::Word(e.record);
  }
  auto dir = testing::ScratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
  testing::WriteBytes(dir / "VALUES", v);
  testing::WriteBytes(dir / "RECORDS", r);
  return RangeFiles{testing::DosName("VALUES"), testing::DosName("RECORDS"), 4};
}

struct OrderCase {
  const char* lower;
  const char* upper;
  long lo, hi;
  bool inSet;      // searched within the records divisible by 3
  bool fillRoom;   // a stored set first leaves exactly the room the result needs
};

TEST(RangeSearch, SmallAndLargeStretchesWithRepeatsMatchADirectCount) {
  std::vector<StoredEntry> entries;
  for (long i = 1; i <= 65535; ++i) {
    Record r = static_cast<Record>(i % 97 == 0 ? i - 1 : i);  // i - 1 stored twice
    if (i == 65535) r = 0;
    // The value comes from the record, not from i, so both copies of a repeat have the same value:
    // i = 96 and i = 97 both store record 96 with 760224 % 5000 = 224, and record 97 is left out.
    entries.push_back({(r * 7919L) % 5000, r});
  }
  RangeFiles files = WriteRangeEntries(entries);
  Records searchSet;
  for (int r = 3; r <= 65535; r += 3) searchSet.push_back(static_cast<Record>(r));
  // Without a search set repeats stay and record 0 counts; within one each record appears once and
  // record 0 drops out. A range holding 224 so gives record 96 twice or once.
  auto direct = [&](const OrderCase& c) {
    Records out;
    for (const auto& e : entries)
      if (e.value >= c.lo && e.value <= c.hi && (!c.inSet || (e.record > 0 && e.record % 3 == 0)))
        out.push_back(e.record);
    std::sort(out.begin(), out.end());
    if (c.inSet) out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
  };
  const std::vector<OrderCase> cases = {
      {"1234", "1236", 1234, 1236, false, false}, {"1000", "2000", 1000, 2000, false, false},
      {"0", "9", 0, 9, false, false},             {"0", "", 0, 9999, false, false},
      {"2000", "1000", 1000, 2000, false, true},  {"1234", "1236", 1234, 1236, true, false},
      {"1000", "2000", 1000, 2000, true, false},  {"0", "3000", 0, 3000, true, false},
  };
  // These make sure that the cases still reach both sides of the threshold, a repeat and a cut,
  // should the threshold or the data change.
  bool sawSmall = false, sawLarge = false, sawRepeat = false, sawCut = false;
  for (const auto& c : cases) {
    std::string label = std::string(c.lower) + "-" + c.upper + (c.inSet ? " in set" : "");
    Records expected = direct(c);
    testing::FreshStore();
    if (c.inSet) {
      testing::AddStoredSet(searchSet);
      searchSetNumber = 1;
    }
    // The free room is now exactly expected.size(). A result that just fills it counts as cut,
    // although no record is lost.
    if (c.fillRoom) testing::AddStoredSet(Records(static_cast<size_t>(FreeRoom()) - expected.size(), 1));
    RangeOutcome out = RunRangeSearch(files, static_cast<long>(entries.size()), "YEAR", c.lower, c.upper);
    // Measured after the run, so the new set's own size is added back to get the room it had
    // before.
    size_t room = static_cast<size_t>(FreeRoom()) + static_cast<size_t>(SetSizeOf(out.set));
    // A result that fills the room is cut to it, or within a search set
    // left out altogether.
    bool cut = !expected.empty() && expected.size() >= room;
    if (cut) expected.resize(c.inSet ? 0 : room);
    EXPECT_EQ(SetRecords(out.set), expected) << label;
    EXPECT_EQ(out.cutShort, cut) << label;
    // Cutting the label at " in" removes the " in set" ending; a label without it is taken whole.
    std::string name = std::string("YEAR: ") + (*c.upper ? label.substr(0, label.find(" in")) : std::string(c.lower) + "+");
    if (c.inSet)
      name += cut ? std::string(kRangeCancelled) : " (in #1)";
    else if (cut)
      name = "*" + name;
    EXPECT_EQ(SetNameOf(out.set), name) << label;
    // The stretch is counted before the search set narrows it, with repeats included.
    size_t stretch = direct({c.lower, c.upper, c.lo, c.hi, false, false}).size();
    sawSmall |= stretch <= kRangeBitmapThreshold;
    sawLarge |= stretch > kRangeBitmapThreshold;
    sawRepeat |= std::adjacent_find(expected.begin(), expected.end()) != expected.end();
    sawCut |= cut;
  }
  EXPECT_TRUE(sawSmall && sawLarge && sawRepeat && sawCut);
}

}  // namespace
}  // namespace seeker
