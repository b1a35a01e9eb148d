// The window's print job routine over simulated boards: RunPrintJob answers through the window's
// own parts (links, store, message display, waveform read-back), shows one refusal and leaves the
// step pattern flag clear; an ordinary job marks the job preview as printing until the print-job
// thread's end.
#include <gtest/gtest.h>

#include "QuenloFixture.h"
#include "mainwindow/QuenloStartJobs.h"
#include "mainwindow/joblist/PreviewControl.h"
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

// The routine marks the window's job preview as printing once it has taken the media width (the
// preview then draws the progress over its image) and the mark outlasts a refusal; the print-job
// thread's end takes it away.
TEST_F(QuenloJobRoutine, OrdinaryJobMarksTheJobPreviewUntilThePrintJobThreadEnds)
{
    WriteExeFile("board.txt", "1");
    StartBoards(1);
    window_ = MakeWindow();
    window_->StartWindowThreads();
    ASSERT_TRUE(WaitForLinks(*window_));
    ASSERT_GT(window_->Store().GetMaterialWidth(), 0.0);
    CPreviewUI& preview = *window_->JobView().MainPreview();
    preview.SetMainPreview(false);  // the editing mode draws the overlay; the static one the image alone
    const auto drawsProgress = [&preview] {
        for (const PreviewDraw& d : preview.PaintForeImage())
            if (d.kind == PreviewDraw::Kind::ProgressText) return true;
        return false;
    };
    ASSERT_FALSE(drawsProgress());

    window_->RunPrintJob();  // refused: no current task

    EXPECT_TRUE(drawsProgress());
    ::QuenloStartJobs(*window_).ClearPreviewPrintingMark();
    EXPECT_FALSE(drawsProgress());
}

}  // namespace
}  // namespace quenlotest
