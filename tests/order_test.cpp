// Tests of the output order: the order question, the sort of a set through
// scratch key files (block reads, descending order, the limits, Escape, a
// short key file) and the reading of a set in output order.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "output/order.h"
#include "tests/setsmenu_fixture.h"

namespace seeker::testing {
namespace {

// The key files of orders 2 to 6 are files 3 to 7 of the list, so that a
// slip in the file number reads another order's keys.
constexpr int kFirstOrderFile = 3;

class OrderTest : public SetsMenuTest {
 public:
  void SetUp() override {
    SetsMenuTest::SetUp();
    dictionary.fileList = {"", "DIRDAT.001", "DIRDAT.002", "DIRDAT.KCO", "DIRDAT.KEM",
                           "DIRDAT.KSI", "DIRDAT.KCI", "DIRDAT.KCN"};
    dictionary.firstOrderFile = kFirstOrderFile;
    Work().workArea.fill(0);
    Use("");
  }

  static std::string KeyFileName(int order) {
    return dictionary.fileList[static_cast<size_t>(kFirstOrderFile + order - 2)];
  }

  // A key file of `count` keys: key(r) for record r from 1, low byte first.
  template <typename KeyOf>
  void WriteKeys(int order, int count, KeyOf key) {
    std::string bytes;
    bytes.reserve(2 * static_cast<size_t>(count));
    for (int r = 1; r <= count; ++r) {
      const uint16_t k = key(r);
      bytes += static_cast<char>(k & 0xFF);
      bytes += static_cast<char>(k >> 8);
    }
    WriteFile(dir_ / "c" / KeyFileName(order), bytes);
  }

