// A database of 65535 generated companies, built and read back with a
// decoder written here from the file formats: every record field, value list,
// term with its field mask and posting list equals what the builder was given.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "tools/builder.h"
#include "tools/csv.h"
#include "tools/sample.h"
#include "tools/schema.h"

namespace seeker::tools {
namespace {
namespace fs = std::filesystem;

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}
unsigned U8(const std::string& b, size_t i) { return static_cast<uint8_t>(b.at(i)); }
unsigned Word(const std::string& b, size_t i) { return U8(b, i) | (U8(b, i + 1) << 8); }
long Single(const std::string& b, size_t i) {
  if (U8(b, i + 3) == 0) return 0;
  long m = (1L << 23) | U8(b, i) | (U8(b, i + 1) << 8) | ((U8(b, i + 2) & 0x7F) << 16);
  int e = static_cast<int>(U8(b, i + 3)) - 129 - 23;
  return e >= 0 ? m << e : m >> -e;
}

// The dictionary as lines, walked item by item.
struct Dictionary {
  std::vector<std::string> lines;
  size_t at = 0;
  std::string Line() { return lines.at(at++); }
  long Int() { return std::stol(Line()); }
  std::vector<long> Ints() {
    std::vector<long> v(static_cast<size_t>(Int()));
    for (auto& x : v) x = Int();
    return v;
  }
  std::vector<std::string> files, valueTexts;
  std::vector<long> types, starts, sectionFields;
  std::vector<std::string> directory;
  long records = 0, termBlock = 0, postingsFile = 0, maskBytes = 0;
  std::vector<double> sectionSizes;
  std::string blockFile, entryFile, positionFile, textFile;
};

Dictionary ReadDictionary(const std::string& text) {
  Dictionary d;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find("\r\n", pos);
    d.lines.push_back(text.substr(pos, end - pos));
    pos = end + 2;
  }
  EXPECT_EQ(d.Line().substr(0, 6), "BIGR&C");  // 1
  d.Line();                                    // 2
  for (long n = d.Int(); n > 0; --n) d.files.push_back(d.Line());  // 3
  d.types = d.Ints();  // 4
  d.Ints();            // 5
  for (int k = 0; k < 4; ++k) d.Ints();  // 6
  d.Ints();                              // 7
  EXPECT_EQ(d.Int(), 0);                 // 8: texts in the dictionary
  d.starts = d.Ints();                   // 9
  long fields = d.Int();                 // 10
  for (long i = 0; i <= fields; ++i) {
    d.Line();
    d.Line();
  }
  for (long n = d.Int(); n > 0; --n) d.valueTexts.push_back(d.Line());  // 11
  d.Ints();                                                            // 12
  d.Ints();                                                            // 13
  for (long n = d.Int(); n > 0; --n) d.Line();                         // 14
  d.records = d.Int();                                                 // 15
  for (int i = 16; i <= 23; ++i) d.Line();
  d.termBlock = d.Int();  // 24
  long indexes = d.Int();  // 25
  for (long k = 0; k < indexes; ++k) {  // 26
    long c = d.Int();
    for (long i = 0; i < c; ++i) {
      std::string l = d.Line();
      if (k == 0) d.directory.push_back(l);
    }
  }
  d.Int();
  d.Ints();  // 27
  d.Ints();  // 28
  for (long n = d.Int(); n > 0; --n) d.Line();  // 29
  for (long n = d.Int(); n >= 0; --n) d.Line();  // 30
  for (int k = 0; k < 4; ++k) d.Ints();          // 31
  d.postingsFile = d.Int();                      // 32
  d.Line();                                      // 33
  d.Line();
  long m = d.Int();  // 34
  for (long i = 1; i < m; ++i) d.sectionSizes.push_back(std::stod(d.Line()));
  d.Line();  // 35
  d.Line();
  for (long i = 0; i < m; ++i) d.sectionFields.push_back(d.Int());  // 36
  d.maskBytes = d.Int();  // 37
  d.blockFile = d.Line();
  d.entryFile = d.Line();
  for (long k = 1; k < indexes; ++k) d.at += 3;
  d.positionFile = d.Line();  // 38
  d.Line();
  d.textFile = d.Line();
  d.at += 7;  // 39
  long exports = d.Int();  // 40
  d.at += static_cast<size_t>(2 * exports);
  EXPECT_EQ(d.at, d.lines.size());
  return d;
}

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> out;
  std::string w;
  for (char c : text + " ") {
    bool word = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '\'';
    if (word) {
      w += c;
    } else if (!w.empty()) {
      out.push_back(w);
      w.clear();
    }
  }
  return out;
}

