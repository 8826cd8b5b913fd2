// The company table read in pieces: the rows, their lines and the refusals
// are those of the whole text, whatever the size of the pieces, and a
// database built from the file is the one built from its text.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/build_error.h"
#include "tools/builder.h"
#include "tools/csv.h"
#include "tools/input_file.h"
#include "tools/sample.h"
#include "tools/schema.h"

namespace seeker::tools {
namespace {
namespace fs = std::filesystem;

// Every row as "line|field|field..." and the message that ended the reading.
std::vector<std::string> Rows(CsvReader reader) {
  std::vector<std::string> out;
  CsvRow row;
  try {
    while (reader.Next(row)) {
      std::string r = std::to_string(row.line);
      for (const auto& f : row.fields) r += "|" + f;
      out.push_back(r);
    }
  } catch (const BuildError& e) {
    out.push_back(std::string("refused: ") + e.what());
  }
  return out;
}

std::vector<std::string> RowsInPieces(const std::string& text, size_t piece) {
  size_t at = 0;
  try {
    return Rows(CsvReader(
        [&](char* dst, size_t n) {
          n = std::min({n, piece, text.size() - at});
          std::copy_n(text.data() + at, n, dst);
          at += n;
          return n;
        },
        "t"));
  } catch (const BuildError& e) {
    return {std::string("refused: ") + e.what()};
  }
}

std::vector<std::string> RowsWhole(const std::string& text) {
  try {
    return Rows(CsvReader(text, "t"));
  } catch (const BuildError& e) {
    return {std::string("refused: ") + e.what()};
  }
}

TEST(CsvInPieces, RowsLinesAndRefusalsAreThoseOfTheWholeText) {
  const std::string longField(kCsvRowLimit - 4, 'L');
  const std::string tables[] = {
      GenerateSampleCsv(300, 5),
      "\xEF\xBB\xBF" "A,B\r\n\r\n\"x,\r\ny\",\"say \"\"hi\"\"\"\n\nlast,row",
      // The longest row the builder reads, then one a byte longer, each
      // after enough rows to put it across the pieces' boundaries.
      "A,B\r\n" + std::string(5000, 'r') + ",s\r\n" + longField + ",x\r\nq," + longField + "y\r\nend,row\r\n",
      "A,B\r\n" + std::string(5000, 'r') + ",s\r\n\"" + longField + "xyz\",x\r\n",
      "A,B\r\n1,2\r\n\"open,3\r\n",
      "A,B\r\n1,2\r\n\"a\"b,3\r\n",
  };
  for (const std::string& text : tables) {
    const std::vector<std::string> whole = RowsWhole(text);
    ASSERT_FALSE(whole.empty());
    for (size_t piece : {size_t{1}, size_t{7}, size_t{4096}, kCsvRowLimit + 1, size_t{1} << 20})
      EXPECT_EQ(RowsInPieces(text, piece), whole) << "pieces of " << piece << " bytes, table " << text.substr(0, 20);
  }
}

std::string FileText(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

TEST(CsvInPieces, ADatabaseBuiltFromTheFileIsTheOneBuiltFromItsText) {
  const fs::path dir = fs::temp_directory_path() / ("csv_pieces_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string csv = GenerateSampleCsv(700, 11);
  std::ofstream(dir / "companies.csv", std::ios::binary) << csv;
  const Schema schema = BundledSchema();
  BuildDatabaseFromCsv(schema, csv, "companies.csv", dir / "text");
  InputStream file((dir / "companies.csv").string(), "--data", {kCsvSizeLimit, kCsvRowLimit});
  const BuildSummary summary = BuildDatabaseFromFile(schema, file, "companies.csv", dir / "file");
  EXPECT_EQ(summary.records, 700);
  size_t files = 0;
  for (const auto& entry : fs::directory_iterator(dir / "text")) {
    ++files;
    EXPECT_EQ(FileText(dir / "file" / entry.path().filename()), FileText(entry.path())) << entry.path().filename();
  }
  EXPECT_GT(files, 20u);
  EXPECT_EQ(static_cast<size_t>(std::distance(fs::directory_iterator(dir / "file"), fs::directory_iterator())), files);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace seeker::tools
