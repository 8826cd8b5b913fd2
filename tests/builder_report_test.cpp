// What the builder reports besides building: a card item that its rule cuts
// to a width and that cannot hold its label text and the widest value of the
// data is warned of with the number of records cut; accented letters whose
// codes mark fields in a record are written as plain letters and counted,
// and the program finds the companies by their names so written. The
// bundled sample's cards show every sales figure whole.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "database/dictionary.h"
#include "database/records.h"
#include "errors_backend.h"
#include "output/recordformat.h"
#include "run_seeker.h"
#include "tools/builder.h"
#include "tools/csv.h"
#include "tools/sample.h"
#include "tools/schema.h"

namespace seeker::tools {
namespace {
namespace fs = std::filesystem;

class BuilderReport : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("builder_report_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

// Generated rows with cells of one column replaced, row by row, as CSV text.
std::string RowsWith(const std::string& column, const std::vector<std::string>& values) {
  CsvTable t = ParseCsv(GenerateSampleCsv(static_cast<long>(values.size()), 7), "sample");
  const int c = t.Column(column);
  EXPECT_GE(c, 0) << column;
  for (size_t r = 0; r < values.size(); ++r) t.rows[r].fields[static_cast<size_t>(c)] = values[r];
  std::string out;
  for (size_t i = 0; i < t.columns.size(); ++i) out.append(i ? "," : "").append(CsvField(t.columns[i]));
  out += "\r\n";
  for (const auto& row : t.rows) {
    for (size_t i = 0; i < row.fields.size(); ++i) out.append(i ? "," : "").append(CsvField(row.fields[i]));
    out += "\r\n";
  }
  return out;
}

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Card item 9 is the employee count ("EMPL: " in the bundled schema), cut
// to 30; item 10 the sales, cut to 17; item 7 the telephone, cut to 37.
TEST_F(BuilderReport, ACardItemThatCannotHoldItsLabelAndWidestValueIsWarnedOf) {
  struct Case {
    const char* what;
    int label;             // the label text changed
    std::string text;
    const char* column;
    std::vector<std::string> values;
    std::vector<std::string> warnings;
  } cases[] = {
      {"the bundled label holds seven digits", 0, "", "SALES", {"5000", "135830", "2160000"}, {}},
      {"twelve and five make 17", 23, "SALES $000: ", "SALES", {"5000", "99999"}, {}},
      {"twelve and seven make 19", 23, "SALES $000: ", "SALES", {"5000", "135830", "2160000"},
       {"card item 10 holds 17 characters, but its label \"SALES $000: \" and the widest value (7 characters) "
        "take 19: 2 records show it cut"}},
      {"one record of 31", 22, std::string(26, 'E'), "EMPLOYEES", {"0045", "12345", "9999"},
       {"card item 9 holds 30 characters, but its label \"" + std::string(26, 'E') +
        "\" and the widest value (5 characters) take 31: 1 record shows it cut"}},
      {"the telephone's 12 and 26 make 38", 18, std::string(26, 'P'), "PHONE", {"614-555-0100", ""},
       {"card item 7 holds 37 characters, but its label \"" + std::string(26, 'P') +
        "\" and the widest value (12 characters) take 38: 1 record shows it cut"}},
      // The label's own lines are cut to 30 on purpose: no warning.
      {"a label line", 0, "", "COMPANY", {std::string(45, 'A'), "B"}, {}},
  };
  for (const auto& c : cases) {
    Schema schema = BundledSchema();
    if (c.label > 0) schema.labels[static_cast<size_t>(c.label)] = c.text;
    fs::remove_all(dir_ / "DB");
    const BuildSummary summary = BuildDatabase(schema, ParseCsv(RowsWith(c.column, c.values), "t.csv"), "t.csv", dir_ / "DB");
    EXPECT_EQ(summary.warnings, c.warnings) << c.what;
  }
}

TEST_F(BuilderReport, TheBuildReportNamesTheItemAndTheRecordsCut) {
  std::ifstream in(fs::path(SEEKER_TOOLS_DIR) / "schema" / "industrial.json", std::ios::binary);
  std::string json((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t at = json.find("\"SALES $K: \"");
  ASSERT_NE(at, std::string::npos);
  json.replace(at, 12, "\"SALES $000: \"");
  std::ofstream(dir_ / "schema.json", std::ios::binary) << json;
  std::ofstream(dir_ / "c.csv", std::ios::binary) << RowsWith("SALES", {"135830", "2160000", "12"});
  const std::string cmd = testing::Quote(SEEKER_BUILDER) + " --data " + testing::Quote((dir_ / "c.csv").string()) +
                          " --schema " + testing::Quote((dir_ / "schema.json").string()) + " --out " +
                          testing::Quote((dir_ / "DB").string()) + " > " + testing::Quote((dir_ / "out").string());
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  const std::string report = Slurp(dir_ / "out");
  EXPECT_NE(report.find("seeker-build: 3 records, "), std::string::npos) << report;
  EXPECT_NE(report.find("\nseeker-build: warning: card item 10 holds 17 characters, but its label \"SALES $000: \" and "
                        "the widest value (7 characters) take 19: 2 records show it cut\n"),
            std::string::npos)
      << report;
}

// Code page 437 puts accented letters on the codes 127 to 150 that open and
// close a record's fields: they are written as their plain letters. Ü and Ö
// (154 and 153) lie beyond and stay.
TEST_F(BuilderReport, AccentedLettersOnFieldMarksBecomePlainLetters) {
  const std::vector<std::string> names = {"NESTL\xC3\x89 FOODS", "\xC3\x85KERS STYCKEBRUK", "M\xC3\x9CLLER TOOL",
                                          "FL\xC3\x86KT \xC3\x96L", "Caf\xC3\xA9 Gar\xC3\xA7on"};
  const std::vector<std::string> stored = {"NESTLE FOODS", "AKERS STYCKEBRUK", "M\x9ALLER TOOL", "FLAEKT \x99L",
                                           "Cafe Garcon"};
  const BuildSummary summary =
      BuildDatabase(BundledSchema(), ParseCsv(RowsWith("COMPANY", names), "t.csv"), "t.csv", dir_ / "DB");
  EXPECT_EQ(summary.transliterated, 5);  // É, Å, Æ, é, ç
  const std::string texts = Slurp(dir_ / "DB" / BundledSchema().files.recordTexts);
  for (const auto& name : stored) EXPECT_NE(texts.find("\x7F" + name), std::string::npos) << name;

  // The report counts them.
  std::ofstream(dir_ / "c.csv", std::ios::binary) << RowsWith("COMPANY", names);
  const std::string cmd = testing::Quote(SEEKER_BUILDER) + " --data " + testing::Quote((dir_ / "c.csv").string()) +
                          " --out " + testing::Quote((dir_ / "DB2").string()) + " > " +
                          testing::Quote((dir_ / "out").string());
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_NE(Slurp(dir_ / "out").find("\nseeker-build: 5 accented letters written as plain letters (their codes mark "
                                     "fields in a record)\n"),
            std::string::npos);

  // The program finds them by the names as written, Ü as it was typed.
  const std::string start = "<Enter><Idle 2><Enter><Enter>";
  auto find = [&](const std::string& word) {
    return start + "<Home><Down><Enter>" + word + "<Enter><Home><Down><Down><Down><Enter>1<Enter><Home><Down><Down><Enter>";
  };
  for (const auto& [word, name] : {std::pair<std::string, std::string>{"NESTLE", "NESTLE FOODS"},
                                    {"M\xC3\x9CLLER", "M\xC3\x9CLLER TOOL"}}) {
    const testing::Run run = testing::RunSeeker("builder-report-" + name.substr(0, 3), find(word) + "<Dump found>",
                                                {"--drive", "C=" + (dir_ / "DB2").string(), "--dump-dir", "."});
    EXPECT_EQ(run.status, 0) << run.stderrText;
    EXPECT_NE(run.screen("found").Dump().find(name), std::string::npos) << run.screen("found").Dump();
  }
}

// Every card of the bundled sample shows its company's sales figure whole.
TEST(BuilderSample, EveryCardShowsItsSalesFigureWhole) {
  fs::path sample(SEEKER_SAMPLE_DIR);
  if (!fs::exists(sample / "DIRDAT.WJP")) GTEST_SKIP() << "no sample database in this build";
  const fs::path dir = fs::temp_directory_path() / ("builder_sample_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::copy(sample, dir, fs::copy_options::recursive);
  testing::UseDrives({{'C', dir}});
  auto keys = testing::InstallCapture({});
  LoadDatabase();
  ResetFormatSources();
  const std::string label = "SALES $K: ";
  long shown = 0;
  for (uint32_t r = 1; r <= static_cast<uint32_t>(RecordCount()); ++r) {
    LineBuffer buffer = RunLineBuffer(kCardLineWidth, 1);
    const FormattedRecord card = FormatRecord({r, kTargetMarketCard, FormatMode::Layout}, FormatSettings{}, buffer);
    const std::string sales(FieldText(ReadRecord(r), 11));
    if (sales.empty()) continue;
    bool found = false;
    for (int l = 0; l <= card.lastLine && !found; ++l) {
      const std::string line = buffer.Get(l, 0);
      const size_t at = line.find(label);
      if (at == std::string::npos) continue;
      std::string figure = line.substr(at + label.size());
      figure.erase(figure.find_last_not_of(' ') + 1);
      ASSERT_EQ(figure, sales) << "record " << r;
      found = true;
    }
    ASSERT_TRUE(found) << "record " << r;
    ++shown;
  }
  // Nearly every company of the sample has sales (the sanitizer build's
  // sample is smaller than the bundled one).
  EXPECT_GT(shown, RecordCount() * 8 / 10);
  CloseAllFiles();
  fs::remove_all(dir);
}

}  // namespace
}  // namespace seeker::tools
