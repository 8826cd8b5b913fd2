// Matching a customer list of 10,000 rows to a 65535-company database: the
// directory indexed by telephone and by normalised name and ZIP code, the
// list read row by row, each row matched and the rows not found written to a
// file, against a Python script doing the same with the same normalisation
// and a dictionary join over the directory's CSV and the same list. The
// Python side is timed as a whole run of the interpreter, its start
// included, as a user would run it. Both sides are checked to find the same
// records and to write the same rows not found before they are timed.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "bench/peer.h"
#include "bench/seeker_fixture.h"
#include "database/dictionary.h"
#include "frame/globals.h"
#include "platform/textinput.h"
#include "platform/textoutput.h"
#include "sets/csvrows.h"
#include "sets/listmatch.h"
#include "sets/matchlist.h"

extern char** environ;

namespace {
namespace fs = std::filesystem;
using namespace seeker;

constexpr long kCompanies = 65535;
constexpr int kListRows = 10000;

fs::path Scratch() { return fs::temp_directory_path() / ("bench_match_" + std::to_string(::getpid())); }

// The peer: the directory's CSV read into two dictionaries, by telephone and
// by normalised name and ZIP code, then the list matched row by row.
constexpr const char* kPeerScript = R"PY(
import csv, re, sys

END_WORDS = {b"INC", b"INCORPORATED", b"CO", b"COMPANY", b"CORP", b"CORPORATION", b"LLC", b"LTD", b"LIMITED"}
DROP = re.compile(rb"[^A-Z0-9 \x80-\xff]")
NOT_DIGIT = re.compile(r"[^0-9]")

def norm(name):
    b = name.encode("cp437", "replace").upper().replace(b"&", b" AND ").replace(b"\t", b" ")
    words = DROP.sub(b"", b).split()
    first = 1 if words and words[0] == b"THE" else 0
    last = len(words)
    while last > first and words[last - 1] in END_WORDS:
        last -= 1
    return b" ".join(words[first:last])

def phone_key(text):
    d = NOT_DIGIT.sub("", text)
    if len(d) == 11 and d[0] == "1":
        return d[1:]
    return d if len(d) == 10 else ""

def zip_key(text):
    d = NOT_DIGIT.sub("", text)
    return d[:5] if len(d) >= 5 else ""

def main(directory, customers, unmatched, matched):
    by_phone, by_name = {}, {}
    with open(directory, encoding="utf-8", newline="") as f:
        rows = csv.reader(f)
        col = {h: i for i, h in enumerate(next(rows))}
        c, d, z, p = col["COMPANY"], col["DIVISION"], col["ZIP"], col["PHONE"]
        for number, r in enumerate(rows, start=1):
            key = phone_key(r[p])
            if key:
                by_phone.setdefault(key, []).append(number)
            name = norm((r[c] + " - " + r[d] if r[d] else r[c]).split(" - ", 1)[0])
            zip5 = zip_key(r[z])
            if name and zip5:
                by_name.setdefault((name, zip5), []).append(number)
    found = set()
    with open(customers, encoding="utf-8-sig", newline="") as f, \
         open(unmatched, "w", encoding="utf-8", newline="") as out:
        rows = csv.reader(f)
        heading = next(rows)
        keys = [re.sub(r"[^A-Z0-9]", "", h.upper()) for h in heading]
        name, zip_col, phone = keys.index("CUSTOMERNAME"), keys.index("ZIPCODE"), keys.index("PHONE")
        writer = csv.writer(out, lineterminator="\r\n")
        writer.writerow(heading)
        for r in rows:
            records = by_phone.get(phone_key(r[phone])) if len(r) == len(heading) else None
            if records is None and len(r) == len(heading):
                records = by_name.get((norm(r[name]), zip_key(r[zip_col])))
            if records:
                found.update(records)
            else:
                writer.writerow(r)
    with open(matched, "w") as f:
        f.write("".join("%d\n" % n for n in sorted(found)))

main(*sys.argv[1:5])
)PY";

// A field written as a CSV writer writes it: quoted only when it must be.
std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + '"';
}

std::string CsvLine(const std::vector<std::string>& fields) {
  std::string line;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) line += ',';
    line += CsvField(fields[i]);
  }
  line += "\r\n";
  return line;
}

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::string Digits(const std::string& s) {
  std::string d;
  for (char c : s)
    if (c >= '0' && c <= '9') d += c;
  return d;
}

// A company's name written the way a customer list writes it.
std::string Variant(const std::string& name, int n) {
  switch (n % 8) {
    case 0: return Lower(name) + " Inc.";
    case 1: return name + ", LLC";
    case 2: return "The " + name + " Corporation";
    case 3: return name + " Co. Ltd.";
    case 4: return name + "!";
    case 5: return name + " Company, Inc.";
    case 6: return Lower(name) + " (HQ)";
    default: return name;
  }
}

// A telephone written the way a customer list writes it, or missing, or one
// that is in no record so that the name decides.
std::string Telephone(const std::string& phone, int n) {
  const std::string d = Digits(phone);
  if (d.size() != 10) return "";
  switch (n % 5) {
    case 0: return "";
    case 1: return "1-" + d.substr(0, 3) + "-" + d.substr(3, 3) + "-" + d.substr(6);
    case 2: return "999-555-" + std::to_string(1000 + n % 9000);
    case 3: return "+1 (" + d.substr(0, 3) + ") " + d.substr(3, 3) + "." + d.substr(6);
    default: return d;
  }
}

