// The string table: the line format of its files, and the built-in tables of both languages.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "common/ResString.h"
#include "platform/res/Resources.h"
#include "LangModeGuard.h"

namespace {

using Table = std::map<int, std::string>;

// Each row parses a whole file text. Only the first '=' splits a line, so "9=a=b" gives id 9 with
// the text "a=b". Lines without a usable number are skipped, "12a" included, while "7=" stays as
// an entry with an empty text. Of the escapes only \r, \n and the double backslash are converted;
// \t keeps its backslash.
TEST(ResString, TableLines) {
    struct Case {
        const char* what;
        std::string text;
        Table expected;
    } cases[] = {
        {"comment, text, escaped line feed", "# titles\n193=喷墨打印机\n194=两行\\n文本\n",
         {{193, "喷墨打印机"}, {194, "两行\n文本"}}},
        {"CR LF line ends, a line without '='", "193=Inkjet printer\r\nbad line\n", {{193, "Inkjet printer"}}},
        {"carriage return and backslash escapes, others kept", "5=a\\r\\nb\\\\c\\t\n", {{5, "a\r\nb\\c\\t"}}},
        {"no id, an id that is not a number, an empty text", "=x\n12a=y\n7=\n", {{7, ""}}},
        {"a text holding '='", "9=a=b", {{9, "a=b"}}},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseStringTable(c.text), c.expected) << c.what;
}

TEST(ResString, BuiltInTextsInTheChosenLanguage) {
    struct Case {
        int id;
        const char16_t* chinese;
        const char16_t* english;
    } cases[] = {
        {193, u"就绪", u"Ready"},  // also the title when no title is configured
        {218, u"暂停打印", u"Pause print"},
        {200, u"连接板卡失败,是否以离线模式\r\n打开？", u"Connect the board failure, whether in offline mode to open?"},
        {199, u"", u""},  // no such entry
        {0, u"", u""},
        {-1, u"", u""},
    };
    // Both languages are asked for in turn within one process, so a table kept from the first
    // language would show up as a wrong text in the second.
    for (const Case& c : cases) {
        {
            LangModeGuard chinese(false);
            EXPECT_EQ(c.chinese, LoadResString(c.id)) << c.id;
        }
        {
            LangModeGuard english(true);
            EXPECT_EQ(c.english, LoadResString(c.id)) << c.id;
        }
    }
    // The guards in the loop have already restored the earlier mode, so the language has to be
    // chosen again here.
    LangModeGuard chinese(false);
    EXPECT_EQ("暂停打印", LoadResStringAsString(218));
}

TEST(ResString, BothLanguagesHoldTheSameIds) {
    const auto zh = platform::res::LoadResourceText("strings/zh.txt");
    const auto en = platform::res::LoadResourceText("strings/en.txt");
    ASSERT_TRUE(zh);
    ASSERT_TRUE(en);
    const Table chinese = ParseStringTable(*zh);
    const Table english = ParseStringTable(*en);
    // Two empty tables would agree with each other and pass every check below.
    ASSERT_FALSE(chinese.empty());
    auto z = chinese.begin();
    auto e = english.begin();
    // Both maps are sorted by id, so walking them in step pairs equal ids. An id missing from one
    // side shifts the later pairs, which makes the first reported mismatch the useful one.
    for (; z != chinese.end() && e != english.end(); ++z, ++e) {
        EXPECT_EQ(z->first, e->first);
        // An empty text could not be told from a missing entry, because LoadResString returns an
        // empty string for an unknown id.
        EXPECT_FALSE(z->second.empty()) << z->first;
        EXPECT_FALSE(e->second.empty()) << e->first;
    }
    // The walk stops at the end of the shorter table; this catches extra ids at the end of the
    // longer one.
    EXPECT_EQ(chinese.size(), english.size());
}

}  // namespace
