// Key scripts: keys for a run without a terminal, written as plain characters
// and named keys in angle brackets (<F1>, <Enter>, <Esc>, <Alt-C>, <Alt-1>,
// <Ctrl-C>, <LT> for a literal "<", ...), with the directives <Idle N>,
// <Dump NAME>, <Busy> and <Ahead>KEYS</Ahead>. Line breaks are ignored.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"
#include "platform/keys.h"
#include "platform/page.h"

namespace seeker {

struct ScriptItem {
  enum class Kind { Key, Idle, Dump, Ahead };
  Kind kind = Kind::Key;
  Key key;                 // Kind::Key
  bool busy = false;       // the key may be taken by an interrupt poll
  int idle = 0;            // Kind::Idle
  std::string name;        // Kind::Dump
  std::vector<Key> ahead;  // Kind::Ahead
};

struct ScriptError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Parses a script; an unknown or malformed token raises ScriptError naming
// the token and its position (line and column).
std::vector<ScriptItem> ParseKeyScript(std::string_view text);

// The key code of a named key such as "F1", "Enter" or "Ctrl-PgUp".
std::optional<Key> NamedKey(std::string_view name);

// The headless backend: keys come from a script, the page is kept in memory
// and written out by <Dump NAME>. Waiting reads take the next script item;
// interrupt polls find only keys marked <Busy>. Every poll that finds no key
// advances the virtual clock by one tick. When the script is used up at a
// waiting read the program ends with status 0.
class ScriptBackend : public Backend {
 public:
  ScriptBackend(std::vector<ScriptItem> items, std::filesystem::path dumpDir, bool colours);
  void Fetch(ReadKind kind, Keyboard& keyboard) override;
  void Present() override {}
  uint32_t Ticks() override { return ticks_; }
  bool HasColours() const override { return colours_; }
  void Finish(bool) override {}

  bool exhausted() const { return next_ >= items_.size(); }

 private:
  void PushAheadAfter(Keyboard& keyboard);
  std::vector<ScriptItem> items_;
  size_t next_ = 0;
  int idle_ = 0;
  uint32_t ticks_ = 0;
  std::filesystem::path dumpDir_;
  bool colours_;
};

// Writes the page as NAME.txt and NAME.attr (or PATH and PATH.attr for a
// screen file given whole).
void WriteScreenDump(const TextPage& page, const std::filesystem::path& textPath,
                     const std::filesystem::path& attrPath);

}  // namespace seeker
