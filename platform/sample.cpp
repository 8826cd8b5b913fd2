// The location of the bundled sample database and the user's copy of it.
#include "platform/sample.h"

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string_view>
#include <system_error>

#include "platform/drives.h"
#include "platform/tempfiles.h"

namespace fs = std::filesystem;

#ifndef SEEKER_SAMPLE_FROM_BIN
#define SEEKER_SAMPLE_FROM_BIN "../share/seeker/sample"
#endif

namespace seeker {
namespace {

constexpr const char* kDictionary = "DIRDAT.WJP";
// A half-made copy of the sample is older than this only when its run died.
constexpr auto kStaleCopy = std::chrono::minutes(10);
// A copy being made is named ".sample-PID-XXXXXX" (before, ".sample-XXXXXX").
constexpr std::string_view kCopyMark = ".sample-";

bool HoldsDictionary(const fs::path& dir) {
  std::error_code ec;
  return fs::is_regular_file(dir / kDictionary, ec);
}

std::string ReadSmall(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Copies the files of `from` into the new directory `to`, keeping their
// modification times and making them writable by the user.
void CopyTree(const fs::path& from, const fs::path& to) {
  for (auto it = fs::recursive_directory_iterator(from); it != fs::recursive_directory_iterator(); ++it) {
    const fs::path target = to / fs::relative(it->path(), from);
    if (it->is_directory()) {
      fs::create_directories(target);
    } else if (it->is_regular_file()) {
      fs::copy_file(it->path(), target);
      fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add);
      fs::last_write_time(target, fs::last_write_time(it->path()));
    }
  }
}

// Makes `copy` from `sample`; an empty text when done, else why not.
std::string MakeCopy(const fs::path& sample, const fs::path& base, const fs::path& copy) {
  std::error_code ec;
  // The copy is made only where the user may write, by the same rule as the sample's.
  fs::path existing = base;
  while (!fs::exists(existing, ec) && existing.has_parent_path() && existing != existing.parent_path())
    existing = existing.parent_path();
  if (!DirectoryWritable(existing)) return ShownHostName(existing) + " cannot be written";
  fs::create_directories(base, ec);
  if (ec) return ec.message();
  RemoveDeadSampleCopies(base.parent_path());
  std::string pattern = (base / (std::string(kCopyMark) + std::to_string(::getpid()) + "-XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) return std::error_code(errno, std::generic_category()).message();
  const fs::path temp = pattern;
  try {
    CopyTree(sample, temp);
  } catch (const fs::filesystem_error& e) {
    fs::remove_all(temp, ec);
    return e.code().message();
  }
  fs::rename(temp, copy, ec);
  if (ec) {
    std::error_code rmEc;
    fs::remove_all(temp, rmEc);
    // Another run made the copy first: that copy is as good.
    if (HoldsDictionary(copy)) return {};
    return ec.message();
  }
  return {};
}

// The dictionary's modification time as a count, for the notice marker.
std::string TimeStamp(const fs::path& file) {
  std::error_code ec;
  const auto t = fs::last_write_time(file, ec);
  return ec ? std::string() : std::to_string(t.time_since_epoch().count());
}

// The notice that the installed sample is newer than the copy, once for
// each new sample: the marker file remembers the sample it was given for.
void NoteNewerSample(const fs::path& sample, const fs::path& base, const fs::path& copy,
                     std::vector<std::string>& notices) {
  std::error_code ec;
  const auto sampleTime = fs::last_write_time(sample / kDictionary, ec);
  if (ec) return;
  const auto copyTime = fs::last_write_time(copy / kDictionary, ec);
  if (ec || sampleTime <= copyTime) return;
  if (ReadSmall(sample / kDictionary) == ReadSmall(copy / kDictionary)) return;
  const fs::path marker = base / "sample.noticed";
  const std::string stamp = TimeStamp(sample / kDictionary);
  if (ReadSmall(marker) == stamp) return;
  notices.push_back("seeker: the installed sample database is newer than your copy in " + ShownHostName(copy) +
                    "; remove the copy to use the new one (your notes in it go with it)");
  ReplaceHostFile(marker, stamp);
}

}  // namespace

void RemoveDeadSampleCopies(const std::optional<fs::path>& dataDir) {
  if (!dataDir) return;
  const fs::path base = *dataDir / "seeker";
  DIR* d = ::opendir(base.c_str());
  if (d == nullptr) return;
  std::vector<std::string> gone;
  const auto now = fs::file_time_type::clock::now();
  while (const dirent* e = ::readdir(d)) {
    const std::string_view name = e->d_name;
    if (name.substr(0, kCopyMark.size()) != kCopyMark) continue;
    const std::string_view rest = name.substr(kCopyMark.size());
    const long owner = OwnerOfMarkedName(rest);
    std::error_code ec;
    const fs::path p = base / name;
    if (!fs::is_directory(fs::symlink_status(p, ec))) continue;  // only directories made here, never a link
    if (owner > 0) {
      if (owner != ::getpid() && !ProcessRuns(owner)) gone.emplace_back(name);
    } else if (rest.size() == 6 && std::all_of(rest.begin(), rest.end(), [](char c) {
                 return std::isalnum(static_cast<unsigned char>(c)) != 0;
               })) {
      // Made before copies bore their process: only its age tells that its run died.
      const auto when = fs::last_write_time(p, ec);
      if (!ec && now - when > kStaleCopy) gone.emplace_back(name);
    }
  }
  ::closedir(d);
  for (const auto& name : gone) {
    std::error_code ec;
    fs::remove_all(base / name, ec);
  }
}

std::optional<fs::path> BundledSampleDirectory() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return std::nullopt;
  const fs::path bin = exe.parent_path();
  const fs::path installed = (bin / SEEKER_SAMPLE_FROM_BIN).lexically_normal();
  if (HoldsDictionary(installed)) return installed;
  const fs::path built = bin / "sample";
  if (HoldsDictionary(built)) return built;
  return std::nullopt;
}

std::optional<fs::path> UserDataDirectory() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg != nullptr && xdg[0] == '/') return fs::path(xdg);
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return fs::path(home) / ".local" / "share";
  return std::nullopt;
}