struct Fixture {
  fs::path dir = Scratch();
  fs::path directoryCsv = dir / "directory.csv";
  fs::path customers = dir / "customers.csv";
  fs::path script = dir / "match.py";

  Fixture() {
    const bench::SampleDatabase sample(kCompanies, dir);

    // The directory's CSV in the order of its records, so that a row's
    // place is its record number.
    auto col = [&](const char* name) { return static_cast<size_t>(sample.csv.Column(name)); };
    std::ofstream directory(directoryCsv, std::ios::binary);
    directory << CsvLine(sample.csv.columns);
    std::vector<const std::vector<std::string>*> records;
    for (size_t r = 0; r < sample.records(); ++r) {
      records.push_back(&sample.Fields(r));
      directory << CsvLine(*records.back());
    }

    // Nine rows in ten are companies of the directory, spread over it; one
    // in ten is in no record.
    std::ofstream list(customers, std::ios::binary);
    list << CsvLine({"Customer Name", "Street", "Zip Code", "Phone", "Balance"});
    const size_t step = records.size() / kListRows;
    for (int n = 0; n < kListRows; ++n) {
      const std::string balance = std::to_string(n * 7) + "." + std::to_string(10 + n % 90);
      if (n % 10 == 9) {
        list << CsvLine({"Nowhere Fabricators " + std::to_string(n) + ", Inc.", "1 Main St",
                         std::to_string(40000 + n), "(999) 444-" + std::to_string(1000 + n % 9000), balance});
        continue;
      }
      const auto& r = *records[static_cast<size_t>(n) * step];
      list << CsvLine({Variant(r[col("COMPANY")], n), r[col("STREET")],
                       r[col("ZIP")] + (n % 3 == 0 ? "-1234" : ""), Telephone(r[col("PHONE")], n), balance});
    }
    std::ofstream(script, std::ios::binary) << kPeerScript;
  }
};

Fixture& Data() {
  static Fixture fixture;
  return fixture;
}

// Seeker's match: the directory indexed, the list read and matched, the rows
// not found written; the records found.
std::vector<long> SeekerMatch(const fs::path& unmatched) {
  Fixture& f = Data();
  CompanyIndex index;
  IndexDirectory(index);
  TextInput input(HostFile{f.customers}, 64 * 1024);
  CsvRowReader reader([&input] { return input.Get(); });
  if (reader.Next() != CsvRowReader::Row::Read) throw std::runtime_error("no heading row");
  const std::vector<std::string> headings = reader.fields();
  const FoundColumns found = FindColumns(headings);
  TextOutput out(HostFile{unmatched}, TextOutput::Mode::Replace);
  out.WriteLine(reader.raw());
  std::vector<bool> taken(65536, false);
  MatchRows(reader, headings.size(), found.columns, index, taken, [&out](const std::string& raw) { out.WriteLine(raw); },
            [](long) { return false; });
  out.Commit();
  std::vector<long> records;
  for (long r = 1; r <= 65535; ++r)
    if (taken[static_cast<size_t>(r)]) records.push_back(r);
  return records;
}

void PythonMatch(const fs::path& unmatched, const fs::path& matched) {
  Fixture& f = Data();
  std::vector<std::string> args = {"python3", f.script.string(), f.directoryCsv.string(), f.customers.string(),
                                   unmatched.string(), matched.string()};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  int status = 0;
  if (posix_spawnp(&pid, "python3", nullptr, nullptr, argv.data(), environ) != 0 || waitpid(pid, &status, 0) != pid ||
      !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error("the Python script failed");
}

std::string FileText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void BM_SeekerMatchList(benchmark::State& state) {
  const fs::path unmatched = Data().dir / "seeker-unmatched.csv";
  for (auto _ : state) benchmark::DoNotOptimize(SeekerMatch(unmatched));
}

void BM_PythonMatchList(benchmark::State& state) {
  const fs::path unmatched = Data().dir / "python-unmatched.csv";
  const fs::path matched = Data().dir / "python-matched.txt";
  for (auto _ : state) PythonMatch(unmatched, matched);
}

BENCHMARK(BM_SeekerMatchList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PythonMatchList)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Both sides must find the same records and leave the same rows before
  // their times mean anything.
  Fixture& f = Data();
  const std::vector<long> ours = SeekerMatch(f.dir / "seeker-unmatched.csv");
  PythonMatch(f.dir / "python-unmatched.csv", f.dir / "python-matched.txt");
  std::string ourText;
  for (long r : ours) ourText += std::to_string(r) + "\n";
  const std::string seekerRows = FileText(f.dir / "seeker-unmatched.csv");
  const std::string pythonRows = FileText(f.dir / "python-unmatched.csv");
  if (ourText != FileText(f.dir / "python-matched.txt") || seekerRows != pythonRows) {
    std::fprintf(stderr, "the matches differ: seeker found %zu records and left %zu bytes of rows, Python %s\n",
                 ours.size(), seekerRows.size(), f.dir.c_str());
    return 1;
  }
  long left = -1;
  for (char c : seekerRows) left += c == '\n' ? 1 : 0;
  seeker::bench::RatioPairs pairs = {{"BM_SeekerMatchList", "BM_PythonMatchList", "MatchList",
                                      std::to_string(kCompanies) + ", " + std::to_string(kListRows) + " rows, " +
                                          std::to_string(ours.size()) + " found, " + std::to_string(left) + " not"}};
  seeker::bench::RunWithRatios(argc, argv, pairs);
  CloseAllFiles();
  fs::remove_all(Scratch());
  return 0;
}
