// The searches in the real program: a sample database built with its CSV,
// key scripts from the first screen through the field menu and the search
// screens, and every set count checked against the CSV.
#ifdef SEEKER_BUILDER

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "tests/run_seeker.h"
#include "tools/csv.h"

namespace seeker {
namespace testing {
namespace {

namespace fs = std::filesystem;

// The first screen and the two title screens; the field menu is then open.
const std::string kToFieldMenu = "<Enter><Idle 2><Enter><Enter>";
// Field menu items: 1 COUNTY, 3 PRODUCTS, 6 ZIP CODE.
std::string Field(int item) {
  std::string keys = "<Home>";
  for (int i = 1; i < item; ++i) keys += "<Down>";
  return keys + "<Enter>";
}

std::set<std::string> Words(const std::string& text) {
  std::set<std::string> out;
  std::string w;
  for (char c : text + " ") {
    auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u) || c == '\'') {
      w += static_cast<char>(std::toupper(u));
    } else {
      while (!w.empty() && w.front() == '\'') w.erase(0, 1);
      while (!w.empty() && w.back() == '\'') w.pop_back();
      if (!w.empty()) out.insert(w);
      w.clear();
    }
  }
  return out;
}

class SearchProgram : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    database_ = fs::temp_directory_path() / ("seeker-search-db-" + std::to_string(::getpid()));
    fs::remove_all(database_);
    fs::path csvFile = database_.string() + ".csv";
    const std::string cmd = Quote(SEEKER_BUILDER) + " --sample 400 --seed 3 --sample-csv " + Quote(csvFile.string()) +
                            " --out " + Quote(database_.string()) + " > /dev/null 2>&1";
    built_ = std::system(cmd.c_str()) == 0 && fs::exists(database_ / "DIRDAT.WJP");
    if (built_) {
      std::ifstream in(csvFile, std::ios::binary);
      std::stringstream ss;
      ss << in.rdbuf();
      csv_ = new tools::CsvTable(tools::ParseCsv(ss.str(), "sample"));
    }
    fs::remove(csvFile);
  }
  static void TearDownTestSuite() {
    fs::remove_all(database_);
    delete csv_;
  }

  void SetUp() override {
    if (!built_) GTEST_SKIP() << "the sample database could not be built";
  }

  // Runs the keys on a fresh copy of the database as drive C:; the names of
  // the sets are read from its set name file, since windows may cover the panel.
  testing::Run Program(const std::string& keys) {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::path drive = fs::temp_directory_path() / ("seeker-search-c-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(drive);
    fs::copy(database_, drive);
    testing::Run run = RunSeeker("search-" + name, keys, {"--drive", "C=" + drive.string(), "--dump-dir", "."});
    std::ifstream in(drive / "DIRDAT.406", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string bytes = ss.str();
    names_.clear();
    for (size_t at = 0; at + 70 <= bytes.size(); at += 70) {
      std::string record = bytes.substr(at, 70);
      names_.push_back(record.substr(0, record.find('@')));
    }
    fs::remove_all(drive);
    return run;
  }

  // Count and name of the set lines on a screen, by set number.
  static std::map<int, std::pair<long, std::string>> SetLines(const Screen& screen) {
    std::map<int, std::pair<long, std::string>> out;
    static const std::regex line(R"(^║ +(\d+) +(\d+)   (.*?) *║)");
    for (int r = 10; r <= 20; ++r) {
      std::smatch m;
      const std::string& text = screen.text.at(static_cast<size_t>(r - 1));
      if (std::regex_search(text, m, line)) {
        int k = std::stoi(m[1]);
        out[k] = {std::stol(m[2]), k <= static_cast<int>(names_.size()) ? names_[static_cast<size_t>(k - 1)] : ""};
      }
    }
    return out;
  }

  static long Count(const std::function<bool(const std::vector<std::string>&)>& test) {
    long n = 0;
    for (const auto& row : csv_->rows)
      if (test(row.fields)) ++n;
    return n;
  }
  static const std::string& Column(const std::vector<std::string>& row, const char* name) {
    return row[static_cast<size_t>(csv_->Column(name))];
  }
  static bool HasWord(const std::vector<std::string>& row, const std::string& word) {
    return Words(Column(row, "PRODUCTS")).count(word) > 0;
  }
  // The most common product words.
  static std::vector<std::string> CommonWords() {
    std::map<std::string, int> counts;
    for (const auto& row : csv_->rows)
      for (const auto& w : Words(Column(row.fields, "PRODUCTS"))) ++counts[w];
    std::vector<std::pair<int, std::string>> byCount;
    for (auto& [w, c] : counts) byCount.push_back({c, w});
    std::sort(byCount.rbegin(), byCount.rend());
    return {byCount.at(0).second, byCount.at(1).second, byCount.at(2).second};
  }

  static inline std::vector<std::string> names_;
  static fs::path database_;
  static bool built_;
  static tools::CsvTable* csv_;
};

fs::path SearchProgram::database_;
bool SearchProgram::built_ = false;
tools::CsvTable* SearchProgram::csv_ = nullptr;

TEST_F(SearchProgram, EnterOnAnUnmarkedValueMakesOneNamedSet) {
  testing::Run run = Program(kToFieldMenu + Field(1) + "<Down><Down><Enter>");
  auto sets = SetLines(run.last());
  ASSERT_EQ(sets.size(), 1u) << run.last().Dump();
  const auto& [count, name] = sets.at(1);
  ASSERT_EQ(name.rfind("COUNTY: ", 0), 0u) << name;
  std::string county = name.substr(8);
  EXPECT_EQ(count, Count([&](const auto& row) { return Column(row, "COUNTY") == county; }));
}

TEST_F(SearchProgram, WordsAndTheirCombinations) {
  auto words = CommonWords();
  const std::string& a = words[0];
  const std::string& b = words[1];
  std::string keys = kToFieldMenu;
  for (const std::string& line : {a, a + " AND " + b, a + " " + b, a + " NEAR " + b + " (3)", a + " OR " + b})
    keys += Field(3) + line + "<Enter><F3>";
  testing::Run run = Program(keys);
  auto sets = SetLines(run.last());
  ASSERT_EQ(sets.size(), 5u) << run.last().Dump();
  EXPECT_EQ(sets[1], std::make_pair(Count([&](const auto& r) { return HasWord(r, a); }), "PRODUCTS: " + a));
  long both = Count([&](const auto& r) { return HasWord(r, a) && HasWord(r, b); });
  for (int k = 2; k <= 4; ++k) EXPECT_EQ(sets[k].first, both) << sets[k].second;
  EXPECT_EQ(sets[3].second, "PRODUCTS: " + a + " " + b);
  EXPECT_EQ(sets[5].first, Count([&](const auto& r) { return HasWord(r, a) || HasWord(r, b); }));
}

TEST_F(SearchProgram, ASearchWithinSetThreeIsLimitedAndNamed) {
  auto words = CommonWords();
  std::string keys = kToFieldMenu;
  for (int i = 0; i < 3; ++i) keys += Field(3) + words[static_cast<size_t>(i)] + "<Enter><F3>";
  // Sets menu item 2, Change Search Set, to set 3; then a county.
  keys += "<F5><Home><Down><Enter>3<Enter>" + Field(1) + "<Enter>";
  testing::Run run = Program(keys);
  auto sets = SetLines(run.last());
  ASSERT_EQ(sets.size(), 4u) << run.last().Dump();
  const std::string& name = sets[4].second;
  ASSERT_GE(name.size(), 8u);
  EXPECT_EQ(name.substr(name.size() - 8), " (in #3)") << name;
  std::string county = name.substr(8, name.size() - 16);
  EXPECT_EQ(sets[4].first,
            Count([&](const auto& r) { return Column(r, "COUNTY") == county && HasWord(r, words[2]); }));
}

TEST_F(SearchProgram, EscapeWhileMarkedValuesAreSearchedKeepsTheSetList) {
  testing::Run run = Program(kToFieldMenu + Field(3) + CommonWords()[0] + "<Enter><F3>" + Field(1) +
                    "<F7><Enter><Busy><Esc><Dump after>");
  auto sets = SetLines(run.screen("after"));
  EXPECT_EQ(sets.size(), 1u) << run.screen("after").Dump();
}

TEST_F(SearchProgram, ZipRanges) {
  long zip = std::stol(Column(csv_->rows[csv_->rows.size() / 2].fields, "ZIP"));
  std::string z = std::to_string(zip);
  std::string keys = kToFieldMenu;
  keys += Field(6) + z + "<Enter><Enter><F3>";
  keys += Field(6) + "46000<Enter>" + z + "<Enter><F3>";
  keys += Field(6) + z + "<Enter>" + z + "<Enter><F3>";
  keys += Field(6) + "999990<Enter><Enter>";
  testing::Run run = Program(keys);
  auto sets = SetLines(run.last());
  ASSERT_EQ(sets.size(), 4u) << run.last().Dump();
  auto zipOf = [](const auto& r) { return std::stol(Column(r, "ZIP")); };
  EXPECT_EQ(sets[1], std::make_pair(Count([&](const auto& r) { return zipOf(r) >= zip; }), "ZIP CODE: " + z + "+"));
  EXPECT_EQ(sets[2], std::make_pair(Count([&](const auto& r) { return zipOf(r) >= zip && zipOf(r) <= 46000; }),
                                    "ZIP CODE: 46000-" + z));
  EXPECT_EQ(sets[3].first, Count([&](const auto& r) { return zipOf(r) == zip; }));
  EXPECT_EQ(sets[4], std::make_pair(0L, std::string("ZIP CODE: 999990+")));
}

// A word picked from the list of a "?" word names its set with the word
// itself, the search set's number following it when one is in force.
TEST_F(SearchProgram, AWordPickedFromAPrefixListNamesItsSetWithTheWord) {
  const std::string word = CommonWords()[0];
  const std::string prefix = word.substr(0, 3);
  std::set<std::string> listed;
  for (const auto& row : csv_->rows)
    for (const auto& w : Words(Column(row.fields, "PRODUCTS")))
      if (w.rfind(prefix, 0) == 0) listed.insert(w);
  ASSERT_FALSE(listed.empty());
  const std::string first = *listed.begin();
  // Set 1: the word; set 2: the first listed word; then within set 1 (Sets
  // menu item 2, Change Search Set) the first listed word again.
  std::string keys = kToFieldMenu + Field(3) + word + "<Enter><F3>" + Field(3) + prefix + "?<Enter><Enter>" +
                     "<Home><Down><Enter>1<Enter>" + Field(3) + prefix + "?<Enter><Enter>";
  testing::Run run = Program(keys);
  auto sets = SetLines(run.last());
  ASSERT_EQ(sets.size(), 3u) << run.last().Dump();
  struct Case {
    int set;
    std::string name;
    long count;
  };
  for (const Case& c : {Case{2, "PRODUCTS: " + first, Count([&](const auto& r) { return HasWord(r, first); })},
                        Case{3, "PRODUCTS: " + first + " (in #1)",
                             Count([&](const auto& r) { return HasWord(r, first) && HasWord(r, word); })}}) {
    EXPECT_EQ(sets[c.set].second, c.name) << c.set;
    EXPECT_EQ(sets[c.set].first, c.count) << c.set;
  }
}

TEST_F(SearchProgram, MissingWordsAreNamedUnavailable) {
  testing::Run run = Program(kToFieldMenu + Field(3) + "QQQQQQ ZZZZZZ<Enter><Dump again>");
  EXPECT_NE(run.screen("again").Dump().find("QQQQQQ Unavailable"), std::string::npos) << run.screen("again").Dump();
  EXPECT_TRUE(SetLines(run.screen("again")).empty());
}

}  // namespace
}  // namespace testing
}  // namespace seeker

#endif  // SEEKER_BUILDER
