// Searches of every entry type on a database built from a generated company
// CSV, each result checked against a computation over the CSV itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "database/dictionary.h"
#include "errors_backend.h"
#include "frame/globals.h"
#include "options/settings.h"
#include "search/notes.h"
#include "search/rangesearch.h"
#include "search/searchrun.h"
#include "search/termsearch.h"
#include "search_fixture.h"
#include "sets/hitstore.h"
#include "tools/builder.h"
#include "tools/csv.h"
#include "tools/sample.h"
#include "tools/schema.h"

namespace seeker {
namespace {

namespace fs = std::filesystem;
using testing::Records;

// These numbers select fields of the database built from BundledSchema, and the tests pair them
// with CSV columns by name: 1 with COUNTY, 3 with PRODUCTS and 6 with ZIP. If the schema order
// changes, these have to change with it.
constexpr int kCountyField = 1;
constexpr int kProductsField = 3;
constexpr int kZipField = 6;
constexpr long kCompanies = 3000;

// Splits text into upper-cased words, the tests' own reference for what the index should hold.
// Letters, digits, apostrophes and bytes from 128 up belong to a word; anything else ends it. The
// appended space flushes the last word. Apostrophes are stripped at the ends but kept inside, so
// "O'Steel 'n' wire" gives O'STEEL, N and WIRE, and a run of apostrophes alone gives nothing.
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> out;
  std::string w;
  for (char c : text + " ") {
    auto u = static_cast<unsigned char>(c);
    bool word = std::isalnum(u) || c == '\'' || u >= 128;
    if (word) {
      w += static_cast<char>(std::toupper(u));
    } else {
      while (!w.empty() && w.front() == '\'') w.erase(0, 1);
      while (!w.empty() && w.back() == '\'') w.pop_back();
      if (!w.empty()) out.push_back(w);
      w.clear();
    }
  }
  return out;
}

class SearchDatabaseTest : public ::testing::Test {
 protected:
  // Builds the database once per suite and keeps the parsed CSV beside it for computing expected
  // results. The derived screen fixture runs this again for its own suite. Because tests of one
  // suite share the database files, whatever one test writes there can be seen by the tests that
  // follow it.
  static void SetUpTestSuite() {
    dir = new fs::path(testing::ScratchDir("database"));
    csv = new tools::CsvTable(tools::ParseCsv(tools::GenerateSampleCsv(kCompanies, 5), "sample"));
    tools::BuildSummary summary = tools::BuildDatabase(tools::BundledSchema(), *csv, "sample", *dir / "db");
    // The builder reports a CSV line number for each record, while the tests need an index into
    // csv->rows. The map joins the two, so rowOfRecord[0] is the row index of record 1. A reported
    // line that has no row makes at() throw and stops the suite during setup.
    std::map<int, size_t> rowOfLine;
    for (size_t i = 0; i < csv->rows.size(); ++i) rowOfLine[csv->rows[i].line] = i;
    rowOfRecord = new std::vector<size_t>;
    for (int line : summary.csvLineOfRecord) rowOfRecord->push_back(rowOfLine.at(line));
  }
  static void TearDownTestSuite() {
    // Setting SEEKER_KEEP_SCRATCH to any value keeps the built database on disk after the run. The
    // heap objects are freed either way.
    if (!std::getenv("SEEKER_KEEP_SCRATCH")) fs::remove_all(*dir);
    delete dir;
    delete csv;
    delete rowOfRecord;
  }

  // The order matters: drive C must point at the built database before LoadDatabase, and the set
  // table is sized from dictionary.largestValueList, so it comes after the load.
  void SetUp() override {
    testing::UseDrives({{'C', *dir / "db"}});
    keys = testing::InstallCapture({});
    LoadDatabase();
    testing::FreshStore();
    setTable.Allocate(dictionary.largestValueList);
    BuildSettings();
  }
  void TearDown() override { CloseAllFiles(); }

