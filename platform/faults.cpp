// Parses SEEKER_FAULTS at start-up and counts the file operations that the
// platform file code reports, failing the chosen ones.
#include "platform/faults.h"

#include <fnmatch.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace seeker {
namespace {

// A setting string becomes a list of entries, each with its own count of the operations it
// matches. SetFaults parses and checks the whole string before it swaps the list in and updates
// the active flag, which the inline wrapper in the header tests before it calls Check. Check
// advances the counts and hands back the errno of an entry that has just come due. The
// environment's value goes through the same SetFaults during static initialisation, so the state
// it fills must be usable by then.
struct Entry {
  FaultKind kind;
  long n;
  int error;
  std::string glob;  // empty: every file
  long seen = 0;
};

// A function-local static is built on first use, so the initialiser of `loaded` can fill it before
// main.
std::vector<Entry>& Entries() {
  static std::vector<Entry> entries;
  return entries;
}

struct Named {
  const char* name;
  int value;
};

constexpr Named kErrnos[] = {
    {"EPERM", EPERM},     {"ENOENT", ENOENT},   {"EINTR", EINTR},     {"EIO", EIO},
    {"ENXIO", ENXIO},     {"EBADF", EBADF},     {"EAGAIN", EAGAIN},   {"ENOMEM", ENOMEM},
    {"EACCES", EACCES},   {"EBUSY", EBUSY},     {"EEXIST", EEXIST},   {"EXDEV", EXDEV},
    {"ENODEV", ENODEV},   {"ENOTDIR", ENOTDIR}, {"EISDIR", EISDIR},   {"EINVAL", EINVAL},
    {"ENFILE", ENFILE},   {"EMFILE", EMFILE},   {"ETXTBSY", ETXTBSY}, {"EFBIG", EFBIG},
    {"ENOSPC", ENOSPC},   {"ESPIPE", ESPIPE},   {"EROFS", EROFS},     {"EMLINK", EMLINK},
    {"EPIPE", EPIPE},     {"ENAMETOOLONG", ENAMETOOLONG},             {"ENOLCK", ENOLCK},
    {"ENOTEMPTY", ENOTEMPTY},                   {"ELOOP", ELOOP},     {"EDQUOT", EDQUOT},
    {"ESTALE", ESTALE},   {"ETIMEDOUT", ETIMEDOUT},                   {"EWOULDBLOCK", EWOULDBLOCK},
};

bool KindByName(std::string_view name, FaultKind& kind) {
  static constexpr struct {
    const char* name;
    FaultKind kind;
  } kKinds[] = {{"open", FaultKind::Open},     {"read", FaultKind::Read},   {"write", FaultKind::Write},
                {"rename", FaultKind::Rename}, {"fsync", FaultKind::Fsync}, {"close", FaultKind::Close}};
  for (const auto& k : kKinds)
    if (name == k.name) {
      kind = k.kind;
      return true;
    }
  return false;
}

// The last part keeps any further separators: with ':' and 4, "open:1:EIO:a:b" gives "open", "1",
// "EIO" and "a:b". An empty string gives one empty part. The parts are views into the caller's
// text.
std::vector<std::string_view> Split(std::string_view s, char sep, size_t maxParts) {
  std::vector<std::string_view> parts;
  while (parts.size() + 1 < maxParts) {
    const size_t at = s.find(sep);
    if (at == std::string_view::npos) break;
    parts.push_back(s.substr(0, at));
    s.remove_prefix(at + 1);
  }
  parts.push_back(s);
  return parts;
}

// The environment's setting, read before main runs. A bad setting ends the
// program at once: a test that meant to inject a failure must not pass
// without it.
[[maybe_unused]] const bool loaded = [] {
  const char* env = std::getenv("SEEKER_FAULTS");
  if (env == nullptr) return false;
  const std::string problem = SetFaults(env);
  if (!problem.empty()) {
    std::fprintf(stderr, "seeker: SEEKER_FAULTS: %s\n", problem.c_str());
    std::exit(2);
  }
  return true;
}();

}  // namespace

namespace faults_detail {
// Constant-initialised, so no later start-up step resets what `loaded` has set.
bool active = false;

int Check(FaultKind kind, std::string_view baseName) {
  int error = 0;
  const std::string base(baseName);
  for (Entry& e : Entries()) {
    if (e.kind != kind) continue;
    if (!e.glob.empty() && ::fnmatch(e.glob.c_str(), base.c_str(), FNM_CASEFOLD) != 0) continue;
    // The loop goes on after a hit so that later entries count this operation too. With
    // "write:2:ENOSPC,write:2:EIO" the second write gets ENOSPC, and the EIO entry passes its turn
    // unused. Equality makes an entry fire once: the third write goes ahead.
    if (++e.seen == e.n && error == 0) error = e.error;
  }
  return error;
}
}  // namespace faults_detail

int ErrnoByName(std::string_view name) {
  for (const auto& e : kErrnos)
    if (name == e.name) return e.value;
  return 0;
}

std::string SetFaults(std::string_view setting) {
  std::vector<Entry> entries;
  for (std::string_view item : Split(setting, ',', std::string_view::npos)) {
    // Stray commas and an empty setting come through here as empty items.
    if (item.empty()) continue;
    // The glob may itself hold colons: it is everything after the third.
    const auto parts = Split(item, ':', 4);
    // The message names the entry in quotes (built by appending, which the
    // optimiser reads right).
    auto refuse = [item](std::string_view why) {
      std::string message = "\"";
      message.append(item);
      message += '"';
      message.append(why);
      return message;
    };
    if (parts.size() < 3) return refuse(" is not KIND:N:ERRNO[:GLOB]");
    Entry e{};
    if (!KindByName(parts[0], e.kind))
      return refuse(": the kind is one of open, read, write, rename, fsync, close");
    const std::string count(parts[1]);
    char* end = nullptr;
    e.n = std::strtol(count.c_str(), &end, 10);
    // Text left after the digits, as in "3x", stops `end` short of the terminator.
    if (count.empty() || *end != '\0' || e.n < 1) return refuse(": N is a count from 1");
    e.error = ErrnoByName(parts[2]);
    if (e.error == 0) return refuse(": unknown errno name");
    if (parts.size() == 4) {
      e.glob = std::string(parts[3]);
      // An empty glob in an Entry matches every file, so "open:1:EIO:" is refused rather than
      // widened.
      if (e.glob.empty()) return refuse(": empty file pattern");
    }
    entries.push_back(std::move(e));
  }
  // Reached only when every entry parsed, so a refused setting leaves the earlier list and its
  // counts untouched.
  Entries() = std::move(entries);
  faults_detail::active = !Entries().empty();
  return {};
}

}  // namespace seeker
