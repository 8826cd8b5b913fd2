// Label printing benchmark on the builder's 65535-company sample: a set of
// 32000 records spread over the whole file printed as Mailing Labels to a
// printer file as the user's printout runs it (the run's screen, the record
// header drawn for every label, the keyboard polled between records), against
// sqlite3 writing the same label lines per record with its printf() function
// to a file, from a table that holds every field of the companies. Both must
// write the same label lines (the printout has its title block before them);
// the program fails when they differ. The ratios are printed at the end.
// Printing alone (one label laid out once, printed 32000 times) is timed too.
#include <benchmark/benchmark.h>

#include "bench/peer.h"
#include "bench/seeker_fixture.h"
#include <sqlite3.h>

#include <algorithm>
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
#include "output/viewer.h"
#include "platform/keyboard.h"
#include "platform/keyscript.h"
#include "platform/printer.h"
#include "sets/hitstore.h"

namespace {

using namespace seeker;
constexpr uint32_t kRecords = 65535;
constexpr uint32_t kLabels = 32000;
// The set's i-th record (from 0): spread evenly over the file.
uint32_t SetRecord(uint32_t i) { return 1 + static_cast<uint32_t>(uint64_t{i} * kRecords / kLabels); }

struct Data {
  testing::ScratchDir dir{"bench-print"};
  sqlite3* db = nullptr;
  std::filesystem::path printerFile;
  std::filesystem::path peerFile;
  std::filesystem::path onlyFile;  // the printer file of printing alone
  int set = 0;
  Data() {
    bench::BuildSampleDrive(kRecords, dir.path);
    printerFile = dir.path / "printer.out";
    SetPrinter(printerFile.string());  // before the loading, which opens the printer port
    LoadDatabase();
    ResetFormatSources();
    BuildSettings();
    peerFile = dir.path / "peer.out";
    onlyFile = dir.path / "only.out";
    // The peer's table: every field of the export list and of the label,
    // and the set as a table of chosen records.
    std::vector<int> codes = {15, 1, 3, 2, 4, 6};
    for (int n = 1; n <= dictionary.exportFieldCount(); ++n) {
      const int code = dictionary.exportFieldCodes[static_cast<size_t>(n)];
      if (std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(code);
    }
    std::string create = "CREATE TABLE companies(id INTEGER PRIMARY KEY";
    std::string insertSql = "INSERT INTO companies VALUES(?";
    for (int code : codes) {
      create += ", f" + std::to_string(code) + " TEXT";
      insertSql += ", ?";
    }
    std::string path = (dir.path / "peer.sqlite").string();
    sqlite3_open(path.c_str(), &db);
    bench::Exec(db, create + "); CREATE TABLE chosen(r INTEGER PRIMARY KEY); BEGIN");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, (insertSql + ")").c_str(), -1, &insert, nullptr);
    for (uint32_t r = 1; r <= kRecords; ++r) {
      const std::string record = ReadRecord(r);
      sqlite3_bind_int(insert, 1, static_cast<int>(r));
      for (size_t i = 0; i < codes.size(); ++i) {
        const std::string text(FieldText(record, codes[i]));
        sqlite3_bind_text(insert, static_cast<int>(i + 2), text.c_str(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT);
      }
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    bench::ResetSets();
    sqlite3_prepare_v2(db, "INSERT INTO chosen VALUES(?)", -1, &insert, nullptr);
    for (uint32_t i = 0; i < kLabels; ++i) {
      SetHitAt(static_cast<int>(i + 1), static_cast<RecordNumber>(SetRecord(i)));
      sqlite3_bind_int(insert, 1, static_cast<int>(SetRecord(i)));
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    set = AppendSet(static_cast<int>(kLabels));
    bench::Exec(db, "COMMIT");
    ResetRecordStore();
  }
  ~Data() { sqlite3_close(db); }
};

Data& Shared() {
  static Data data;
  return data;
}

// The printout of the set as the user starts it, on a printer file made
// anew for each run; the alignment message gets its key.
void BM_PrintLabels(benchmark::State& state) {
  Data& d = Shared();
  for (auto _ : state) {
    std::filesystem::remove(d.printerFile);  // a new printout each time
    InstallBackend(std::make_unique<ScriptBackend>(ParseKeyScript("<Enter>"), d.dir.path, false));
    ResetRecordStore();
    OutputRun run;
    run.set = d.set;
    run.device = kDevicePrinter;
    run.format = kMailingLabel;
    run.formatting = FormatSettingsOf(settings);
    RunOutput(std::move(run));
  }
  state.SetItemsProcessed(state.iterations() * kLabels);
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(d.printerFile));
}

// Printing alone: one label laid out once and printed 32000 times; the
// title label counts as printed, so that no alignment prompt waits.
void BM_PrintLabelsPrintOnly(benchmark::State& state) {
  Data& d = Shared();
  SetPrinter(d.onlyFile.string());
  Device printer("LPT1:");
  FormatSettings options = FormatSettingsOf(settings);
  LineBuffer buffer = RunLineBuffer(LineWidthOf(kMailingLabel, 0), 1);
  const std::string header = " RECORD #1 OF 32000 ";
  RecordNotes notes;
  FormattedRecord once = FormatRecord({1, kMailingLabel, FormatMode::Layout}, options, buffer);
  for (auto _ : state) {
    std::filesystem::remove(d.onlyFile);
    ResetRecordStore();
    PrintRun run = StartPrintRun(kMailingLabel, 0, 1, nullptr);
    run.printer = &printer;
    run.setSize = static_cast<int>(kLabels);
    run.firstPage = false;
    run.labelCounter = 1;
    for (uint32_t r = 1; r <= kLabels; ++r) {
      FormattedRecord f = once;
      PrintRecord(run, buffer, f.lastLine, header, notes, f.note1, f.note2, r == kLabels);
    }
    EndPrintRun(run);
  }
  SetPrinter(d.printerFile.string());
  state.SetItemsProcessed(state.iterations() * kLabels);
}

// The peer writes what the printer file gets of a label with the default
// label options: the five body lines, of which the empty label code line
// closes up (company, longer than 30 cut before its first " - ", contact,
// street with the second address line after a comma when both fit in 30
// (the second line alone without a street), city line, each cut to 30 and padded
// to the label width of 34), and two lines of one blank for the label's
// height of 6, each ended by CR LF.
void BM_SqlitePrintf(benchmark::State& state) {
  Data& d = Shared();
  const std::string sql =
      "SELECT printf('%-34.30s' || char(13,10) || '%-34.30s' || char(13,10) || '%-34.30s' || char(13,10) || "
      "'%-34.30s' || char(13,10) || ' ' || char(13,10) || ' ' || char(13,10), name, contact, street, "
      "substr(city, 1, 19) || ', ' || ?1 || '  ' || zip) FROM (SELECT CASE WHEN length(f1) > 30 AND instr(f1, ' - ') > 0 "
      "THEN substr(f1, 1, instr(f1, ' - ') - 1) ELSE f1 END AS name, f15 AS contact, "
      "CASE WHEN f2 = '' THEN f3 WHEN f3 = '' THEN f2 WHEN length(f3) + 2 + length(f2) <= 30 "
      "THEN f3 || ', ' || f2 ELSE f3 END AS street, "
      "f4 AS city, f6 AS zip FROM chosen JOIN companies ON id = r ORDER BY id)";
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

BENCHMARK(BM_PrintLabels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintLabelsPrintOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqlitePrintf)->Name("BM_SqlitePrintfLabels")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const int status = seeker::bench::RunWithRatios(argc, argv, {
    {"BM_PrintLabels", "BM_SqlitePrintfLabels", "", std::to_string(kLabels) + " labels of " + std::to_string(kRecords), 0.5},
    {"BM_PrintLabelsPrintOnly", "BM_SqlitePrintfLabels", "", std::to_string(kLabels) + " labels", 0.5}
  });
  // The printout is its title block and then the peer's lines.
  const Data& d = Shared();
  if (std::filesystem::exists(d.printerFile) && std::filesystem::exists(d.peerFile)) {
    seeker::bench::Keep(d.printerFile, "printer.out");
    seeker::bench::Keep(d.peerFile, "peer-labels.out");
    const std::string ours = seeker::testing::ReadBytes(d.printerFile);
    const std::string peer = seeker::testing::ReadBytes(d.peerFile);
    seeker::bench::Same(ours.size() > peer.size() && ours.compare(ours.size() - peer.size(), peer.size(), peer) == 0,
                        "the printed labels and the peer's lines differ");
  }
  return seeker::bench::Mismatched() ? 1 : status;
}
