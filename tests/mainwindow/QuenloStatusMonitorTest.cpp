// The printer status monitor in the main window: its thread over the window's flags and message
// display, joined when the window stops its threads, and the pre-checks it asks of the window.
#include <gtest/gtest.h>

#include <string>

#include "QuenloFixture.h"
#include "codec/Decode.h"
#include "platform/os/WideString.h"

namespace quenlotest {
namespace {

// Runs a window against one simulated board and checks two sides of the status monitor: the thread
// that turns a raised flag into a message box, and the paper and head-CRC answers the window
// derives from board status. Start must come first, since both tests need a live link; BoxesShown
// then counts the recorded prompts whose UTF-8 text contains a phrase.
class QuenloStatusMonitor : public QuenloTest {
protected:
    void Start()
    {
        WriteExeFile("board.txt", "1");
        StartBoards(1);
        window_ = MakeWindow();
        window_->StartWindowThreads();
        ASSERT_TRUE(WaitForLinks(*window_));
    }
    int BoxesShown(const std::string& text)
    {
        int count = 0;
        for (const platform::ui::ShownPrompt& p : script_.Shown())
            if (platform::Utf16ToUtf8(p.box.text).find(text) != std::string::npos) ++count;
        return count;
    }
};

TEST_F(QuenloStatusMonitor, ThreadReportsAFailedPassCommandOnceAndEndsWithTheWindow)
{
    Start();
    window_->SetUiReady();
    window_->SetFlag(MonitorFlag::PassCommandFailed, true);
    window_->StartStatusMonitor();
    ASSERT_TRUE(Eventually([&] { return BoxesShown("打印命令发送失败，打印取消!") > 0; }));
    EXPECT_FALSE(window_->TestFlag(MonitorFlag::PassCommandFailed));
    // Stopping the monitor first makes the count of exactly one final: a later pass can no longer
    // add a second box.
    window_->StopThreads();
    EXPECT_FALSE(window_->StatusMonitor().Running());
    EXPECT_EQ(BoxesShown("打印命令发送失败，打印取消!"), 1);
}

TEST_F(QuenloStatusMonitor, PaperReadyAndHeadCrcErrorComeFromTheBoards)
{
    Start();
    MessageSet& set = window_->Messages();
    set.GetCodec()->setValue(set.GetMessage(CParamStore::kSettingsMessage), "m_paper_ready", 1);
    EXPECT_FALSE(window_->IsPaperReady());
    // The setting alone is not enough: the answer turns true once sensor 10 also reads 1, and
    // clearing the setting turns it false again while the sensor still reads 1.
    sims_[0]->SetSensor(10, 1);
    EXPECT_TRUE(Eventually([&] { return window_->IsPaperReady(); }));
    set.GetCodec()->setValue(set.GetMessage(CParamStore::kSettingsMessage), "m_paper_ready", 0);
    EXPECT_FALSE(window_->IsPaperReady());

    EXPECT_FALSE(window_->AnyBoardHeadCrcError());
    sims_[0]->SetStatusField("HB_crc_err", 1);
    EXPECT_TRUE(Eventually([&] { return window_->AnyBoardHeadCrcError(); }));
}

}  // namespace
}  // namespace quenlotest
