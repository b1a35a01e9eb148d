// The ways out of the main window: both hand over to the close procedure, and only this process
// ends (another copy of the program runs on).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <vector>

#include "QuenloFixture.h"
#include "common/FileIO.h"
#include "common/LogFile.h"
#include "platform/os/ProcessExit.h"
#include "platform/os/TextCodec.h"

namespace quenlotest {
namespace {

class QuenloClose : public QuenloTest {
protected:
    void SetUp() override
    {
        QuenloTest::SetUp();
        exitHook_ = std::make_unique<platform::ScopedExitHook>([this](int code) { exits_.push_back(code); });
    }
    void TearDown() override
    {
        if (copy_ > 0) {
            ::kill(copy_, SIGKILL);
            ::waitpid(copy_, nullptr, 0);
        }
        QuenloTest::TearDown();
        exitHook_.reset();
    }
    // Another process of this very program.
    void StartAnotherCopy()
    {
        copy_ = ::fork();
        if (copy_ == 0) {
            for (;;) ::pause();
        }
        ASSERT_GT(copy_, 0);
    }
    bool CopyRuns() const { return copy_ > 0 && ::waitpid(copy_, nullptr, WNOHANG) == 0; }
    intptr_t Send(uint32_t message) { return ui_->Loop().SendMessage(window_->GetHandle(), message); }
    bool LogHasExitLine() const { return ReadTextFile(GetDayLogPath()).find(": 19627 退出打印软件") != std::string::npos; }

    std::unique_ptr<platform::ScopedExitHook> exitHook_;
    std::vector<int> exits_;  // written on the UI thread while the test thread waits in Send
    pid_t copy_ = -1;
};

TEST_F(QuenloClose, CloseEndsOnlyThisProcessThroughTheCloseProcedure)
{
    StartAnotherCopy();
    window_ = MakeWindow();
    EXPECT_EQ(Send(CQuenlo::kWmClose), 0);
    EXPECT_EQ(exits_, std::vector<int>{0});
    EXPECT_TRUE(CopyRuns());
    EXPECT_TRUE(script_.Shown().empty());  // no question

    // The main dialog's shut-down takes the place of the plain exit.
    std::vector<int> procedure;
    window_->SetCloseProcedure([&](int code) { procedure.push_back(code); });
    Send(CQuenlo::kWmClose);
    EXPECT_EQ(procedure, std::vector<int>{0});
    EXPECT_EQ(exits_.size(), 1u);
}

TEST_F(QuenloClose, DestroyAsksAndOnlyYesEnds)
{
    StartAnotherCopy();
    window_ = MakeWindow();
    script_.AnswerMessageBox(platform::ui::IDNO);
    EXPECT_EQ(Send(CQuenlo::kWmDestroy), 0);
    EXPECT_TRUE(exits_.empty());
    EXPECT_FALSE(LogHasExitLine());

    script_.AnswerMessageBox(platform::ui::IDYES);
    EXPECT_EQ(Send(CQuenlo::kWmDestroy), 0);
    EXPECT_EQ(exits_, std::vector<int>{0});
    EXPECT_TRUE(LogHasExitLine());
    EXPECT_TRUE(CopyRuns());

    const std::vector<platform::ui::ShownPrompt> shown = script_.Shown();
    ASSERT_EQ(shown.size(), 2u);
    for (const platform::ui::ShownPrompt& box : shown) {
        EXPECT_EQ(platform::Utf16ToUtf8(box.box.text), "退出打印软件？          ");
        EXPECT_EQ(platform::Utf16ToUtf8(box.box.caption), "打印软件");
        EXPECT_EQ(box.box.flags, platform::ui::MB_YESNO | platform::ui::MB_TOPMOST);
        EXPECT_EQ(box.box.owner, window_->GetHandle());
    }
}

}  // namespace
}  // namespace quenlotest
