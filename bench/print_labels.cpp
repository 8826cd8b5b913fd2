// Label printing benchmark on the builder's 65535-company sample: 32000
// records laid out as Mailing Labels and printed to a printer file, against
// sqlite3 writing the same five label lines per record with its printf()
// function to a file, with the ratios printed at the end. Seeker is timed
// twice: laying out and printing each label, and printing alone (one label
// laid out once, printed 32000 times).
#include <benchmark/benchmark.h>

#include "bench/peer.h"
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "../tests/dictionary_fixture.h"
#include "database/dictionary.h"
#include "database/records.h"
#include "options/settings.h"
#include "output/print.h"
#include "output/recordformat.h"
#include "platform/drives.h"
#include "platform/printer.h"
#include "tools/builder.h"
#include "tools/csv.h"
#include "tools/sample.h"
#include "tools/schema.h"

namespace {

using namespace seeker;
constexpr uint32_t kRecords = 65535;
constexpr uint32_t kLabels = 32000;

struct Data {
  testing::ScratchDir dir{"bench-print"};
  sqlite3* db = nullptr;
  std::filesystem::path printerFile;
  std::filesystem::path peerFile;
  Data() {
    tools::BuildDatabase(tools::BundledSchema(), tools::ParseCsv(tools::GenerateSampleCsv(kRecords, 1), "sample"),
                         "sample", dir.path);
    SetDrive('C', dir.path);
    LoadDatabase();
    ResetFormatSources();
    BuildSettings();
    printerFile = dir.path / "printer.out";
    peerFile = dir.path / "peer.out";
    // The peer's table: the fields a label shows.
    std::string path = (dir.path / "peer.sqlite").string();
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE companies(id INTEGER PRIMARY KEY, contact TEXT, name TEXT, street TEXT, "
                     "city TEXT, zip TEXT); BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO companies VALUES(?, ?, ?, ?, ?, ?)", -1, &insert, nullptr);
    for (uint32_t r = 1; r <= kLabels; ++r) {
      const std::string record = ReadRecord(r);
      const int fields[] = {15, 1, 3, 4, 6};
      sqlite3_bind_int(insert, 1, static_cast<int>(r));
      for (int i = 0; i < 5; ++i) {
        const std::string text(FieldText(record, fields[i]));
        sqlite3_bind_text(insert, i + 2, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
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

// A printout of 32000 labels on a printer file made anew for each run; the
// title label counts as printed, so that no alignment prompt waits.
template <bool LayOutEach>
void BM_PrintLabels(benchmark::State& state) {
  Data& d = Shared();
  SetPrinter(d.printerFile.string());
  Device printer("LPT1:");
  FormatSettings options = FormatSettingsOf(settings);
  LineBuffer buffer = RunLineBuffer(LineWidthOf(kMailingLabel, 0), 1);
  const std::string header = " RECORD #1 OF 32000 ";
  RecordNotes notes;
  FormattedRecord once = FormatRecord({1, kMailingLabel, FormatMode::Layout}, options, buffer);
  for (auto _ : state) {
    std::filesystem::remove(d.printerFile);  // a new printout each time
    ResetRecordStore();
    PrintRun run = StartPrintRun(kMailingLabel, 0, 1, nullptr);
    run.printer = &printer;
    run.setSize = static_cast<int>(kLabels);
    run.firstPage = false;
    run.labelCounter = 1;
    for (uint32_t r = 1; r <= kLabels; ++r) {
      FormattedRecord f = LayOutEach ? FormatRecord({r, kMailingLabel, FormatMode::Layout}, options, buffer) : once;
      PrintRecord(run, buffer, f.lastLine, header, notes, f.note1, f.note2, r == kLabels);
    }
    EndPrintRun(run);
  }
  state.SetItemsProcessed(state.iterations() * kLabels);
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(d.printerFile));
}

// The peer writes what the printer file gets of a label with the default
// label options: the five body lines, of which the empty label code line
// closes up (company, contact, street, city line, each cut to 30 and padded
// to the label width of 34), and two lines of one blank for the label's
// height of 6, each ended by CR LF.
void BM_SqlitePrintf(benchmark::State& state) {
  Data& d = Shared();
  const std::string sql =
      "SELECT printf('%-34.30s' || char(13,10) || '%-34.30s' || char(13,10) || '%-34.30s' || char(13,10) || "
      "'%-34.30s' || char(13,10) || ' ' || char(13,10) || ' ' || char(13,10), name, contact, street, "
      "substr(city, 1, 19) || ', ' || ?1 || '  ' || zip) FROM companies ORDER BY id";
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(d.db, sql.c_str(), -1, &s, nullptr);
  sqlite3_bind_text(s, 1, dictionary.fixedItemText.c_str(), -1, SQLITE_TRANSIENT);
  for (auto _ : state) {
    std::FILE* out = std::fopen(d.peerFile.c_str(), "wb");
    sqlite3_reset(s);
    while (sqlite3_step(s) == SQLITE_ROW) {
      const unsigned char* text = sqlite3_column_text(s, 0);
      std::fwrite(text, 1, static_cast<size_t>(sqlite3_column_bytes(s, 0)), out);
    }
    std::fclose(out);
  }
  sqlite3_finalize(s);
  state.SetItemsProcessed(state.iterations() * kLabels);
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(d.peerFile));
}

BENCHMARK(BM_PrintLabels<true>)->Name("BM_PrintLabels")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintLabels<false>)->Name("BM_PrintLabelsPrintOnly")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqlitePrintf)->Name("BM_SqlitePrintfLabels")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return seeker::bench::RunWithRatios(argc, argv, {
    {"BM_PrintLabels", "BM_SqlitePrintfLabels", "", std::to_string(kLabels) + " labels"},
    {"BM_PrintLabelsPrintOnly", "BM_SqlitePrintfLabels", "", std::to_string(kLabels) + " labels"}
  });
}
