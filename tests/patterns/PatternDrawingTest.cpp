// Pattern drawings run beside the UI loop: the loop keeps turning while the widest nozzle check the
// boards can ask for is drawn, the rows queued are still that drawing, and a second request while
// the first is drawn is refused without a trace. The close waits for a drawing under way, and no
// drawing starts after it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

#include "boardlink/records/CDrawCanvas.h"
#include "patterns/NozzleCheckPattern.h"
#include "shell/RequestNumbers.h"
#include "tests/patterns/PatternPrintRig.h"
#include "tests/patterns/PatternWindowFixture.h"

namespace quenlotest {
namespace {

class PatternDrawing : public PatternWindowTest {
protected:
    void SetUp() override
    {
        PatternWindowTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartWindow(""));
        _Message* settings = window_->Store().FindMessage("EEPROM设置");
        ASSERT_NE(settings, nullptr);
        // The widest check the store hands out.
        window_->Messages().GetCodec()->setValue(settings, "m_printer_test_width", 254);
        ASSERT_EQ(window_->Store().GetPrinterTestWidth(), 254);
        window_->Canvas().SetCaption("T");
    }
    std::unique_ptr<platform::gfx::Bitmap> Reference()
    {
        CParamStore& store = window_->Store();
        CDrawCanvas canvas;
        canvas.SetCaption("T");
        canvas.m_dotCode = store.GetCalibrationDotCode();
        NozzleCheckShape shape;
        shape.heads = window_->GetPatternHeadCount();
        shape.groups = store.GetGroupCount() < 1 ? 1 : store.GetGroupCount();
        shape.scale = CDrawCanvas::ScaleForResolution(int(store.GetXPrintResolution()));
        shape.firstHead = store.GetFirstHeadIndex();
        shape.widthMm = store.GetPrinterTestWidth();
        shape.nozzleCount = store.GetPrinterTestNozzleCount();
        shape.overlap = [&store](int s) { return store.GetOverlapT(s); };
        BuildNozzleCheckPattern(canvas, shape);
        return std::move(canvas.m_bitmap);
    }
    // Every row queued so far, once the pattern thread has ended.
    QueuedRows TakeRows()
    {
        patterns_->Printer().Join();
        QueuedRows rows;
        rows.header = window_->RipQueue().GetHeader();
        for (auto& line : Drain()) {
            line.resize(size_t(rows.header.bytesPerLine));
            rows.lines.push_back(std::move(line));
        }
        return rows;
    }
};

TEST_F(PatternDrawing, TheUiLoopTurnsWhileTheNozzleCheckIsDrawn)
{
    // The canvas lock held here keeps the drawing from ending: the loop must still turn (its timer
    // ticks after the request was handled). Were the drawing on the UI thread, the request's
    // handler would hold the loop until the lock is let go.
    std::atomic<bool> asked{false};
    std::atomic<int> turnsWhileDrawing{0};
    struct Timer {
        platform::ui::UiLoop& loop;
        uint64_t id = 0;
        ~Timer() { loop.Send([this] { loop.StopTimer(id); }); }
    } timer{ui_->Loop()};
    ASSERT_TRUE(ui_->Loop().Send([&] {
        timer.id = ui_->Loop().StartTimer(1, [&] {
            if (asked.load() && !window_->IsPatternPending()) ++turnsWhileDrawing;
        });
    }));
    std::atomic<intptr_t> answer{-1};
    {
        std::unique_lock<std::mutex> canvas(window_->CanvasLock());
        ASSERT_TRUE(ui_->Loop().Post([&] {
            answer = requests_->Dispatch(request::kNozzleCheck, 0, 0);
            asked = true;
        }));
        EXPECT_TRUE(Eventually([&] { return turnsWhileDrawing.load() > 0; }, 30))
            << "the UI loop stood still while the drawing waited";
        EXPECT_FALSE(window_->IsPatternPending());
    }
    ASSERT_TRUE(Eventually([&] { return window_->IsPatternPending(); }, 60));
    patterns_->Gate().WaitDrawn();

    EXPECT_EQ(answer.load(), 0);
    const std::unique_ptr<platform::gfx::Bitmap> reference = Reference();
    ASSERT_TRUE(reference);
    const QueuedRows rows = TakeRows();
    const QueuedRows want = QueuedRows::Of(*reference, nullptr, int(rows.header.xDpi));
    EXPECT_EQ(want.header.height, rows.header.height);
    ASSERT_EQ(want.lines.size(), rows.lines.size());
    EXPECT_TRUE(want.lines == rows.lines);
    EXPECT_GT(rows.Dots().Total(), 0u);
}

TEST_F(PatternDrawing, ASecondRequestWhileDrawingIsRefusedAndTheFirstPrints)
{
    // The request's handler runs on the UI thread; while the first drawing runs, a second request
    // of any kind answers 1 and leaves the first to print alone. The canvas lock held here keeps
    // the first drawing from ending before the second is asked.
    const auto ask = [this](uint32_t message, uintptr_t wParam) {
        intptr_t result = -1;
        EXPECT_TRUE(ui_->Loop().Send([&] { result = requests_->Dispatch(message, wParam, 0); }));
        return result;
    };
    std::unique_lock<std::mutex> canvas(window_->CanvasLock());
    EXPECT_EQ(ask(request::kNozzleCheck, 0), 0);
    EXPECT_TRUE(window_->IsPatternDrawing());
    const size_t shown = script_.Shown().size();
    EXPECT_EQ(ask(request::kNozzleCheck, 0), 1);  // pending: refused without a word
    EXPECT_EQ(script_.Shown().size(), shown);
    // 1234 skips the pending check: refused by the busy test, with its message.
    EXPECT_EQ(ask(request::U(210), 1), 1);
    // Its box is shown and closed by the script before the window may go.
    EXPECT_TRUE(Eventually([&] { return script_.Shown().size() > shown; }, 10));
    EXPECT_TRUE(Eventually([&] { return window_->State().messageBoxShown.load() == 0; }, 10));
    EXPECT_FALSE(window_->IsPatternPending());
    canvas.unlock();
    patterns_->Gate().WaitDrawn();
    EXPECT_FALSE(window_->IsPatternDrawing());
    EXPECT_TRUE(window_->IsPatternPending());
    const QueuedRows rows = TakeRows();
    const std::unique_ptr<platform::gfx::Bitmap> reference = Reference();
    EXPECT_EQ(rows.lines.size(), QueuedRows::Of(*reference, nullptr, int(rows.header.xDpi)).lines.size());
}

TEST_F(PatternDrawing, TheCloseWaitsForTheDrawingAndNoneStartsAfterIt)
{
    // The hot folder asks for its nozzle check again and again (through the window's start) while
    // the program closes; the first drawing waits for the canvas lock held here.
    std::atomic<int> begun{0}, ended{0};
    patterns_->SetNozzleCheckDrawing([&] {
        ++begun;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ++ended;
    });
    std::unique_lock<std::mutex> canvas(window_->CanvasLock());
    struct Asker {
        std::atomic<bool> stop{false};
        std::thread thread;
        ~Asker()
        {
            stop = true;
            if (thread.joinable()) thread.join();
        }
    } hotFolder;
    hotFolder.thread = std::thread([&] {
        while (!hotFolder.stop.load()) {
            window_->StartNozzleCheckPrint();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    ASSERT_TRUE(Eventually([&] { return window_->IsPatternDrawing(); }));
    std::atomic<bool> closed{false};
    ASSERT_TRUE(ui_->Loop().Post([&] {
        patterns_.reset();
        closed = true;
    }));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(closed.load()) << "the pattern printing went while its drawing waited for the canvas";
    EXPECT_EQ(begun.load(), 0);
    canvas.unlock();
    ASSERT_TRUE(Eventually([&] { return closed.load(); }));
    const int drawn = begun.load();
    EXPECT_GE(drawn, 1);
    EXPECT_EQ(ended.load(), drawn) << "a drawing still ran when the pattern printing had gone";
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(begun.load(), drawn) << "a drawing started after the pattern printing had gone";
    EXPECT_FALSE(window_->IsPatternDrawing());
}

}  // namespace
}  // namespace quenlotest
