// Every calibration request of this window starts its pattern with the pass table of its kind:
// the direction word of entry 0 and the feeds, then the pattern's rows are queued.
#include <gtest/gtest.h>

#include "operations/settings/MachineGetters.h"
#include "shell/RequestNumbers.h"
#include "tests/patterns/PatternWindowFixture.h"

namespace quenlotest {
namespace {

class PatternStartTables : public PatternWindowTest {
protected:
    void SetUp() override
    {
        QuenloTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartWindow("", false));
        window_->Canvas().SetCaption("T");
    }
};

TEST_F(PatternStartTables, EachRequestFillsItsPassTable)
{
    SKIP_REQUEST_SWEEP_UNDER_SANITIZERS();
    CParamStore& store = window_->Store();
    ASSERT_EQ(window_->GetPatternHeadCount(), 4);
    ASSERT_EQ(store.GetGroupCount(), 1);
    const uint16_t twoPassBands = uint16_t((store.GetHeadsPerGroup() + 1) / 2 * unsigned(store.GetGroupCount()));
    using request::U;
    struct Case {
        const char* what;
        uint32_t message;
        uintptr_t wParam;
        intptr_t lParam;
        uint32_t direction;
        std::vector<uint16_t> feeds;
    };
    const Case cases[] = {
        {"hor calibration print, one group", U(129), 0, 0, 0, {750, 1600}},
        {"line test upper", U(136), 0, 1, 0x80000000u, {3150}},
        {"line test upper 2Pass", U(136), 0, 3, 0x80000000u, {uint16_t(twoPassBands * 800 + 50)}},
        {"line test lower", U(138), 0, 1, 0x80000001u, {3150}},
        {"1D test upper", U(208), 0, 0, 1, {3150}},
        {"1D test lower", U(209), 0, 0, 0, {3150}},
        {"nozzle check", request::kNozzleCheck, 0, 0, 0x80000001u, {3200}},
        {"nozzle discard test", U(144), 0, 0, 0x80000001u, {3200}},
        {"overlap R->L", U(118), 0, 0, 1, {800}},
        {"overlap L->R", U(161), 0, 0, 0, {800}},
        {"printer test", request::kPrinterTest, 1, 0, 1, {400}},
        {"bidirectional", U(120), 0, 0, 0x80000001u, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window_->SetPatternPassStep(1, {0, 0, 12345, 0});  // what a start does not set is cleared
        intptr_t result = -1;
        ASSERT_TRUE(ui_->Loop().Send([&] { result = requests_->Dispatch(c.message, c.wParam, c.lParam); }));
        patterns_->Gate().WaitDrawn();
        ASSERT_EQ(result, 0);
        patterns_->Printer().Join();
        EXPECT_TRUE(window_->IsPatternPending());
        EXPECT_EQ(window_->GetPatternPassStep(0).direction, c.direction);
        for (size_t k = 0; k < 2; ++k)
            EXPECT_EQ(window_->GetPatternPassStep(int(k)).feed, k < c.feeds.size() ? c.feeds[k] : 0) << k;
        EXPECT_GT(window_->RipQueue().GetPendingCount(), 0);
        EXPECT_EQ(window_->JobWindow().copyBidirOffsets.exchange(false), c.message == U(120));
        Discard();
        window_->SetPatternPending(false);
    }
}

TEST_F(PatternStartTables, LineTestLeavesTheResolutionAndCopiesOfAnEarlierPattern)
{
    window_->SetPatternXResolution(360);
    ASSERT_TRUE(ui_->Loop().Send([&] {
        window_->SetCalibrationCopies(3);
        EXPECT_EQ(requests_->Dispatch(request::U(136), 0, 1), 0);
    }));
    patterns_->Gate().WaitDrawn();
    patterns_->Printer().Join();
    EXPECT_EQ(window_->JobWindow().patternXDpi.load(), 360);
    EXPECT_EQ(window_->GetCalibrationCopies(), 3);
    Discard();
    window_->SetPatternPending(false);
}

TEST_F(PatternStartTables, StepPatterns)
{
    SKIP_REQUEST_SWEEP_UNDER_SANITIZERS();
    using request::U;
    const int pass = GetPassHeight(window_->Store(), -1);
    // Rough: the fixed feed with the kept step factor, then the pulse count goes to the boards.
    ASSERT_TRUE(ui_->Loop().Send([&] { EXPECT_EQ(requests_->Dispatch(U(122), 0, 0), 0); }));
    patterns_->Gate().WaitDrawn();
    patterns_->Printer().Join();
    EXPECT_EQ(window_->GetPatternPassStep(0).Pack(), (PatternPassStep{0, 1, 20000, 0x80000001u}).Pack());
    EXPECT_EQ(window_->GetPatternPassStep(1).feed, 0);
    EXPECT_TRUE(window_->JobWindow().stepPatternActive.exchange(false));
    EXPECT_EQ(window_->RipQueue().GetHeader().height, 1600u * 4u);
    Discard();
    window_->SetPatternPending(false);

    // Exact: one feed of the pass height less 100.
    ASSERT_TRUE(ui_->Loop().Send([&] { EXPECT_EQ(requests_->Dispatch(U(123), 0, 0), 0); }));
    patterns_->Gate().WaitDrawn();
    patterns_->Printer().Join();
    EXPECT_EQ(window_->GetPatternPassStep(0).Pack(), (PatternPassStep{0, 0, uint16_t(pass - 100), 0x80000001u}).Pack());
    EXPECT_EQ(window_->RipQueue().GetHeader().height, 800u * 8u);
    Discard();
    window_->SetPatternPending(false);

    // The series through the window's entry point: every pass, past the table's end too. Its
    // 1000 repeats are cut once the first rows are queued.
    PatternFeedControl control;
    control.stop = [&] { return window_->RipQueue().GetPendingCount() >= 4 * 800; };
    patterns_->Printer().SetFeedControl(control);
    window_->StartStepExactSeriesPrint();
    patterns_->Gate().WaitDrawn();
    EXPECT_TRUE(window_->IsPatternPending());
    for (int k : {0, 1, 999, 1500}) EXPECT_EQ(window_->GetPatternPassStep(k).feed, pass - 100) << k;
    EXPECT_EQ(window_->GetPatternPassStep(0).direction, 0x80000001u);
    patterns_->Printer().Join();
    EXPECT_EQ(window_->RipQueue().GetHeader().height, 800u * 8u * 1000u);
    patterns_->Printer().SetFeedControl({});
    Discard();
    window_->SetPatternPending(false);

    // While a job prints the step requests change nothing, not even the pending flag.
    window_->State().printJobRunning = 1;
    window_->SetPatternPassStep(0, {0, 0, 7, 0});
    for (uint32_t message : {U(122), U(123), U(178)}) {
        intptr_t result = -1;
        ASSERT_TRUE(ui_->Loop().Send([&] { result = requests_->Dispatch(message, 0, 0); }));
        patterns_->Gate().WaitDrawn();
        EXPECT_EQ(result, 1) << message;
        EXPECT_FALSE(window_->IsPatternPending()) << message;
        EXPECT_EQ(window_->GetPatternPassStep(0).feed, 7) << message;
    }
    window_->State().printJobRunning = 0;
}

TEST_F(PatternStartTables, NozzleCheckFromTheWindowEntryPoint)
{
    // The toolbar and the panel item reach the window's PrintNozzleCheck.
    ASSERT_TRUE(ui_->Loop().Send([&] { window_->PrintNozzleCheck(); }));
    patterns_->Gate().WaitDrawn();
    patterns_->Printer().Join();
    EXPECT_TRUE(window_->IsPatternPending());
    EXPECT_EQ(window_->GetPatternPassStep(0).feed, 3200);
    EXPECT_EQ(window_->RipQueue().GetHeader().height, 3200u);
    EXPECT_TRUE(window_->Store().IsTestPrintMode());
    Discard();
    // A second one while the first is pending is refused by the gate.
    const int before = window_->RipQueue().GetPendingCount();
    ASSERT_TRUE(ui_->Loop().Send([&] { window_->PrintNozzleCheck(); }));
    patterns_->Gate().WaitDrawn();
    EXPECT_EQ(window_->RipQueue().GetPendingCount(), before);
    window_->SetPatternPending(false);
}

} // namespace
} // namespace quenlotest