  // The records whose CSV row passes the test.
  template <typename Test>
  static Records Where(Test test) {
    Records out;
    int column = -1;
    (void)column;
    // Record numbers start at 1 while rowOfRecord starts at 0, hence r + 1. Walking r upwards also
    // returns the records in ascending order, which the comparisons with SetRecords and the set
    // algorithms in the tests depend on.
    for (size_t r = 0; r < rowOfRecord->size(); ++r)
      if (test(csv->rows[(*rowOfRecord)[r]].fields)) out.push_back(static_cast<Record>(r + 1));
    return out;
  }
  static std::string Column(const std::vector<std::string>& row, const char* name) {
    return row[static_cast<size_t>(csv->Column(name))];
  }
  // Matches whole words only, and the word must be given in upper case because Words returns upper
  // case.
  static Records WithWord(const std::string& word) {
    return Where([&](const auto& row) {
      auto w = Words(Column(row, "PRODUCTS"));
      return std::find(w.begin(), w.end(), word) != w.end();
    });
  }
  // The most common product words of the CSV.
  static std::vector<std::string> CommonWords() {
    std::map<std::string, int> counts;
    for (const auto& row : csv->rows) {
      auto w = Words(Column(row.fields, "PRODUCTS"));
      // Going through a set counts a word once per company however often it is repeated in the
      // row, so the counts are numbers of companies, not of occurrences.
      for (const auto& x : std::set<std::string>(w.begin(), w.end())) ++counts[x];
    }
    std::vector<std::pair<int, std::string>> byCount;
    for (auto& [w, c] : counts) byCount.push_back({c, w});
    // Sorting through reverse iterators puts the highest count first. Equal counts are ordered by
    // the word, descending, so the choice is the same on each run over the same CSV.
    std::sort(byCount.rbegin(), byCount.rend());
    std::vector<std::string> out;
    for (size_t i = 0; i < 5 && i < byCount.size(); ++i) out.push_back(byCount[i].second);
    return out;
  }

  // Runs one typed line against the product words. The line is passed both as typed and split into
  // terms; the tests expect the typed form to come back in the set name.
  TermEntryOutcome Terms(const std::string& line) {
    IndexTermSource source;
    PostingsSection section = PostingsSection::OfField(kProductsField);
    return RunTermEntry(source, section, kProductsField, FieldName(kProductsField), line, SplitTermLine(line));
  }

