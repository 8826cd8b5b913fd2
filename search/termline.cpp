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

}  // namespace

TermLine SplitTermLine(std::string_view line, bool wholeLine) {
  TermLine out;
  std::string rest = DropLeadingBlanks(line);
  if (wholeLine) {
    if (!rest.empty()) out.words.push_back(MakeWord(rest));
    out.mode = TermMode::SingleWord;
    return out;
  }

  // Only the first occurrence of each operator text is cut, one blank stays.
  bool near = false;
  for (const auto& op : kOperators) {
    size_t at = rest.find(op.text);
    if (at == std::string::npos) continue;
    rest = rest.substr(0, at) + ' ' + rest.substr(at + op.text.size());
    out.mode = op.mode;
    if (op.text == " NEAR ") near = true;
  }
  // The NEAR distance is not used: drop it with the blank before it.
  if (near) {
    size_t paren = rest.find('(');
    if (paren != std::string::npos) {
      if (paren > 0 && rest[paren - 1] == ' ') --paren;
      rest.erase(paren);
    }
  }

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
