// Record formatting benchmarks on the builder's 65535-company sample: every
// record laid out as a Mailing Label, a Target Market Card and a Complete
// Company Profile, each against sqlite3 selecting the same fields (value
// texts already expanded in its columns) and writing the same lines with
// snprintf, with the ratios printed at the end. Each format is timed twice:
// with the records read through the record store, and with the record texts
// already in memory (formatting alone).
#include <benchmark/benchmark.h>

#include "bench/peer.h"
#include "bench/seeker_fixture.h"
#include <sqlite3.h>

#include <cstdio>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "../tests/dictionary_fixture.h"
#include "database/dictionary.h"
#include "database/records.h"
#include "output/recordformat.h"
#include "platform/filescope.h"

namespace {

using namespace seeker;
// 65535, or SEEKER_BENCH_RECORDS.
const uint32_t kRecords = static_cast<uint32_t>(seeker::bench::DatabaseRecords(65535));
constexpr int kColumns = 22;

struct Data {
  testing::ScratchDir dir{"bench-format"};
  sqlite3* db = nullptr;
  std::vector<std::string> texts;  // the record texts, for formatting alone
  Data() {
    bench::LoadSampleForOutput(kRecords, dir.path);
    // The peer's table: the record fields as columns, coded values as texts.
    std::string path = (dir.path / "peer.sqlite").string();
    sqlite3_open(path.c_str(), &db);
    std::string create = "CREATE TABLE companies(id INTEGER PRIMARY KEY";
    std::string insertSql = "INSERT INTO companies VALUES(?";
    for (int f = 1; f <= kColumns; ++f) {
      create += ", f" + std::to_string(f) + " TEXT";
      insertSql += ", ?";
    }
    sqlite3_exec(db, (create + "); BEGIN").c_str(), nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, (insertSql + ")").c_str(), -1, &insert, nullptr);
    for (uint32_t r = 1; r <= kRecords; ++r) {
      std::string record = ReadRecord(r);
      texts.push_back(record);
      sqlite3_bind_int(insert, 1, static_cast<int>(r));
      for (int f = 1; f <= kColumns; ++f) {
        std::string text(FieldText(record, f));
        if (f == 5 && text.size() > 1) text = ExpandCodes(text.substr(1), 5, FormatMode::Layout, 3);
        if (f == 13 || f == 21) text = ExpandCodes(text, f, FormatMode::Layout, dictionary.lookupWidth);
        if (f == 12) text = StripZeros(text);
        sqlite3_bind_text(insert, f + 1, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
      }
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    ResetRecordStore();
  }
  ~Data() { sqlite3_close(db); }
};

Data& Shared() {
  static Data data;
  return data;
}

// A plain function, so that it can be assigned to the record text source. Record numbers start at
// 1; 0 would index outside the vector.
std::string RecordFromMemory(uint32_t record) { return Shared().texts[record - 1]; }

// Formatting with the records read through the record store, or (InMemory)
// with the record texts already in memory, as the peer's rows are in its
// page cache.
template <int Format, bool InMemory = false>
void BM_Format(benchmark::State& state) {
  // Must come before the source is redirected: the first call runs the Data constructor, which
  // resets the format sources and would undo the redirection.
  Shared();
  if (InMemory) formatSources.recordText = RecordFromMemory;
  FormatSettings options;
  // One buffer sized for the format serves all records, so allocating it stays out of the timing.
  LineBuffer buffer = RunLineBuffer(LineWidthOf(Format, 0), 1);
  for (auto _ : state) {
    FileScope scope;  // one output run
    ResetRecordStore();
    long lines = 0;
    for (uint32_t r = 1; r <= kRecords; ++r)
      lines += FormatRecord({r, Format, FormatMode::Layout}, options, buffer).lastLine + 1;
    benchmark::DoNotOptimize(lines);
  }
  // The sources are global. Without this, the benchmarks that follow would go on reading from
  // memory.
  ResetFormatSources();
  state.SetItemsProcessed(state.iterations() * kRecords);
}

// The peer writes the lines of each format with snprintf into a buffer of
// 200 lines of 77 bytes.
struct PeerLines {
  // snprintf cuts a line to 76 characters and its terminator. Lines past the 200th are dropped
  // without being counted, so count stays within the array.
  char lines[200][77];
  int count = 0;
  template <class... A>
  void Line(const char* format, A... args) {
    if (count < 200) std::snprintf(lines[count++], sizeof lines[0], format, args...);
  }
};

// f is the place in the SELECT list counted from 1, not the record's field number; sqlite3 counts
// from 0. NULL becomes an empty text, since printing a null pointer with %s is undefined. The
// pointer holds until the next step.
const char* Column(sqlite3_stmt* s, int f) {
  const unsigned char* t = sqlite3_column_text(s, f - 1);
  return t ? reinterpret_cast<const char*>(t) : "";
}

template <int Format>
void BM_Sqlite(benchmark::State& state) {
  Data& d = Shared();
  // Indexed by the format constant, so the order here must match those values. The column order
  // matters too, because the printing code goes by position: in the card's query, position 6 is f8
  // and position 16 is f21.
  static const char* const kSelect[] = {
      "",
      "SELECT f1, f2, f3, f4, f6, f15 FROM companies ORDER BY id",
      "SELECT f1, f2, f3, f4, f6, f8, f9, f12, f11, f15, f16, f17, f18, f19, f20, f21 FROM companies ORDER BY id",
      "SELECT f1, f2, f3, f4, f6, f11, f13, f15, f16, f17, f18, f19, f20, f21, f10, f7, f8, f9, f14, f12, f5 "
      "FROM companies ORDER BY id"};
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(d.db, kSelect[Format], -1, &s, nullptr);
  PeerLines out;
  for (auto _ : state) {
    long lines = 0;
    // Rewinds the scan; without it a later pass would not start reliably at the first row.
    sqlite3_reset(s);
    while (sqlite3_step(s) == SQLITE_ROW) {
      // Starts again at the first line, so the buffer holds one record at a time.
      out.count = 0;
      auto c = [&](int i) { return Column(s, i); };
      if (Format == kMailingLabel) {
        out.Line("%.30s", c(1));
        out.Line("%.30s", c(1));
        out.Line("%.30s", c(6));
        out.Line("%.30s", c(3));
        // This text is not a column of the peer's table; it is taken from the dictionary, as one
        // value for all rows.
        out.Line("%.19s, %s  %s", c(4), dictionary.fixedItemText.c_str(), c(5));
      } else if (Format == kTargetMarketCard) {
        out.Line("%.47s", c(1));
        out.Line("ADDR:   %.39s", c(3));
        out.Line("        %.39s", c(2));
        out.Line("        %s, %s  %s", c(4), dictionary.fixedItemText.c_str(), c(5));
        // Padding and cutting to the same width keeps the second label in place: 8 characters of
        // heading and 30 of telephone put FAX at offset 38, however long the number is.
        out.Line("PHONE:  %-30.30sFAX: %s", c(6), c(7));
        out.Line("EMPL: %-24.24sSALES $000: %.5s", c(8), c(9));
        // Positions 10 to 15 are f15 to f20. Empty ones still print their heading, so a card
        // always has 13 lines: six before the loop, six here and one after.
        for (int e = 10; e <= 15; ++e) out.Line("EXECS:  %.39s", c(e));
        out.Line("SIC:    %.39s", c(16));
      } else {
        out.Line("%.76s", c(1));
        out.Line("ADDRESS:  %-43.43sCOUNTY: %s", c(3), c(16));
        out.Line("          %-43.43sPHONE: %s", c(2), c(17));
        out.Line("          %s, %s  %-30sFAX: %s", c(4), dictionary.fixedItemText.c_str(), c(5), c(18));
        out.Line("ANNUAL SALES ($000): %-32.32sESTABLISHED: %s", c(6), c(19));
        out.Line("IMPORT/EXPORT: %-38.38sEMPLOYEES: %s  %s", c(7), c(20), c(21));
        // The same six fields stand at positions 8 to 13 in this query, and a profile comes to 14
        // lines.
        for (int e = 8; e <= 13; ++e) out.Line("PERSONNEL: %.65s", c(e));
        out.Line("SIC CODES: %.65s", c(14));
        out.Line("PRODUCTS: %.66s", c(15));
      }
      lines += out.count;
    }
    benchmark::DoNotOptimize(lines);
    // Marks the buffer as used, so that the compiler cannot drop the printing as work without
    // effect.
    benchmark::DoNotOptimize(out.lines[0][0]);
  }
  sqlite3_finalize(s);
  state.SetItemsProcessed(state.iterations() * kRecords);
}

BENCHMARK(BM_Format<kMailingLabel>)->Name("BM_FormatLabel")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Format<kMailingLabel, true>)->Name("BM_FormatLabelInMemory")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqlite<kMailingLabel>)->Name("BM_SqliteLabel")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Format<kTargetMarketCard>)->Name("BM_FormatCard")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Format<kTargetMarketCard, true>)->Name("BM_FormatCardInMemory")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqlite<kTargetMarketCard>)->Name("BM_SqliteCard")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Format<kCompanyProfile>)->Name("BM_FormatProfile")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Format<kCompanyProfile, true>)->Name("BM_FormatProfileInMemory")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqlite<kCompanyProfile>)->Name("BM_SqliteProfile")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return seeker::bench::RunWithRatios(argc, argv, {
    {"BM_FormatLabel", "BM_SqliteLabel", "", std::to_string(kRecords) + " records", 0.5},
    {"BM_FormatLabelInMemory", "BM_SqliteLabel", "", std::to_string(kRecords) + " records", 0.5},
    {"BM_FormatCard", "BM_SqliteCard", "", std::to_string(kRecords) + " records", 0.5},
    {"BM_FormatCardInMemory", "BM_SqliteCard", "", std::to_string(kRecords) + " records", 0.5},
    {"BM_FormatProfile", "BM_SqliteProfile", "", std::to_string(kRecords) + " records", 0.5},
    {"BM_FormatProfileInMemory", "BM_SqliteProfile", "", std::to_string(kRecords) + " records", 0.5}
  });
}
