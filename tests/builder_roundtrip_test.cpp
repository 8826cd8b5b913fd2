// A database of 65535 generated companies, built by the builder and read back
// through the program's own readers (LoadDatabase, ReadRecord and FieldText,
// ValueText, ReadTermEntryByNumber and the postings table reader): every
// field of every record, every value list, every term with its field mask and
// every posting list equals what follows from the companies the builder was
// given. The range files, which no reader of the program reads yet, are
// checked with a small decoder written here.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "database/dictionary.h"
#include "database/filelayouts.h"
#include "database/records.h"
#include "database/termindex.h"
#include "errors_backend.h"
#include "platform/filescope.h"
#include "tools/builder.h"
#include "tools/csv.h"
#include "tools/sample.h"
#include "tools/schema.h"

namespace seeker {
namespace {
namespace fs = std::filesystem;
using tools::CsvTable;

using Lists = std::vector<std::vector<uint16_t>>;  // per value (from 0): record numbers

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}
unsigned U8(const std::string& b, size_t i) { return static_cast<uint8_t>(b.at(i)); }
unsigned Word(const std::string& b, size_t i) { return U8(b, i) | (U8(b, i + 1) << 8); }

std::string Upper(std::string s) {
  for (auto& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

// The index words of a text: runs of letters, digits and apostrophes,
// upper-cased, without apostrophes at either end, at most 40 characters.
std::vector<std::string> Terms(const std::string& text) {
  std::vector<std::string> out;
  std::string w;
  auto flush = [&] {
    while (!w.empty() && w.front() == '\'') w.erase(0, 1);
    while (!w.empty() && w.back() == '\'') w.pop_back();
    if (!w.empty()) out.push_back(Upper(w).substr(0, 40));
    w.clear();
  };
  for (char c : text) {
    auto u = static_cast<unsigned char>(c);
    if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '\'' || u >= 128) w += c;
    else flush();
  }
  flush();
  return out;
}

std::vector<std::string> Split(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// The posting list of item t of field f, read through the postings readers.
std::vector<uint16_t> PostingList(int field, long t) {
  int s = SectionOfField(field);
  long h = ReadPostingsTableValue(s, 0);
  long p = ReadPostingsTableValue(s, t), q = ReadPostingsTableValue(s, t + 1);
  EXPECT_LE(p, q) << "field " << field << " item " << t;
  if (q <= p) return {};
  std::string bytes(static_cast<size_t>(2 * (q - p)), '\0');
  EXPECT_EQ(ReadBlock(DatabaseFileName(dictionary.postingsFile), PostingOffset(s, h, p), bytes.data(), bytes.size()),
            bytes.size());
  std::vector<uint16_t> out;
  for (size_t i = 0; i < bytes.size(); i += 2) out.push_back(static_cast<uint16_t>(Word(bytes, i)));
  return out;
}

// Appends record r to the list of value v (from 1), once.
void Post(Lists& lists, int v, uint16_t r) {
  ASSERT_GE(v, 1);
  auto& l = lists.at(static_cast<size_t>(v - 1));
  if (l.empty() || l.back() != r) l.push_back(r);
}

// The value number (from 1) of the value of field f whose text is `text`, or
// whose text starts with `text` and a blank when `prefix` is set.
struct ValueIndex {
  std::map<std::string, int> byText;
  bool prefix = false;
  ValueIndex(int field, bool byPrefix) : prefix(byPrefix) {
    for (int v = 1; v <= ValueCount(field); ++v) {
      std::string t = ValueText(field, v);
      if (prefix) t = t.substr(0, t.find(' '));
      EXPECT_TRUE(byText.emplace(t, v).second) << "field " << field << " lists " << t << " twice";
    }
  }
  int operator()(const std::string& key) const {
    auto it = byText.find(key);
    return it == byText.end() ? 0 : it->second;
  }
};

class BuilderRoundTrip : public ::testing::Test {
 protected:
  static constexpr long kRecords = 65535;
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("builder_roundtrip_" + std::to_string(::getpid()));
    csv_ = tools::ParseCsv(tools::GenerateSampleCsv(kRecords, 1), "sample");
    summary_ = tools::BuildDatabase(tools::BundledSchema(), csv_, "sample", dir_);
    testing::UseDrives({{'C', dir_}});
    keys_ = testing::InstallCapture({});
    LoadDatabase();
  }
  void TearDown() override {
    CloseAllFiles();
    fs::remove_all(dir_);
  }
  // The CSV row of record r (from 1).
  const std::vector<std::string>& Row(long r) {
    if (rowOfLine_.empty())
      for (size_t i = 0; i < csv_.rows.size(); ++i) rowOfLine_[csv_.rows[i].line] = i;
    return csv_.rows.at(rowOfLine_.at(summary_.csvLineOfRecord.at(static_cast<size_t>(r - 1)))).fields;
  }
  const std::string& Cell(long r, const char* column) { return Row(r).at(static_cast<size_t>(csv_.Column(column))); }

  fs::path dir_;
  CsvTable csv_;
  tools::BuildSummary summary_;
  std::shared_ptr<testing::KeyQueue> keys_;
  std::map<int, size_t> rowOfLine_;
};

std::string Phone(const std::string& p) {  // "(216) 555-1234" is stored "216 555-1234"
  std::string d;
  for (char c : p)
    if (c >= '0' && c <= '9') d += c;
  return d.empty() ? "" : d.substr(0, 3) + " " + d.substr(3, 3) + "-" + d.substr(6);
}
std::string Unpadded(const std::string& n) { return n.empty() ? n : n.substr(std::min(n.find_first_not_of('0'), n.size() - 1)); }
std::string Padded(const std::string& n, size_t w) { return n.empty() ? n : std::string(w - Unpadded(n).size(), '0') + Unpadded(n); }
int SizeClass(long employees) {
  static const long upper[] = {4, 9, 19, 49, 99, 249, 499, 999};
  int c = 1;
  for (long u : upper)
    if (employees > u) ++c;
  return c;
}

TEST_F(BuilderRoundTrip, TheWholeDatabaseReadsBackThroughTheProgramsReaders) {
  ASSERT_EQ(RecordCount(), kRecords);
  ASSERT_EQ(summary_.records, kRecords);
  ASSERT_EQ(dictionary.fieldCount(), 18);
  const char* executives[] = {"CEO", "PLANT_MANAGER", "PURCHASING_MANAGER", "ENGINEERING_MANAGER", "SALES_MANAGER", "CFO"};
  const char* titles[] = {"CHIEF EXECUTIVE", "PLANT MANAGER", "PURCHASING MANAGER", "ENGINEERING MANAGER",
                          "MARKETING/SALES MANAGER", "CHIEF FINANCIAL OFFICER"};

  // ---- Value lists ----
  const tools::Schema& schema = tools::BundledSchema();
  std::set<std::string> cities, areaCodes;
  std::set<int> primaryNumbers;
  ValueIndex sicOf(10, true);
  for (long r = 1; r <= kRecords; ++r) {
    cities.insert(Upper(Cell(r, "CITY")));
    if (!Cell(r, "PHONE").empty()) areaCodes.insert(Phone(Cell(r, "PHONE")).substr(0, 3));
    auto codes = Split(Cell(r, "SIC_CODES"));
    if (!codes.empty()) primaryNumbers.insert(sicOf(codes[0]));
  }
  auto listOf = [](int field) {
    std::vector<std::string> l;
    for (int v = 1; v <= ValueCount(field); ++v) l.push_back(ValueText(field, v));
    return l;
  };
  for (const auto& f : schema.searchFields) {
    if (f.listKind != tools::SearchField::kExplicit && f.listKind != tools::SearchField::kTable) continue;
    std::vector<std::string> expected;
    for (const auto& v : f.values) expected.push_back(v.text);
    EXPECT_EQ(listOf(f.number), expected) << f.name;
  }
  EXPECT_EQ(listOf(4), std::vector<std::string>(cities.begin(), cities.end()));
  EXPECT_EQ(listOf(13), std::vector<std::string>(areaCodes.begin(), areaCodes.end()));
  ASSERT_EQ(ValueCount(11), static_cast<int>(primaryNumbers.size()));
  {
    // Field 11 stores numbers of field 10's values; its texts are those values.
    int v = 1;
    for (int x : primaryNumbers) EXPECT_EQ(ValueText(11, v++), ValueText(10, x));
  }
  EXPECT_EQ(ValueCount(1), 88);

  // ---- Records ----
  ValueIndex county(1, false), city(4, false), major(5, true), primary(11, true), area(13, false), location(14, false);
  std::map<int, Lists> lists;
  for (int f = 1; f <= dictionary.fieldCount(); ++f)
    if (EntryTypeOf(f) == kEntryValueList || EntryTypeOf(f) == kEntryCodedList)
      lists[f].resize(static_cast<size_t>(ValueCount(f)));
  std::map<std::string, std::pair<unsigned, std::map<int, std::vector<uint16_t>>>> terms;
  auto addTerms = [&](const std::string& text, int field, unsigned bit, uint16_t r) {
    for (const auto& t : Terms(text)) {
      auto& e = terms[t];
      e.first |= bit;
      auto& l = e.second[field];
      if (l.empty() || l.back() != r) l.push_back(r);
    }
  };
  // Range fields and the record field each one's values come from.
  const std::map<int, int> rangeRecordField = {{6, 6}, {9, 11}, {15, 14}, {16, 12}};
  std::map<int, std::vector<std::string>> rangeText;  // per range field, the stored text of each record
  for (long r = 1; r <= kRecords; ++r) {
    const auto rec = ReadRecord(static_cast<uint32_t>(r));
    const auto id = static_cast<uint16_t>(r);
    ASSERT_FALSE(rec.empty()) << r;
    // The record holds markers 127 to 149 in order, the last one closing it.
    ASSERT_EQ(static_cast<uint8_t>(rec.front()), 127) << r;
    ASSERT_EQ(static_cast<uint8_t>(rec.back()), 127 + 22) << r;
    std::string name = Cell(r, "COMPANY") + (Cell(r, "DIVISION").empty() ? "" : " - " + Cell(r, "DIVISION"));
    std::string sicNumbers;
    auto codes = Split(Cell(r, "SIC_CODES"));
    for (const auto& c : codes) {
      std::string n = std::to_string(sicOf(c));
      sicNumbers += std::string(3 - n.size(), '0') + n;
    }
    const std::string& employees = Cell(r, "EMPLOYEES");
    std::string ie = Cell(r, "IMPORT_EXPORT");
    std::vector<std::string> expected = {
        name, Cell(r, "ADDRESS2"), Cell(r, "STREET"), Cell(r, "CITY"),
        std::string(Cell(r, "EMPLOYEES_ESTIMATED") == "Y" ? "E" : "A") +
            (employees.empty() ? "" : std::to_string(SizeClass(std::stol(employees)))),
        Padded(Cell(r, "ZIP"), 5), Cell(r, "COUNTY"), Phone(Cell(r, "PHONE")), Phone(Cell(r, "FAX")),
        Cell(r, "PRODUCTS"), Unpadded(Cell(r, "SALES")), Padded(employees, 6),
        ie.empty() ? "" : ie == "EXPORT" ? "1" : ie == "IMPORT" ? "2" : "3", Padded(Cell(r, "YEAR"), 4)};
    for (size_t e = 0; e < 6; ++e) {
      const std::string& x = Cell(r, executives[e]);
      expected.push_back(x.empty() || x.find(',') != std::string::npos ? x : x + ", " + titles[e]);
    }
    expected.push_back(sicNumbers);
    expected.push_back(Cell(r, "LOCATION_TYPE"));
    for (int f = 1; f <= 22; ++f)
      ASSERT_EQ(FieldText(rec, f), expected[static_cast<size_t>(f - 1)]) << "record " << r << " field " << f;
    for (auto& [field, recordField] : rangeRecordField) rangeText[field].push_back(expected[static_cast<size_t>(recordField - 1)]);

    // What the record adds to the posting lists of the value-list fields.
    Post(lists[1], county(Upper(Cell(r, "COUNTY"))), id);
    Post(lists[4], city(Upper(Cell(r, "CITY"))), id);
    for (const auto& c : codes) {
      Post(lists[5], major(c.substr(0, 2)), id);
      Post(lists[10], sicOf(c), id);
    }
    if (!codes.empty()) Post(lists[11], primary(codes[0]), id);
    if (!ie.empty()) Post(lists[7], std::stoi(expected[12]), id);
    for (int e = 0; e < 6; ++e)
      if (!Cell(r, executives[e]).empty()) Post(lists[8], e + 1, id);
    if (!employees.empty()) Post(lists[12], SizeClass(std::stol(employees)), id);
    if (!Cell(r, "PHONE").empty()) Post(lists[13], area(expected[7].substr(0, 3)), id);
    Post(lists[14], location(Cell(r, "LOCATION_TYPE")), id);
    addTerms(name, 2, 2, id);               // company name: mask bit 2
    addTerms(Cell(r, "PRODUCTS"), 3, 1, id);  // products: mask bit 1
  }
  EXPECT_EQ(lists.size(), 10u);

  // ---- Posting lists of the value lists ----
  for (const auto& [field, expected] : lists) {
    ASSERT_GT(SectionOfField(field), 0) << field;
    EXPECT_GE(ReadPostingsTableValue(SectionOfField(field), 0), static_cast<long>(expected.size()) + 1) << field;
    for (size_t v = 0; v < expected.size(); ++v)
      ASSERT_EQ(PostingList(field, static_cast<long>(v + 1)), expected[v]) << "field " << field << " value " << v + 1;
  }

  // ---- Terms with their masks and posting lists ----
  const TermIndexInfo& index = dictionary.termIndexes.at(1);
  ASSERT_EQ(index.entryCount, static_cast<long>(terms.size()));
  ASSERT_EQ(summary_.terms, static_cast<long>(terms.size()));
  ASSERT_EQ(index.maskLength, 1);
  long e = 0;
  for (const auto& [term, expected] : terms) {
    TermEntry entry = ReadTermEntryByNumber(1, ++e);
    ASSERT_EQ(entry.term, term) << "entry " << e;
    ASSERT_EQ(entry.mask.size(), 1u);
    EXPECT_EQ(static_cast<uint8_t>(entry.mask[0]), expected.first) << term;
    EXPECT_EQ(EntryHasField(entry, 2), expected.second.count(2) > 0) << term;
    EXPECT_EQ(EntryHasField(entry, 1), expected.second.count(3) > 0) << term;
    for (int field : {2, 3}) {
      auto it = expected.second.find(field);
      ASSERT_EQ(PostingList(field, e), it == expected.second.end() ? std::vector<uint16_t>{} : it->second)
          << term << " in field " << field;
    }
  }

  // ---- Range files: ascending values, each with a record holding that value ----
  for (const auto& rf : format::kRangeFields) {
    std::string values = Slurp(dir_ / dictionary.fileList.at(static_cast<size_t>(rf.valueFile)));
    std::string numbers = Slurp(dir_ / dictionary.fileList.at(static_cast<size_t>(rf.recordFile)));
    ASSERT_EQ(values.size(), 4u * kRecords) << rf.field;
    ASSERT_EQ(numbers.size(), 2u * kRecords) << rf.field;
    double previous = -1;
    std::set<unsigned> seen;
    for (size_t i = 0; i < static_cast<size_t>(kRecords); ++i) {
      double v = format::DecodeSingle(reinterpret_cast<const uint8_t*>(values.data()) + 4 * i);
      ASSERT_GE(v, previous) << "field " << rf.field << " value " << i + 1;
      previous = v;
      unsigned r = Word(numbers, 2 * i);
      ASSERT_TRUE(seen.insert(r).second) << "field " << rf.field << " names record " << r << " twice";
      ASSERT_GE(r, 1u);
      const std::string& stored = rangeText[rf.field].at(r - 1);
      ASSERT_EQ(stored.empty() ? 0.0 : std::stod(stored), v) << "field " << rf.field << " record " << r;
    }
  }
}

}  // namespace
}  // namespace seeker
