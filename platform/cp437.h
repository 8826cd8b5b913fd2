// Code page 437: each of the 256 characters as a Unicode code point, and the
// reverse lookup for typed or imported text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace seeker {

// The Unicode code point shown for a code page 437 character (0 shows as a blank).
char32_t Cp437ToUnicode(uint8_t c);
// The code page 437 character for a code point, if the code page has it.
std::optional<uint8_t> UnicodeToCp437(char32_t u);
// UTF-8 encoding of one code point.
void AppendUtf8(std::string& out, char32_t u);
// A code page 437 text as UTF-8.
std::string Cp437ToUtf8(std::string_view text);
// A UTF-8 text as code page 437; returns nothing when a character has no
// place in the code page or the UTF-8 is malformed (`badAt` gets the byte index).
std::optional<std::string> Utf8ToCp437(std::string_view text, size_t* badAt = nullptr);

// The code point of the UTF-8 character at text[i], `i` moved past it; false
// for a byte that starts none or a character cut short, and with `strict`
// also for overlong forms, surrogates and values past U+10FFFF.
bool NextCodePoint(std::string_view text, size_t& i, char32_t& u, bool strict = false);

}  // namespace seeker
