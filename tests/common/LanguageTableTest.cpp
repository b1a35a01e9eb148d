/*
 * Checks how texts are collected, translated and written out through the global g_languageTable,
 * which maps a language name to source texts and their translations. TranslateText fills and reads
 * that table in English mode, and WriteLanguageFiles turns it into a UTF-16 file in the temporary
 * program folder. The table outlives a single test, so the fixture empties it on both sides of
 * each one.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "common/LanguageTable.h"
#include "platform/os/Folders.h"
#include "LangModeGuard.h"
#include "ProgramFolderFixture.h"

namespace {

class LanguageTableTest : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        g_languageTable.clear();
    }
    void TearDown() override {
        g_languageTable.clear();
        ProgramFolderTest::TearDown();
    }
    std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
};

// Writes the low byte of each code unit first, so U+FEFF comes out as FF FE, whatever the byte
// order of the host.
std::string Utf16Le(const std::u16string& text) {
    std::string out;
    for (char16_t c : text) {
        out += char(c & 0xff);
        out += char(c >> 8);
    }
    return out;
}

}  // namespace

TEST_F(LanguageTableTest, ChineseModeTranslatesNothingAndCollectsNothing) {
    LangModeGuard chinese(false);
    EXPECT_EQ(u"打印", TranslateText(u"打印"));
    EXPECT_EQ(u"English", TranslateText(u"English"));
    EXPECT_TRUE(g_languageTable.empty());
    EXPECT_EQ(0, LoadLanguageFiles());
}

TEST_F(LanguageTableTest, EnglishModeCollectsTextsAndShowsTranslations) {
    LangModeGuard english(true);
    EXPECT_EQ(u"Chinese", TranslateText(u"English"));
    // A text with no translation comes back unchanged, but the call leaves an entry for it, which
    // the next check looks up.
    EXPECT_EQ(u"打印", TranslateText(u"打印", "ignored"));
    ASSERT_EQ(1u, g_languageTable[u"English"].count(u"打印"));
    g_languageTable[u"English"][u"打印"] = u"Print";
    EXPECT_EQ(u"Print", TranslateText(u"打印"));
}

TEST_F(LanguageTableTest, WritesTranslatedFirstThenUntranslatedAsUtf16) {
    ASSERT_TRUE(platform::MakeDir(Exe("language")));
    auto& map = g_languageTable[u"English"];
    map[u"清洗"] = u"Clean";
    map[u"暂停"] = u"";
    // Line breaks are dropped from both key and translation, since a line break ends an entry in
    // the file.
    map[u"打\r\n印"] = u"Pr\r\nint";
    map[u"停止"] = u"Stop";
    WriteLanguageFiles();
    // Keys in code point order within each group.
    const std::u16string expected = u"\xFEFF停止$Stop\r\n打印$Print\r\n清洗$Clean\r\n暂停$\r\n";
    EXPECT_EQ(Utf16Le(expected), ReadFile(Exe("language/English.txt")));
}

TEST_F(LanguageTableTest, NoFileWithoutEntriesOrFolder) {
    WriteLanguageFiles();
    EXPECT_FALSE(std::ifstream(Exe("language/English.txt")).good());
    g_languageTable[u"English"][u"打印"] = u"Print";
    WriteLanguageFiles();  // the folder language is missing
    EXPECT_FALSE(std::ifstream(Exe("language/English.txt")).good());
    ASSERT_TRUE(platform::MakeDir(Exe("language")));
    // The language key stays in the table with no entries, which must not produce a file either.
    g_languageTable[u"English"].clear();
    WriteLanguageFiles();
    EXPECT_FALSE(std::ifstream(Exe("language/English.txt")).good());
}
