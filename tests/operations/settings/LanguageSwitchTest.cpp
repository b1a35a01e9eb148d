// "Language.ini" from the settings' language, the thread language, and the restart prompt through
// the prompt service.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "boardlink/writeback/LanguageSwitch.h"
#include "codec/Decode.h"
#include "common/FileIO.h"
#include "common/LogFile.h"
#include "platform/os/Folders.h"
#include "platform/os/TextCodec.h"
#include "platform/os/ThreadLanguage.h"
#include "platform/ui/PlainUiLoop.h"
#include "platform/ui/ScriptedPrompts.h"
#include "tests/common/ProgramFolderFixture.h"
#include "tools/boardsim/BoardDefinitions.h"

namespace {

using namespace platform::ui;

class Language : public ProgramFolderTest {
protected:
    void SetUp() override
    {
        // The base class comes first because it prepares the program folder that Exe refers to.
        // The log folder is needed by the test that reads the log.
        ProgramFolderTest::SetUp();
        ASSERT_TRUE(platform::MakeDir(Exe("Log")));
        codec_ = LoadBoardDefinitions();
        ASSERT_NE(codec_, nullptr);
        settings_ = codec_->create_msg_by_ShowName("EEPROM设置");
        ASSERT_NE(settings_, nullptr);
        // The switch works on the same message that the tests change through setValue.
        switch_.SetCodec(codec_.get(), settings_);
        switch_.SetKitLanguage([this] { return kitLanguage_; });
        // The restart question goes through the scripted prompts, so no window opens and the tests
        // can count and read what was shown.
        switch_.SetShowMessage([this](const std::string& zh, const std::string&, int, bool) {
            prompts_.MessageBox(platform::Utf8ToUtf16(zh), u"", MB_OK);
        });
    }
    std::vector<uint8_t> FileBytes()
    {
        // Binary mode keeps the bytes as they are. A missing file yields an empty vector.
        std::ifstream in(Exe("Language.ini"), std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    size_t PromptCount() const { return script_.Shown().size(); }

    std::unique_ptr<Decode> codec_;
    _Message* settings_ = nullptr;
    std::string kitLanguage_ = "cn";
    PlainUiLoop loop_;
    ScriptedPrompts script_;
    // Built from loop_ and script_, so it has to be declared after both.
    UiPrompts prompts_{loop_, script_};
    LanguageSwitch switch_;
};

TEST_F(Language, TheFileHoldsTheIdentifierAndTheOtherLanguageAsksForARestart)
{
    struct Case {
        double language;
        std::string kit;
        std::vector<uint8_t> bytes;
        uint16_t thread;
        bool prompt;
    };
    // The identifier is stored in four bytes, low byte first: 1033 is 0x0409, giving 09 04 00 00,
    // and 2052 is 0x0804, giving 04 08 00 00. Setting 0 selects 1033, while 1 and 255 select 2052.
    // A prompt is expected just where the kit's language differs from the selected one.
    const std::vector<Case> cases = {
        {0, "en", {0x09, 0x04, 0x00, 0x00}, 1033, false},
        {1, "cn", {0x04, 0x08, 0x00, 0x00}, 2052, false},
        {255, "cn", {0x04, 0x08, 0x00, 0x00}, 2052, false},  // a blank EEPROM
        {1, "en", {0x04, 0x08, 0x00, 0x00}, 2052, true},
        {0, "cn", {0x09, 0x04, 0x00, 0x00}, 1033, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        codec_->setValue(settings_, "language", c.language);
        kitLanguage_ = c.kit;
        // Prompts pile up over the cases, so each case compares with the count before its own
        // call.
        const size_t before = PromptCount();
        switch_.ApplyLanguageSetting();
        EXPECT_EQ(FileBytes(), c.bytes);
        EXPECT_EQ(platform::GetThreadUILanguage(), c.thread);
        ASSERT_EQ(PromptCount(), before + (c.prompt ? 1 : 0));
        if (c.prompt) {
            EXPECT_EQ(script_.Shown().back().box.text, platform::Utf8ToUtf16(LanguageSwitch::kRestartText));
        }
    }
}

TEST_F(Language, ThreadsTakeTheirLanguageFromTheFile)
{
    // The language belongs to a thread, so each check starts a new one. It is first set to 7, a
    // value the file never holds here, which makes "unchanged" visible.
    auto languageOfNewThread = [this] {
        uint16_t id = 0;
        std::thread t([&] {
            platform::SetThreadUILanguage(7);
            switch_.initThreadLanguage();
            id = platform::GetThreadUILanguage();
        });
        // The join must come before id is read, as the thread writes it.
        t.join();
        return id;
    };
    EXPECT_EQ(languageOfNewThread(), 7);  // no file: unchanged
    // Two of the four bytes are present; with zeros for the rest they read as 0x0409, which is
    // 1033.
    ASSERT_TRUE(WriteBinaryFile(Exe("Language.ini"), "\x09\x04", 2));
    EXPECT_EQ(languageOfNewThread(), 1033);  // short file: the missing bytes are 0
    ASSERT_TRUE(LanguageSwitch::WriteLanguageFile(LanguageSwitch::kChinese));
    EXPECT_EQ(languageOfNewThread(), 2052);
    int32_t length = 0;
    auto log = ReadBinaryFile(Exe("Log/" + GetDateSuffix() + ".txt"), length);
    ASSERT_TRUE(log);
    // The number is part of the text looked for, so changing it in the log entry makes this check
    // fail.
    EXPECT_NE(std::string(log.get(), size_t(length)).find(": 6778 initThreadLanguage"), std::string::npos);
}

}  // namespace