  static fs::path* dir;
  static tools::CsvTable* csv;
  static std::vector<size_t>* rowOfRecord;
  std::shared_ptr<testing::KeyQueue> keys;
};

fs::path* SearchDatabaseTest::dir = nullptr;
tools::CsvTable* SearchDatabaseTest::csv = nullptr;
std::vector<size_t>* SearchDatabaseTest::rowOfRecord = nullptr;

TEST_F(SearchDatabaseTest, EveryCountyValueFindsTheCompaniesOfThatCounty) {
  int values = ValueCount(kCountyField);
  ASSERT_GT(values, 1);
  for (int v = 1; v <= values; ++v) {
    // A fresh store for each value lets every search expect its result in set 1 and keeps earlier
    // hits from piling up.
    testing::FreshStore();
    SearchRequest request;
    request.field = kCountyField;
    request.fieldName = FieldName(kCountyField);
    std::string county = ValueText(kCountyField, v);
    request.items = {{v, county, 0}};
    RunSearch(request);
    ASSERT_EQ(setCount, 1);
    EXPECT_EQ(SetNameOf(1), FieldName(kCountyField) + ": " + county);
    EXPECT_EQ(SetRecords(1), Where([&](const auto& row) { return Column(row, "COUNTY") == county; })) << county;
  }
}

TEST_F(SearchDatabaseTest, ProductWordsAndTheirCombinations) {
  auto common = CommonWords();
  ASSERT_GE(common.size(), 2u);
  const std::string a = common[0], b = common[1];
  Records inA = WithWord(a), inB = WithWord(b), both, either;
  // Both inputs must be sorted for the set algorithms, which Where guarantees by returning
  // ascending record numbers.
  std::set_intersection(inA.begin(), inA.end(), inB.begin(), inB.end(), std::back_inserter(both));
  std::set_union(inA.begin(), inA.end(), inB.begin(), inB.end(), std::back_inserter(either));

  TermEntryOutcome single = Terms(a);
  ASSERT_EQ(single.kind, TermEntryOutcome::Kind::Done);
  EXPECT_EQ(SetRecords(single.set), inA);
  EXPECT_EQ(SetNameOf(single.set), FieldName(kProductsField) + ": " + a);

  // Four ways of writing the same pair of words, all expected to find the companies that have
  // both. The NEAR line is held to the same result as AND, so it relies on the generated data
  // having no company where the two would differ.
  for (const std::string& line : {a + " AND " + b, a + " " + b, a + " NEAR " + b + " (3)", a + "," + b}) {
    testing::FreshStore();
    TermEntryOutcome out = Terms(line);
    ASSERT_EQ(out.kind, TermEntryOutcome::Kind::Done) << line;
    EXPECT_EQ(setCount, 1) << line;
    EXPECT_EQ(SetRecords(1), both) << line;
    EXPECT_EQ(SetNameOf(1), FieldName(kProductsField) + ": " + line);
  }
  testing::FreshStore();
  Terms(a + " OR " + b);
  EXPECT_EQ(SetRecords(1), either);
}

TEST_F(SearchDatabaseTest, PrefixWordsListAndUnite) {
  std::string word = CommonWords()[0];
  std::string prefix = word.substr(0, 3);
  // A single prefix word gives a list to pick from instead of a set. The two-word entry further
  // down goes straight to a set.
  TermEntryOutcome listed = Terms(prefix + "?");
  ASSERT_EQ(listed.kind, TermEntryOutcome::Kind::ShowList);
  EXPECT_EQ(setCount, 0);  // nothing is searched until the user picks
  std::set<std::string> expected;
  for (const auto& row : csv->rows)
    for (const auto& w : Words(Column(row.fields, "PRODUCTS")))
      if (w.rfind(prefix, 0) == 0) expected.insert(w);
  std::set<std::string> shown;
  for (const auto& item : listed.list.items) shown.insert(item.term);
  // Words of the other term field may share the index; the listed ones are the product words.
  EXPECT_EQ(shown, expected);

  // In an entry of two words the prefix word's matches are united.
  Records withPrefix = Where([&](const auto& row) {
    for (const auto& w : Words(Column(row, "PRODUCTS")))
      if (w.rfind(prefix, 0) == 0) return true;
    return false;
  });
  // The same prefix stands on both sides of OR because a union of a set with itself changes
  // nothing. The result must therefore be just the companies with some word starting with the
  // prefix.
  TermEntryOutcome out = Terms(prefix + "? OR " + prefix + "?");
  ASSERT_EQ(out.kind, TermEntryOutcome::Kind::Done);
  EXPECT_EQ(SetRecords(out.set), withPrefix);
}

TEST_F(SearchDatabaseTest, MissingWordsAreUnavailableOrListed) {
  // One missing word on its own gives a list of neighbouring words, while a missing word in an
  // entry of two makes the whole entry unavailable.
  TermEntryOutcome listed = Terms("QQQQQQ");
  ASSERT_EQ(listed.kind, TermEntryOutcome::Kind::ShowList);
  EXPECT_LE(listed.list.firstAfterPlace, 6);
  // firstAfterPlace counts from 1, so the items before it are those at indexes 0 to
  // firstAfterPlace - 2. With 6, indexes 0 to 4 must sort before the missing word; with 1, nothing
  // is checked.
  for (size_t i = 0; i + 1 < static_cast<size_t>(listed.list.firstAfterPlace); ++i)
    EXPECT_LT(listed.list.items[i].term, "QQQQQQ");
  TermEntryOutcome two = Terms("QQQQQQ XXXXXX");
  EXPECT_EQ(two.kind, TermEntryOutcome::Kind::Unavailable);
  // Both words are missing, and the first one typed is the one reported. The failed entry must
  // leave neither a set nor any hits behind.
  EXPECT_EQ(two.unavailableWord, "QQQQQQ");
  EXPECT_EQ(setCount, 0);
  EXPECT_EQ(hitsUsed, 0);
}

TEST_F(SearchDatabaseTest, ZipRangesFindTheCompaniesBetweenTheBounds) {
  auto zipOf = [&](const auto& row) { return std::stol(Column(row, "ZIP")); };
  RangeFiles files = RangeFilesOf(kZipField);
  long someZip = zipOf(csv->rows[csv->rows.size() / 2].fields);
  struct Case {
    std::string lower, upper, name;
    long lo, hi;
  };
  // Each case gives the bounds as typed, the expected name and the range that should really be
  // searched. An empty upper bound is open, written here as 999999. Bounds typed in reverse, 45000
  // and 44000, still search 44000 to 45000, but the name keeps the typed order. Two equal bounds
  // find that one ZIP code.
  const std::vector<Case> cases = {
      {"44000", "", "44000+", 44000, 999999},
      {"45000", "44000", "45000-44000", 44000, 45000},
      {std::to_string(someZip), std::to_string(someZip), std::to_string(someZip) + "-" + std::to_string(someZip),
       someZip, someZip},
      {"999990", "", "999990+", 999990, 999999},
      {"0", "", "0+", 0, 999999},
  };
  for (const auto& c : cases) {
    testing::FreshStore();
    RangeOutcome out = RunRangeSearch(files, RecordCount(), FieldName(kZipField), c.lower, c.upper);
    // Set 1 is expected in every case, however many companies the range finds.
    EXPECT_EQ(out.set, 1);
    EXPECT_EQ(SetNameOf(1), FieldName(kZipField) + ": " + c.name);
    EXPECT_EQ(SetRecords(1), Where([&](const auto& row) { return zipOf(row) >= c.lo && zipOf(row) <= c.hi; }))
        << c.name;
  }
}

TEST_F(SearchDatabaseTest, NotesAreStoredAndSearched) {
  NoteFiles& files = DatabaseNoteFiles();
  struct Note {
    uint32_t record;
    const char* text;
  };
  const std::vector<Note> notes = {{5, "Steel and wire"}, {9, "Stainless-steelworks"}, {12, "O'STEEL"},
                                   {20, "steel"}};
  // The record's current link is read first and handed to StoreNote. All four notes go into note
  // 1, so note 2 has nothing to find at the end of the test.
  for (const auto& n : notes) {
    NoteLink link = ReadNoteLink(files, n.record);
    StoreNote(files, n.record, 1, n.text, link);
  }
  int noteField = dictionary.firstNoteField;
  struct Case {
    const char* line;
    Records expected;
  };
  // STEEL ignores case and finds records 5 and 20. Record 12 is left out because the apostrophe
  // makes O'STEEL one word. STEEL? also finds record 9, since the hyphen splits off STEELWORKS. A
  // lone ? finds every record with a note.
  const std::vector<Case> cases = {{"STEEL", {5, 20}}, {"STEEL?", {5, 9, 20}}, {"?", {5, 9, 12, 20}},
                                   {"WIRE", {5}}};
  for (const auto& c : cases) {
    testing::FreshStore();
    NoteSearchOutcome out = SearchNotes(files, 1, FieldName(noteField), c.line);
    ASSERT_FALSE(out.unavailable) << c.line;
    EXPECT_EQ(SetRecords(out.set), c.expected) << c.line;
    EXPECT_EQ(SetNameOf(out.set), FieldName(noteField) + ": " + c.line);
  }
  EXPECT_TRUE(SearchNotes(files, 1, FieldName(noteField), "COPPER").unavailable);
  // Note 2 belongs to the field numbered one below firstNoteField, so the field numbers run
  // opposite to the note numbers.
  EXPECT_TRUE(SearchNotes(files, 2, FieldName(noteField - 1), "STEEL").unavailable);
}

}  // namespace
}  // namespace seeker

