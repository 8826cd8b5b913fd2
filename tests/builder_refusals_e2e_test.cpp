// The builder run as a program refuses what it must not do: replace an output
// directory holding the user's files or notes, read a schema with a value of
// the wrong type, or read a company table that names a column twice. Each
// refusal is a message naming what is wrong and where, and exit status 1.
#include <gtest/gtest.h>

#ifdef SEEKER_BUILDER

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "database/dictionary_reader.h"
#include "tools/build_error.h"
#include "tools/builder.h"
#include "tools/csv.h"
#include "tools/embedded.h"
#include "tools/sample.h"
#include "tools/schema.h"

namespace seeker::tools {
namespace {
namespace fs = std::filesystem;
using nlohmann::json;

// Runs the builder through the shell and judges it by its exit status, its stderr and what it
// leaves on disk. Run keeps the captured text in message_, which the checks read before the next
// Run replaces it. The first test prepares an output directory, snapshots a file in it and
// compares after the run; the others write a changed schema or table beside the target and expect
// no database. The mutation test alone stays in the process and calls ParseSchema directly. Slurp
// and Spit move whole files as raw bytes, so the comparisons are exact.
std::string Quote(const std::string& s) { return "'" + s + "'"; }

// A file that cannot be opened gives an empty string and no error of its own.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void Spit(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

class BuilderRefusals : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("builder_refusals_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Runs the builder with `args`; its exit status, stderr in `message_`.
  int Run(const std::string& args) {
    // The arguments reach the shell as they are, so the callers quote their paths; Quote needs a
    // text without a single quote in it. The stderr file lies in dir_ and counts as an entry
    // there.
    const std::string cmd = Quote(SEEKER_BUILDER) + " " + args + " > /dev/null 2> " + Quote((dir_ / "stderr").string());
    int status = std::system(cmd.c_str());
    message_ = Slurp(dir_ / "stderr");
    // A builder ended by a signal gives a status above 128, so a crash cannot pass for the refusal
    // status 1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  // Uses another count and seed than the run under test, so that an earlier database and its
  // replacement are built from different tables.
  int BuildSample(const fs::path& out) { return Run("--sample 30 --seed 2 --out " + Quote(out.string())); }
  fs::path dir_;
  std::string message_;
};

// The note files of the database at `db`: text 1, text 2, bitmap.
std::vector<fs::path> NoteFiles(const fs::path& db) {
  // The dictionary says which files hold the notes: they are three neighbours in its file list,
  // starting at firstNoteFile.
  Dictionary d = ParseDictionary(Slurp(db / "DIRDAT.WJP"));
  std::vector<fs::path> out;
  for (int k = 0; k < 3; ++k) out.push_back(db / d.fileList[static_cast<size_t>(d.firstNoteFile + k)]);
  return out;
}

TEST_F(BuilderRefusals, TheOutputDirectoryIsReplacedOnlyWhenTheBuilderMadeIt) {
  // An ASSERT_EQ in a prepare step leaves only that step; the loop then goes on with whatever
  // stands at the output. The cases with an empty message are those where the builder may replace:
  // nothing there, an empty directory, or its own files, to which the set names in DIRDAT.406
  // belong.
  struct Case {
    const char* what;
    std::function<void(const fs::path& out)> prepare;  // what stands at out
    std::string message;                               // "" = the build goes ahead
    std::string keptFile;                              // a file of the user's that must be left as it was
  } cases[] = {
      {"nothing there", [](const fs::path&) {}, "", ""},
      {"an empty directory", [](const fs::path& out) { fs::create_directory(out); }, "", ""},
      {"an earlier database", [this](const fs::path& out) { ASSERT_EQ(BuildSample(out), 0); }, "", ""},
      {"an earlier database with its set names",
       [this](const fs::path& out) { ASSERT_EQ(BuildSample(out), 0); Spit(out / "DIRDAT.406", std::string(70, 'N')); }, "", ""},
      {"a file", [](const fs::path& out) { Spit(out, "COMPANY\r\nACME\r\n"); }, "is a file, not a directory", "."},
      {"a directory of documents",
       [](const fs::path& out) { fs::create_directory(out); Spit(out / "letter.txt", "Dear"); },
       "is not empty and holds no Seeker database (no DIRDAT.WJP): letter.txt", "letter.txt"},
      {"a saved set list",
       [this](const fs::path& out) { ASSERT_EQ(BuildSample(out), 0); Spit(out / "OHIO.STL", "list"); },
       "holds files that are not part of a Seeker database: OHIO.STL (set lists and exports", "OHIO.STL"},
      {"an export and a folder",
       [this](const fs::path& out) { ASSERT_EQ(BuildSample(out), 0); Spit(out / "EXPORT.TXT", "x"); fs::create_directory(out / "old"); },
       "not part of a Seeker database: EXPORT.TXT, old", "EXPORT.TXT"},
      {"a damaged dictionary", [](const fs::path& out) { fs::create_directory(out); Spit(out / "DIRDAT.WJP", "hello"); },
       "cannot be read as a Seeker dictionary", "DIRDAT.WJP"},
      {"a note bit",
       [this](const fs::path& out) {
         ASSERT_EQ(BuildSample(out), 0);
         std::string bitmap = Slurp(NoteFiles(out)[2]);
         // Sets one bit in the second byte of the bitmap. That alone must make the builder refuse,
         // although the note texts are unchanged.
         bitmap[1] = '\x04';
         Spit(NoteFiles(out)[2], bitmap);
       },
       "holds notes (in DIRDAT.UBM)", "DIRDAT.UBM"},
      {"a note text",
       [this](const fs::path& out) {
         ASSERT_EQ(BuildSample(out), 0);
         std::string text = Slurp(NoteFiles(out)[0]);
         // Overwrites two characters without moving the rest. The 19 characters of the note are
         // then padded to the length of the original text, which doubles the file; this needs a
         // text of at least 19 characters, or the count of blanks would wrap round.
         text.replace(0, 2, " 1");
         Spit(NoteFiles(out)[0], text + "CALL BACK ON MONDAY" + std::string(text.size() - 19, ' '));
       },
       "holds notes (in DIRDAT.UN1)", "DIRDAT.UN1"},
  };
  for (const auto& c : cases) {
    const fs::path out = dir_ / "DB";
    // Each case starts with nothing at the output, whatever the one before left or built there.
    fs::remove_all(out);
    c.prepare(out);
    // "." stands for the output path itself, for the case where it is a plain file.
    const fs::path kept = c.keptFile == "." ? out : out / c.keptFile;
    const std::string before = c.keptFile.empty() ? "" : Slurp(kept);
    // The company table is read from inside the output when it is a file.
    const std::string args = c.keptFile == "." ? "--data " + Quote(out.string()) + " --out " + Quote(out.string())
                                               : "--sample 40 --seed 5 --out " + Quote(out.string());
    const int status = Run(args);
    if (c.message.empty()) {
      EXPECT_EQ(status, 0) << c.what << ": " << message_;
      EXPECT_TRUE(fs::exists(out / "DIRDAT.WJP")) << c.what;
      continue;
    }
    EXPECT_EQ(status, 1) << c.what;
    // The message must begin with the program's name and the output path as given, so that the
    // user sees which directory was refused.
    EXPECT_NE(message_.find("seeker-build: --out " + out.string()), std::string::npos) << c.what << ": " << message_;
    EXPECT_NE(message_.find(c.message), std::string::npos) << c.what << ": got " << message_;
    // Compares contents, since a file rewritten with other bytes would still exist.
    EXPECT_EQ(Slurp(kept), before) << c.what;
    size_t entries = 0;
    for ([[maybe_unused]] auto& e : fs::directory_iterator(dir_)) ++entries;
    EXPECT_EQ(entries, 2u) << c.what;  // DB and the captured stderr, nothing built beside them
  }
}

TEST_F(BuilderRefusals, ASchemaValueOfTheWrongTypeIsNamedByItsPath) {
  const json base = json::parse(*FindEmbeddedFile("industrial.json"));
  // A path in a message joins names with dots and counts list items from 0, as in
  // templates.card[0][1]. In nlohmann JSON a braced list of pairs that start with a string makes
  // an object, so {{"numbers", "7"}} is an object whose value is a text where a number belongs.
  struct Case {
    std::function<void(json&)> change;
    std::string message;
  } cases[] = {
      {[](json& j) { j["namesInFile"] = 3; }, "SCHEMA.json: namesInFile: must be true or false"},
      {[](json& j) { j["sizes"] = 5; }, "SCHEMA.json: sizes: must be an object"},
      {[](json& j) { j["files"] = "DIRDAT"; }, "SCHEMA.json: files: must be an object"},
      {[](json& j) { j["fieldMenu"] = json::array(); }, "SCHEMA.json: fieldMenu: must be an object"},
      {[](json& j) { j["titleLine"] = 12; }, "SCHEMA.json: titleLine: must be a text"},
      {[](json& j) { j["searchFields"][11]["key"] = {{"numbers", "7"}}; }, "SCHEMA.json: searchFields[11].key.numbers: must be a whole number"},
      {[](json& j) { j["searchFields"][2] = 4; }, "SCHEMA.json: searchFields[2]: must be an object"},
      {[](json& j) { j["recordFields"][0] = "COMPANY"; }, "SCHEMA.json: recordFields[0]: must be an object"},
      {[](json& j) { j["orderKeys"][0]["numeric"] = "yes"; }, "SCHEMA.json: orderKeys[0].numeric: must be true or false"},
      {[](json& j) { j["orderKeys"][1] = 7; }, "SCHEMA.json: orderKeys[1]: must be an object"},
      {[](json& j) { j["templates"] = json::array(); }, "SCHEMA.json: templates: must be an object"},
      {[](json& j) { j["templates"]["card"][0][1] = "A"; }, "SCHEMA.json: templates.card[0][1]: must be a whole number"},
      {[](json& j) { j["help"][2] = json::array(); }, "SCHEMA.json: help[2]: must be an object"},
      {[](json& j) { j["termIndexes"][0] = nullptr; }, "SCHEMA.json: termIndexes[0]: must be an object"},
      {[](json& j) { j["exportFields"][0] = true; }, "SCHEMA.json: exportFields[0]: must be an object"},
  };
  for (const auto& c : cases) {
    json j = base;
    c.change(j);
    // The schema goes through a file because the program takes a path; its name, SCHEMA.json, is
    // what the messages start with.
    Spit(dir_ / "SCHEMA.json", j.dump());
    const int status = Run("--sample 20 --schema " + Quote((dir_ / "SCHEMA.json").string()) + " --out " +
                           Quote((dir_ / "DB").string()));
    EXPECT_EQ(status, 1) << c.message;
    EXPECT_NE(message_.find(c.message), std::string::npos) << "want " << c.message << ", got " << message_;
    EXPECT_FALSE(fs::exists(dir_ / "DB")) << c.message;
  }
}

// Every value of the bundled schema replaced by one of each JSON type: the
// reader either takes it or refuses it with a message; nothing else escapes.
TEST_F(BuilderRefusals, NoSchemaMutationEscapesTheReader) {
  const json base = json::parse(*FindEmbeddedFile("industrial.json"));
  // Nine values: whole, negative and fractional numbers, a text, a truth value, null, an empty
  // list, an empty object and a list of mixed types.
  const json replacements[] = {7, -1, 1.5, "X", true, nullptr, json::array(), json::object(), json::array({1, "A"})};
  std::vector<json::json_pointer> paths;
  // Collects the path of each value met, containers as well as the values in them, so that whole
  // sections are replaced too. The root has an empty pointer and is left out. The lambda calls
  // itself, which is why it is held in a std::function.
  std::function<void(const json&, const json::json_pointer&)> walk = [&](const json& j, const json::json_pointer& at) {
    if (!at.empty()) paths.push_back(at);
    if (j.is_object()) {
      for (auto it = j.begin(); it != j.end(); ++it) walk(it.value(), at / it.key());
    } else if (j.is_array()) {
      for (size_t i = 0; i < j.size() && i < 2; ++i) walk(j[i], at / i);  // the items of a list are alike
    }
  };
  walk(base, json::json_pointer());
  // Guards against a walk that finds next to nothing, with which the loops below would pass
  // without testing much.
  ASSERT_GT(paths.size(), 100u);
  size_t refused = 0;
  for (const auto& at : paths) {
    for (const json& value : replacements) {
      json j = base;
      j[at] = value;
      try {
        ParseSchema(j.dump(), "SCHEMA.json");
      } catch (const BuildError& e) {
        ++refused;
        // rfind with position 0 can match only at the start, so this asks for the file name as a
        // prefix.
        EXPECT_EQ(std::string(e.what()).rfind("SCHEMA.json: ", 0), 0u) << e.what();
      } catch (const std::exception& e) {
        // An exception of another type, such as a type error from the JSON library, is reported
        // with the path and value that caused it, and the loop carries on.
        ADD_FAILURE() << at.to_string() << " = " << value.dump() << ": " << e.what();
      }
    }
  }
  // More refusals than paths means that, on average, more than one of the nine values is refused
  // for each path; a reader that took everything would fail here.
  EXPECT_GT(refused, paths.size());
}

TEST_F(BuilderRefusals, AColumnNamedTwiceInTheHeaderIsRefused) {
  // The second header starts with a UTF-8 byte order mark and quotes its second name. Both must be
  // stripped before the comparison, or the two names would look different.
  struct Case {
    std::string header;
    std::string message;
  } cases[] = {
      {"COMPANY,CITY,COMPANY", "line 1: the header names column \"COMPANY\" twice (columns 1 and 3)"},
      {"\xEF\xBB\xBF" "CITY,\"CITY\"", "line 1: the header names column \"CITY\" twice (columns 1 and 2)"},
  };
  const CsvTable sample = ParseCsv(GenerateSampleCsv(3, 1), "sample");
  for (const auto& c : cases) {
    std::string csv = c.header;
    // Appending the full set of sample columns means that no column is missing. It also repeats
    // the names once more, so the message must give the first pair, columns 1 and 3, and not a
    // later one.
    for (const auto& column : sample.columns) {
      csv += ',';
      csv += CsvField(column);
    }
    csv += "\r\n";
    // The columns of a case are its commas plus one: "COMPANY,CITY,COMPANY" has two commas and
    // adds three columns. This needs headers with no comma inside quotes.
    const size_t width = sample.columns.size() + static_cast<size_t>(std::count(c.header.begin(), c.header.end(), ',')) + 1;
    // width - 1 commas make width empty cells. Two rows that match the header keep the messages
    // about missing rows and about the number of fields out of the way.
    for (int r = 0; r < 2; ++r) csv += std::string(width - 1, ',') + "\r\n";
    Spit(dir_ / "COMPANIES.csv", csv);
    EXPECT_EQ(Run("--data " + Quote((dir_ / "COMPANIES.csv").string()) + " --out " + Quote((dir_ / "DB").string())), 1);
    EXPECT_NE(message_.find(c.message), std::string::npos) << "got " << message_;
    EXPECT_FALSE(fs::exists(dir_ / "DB"));
  }
}

}  // namespace
}  // namespace seeker::tools

#endif  // SEEKER_BUILDER
