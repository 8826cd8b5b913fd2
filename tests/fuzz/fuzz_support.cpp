// The tiny database of the fuzz targets, built and loaded once per process.
#include "tests/fuzz/fuzz_support.h"

#include <map>
#include <memory>

#include "database/dictionary.h"
#include "frame/globals.h"
#include "options/settings.h"
#include "platform/drives.h"
#include "platform/keyboard.h"
#include "platform/keyscript.h"
#include "search/searchhooks.h"
#include "search/searchstore.h"
#include "sets/hitstore.h"
#include "tools/builder.h"
#include "tools/sample.h"
#include "tools/schema.h"

namespace seeker::fuzz {
namespace {

// Maps each built file's bare name to its bytes. It is filled once by TinyDatabase and is empty
// before that.
std::map<std::string, std::string>& StoredFiles() {
  static std::map<std::string, std::string> files;
  return files;
}

}  // namespace

const std::filesystem::path& TinyDatabase() {
  // Runs on the first call only; later calls return the path and leave files a target has
  // overwritten as they are.
  static const std::filesystem::path dir = [] {
    auto d = ScratchDir() / "db";
    tools::BuildDatabaseFromCsv(tools::BundledSchema(), tools::GenerateSampleCsv(40, 1), "sample", d);
    for (const auto& entry : std::filesystem::directory_iterator(d)) {
      std::ifstream in(entry.path(), std::ios::binary);
      StoredFiles()[entry.path().filename().string()].assign(std::istreambuf_iterator<char>(in), {});
    }
    ResetDrives();
    // Nothing creates this directory, so D: maps to a path that does not exist.
    SetDrive('D', ScratchDir() / "no-such-drive");
    SetDrive('C', d);
    InstallBackend(std::make_unique<ScriptBackend>(ParseKeyScript(""), ScratchDir(), true));
    LoadDatabase();
    // Has to follow LoadDatabase, since the size comes from the loaded dictionary.
    setTable.Allocate(dictionary.largestValueList);
    BuildSettings();
    return d;
  }();
  return dir;
}

std::filesystem::path DatabaseFilePath(int file) { return ResolveDosName(DatabaseFileName(file)); }

void RestoreDatabaseFile(const std::string& name) {
  auto it = StoredFiles().find(name);
  // A name the builder did not write, or a call before TinyDatabase has run, finds no entry and
  // changes nothing.
  if (it != StoredFiles().end()) WriteFile(TinyDatabase() / name, it->second);
}

void FreshStore() {
  ClearSearchStore();
  ResetSearchHooks();
  // Targets leave this at a set of their previous input, which the cleared store no longer holds.
  searchSetNumber = 0;
  groupMode = GroupMode::SetsOnly;
}

}  // namespace seeker::fuzz
