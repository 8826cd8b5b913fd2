// Bad company rows and bad schemas: each gives a message naming what is
// wrong and where, and leaves no database directory behind. Also the quoting
// of the company table that a good row may use.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "tools/build_error.h"
#include "tools/builder.h"
#include "tools/csv.h"
#include "tools/embedded.h"
#include "tools/sample.h"
#include "tools/schema.h"

namespace seeker::tools {
namespace {
namespace fs = std::filesystem;

// Feeds the builder faulty tables and schemas and compares the error text it raises. BuildMessage
// turns a build into a string, empty on success; the tests search it for the expected part and
// then ask NothingLeft whether the scratch directory is still empty. RowsWith makes the
// single-cell faults by replacing one value in a generated sample. SetUp starts every test with an
// empty directory named by process id, so test processes running side by side do not share one.
class BuilderErrors : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("builder_errors_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Builds and returns the error message ("" when the build succeeded).
  std::string BuildMessage(const Schema& schema, const std::string& csv) {
    // The table is parsed inside the try too, so errors from ParseCsv and from BuildDatabase both
    // come back as text. An exception of another type passes through and fails the test.
    try {
      BuildDatabase(schema, ParseCsv(csv, "COMPANIES.csv"), "COMPANIES.csv", dir_ / "DB");
    } catch (const BuildError& e) {
      return e.what();
    }
    return "";
  }
  bool NothingLeft() const { return fs::is_empty(dir_); }
  fs::path dir_;
};

// Three good rows in the bundled columns, with one cell replaced.
std::string RowsWith(const std::string& column, const std::string& value) {
  CsvTable t = ParseCsv(GenerateSampleCsv(3, 7), "sample");
  int c = t.Column(column);
  EXPECT_GE(c, 0) << column;
  t.rows[1].fields[static_cast<size_t>(c)] = value;
  std::string out;
  for (size_t i = 0; i < t.columns.size(); ++i) out.append(i ? "," : "").append(CsvField(t.columns[i]));
  out += "\r\n";
  for (const auto& r : t.rows) {
    for (size_t i = 0; i < r.fields.size(); ++i) out.append(i ? "," : "").append(CsvField(r.fields[i]));
    out += "\r\n";
  }
  return out;
}

TEST_F(BuilderErrors, AQuoteDoubledInsideAQuotedFieldIsOneQuote) {
  // Six quotes are the enclosing pair around two doubled ones and give two quotes; four give one;
  // two alone are an empty field.
  const CsvTable t = ParseCsv("COMPANY,CITY,NOTE\r\n\"ACME \"\"BEST\"\" TOOLS\",\"A, B\",\"\"\"\"\"\"\r\n\"\",X,\"\"\"\"\r\n", "t");
  ASSERT_EQ(t.rows.size(), 2u);
  EXPECT_EQ(t.rows[0].fields, (std::vector<std::string>{"ACME \"BEST\" TOOLS", "A, B", "\"\""}));
  EXPECT_EQ(t.rows[1].fields, (std::vector<std::string>{"", "X", "\""}));

  // Through the builder: the record keeps one quote where the table has two.
  const std::string csv = RowsWith("COMPANY", "ACME \"BEST\" TOOLS");
  // Makes sure the table really carries the doubled form, without which the checks after the build
  // would prove nothing.
  ASSERT_NE(csv.find("\"ACME \"\"BEST\"\" TOOLS\""), std::string::npos) << csv;
  ASSERT_EQ(BuildMessage(BundledSchema(), csv), "");
  std::ifstream in(dir_ / "DB" / BundledSchema().files.recordTexts, std::ios::binary);
  // The extra parentheses around the first iterator keep this line from being read as a function
  // declaration.
  const std::string texts((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(texts.find("ACME \"BEST\" TOOLS"), std::string::npos);
  EXPECT_EQ(texts.find("\"\""), std::string::npos);
}

TEST_F(BuilderErrors, BadRowsNameTheirLineAndColumn) {
  // The house character has code 127, the byte that opens the first field of a record, so it
  // cannot appear as text. The two long PRODUCTS values must meet different checks: 33000
  // characters fail on the record's own length, while 5000 get past that and fail on the room
  // required beyond the longest record.
  struct Case {
    const char* column;
    std::string value;
    std::string message;
  } cases[] = {
      {"PHONE", "12345", "line 3, column PHONE: \"12345\" is not a telephone number of 10 digits"},
      {"FAX", "CALL US", "line 3, column FAX: \"CALL US\" is not a telephone number"},
      {"SIC_CODES", "2011 9999", "line 3, column SIC_CODES: unknown value \"9999\" for SIC CODE"},
      {"SIC_CODES", "0111", "line 3, column SIC_CODES: unknown value \"0111\" for SIC CODE"},
      {"COUNTY", "NOWHERE", "line 3, column COUNTY: unknown value \"NOWHERE\" for COUNTY"},
      {"IMPORT_EXPORT", "MAYBE", "line 3, column IMPORT_EXPORT: unknown value \"MAYBE\" for IMPORT/EXPORT"},
      {"LOCATION_TYPE", "CAVE", "line 3, column LOCATION_TYPE: unknown value \"CAVE\" for LOCATION TYPE"},
      {"SALES", "12.5", "line 3, column SALES: \"12.5\" is not a whole number"},
      {"ZIP", "43A01", "line 3, column ZIP: \"43A01\" is not a whole number"},
      {"YEAR", "19845", "line 3, column YEAR: \"19845\" has more than 4 digits"},
      {"EMPLOYEES", "many", "line 3, column EMPLOYEES: \"many\" is not a whole number"},
      {"EMPLOYEES_ESTIMATED", "PERHAPS", "line 3, column EMPLOYEES_ESTIMATED: \"PERHAPS\" is not Y or N"},
      {"COMPANY", "HOUSE \xE2\x8C\x82 WORKS", "line 3, column COMPANY: the character \xE2\x8C\x82 (code 127) marks fields in a record"},
      {"COMPANY", "EURO \xE2\x82\xAC WORKS", "line 3, column COMPANY: a character that code page 437 cannot hold"},
      {"STREET", "12 MAIN\tST", "line 3, column STREET: a control character (code 9)"},
      {"PRODUCTS", std::string(33000, 'X'), "line 3: the record is"},
      {"PRODUCTS", std::string(5000, 'X'), "must hold 2000 bytes more than the longest record"},
  };
  Schema schema = BundledSchema();
  for (const auto& c : cases) {
    std::string message = BuildMessage(schema, RowsWith(c.column, c.value));
    EXPECT_NE(message.find(c.message), std::string::npos) << c.column << ": got " << message;
    // Nothing is cleaned up between cases, so checking here ties a leftover to the case that made
    // it.
    EXPECT_TRUE(NothingLeft()) << c.column;
  }
}

TEST_F(BuilderErrors, BadTablesAreRefused) {
  // The last table has no DIVISION column either, yet its expected message is about the rows, so
  // an empty table must be noticed before a missing column.
  struct Case {
    std::string csv;
    std::string message;
  } cases[] = {
      {"COMPANY\r\n\"OPEN\r\n", "COMPANIES.csv line 2: a quoted field is not closed"},
      {"COMPANY,CITY\r\nA,B,C\r\n", "COMPANIES.csv line 2: 3 fields where the header names 2"},
      {"COMPANY\r\nACME\r\n", "the header has no column \"DIVISION\""},
      {"COMPANY\r\n", "no company rows"},
  };
  Schema schema = BundledSchema();
  for (const auto& c : cases) {
    std::string message;
    try {
      message = BuildMessage(schema, c.csv);
    } catch (const BuildError& e) {
      message = e.what();
    }
    EXPECT_NE(message.find(c.message), std::string::npos) << "got " << message;
    EXPECT_TRUE(NothingLeft());
  }
  std::string many = "COMPANY\r\n";
  // One row above the limit: posting lists hold record numbers in 16 bits, which end at 65535.
  // This table also lacks DIVISION, so the count must be refused first.
  for (int i = 0; i < 65536; ++i) many += "X\r\n";
  EXPECT_NE(BuildMessage(schema, many).find("65536 companies, more than the 65535 records"), std::string::npos);
  EXPECT_TRUE(NothingLeft());
}

TEST_F(BuilderErrors, SchemasThatBreakALimitOfTheFormat) {
  using nlohmann::json;
  // Each case changes its own copy of this, so faults do not add up. The changes pick fields,
  // hints and menus by position, so reordering the bundled schema alters what they test.
  const json base = json::parse(*FindEmbeddedFile("industrial.json"));
  // Several changes count on the bundled sizes: three added hints make 11, so the schema holds 8,
  // and a single added menu must already pass the limit of 15.
  struct Case {
    const char* what;
    std::function<void(json&)> change;
    std::string message;
  } cases[] = {
      {"cache", [](json& j) { j["sizes"]["entryCache"] = 3001; }, "sizes.entryCache: 3001 is not a multiple of 3"},
      {"position block", [](json& j) { j["sizes"]["positionBlock"] = 1022; }, "sizes.positionBlock: 1022 is not a multiple of 4"},
      {"window", [](json& j) { j["sizes"]["recordWindow"] = 70000; }, "sizes.recordWindow: 70000 is above 65535"},
      {"term block", [](json& j) { j["sizes"]["termBlock"] = 1023; }, "lets an entry run only 1 bytes past its block"},
      {"hints", [](json& j) { for (int i = 0; i < 3; ++i) j["hints"].push_back(j["hints"][0]); }, "hints: 11 hints, more than 10"},
      {"hint number", [](json& j) { j["hints"][0]["error"] = 100; }, "hints[0].error: 100 is outside 10 to 99"},
      {"code width", [](json& j) { j["sizes"]["codeWidth"] = 2; }, "more than the code width of 2 digits can number"},
      {"size classes", [](json& j) { auto& v = j["searchFields"][11]["values"]; v.push_back(v[0]); }, "at most 9 values"},
      {"unsorted list", [](json& j) { j["searchFields"][13]["typeAhead"] = -1; }, "type-ahead mode -1 needs values in ascending order"},
      {"function keys", [](json& j) { for (int i = 0; i < 5; ++i) j["functionKeys"].push_back(1); }, "functionKeys: more than 10 keys"},
      {"menus", [](json& j) { j["menus"].push_back(j["menus"][0]); }, "at most 15 menus"},
      {"help topics", [](json& j) { j["help"].erase(0); }, "must hold the 7 help topics, or 9 with Printing and Exporting"},
      {"help line", [](json& j) { j["help"][0]["lines"][0] = std::string(71, 'A'); }, "more than 70"},
      {"profile", [](json& j) { for (int i = 0; i < 30; ++i) j["templates"]["card"].push_back({0, 0}); }, "must be the largest"},
      {"label", [](json& j) { j["templates"]["label"][0][1] = 500; }, "label number 500 has no label text"},
      {"export name", [](json& j) { j["exportFields"][0]["name"] = "COMPANY NAME"; }, "must end in a part in parentheses"},
      {"range field", [](json& j) { j["searchFields"][3]["entryType"] = 4; j["searchFields"][3].erase("values"); }, "cannot be a range field"},
      {"mask bit", [](json& j) { j["searchFields"][3] = {{"name", "CITY"}, {"entryType", 1}, {"key", {{"terms", {4}}}}};
                                  // searchFields[3] is field 4, as fields are numbered from one.
                                  // Its number goes into the term index as well as its key, so
                                  // that the two agree and the mask bit is what fails.
                                  j["termIndexes"][0]["fields"].push_back(4); }, "field 4 has no bit in a field mask"},
      {"layout area", [](json& j) { j["sizes"]["recordWindow"] = 40000; }, "layout area would need"},
      {"second directory", [](json& j) { json second = j["termIndexes"][0]; second["maskBytes"] = 8;
                                         // The copied index gets file names of its own, so it does
                                         // not share files with the first one and the refusal
                                         // expected is about what index 2 needs.
                                         second["blockFile"] = "DIRDAT.TB2"; second["entryFile"] = "DIRDAT.TE2";
                                         j["termIndexes"].push_back(second); j["sizes"]["maxTermLength"] = 20; },
       "term index 2 needs"},
  };
  std::string csv = GenerateSampleCsv(200, 3);
  for (const auto& c : cases) {
    json j = base;
    c.change(j);
    std::string message;
    try {
      // ParseSchema runs outside BuildMessage, so its errors need the catch below. A schema that
      // parses goes on to the build, and either stage may supply the message.
      Schema schema = ParseSchema(j.dump(), "SCHEMA.json");
      message = BuildMessage(schema, csv);
    } catch (const BuildError& e) {
      message = e.what();
    }
    EXPECT_NE(message.find(c.message), std::string::npos) << c.what << ": got " << message;
    EXPECT_TRUE(NothingLeft()) << c.what;
  }
}

// Texts that are no JSON, or hold a number beyond every double, are refused
// with a message naming the schema, never thrown past the builder.
TEST_F(BuilderErrors, SchemasThatAreNotJsonAreRefusedNamingTheFile) {
  for (const char* text : {"{\"sizes\": {\"entryCache\": 6e66866}}", "{\"sizes\": ", "1e400"}) {
    try {
      ParseSchema(text, "SCHEMA.json");
      ADD_FAILURE() << text << " was taken";
    } catch (const BuildError& e) {
      // With start position 0, rfind can match only at the front, so a result of 0 means the
      // message begins with this text.
      EXPECT_EQ(std::string(e.what()).rfind("SCHEMA.json: not valid JSON: ", 0), 0u) << e.what();
    }
  }
}

TEST_F(BuilderErrors, AFailedBuildKeepsTheOldDatabase) {
  Schema schema = BundledSchema();
  ASSERT_EQ(BuildMessage(schema, GenerateSampleCsv(20, 1)), "");
  auto before = fs::file_size(dir_ / "DB" / "DIRDAT.RTX");
  // The first database has 20 rows and this refused table 3, so a replaced text file would show in
  // its size.
  EXPECT_NE(BuildMessage(schema, RowsWith("PHONE", "1")), "");
  EXPECT_EQ(fs::file_size(dir_ / "DB" / "DIRDAT.RTX"), before);
  size_t entries = 0;
  // NothingLeft cannot serve here because DB has to stay; one entry means DB alone.
  for ([[maybe_unused]] auto& e : fs::directory_iterator(dir_)) ++entries;
  EXPECT_EQ(entries, 1u);  // no temporary directory left beside it
}

}  // namespace
}  // namespace seeker::tools