TEST(BuilderRoundTrip, EveryRecordValueTermAndPostingReadsBack) {
  const long n = 65535;
  fs::path dir = fs::temp_directory_path() / ("builder_roundtrip_" + std::to_string(::getpid()));
  CsvTable csv = ParseCsv(GenerateSampleCsv(n, 1), "sample");
  BuildDatabase(BundledSchema(), csv, "sample", dir);
  Dictionary d = ReadDictionary(Slurp(dir / "DIRDAT.WJP"));
  ASSERT_EQ(d.records, n);
  ASSERT_GE(d.files.size(), 15u);
  auto col = [&](const char* name) { return static_cast<size_t>(csv.Column(name)); };

  // Records: split at the markers 127 + n.
  std::string positions = Slurp(dir / d.positionFile), texts = Slurp(dir / d.textFile);
  std::vector<std::vector<std::string>> records;
  for (long r = 1; r <= n; ++r) {
    long p = Single(positions, static_cast<size_t>(4 * (r - 1))), q = Single(positions, static_cast<size_t>(4 * r));
    std::string rec = texts.substr(static_cast<size_t>(p - 1), static_cast<size_t>(q - p));
    std::vector<std::string> fields;
    size_t at = 1;
    for (int f = 1; f <= 22; ++f) {
      size_t end = rec.find(static_cast<char>(127 + f), at);
      ASSERT_NE(end, std::string::npos);
      fields.push_back(rec.substr(at, end - at));
      at = end + 1;
    }
    ASSERT_EQ(at, rec.size());
    records.push_back(fields);
  }
  for (size_t r = 0; r < static_cast<size_t>(n); ++r) {
    const auto& row = csv.rows[r].fields;  // the sample comes in ZIP order already
    const auto& f = records[r];
    std::string name = row[col("COMPANY")] + (row[col("DIVISION")].empty() ? "" : " - " + row[col("DIVISION")]);
    ASSERT_EQ(f[0], name) << r;
    EXPECT_EQ(f[1], row[col("ADDRESS2")]);
    EXPECT_EQ(f[2], row[col("STREET")]);
    EXPECT_EQ(f[3], row[col("CITY")]);
    EXPECT_EQ(f[4].substr(0, 1), row[col("EMPLOYEES_ESTIMATED")] == "Y" ? "E" : "A");
    EXPECT_EQ(f[5], row[col("ZIP")]);
    EXPECT_EQ(f[6], row[col("COUNTY")]);
    std::string phone = row[col("PHONE")];  // "(216) 555-1234"
    EXPECT_EQ(f[7], phone.substr(1, 3) + " " + phone.substr(6));
    EXPECT_EQ(f[9], row[col("PRODUCTS")]);
    EXPECT_EQ(f[10], row[col("SALES")]);
    EXPECT_EQ(std::stol(f[11]), std::stol(row[col("EMPLOYEES")]));
    EXPECT_EQ(f[11].size(), 6u);
    EXPECT_EQ(f[13], row[col("YEAR")]);
    for (size_t e = 0; e < 6; ++e) EXPECT_EQ(f[14 + e], row[col("CEO") + e]);
    EXPECT_EQ(f[21], row[col("LOCATION_TYPE")]);
  }

  // Postings sections: section s starts at record start(s); table then record numbers.
  std::string postings = Slurp(dir / d.files.at(static_cast<size_t>(d.postingsFile - 1)));
  std::map<long, size_t> sectionStart;
  size_t start = 0;
  for (size_t s = 0; s < d.sectionFields.size(); ++s) {
    sectionStart[d.sectionFields[s]] = start;
    if (s < d.sectionSizes.size()) start += static_cast<size_t>(d.sectionSizes[s] / 512 + 0.5) * 512;
  }
  auto postingList = [&](long field, size_t t) {
    size_t base = sectionStart.at(field);
    size_t h = static_cast<size_t>(Single(postings, base));
    long p = Single(postings, base + 4 * t), q = Single(postings, base + 4 * (t + 1));
    std::vector<uint16_t> out;
    for (long i = p; i < q; ++i) out.push_back(static_cast<uint16_t>(Word(postings, base + 4 * (h + 1) + 2 * static_cast<size_t>(i - 1))));
    return out;
  };
  auto list = [&](long field) {
    return std::vector<std::string>(d.valueTexts.begin() + d.starts[static_cast<size_t>(field - 1)] - 1,
                                    d.valueTexts.begin() + d.starts[static_cast<size_t>(field)] - 1);
  };

  // Value lists with their postings: county (from the record), primary SIC (through field 10).
  std::map<std::string, std::vector<uint16_t>> byCounty, byPrimary;
  for (size_t r = 0; r < records.size(); ++r) {
    byCounty[records[r][6]].push_back(static_cast<uint16_t>(r + 1));
    byPrimary[csv.rows[r].fields[col("SIC_CODES")].substr(0, 4)].push_back(static_cast<uint16_t>(r + 1));
  }
  auto counties = list(1);
  EXPECT_EQ(counties.size(), 88u);
  for (size_t v = 0; v < counties.size(); ++v) EXPECT_EQ(postingList(1, v + 1), byCounty[counties[v]]) << counties[v];
  auto sic = list(10), primary = list(11);
  EXPECT_EQ(primary.size(), byPrimary.size());
  for (size_t v = 0; v < primary.size(); ++v) {
    std::string code = sic.at(static_cast<size_t>(std::stol(primary[v]) - 1)).substr(0, 4);
    EXPECT_EQ(postingList(11, v + 1), byPrimary[code]) << code;
  }
  // SIC codes of every record: field 21 holds 3-digit numbers into field 10's list.
  for (size_t r = 0; r < records.size(); ++r) {
    std::string codes;
    for (size_t i = 0; i < records[r][20].size(); i += 3)
      codes += (i ? " " : "") + sic.at(static_cast<size_t>(std::stol(records[r][20].substr(i, 3)) - 1)).substr(0, 4);
    ASSERT_EQ(codes, csv.rows[r].fields[col("SIC_CODES")]);
  }

  // Terms: every entry of the index, with its mask and postings per field.
  std::map<std::string, std::map<int, std::vector<uint16_t>>> expected;
  for (size_t r = 0; r < records.size(); ++r)
    for (auto [field, recordField] : {std::pair<int, size_t>{2, 0}, {3, 9}})
      for (const auto& w : Words(records[r][recordField])) {
        auto& l = expected[w][field];
        if (l.empty() || l.back() != r + 1) l.push_back(static_cast<uint16_t>(r + 1));
      }
  std::string blocks = Slurp(dir / d.blockFile), entries = Slurp(dir / d.entryFile);
  const size_t blockBytes = static_cast<size_t>(d.termBlock) + 1;
  const size_t count = std::stoul(d.directory.back().substr(0, 6)) - 1;
  ASSERT_EQ(count, expected.size());
  size_t block = 0;
  auto term = expected.begin();
  for (size_t e = 1; e <= count; ++e, ++term) {
    if (block < d.directory.size() - 1 && std::stoul(d.directory[block].substr(0, 6)) == e) ++block;
    unsigned tag = U8(entries, 3 * (e - 1)), next = U8(entries, 3 * e);
    size_t offset = Word(entries, 3 * (e - 1) + 1);
    size_t length = Word(entries, 3 * e + 1) + (tag != next ? blockBytes : 0) - offset;
    std::string text = blocks.substr((block - 1) * blockBytes + offset, length);
    ASSERT_EQ(text.substr(1), term->first) << e;
    unsigned mask = U8(text, 0);
    EXPECT_EQ((mask & 2) != 0, term->second.count(2) > 0) << term->first;
    EXPECT_EQ((mask & 1) != 0, term->second.count(3) > 0) << term->first;
    for (int field : {2, 3}) EXPECT_EQ(postingList(field, e), term->second[field]) << term->first << " in " << field;
  }

  // ZIP code range files: ascending values, each with a record of that ZIP code.
  std::string values = Slurp(dir / d.files.at(14)), numbers = Slurp(dir / d.files.at(18));
  long previous = 0;
  for (size_t i = 0; i < static_cast<size_t>(n); ++i) {
    long v = Single(values, 4 * i);
    EXPECT_GE(v, previous);
    previous = v;
    EXPECT_EQ(std::stol(records.at(Word(numbers, 2 * i) - 1)[5]), v);
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace seeker::tools
