// The byte-level text helpers: upper-casing touches the letters a to z only,
// and the byte order reads character codes as unsigned with a beginning first.
#include <gtest/gtest.h>

#include <string>

#include "platform/text.h"

namespace seeker {
namespace {

TEST(TextTest, UpperCasingLeavesEveryByteButAToZ) {
  // Code page 437 letters above 127 (0x81 u-umlaut, 0xA4 n-tilde) stay.
  EXPECT_EQ(UpperCased("a-z {`} \x81\xA4 Mz"), "A-Z {`} \x81\xA4 MZ");
  std::string all;
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  const std::string upper = UpperCased(all);
  for (int c = 0; c < 256; ++c) {
    const int expected = c >= 'a' && c <= 'z' ? c - 32 : c;
    EXPECT_EQ(static_cast<unsigned char>(upper[static_cast<size_t>(c)]), expected) << c;
  }
}

TEST(TextTest, ByteOrderReadsCodesUnsignedAndPutsABeginningFirst) {
  struct Case { std::string a, b; int order; };
  const Case cases[] = {
      {"ABC", "ABC", 0}, {"", "", 0},           {"AB", "ABC", -1}, {"ABC", "AB", 1},
      {"", "A", -1},     {"Z", "\x80", -1},     {"\xFF", "\x7F", 1}, {"ABD", "ABC", 1},
      {"a", "B", 1},     {"B", "a", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(CompareBytes(c.a, c.b), c.order) << c.a << " / " << c.b;
}

}  // namespace
}  // namespace seeker
