// Splitting a typed search line into the words of one term entry.
#include "search/termline.h"

#include <array>

namespace seeker {
namespace {

struct OperatorText {
  std::string_view text;
  TermMode mode;
};
constexpr std::array<OperatorText, 4> kOperators = {{
    {" AND ", TermMode::And},
    {" OR ", TermMode::Or},
    {" AND* ", TermMode::And},
    {" NEAR ", TermMode::And},
}};

std::string DropLeadingBlanks(std::string_view s) {
  size_t i = s.find_first_not_of(' ');
  return i == std::string_view::npos ? std::string() : std::string(s.substr(i));
}

TermWord MakeWord(std::string text) {
  TermWord w;
  if (!text.empty() && text.back() == '?') {
    w.prefix = true;
    text.pop_back();
  }
  w.text = std::move(text);
  return w;
}

// The NEAR distances are not used: each "(...)" is dropped with the blank
// before it, and the words after it stay. A group without its ")" runs to
// the end of the line; one standing between two words leaves them apart.
void DropDistances(std::string& rest) {
  for (size_t open = rest.find('('); open != std::string::npos; open = rest.find('(', open)) {
    size_t close = rest.find(')', open);
    size_t end = close == std::string::npos ? rest.size() : close + 1;
    size_t begin = open > 0 && rest[open - 1] == ' ' ? open - 1 : open;
    bool glue = begin > 0 && rest[begin - 1] != ' ' && end < rest.size() && rest[end] != ' ' && rest[end] != ',';
    rest.replace(begin, end - begin, glue ? 1 : 0, ' ');
    open = begin;
  }
}

}  // namespace

TermLine SplitTermLine(std::string_view line, bool wholeLine) {
  TermLine out;
  std::string rest = DropLeadingBlanks(line);
  if (wholeLine) {
    if (!rest.empty()) out.words.push_back(MakeWord(rest));
    out.mode = TermMode::SingleWord;
    return out;
  }

  // Every occurrence of each operator text is cut, one blank stays.
  bool orFound = false, andFound = false, near = false;
  for (const auto& op : kOperators) {
    for (size_t at = rest.find(op.text); at != std::string::npos; at = rest.find(op.text, at)) {
      rest.replace(at, op.text.size(), 1, ' ');
      (op.mode == TermMode::Or ? orFound : andFound) = true;
      if (op.text == " NEAR ") near = true;
    }
  }
  out.mode = orFound ? TermMode::Or : TermMode::And;
  out.mixedOperators = orFound && andFound;
  if (near) DropDistances(rest);

  // Words end at the first blank or comma; empty pieces are skipped.
  while (!rest.empty()) {
    size_t sep = rest.find_first_of(" ,");
    std::string word = rest.substr(0, sep);
    rest = sep == std::string::npos ? std::string() : DropLeadingBlanks(std::string_view(rest).substr(sep + 1));
    if (word.empty()) continue;
    if (static_cast<int>(out.words.size()) == kMaxTermWords) {
      out.tooManyWords = true;
      break;
    }
    out.words.push_back(MakeWord(std::move(word)));
  }
  if (out.words.size() == 1) out.mode = TermMode::SingleWord;
  return out;
}

}  // namespace seeker
