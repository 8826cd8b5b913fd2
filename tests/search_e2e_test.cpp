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
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "tests/run_seeker.h"
#include "tests/screen_leftovers.h"
#include "tools/csv.h"

namespace seeker {
namespace testing {
namespace {

namespace fs = std::filesystem;

// The first screen and the two title screens; the field menu is then open.
const std::string kToFieldMenu = "<Enter><Idle 2><Enter><Enter>";
// Field menu items: 1 COUNTY, 2 COMPANY NAME, 3 PRODUCTS, 6 ZIP CODE,
// 7 IMPORT/EXPORT, 17 USER DATA, 18 USER NAME.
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
    if (!built_) FAIL() << "the builder could not build the sample database";
  }

  // Runs the keys on a fresh copy of the database as drive C:; the names of
  // the sets are read from its set name file, since windows may cover the panel.
  // `prepare` may change the copy before the program starts.
  testing::Run Program(const std::string& keys, const std::function<void(const fs::path&)>& prepare = {}) {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::path drive = fs::temp_directory_path() / ("seeker-search-c-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(drive);
    fs::copy(database_, drive);
    if (prepare) prepare(drive);
    testing::Run run = RunSeeker("search-" + name, keys, {"--drive", "C=" + drive.string(), "--dump-dir", "."});
    ExpectNoLeftovers(run);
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

  // Every screen dumped in the run, and the last, shows nothing outside its
  // windows that the main screen does not hold.
  static void ExpectNoLeftovers(const testing::Run& run) {
    std::vector<std::pair<std::string, Screen>> screens = {{"last", run.last()}};
    for (const auto& e : fs::directory_iterator(run.dir)) {
      if (e.path().extension() == ".txt") screens.emplace_back(e.path().stem().string(), run.screen(e.path().stem().string()));
    }
    for (const auto& [dump, screen] : screens) {
      const auto cells = LeftoverCells(screen);
      EXPECT_TRUE(cells.empty()) << dump << ":\n" << Describe(cells) << screen.Dump();
    }
  }

  // Count and name of the set lines on a screen, by set number: a line of
  // the panel reads the frame, blanks, the set number, blanks, the count,
  // three blanks and the name.
  static std::map<int, std::pair<long, std::string>> SetLines(const Screen& screen) {
    std::map<int, std::pair<long, std::string>> out;
    const std::string frame = "║";
    auto number = [](const std::string& text, size_t& at, long& value) {
      size_t start = at;
      while (at < text.size() && text[at] == ' ') ++at;
      if (at == start) return false;
      size_t digits = at;
      while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) ++at;
      if (at == digits) return false;
      value = std::stol(text.substr(digits, at - digits));
      return true;
    };
    for (int r = 10; r <= 20; ++r) {
      const std::string& text = screen.text.at(static_cast<size_t>(r - 1));
      if (text.rfind(frame, 0) != 0) continue;
      size_t at = frame.size();
      long k = 0, count = 0;
      if (!number(text, at, k) || !number(text, at, count)) continue;
      if (text.compare(at, 3, "   ") != 0 || text.find(frame, at) == std::string::npos) continue;
      out[static_cast<int>(k)] = {count, k <= static_cast<long>(names_.size()) ? names_[static_cast<size_t>(k - 1)] : ""};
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
  testing::Run run = Program(kToFieldMenu + Field(3) + CommonWords()[0] + "<Enter><F3><Dump before>" + Field(1) +
                    "<F7><Enter><Busy><Esc><Dump after><F5><Dump sets>");
  auto sets = SetLines(run.screen("after"));
  EXPECT_EQ(sets.size(), 1u) << run.screen("after").Dump();
  EXPECT_EQ(SetLines(run.screen("sets")), SetLines(run.screen("before"))) << run.screen("sets").Dump();
  // The status line's remaining room is back too.
  EXPECT_EQ(run.screen("sets").text.at(22), run.screen("before").text.at(22));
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


// A search of every entry type of the database: 1 company name words, 2 a
// county, 3 import/export, 4 a zip range, 5 the first note field, 6 product
// words; each set checked against the CSV (the notes against the texts
// written into the note files here).
TEST_F(SearchProgram, OneSearchOfEveryEntryType) {
  std::map<std::string, int> nameCounts;
  for (const auto& row : csv_->rows)
    for (const auto& w : Words(Column(row.fields, "COMPANY"))) ++nameCounts[w];
  std::string nameWord;
  int most = 0;
  for (const auto& [w, c] : nameCounts)
    if (c > most && c < static_cast<int>(csv_->rows.size())) most = c, nameWord = w;
  const std::string product = CommonWords()[0];
  long zip = std::stol(Column(csv_->rows[csv_->rows.size() / 3].fields, "ZIP"));

  // Notes of the first note field (USER NAME) on a few records.
  const std::vector<std::pair<int, std::string>> notes = {
      {3, "Steel and wire"}, {9, "Stainless-steelworks"}, {17, "O'STEEL parts"}, {40, "steel"},
      {41, "BIG STEEL!"},    {77, "wire only"}};
  auto plant = [&](const fs::path& drive) {
    const long n = static_cast<long>(csv_->rows.size());
    const long bitmapBytes = n / 8 + 1;
    std::string text1(1, ' ');
    text1 += std::to_string(notes.size());
    text1.resize(30, ' ');
    std::string bitmaps(static_cast<size_t>(2 * bitmapBytes), '\0');
    std::string links(static_cast<size_t>(4 * n), '\0');
    for (size_t i = 0; i < notes.size(); ++i) {
      std::string t = notes[i].second;
      t.resize(30, ' ');
      text1 += t;
      int r = notes[i].first;
      bitmaps[static_cast<size_t>((r - 1) / 8)] |= static_cast<char>(0x80 >> ((r - 1) % 8));
      auto linkTo = static_cast<uint16_t>(i + 2);
      links[static_cast<size_t>(4 * (r - 1))] = static_cast<char>(linkTo & 0xFF);
      links[static_cast<size_t>(4 * (r - 1) + 1)] = static_cast<char>(linkTo >> 8);
    }
    std::ofstream(drive / "DIRDAT.UN1", std::ios::binary) << text1;
    std::ofstream(drive / "DIRDAT.UBM", std::ios::binary) << bitmaps;
    std::ofstream(drive / "DIRDAT.ULK", std::ios::binary) << links;
  };

  std::string keys = kToFieldMenu;
  keys += Field(2) + nameWord + "<Enter><F3>";
  keys += Field(1) + "<Down><Enter><F3>";
  keys += Field(7) + "<Down><Enter><F3>";
  keys += Field(6) + std::to_string(zip) + "<Enter>99999<Enter><F3>";
  keys += Field(18) + "STEEL<Enter><F3>";
  keys += Field(18) + "STEEL?<Enter><F3>";
  keys += Field(3) + product + "<Enter>";
  testing::Run run = Program(keys, plant);
  auto sets = SetLines(run.last());
  ASSERT_EQ(sets.size(), 7u) << run.last().Dump();

  EXPECT_EQ(sets[1], std::make_pair(Count([&](const auto& r) { return Words(Column(r, "COMPANY")).count(nameWord) > 0; }),
                                    "COMPANY NAME: " + nameWord));
  ASSERT_EQ(sets[2].second.rfind("COUNTY: ", 0), 0u) << sets[2].second;
  std::string county = sets[2].second.substr(8);
  EXPECT_EQ(sets[2].first, Count([&](const auto& r) { return Column(r, "COUNTY") == county; }));
  EXPECT_EQ(sets[3], std::make_pair(Count([&](const auto& r) { return Column(r, "IMPORT_EXPORT") == "IMPORT"; }),
                                    std::string("IMPORT/EXPORT: IMPORT")));
  auto zipOf = [](const auto& r) { return std::stol(Column(r, "ZIP")); };
  EXPECT_EQ(sets[4], std::make_pair(Count([&](const auto& r) { return zipOf(r) >= zip && zipOf(r) <= 99999; }),
                                    "ZIP CODE: " + std::to_string(zip) + "-99999"));
  // The note words, taken apart independently: letters, digits and the
  // apostrophe make up a word.
  auto noteCount = [&](const std::string& word, bool prefix) {
    long n = 0;
    for (const auto& [r, text] : notes) {
      bool hit = false;
      std::string w;
      for (char c : text + " ") {
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '\'') {
          w += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
          continue;
        }
        if (w == word || (prefix && w.rfind(word, 0) == 0)) hit = true;
        w.clear();
      }
      if (hit) ++n;
    }
    return n;
  };
  EXPECT_EQ(sets[5], std::make_pair(noteCount("STEEL", false), std::string("USER NAME: STEEL")));
  EXPECT_EQ(sets[6], std::make_pair(noteCount("STEEL", true), std::string("USER NAME: STEEL?")));
  EXPECT_EQ(sets[7], std::make_pair(Count([&](const auto& r) { return HasWord(r, product); }), "PRODUCTS: " + product));
}

// The product words of the index, ascending.
std::vector<std::string> ProductWords(const tools::CsvTable& csv) {
  std::set<std::string> all;
  for (const auto& row : csv.rows)
    for (const auto& w : Words(row.fields[static_cast<size_t>(csv.Column("PRODUCTS"))])) all.insert(w);
  return {all.begin(), all.end()};
}

TEST_F(SearchProgram, APrefixWordListsThePresentWordsThatBeginWithIt) {
  auto words = ProductWords(*csv_);
  // A prefix of two letters with a few words behind it.
  std::map<std::string, std::vector<std::string>> byPrefix;
  for (const auto& w : words)
    if (w.size() > 3) byPrefix[w.substr(0, 3)].push_back(w);
  std::string prefix;
  for (const auto& [p, list] : byPrefix)
    if (list.size() >= 2 && list.size() <= 8 && std::all_of(words.begin(), words.end(), [&](const std::string& w) {
          return w.rfind(p, 0) != 0 || w.size() > 3;
        })) {
      prefix = p;
      break;
    }
  ASSERT_FALSE(prefix.empty());
  testing::Run run = Program(kToFieldMenu + Field(3) + prefix + "?<Enter><Dump list>");
  std::string dump = run.screen("list").Dump();
  size_t at = 0;
  for (const auto& w : byPrefix[prefix]) {
    size_t found = dump.find(w, at);
    ASSERT_NE(found, std::string::npos) << w << "\n" << dump;
    at = found + w.size();
  }
  EXPECT_TRUE(SetLines(run.screen("list")).empty()) << "nothing is searched before a pick";
}

TEST_F(SearchProgram, AMissingWordListsFivePresentWordsBeforeItsPlace) {
  auto words = ProductWords(*csv_);
  ASSERT_GT(words.size(), 20u);
  // A word that is not in the index, between two index words from the
  // eleventh on: the word before it with an A appended, where that still
  // sorts before the next word.
  size_t place = 11;
  while (place + 3 < words.size() && !(words[place - 1] + "A" < words[place])) ++place;
  const std::string missing = words[place - 1] + "A";
  ASSERT_TRUE(words[place - 1] < missing && missing < words[place]) << missing;
  ASSERT_FALSE(std::binary_search(words.begin(), words.end(), missing)) << missing;
  testing::Run run = Program(kToFieldMenu + Field(3) + missing + "<Enter><Dump list><Enter>");
  Screen list = run.screen("list");
  std::string dump = list.Dump();
  size_t at = 0;
  for (size_t i = place - 5; i < place + 3; ++i) {
    size_t found = dump.find(words[i], at);
    ASSERT_NE(found, std::string::npos) << words[i] << "\n" << dump;
    at = found + words[i].size();
  }
  EXPECT_EQ(dump.find(words[place - 6] + " "), std::string::npos) << dump;
  // ENTER searches the highlighted word: the first after the place.
  auto sets = SetLines(run.last());
  ASSERT_EQ(sets.size(), 1u) << run.last().Dump();
  EXPECT_EQ(sets[1].second, "PRODUCTS: " + words[place]);
  EXPECT_EQ(sets[1].first, Count([&](const auto& r) { return HasWord(r, words[place]); }));
}

TEST_F(SearchProgram, ATruncatedTermEntryFileEndsInTheErrorReportOnceAWordIsLookedUp) {
  testing::Run run = Program(kToFieldMenu + Field(3) + CommonWords()[0] + "<Enter>", [](const fs::path& drive) {
    for (const auto& e : fs::directory_iterator(drive)) {
      std::string name = e.path().filename().string();
      if (name.size() > 4 && name.substr(name.size() - 4) == ".TEN") fs::resize_file(e.path(), 6);
    }
  });
  EXPECT_EQ(run.status, 1);
  std::string dump = run.last().Dump();
  EXPECT_NE(dump.find("ERROR # 110  AT LINE  320"), std::string::npos) << dump;
  EXPECT_NE(dump.find("REFER TO THE ERROR SECTION OF THE MANUAL FOR POSSIBLE SOLUTIONS"), std::string::npos) << dump;
}


TEST_F(SearchProgram, CommasSeparateWords) {
  auto words = CommonWords();
  const std::string& a = words[0];
  const std::string& b = words[1];
  testing::Run run = Program(kToFieldMenu + Field(3) + a + "," + b + "<Enter>");
  auto sets = SetLines(run.last());
  ASSERT_EQ(sets.size(), 1u) << run.last().Dump();
  EXPECT_EQ(sets[1], std::make_pair(Count([&](const auto& r) { return HasWord(r, a) && HasWord(r, b); }),
                                    "PRODUCTS: " + a + "," + b));
}

// Three words of one entry all take part, each set counted from the CSV.
// The words are chosen so that the third changes both the intersection and
// the union of the first two; a line joining words with OR and with AND is
// refused and asked again.
TEST_F(SearchProgram, EveryWordOfAnEntryTakesPart) {
  auto words = ProductWords(*csv_);
  std::map<std::string, long> counts;
  for (const auto& w : words) counts[w] = Count([&](const auto& r) { return HasWord(r, w); });
  std::vector<std::string> common = words;
  std::stable_sort(common.begin(), common.end(), [&](const auto& x, const auto& y) { return counts[x] > counts[y]; });
  common.resize(std::min<size_t>(common.size(), 20));
  auto all = [&](std::vector<std::string> ws) {
    return Count([&](const auto& r) { return std::all_of(ws.begin(), ws.end(), [&](const auto& w) { return HasWord(r, w); }); });
  };
  auto any = [&](std::vector<std::string> ws) {
    return Count([&](const auto& r) { return std::any_of(ws.begin(), ws.end(), [&](const auto& w) { return HasWord(r, w); }); });
  };
  std::string a, b, c;
  for (const auto& x : common)
    for (const auto& y : common)
      for (const auto& z : common)
        if (a.empty() && x != y && y != z && x != z && all({x, y, z}) > 0 && all({x, y, z}) < all({x, y}) &&
            any({x, y, z}) > any({x, y}))
          a = x, b = y, c = z;
  ASSERT_FALSE(a.empty()) << "no three product words to tell the rules apart";
  // The prefix of the first word, with every product word it begins.
  const std::string p = a.substr(0, 3);
  auto hasPrefix = [&](const auto& r) {
    for (const auto& w : Words(Column(r, "PRODUCTS")))
      if (w.rfind(p, 0) == 0) return true;
    return false;
  };

  struct Case {
    std::string line;
    std::function<bool(const std::vector<std::string>&)> in;
  };
  auto has = [](const std::string& w) { return [w](const auto& r) { return HasWord(r, w); }; };
  auto hasB = has(b), hasC = has(c), hasA = has(a);
  const std::vector<Case> cases = {
      {a + " AND " + b + " AND " + c, [&](const auto& r) { return hasA(r) && hasB(r) && hasC(r); }},
      {a + " " + b + " " + c, [&](const auto& r) { return hasA(r) && hasB(r) && hasC(r); }},
      {a + " NEAR " + b + " (5) NEAR " + c + " (3)", [&](const auto& r) { return hasA(r) && hasB(r) && hasC(r); }},
      {a + " OR " + b + " OR " + c, [&](const auto& r) { return hasA(r) || hasB(r) || hasC(r); }},
      {p + "? AND " + b + " AND " + c, [&](const auto& r) { return hasPrefix(r) && hasB(r) && hasC(r); }},
      {b + " OR " + p + "? OR " + c, [&](const auto& r) { return hasPrefix(r) || hasB(r) || hasC(r); }},
  };
  // The mixed line first: after the box the entry is asked again and takes
  // the first case's line.
  const std::string mixed = a + " OR " + b + " AND " + c;
  std::string keys = kToFieldMenu + Field(3) + mixed + "<Enter><Dump box>x<Dump again>";
  for (size_t i = 0; i < cases.size(); ++i) {
    ASSERT_LE(cases[i].line.size(), 40u) << cases[i].line;
    keys += (i == 0 ? "" : Field(3)) + cases[i].line + "<Enter><F3>";
  }
  testing::Run run = Program(keys);

  const std::string box = run.screen("box").Dump(), again = run.screen("again").Dump();
  EXPECT_NE(box.find("Please use AND or OR, not both, in one entry"), std::string::npos) << box;
  EXPECT_EQ(again.find("Please use AND or OR"), std::string::npos) << again;
  EXPECT_NE(again.find("Free Term Entry For:"), std::string::npos) << again;
  EXPECT_TRUE(SetLines(run.screen("again")).empty()) << again;

  auto sets = SetLines(run.last());
  ASSERT_EQ(sets.size(), cases.size()) << run.last().Dump();
  for (size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(sets[static_cast<int>(i + 1)], std::make_pair(Count(cases[i].in), "PRODUCTS: " + cases[i].line));
}

TEST_F(SearchProgram, DisplaySetFoundShowsNoneFoundAndKeepsTheEmptySet) {
  // Options row 3, "Post Search:", one step to DISPLAY SET FOUND.
  std::string keys = "<Enter><Idle 2><Enter><Enter><F2><Home><Down><Down><Enter><F3>";
  keys += Field(6) + "999990<Enter><Enter><Dump none>x";
  testing::Run run = Program(keys);
  std::string none = run.screen("none").Dump();
  EXPECT_NE(none.find("NONE FOUND"), std::string::npos) << none;
  EXPECT_NE(none.find(" PRESS ANY KEY TO CONTINUE "), std::string::npos) << none;
  auto sets = SetLines(run.last());
  ASSERT_EQ(sets.size(), 1u) << run.last().Dump();
  EXPECT_EQ(sets[1], std::make_pair(0L, std::string("ZIP CODE: 999990+")));
}


// In mode "sets with group" the progress lines of a long-value list stay up
// behind the name box: each shows its mark and the value cut to the list's
// width of 60, as the list showed it, and nothing of the list is left
// beside the box or below the lines.
TEST_F(SearchProgram, ProgressLinesOfLongValuesOwnTheirRowsBehindTheNameBox) {
  // Group Search: GROUP ONLY, SETS ONLY, SETS WITH GROUP. SIC MAJOR GROUP is
  // item 5 of the field menu; F8 on its seventh value marks values 1 to 7.
  const std::string toSetsWithGroup = "<F2><Home><Down><Enter><Enter>";
  testing::Run run = Program(kToFieldMenu + toSetsWithGroup + "<F3>" + Field(5) +
                             "<Down><Down><Down><Down><Down><Down><F8><Enter><Dump name><Enter>");
  ASSERT_EQ(run.status, 0) << run.stderrText;
  const Screen s = run.screen("name");
  ASSERT_NE(s.Dump().find("ENTER A NAME FOR YOUR SET:"), std::string::npos) << s.Dump();
  // The list's window: 60 columns and a blank on each side, moved left to end
  // in column 79, so its frame stands in columns 16 and 79; items from row 5.
  const std::string apparel = "23 APPAREL AND OTHER FINISHED PRODUCTS MADE FROM FABRICS AND SIMILAR MATERIALS";
  EXPECT_EQ(s.At(8, 16, 64), "║ " + apparel.substr(0, 60) + " ║") << s.Dump();
  EXPECT_EQ(s.At(5, 16, 64), "║ " + std::string("20 FOOD AND KINDRED PRODUCTS") + std::string(33, ' ') + "║") << s.Dump();
  // Row 11 holds the marked seventh value beside the box (columns 23 to 58);
  // rows 12 to 14 below the seven lines are blank on both sides of it.
  EXPECT_EQ(s.At(11, 17, 6), "↑26 PA") << s.Dump();
  for (int r = 12; r <= 14; ++r) {
    EXPECT_EQ(s.At(r, 17, 6), std::string(6, ' ')) << r << "\n" << s.Dump();
    EXPECT_EQ(s.At(r, 59, 20), std::string(20, ' ')) << r << "\n" << s.Dump();
  }
  ASSERT_EQ(names_.size() >= 8, true);
  EXPECT_EQ(names_[7], "GROUPED SETS: 1 to 7 (OR)");
}

TEST_F(SearchProgram, TwoMarkedValuesWith249SetsInSetsOnlyAreRefused) {
  // A set list file of 249 sets of one hit each, loaded from the Sets menu.
  auto plant = [](const fs::path& drive) {
    std::ofstream list(drive / "MANY.STL", std::ios::binary);
    list << "!@#DIRDAT 249 \r\n 249 \r\n 11 \r\n";
    for (int k = 1; k <= 249; ++k) list << " 1 \r\n\"ONE " << k << "\"\r\n " << k + 1 << " \r\n";
    for (int k = 1; k <= 249; ++k) list << " 1 \r\n";
  };
  std::string keys = "<Enter><Idle 2><Enter><Enter><F5><Home>";
  for (int i = 1; i < 10; ++i) keys += "<Down>";
  keys += "<Enter>Y<Enter>MANY<Enter><Enter><Dump loaded>";
  // Options row 2, "Group Search:", one step to SETS ONLY.
  keys += "<F2><Home><Down><Enter><F3>" + Field(1) + "<F9><Down><F9><Enter><Dump limit>x<Dump after>";
  testing::Run run = Program(keys, plant);
  std::string loaded = run.screen("loaded").Dump();
  ASSERT_NE(loaded.find("║ 249      1   ONE 249"), std::string::npos) << loaded;
  std::string limit = run.screen("limit").Dump();
  EXPECT_NE(limit.find("of sets allowed (250)."), std::string::npos) << limit;
  EXPECT_EQ(names_.size(), 249u);
  std::string after = run.screen("after").Dump();
  EXPECT_NE(after.find("(Page 25 of 25)"), std::string::npos) << after;
}

}  // namespace
}  // namespace testing
}  // namespace seeker

#endif  // SEEKER_BUILDER
