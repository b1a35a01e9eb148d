// The pattern flow on a window over a simulated board: the gate's refusals change nothing, the
// check-free requests, the job end that frees the next pattern, the three thread modes, the stop
// at the job's end and a job label drawn while rows are fed.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <thread>

#include "common/LangText.h"
#include "patterns/PatternPrinting.h"
#include "shell/MainDialogRequests.h"
#include "shell/RequestNumbers.h"
#include "tests/patterns/PatternWindowFixture.h"

namespace quenlotest {
namespace {

using platform::gfx::Bitmap;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

class PatternFlow : public PatternWindowTest {
protected:
    void SetUp() override
    {
        PatternWindowTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartWindow("", false));
    }
    void TearDown() override
    {
        PatternWindowTest::TearDown();
        g_englishMode = false;
    }
    // A test pattern as a start routine draws one: a bitmap on the canvas, three pass-table
    // entries, then the thread.
    PatternPrinter& Printer() { return patterns_->Printer(); }
    void RegisterTestPattern(uint32_t message, int height = 10, int copies = 1)
    {
        requests_->RegisterPattern(message, [this, height, copies](uintptr_t, intptr_t) {
            ++starts_;
            window_->Canvas().m_bitmap = std::make_unique<Bitmap>(16, height, kWhite);
            window_->Canvas().m_bitmap->SetPixel(0, 0, 0xFF000000u);
            PatternStartPlan plan;
            plan.steps = {{0, 0, 800, 0x80000001u}, {0, 0, 750, 0}, {0, 0, 50, 0}};
            plan.copies = copies;
            Printer().StartPattern(std::move(plan), PatternPrintJob());
        });
    }
    void Drain()
    {
        std::vector<uint8_t> line(64);
        while (window_->RipQueue().GetPendingCount() > 0) window_->RipQueue().PopInto(line.data(), line.size());
    }
    size_t MessagesShown() { return script_.Shown().size(); }
    // A refusal's message box was shown and has closed again (one box shows at a time).
    void ExpectMessageAfter(size_t before)
    {
        EXPECT_TRUE(Eventually([&] { return MessagesShown() > before; }, 10));
        EXPECT_TRUE(Eventually([&] { return window_->State().messageBoxShown.load() == 0; }, 10));
    }

