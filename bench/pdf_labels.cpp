// PDF label benchmark on the builder's 65535-company sample: 32000 records
// laid out as Mailing Labels and printed to a PDF file on the Letter 30-up
// sheet (1067 pages drawn with the embedded monospace font), against the
// text printout of the same labels to a printer file, with the ratio. After
// the runs, the peak memory of a PDF printout of the 32000 labels, measured
// before them (the process's peak resident set, reset just before it), is
// reported beside the table.
#include <benchmark/benchmark.h>

#include "bench/peer.h"
#include "bench/seeker_fixture.h"

#include <malloc.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "../tests/dictionary_fixture.h"
#include "database/dictionary.h"
#include "database/records.h"
#include "options/settings.h"
#include "output/pagelayout.h"
#include "output/print.h"
#include "output/recordformat.h"
#include "platform/printer.h"

namespace {

using namespace seeker;
constexpr uint32_t kRecords = 65535;
constexpr uint32_t kLabels = 32000;

struct Data {
  testing::ScratchDir dir{"bench-pdf"};
  std::filesystem::path textFile;
  std::filesystem::path pdfFile;
  Data() {
    bench::LoadSampleForOutput(kRecords, dir.path);
    BuildSettings();
    textFile = dir.path / "printer.out";
    pdfFile = dir.path / "labels.pdf";
    // The Label Sheet row on the 30-up sheet (choice 1 is continuous labels).
    LabelRow& sheet = settings.labelRow(kLabelSheetRow);
    for (size_t k = 0; k < sheet.choices.size(); ++k)
      if (sheet.choices[k] == "LETTER-30") {
        sheet.choice = static_cast<int>(k) + 1;
        sheet.text = sheet.choices[k];
      }
  }
};

Data& Shared() {
  static Data data;
  return data;
}

// One printout of the 32000 labels, each laid out and printed, on the
// printer the setting names: the text printer port or a PDF file.
void PrintOnce(Data& d, bool pdf) {
  SetPrinter((pdf ? d.pdfFile : d.textFile).string());
  std::filesystem::remove(pdf ? d.pdfFile : d.textFile);  // a new printout each time
  Device printer("LPT1:");
  FormatSettings options = FormatSettingsOf(settings);
  LineBuffer buffer = RunLineBuffer(LineWidthOf(kMailingLabel, 0), 1);
  const std::string header = " RECORD #1 OF 32000 ";
  RecordNotes notes;
  ResetRecordStore();
  PrintRun run = StartPrintRun(kMailingLabel, 0, 1, nullptr, 1);
  if (!pdf) run.printer = &printer;
  run.setSize = static_cast<int>(kLabels);
  // The title label counts as printed, so that no alignment prompt waits.
  run.firstPage = false;
  run.labelCounter = 1;
  for (uint32_t r = 1; r <= kLabels; ++r) {
    FormattedRecord f = FormatRecord({r, kMailingLabel, FormatMode::Layout}, options, buffer);
    PrintRecord(run, buffer, f.lastLine, header, notes, f.note1, f.note2, r == kLabels);
  }
  EndPrintRun(run);
}

template <bool Pdf>
void BM_Labels(benchmark::State& state) {
  Data& d = Shared();
  for (auto _ : state) PrintOnce(d, Pdf);
  state.SetItemsProcessed(state.iterations() * kLabels);
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(Pdf ? d.pdfFile : d.textFile));
}

BENCHMARK(BM_Labels<true>)->Name("BM_PdfLabelsOnSheet")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Labels<false>)->Name("BM_TextLabelsToFile")->Unit(benchmark::kMillisecond);

// The process's resident set now and at its peak, in KiB (/proc/self/status).
long StatusKiB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string key = std::string(field) + ":";
  while (std::getline(status, line))
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(key.size()));
  return -1;
}

// Resets the peak resident set to the present one; false where the kernel
// does not offer it.
bool ResetPeak() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  clear.flush();
  return static_cast<bool>(clear);
}

}  // namespace

int main(int argc, char** argv) {
  // The writer's peak memory first, before any printout has left freed
  // memory behind: one PDF printout with the database loaded and the
  // memory its building freed given back.
  Data& d = Shared();
  malloc_trim(0);
  const bool reset = ResetPeak();
  const long before = StatusKiB("VmRSS");
  PrintOnce(d, true);
  const long peak = StatusKiB("VmHWM");
  const int status = seeker::bench::RunWithRatios(
      argc, argv, {{"BM_PdfLabelsOnSheet", "BM_TextLabelsToFile", "", std::to_string(kLabels) + " labels"}});
  std::printf("\n@note\tPDF of %u labels on LETTER-30: the writer's peak %.1f MiB above the %.1f MiB resident "
              "before it (whole process at its peak %.1f MiB%s; goal: at most 64 MiB)\n",
              kLabels, (peak - before) / 1024.0, before / 1024.0, peak / 1024.0,
              reset ? "" : ", peak not reset");
  // The label design program's batch merge would be the peer of a PDF of
  // labels on a template sheet; run headless here it wrote no text, so the
  // table says so instead of timing it.
  std::printf("@note\tPDF of labels on a template sheet against the label design program's batch merge: not "
              "timed, its batch tool writes no labels when run headless on this machine\n");
  return status;
}
