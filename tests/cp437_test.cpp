// Code page 437 and Unicode: every code's character maps back to its code,
// ASCII (control characters too) stands for itself, and text that code page
// 437 cannot hold is refused where it starts.
#include <gtest/gtest.h>

#include <string>

#include "platform/cp437.h"

namespace seeker {
namespace {

TEST(Cp437, EveryCodeAndEveryAsciiCharacterMapsBack) {
  for (int c = 1; c <= 255; ++c) {
    EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(static_cast<uint8_t>(c))), c) << "code " << c;
  }
  for (char32_t u = 0; u < 0x80; ++u) EXPECT_EQ(UnicodeToCp437(u), static_cast<int>(u)) << "U+" << int(u);
  EXPECT_EQ(UnicodeToCp437(U'\u00C9'), 0x90);  // É
  EXPECT_EQ(UnicodeToCp437(U'\u2713'), 251);   // a check mark as the square root sign
  EXPECT_EQ(UnicodeToCp437(U'\u00A0'), 255);   // a no-break space
  EXPECT_EQ(UnicodeToCp437(U'\u20AC'), std::nullopt);  // the euro sign
}

TEST(Cp437, TextRoundTripsAndIsRefusedWhereItCannotBeHeld) {
  const std::string codes = "CAF\x90 \x01\x7F\xFB";
  EXPECT_EQ(Utf8ToCp437(Cp437ToUtf8(codes)), codes);
  size_t badAt = 0;
  EXPECT_EQ(Utf8ToCp437("AB\xE2\x82\xAC", &badAt), std::nullopt);
  EXPECT_EQ(badAt, 2u);
  EXPECT_EQ(Utf8ToCp437("A\xC3", &badAt), std::nullopt);  // cut in the middle of a character
  EXPECT_EQ(badAt, 1u);
}

// Strict reading refuses what is not UTF-8 though it decodes: overlong
// forms, surrogates and values past U+10FFFF.
TEST(Cp437, StrictCodePointsRefuseOverlongFormsAndSurrogates) {
  struct Case {
    const char* bytes;
    bool loose, strict;
    char32_t u;
  };
  const Case cases[] = {
      {"\xC3\x89", true, true, U'\u00C9'},  // É
      {"\xC0\x80", true, false, 0},          // NUL in two bytes
      {"\xED\xA0\x80", true, false, 0xD800},  // a surrogate
      {"\xF4\x90\x80\x80", true, false, 0x110000},
      {"\xC3", false, false, 0},              // cut short
      {"\x80", false, false, 0},              // a continuation byte first
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    for (const bool strict : {false, true}) {
      size_t i = 0;
      char32_t u = 0;
      const bool read = NextCodePoint(c.bytes, i, u, strict);
      EXPECT_EQ(read, strict ? c.strict : c.loose);
      if (read) {
        EXPECT_EQ(u, c.u);
        EXPECT_EQ(i, std::string_view(c.bytes).size());
      }
    }
  }
}

}  // namespace
}  // namespace seeker
