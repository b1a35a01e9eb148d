/*
 * Readers of small settings files are checked for three things: the value from a good file, the
 * default when the file is missing or unusable, and the bounds put on odd values. The tests write
 * a file below the folders that Exe and Data name, call the reader, then overwrite the file and
 * read again, so a reader that kept an earlier value would fail. Missing-file checks therefore
 * come first in a test, before anything is written.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "common/CleanStepNames.h"
#include "common/ConfigFiles.h"
#include "common/IniFile.h"
#include "common/LocalConfig.h"
#include "common/SwitchFile.h"
#include "platform/os/Folders.h"
#include "LangModeGuard.h"
#include "ProgramFolderFixture.h"

namespace {

class ConfigFilesTest : public ProgramFolderTest {
protected:
    // Binary mode keeps "\r\n" and "\n" exactly as given, and trunc removes the previous case. The
    // stream closes on return, so the reader sees all bytes. Folders are not created: the parent
    // must exist.
    void Write(const std::string& path, const std::string& content) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << content;
    }
};

using Names = std::vector<std::string>;

}  // namespace

TEST_F(ConfigFilesTest, BoardType) {
    EXPECT_EQ(0, ReadBoardType());  // missing
    EXPECT_FALSE(IsBoardTypeAboveOne());
    // The leading number counts and the rest of the text is ignored: "8 boards" gives 8, "abc"
    // gives 0. Above one is strict, so 1 is false and 2 is true.
    const struct {
        const char* content;
        int value;
    } cases[] = {{"3", 3}, {"1\r\n", 1}, {"8 boards", 8}, {"abc", 0}, {"", 0}, {" 2", 2}};
    for (const auto& c : cases) {
        Write(Exe("board.txt"), c.content);
        EXPECT_EQ(c.value, ReadBoardType()) << c.content;
        EXPECT_EQ(c.value > 1, IsBoardTypeAboveOne()) << c.content;
    }
}

TEST_F(ConfigFilesTest, NetworkTimeoutBoundedToFiveToSixty) {
    EXPECT_EQ(5, ReadNetworkTimeout());  // missing
    // Fractions are cut, not rounded, and the result is held within 5 to 60: "7.9" gives 7, "1e9"
    // gives 60. Text without a number gives the lower bound. "nan" needs a case of its own,
    // because comparisons with it are false and a plain bound check could let it through.
    const struct {
        const char* content;
        int value;
    } cases[] = {{"2", 5},  {"7.9", 7}, {"100", 60}, {"abc", 5}, {"", 5},    {"60", 60},
                 {"5", 5},  {"-3", 5},  {"12\n", 12}, {"nan", 5}, {"1e9", 60}};
    for (const auto& c : cases) {
        Write(Exe("NetWorkTimeOut(s).txt"), c.content);
        EXPECT_EQ(c.value, ReadNetworkTimeout()) << c.content;
    }
}

TEST_F(ConfigFilesTest, PrintDataTimeoutBoundedToSixToSixty) {
    EXPECT_EQ(6, ReadPrintDataTimeout());  // missing
    // Same rules as the network timeout, but the lower bound is 6, so "2" gives 6.
    const struct {
        const char* content;
        int value;
    } cases[] = {{"2", 6}, {"7.9", 7}, {"100", 60}, {"abc", 6}, {"", 6}, {"6", 6}, {"60", 60}, {"-3", 6}};
    for (const auto& c : cases) {
        Write(Exe("GetPrintDataTimeOut(s).txt"), c.content);
        EXPECT_EQ(c.value, ReadPrintDataTimeout()) << c.content;
    }
}

TEST_F(ConfigFilesTest, RipServerAddressAndPort) {
    EXPECT_EQ("127.0.0.1", ReadRipServerIp());
    EXPECT_EQ(9100, ReadRipServerPort());
    const struct {
        const char* content;
        const char* ip;
        int port;
    } cases[] = {
        {"192.168.1.5,9200", "192.168.1.5", 9200},
        {"192.168.1.5", "127.0.0.1", 9100},            // address only: defaults
        {"192.168.1.5,0", "192.168.1.5", 9100},
        {"192.168.1.5,abc", "192.168.1.5", 9100},
        {"10.0.0.2,9300\r\n1.2.3.4,1", "10.0.0.2", 9300},  // first line only
        {",9200", "", 9200},                             // address taken as it stands
        {"192.168.1.5,70000", "192.168.1.5", 9100},    // beyond the TCP port range
        {"192.168.1.5,-5", "192.168.1.5", 9100},
        {"", "127.0.0.1", 9100},
    };
    for (const auto& c : cases) {
        Write(Exe("rip_ip_config.txt"), c.content);
        EXPECT_EQ(c.ip, ReadRipServerIp()) << c.content;
        EXPECT_EQ(c.port, ReadRipServerPort()) << c.content;
    }
}

TEST_F(ConfigFilesTest, SwitchFileEntries) {
    EXPECT_EQ(Data("temp/config"), SystemConfigFilePath());
    EXPECT_EQ(0, ReadSystemConfigFlag(0));  // missing file
    EXPECT_TRUE(IsSystemConfigFlag9Off());
    // Needed before the first write, and only after the missing-file checks above.
    ASSERT_TRUE(platform::MakeDir(Data("temp")));

    Write(Data("temp/config"), "1$0$1$");
    EXPECT_EQ(1, ReadSystemConfigFlag(0));
    EXPECT_EQ(0, ReadSystemConfigFlag(1));
    EXPECT_EQ(1, ReadSystemConfigFlag(2));
    for (int n = 3; n < 14; ++n) EXPECT_EQ(0, ReadSystemConfigFlag(n)) << n;
    EXPECT_TRUE(IsSystemConfigFlag9Off());
    EXPECT_FALSE(IsSystemConfigFlagOff(0));

    // A full line as the settings dialog writes it: texts in entries 6 to 8.
    Write(Data("temp/config"), "1$1$0$1$0$1$Operator 7$M-02$extra$1$0$1$25$\r\n");
    // Entries count from 0, so "Operator 7" is entry 6; its digit does not matter because the text
    // does not start with it. Entries past the end and a negative index also read 0.
    EXPECT_EQ(0, ReadSystemConfigFlag(6));  // text reads as 0
    EXPECT_EQ(0, ReadSystemConfigFlag(7));
    EXPECT_EQ(1, ReadSystemConfigFlag(9));
    EXPECT_FALSE(IsSystemConfigFlag9Off());
    EXPECT_EQ(1, ReadSystemConfigFlag(11));
    EXPECT_EQ(25, ReadSystemConfigFlag(12));
    EXPECT_EQ(0, ReadSystemConfigFlag(13));
    EXPECT_EQ(0, ReadSystemConfigFlag(-1));

    // Only the first line counts.
    Write(Data("temp/config"), "0$\n1$1$1$");
    // The first line has entry 0 only. Had the second line been read too, entry 1 would be 1.
    EXPECT_EQ(0, ReadSystemConfigFlag(1));
}

TEST_F(ConfigFilesTest, LocalConfigKeysAndEnglishForms) {
    EXPECT_TRUE(ReadLocalConfig("ShowTitle").isNull());  // missing file
    Write(Exe("LocalConfig.json"),
          "// comments are allowed\n{\"ShowTitle\": \"喷印系统\", \"ShowTitle_EN\": \"Print system\",\n"
          " \"materialdef\": [\"pp\", \"pvc\"], \"materialdef_EN\": null}\n");
    {
        // In English mode the key with "_EN" added is tried first. Each mode has a block of its
        // own, so this guard is gone before the next one is made.
        LangModeGuard english(true);
        EXPECT_EQ("Print system", ReadLocalConfig("ShowTitle").asString());
        const Json::Value materials = ReadLocalConfig("materialdef");  // "_EN" is null: plain key
        ASSERT_TRUE(materials.isArray());
        EXPECT_EQ(2u, materials.size());
        EXPECT_TRUE(ReadLocalConfig("missing").isNull());
    }
    {
        LangModeGuard chinese(false);
        EXPECT_EQ("喷印系统", ReadLocalConfig("ShowTitle").asString());
    }
}

TEST_F(ConfigFilesTest, LocalConfigThatIsNotAnObjectReadsNull) {
    LangModeGuard english(true);
    // Broken JSON and valid JSON whose root is an array or a number must end the same way. JsonCpp
    // raises an error when such a root is indexed by name.
    const char* contents[] = {"{\"ShowTitle\": ", "[1, 2]", "42", "", "not json"};
    for (const char* content : contents) {
        Write(Exe("LocalConfig.json"), content);
        EXPECT_TRUE(ReadLocalConfig("ShowTitle").isNull()) << content;
        EXPECT_TRUE(ReadLocalConfig("materialdef").isNull()) << content;
    }
}

TEST_F(ConfigFilesTest, HostileLocalConfigReadsNullAndIsLogged) {
    LangModeGuard english(true);
    ASSERT_TRUE(platform::MakeDir(Exe("Log")));
    const std::string deep = "{\"ShowTitle\": " + std::string(100000, '[') + "}";
    // Two inputs nest 100000 levels deep, which a recursive parser without a depth limit could
    // answer with a stack overflow. The third holds half of a surrogate pair, which is no
    // character.
    const std::string hostile[] = {deep, std::string(100000, '{'),
                                   "{\"ShowTitle\": \"\\ud800\"}"};
    for (const std::string& content : hostile) {
        Write(Exe("LocalConfig.json"), content);
        const Json::Value title = ReadLocalConfig("ShowTitle");
        EXPECT_FALSE(title.isString()) << content.substr(0, 40);
    }
    std::vector<platform::DirEntry> logs;
    ASSERT_TRUE(platform::ListDir(Exe("Log"), logs));
    // The three failures share one log file.
    ASSERT_EQ(logs.size(), 1u);
    std::ifstream in(Exe("Log/") + logs[0].name);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find("LocalConfig.json"), std::string::npos);
}

TEST_F(ConfigFilesTest, CleanStepNamesBuiltInAndFromFiles) {
    const Names zh = {"普通", "清洗喷头1", "清洗喷头2", "清洗喷头3", "清洗喷头4", "深度"};
    const Names en = {"Normal", "Clean head1", "Clean head2", "Clean head3", "Clean head4", "Depth"};
    EXPECT_EQ((std::vector<Names>{zh, en}), LoadCleanStepNames(8, 2));  // no folder

    ASSERT_TRUE(platform::MakeDir(Exe("clean_steps")));
    Write(Exe("clean_steps/clean_steps_name.txt"), "甲,乙");
    Write(Exe("clean_steps/clean_steps_name_en.txt"), "A,B");
    EXPECT_EQ((std::vector<Names>{{"甲", "乙"}, {"A", "B"}}), LoadCleanStepNames(8, 2));

    // Files for 8 heads in 2 groups take precedence.
    Write(Exe("clean_steps/clean_steps_name_8h_4g.txt"), "一,二,三,四,五,六");
    // The "4g" in the name is heads per group: 8 heads in 2 groups make 4. Five names do not match
    // the six Chinese ones, so the Chinese list stands in for the English one and an index fits
    // both.
    Write(Exe("clean_steps/clean_steps_name_en_8h_4g.txt"), "1,2,3,4,5");
    const auto names = LoadCleanStepNames(8, 2);
    EXPECT_EQ((Names{"一", "二", "三", "四", "五", "六"}), names[0]);
    EXPECT_EQ(names[0], names[1]);  // five English names beside six Chinese ones

    // The comma at the end must not add a seventh, empty name, or the lengths would differ again.
    Write(Exe("clean_steps/clean_steps_name_en_8h_4g.txt"), "1,2,3,4,5,6,");
    EXPECT_EQ((Names{"1", "2", "3", "4", "5", "6"}), LoadCleanStepNames(8, 2)[1]);
    Write(Exe("clean_steps/clean_steps_name_en_8h_4g.txt"), "1,2,3,4,5,6\r\n");  // CR LF line end
    EXPECT_EQ((Names{"1", "2", "3", "4", "5", "6"}), LoadCleanStepNames(8, 2)[1]);

    // An empty file gives the built-in list; the English list then differs in length.
    Write(Exe("clean_steps/clean_steps_name_4h_4g.txt"), "");
    EXPECT_EQ(zh, LoadCleanStepNames(4, 1)[0]);
    EXPECT_EQ(zh, LoadCleanStepNames(4, 1)[1]);
    // Four heads divided by zero groups has no result, hence the rule.
    EXPECT_EQ(LoadCleanStepNames(4, 1), LoadCleanStepNames(4, 0));  // no group count reads as one group
}

TEST_F(ConfigFilesTest, IniStringsAndDefaults) {
    const std::string path = Exe("config.ini");
    EXPECT_EQ(u"dflt", ReadIniString(u"Config", u"YMCK_Ink_droplet_size", u"dflt", path));  // missing file
    // [Other] comes first with the same key, so a search that ignored sections would return 1
    // instead of "12.5 pl". Section and key match without regard to case, and spaces around names
    // and values are dropped; quotes keep the inner ones. "Empty=" is a present key, so its empty
    // value wins over the default. The value of 1500 characters is cut to 1039.
    Write(path,
          "; machine options\n[Other]\nYMCK_Ink_droplet_size=1\n[ Config ]\r\n"
          "  ymck_ink_droplet_size =  12.5 pl \r\nQuoted=\"  spaced \"\nEmpty=\nLong=" +
              std::string(1500, 'x') + "\n中文键=中文值\n");
    const struct {
        const char16_t* section;
        const char16_t* key;
        const char16_t* dflt;
        std::u16string expected;
    } cases[] = {
        {u"Config", u"YMCK_Ink_droplet_size", u"", u"12.5 pl"},
        {u"config", u"Quoted", u"", u"  spaced "},
        {u"Config", u"Empty", u"dflt", u""},
        {u"Config", u"Missing", u"", u""},
        {u"Config", u"Missing", u"dflt", u"dflt"},
        {u"Nowhere", u"Empty", u"dflt", u"dflt"},
        {u"Config", u"Long", u"", std::u16string(1039, u'x')},
        {u"Config", u"中文键", u"", u"中文值"},
        {u"Other", u"YMCK_Ink_droplet_size", u"", u"1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, ReadIniString(c.section, c.key, c.dflt, path))
            << std::string(c.key, c.key + 3);
}

TEST_F(ConfigFilesTest, IniFileInUtf16) {
    const std::u16string text = u"\xFEFF[Config]\r\nKey=值\r\n";
    std::string bytes;
    // Low byte first, so the leading U+FEFF becomes FF FE, the mark of little-endian UTF-16.
    for (char16_t c : text) {
        bytes += char(c & 0xff);
        bytes += char(c >> 8);
    }
    Write(Exe("config.ini"), bytes);
    EXPECT_EQ(u"值", ReadIniString(u"Config", u"Key", u"", Exe("config.ini")));
}
