// Seeker's side of the benchmarks' set-up: the builder's database of the
// generated sample (seed 1) mapped as drive C: and loaded as the program
// loads it, with the CSV it was built from kept for the peer where the peer
// needs the same companies, and what a search or an output run needs ready.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "database/dictionary.h"
#include "options/settings.h"
#include "output/recordformat.h"
#include "platform/drives.h"
#include "platform/keyboard.h"
#include "platform/keyscript.h"
#include "search/searchhooks.h"
#include "sets/hitstore.h"
#include "tools/builder.h"
#include "tools/csv.h"
#include "tools/sample.h"
#include "tools/schema.h"

namespace seeker::bench {

// The builder's database of `csv` built into `database` and mapped as drive C:.
inline tools::BuildSummary BuildSampleDrive(const tools::CsvTable& csv, const std::filesystem::path& database) {
  tools::BuildSummary summary = tools::BuildDatabase(tools::BundledSchema(), csv, "sample", database);
  SetDrive('C', database);
  return summary;
}

// The same for the generated sample of `companies` companies.
inline void BuildSampleDrive(long companies, const std::filesystem::path& database) {
  BuildSampleDrive(tools::ParseCsv(tools::GenerateSampleCsv(companies, 1), "sample"), database);
}

// The generated sample of `companies` companies for output runs: built into
// `database`, drive C:, loaded, the record formatting on the database's own
// texts.
inline void LoadSampleForOutput(long companies, const std::filesystem::path& database) {
  BuildSampleDrive(companies, database);
  LoadDatabase();
  ResetFormatSources();
}

// The generated sample of `companies` companies with its CSV: the scratch
// directory `dir` made anew with the database in DIR/db, drive C:, a key
// script without keys as the keyboard (its dumps in `dir`), the database
// loaded.
struct SampleDatabase {
  tools::CsvTable csv;
  tools::BuildSummary summary;

  SampleDatabase(long companies, const std::filesystem::path& dir) {
    std::filesystem::remove_all(dir);
    csv = tools::ParseCsv(tools::GenerateSampleCsv(companies, 1), "sample");
    summary = BuildSampleDrive(csv, dir / "db");
    InstallBackend(std::make_unique<ScriptBackend>(ParseKeyScript(""), dir, false));
    LoadDatabase();
    for (size_t i = 0; i < csv.rows.size(); ++i) rowOfLine_[csv.rows[i].line] = i;
  }

  // The number of records of the database.
  size_t records() const { return summary.csvLineOfRecord.size(); }
  // The CSV fields of record `index` + 1.
  const std::vector<std::string>& Fields(size_t index) const {
    return csv.rows[rowOfLine_.at(summary.csvLineOfRecord[index])].fields;
  }

 private:
  std::map<int, size_t> rowOfLine_;
};

// Ready for searches: the set table allocated for the database, the
// settings built, the search hooks the program's own.
inline void ReadyForSearches() {
  setTable.Allocate(dictionary.largestValueList);
  BuildSettings();
  ResetSearchHooks();
}

// The fields of the export list (their numbers from 1) of the field codes
// `codes`, in their order; a code the list lacks is left out.
inline std::vector<int> ExportFieldsOf(const std::vector<int>& codes) {
  std::vector<int> fields;
  for (int code : codes)
    for (int n = 1; n <= dictionary.exportFieldCount(); ++n)
      if (dictionary.exportFieldCodes[static_cast<size_t>(n)] == code) {
        fields.push_back(n);
        break;
      }
  return fields;
}

// An empty set list with its set table allocated for the database.
inline void ResetSets() {
  ResetHitStore();
  setTable.Allocate(dictionary.largestValueList);
}

}  // namespace seeker::bench
