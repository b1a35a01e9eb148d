// What a pattern start leaves for its job, seen on a simulated board (in process): the feeds of the
// pass table (in pulses when the keep-step-factor byte is set), the band kinds of the group
// calibration print as the direction of each pass, and the voltage-test mark.
#include <gtest/gtest.h>

#include <filesystem>

#include "boardlink/store/StepFactor.h"
#include "patterns/PatternPrinting.h"
#include "platform/os/TextCodec.h"
#include "shell/MainDialogRequests.h"
#include "shell/RequestNumbers.h"
#include "tests/patterns/PatternPrintRig.h"

namespace quenlotest {
namespace {

using platform::gfx::Bitmap;

class PatternJobFlags : public PatternPrintRig {
protected:
    void Start(const std::string& printerType) { ASSERT_NO_FATAL_FAILURE(StartRig(printerType)); }
    // A two-pass test pattern (one head) with the given pass table.
    void RegisterTestPattern(uint32_t message, std::vector<PatternPassStep> steps, bool voltageTest = false)
    {
        requests_->RegisterPattern(message, [this, steps, voltageTest](uintptr_t, intptr_t) {
            auto b = std::make_unique<Bitmap>(64, 1600, 0xFFFFFFFFu);
            b->FillRect(0, 0, 10, 1600, 0xFF000000u);
            window_->Canvas().m_bitmap = std::move(b);
            PatternStartPlan plan;
            plan.steps = steps;
            plan.voltageTest = voltageTest;
            patterns_->Printer().StartPattern(std::move(plan), PatternPrintJob());
        });
    }
    // Sends the request, starts the job once rows wait and waits for its end; returns the passes
    // the board fired for it. `afterStart` sees the window between the start and the job.
    std::vector<FiredPass> PrintJob(uint32_t message, uintptr_t wParam, const std::function<void()>& afterStart = {})
    {
        const size_t firedBefore = sims_[0]->FiredPasses();
        const int jobsBefore = window_->PrintThreadStartCount();
        intptr_t result = -1;
        EXPECT_TRUE(ui_->Loop().Send([&] { result = requests_->Dispatch(message, wParam, 0); }));
        patterns_->Gate().WaitDrawn();
        EXPECT_EQ(result, 0);
        // A voltage test converts its 54 MB file before the first row is queued: under a sanitizer
        // on a loaded machine that can take longer than half a minute.
        EXPECT_TRUE(Eventually([&] { return window_->RipQueue().GetPendingCount() > 0; }, 120)) << Shown();
        if (afterStart) afterStart();
        EXPECT_TRUE(ui_->Loop().Send([&] { window_->Dispatcher().TimerSecondHalf(); }));
        EXPECT_TRUE(Eventually([&] {
            return window_->PrintThreadStartCount() == jobsBefore + 1 && window_->State().printJobRunning.load() == 0;
        }, 120)) << Shown();
        const BandBufferState board = sims_[0]->PrintData();
        return std::vector<FiredPass>(board.media.fired.begin() + long(std::min(firedBefore, board.media.fired.size())),
                                      board.media.fired.end());
    }
    // The pulses a pass-table feed of `rows` nozzle rows gives when the step factor is looked up.
    double FeedPulses(int rows)
    {
        if (rows == 0) return 0;
        StepFactorState state;
        const double factor = GetStepFactorForNozzles(window_->Store(), rows, state, [](int, const std::string&) {});
        return rows / 600.0 * 25.4 / factor;
    }
};

TEST_F(PatternJobFlags, KeepStepFactorFeedsThePulsesOfTheEntry)
{
    Start("A_B_1H_1G");
    struct Case {
        uint8_t keep;
        uint16_t feed;
    };
    for (const Case& c : {Case{1, 800}, Case{0, 800}, Case{1, 20000}}) {
        SCOPED_TRACE(int(c.keep) * 100000 + c.feed);
        RegisterTestPattern(request::U(117), {{0, c.keep, c.feed, 0x80000001u}, {0, 0, 800, 0}});
        const std::vector<FiredPass> fired = PrintJob(request::U(117), 0);
        ASSERT_EQ(fired.size(), 2u);
        const double expected = c.keep ? c.feed : FeedPulses(c.feed);
        EXPECT_NEAR(fired[0].ystep, expected, 1.0);
        if (!c.keep) {
            EXPECT_GT(fired[0].ystep, 10.0 * c.feed) << "rows turned into pulses";
        }
    }
}

// The left-to-right group print (1182) hands the band kinds to its job: reference bands print
// in direction 1, head bands in direction 0. The right-to-left one (1181) keeps direction 1.
TEST_F(PatternJobFlags, GroupCalibrationPrintsItsBandsWithTheirKindsAndFeeds)
{
    SKIP_WIDE_PASS_PRINT_UNDER_SANITIZERS();
    Start("A_B_2H_2G");
    ASSERT_EQ(window_->GetPatternHeadCount(), 2);
    struct Case {
        uint32_t message;
        std::vector<int> directions;
    };
    const std::vector<int> feeds{0, 800, 800, 800};
    for (const Case& c : {Case{request::U(158), {1, 0, 1, 0}}, Case{request::U(157), {1, 1, 1, 1}}}) {
        SCOPED_TRACE(c.message);
        const std::vector<FiredPass> fired = PrintJob(c.message, 2, [&] {
            EXPECT_EQ(window_->GetCalibrationCopies(), 3);
        });
        ASSERT_EQ(fired.size(), feeds.size()) << Shown();
        for (size_t k = 0; k < fired.size(); ++k) {
            EXPECT_EQ(fired[k].direction, c.directions[k]) << "pass " << k;
            // The last pass of a job feeds nothing.
            const double feed = k + 1 < fired.size() ? FeedPulses(feeds[k]) : 0.0;
            EXPECT_NEAR(fired[k].ystep, feed, 1.0) << "pass " << k;
            EXPECT_FALSE(fired[k].frames.empty()) << "pass " << k;
        }
        EXPECT_FALSE(window_->IsPatternPending());
        EXPECT_EQ(window_->GetPatternPassStep(0).Pack(), 0u);
    }
}

// A voltage test loads the print settings of ordinary jobs; any other pattern those of
// calibration prints. The mark lasts until the job's end.
TEST_F(PatternJobFlags, VoltageTestMarkLoadsTheOrdinaryPrintSettings)
{
#if defined(__SANITIZE_THREAD__)
    // Each voltage test converts a 54 MB file and prints it: under ThreadSanitizer, three suites to
    // a core, the conversion took over half a minute and the board in the same process went
    // unheard for the 5 s a send may wait, so the job ended on a lost link. The ASan+UBSan run
    // prints it.
    GTEST_SKIP() << "voltage test print: too heavy under ThreadSanitizer";
#endif
    Start("A_B_1H_1G");
    for (const char* name : {"voltage1.bin", "voltage2.bin"}) {
        WriteExeFile(name, "");
        std::filesystem::resize_file(Exe(name), uintmax_t(25600) * 2112);  // sparse: all rows blank
    }
    RegisterTestPattern(request::U(117), {{0, 0, 800, 0x80000001u}, {0, 0, 800, 0}});
    struct Case {
        uint32_t message;
        bool voltage;
    };
    for (const Case& c : {Case{request::U(159), true}, Case{request::U(117), false}, Case{request::U(159), true}}) {
        SCOPED_TRACE(c.message);
        const std::vector<FiredPass> fired = PrintJob(c.message, 0, [&] {
            EXPECT_EQ(window_->JobWindow().voltageTest.load(), c.voltage);
        });
        EXPECT_GE(fired.size(), 1u) << Shown();
        EXPECT_EQ(window_->Store().IsCalibrationPrint(), !c.voltage);
        EXPECT_FALSE(window_->JobWindow().voltageTest.load()) << "cleared at the job's end";
    }
}

}  // namespace
}  // namespace quenlotest
