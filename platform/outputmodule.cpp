// Finding and loading the output library module: where it is installed
// relative to the program, else beside it (a build tree), loaded once.
#include "platform/outputmodule.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/failure.h"

#ifndef SEEKER_MODULE_FROM_BIN
#define SEEKER_MODULE_FROM_BIN "../lib/seeker"
#endif

namespace fs = std::filesystem;

namespace seeker {
namespace {

const SeekerOutputModule* loaded = nullptr;
std::string notice;

bool IsRegularFile(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The module's path: only ever a file the program's own installation holds,
// never one named by the environment or the working directory.
fs::path ModulePath() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return fs::path(kOutputModuleName);
  const fs::path bin = exe.parent_path();
  const fs::path installed = (bin / SEEKER_MODULE_FROM_BIN / kOutputModuleName).lexically_normal();
  if (IsRegularFile(installed)) return installed;
  return bin / kOutputModuleName;
}

const SeekerOutputModule* Load(std::string& why) {
  const fs::path path = ModulePath();
  why = "seeker: PDF printouts and workbooks need the module \"" + path.string() + "\", which ";
  if (!IsRegularFile(path)) {
    why += "is not installed";
    return nullptr;
  }
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* error = ::dlerror();
    why += std::string("could not be loaded: ") + (error ? error : "unknown error");
    return nullptr;
  }
  using Entry = const SeekerOutputModule* (*)();
  const auto entry = reinterpret_cast<Entry>(::dlsym(handle, "seeker_output_module"));
  const SeekerOutputModule* table = entry ? entry() : nullptr;
  if (table == nullptr || table->version != kSeekerOutputModuleVersion) {
    ::dlclose(handle);
    why += "belongs to another version of Seeker";
    return nullptr;
  }
  // The module stays loaded for the rest of the run.
  return table;
}

}  // namespace

const SeekerOutputModule& OutputModule() {
  if (loaded == nullptr) {
    std::string why;
    loaded = Load(why);
    if (loaded == nullptr) {
      notice = why;
      Raise(kErrDeviceUnavailable);
    }
  }
  return *loaded;
}

void CheckModuleStatus(SeekerModuleStatus status) {
  if (status == kModuleNoMemory) Raise(kErrOutOfMemory);
  if (status != kModuleOk) Raise(kErrDiskFull);
}

std::string OutputModuleNotice() { return notice; }

}  // namespace seeker
