// Set lists across editions of a directory, in the real program: a database
// built from one CSV, set lists saved on drive A:, the same directory built
// again from a second CSV (companies inserted, removed and changed), and the
// lists loaded there. Running the searches again gives what the same keys
// typed on the new edition give; loading as saved, or on the first edition,
// gives the saved record numbers; a value gone from a list gives an empty,
// marked set; a damaged companion is refused and the list still loads.
#ifdef SEEKER_BUILDER

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <thread>

#include "database/edition.h"
#include "tests/run_seeker.h"
#include "tests/sample_drive_fixture.h"
#include "tools/csv.h"

namespace seeker::testing {
namespace {

namespace fs = std::filesystem;

const std::string kToFieldMenu = "<Enter><Idle 2><Enter><Enter>";
std::string Field(int item) { return SetsItem(item); }
// From the field menu or the Sets menu alike, item n of the Sets menu.
std::string Sets(int item) { return "<F3><F5>" + SetsItem(item); }

// A set list file read back: per set its size (negative when deleted), name
// and records.
struct SavedSet {
  int size = 0;
  std::string name;
  std::vector<long> records;
  bool operator==(const SavedSet&) const = default;
};
std::vector<SavedSet> ReadList(const fs::path& p) {
  std::vector<std::string> lines;
  std::istringstream in(ReadAll(p));
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  std::vector<SavedSet> sets;
  if (lines.size() < 3) return sets;
  const int count = std::stoi(lines[0].substr(lines[0].rfind(' ', lines[0].size() - 2)));
  size_t at = 3;
  for (int k = 0; k < count; ++k, at += 3) {
    SavedSet s;
    s.size = std::stoi(lines.at(at));
    s.name = lines.at(at + 1).substr(1, lines.at(at + 1).size() - 2);
    sets.push_back(s);
  }
  for (auto& s : sets)
    for (int i = 0; i < s.size; ++i) {
      long v = std::stol(lines.at(at++));
      s.records.push_back(v < 0 ? v + 65536 : v);
    }
  return sets;
}

std::string CsvField(const std::string& f) {
  std::string q = "\"";
  for (char c : f) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

std::string CsvText(const tools::CsvTable& t) {
  std::string out;
  for (size_t i = 0; i < t.columns.size(); ++i) {
    if (i) out += ',';
    out += t.columns[i];
  }
  out += "\r\n";
  for (const auto& r : t.rows) {
    for (size_t i = 0; i < r.fields.size(); ++i) {
      if (i) out += ',';
      out += CsvField(r.fields[i]);
    }
    out += "\r\n";
  }
  return out;
}

// The most frequent word of a column, which every edition below keeps.
std::string CommonWord(const tools::CsvTable& t, const char* column) {
  std::map<std::string, int> counts;
  const int c = t.Column(column);
  for (const auto& r : t.rows) {
    std::istringstream words(r.fields[static_cast<size_t>(c)]);
    for (std::string w; words >> w;)
      if (w.size() >= 4 && w.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") == std::string::npos) ++counts[w];
  }
  std::string best;
  for (const auto& [w, n] : counts)
    if (best.empty() || n > counts[best]) best = w;
  return best;
}

class Editions : public ::testing::Test {
 public:
  void SetUp() override {
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    root_ = fs::temp_directory_path() / ("seeker-editions-" + std::to_string(::getpid()) + "-" + test);
    fs::remove_all(root_);
    fs::create_directories(root_ / "a");
    RemoveAtExit(root_);
    db_ = root_ / "db";
    const fs::path csv1 = root_ / "e1.csv";
    ASSERT_EQ(Build("--sample 400 --seed 3 --sample-csv " + Quote(csv1.string())), 0);
    first_ = tools::ParseCsv(ReadAll(csv1), "e1");
  }

  int Build(const std::string& args) const {
    const std::string cmd = Quote(SEEKER_BUILDER) + " " + args + " --out " + Quote(db_.string()) + " > /dev/null 2>&1";
    return std::system(cmd.c_str());
  }

  // The second edition: 80 companies inserted at the front, every seventh
  // removed, every fifth moved to the next one's county with half its
  // sales, and every company of the city `goneCity` removed.
  void BuildSecondEdition(const std::string& goneCity = "") {
    tools::CsvTable second;
    second.columns = first_.columns;
    const auto col = [&](const char* name) { return static_cast<size_t>(first_.Column(name)); };
    for (size_t i = 10; i < 90; ++i) {
      tools::CsvRow r = first_.rows[i];
      r.fields[col("COMPANY")] = "NEW " + r.fields[col("COMPANY")];
      second.rows.push_back(r);
    }
    for (size_t i = 0; i < first_.rows.size(); ++i) {
      tools::CsvRow r = first_.rows[i];
      if (i % 7 == 3 || r.fields[col("CITY")] == goneCity) continue;
      if (i % 5 == 1) {
        r.fields[col("COUNTY")] = first_.rows[(i + 1) % first_.rows.size()].fields[col("COUNTY")];
        r.fields[col("SALES")] = std::to_string(std::atol(r.fields[col("SALES")].c_str()) / 2);
      }
      second.rows.push_back(r);
    }
    std::ofstream(root_ / "e2.csv", std::ios::binary) << CsvText(second);
    ASSERT_EQ(Build("--data " + Quote((root_ / "e2.csv").string())), 0) << "the second edition was not built";
  }

  seeker::testing::Run Seeker(const std::string& name, const std::string& keys) const {
    return RunSeeker("editions-" + name, kToFieldMenu + keys,
                     {"--drive", "C=" + db_.string(), "--drive", "A=" + (root_ / "a").string(), "--dump-dir", "."});
  }

  static std::string Save(const std::string& name) { return Sets(11) + "A:" + name + "<Enter><Enter>"; }
  static std::string Load(const std::string& name) { return Sets(10) + "Y<Enter>A:" + name + "<Enter>"; }
  fs::path A(const std::string& name) const { return root_ / "a" / name; }

  fs::path root_, db_;
  tools::CsvTable first_;
};

// The box lines of a dump.
std::string Text(const seeker::testing::Run& run, const std::string& dump) { return run.screen(dump).Dump(); }

// Ten searches (values, group, terms, ranges, one within a set), three
// combinations, a deletion and the removal of empty sets; the same keys
// whichever edition they are typed on.
std::string TenSearches(const std::string& nameWord, const std::string& productWord) {
  std::string k;
  k += Field(1) + "<Down><Down><Enter><F3>";                                 // 1 COUNTY, third value
  k += Field(2) + nameWord + "<Enter><F3>";                                  // 2 COMPANY NAME
  k += Field(3) + productWord + "<Enter><F3>";                               // 3 PRODUCTS
  k += Field(6) + "43000<Enter>44500<Enter><F3>";                            // 4 ZIP CODE range
  k += Field(9) + "1000<Enter>30000<Enter><F3>";                             // 5 SALES range
  k += Field(1) + "<F9><Down><F9><Down><F9><Enter>THREE COUNTIES<Enter><F3>";  // 6 a group of three
  k += Field(7) + "<Enter><F3>";                                             // 7 IMPORT/EXPORT
  k += Field(14) + "<Down><Enter><F3>";                                      // 8 LOCATION TYPE
  k += Field(15) + "1900<Enter>1950<Enter><F3>";                             // 9 YEAR range
  k += Sets(2) + "5<Enter>" + Field(12) + "<Down><Down><Down><Enter>";      // 10 within set 5
  k += Sets(2) + "<Enter>";
  k += Sets(3) + "<Enter>4<Enter>5<Enter><Enter><Enter>";                    // 11 = 4 AND 5
  k += Sets(3) + "<Down><Down><Enter>5<Enter>7<Enter><Enter>";               // 12 = 5 NOT 7
  k += Sets(8) + "2<Enter>";                                                 // set 2 deleted
  k += Sets(7) + "Y<Enter>";                                                 // and removed
  k += Sets(3) + "<Down><Enter>2<Enter>3<Enter><Enter>WIDE<Enter>";          // 12 = 2 OR 3, named
  return k;
}

TEST_F(Editions, SearchesRunAgainOnTheNewEditionAsTypedThere) {
  const std::string keys = TenSearches(CommonWord(first_, "COMPANY"), CommonWord(first_, "PRODUCTS"));
  ASSERT_EQ(Seeker("first", keys + Save("LIST")).status, 0);
  const std::vector<SavedSet> saved = ReadList(A("LIST.STL"));
  ASSERT_EQ(saved.size(), 12u);
  ASSERT_TRUE(fs::exists(A("LIST.STL.HIS")));

  // On its own edition the list loads with no question.
  seeker::testing::Run same = Seeker("same", Load("LIST") + "<Dump loaded><Enter>" + Save("SAME"));
  EXPECT_EQ(Text(same, "loaded").find("another edition"), std::string::npos) << Text(same, "loaded");
  EXPECT_NE(Text(same, "loaded").find("Your Set List is loaded"), std::string::npos) << Text(same, "loaded");
  EXPECT_EQ(ReadAll(A("SAME.STL")), ReadAll(A("LIST.STL")));

  BuildSecondEdition();
  ASSERT_EQ(Seeker("hand", keys + Save("HAND")).status, 0);
  const std::vector<SavedSet> hand = ReadList(A("HAND.STL"));
  ASSERT_EQ(hand.size(), 12u) << ReadAll(A("HAND.STL")).substr(0, 900);
  ASSERT_NE(hand, saved) << "the editions give the same sets";

  // Run again (the default answer): the sets typed by hand, and the list of
  // sizes then and now.
  seeker::testing::Run again = Seeker("again", Load("LIST") + "<Dump question><Enter><Dump sizes><Enter>" + Save("AGAIN"));
  ASSERT_EQ(again.status, 0) << again.stderrText;
  const std::string question = Text(again, "question");
  for (const char* line : {"was saved on another edition of the directory.", "Run the searches again on this edition",
                           "Load the record numbers as saved", "Go back"})
    EXPECT_NE(question.find(line), std::string::npos) << line << "\n" << question;
  EXPECT_EQ(ReadAll(A("AGAIN.STL")), ReadAll(A("HAND.STL")));
  const std::string sizes = Text(again, "sizes");
  for (size_t k = 1; k <= saved.size(); ++k) {
    const std::string line = "SET " + std::to_string(k) + "  " + saved[k - 1].name + "   " +
                             std::to_string(saved[k - 1].size) + " -> " + std::to_string(hand[k - 1].size);
    EXPECT_NE(sizes.find(line + " "), std::string::npos) << line << "\n" << sizes;
  }
  EXPECT_EQ(sizes.find("NOT RUN"), std::string::npos) << sizes;
  // The history saved with the new list is the same steps: on this edition
  // it loads with no question.
  seeker::testing::Run reload = Seeker("reload", Load("AGAIN") + "<Dump loaded><Enter>");
  EXPECT_NE(Text(reload, "loaded").find("Your Set List is loaded"), std::string::npos) << Text(reload, "loaded");

  // Load as saved: the record numbers of the first edition, as they were.
  ASSERT_EQ(Seeker("as-saved", Load("LIST") + "<Down><Enter><Enter>" + Save("ASSAVED")).status, 0);
  EXPECT_EQ(ReadAll(A("ASSAVED.STL")), ReadAll(A("LIST.STL")));
  // Go back: nothing loaded, nothing changed.
  seeker::testing::Run back = Seeker("back", Load("LIST") + "<Down><Down><Enter><Dump menu>");
  EXPECT_NE(back.last().Dump().find("Change Output Set"), std::string::npos) << back.last().Dump();
  EXPECT_EQ(ReadAll(back.dir / "last").find("GROUPED SETS"), std::string::npos);

  // A damaged companion: its box, then the list loads as saved.
  fs::copy_file(A("LIST.STL"), A("BROKEN.STL"));
  // Its stamp and list hash hold, but the count of its steps is no number.
  std::string history = ReadAll(A("LIST.STL.HIS"));
  size_t fourth = 0;
  for (int i = 0; i < 3; ++i) fourth = history.find('\n', fourth) + 1;
  history.replace(fourth, history.find('\r', fourth) - fourth, "MANY");
  std::ofstream(A("BROKEN.STL.HIS"), std::ios::binary) << history;
  seeker::testing::Run broken = Seeker("broken", Load("BROKEN") + "<Dump damaged><Enter><Dump loaded><Enter>" + Save("FROMBROKEN"));
  EXPECT_NE(Text(broken, "damaged").find("A:BROKEN.STL.HIS"), std::string::npos) << Text(broken, "damaged");
  EXPECT_NE(Text(broken, "damaged").find("is damaged and cannot be used:"), std::string::npos) << Text(broken, "damaged");
  EXPECT_NE(Text(broken, "loaded").find("Your Set List is loaded"), std::string::npos) << Text(broken, "loaded");
  EXPECT_EQ(ReadAll(A("FROMBROKEN.STL")), ReadAll(A("LIST.STL")));

  // A list without a companion, or with one of another list: no question.
  // (the first edition's companion beside the list typed on this one).
  fs::copy_file(A("LIST.STL"), A("OLD.STL"));
  fs::copy_file(A("LIST.STL.HIS"), A("OTHER.STL.HIS"));
  fs::copy_file(A("HAND.STL"), A("OTHER.STL"));
  for (const auto& [name, list] : {std::pair{"OLD", "LIST.STL"}, std::pair{"OTHER", "HAND.STL"}}) {
    seeker::testing::Run old =
        Seeker(std::string("old-") + name, Load(name) + "<Dump loaded><Enter>" + Save(std::string(name) + "2"));
    EXPECT_NE(Text(old, "loaded").find("Your Set List is loaded"), std::string::npos) << name << Text(old, "loaded");
    EXPECT_EQ(ReadAll(A(std::string(name) + "2.STL")), ReadAll(A(list))) << name;
  }
}

TEST_F(Editions, AValueGoneFromItsListGivesAnEmptyMarkedSet) {
  // City value 1 of the first edition; the second has none of its companies.
  const std::string keys = Field(1) + "<Down><Down><Enter><F3>" + Field(4) + "<Enter><F3>" + Field(1) + "<Enter>" +
                           Sets(3) + "<Down><Enter>1<Enter>3<Enter><Enter><Enter>";
  ASSERT_EQ(Seeker("first", keys + Save("GONE")).status, 0);
  const std::vector<SavedSet> saved = ReadList(A("GONE.STL"));
  ASSERT_EQ(saved.size(), 4u);
  ASSERT_EQ(saved[1].name.rfind("CITY: ", 0), 0u) << saved[1].name;
  ASSERT_GT(saved[1].size, 0);
  BuildSecondEdition(saved[1].name.substr(6));

  ASSERT_EQ(Seeker("hand", keys + Save("HAND")).status, 0);
  const std::vector<SavedSet> hand = ReadList(A("HAND.STL"));
  ASSERT_EQ(hand.size(), 4u);
  ASSERT_NE(hand[1].name, saved[1].name);

  seeker::testing::Run again = Seeker("again", Load("GONE") + "<Enter><Dump sizes><Enter>" + Save("AGAIN"));
  const std::vector<SavedSet> now = ReadList(A("AGAIN.STL"));
  ASSERT_EQ(now.size(), 4u);
  EXPECT_EQ(now[1], (SavedSet{0, saved[1].name, {}}));
  for (size_t k : {0u, 2u, 3u}) EXPECT_EQ(now[k], hand[k]) << "set " << k + 1;
  const std::string sizes = Text(again, "sizes");
  EXPECT_NE(sizes.find("SET 2  " + saved[1].name + "   " + std::to_string(saved[1].size) + " -> 0  NOT RUN"),
            std::string::npos)
      << sizes;
  EXPECT_NE(sizes.find("SET 4  COMBINE: 1 OR 3   " + std::to_string(saved[3].size) + " -> " +
                       std::to_string(hand[3].size) + " "),
            std::string::npos)
      << sizes;
}

// Killed during saves of two lists to one name: the list and its companion
// are a pair that loads as one (the companion's hash is the list's and the
// companion is the one saved with it), or the companion belongs to no list.
TEST_F(Editions, AKillDuringASaveNeverPairsACompanionWithAnotherList) {
  const std::string one = Field(1) + "<Down><Down><Enter><F3>";
  const std::string two = one + Field(7) + "<Enter><F3>" + Sets(3) + "<Down><Enter>1<Enter>2<Enter><Enter><Enter>";
  ASSERT_EQ(Seeker("one", one + Save("ONE")).status, 0);
  ASSERT_EQ(Seeker("two", two + Save("TWO")).status, 0);
  const std::map<std::string, std::string> pairs = {{ReadAll(A("ONE.STL")), ReadAll(A("ONE.STL.HIS"))},
                                                    {ReadAll(A("TWO.STL")), ReadAll(A("TWO.STL.HIS"))}};
  auto hashOf = [](const std::string& bytes) {
    ContentHash h;
    h.Add(bytes);
    return h.Text();
  };
  // The companion's third line is the hash of the list it belongs to.
  auto listHashIn = [](const std::string& history) {
    std::istringstream in(history);
    std::string line;
    for (int i = 0; i < 3; ++i) std::getline(in, line);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
  };
  std::string keys;
  // Saves over a list there before: the replace question is answered.
  const std::string saveOver = Sets(11) + "A:MYSETS<Enter>Y<Enter><Enter>";
  for (int i = 0; i < 10; ++i)
    keys += Sets(9) + "Y<Enter><F3>" + one + saveOver + Sets(9) + "Y<Enter><F3>" + two + saveOver;
  std::ofstream(A("MYSETS.STL"), std::ios::binary) << "EARLIER";
  fs::remove_all(root_ / "run");
  fs::create_directories(root_ / "run");
  std::ofstream(root_ / "run" / "script.keys", std::ios::binary) << kToFieldMenu + keys;
  const std::string c = "C=" + db_.string(), a = "A=" + (root_ / "a").string();
  std::mt19937 random(20260611);
  int kills = 0, pairsSeen = 0;
  for (int attempt = 0; attempt < 400 && kills < 100; ++attempt) {
    const int delay = static_cast<int>(random() % 60000);
    SCOPED_TRACE("run " + std::to_string(attempt) + ", killed after " + std::to_string(delay) + " us");
    const pid_t pid = ::fork();
    if (pid == 0) {
      if (::chdir((root_ / "run").c_str()) != 0) ::_exit(126);
      const int null = ::open("/dev/null", O_RDWR);
      for (int fd : {0, 1, 2}) ::dup2(null, fd);
      ::execl(SEEKER_BINARY, SEEKER_BINARY, "--keys", "script.keys", "--drive", c.c_str(), "--drive", a.c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delay));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) ++kills;
    const std::string list = ReadAll(A("MYSETS.STL"));
    ASSERT_TRUE(list == "EARLIER" || pairs.count(list)) << list;
    if (!fs::exists(A("MYSETS.STL.HIS"))) continue;
    const std::string history = ReadAll(A("MYSETS.STL.HIS"));
    if (listHashIn(history) == hashOf(list)) {
      ASSERT_TRUE(pairs.count(list));
      EXPECT_EQ(history, pairs.at(list));
      ++pairsSeen;
    }
  }
  EXPECT_EQ(kills, 100);
  EXPECT_GT(pairsSeen, 0);
}

}  // namespace
}  // namespace seeker::testing

#endif  // SEEKER_BUILDER
