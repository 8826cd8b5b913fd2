// The database builder: turns a company CSV and a schema into the complete
// set of database files that the program reads (dictionary, help file, title
// screens, record files, term index, postings, range, order-key and note
// files, and the name file when the schema keeps names outside the dictionary).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tools/csv.h"
#include "tools/input_file.h"
#include "tools/schema.h"

namespace seeker::tools {

// What a build produced, for messages and for tests.
struct BuildSummary {
  long records = 0;
  long terms = 0;               // entries of term index 1
  long recordBytes = 0;         // size of the record text file without padding
  std::vector<int> csvLineOfRecord;  // CSV line of record r at index r - 1
  long transliterated = 0;      // accented letters on field-mark codes written as plain letters
  std::vector<std::string> warnings;  // what the build report warns of, one line each
};

// Builds the database of `table` (read from `source`) into `outDir`. The files
// are written to a temporary directory beside `outDir`, which replaces
// `outDir` only when everything is written. `outDir` must not exist, be
// empty, or be an earlier database holding only the files the builder writes
// and the set name file, with no notes; anything else is refused before the
// build starts. Throws BuildError.
BuildSummary BuildDatabase(const Schema& schema, const CsvTable& table, const std::string& source,
                           const std::filesystem::path& outDir);

// The same from the CSV text itself, read row by row without keeping the
// table's cells.
BuildSummary BuildDatabaseFromCsv(const Schema& schema, std::string_view csv, const std::string& source,
                                  const std::filesystem::path& outDir);

// The same from a company table file, read in pieces and never held whole.
BuildSummary BuildDatabaseFromFile(const Schema& schema, InputStream& csv, const std::string& source,
                                   const std::filesystem::path& outDir);

}  // namespace seeker::tools
