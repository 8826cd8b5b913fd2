// Test fixture for the Sets menu: a fresh global state, a small dictionary
// with the usual function keys and menu geometry, drive C: in a scratch
// directory, sets put straight into the store, and keys fed from a key script
// to the real menu driver.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "database/dictionary.h"
#include "frame/globals.h"
#include "frame/mainloop.h"
#include "options/optionsscreen.h"
#include "options/settings.h"
#include "platform/drives.h"
#include "platform/failure.h"
#include "platform/keyboard.h"
#include "platform/keyscript.h"
#include "sets/hitstore.h"
#include "sets/setnames.h"
#include "sets/setsmenu.h"
#include "ui/dialogs.h"
#include "ui/menus.h"
#include "ui/screen.h"
#include "tests/run_seeker.h"
#include "tests/ui_fixture.h"

namespace seeker::testing {

namespace fs = std::filesystem;

class SetsMenuTest : public ::testing::Test {
 public:
  void SetUp() override {
    ResetScreenState();
    UseDictionary();
    InstallOptions();
    ResetHitStore();
    setTable.Allocate(0);
    InstallSetsMenu();

    std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(test.begin(), test.end(), '/', '_');
    dir_ = fs::temp_directory_path() / ("seeker-setsmenu-" + std::to_string(::getpid()) + "-" + test);
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "c");
    fs::create_directories(dir_ / "a");
    SetDrive('C', dir_ / "c");
    SetDrive('A', dir_ / "a");
    databaseLocation = "C:";
    currentMenu = MENU_SETS;
  }

  void TearDown() override {
    ResetDrives();
    fs::permissions(dir_ / "c", fs::perms::owner_all);
    fs::remove_all(dir_);
  }

  // F1 help, F2 options, F3 field, F4 search, F5 sets, F6 output.
  static void UseDictionary() {
    dictionary = Dictionary{};
    dictionary.auxiliaryBaseName = "DIRDAT";
    dictionary.recordCount = 65535;
    dictionary.keyMenu = {0, MENU_HELP, MENU_OPTIONS, MENU_FIELD, MENU_SEARCH, MENU_SETS, MENU_OUTPUT, 0, 0, 0, 0};
    dictionary.keyMenuCount = 6;
    const int tabs[] = {0, 36, 52, 66, 18, 2};
    for (int m = 1; m <= 5; ++m) dictionary.menuGeometry[static_cast<size_t>(m)] = {3, tabs[m], 1, 9};
    dictionary.menuGeometry[MENU_HELP] = {3, 2, 1, 9};
    dictionary.menuGeometryCount = 6;
    dictionary.titleLine = "SEEKER TEST DIRECTORY";
    dictionary.helpTopicStart = {1, 1, 10, 20, 30, 40, 50, 60, 70};
    LoadMenuGeometry();
  }

  // Appends a set of the given records (ascending) with its name.
  static int AddSet(const std::vector<int>& records, const std::string& name) {
    for (size_t i = 0; i < records.size(); ++i) {
      SetHitAt(hitsUsed + 1 + static_cast<int>(i), static_cast<RecordNumber>(records[i]));
    }
    int k = AppendSet(static_cast<int>(records.size()));
    WriteSetName(k, name);
    return k;
  }
  // A set of records first to first + count - 1.
  static int AddRun(int first, int count, const std::string& name) {
    std::vector<int> records;
    for (int r = first; r < first + count; ++r) records.push_back(r);
    return AddSet(records, name);
  }

  static std::vector<int> Records(int k) {
    std::vector<int> out;
    for (int p = setTable.start(k); p < setTable.start(k) + setTable.size(k); ++p) out.push_back(HitAt(p));
    return out;
  }

  // Keys for the next waiting reads; when they run out the run ends. Screens
  // dumped with <Dump NAME> go to the test's own directory.
  void Use(const std::string& script) {
    InstallBackend(std::make_unique<ScriptBackend>(ParseKeyScript(script), dir_, true));
  }
  std::string Dumped(const std::string& name) const { return ReadFile(dir_ / (name + ".txt")); }
  // Runs the Sets menu once on the keys; true when the keys ran out.
  bool RunSetsMenu(const std::string& script) {
    Use(script);
    currentMenu = MENU_SETS;
    try {
      SetsMenu();
    } catch (const ProgramEnd&) {
      return true;
    }
    return false;
  }
  // Keys that choose item n of the Sets menu (the menu opens on item 1).
  static std::string Item(int n) { return testing::Item(n); }

  static TextPage& page() { return System().page; }
  static std::string Row(int r) { return page().rowText(r); }
  // Characters of row r from column c, n cells, as UTF-8.
  static std::string At(int r, int c, int n) { return Utf8Columns(Row(r), c, n); }
  static bool PageShows(const std::string& text) { return page().dumpText().find(text) != std::string::npos; }

  static std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  static void WriteFile(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
  }
  std::vector<std::string> FilesIn(const fs::path& d) const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(d)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;
};

}  // namespace seeker::testing
