// seeker-build: builds a Seeker database from a company CSV and a schema, or
// the synthetic sample directory of Ohio manufacturers.
#include <CLI/CLI.hpp>
#include <fstream>
#include <iostream>
#include <optional>

#include "tools/build_error.h"
#include "tools/builder.h"
#include "tools/csv.h"
#include "tools/input_file.h"
#include "tools/sample.h"
#include "tools/schema.h"

// Turns the command line into one database build, from a company CSV or from generated companies,
// and reports the result. Options are checked first, then the schema is read, then the rows are
// taken from a file or from memory and handed to the builder. The exit status is 0 for success, 1
// for a BuildError and 2 for wrong options.
int main(int argc, char** argv) {
  using namespace seeker::tools;
  CLI::App app{"Builds a Seeker database directory from a company CSV, or the sample directory."};
  app.set_version_flag("--version", std::string("seeker-build ") + SEEKER_VERSION);
  std::string data, schemaPath, out, sampleCsv;
  // 0 stands for no --sample, which works because the option's range starts at 1.
  long sample = 0;
  uint64_t seed = 1;
  auto* dataOpt = app.add_option("--data", data, "companies as CSV (UTF-8, header row naming the columns)");
  auto* sampleOpt = app.add_option("--sample", sample, "generate this many synthetic companies instead")->check(CLI::Range(1L, 65535L));
  app.add_option("--seed", seed, "seed of the synthetic companies")->needs(sampleOpt);
  app.add_option("--sample-csv", sampleCsv, "also write the synthetic companies to this CSV file")->needs(sampleOpt);
  app.add_option("--schema", schemaPath, "database schema (JSON); default: the bundled industrial directory");
  app.add_option("--out", out, "database directory to write: new, empty or an earlier database (replaced when the build succeeds)");
  // One source only: with both options given, parsing fails and the program ends with 2.
  dataOpt->excludes(sampleOpt);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // --help and --version end here with 0; a wrong option with 2.
    return app.exit(e) == 0 ? 0 : 2;
  }
  if (data.empty() && sample == 0) {
    std::cerr << "seeker-build: give --data FILE or --sample N\n";
    return 2;
  }
  // The directory may be left out in one case only, when synthetic companies are just to be saved
  // as CSV.
  if (out.empty() && (!data.empty() || sampleCsv.empty())) {
    std::cerr << "seeker-build: give --out DIR\n";
    return 2;
  }
  try {
    // This comes before any rows are read or generated, so a schema that fails to parse ends the
    // run before anything is written.
    Schema schema = schemaPath.empty() ? BundledSchema() : ParseSchema(ReadInputFile(schemaPath, "--schema", {kSchemaSizeLimit, 0}), schemaPath);
    std::string csv, source;
    if (sample > 0) {
      csv = GenerateSampleCsv(sample, seed);
      source = "sample";
      if (!sampleCsv.empty()) {
        // Binary mode keeps the line ends just as they were generated.
        std::ofstream f(sampleCsv, std::ios::binary | std::ios::trunc);
        f << csv;
        if (!f) throw BuildError("cannot write " + sampleCsv);
      }
      // The CSV has been written by now, and without a directory there is nothing to build.
      if (out.empty()) return 0;
    }
    // Stays empty for a sample, and that choice later selects the builder function: a filled table
    // is read from the file, otherwise the CSV text in memory is used.
    std::optional<InputStream> table;
    if (sample == 0) {
      table.emplace(data, "--data", InputLimits{kCsvSizeLimit, kCsvRowLimit});
      source = data;
    }
    BuildSummary summary =
        table ? BuildDatabaseFromFile(schema, *table, source, out) : BuildDatabaseFromCsv(schema, csv, source, out);
    std::cout << "seeker-build: " << summary.records << " records, " << summary.terms << " index terms written to " << out << "\n";
    // Letters replaced by plain ones are reported because the database then differs from the
    // user's CSV; the build still counts as a success.
    if (summary.transliterated > 0)
      std::cout << "seeker-build: " << summary.transliterated
                << (summary.transliterated == 1 ? " accented letter" : " accented letters")
                << " written as plain letters (their codes mark fields in a record)\n";
    for (const std::string& warning : summary.warnings) std::cout << "seeker-build: warning: " << warning << "\n";
    return 0;
  } catch (const BuildError& e) {
    std::cerr << "seeker-build: " << e.what() << "\n";
    return 1;
  }
}
