/*
 * Converts text between UTF-8 and UTF-16 and compares it with literals. Well-formed text must come
 * out exact in both directions, and malformed text must become U+FFFD while its valid neighbours
 * survive.
 */
#include "platform/os/TextCodec.h"

#include <gtest/gtest.h>

namespace {

struct RoundTrip {
  const char* utf8;
  std::u16string utf16;
};

TEST(TextCodec, ConvertsBothWays) {
  const RoundTrip cases[] = {
      {"", u""},
      {"abc", u"abc"},
      {"升级失败", u"升级失败"},
      {"EEPROM设置", u"EEPROM设置"},
      {"\xC3\xA9", u"\u00E9"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},  // outside the basic plane: a surrogate pair
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::Utf8ToUtf16(c.utf8), c.utf16) << c.utf8;
    EXPECT_EQ(platform::Utf16ToUtf8(c.utf16), c.utf8) << c.utf8;
  }
}

TEST(TextCodec, BrokenInputBecomesReplacementCharacters) {
  // The literal is split because "\xFFb" would be read as one hex escape.
  EXPECT_EQ(platform::Utf8ToUtf16("a\xFF" "b"), u"a\uFFFDb");
  EXPECT_EQ(platform::Utf8ToUtf16("a\xE5\x8D"), u"a\uFFFD");        // cut short at the end
  EXPECT_EQ(platform::Utf8ToUtf16("\xC0\xAF"), u"\uFFFD");          // overlong form of '/'
  EXPECT_EQ(platform::Utf8ToUtf16("\xED\xA0\x80"), u"\uFFFD");      // encoded surrogate
  // A lone high surrogate becomes EF BF BD, the UTF-8 form of U+FFFD.
  EXPECT_EQ(platform::Utf16ToUtf8(std::u16string(1, char16_t(0xD800)) + u"x"), "\xEF\xBF\xBDx");
}

}  // namespace
