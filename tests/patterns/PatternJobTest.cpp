// A pattern requested through the request table prints as a calibration job through the window's
// print-job thread to a simulated board (in process): its passes are fired with the feeds of its
// pass table, the drops sent are the pattern's dots, and the job's end frees the next pattern.
#include <gtest/gtest.h>

#include "history/HistoryPaths.h"
#include "platform/os/TextCodec.h"
#include "patterns/PatternPrinting.h"
#include "shell/MainDialogRequests.h"
#include "shell/RequestNumbers.h"
#include "tests/history/PythonReader.h"
#include "tests/mainwindow/QuenloFixture.h"

namespace quenlotest {
namespace {

using platform::gfx::Bitmap;

std::string Shown(const platform::ui::ScriptedPrompts& script)
{
    std::string text;
    for (const auto& s : script.Shown()) text += platform::Utf16ToUtf8(s.box.text) + "\n";
    return text;
}

class PatternJob : public QuenloTest {
protected:
    void TearDown() override
    {
        patterns_.reset();
        requests_.reset();
        QuenloTest::TearDown();
    }
    std::unique_ptr<MainDialogRequests> requests_;
    std::unique_ptr<PatternPrinting> patterns_;
};

TEST_F(PatternJob, TestPatternPrintsWithTheFeedsOfItsPassTable)
{
    WriteExeFile("board.txt", "1");
    WriteExeFile("printerdef.txt", "A_B_1H_1G");
    StartBoards(1, MainBoardImage(1));
    window_ = MakeWindow();
    window_->StartWindowThreads();
    window_->StartSupervisionThreads();
    ASSERT_TRUE(WaitForLinks(*window_));
    // The window's store, not the board image: channel c takes plane c % 4.
    std::vector<std::string> changes;
    for (int i = 0; i < 16; ++i) window_->Store().SetParam("m_ink_sequence" + std::to_string(i), i % 4, changes);
    window_->Config().SetRipCacheJob(false);
    requests_ = std::make_unique<MainDialogRequests>(*window_, MainDialogRequests::DialogSide{});
    patterns_ = std::make_unique<PatternPrinting>(*window_, *requests_);

    uint16_t feed = 800;
    requests_->RegisterPattern(request::U(117), [&](uintptr_t, intptr_t) {
        auto b = std::make_unique<Bitmap>(64, 1600, 0xFFFFFFFFu);
        b->FillRect(0, 0, 10, 900, 0xFF000000u);
        b->FillRect(20, 100, 5, 1400, 0xEEFF00FFu);
        b->FillRect(40, 1500, 20, 100, 0xDD00FFFFu);
        window_->Canvas().m_bitmap = std::move(b);
        PatternStartPlan plan;
        plan.steps = {{0, 0, feed, 0x80000001u}, {0, 0, feed, 0}};
        patterns_->Printer().StartPattern(std::move(plan), PatternPrintJob());
    });
    std::vector<double> firstFeeds;
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        const size_t firedBefore = sims_[0]->FiredPasses();
        uint64_t before[4][3];
        for (int c = 0; c < 4; ++c)
            for (int z = 0; z < 3; ++z) before[c][z] = window_->GetInkDayCounter().GetCount(c, z);
        intptr_t result = -1;
        ASSERT_TRUE(ui_->Loop().Send([&] { result = requests_->Dispatch(request::U(117), 0, 0); }));
        patterns_->Gate().WaitDrawn();
        ASSERT_EQ(result, 0) << "the job's end freed the next pattern";
        ASSERT_TRUE(Eventually([&] { return window_->RipQueue().GetPendingCount() > 0; }, kHeavyWorkSeconds));
        ASSERT_TRUE(ui_->Loop().Send([&] { window_->Dispatcher().TimerSecondHalf(); }));
        ASSERT_TRUE(Eventually([&] {
            return window_->PrintThreadStartCount() == run && window_->State().printJobRunning.load() == 0;
        }, 120)) << Shown(script_);
        const BandBufferState board = sims_[0]->PrintData();
        ASSERT_GE(board.media.fired.size(), firedBefore + 2) << Shown(script_);
        firstFeeds.push_back(board.media.fired[firedBefore].ystep);
        // The drops the job sent, by plane and size, are the pattern's dots.
        uint64_t drops[4][3];
        for (int c = 0; c < 4; ++c)
            for (int z = 0; z < 3; ++z) drops[c][z] = window_->GetInkDayCounter().GetCount(c, z) - before[c][z];
        const uint64_t expected[4][3] = {{0, 0, 0}, {0, 5 * 1400, 0}, {0, 0, 20 * 100}, {10 * 900, 0, 0}};
        for (int c = 0; c < 4; ++c)
            for (int z = 0; z < 3; ++z) EXPECT_EQ(drops[c][z], expected[c][z]) << "plane " << c << " size " << z;
        EXPECT_FALSE(window_->IsPatternPending());
        EXPECT_EQ(window_->GetPatternPassStep(0).Pack(), 0u) << "the table is cleared at the job's end";
        feed = 400;
    }
    EXPECT_GT(firstFeeds[0], 0);
    EXPECT_LT(firstFeeds[1], firstFeeds[0]) << "the first pass feeds what entry 0 says";
    // Calibration jobs leave no print history record.
    const Json::Value out = ReadWithPython("print", GetPrintHistoryFolder() + kPrintHistoryFileName, Exe("out.json"));
    EXPECT_EQ(out["records"].size(), 0u);
}

}  // namespace
}  // namespace quenlotest
