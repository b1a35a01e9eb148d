// The window's print job routine over simulated boards: RunPrintJob answers through the window's
// own parts (links, store, message display, waveform read-back), shows one refusal and leaves the
// step pattern flag clear.
#include <gtest/gtest.h>

#include "QuenloFixture.h"
#include "platform/os/TextCodec.h"

namespace quenlotest {
namespace {

class QuenloJobRoutine : public QuenloTest {};

TEST_F(QuenloJobRoutine, OrdinaryJobWithoutATaskIsRefused)
{
    WriteExeFile("board.txt", "1");
    StartBoards(1);
    window_ = MakeWindow();
    window_->StartWindowThreads();
    ASSERT_TRUE(WaitForLinks(*window_));
    window_->JobWindow().stepPatternActive = true;
    const size_t before = script_.Shown().size();

    window_->RunPrintJob();

    const auto shown = script_.Shown();
    ASSERT_EQ(shown.size(), before + 1);
    // Through the checks of the window's own parts to the task check of the machine checks.
    EXPECT_EQ(platform::Utf16ToUtf8(shown.back().box.text).rfind("打印错误", 0), 0u);
    EXPECT_FALSE(window_->JobWindow().stepPatternActive.load());
}

}  // namespace
}  // namespace quenlotest