#include "frame/mainloop.h"
#include "frame/menudriver.h"
#include "platform/keyscript.h"
#include "search/searchscreens.h"
#include "sets/setnames.h"
#include "sets/setsmenu.h"
#include "ui/menus.h"
#include "ui/screen.h"

namespace seeker {
namespace {

// The search screens through the real menu driver, keys from a key script.
class SearchScreenTest : public SearchDatabaseTest {
 protected:
  // The base fixture has to run first, because it loads the database that the menu and search
  // setup builds on. The menu state is global, so it is reset here to stop one test's highlight
  // from carrying over to the next.
  void SetUp() override {
    SearchDatabaseTest::SetUp();
    ResetScreenStack();
    ResetMenus();
    ResetMenuDriver();
    selection = {};
    LoadMenuGeometry();
    InstallSearch();
    UpdateGroupMode();
    UpdateSetNumbers();
  }
  // The search hooks are removed before the base fixture closes the database files.
  void TearDown() override {
    ResetSearchHooks();
    SearchDatabaseTest::TearDown();
  }
  // Runs the search screen of a field on the keys; true when they ran out.
  bool Search(int field, const std::string& script) {
    // Each call installs a new backend with its own key script, so a test can run several searches
    // in turn. Screen dumps land in the suite's directory, where Dump reads them. Running out of
    // keys throws ProgramEnd, so a false result means the screen returned by itself.
    InstallBackend(std::make_unique<ScriptBackend>(ParseKeyScript(script), *dir, true));
    currentField = field;
    currentMenu = MENU_SEARCH;
    try {
      SearchScreen();
    } catch (const ProgramEnd&) {
      return true;
    }
    return false;
  }
  // A dump that was never written reads as an empty string, so the text searches in the tests fail
  // rather than throw.
  static std::string Dump(const std::string& name) {
    std::ifstream in(*dir / (name + ".txt"));
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
};

TEST_F(SearchScreenTest, EnterOnAnUnmarkedValueSearchesItAlone) {
  EXPECT_FALSE(Search(kCountyField, "<Down><Enter>"));
  ASSERT_EQ(setCount, 1);
  // The highlight starts on value 1, and one Down moves it to value 2.
  std::string county = ValueText(kCountyField, 2);
  EXPECT_EQ(ReadSetName(1), FieldName(kCountyField) + ": " + county);
  EXPECT_EQ(SetRecords(1), Where([&](const auto& row) { return Column(row, "COUNTY") == county; }));
  EXPECT_EQ(currentMenu, MENU_SETS);
  EXPECT_EQ(selection[MENU_SEARCH], 2);  // the highlight stays on the value searched
}

TEST_F(SearchScreenTest, ASearchWithinSetThreeEndsInItsNumber) {
  // Deals the records out to three sets by remainder: set 1 gets 1, 4, 7, set 2 gets 2, 5, 8 and
  // set 3 gets 3, 6, 9, up to 3000. No record is in two sets, so searching in the wrong set would
  // show in the result.
  for (int k = 0; k < 3; ++k) {
    Records every;
    for (Record r = static_cast<Record>(1 + k); r <= kCompanies; r = static_cast<Record>(r + 3)) every.push_back(r);
    testing::AddStoredSet(every);
    WriteSearchSetName(k + 1);
  }
  ChangeSearchSet(3);
  EXPECT_FALSE(Search(kCountyField, "<Enter>"));
  std::string county = ValueText(kCountyField, 1);
  // Three sets exist already, so the search makes number 4. The suffix names the set searched in.
  EXPECT_EQ(ReadSetName(4), FieldName(kCountyField) + ": " + county + " (in #3)");
  // Only the county's records that are multiples of 3 remain, as those are the members of set 3.
  Records expected;
  for (Record r : Where([&](const auto& row) { return Column(row, "COUNTY") == county; }))
    if ((r - 3) % 3 == 0) expected.push_back(r);
  EXPECT_EQ(SetRecords(4), expected);
}

TEST_F(SearchScreenTest, EscapeWhileMarkedValuesAreSearchedLeavesTheSetList) {
  testing::AddStoredSet({1, 2, 3});
  WriteSearchSetName(1);
  // Changing the settings row alone is not enough; UpdateGroupMode must follow for the search
  // screen to work in the new mode.
  settings.row(kRowGroupSearch).current = kSetsOnly;
  UpdateGroupMode();
  EXPECT_FALSE(Search(kCountyField, "<F7><Enter><Busy><Esc>"));
  // The cancelled search must give back everything it took, leaving the one set stored beforehand
  // and its three hits.
  EXPECT_EQ(setCount, 1);
  EXPECT_EQ(hitsUsed, 3);
  EXPECT_EQ(currentMenu, MENU_SEARCH);
}

TEST_F(SearchScreenTest, TooManySetsForTheMarkedValuesIsRefused) {
  // With 249 sets stored, only one more fits under the limit of 250. Two marked values would need
  // 251, so the search is refused as a whole and not even the first value gets a set. The stored
  // sets are empty because only their number matters.
  for (int k = 0; k < 249; ++k) testing::AddStoredSet({});
  settings.row(kRowGroupSearch).current = kSetsOnly;
  UpdateGroupMode();
  Search(kCountyField, "<F9><Down><F9><Enter><Dump limit>x");
  EXPECT_EQ(setCount, 249);
  EXPECT_NE(Dump("limit").find("of sets allowed (250)."), std::string::npos) << Dump("limit");
}

TEST_F(SearchScreenTest, TypedWordsAndRanges) {
  std::string word = CommonWords()[0];
  EXPECT_FALSE(Search(kProductsField, word + "<Enter>"));
  ASSERT_EQ(setCount, 1);
  EXPECT_EQ(ReadSetName(1), FieldName(kProductsField) + ": " + word);
  EXPECT_EQ(SetRecords(1), WithWord(word));

  // The second Enter leaves the upper bound empty, which gives the open range 44000+. The store is
  // not cleared in between, so this becomes set 2.
  EXPECT_FALSE(Search(kZipField, "44000<Enter><Enter>"));
  ASSERT_EQ(setCount, 2);
  EXPECT_EQ(ReadSetName(2), FieldName(kZipField) + ": 44000+");
}

TEST_F(SearchScreenTest, AMissingWordIsNamedInTheTitle) {
  Search(kProductsField, "QQQQQQ XXXXXX<Enter><Dump again><Esc>");
  EXPECT_NE(Dump("again").find("QQQQQQ Unavailable"), std::string::npos) << Dump("again");
  EXPECT_EQ(setCount, 0);
}

TEST_F(SearchScreenTest, APrefixWordListsWordsToPick) {
  std::string word = CommonWords()[0];
  std::string prefix = word.substr(0, 3);
  // The first Enter brings up the list and the second picks the highlighted word. Which word that
  // is depends on the data, so the set name is only checked to begin with the prefix.
  EXPECT_FALSE(Search(kProductsField, prefix + "?<Enter><Dump list><Enter>"));
  EXPECT_NE(Dump("list").find(word), std::string::npos) << Dump("list");
  ASSERT_EQ(setCount, 1);
  EXPECT_EQ(ReadSetName(1).rfind(FieldName(kProductsField) + ": " + prefix, 0), 0u);
}

}  // namespace
}  // namespace seeker

#include "search/noteeditor.h"

namespace seeker {
namespace {

TEST_F(SearchScreenTest, TheNoteEditorStoresBothNotesAsTyped) {
  currentMenu = MENU_OUTPUT;
  // The first note is entered, Escape returns to it, and it is typed again before the second note.
  // ProgramEnd is not caught here, so an editor that wanted more keys than these would fail the
  // test.
  InstallBackend(std::make_unique<ScriptBackend>(
      ParseKeyScript("Cold Steel<Enter><Dump editor><Esc>Steel and wire<Enter>Rolled goods<Enter>"), *dir, true));
  EditRecordNotes(7);
  EXPECT_EQ(currentNotes.text[1], "Steel and wire");
  EXPECT_EQ(currentNotes.text[2], "Rolled goods");
  EXPECT_EQ(currentNotes.count, 2);
  EXPECT_NE(Dump("editor").find("INPUT \"DATA\" FIELD ENTRY (40 CHAR MAX)"), std::string::npos) << Dump("editor");
  // The first note was stored once and then rewritten in place.
  NoteFiles& files = DatabaseNoteFiles();
  EXPECT_EQ(ReadNoteLink(files, 7).text[1], 2);
  EXPECT_EQ(files.text[1]->Get(1).substr(0, 3), " 1 ");
  EXPECT_EQ(currentMenu, MENU_OUTPUT);

  // The note field searches find it.
  testing::FreshStore();
  // Searching note 2 with the field just below firstNoteField shows that the editor put the second
  // text in its own place and made it searchable.
  NoteSearchOutcome out = SearchNotes(files, 2, FieldName(dictionary.firstNoteField - 1), "ROLLED");
  EXPECT_EQ(SetRecords(out.set), (Records{7}));
}

}  // namespace
}  // namespace seeker
