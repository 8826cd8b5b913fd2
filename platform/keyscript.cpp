// Key script parsing and the headless backend.
#include "platform/keyscript.h"

#include <fstream>
#include <map>

#include "platform/cp437.h"
#include "platform/failure.h"
#include "platform/keyboard.h"

namespace seeker {
namespace {

// Turns a key script into a list of items and plays that list to the program as if a user were
// typing. ParseKeyScript walks the text once, looks bracketed names up in a table built on first
// use, and stops with a ScriptError at the first thing it cannot read. ScriptBackend then moves
// through the items with one forward index: Fetch pushes keys into the Keyboard, lets a virtual
// tick pass, or ends the run. Dumps and idle items are carried out when a waiting read reaches
// them.
const std::map<std::string, Key, std::less<>>& KeyNames() {
  static const std::map<std::string, Key, std::less<>> names = [] {
    std::map<std::string, Key, std::less<>> m;
    // Relies on F1 to F10 having consecutive scan codes: i = 10 gives 59 + 9 = 68, which is
    // kScanF10.
    for (int i = 1; i <= 10; ++i) m[std::string(1, 'F').append(std::to_string(i))] = Key::Extended(static_cast<uint8_t>(kScanF1 + i - 1));
    m["Enter"] = Key::Character(kEnter);
    m["Esc"] = Key::Character(kEscape);
    m["Tab"] = Key::Character(kTab);
    m["BS"] = Key::Character(kBackspace);
    m["LT"] = Key::Character('<');
    m["Up"] = Key::Extended(kScanUp);
    m["Down"] = Key::Extended(kScanDown);
    m["Left"] = Key::Extended(kScanLeft);
    m["Right"] = Key::Extended(kScanRight);
    m["PgUp"] = Key::Extended(kScanPgUp);
    m["PgDn"] = Key::Extended(kScanPgDn);
    m["Home"] = Key::Extended(kScanHome);
    m["End"] = Key::Extended(kScanEnd);
    m["Ctrl-PgUp"] = Key::Extended(kScanCtrlPgUp);
    m["Ctrl-PgDn"] = Key::Extended(kScanCtrlPgDn);
    m["Ctrl-Home"] = Key::Extended(kScanCtrlHome);
    m["Ctrl-End"] = Key::Extended(kScanCtrlEnd);
    m["Ctrl-Left"] = Key::Extended(kScanCtrlLeft);
    m["Ctrl-Right"] = Key::Extended(kScanCtrlRight);
    m["Alt-B"] = Key::Extended(kScanAltB);
    m["Alt-C"] = Key::Extended(kScanAltC);
    m["Alt-U"] = Key::Extended(kScanAltU);
    m["Alt-P"] = Key::Extended(kScanAltP);
    m["Alt-R"] = Key::Extended(kScanAltR);
    m["Alt-J"] = Key::Extended(kScanAltJ);
    m["Alt-M"] = Key::Extended(kScanAltM);
    // Alt with a digit, and Ctrl-C as a terminal gives it: the stand-ins for
    // function keys that a terminal keeps for itself.
    for (int d = 1; d <= 9; ++d)
      m["Alt-" + std::to_string(d)] = Key::Extended(static_cast<uint8_t>(kScanAlt1 + d - 1));
    // Set apart from the loop because the code for 0 follows that for 9: Alt-9 is 120 + 8 = 128
    // and Alt-0 is 129.
    m["Alt-0"] = Key::Extended(kScanAlt0);
    m["Ctrl-C"] = Key::Extended(kScanF10);
    return m;
  }();
  return names;
}

struct Cursor {
  std::string_view text;
  size_t pos = 0;
  std::string Where(size_t at) const {
    int line = 1, col = 1;
    for (size_t i = 0; i < at && i < text.size(); ++i) {
      if (text[i] == '\n') { ++line; col = 1; } else { ++col; }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(col);
  }
};

}  // namespace

std::optional<Key> NamedKey(std::string_view name) {
  const auto& names = KeyNames();
  auto it = names.find(name);
  if (it == names.end()) return std::nullopt;
  return it->second;
}

std::vector<ScriptItem> ParseKeyScript(std::string_view text) {
  std::vector<ScriptItem> items;
  Cursor cur{text};
  bool busyNext = false;
  bool inAhead = false;
  size_t aheadStart = 0;
  ScriptItem ahead;
  ahead.kind = ScriptItem::Kind::Ahead;

  // Keys inside an Ahead block gather in that block's one item; outside, each key becomes an item
  // of its own and uses up a pending Busy mark.
  auto addKey = [&](Key k, size_t at) {
    if (inAhead) {
      if (busyNext) throw ScriptError("<Busy> inside <Ahead> at " + cur.Where(at));
      ahead.ahead.push_back(k);
      return;
    }
    ScriptItem item;
    item.key = k;
    item.busy = busyNext;
    busyNext = false;
    items.push_back(item);
  };

  while (cur.pos < text.size()) {
    size_t at = cur.pos;
    char c = text[cur.pos];
    if (c == '\n' || c == '\r') { ++cur.pos; continue; }
    if (c != '<') {
      // A plain character, taken from UTF-8 into the code page.
      size_t len = 1;
      auto b = static_cast<uint8_t>(c);
      // The lead byte gives the length of the UTF-8 sequence: 0xC3 starts two bytes, so both go to
      // the conversion together. At the end of the text substr returns just what is left.
      if (b >= 0xF0) len = 4; else if (b >= 0xE0) len = 3; else if (b >= 0xC0) len = 2;
      auto conv = Utf8ToCp437(text.substr(cur.pos, len));
      if (!conv || conv->size() != 1)
        throw ScriptError("character with no key code at " + cur.Where(at));
      addKey(Key::Character(static_cast<uint8_t>((*conv)[0])), at);
      cur.pos += len;
      continue;
    }
    // The token ends at the first ">", so no name can contain one; outside a token ">" is a plain
    // character.
    size_t close = text.find('>', cur.pos);
    if (close == std::string_view::npos) throw ScriptError("unclosed \"<\" at " + cur.Where(at));
    std::string_view token = text.substr(cur.pos + 1, close - cur.pos - 1);
    cur.pos = close + 1;
    auto bad = [&]() -> ScriptError {
      return ScriptError("unknown key \"<" + std::string(token) + ">\" at " + cur.Where(at));
    };
    if (auto k = NamedKey(token)) {
      addKey(*k, at);
    } else if (token == "Busy") {
      if (busyNext) throw bad();
      busyNext = true;
    } else if (token == "Ahead") {
      if (inAhead) throw bad();
      inAhead = true;
      aheadStart = at;
      // The same item serves each block in turn; it is copied into the list at the closing tag, so
      // the keys of the block before must go.
      ahead.ahead.clear();
    } else if (token == "/Ahead") {
      if (!inAhead) throw bad();
      inAhead = false;
      items.push_back(ahead);
    } else if (token.rfind("Idle ", 0) == 0 || token.rfind("Dump ", 0) == 0) {
      if (inAhead || busyNext) throw bad();
      // Both prefixes, with their space, are five characters long.
      std::string_view arg = token.substr(5);
      ScriptItem item;
      if (token[0] == 'I') {
        // At most nine digits: 999999999 still fits a 32-bit int, so stoi cannot overflow.
        if (arg.empty() || arg.size() > 9 || arg.find_first_not_of("0123456789") != std::string_view::npos)
          throw bad();
        item.kind = ScriptItem::Kind::Idle;
        item.idle = std::stoi(std::string(arg));
      } else {
        // The name is later joined to the dump directory, so it must be a plain file name.
        if (arg.empty() || arg.find_first_of("/\\") != std::string_view::npos || arg == "." || arg == "..")
          throw bad();
        item.kind = ScriptItem::Kind::Dump;
        item.name = std::string(arg);
      }
      items.push_back(item);
    } else {
      throw bad();
    }
  }
  if (inAhead) throw ScriptError("<Ahead> without </Ahead> at " + cur.Where(aheadStart));
  if (busyNext) throw ScriptError("<Busy> not followed by a key at the end of the script");
  return items;
}

ScriptBackend::ScriptBackend(std::vector<ScriptItem> items, std::filesystem::path dumpDir, bool colours)
    : items_(std::move(items)), dumpDir_(std::move(dumpDir)), colours_(colours) {}

// Runs straight after a key is pushed, so that the keys typed ahead are already in the buffer when
// the program handles that key. Adjacent blocks go in together.
void ScriptBackend::PushAheadAfter(Keyboard& keyboard) {
  while (next_ < items_.size() && items_[next_].kind == ScriptItem::Kind::Ahead) {
    for (Key k : items_[next_].ahead) keyboard.Push(k);
    ++next_;
  }
}

void ScriptBackend::Fetch(ReadKind kind, Keyboard& keyboard) {
  if (kind == ReadKind::Interrupt) {
    // Looks at the front item alone: a busy key behind a dump, an idle item or an unmarked key is
    // not found until waiting reads have moved past those.
    if (next_ < items_.size() && items_[next_].kind == ScriptItem::Kind::Key && items_[next_].busy) {
      keyboard.Push(items_[next_].key);
      ++next_;
      PushAheadAfter(keyboard);
      return;
    }
    ++ticks_;
    return;
  }
  if (idle_ > 0) {
    --idle_;
    ++ticks_;
    return;
  }
  while (next_ < items_.size()) {
    ScriptItem& item = items_[next_];
    switch (item.kind) {
      case ScriptItem::Kind::Dump:
        // Written only once the program waits again, so the page shows what the keys before it
        // brought about.
        WriteScreenDump(System().page, dumpDir_ / (item.name + ".txt"), dumpDir_ / (item.name + ".attr"));
        ++next_;
        continue;
      case ScriptItem::Kind::Idle:
        ++next_;
        if (item.idle > 0) {
          // This call is the first of the idle ticks: for Idle 3 it leaves 2, and the next two
          // waiting fetches count those down before the script moves on. Idle 0 costs no tick.
          idle_ = item.idle - 1;
          ++ticks_;
          return;
        }
        continue;
      case ScriptItem::Kind::Ahead:
        PushAheadAfter(keyboard);
        return;
      case ScriptItem::Kind::Key:
        keyboard.Push(item.key);
        ++next_;
        PushAheadAfter(keyboard);
        return;
    }
  }
  // The script is used up while the program waits for a key.
  throw ProgramEnd{0, false};
}

// Replaces files of the same names. The text goes first, so a failure on the attributes leaves the
// new text file in place.
void WriteScreenDump(const TextPage& page, const std::filesystem::path& textPath,
                     const std::filesystem::path& attrPath) {
  auto write = [](const std::filesystem::path& p, const std::string& data) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << data;
    if (!out) throw std::runtime_error("cannot write the screen dump " + p.string());
  };
  write(textPath, page.dumpText());
  write(attrPath, page.dumpAttributes());
}

}  // namespace seeker
