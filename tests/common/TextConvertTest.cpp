/*
 * Checks the conversions between UTF-8, UTF-16 and GBK, and the pickers that choose between a
 * Chinese and an English text. The narrow side of the Ansi functions is UTF-8 here, as the
 * four-byte character that becomes a surrogate pair shows. Input that cannot be converted gives
 * question marks instead of an error, and the tests fix how many.
 */
#include <gtest/gtest.h>

#include "common/LangText.h"
#include "common/TextConvert.h"
#include "LangModeGuard.h"

TEST(TextConvert, Utf8AndUtf16RoundTrip) {
    const std::string texts[] = {"", "abc", "升级失败", "EEPROM设置", "x\xF0\x9F\x98\x80y"};
    for (const auto& t : texts) {
        EXPECT_EQ(t, WideToAnsi(AnsiToWide(t)));
        std::string narrow;
        WideToAnsiAssign(ConvertAnsiToWide(t), narrow);
        EXPECT_EQ(t, narrow);
    }
    EXPECT_EQ(u"升级失败", AnsiToWide("升级失败"));
    EXPECT_EQ(4u, AnsiToWide("x\xF0\x9F\x98\x80y").size());  // one surrogate pair
    WString wide;
    AnsiToWideAssign("ab", wide);
    EXPECT_EQ(u"ab", wide);
}

TEST(TextConvert, UnmappableBecomesQuestionMark) {
    EXPECT_EQ("a?b", WideToAnsi(WString{u'a', char16_t(0xd800), u'b'}));  // lone surrogate
    // The literal is split because a hex escape takes in the hex digits that follow it, and b is
    // one.
    EXPECT_EQ(u"a?b", AnsiToWide("a\xff" "b"));                          // broken UTF-8
    // Two bytes of a three-byte sequence give two marks, one for each byte left over.
    EXPECT_EQ(u"x??", AnsiToWide("x\xe4\xb8"));                           // cut sequence
}

TEST(TextConvert, GbkRoundTripOfSystemTexts) {
    const char* texts[] = {"升级失败", "普通", "清洗喷头1", "深度", "EEPROM设置", "打印指令", "打印返回",
                           "文件路径", "没有找到匹配的项目", "羽化补偿", "The software is already open!"};
    for (const char* t : texts) {
        const std::string gbk = Utf8ToGbk(t);
        EXPECT_EQ(std::string::npos, gbk.find('?')) << t;  // every character has a GBK code
        EXPECT_EQ(std::string(t), GbkToUtf8(gbk)) << t;
        EXPECT_EQ(AnsiToWide(t), GbkToWide(WideToGbk(AnsiToWide(t)))) << t;
    }
    EXPECT_EQ("\xD6\xD0\xCE\xC4", Utf8ToGbk("中文"));  // two bytes per Chinese character
    EXPECT_EQ("abc", Utf8ToGbk("abc"));
}

TEST(TextConvert, GbkUnmappableAndBrokenBytes) {
    // The four bytes of the emoji give a single mark, and the character after it still converts.
    EXPECT_EQ("a?\xD6\xD0", Utf8ToGbk("a\xF0\x9F\x98\x80中"));  // an emoji has no GBK code
    EXPECT_EQ("?x", Utf8ToGbk("\xff" "x"));
    EXPECT_EQ("中?", GbkToUtf8("\xD6\xD0\xFF"));
    EXPECT_EQ("中?", GbkToUtf8("\xD6\xD0\xD6"));  // lead byte without its trail byte
}

TEST(LangText, PickersFollowTheEnglishFlag) {
    {
        // The guard lives only in this block, so the Chinese half below starts with its own
        // setting.
        LangModeGuard english(true);
        EXPECT_EQ(u"upgrade failure", PickLangText(u"升级失败", "upgrade failure"));
        EXPECT_EQ("upgrade failure", PickLangString("升级失败", "upgrade failure"));
        EXPECT_EQ("upgrade failure", PickLangStringFromCStrings(u"升级失败", u"upgrade failure"));
        EXPECT_EQ(u"upgrade failure", PickLangTextFromStrings("升级失败", "upgrade failure"));
        EXPECT_EQ(u"upgrade failure", PickLangCString(u"升级失败", u"upgrade failure"));
    }
    {
        LangModeGuard chinese(false);
        EXPECT_EQ(u"升级失败", PickLangText(u"升级失败", "upgrade failure"));
        EXPECT_EQ("升级失败", PickLangString("升级失败", "upgrade failure"));
        EXPECT_EQ("升级失败", PickLangStringFromCStrings(u"升级失败", u"upgrade failure"));
        EXPECT_EQ(u"升级失败", PickLangTextFromStrings("升级失败", "upgrade failure"));
        EXPECT_EQ(u"升级失败", PickLangCString(u"升级失败", u"upgrade failure"));
    }
}
