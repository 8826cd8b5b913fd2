// Test helper: writes a small database (dictionary, listed files, record
// files, one or two term indexes, title screens, help file) into a scratch
// directory, with the layout functions shared with the builder.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "database/filelayouts.h"
#include "tests/command_output.h"

namespace seeker::testing {

namespace fs = std::filesystem;

// Builds a complete small database in a temporary directory, so that tests can parse or load one
// without real data. A test first changes the fields of FixtureDatabase, then either takes
// DictionaryText for the parser alone or calls Write, which puts the same text and its data files
// into a directory such as that of a ScratchDir. Items and Write read the same fields, so the
// counts in the dictionary agree with the files, but a text in `replaced` changes the dictionary
// only. WriteBytes overwrites a file and works in binary mode, which keeps CR LF and control bytes
// as given.
inline void WriteBytes(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Packs a tag byte and a 16-bit offset, low byte first: offset 300 becomes 0x2C, 0x01. Higher bits
// of the offset are dropped.
inline std::string Word3(int tag, int offset) {
  std::string s(3, '\0');
  s[0] = static_cast<char>(tag);
  s[1] = static_cast<char>(offset & 0xFF);
  s[2] = static_cast<char>((offset >> 8) & 0xFF);
  return s;
}

// A fresh scratch directory, removed with the object.
struct ScratchDir {
  fs::path path;
  explicit ScratchDir(const std::string& name) {
    // The process number keeps test programs running side by side out of each other's directory.
    path = fs::temp_directory_path() / ("seeker-db-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~ScratchDir() { fs::remove_all(path); }
  // Names and sizes of every file, to prove that nothing was written.
  std::map<std::string, std::string> Snapshot() const {
    std::map<std::string, std::string> out;
    for (auto& e : fs::directory_iterator(path)) out[e.path().filename().string()] = ReadBytes(e.path());
    return out;
  }
};

// The database: each item of the dictionary is one text, replaceable by a test.
struct FixtureDatabase {
  static constexpr int kListedFiles = 16;
  std::string digits = "0000000000000000";
  // The literals are split because a hex escape takes every hex digit after it: unsplit, "\x7FAC"
  // would be read as one character.
  std::vector<std::string> records = {"\x7F" "ACME\x80\x81" "NY\x82", "\x7F" "BOLT\x80" "1\x81" "CA\x82"};
  std::vector<std::string> hints = {"61Disk full: free some space", "71Drive door open"};
  int entryCache = 3000;
  int termBlock = 1023;
  int positionBlock = 1024;
  int windowSize = 4000;
  int secondDirectoryLines = 0;  // 0: one term index only
  std::vector<std::string> terms = {"ACME", "BOLT", "NUT"};
  std::map<int, std::string> replaced;  // item number -> its text

  std::string ListedName(int i) const {
    char buf[16];
    std::snprintf(buf, sizeof buf, "DIRDAT.%03d", i);
    return buf;
  }

  // Items 1 to 40, each ending in CR LF.
  std::vector<std::string> Items() const {
    // 41 slots make the index equal to the item number. Slots not filled below, such as 19 to 22,
    // stay empty and add nothing to the text.
    std::vector<std::string> it(41);
    auto lines = [](std::initializer_list<std::string> ls) {
      std::string s;
      for (const auto& l : ls) s += l + "\r\n";
      return s;
    };
    it[1] = lines({"BIGR&C" + digits});
    it[2] = lines({"DIRDAT"});
    it[3] = std::to_string(kListedFiles) + "\r\n";
    for (int i = 1; i <= kListedFiles; ++i) it[3] += ListedName(i) + "\r\n";
    it[4] = lines({"12", "1,2,3,4,1,2,3,4,4,3,3,5"});
    it[5] = lines({"3", "1,10,11"});
    it[6] = lines({"3", "1,2,3", "1", "1", "2", "1,2", "1", "3"});
    it[7] = lines({"16", "32,42,1,4,1,1,1,1,1,1,1,1,1,1,1,512"});
    it[8] = lines({"0"});
    // Number of the first value text of fields 1 to 13. A field's count is the difference to the
    // next start: field 10 has 4 - 1 = 3 texts, field 11 has 6 - 4 = 2, field 12 has none.
    it[9] = lines({"13", "1,1,1,1,1,1,1,1,1,1,4,6,6"});
    it[10] = "12\r\n";
    for (int i = 0; i <= 12; ++i) it[10] += "20,1\r\nFIELD " + std::to_string(i) + "   \r\n";
    it[11] = lines({"5", "SIC ONE", "SIC TWO  ", "SIC THREE", "2", "3"});
    it[12] = lines({"3", "1,10,11"});
    it[13] = lines({"2", "30,20"});
    it[14] = std::to_string(hints.size()) + "\r\n";
    for (const auto& h : hints) it[14] += h + "\r\n";
    it[15] = std::to_string(records.size()) + "\r\n";
    it[16] = lines({"20"});
    it[17] = lines({"\"ignored, really\""});
    it[18] = lines({"1", "12", "5", "4", "0"});
    it[23] = lines({std::to_string(entryCache), std::to_string(termBlock)});
    it[25] = lines({secondDirectoryLines > 0 ? "2" : "1"});
    it[26] = Directory(static_cast<int>(terms.size()));
    if (secondDirectoryLines > 0) {
      it[26] += std::to_string(secondDirectoryLines) + "\r\n";
      for (int j = 1; j < secondDirectoryLines; ++j) it[26] += "     1A\r\n";
      it[26] += "     1\r\n";
    }
    it[26] += "0\r\n";
    it[27] = lines({"3", "1,5,9"});
    it[28] = lines({"10", "6,5,1,2,3,4,0,0,0,0"});
    it[29] = lines({"2", "3,10,1,20", "4,12,0,30"});
    it[30] = lines({"1", "NAME*", "CITY:"});
    it[31] = lines({"1", "7", "2", "8,9", "3", "4,5,6", "1", "10"});
    it[32] = lines({"16", "ignored one", "ignored two"});
    it[34] = lines({"3", "1024", "700", "0,0", "1,2,3"});
    it[37] = lines({"1,TERM1.BLK,TERM1.ENT"});
    if (secondDirectoryLines > 0) it[37] += lines({"0,TERM2.BLK,TERM2.ENT"});
    it[38] = lines({"RECPOS.DAT", std::to_string(positionBlock), "RECTXT.DAT"});
    it[39] = lines({"0," + std::to_string(windowSize), "  TITLE OF THE DIRECTORY", "ignored", "4,0,FIXED"});
    it[40] = lines({"2", "COMPANY", "CITY", "1,3"});
    // Comes last, so a replacement wins over the fields. It must bring its own CR LF, and its key
    // must lie within 0 to 40.
    for (const auto& [k, text] : replaced) it[static_cast<size_t>(k)] = text;
    return it;
  }

  // Item 26 for one index whose entries all lie in block 1.
  std::string Directory(int entries) const {
    char buf[32];
    std::string s = "2\r\n";
    std::snprintf(buf, sizeof buf, "%6d", 1);
    s += std::string(buf) + terms.front() + "\r\n";
    // The closing line carries no term, only the number after the last entry: with three terms it
    // is 4, and 4 - 1 gives the count.
    std::snprintf(buf, sizeof buf, "%6d", entries + 1);
    s += std::string(buf) + "\r\n";
    return s;
  }

  std::string DictionaryText() const {
    std::string s;
    for (const auto& item : Items()) s += item;
    return s;
  }

  // Writes everything into `dir`.
  void Write(const fs::path& dir) const {
    WriteBytes(dir / std::string(format::kDictionaryName), DictionaryText());
    for (int i = 1; i <= kListedFiles; ++i) WriteBytes(dir / ListedName(i), i == 1 ? " 0" : "");
    // Record files: positions from 1.
    std::string text, positions;
    long position = 1;
    for (const auto& r : records) {
      positions += format::EncodeSingleText(static_cast<double>(position));
      text += r;
      position += static_cast<long>(r.size());
    }
    // One position more than there are records marks the end of the last one. The default records
    // of 10 and 11 bytes give 1, 11 and 22.
    positions += format::EncodeSingleText(static_cast<double>(position));
    WriteBytes(dir / "RECPOS.DAT", positions);
    WriteBytes(dir / "RECTXT.DAT", text);
    // Term index 1: one block, entries with a one-byte mask.
    std::string block, entries;
    for (size_t e = 0; e < terms.size(); ++e) {
      entries += Word3(1, static_cast<int>(block.size()));
      block += std::string(1, '\x01') + terms[e];
    }
    // The extra entry marks the end of the last term. The default terms start at offsets 0, 5 and
    // 10, and the block ends at 14.
    entries += Word3(1, static_cast<int>(block.size()));
    WriteBytes(dir / "TERM1.BLK", block);
    WriteBytes(dir / "TERM1.ENT", entries);
    WriteBytes(dir / "TERM2.BLK", "");
    WriteBytes(dir / "TERM2.ENT", "");
    WriteBytes(dir / "DIRDAT.3B1", std::string(2000, '1'));
    WriteBytes(dir / "DIRDAT.3B2", std::string(2000, '2'));
    WriteBytes(dir / "DIRDAT.232", std::string(70 * 10, 'H'));
  }
};

}  // namespace seeker::testing