    std::atomic<int> starts_{0};
};

// What a refused request must leave as it was.
struct Snapshot {
    uint64_t entry0;
    const Bitmap* canvas;
    int pending;
    bool operator==(const Snapshot&) const = default;
};

TEST_F(PatternFlow, RefusalsChangeNothing)
{
    RegisterTestPattern(request::U(117));
    RegisterTestPattern(request::U(120));
    auto list = std::make_shared<PatternBandList>(2);
    requests_->RegisterPattern(request::U(125), [&](uintptr_t, intptr_t) {
        PatternPrintJob job;
        job.bandList = list;
        Printer().StartPattern({{{0, 0, 800, 1}}, 1, true}, std::move(job));
    });
    const auto snap = [&] {
        return Snapshot{window_->GetPatternPassStep(0).Pack(), window_->Canvas().m_bitmap.get(),
                        window_->RipQueue().GetPendingCount()};
    };
    struct Case {
        const char* state;
        std::function<void()> enter, leave;
        bool message;  // refused with a message (in use), else silently (the pattern check)
    };
    const std::vector<Case> cases{
        {"prepared", [&] { ASSERT_EQ(Request(request::U(117)), 0); Printer().Join(); Drain(); }, [] {}, false},
        {"rows queued", [&] { window_->SetPatternPending(false); }, [&] { Drain(); }, true},
        {"feeding", [&] { window_->SetPatternPending(false); ASSERT_EQ(Request(request::U(125)), 0); },
         [&] { list->Abandon(); Printer().Join(); }, false},
        {"printing", [&] { window_->State().printJobRunning = 1; }, [&] { window_->State().printJobRunning = 0; }, false},
        {"ordinary job", [&] { window_->SetPatternPending(false); window_->State().printJobRunning = 1; },
         [&] { window_->State().printJobRunning = 0; }, true},
        {"cleaning", [&] { window_->State().cleaningRunning = 1; }, [&] { window_->State().cleaningRunning = 0; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        c.enter();
        if (std::string(c.state) == "rows queued") {
            // The last pattern's rows are still waiting for their job.
            window_->RipQueue().SetHeader(window_->RipQueue().GetHeader());
            std::vector<char> line(8, 0);
            window_->RipQueue().Push(line.data(), 8);
        }
        const Snapshot before = snap();
        const int startsBefore = starts_.load();
        const size_t shownBefore = MessagesShown();
        EXPECT_EQ(Request(request::U(120)), 1);
        EXPECT_EQ(starts_.load(), startsBefore) << "nothing drawn";
        EXPECT_TRUE(snap() == before);
        if (c.message) {
            ExpectMessageAfter(shownBefore);
        }
        c.leave();
    }
}

TEST_F(PatternFlow, CheckFreeRequestsStartWhilePendingButNotWhileInUse)
{
    RegisterTestPattern(request::U(117));
    for (uint32_t message : {request::kLineTestRightToLeft1D, request::kLineTestLeftToRight1D, request::kVerticalTest})
        RegisterTestPattern(message);
    for (uint32_t message : {request::kLineTestRightToLeft1D, request::kLineTestLeftToRight1D, request::kVerticalTest}) {
        SCOPED_TRACE(message);
        window_->SetPatternPending(true);  // a pattern prepared, nothing in use
        EXPECT_EQ(Request(request::U(117)), 1);
        const int before = starts_.load();
        EXPECT_EQ(Request(message), 0);
        EXPECT_EQ(starts_.load(), before + 1);
        Printer().Join();

        // Its rows are queued: refused with a message.
        size_t shown = MessagesShown();
        EXPECT_EQ(Request(message), 1);
        ExpectMessageAfter(shown);
        Drain();

        shown = MessagesShown();
        window_->State().printJobRunning = 1;
        EXPECT_EQ(Request(message), 1);
        ExpectMessageAfter(shown);
        window_->State().printJobRunning = 0;
        EXPECT_EQ(starts_.load(), before + 1);
    }

    // A pattern thread waits for its bands (feeding): refused with a message.
    auto list = std::make_shared<PatternBandList>(1);
    requests_->RegisterPattern(request::U(181), [&](uintptr_t, intptr_t) {
        PatternPrintJob job;
        job.bandList = list;
        Printer().StartPattern({{{0, 0, 800, 1}}, 1, true}, std::move(job));
    });
    window_->SetPatternPending(false);
    ASSERT_EQ(Request(request::U(181)), 0);
    const size_t shown = MessagesShown();
    const int before = starts_.load();
    EXPECT_EQ(Request(request::kVerticalTest), 1);
    ExpectMessageAfter(shown);
    EXPECT_EQ(starts_.load(), before);
    list->Abandon();
    Printer().Join();
}

TEST_F(PatternFlow, JobEndClearsPendingAndStopsFeeding)
{
    RegisterTestPattern(request::U(117));
    ASSERT_EQ(Request(request::U(117)), 0);
    Printer().Join();
    Drain();
    EXPECT_TRUE(window_->IsPatternPending());
    EXPECT_EQ(Request(request::U(117)), 1);

    // A band list fed 1000 times: it fills the queue up to the back-off mark; the job's end
    // stops it within one row.
    const int height = 100;
    requests_->RegisterPattern(request::U(178), [&](uintptr_t, intptr_t) {
        PatternPrintJob job;
        for (int j = 0; j < 2; ++j) job.bands.push_back(std::make_unique<Bitmap>(8, height, kWhite));
        job.bandRepeat = 1000;
        Printer().StartPattern({{{0, 0, 700, 1}}, 1, true}, std::move(job));
    });
    window_->SetPatternPending(false);
    ASSERT_EQ(Request(request::U(178)), 0);
    ASSERT_TRUE(Eventually([&] { return window_->RipQueue().IsNearlyFull(); }));
    EXPECT_EQ(window_->RipQueue().GetHeader().height, uint32_t(height * 2 * 1000));

    window_->State().cancelRequest = 1;
    window_->StartPrintJobThread();  // the queue of jobs is empty: the run ends at once
    ASSERT_TRUE(Eventually([&] { return window_->PrintThreadStartCount() == 1 && !Printer().IsRunning(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_LE(window_->RipQueue().GetPendingCount(), 4) << "at most the row under way when the job ended";
    EXPECT_FALSE(window_->IsPatternPending());
    EXPECT_EQ(g_stopPatternFeed.load(), 0) << "the thread clears the stop flag at its end";
    Drain();
    EXPECT_EQ(Request(request::U(117)), 0) << "the next pattern is accepted";
}

TEST_F(PatternFlow, SingleBitmapBecomesOneCalibrationJob)
{
    RegisterTestPattern(request::U(117), 37, 3);
    window_->SetWindowSeams({});
    CQuenlo::WindowSeams seams;
    std::atomic<int> jobThreads{0};
    seams.printJobThread = [&](CQuenlo&) { ++jobThreads; };
    for (bool english : {true, false}) {
        SCOPED_TRACE(english);
        g_englishMode = english;
        window_->SetWindowSeams(seams);
        ASSERT_EQ(Request(request::U(117)), 0);
        EXPECT_EQ(window_->Canvas().m_bitmap, nullptr) << "the thread owns the drawing";
        Printer().Join();
        EXPECT_EQ(window_->RipQueue().GetPendingCount(), 37 * 4);
        EXPECT_EQ(window_->RipQueue().GetHeader().height, 37u);
        EXPECT_EQ(window_->GetPatternPassStep(0).direction, 0x80000001u);
        EXPECT_EQ(window_->GetPatternPassStep(1).feed, 750);
        EXPECT_EQ(window_->GetCalibrationCopies(), 3);

        window_->Config().SetRipCacheJob(false);  // the start-up read clears it
        ASSERT_TRUE(ui_->Loop().Send([&] { window_->Dispatcher().TimerSecondHalf(); }));
        ASSERT_TRUE(Eventually([&] { return jobThreads.load() == (english ? 1 : 2); }));
        int count = 0;
        TaskInfo job;
        {
            std::lock_guard<CriticalSection> hold(window_->Jobs().Lock());
            count = window_->Jobs().GetCount();
            job = *window_->Jobs().GetTask(count - 1);
        }
        EXPECT_EQ(job.name, english ? "Calibration" : "校准图案");
        EXPECT_EQ(job.copies_x, 3);
        EXPECT_EQ(job.header.height, 37u);
        EXPECT_EQ(window_->GetCalibrationCopies(), 1);
        Drain();
        window_->Config().SetRipCacheJob(false);
        window_->SetPatternPending(false);
    }
}

TEST_F(PatternFlow, BandListWaitsForLateBands)
{
    const int heads = window_->GetPatternHeadCount();
    const size_t count = size_t(2 * heads);
    const int height = 20;
    auto list = std::make_shared<PatternBandList>(count);
    requests_->RegisterPattern(request::U(181), [&](uintptr_t, intptr_t) {
        PatternPrintJob job;
        job.bandList = list;
        Printer().StartPattern({{{1, 0, 800, 0}}, 3, true}, std::move(job));
    });
    ASSERT_EQ(Request(request::U(181)), 0);
    std::thread worker([&] {
        for (size_t j = 0; j < count; ++j) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            auto band = std::make_unique<Bitmap>(8, height, kWhite);
            band->SetPixel(7, height - 1, 0xFFFFFF00u);  // the first row of each band
            EXPECT_TRUE(list->Put(j, std::move(band)));
        }
    });
    worker.join();
    Printer().Join();
    EXPECT_EQ(window_->RipQueue().GetHeader().height, uint32_t(height) * uint32_t(count));
    ASSERT_EQ(window_->RipQueue().GetPendingCount(), height * int(count) * 4);
    std::vector<uint8_t> line(8);
    for (int row = 0; row < height * int(count); ++row) {
        window_->RipQueue().PopInto(line.data(), 8);
        EXPECT_EQ(line[0] >> 6, row % height == 0 ? 3 : 0) << row;
        for (int p = 1; p < 4; ++p) window_->RipQueue().PopInto(line.data(), 8);
    }
    EXPECT_TRUE(list->IsAbandoned()) << "the list is given up once fed";
    EXPECT_FALSE(list->Put(0, std::make_unique<Bitmap>(8, height, kWhite)));
}

TEST_F(PatternFlow, BandListGivenUpWhenTheJobIsCancelled)
{
    auto list = std::make_shared<PatternBandList>(3);
    requests_->RegisterPattern(request::U(181), [&](uintptr_t, intptr_t) {
        PatternPrintJob job;
        job.bandList = list;
        Printer().StartPattern({{{1, 0, 800, 0}}, 1, true}, std::move(job));
    });
    ASSERT_EQ(Request(request::U(181)), 0);
    ASSERT_TRUE(list->Put(0, std::make_unique<Bitmap>(8, 5, kWhite)));
    ASSERT_TRUE(Eventually([&] { return window_->RipQueue().GetPendingCount() == 20; }));
    window_->State().cancelRequest = 1;
    Printer().Join();
    EXPECT_TRUE(list->IsAbandoned());
    EXPECT_FALSE(list->Put(1, std::make_unique<Bitmap>(8, 5, kWhite))) << "a late band is dropped";
    EXPECT_EQ(window_->RipQueue().GetPendingCount(), 20);
    window_->State().cancelRequest = 0;
}

TEST_F(PatternFlow, WindowPatternStartsRunTheirDrawingInsideTheGate)
{
    patterns_->SetNozzleCheckDrawing(nullptr);  // the program's own drawing off
    window_->StartNozzleCheckPrint();  // no drawing yet: only logged
    EXPECT_FALSE(window_->IsPatternPending());
    int drawn = 0;
    patterns_->SetNozzleCheckDrawing([&] {
        ++drawn;
        window_->Canvas().m_bitmap = std::make_unique<Bitmap>(8, 4, kWhite);
        Printer().StartPattern({{{0, 0, 3200, 0x80000001u}}, 1, false}, PatternPrintJob());
    });
    patterns_->SetStepExactSeriesDrawing([&] { ++drawn; });
    ASSERT_TRUE(ui_->Loop().Send([&] { window_->StartNozzleCheckPrint(); }));
    patterns_->Gate().WaitDrawn();
    EXPECT_EQ(drawn, 1);
    EXPECT_TRUE(window_->IsPatternPending());
    Printer().Join();
    EXPECT_EQ(window_->RipQueue().GetPendingCount(), 16);
    ASSERT_TRUE(ui_->Loop().Send([&] { window_->StartStepExactSeriesPrint(); }));
    patterns_->Gate().WaitDrawn();
    EXPECT_EQ(drawn, 1) << "a pattern is pending";
    Drain();
}

// The settings request draws the job label on the canvas (its bitmap is replaced) while the thread
// is still feeding this pattern's rows: the rows come out whole (run under ASan).
TEST_F(PatternFlow, SettingsRequestWhileFeedingLeavesTheRowsIntact)
{
    const int height = 24000;  // 96000 lines: the thread must wait for the reader
    requests_->RegisterPattern(request::U(117), [&](uintptr_t, intptr_t) {
        window_->Canvas().m_bitmap = std::make_unique<Bitmap>(8, height, kWhite);
        Bitmap& b = *window_->Canvas().m_bitmap;
        for (int y = 0; y < height; ++y) b.SetPixel(y % 8, y, 0xFF000000u);
        Printer().StartPattern({{{0, 0, 800, 1}}, 1, false}, PatternPrintJob());
    });
    std::mutex lock;
    std::condition_variable wake;
    bool waiting = false, go = false;
    PatternFeedControl control;
    control.sleep = [&](int) {
        std::unique_lock<std::mutex> hold(lock);
        waiting = true;
        wake.notify_all();
        wake.wait(hold, [&] { return go; });
    };
    Printer().SetFeedControl(control);
    requests_->SetReapplyPrintSettings([] {});
    ASSERT_EQ(Request(request::U(117)), 0);
    {
        std::unique_lock<std::mutex> hold(lock);
        ASSERT_TRUE(wake.wait_for(hold, std::chrono::seconds(60), [&] { return waiting; }));
    }
    EXPECT_EQ(Request(request::kApplySettings), 0);
    {
        std::lock_guard<std::mutex> hold(lock);
        go = true;
    }
    wake.notify_all();
    std::vector<uint8_t> line(8);
    for (int row = 0; row < height; ++row) {
        ASSERT_TRUE(window_->RipQueue().PopInto(line.data(), 8));  // yellow, magenta, cyan empty
        for (int p = 1; p < 3; ++p) window_->RipQueue().PopInto(line.data(), 8);
        ASSERT_TRUE(window_->RipQueue().PopInto(line.data(), 8));
        const int x = 7 - (height - 1 - row) % 8;  // mirrored
        ASSERT_EQ(line[size_t(x / 4)] >> (6 - 2 * (x % 4)) & 3, 3) << row;
    }
    Printer().Join();
    requests_->WaitReapplyIdle();
}

}  // namespace
}  // namespace quenlotest
