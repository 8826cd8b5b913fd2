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
  std::vector<std::pair<long, Record>> sorted;
  for (size_t i = 0; i < values.size(); ++i) sorted.push_back({values[i], static_cast<Record>(i + 1)});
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

Records Between(const std::vector<long>& values, long lo, long hi) {
  Records out;
  for (size_t i = 0; i < values.size(); ++i)
    if (values[i] >= lo && values[i] <= hi) out.push_back(static_cast<Record>(i + 1));
  return out;
}

struct RangeCase {
  const char* lower;
  const char* upper;
  const char* name;
  long lo, hi;
};

TEST(RangeSearch, StretchesAndNames) {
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
  for (long r = 1; r <= 65535; ++r) values.push_back((r * 7919) % 100000);
  RangeFiles files = WriteRangeFiles(values);
  testing::FreshStore();
  RunRangeSearch(files, 65535, "ZIP", "99000", "");
  EXPECT_EQ(SetRecords(1), Between(values, 99000, 999999));
  EXPECT_GT(SetSizeOf(1), 0);
}

TEST(RangeSearch, SearchSetAndAFullHitList) {
  const std::vector<long> values = {5, 10, 15, 20, 25};
  RangeFiles files = WriteRangeFiles(values);
  testing::FreshStore();
  testing::AddStoredSet({2, 3, 5});
  searchSetNumber = 1;
  RunRangeSearch(files, 5, "SIZE", "10", "20");
  EXPECT_EQ(SetRecords(2), (Records{2, 3}));
  EXPECT_EQ(SetNameOf(2), "SIZE: 10-20 (in #1)");

  testing::FreshStore();
  testing::AddStoredSet(Records(31998, 1));
  RunRangeSearch(files, 5, "SIZE", "0", "");
  EXPECT_EQ(SetSizeOf(2), 2);
  EXPECT_EQ(SetNameOf(2), "*SIZE: 0+");

  testing::FreshStore();
  Records many;
  for (int r = 1; r <= 31998; ++r) many.push_back(static_cast<Record>(r));
  testing::AddStoredSet(many);
  searchSetNumber = 1;
  RunRangeSearch(files, 5, "SIZE", "0", "");
  EXPECT_EQ(SetSizeOf(2), 0);
  EXPECT_EQ(SetNameOf(2), "SIZE: 0+ Cancelled- Insufficient Memory");
}

}  // namespace
}  // namespace seeker
