// The drive map and the resolution of DOS names to host paths, with the
// code page 437 spelling of names that stand on the host in UTF-8.
#include "platform/drives.h"

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <vector>

#include "platform/cp437.h"
#include "platform/failure.h"
#include "platform/hostcalls.h"
#include "platform/sample.h"
#include "platform/text.h"

namespace fs = std::filesystem;

namespace seeker {
namespace {

// C: the current directory, D: the bundled sample database.
std::map<char, fs::path> DefaultDrives() {
  std::map<char, fs::path> d;
  d['C'] = fs::current_path();
  if (auto sample = BundledSampleDirectory()) d['D'] = *sample;
  return d;
}

std::map<char, fs::path>& Drives() {
  static std::map<char, fs::path> drives = DefaultDrives();
  return drives;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (UpperChar(a[i]) != UpperChar(b[i])) return false;
  return true;
}

// The host spelling of a name part typed in code page 437: its characters
// past ASCII in UTF-8, as the rest of the system shows file names.
std::string HostSpelling(std::string_view part) {
  std::string out;
  out.reserve(part.size());
  for (char c : part) {
    const auto b = static_cast<uint8_t>(c);
    if (b < 0x80) out += c; else AppendUtf8(out, Cp437ToUnicode(b));
  }
  return out;
}

// A host name in code page 437, character for character: `stand` in place
// of a byte that is not valid UTF-8 or a character the code page lacks, or
// nothing when `stand` is 0 and there is such a place.
std::optional<std::string> DosSpelling(std::string_view host, char stand) {
  std::string out;
  out.reserve(host.size());
  for (size_t i = 0; i < host.size();) {
    const auto b = static_cast<uint8_t>(host[i]);
    if (b < 0x80) {
      out += host[i++];
      continue;
    }
    const size_t len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    const auto cp = len > 1 && i + len <= host.size() ? Utf8ToCp437(host.substr(i, len)) : std::nullopt;
    // An over-long spelling of an ASCII character is not valid UTF-8.
    const bool valid = cp && cp->size() == 1 && Cp437ToUnicode(static_cast<uint8_t>((*cp)[0])) >= 0x80;
    if (valid) {
      out += *cp;
      i += len;
      continue;
    }
    if (stand == 0) return std::nullopt;
    out += stand;
    ++i;
    while (i < host.size() && (static_cast<uint8_t>(host[i]) & 0xC0) == 0x80) ++i;
  }
  return out;
}

// The entry of `dir` named `part` (code page 437) without regard to case, or
// the name a new file gets: its UTF-8 spelling is looked for first, then the
// raw bytes a file saved under it before may bear. `type` receives what the
// entry is (not_found when there is none).
fs::path MatchPart(const fs::path& dir, const std::string& part, fs::file_type& type) {
  const std::string host = HostSpelling(part);
  std::error_code ec;
  for (const std::string* spelling : {&host, &part}) {
    const fs::path exact = dir / *spelling;
    const fs::file_status st = fs::status(exact, ec);
    type = st.type() == fs::file_type::none ? fs::file_type::not_found : st.type();
    if (fs::exists(st)) return exact;
    if (host == part) break;
  }
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const auto dosName = DosSpelling(name, 0);
    if (EqualNoCase(name, part) || (dosName && EqualNoCase(*dosName, part))) {
      std::error_code typeEc;
      type = it->status(typeEc).type();
      return it->path();
    }
  }
  type = fs::file_type::not_found;
  return dir / host;
}

}  // namespace

void SetDrive(char letter, const fs::path& dir) {
  Drives()[UpperChar(letter)] = dir;
}

std::optional<fs::path> DriveDirectory(char letter) {
  auto& d = Drives();
  auto it = d.find(UpperChar(letter));
  if (it == d.end()) return std::nullopt;
  return it->second;
}

const std::map<char, fs::path>& DriveMap() { return Drives(); }

void ResetDrives() { Drives() = DefaultDrives(); }

fs::path ResolveDosName(std::string_view name) {
  fs::file_type type;
  return ResolveDosName(name, type);
}

std::string ScreenHostName(const fs::path& p) { return *DosSpelling(p.native(), '?'); }

std::string ShownHostName(const fs::path& p) { return Cp437ToUtf8(ScreenHostName(p)); }

std::optional<fs::path> TypedHostPath(std::string_view typed) {
  if (typed.starts_with("/")) return fs::path(Cp437ToUtf8(typed));
  if (!typed.starts_with("~/")) return std::nullopt;
  const char* home = std::getenv("HOME");
  const fs::path base = home != nullptr && *home != '\0' ? fs::path(home) : fs::path("/");
  return base / Cp437ToUtf8(typed.substr(2));
}

fs::file_type HostFileType(const fs::path& p) {
  std::error_code ec;
  const fs::file_status st = fs::status(p, ec);
  return ec ? fs::file_type::not_found : st.type();
}

fs::path ResolveDosName(std::string_view name, fs::file_type& type) {
  type = fs::file_type::directory;  // the drive's own directory
  char drive = 'C';
  if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]))) {
    drive = UpperChar(name[0]);
    name.remove_prefix(2);
  }
  auto dir = DriveDirectory(drive);
  if (!dir) Raise(kErrPathNotFound);  // no directory stands behind the letter
  if (name.empty()) Raise(kErrBadFileName);
  std::vector<std::string> parts;
  std::string part;
  for (char c : name) {
    if (c == '\\' || c == '/') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else if (c == '\0') {
      Raise(kErrBadFileName);
    } else {
      part += c;
    }
  }
  if (part.empty()) Raise(kErrBadFileName);
  parts.push_back(part);
  // The parts kept so far; ".." drops the last one and never goes above the
  // drive's own directory, however that directory was spelt.
  std::vector<fs::path> kept{*dir};
  for (const auto& p : parts) {
    if (p == ".") continue;
    if (p == "..") {
      if (kept.size() > 1) kept.pop_back();
      continue;
    }
    kept.push_back(MatchPart(kept.back(), p, type));
  }
  if (kept.size() == 1) type = fs::file_type::directory;
  fs::path path = kept.back();
  return path;
}

bool FileExists(std::string_view name) {
  try {
    // The resolution looked at the entry already: what it found is the answer.
    fs::file_type type;
    ResolveDosName(name, type);
    return type == fs::file_type::regular;
  } catch (const Failure&) {
    return false;
  }
}

void DeleteFile(std::string_view name) {
  fs::path p = ResolveDosName(name);
  if (::unlink(p.c_str()) != 0) RaiseErrno();
}

}  // namespace seeker
