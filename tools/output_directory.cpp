// The swap of a new database into the output directory, the builder's
// temporary directories and the lock of the database being replaced.
#include "tools/output_directory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <set>
#include <utility>
#include <system_error>
#include <vector>

#include "database/filelayouts.h"
#include "platform/tempfiles.h"
#include "tools/build_error.h"

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif
#ifndef RENAME_EXCHANGE
#define RENAME_EXCHANGE (1 << 1)
#endif

namespace seeker::tools {
namespace fs = std::filesystem;
namespace {

// renameat2 through the system call itself, which every C library reaches.
int RenameAt2(const fs::path& from, const fs::path& to, unsigned flags) {
  return static_cast<int>(::syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), flags));
}

// The file system cannot do what the flags ask (or the kernel has no renameat2).
bool Unsupported(int error) { return error == EINVAL || error == ENOSYS; }

std::string ErrorText(int error) { return std::strerror(error); }

// The process id in a temporary build directory's name, or 0 when the name is
// not one the builder gives.
long BuilderOf(const std::string& name, const std::string& prefix) {
  if (name.compare(0, prefix.size(), prefix) != 0) return 0;
  return OwnerOfMarkedName(std::string_view(name).substr(prefix.size()));
}

}  // namespace

std::string BuildDirectoryPrefix(const fs::path& target) {
  // Built by appending, which the optimiser reads right.
  std::string prefix = ".";
  prefix += target.filename().string();
  prefix += ".building-";
  return prefix;
}

void RemoveLeftoverBuilds(const fs::path& target) {
  const std::string prefix = BuildDirectoryPrefix(target);
  std::error_code ec;
  std::vector<fs::path> leftovers;
  for (fs::directory_iterator it(target.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
    const long pid = BuilderOf(it->path().filename().string(), prefix);
    std::error_code typeError;
    if (pid > 0 && pid != ::getpid() && it->symlink_status(typeError).type() == fs::file_type::directory && !ProcessRuns(pid))
      leftovers.push_back(it->path());
  }
  for (const auto& path : leftovers) fs::remove_all(path, ec);
}

fs::path MakeBuildDirectory(const fs::path& target) {
  std::string name = (target.parent_path() / (BuildDirectoryPrefix(target) + std::to_string(::getpid()) + "-XXXXXX")).string();
  if (::mkdtemp(name.data()) == nullptr)
    throw BuildError("cannot create a directory beside " + target.string() + ": " + ErrorText(errno));
  // mkdtemp keeps the directory to its owner; the database gets the usual permissions.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::chmod(name.c_str(), 0777 & ~mask);
  return name;
}

void ProbeDatabaseLock(const fs::path& dir, const std::string& shown, DictionaryLock* keep) {
  DictionaryLock lock = DictionaryLock::Take(dir / std::string(format::kDictionaryName));
  switch (lock.State()) {
    case DatabaseLock::InUse:
      throw BuildError(shown + " is held by a running Seeker; end Seeker before rebuilding its database");
    case DatabaseLock::Held:
      if (keep != nullptr) *keep = std::move(lock);
      return;
    case DatabaseLock::Unlocked:
      break;
  }
  // No dictionary: no Seeker can run on the directory.
  if (lock.Error() == ENOENT || lock.Error() == ENOTDIR) return;
  static bool told = false;
  if (!told) {
    std::cerr << "seeker-build: " << shown << ": its database could not be locked (" << ErrorText(lock.Error())
              << "), so a running Seeker is not kept from it; building on\n";
    told = true;
  }
}

void MoveFilesInto(const fs::path& built, const fs::path& target, const std::string& lastName) {
  std::error_code ec;
  std::set<std::string> names;
  for (fs::directory_iterator it(built, ec), end; !ec && it != end; it.increment(ec))
    names.insert(it->path().filename().string());
  if (ec) throw BuildError("cannot read " + built.string() + ": " + ec.message());
  auto move = [&](const std::string& name) {
    if (std::rename((built / name).c_str(), (target / name).c_str()) != 0)
      throw BuildError("cannot move " + name + " into " + target.string() + ": " + ErrorText(errno));
  };
  for (const auto& name : names)
    if (name != lastName) move(name);
  if (names.count(lastName)) move(lastName);
  std::vector<fs::path> stale;
  for (fs::directory_iterator it(target, ec), end; !ec && it != end; it.increment(ec))
    if (!names.count(it->path().filename().string())) stale.push_back(it->path());
  for (const auto& path : stale) fs::remove_all(path, ec);
  fs::remove_all(built, ec);
}

void SwapIntoPlace(const fs::path& built, const fs::path& target) {
  std::error_code ec;
  if (fs::symlink_status(target, ec).type() == fs::file_type::not_found) {
    if (RenameAt2(built, target, RENAME_NOREPLACE) == 0) return;
    if (!Unsupported(errno)) throw BuildError("cannot put the database at " + target.string() + ": " + ErrorText(errno));
    if (std::rename(built.c_str(), target.c_str()) == 0) return;
    throw BuildError("cannot put the database at " + target.string() + ": " + ErrorText(errno));
  }
  if (RenameAt2(built, target, RENAME_EXCHANGE) == 0) {
    // The old tree now has the temporary name; should its removal be cut
    // short, the next build removes the rest.
    fs::remove_all(built, ec);
    return;
  }
  if (!Unsupported(errno)) throw BuildError("cannot put the database at " + target.string() + ": " + ErrorText(errno));
  MoveFilesInto(built, target, std::string(format::kDictionaryName));
}

}  // namespace seeker::tools