  static uint16_t WorkWord(uint32_t offset) { return ReadFarWord({BufferId::WorkArea, offset}); }
  static std::vector<int> OrderList(int n) {
    std::vector<int> list;
    for (int j = 0; j < n; ++j) list.push_back(OrderListEntry(j));
    return list;
  }
  static std::vector<int> Blocks() {
    return {sortReadLog.blocks, sortReadLog.blocks + std::min(sortReadLog.reads, 8)};
  }
};

// ---- The order question ----

struct AskCase {
  const char* name;
  const char* verb;
  const char* keys;
  DialogAnswer answer;
};

void PrintTo(const AskCase& c, std::ostream* os) { *os << c.name; }

class OrderQuestion : public OrderTest, public ::testing::WithParamInterface<AskCase> {};

TEST_P(OrderQuestion, ListsTheSixOrdersBelowTheCentre) {
  const AskCase& c = GetParam();
  const std::string verb = c.verb;
  Use(std::string("<Dump asked>") + c.keys);
  const DialogAnswer answer = AskOrder(verb);
  EXPECT_EQ(answer.value, c.answer.value);
  EXPECT_EQ(answer.escaped, c.answer.escaped);
  EXPECT_EQ(answer.key, c.answer.key);

  // Six items, the widest verb + "by Number of Employees": the window is
  // centred across (its text from column HalfUp(78 - width) + 2) and its
  // frame starts on row 9, one row below the centre of a six-row box; a
  // blank title row, then the items on rows 11 to 16.
  const char* texts[] = {"Zip Code", "Company Alpha", "Number of Employees", "Primary SIC", "City", "County"};
  auto lines = [](const std::string& dump) {
    std::vector<std::string> out;
    std::istringstream in(dump);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  };
  const std::vector<std::string> rows = lines(Dumped("asked"));
  const std::vector<std::string> attrs = lines(ReadFile(dir_ / "asked.attr"));
  ASSERT_GE(rows.size(), 16u);
  ASSERT_GE(attrs.size(), 16u);
  const int width = static_cast<int>(verb.size()) + 22;
  const int column = (78 - width + 1) / 2 + 2;
  EXPECT_EQ(rows[9].find(verb), std::string::npos);
  for (int i = 0; i < 6; ++i) {
    const std::string item = verb + "by " + texts[i];
    EXPECT_EQ(Utf8Columns(rows[static_cast<size_t>(10 + i)], column, static_cast<int>(item.size())), item)
        << "row " << 11 + i;
  }
  // The highlight bar on the first item only.
  auto attrAt = [&](int row) { return attrs[static_cast<size_t>(row - 1)].substr(static_cast<size_t>(2 * (column - 1)), 2); };
  EXPECT_NE(attrAt(11), attrAt(12));
  EXPECT_EQ(attrAt(12), attrAt(16));
  // The screen behind comes back.
  EXPECT_FALSE(PageShows(verb + "by "));
}

INSTANTIATE_TEST_SUITE_P(
    Order, OrderQuestion,
    ::testing::Values(AskCase{"FirstItem", "Display ", "<Enter>", {1, false, 0}},
                      AskCase{"Employees", "Print ", "<Down><Down><Enter>", {3, false, 0}},
                      AskCase{"LastItem", "Export ", "<End><Enter>", {6, false, 0}},
                      AskCase{"Escape", "Display ", "<Down><Esc>", {0, true, 0}},
                      AskCase{"FunctionKey", "Print ", "<F3>", {0, false, MENU_FIELD}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Sorting ----

struct SortCase {
  const char* name;
  int order;
  std::vector<int> records;
  std::vector<uint16_t> keys;   // the key of each record as the sort sees it
  int fileKeys;                 // keys the key file holds (records 1 to fileKeys)
  std::vector<uint16_t> before; // the order list's place before the sort
  std::vector<int> list;        // the order list expected
  std::vector<int> blocks;      // the blocks read, in order
};

std::vector<SortCase> SortCases() {
  std::vector<SortCase> cases = {
      // Block 0 holds 5, 15999 and 16000; 16001 needs block 1, 48000 block 2
      // (its key at byte 31998 of that block).
      {"SpreadOverThreeBlocks", kOrderCompanyAlpha, {5, 15999, 16000, 16001, 48000}, {300, 500, 100, 400, 200},
       48000, {}, {3, 5, 1, 4, 2}, {0, 1, 2}},
      // Block 0 is always read first; the set's first record sends it on to
      // block 2, and block 1 is never read.
      {"SkipsBlocksWithoutRecords", kOrderCity, {40000, 40001, 64000}, {9, 8, 7}, 64000, {}, {3, 2, 1}, {0, 2, 3}},
      // Largest key first; keys compare unsigned (65000 above 900).
      {"EmployeesLargestFirst", kOrderEmployees, {2, 7, 9, 30}, {40, 900, 7, 65000}, 30, {}, {4, 2, 1, 3}, {0}},
      {"CountyUnsigned", kOrderCounty, {1, 2, 3}, {40000, 30000, 1}, 3, {}, {3, 2, 1}, {0}},
      {"PrimarySic", kOrderPrimarySic, {10, 11}, {2, 1}, 11, {}, {2, 1}, {0}},
      // The file ends after record 2, the database's last, 32,000 bytes
      // short of a block: the keys of records 3 and 4 are what the work
      // area held before.
      {"ShortKeyFileLeavesTheRest", kOrderCompanyAlpha, {1, 2, 3, 4}, {300, 100, 200, 50}, 2, {0, 0, 200, 50},
       {4, 2, 3, 1}, {0}},
  };
  // The most a sort takes: 16000 records with falling keys.
  SortCase most{"SixteenThousand", kOrderCompanyAlpha, {}, {}, 16000, {}, {}, {0}};
  for (int r = 1; r <= kMostSortable; ++r) {
    most.records.push_back(r);
    most.keys.push_back(static_cast<uint16_t>(kMostSortable + 1 - r));
    most.list.push_back(kMostSortable + 1 - r);
  }
  cases.push_back(most);
  return cases;
}

void PrintTo(const SortCase& c, std::ostream* os) { *os << c.name; }

class OrderSort : public OrderTest, public ::testing::WithParamInterface<SortCase> {};

TEST_P(OrderSort, BuildsTheOrderList) {
  const SortCase& c = GetParam();
  const int n = static_cast<int>(c.records.size());
  // The order's key file is whole: it ends at the database's last record.
  dictionary.recordCount = c.fileKeys;
  // Every order's file holds keys; the other orders' keys run the other way.
  std::vector<int> keyOf(static_cast<size_t>(c.records.back()) + 1, -1);
  for (int i = 0; i < n; ++i) keyOf[static_cast<size_t>(c.records[static_cast<size_t>(i)])] = c.keys[static_cast<size_t>(i)];
  for (int o = kOrderCompanyAlpha; o <= kOrderCount; ++o) {
    const int count = o == c.order ? c.fileKeys : c.records.back();
    WriteKeys(o, count, [&](int r) -> uint16_t {
      const int key = keyOf[static_cast<size_t>(r)];
      if (key < 0) return 0;
      return static_cast<uint16_t>(o == c.order ? key : 65535 - key);
    });
  }
  AddSet({1, 2, 3}, "BEFORE");  // the sorted set does not start at position 1
  const int k = AddSet(c.records, "SORTED");
  for (size_t i = 0; i < c.before.size(); ++i)
    WriteFarWord({BufferId::WorkArea, kWorkAreaSecondList + 2 * static_cast<uint32_t>(i)}, c.before[i]);

  EXPECT_EQ(SortSet(k, c.order), c.order);
  EXPECT_TRUE(PageShows(" ESCAPE cancels rank "));
  EXPECT_EQ(OrderList(n), c.list);
  EXPECT_EQ(Blocks(), c.blocks);
  // The gathered keys end up sorted in the first half of the work area.
  std::vector<uint16_t> sortedKeys = c.keys, gathered;
  std::sort(sortedKeys.begin(), sortedKeys.end());
  for (int i = 0; i < n; ++i) gathered.push_back(WorkWord(2 * static_cast<uint32_t>(i)));
  EXPECT_EQ(gathered, sortedKeys);
  for (int j = 0; j < n; ++j) {
    ASSERT_EQ(RecordAtOutput(k, j, true), c.records[static_cast<size_t>(c.list[static_cast<size_t>(j)] - 1)])
        << "output position " << j;
  }
}

INSTANTIATE_TEST_SUITE_P(Order, OrderSort, ::testing::ValuesIn(SortCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Sets the sort leaves alone: the stored order is used, no box is shown, no
// key is read and the order list's place is not touched.
struct UnsortedCase {
  const char* name;
  int first;
  int count;
  int order;
};

void PrintTo(const UnsortedCase& c, std::ostream* os) { *os << c.name; }

class OrderUnsorted : public OrderTest, public ::testing::WithParamInterface<UnsortedCase> {};

TEST_P(OrderUnsorted, KeepsTheStoredOrder) {
  const UnsortedCase& c = GetParam();
  for (int o = kOrderCompanyAlpha; o <= kOrderCount; ++o)
    WriteKeys(o, c.first + c.count, [](int r) { return static_cast<uint16_t>(65535 - r); });
  const int k = AddRun(c.first, c.count, "STORED");
  WriteFarWord({BufferId::WorkArea, kWorkAreaSecondList}, 4321);

  EXPECT_EQ(SortSet(k, c.order), kOrderZipCode);
  EXPECT_EQ(sortReadLog.reads, 0);
  EXPECT_FALSE(PageShows("ESCAPE"));
  EXPECT_EQ(OrderListEntry(0), 4321);
  EXPECT_EQ(RecordAtOutput(k, 0, false), c.first);
  EXPECT_EQ(RecordAtOutput(k, c.count - 1, false), c.first + c.count - 1);
}

INSTANTIATE_TEST_SUITE_P(Order, OrderUnsorted,
                         ::testing::Values(UnsortedCase{"OneRecord", 77, 1, kOrderCompanyAlpha},
                                           UnsortedCase{"SixteenThousandAndOne", 1, kMostSortable + 1, kOrderEmployees},
                                           UnsortedCase{"StoredOrderAsked", 10, 50, kOrderZipCode}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OrderLimits, SortsTwoToSixteenThousand) {
  EXPECT_FALSE(Sortable(0));
  EXPECT_FALSE(Sortable(1));
  EXPECT_TRUE(Sortable(2));
  EXPECT_TRUE(Sortable(kMostSortable));
  EXPECT_FALSE(Sortable(kMostSortable + 1));
}

// Escape while the keys are gathered for "Company Alpha": the stored order,
// and the keys after the Escape are never read. A key other than Escape
// does not stop the sort.
TEST_F(OrderTest, EscapeDuringCompanyAlphaGivesTheStoredOrder) {
  dictionary.recordCount = 40000;
  for (int o = kOrderCompanyAlpha; o <= kOrderCount; ++o)
    WriteKeys(o, 40000, [](int r) { return static_cast<uint16_t>(40001 - r); });
  const std::vector<int> records = {3, 1000, 20000, 39999};
  const int k = AddSet(records, "ALPHA");
  Use("<Busy>x<Busy><Esc>");

  EXPECT_EQ(SortSet(k, kOrderCompanyAlpha), kOrderZipCode);
  EXPECT_TRUE(PageShows(" ESCAPE cancels rank "));
  // Escape came at the second record: the third record's block was not read.
  EXPECT_EQ(Blocks(), std::vector<int>{0});
  for (int j = 0; j < 4; ++j) EXPECT_EQ(RecordAtOutput(k, j, false), records[static_cast<size_t>(j)]);

  // The same set sorted without Escape runs the other way.
  Use("");
  EXPECT_EQ(SortSet(k, kOrderCompanyAlpha), kOrderCompanyAlpha);
  EXPECT_EQ(OrderList(4), (std::vector<int>{4, 3, 2, 1}));
  EXPECT_EQ(Blocks(), (std::vector<int>{0, 1, 2}));
}

// A key file holds a key for each record of the database; one that ends
// before the last record's key is a damaged database, whichever block the
// end falls in, even when the set's own records lie before the end.
struct ShortKeysCase {
  const char* name;
  long records;   // N
  int fileKeys;   // keys the file holds
  std::vector<int> set;
};
void PrintTo(const ShortKeysCase& c, std::ostream* os) { *os << c.name; }
class ShortKeyFile : public OrderTest, public ::testing::WithParamInterface<ShortKeysCase> {};

TEST_P(ShortKeyFile, IsADamagedDatabase) {
  const ShortKeysCase& c = GetParam();
  dictionary.recordCount = c.records;
  WriteKeys(kOrderCity, c.fileKeys, [](int r) { return static_cast<uint16_t>(r); });
  const int k = AddSet(c.set, "SHORT");
  try {
    SortSet(k, kOrderCity);
    ADD_FAILURE() << "the sort went on over a short key file";
  } catch (const Failure& f) {
    EXPECT_EQ(f.error, kErrShortDatabaseFile);
    EXPECT_EQ(f.location, kLocOrderKeys);
  }
}

INSTANTIATE_TEST_SUITE_P(Order, ShortKeyFile,
                         ::testing::Values(ShortKeysCase{"InTheFirstBlock", 5, 4, {1, 2}},
                                           ShortKeysCase{"InALaterBlock", 16005, 16003, {3, 16001}},
                                           ShortKeysCase{"Empty", 3, 0, {1, 2}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace seeker::testing