bool DirectoryWritable(const fs::path& dir) {
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
  return ::access(dir.c_str(), W_OK | X_OK) == 0;
}

SampleChoice ChooseSampleDrive(const fs::path& sample, const std::optional<fs::path>& dataDir) {
  SampleChoice choice{sample, {}};
  if (DirectoryWritable(sample)) return choice;
  if (!dataDir) {
    choice.notices.push_back("seeker: the sample database in " + ShownHostName(sample) +
                             " is read-only and there is no home directory to copy it to");
    return choice;
  }
  const fs::path base = *dataDir / "seeker";
  const fs::path copy = base / "sample";
  std::error_code ec;
  if (HoldsDictionary(copy)) {
    choice.dir = copy;
    NoteNewerSample(sample, base, copy, choice.notices);
    return choice;
  }
  if (fs::exists(copy, ec)) {
    choice.notices.push_back("seeker: " + ShownHostName(copy) +
                             " holds no sample database; drive D: is the read-only sample in " + ShownHostName(sample));
    return choice;
  }
  const std::string why = MakeCopy(sample, base, copy);
  if (!why.empty()) {
    choice.notices.push_back("seeker: cannot copy the sample database to " + ShownHostName(copy) + " (" + why +
                             "); drive D: is the read-only sample in " + ShownHostName(sample));
    return choice;
  }
  choice.dir = copy;
  choice.notices.push_back("seeker: copied the read-only sample database to " + ShownHostName(copy) +
                           "; drive D: is this copy");
  return choice;
}

}  // namespace seeker
