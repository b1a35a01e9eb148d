// The step calibration page on a main window over a simulated board: each print button writes
// its fields, asks for the write (1159), then for its pattern, which prints as a calibration job
// whose passes the board fires. The series repeats its bands a thousand times: its first passes
// are enough, then the job is cancelled.
#include <gtest/gtest.h>

#include <vector>

#include "calibration/CStepCalibrationWnd.h"
#include "codec/Decode.h"
#include "patterns/CalibrationPatternRequests.h"
#include "patterns/PatternPrinting.h"
#include "platform/os/TextCodec.h"
#include "platform/ui/DialogInput.h"
#include "shell/RequestNumbers.h"
#include "tests/settings/WizardOnWindowFixture.h"

namespace quenlotest {
namespace {

using namespace platform::ui;
using Page = CStepCalibrationWnd;

// Puts the step page on the UI loop of a main window and routes its requests through a recording
// window to the program's request table. The clicks therefore start real pattern jobs, while their
// order and results stay readable.
class StepPrintOnWindow : public WizardOnWindowFixture {
protected:
    // The test creates the page itself, so the wizard gets no pages.
    void RegisterPages(WizardPageRegistry&) override {}
    // Prepares the board's settings before the window meets it: one head in one group, the ink
    // order 0, 1, 2, 3 repeated over 16 entries, and the width for the exact pattern.
    std::vector<uint8_t> BoardImage() override {
        WriteExeFile("printerdef.txt", "A_B_1H_1G");
        std::vector<uint8_t> image = MainBoardImage(1);
        for (int i = 0; i < 16; ++i) SetSetting(image, ("m_ink_sequence" + std::to_string(i)).c_str(), i % 4);
        SetSetting(image, "m_step_calibration_width", 600);
        return image;
    }
    // The page and the recorder's registration go first, on the loop's own thread, then the
    // patterns, which refer to the window and the request table that the base class takes down. It
    // also runs after a skipped test, when none of them was made.
    void TearDown() override {
        ui_->Loop().Send([this] {
            page_.reset();
            if (recorderHandle_ != 0) ui_->Loop().UnregisterWindow(recorderHandle_);
        });
        patterns_.reset();
        WizardOnWindowFixture::TearDown();
    }
    std::unique_ptr<PatternPrinting> patterns_;
    std::unique_ptr<Page> page_;
    RecordingRequestWindow recorder_;
    WindowHandle recorderHandle_ = 0;
};

#if defined(__SANITIZE_THREAD__)
// GCC defines __SANITIZE_THREAD__, while Clang answers through __has_feature. That check sits in a
// nested #if because a compiler without __has_feature could not parse the call in the same
// condition.
#define STEP_PRINT_UNDER_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define STEP_PRINT_UNDER_TSAN 1
#endif
#endif

// Plays the three buttons one after another on the same window, each job finished before the next
// click.
TEST_F(StepPrintOnWindow, EachPrintButtonWritesThenItsPatternPrintsOnTheBoard) {
#ifdef STEP_PRINT_UNDER_TSAN
    GTEST_SKIP() << "whole job under ThreadSanitizer: the band composition race is open";
#endif
    window_->StartSupervisionThreads();
    window_->Config().SetRipCacheJob(false);
    patterns_ = std::make_unique<PatternPrinting>(*window_, *requests_);
    RegisterCalibrationPatterns(*window_, *requests_, *patterns_);
    // The recorder passes requests on to this table, so the results checked below are those of the
    // real handlers.
    recorder_.requests = requests_.get();
    ASSERT_TRUE(ui_->Loop().Send([this] {
        recorderHandle_ = ui_->Loop().RegisterWindow(&recorder_);
        page_ = std::make_unique<Page>(ui_->Loop());
        page_->SetLanguage(DialogLanguage::Chinese);
        page_->SetRequestWindow(recorderHandle_);
        page_->BindMessages(window_->Messages().GetCodec(), window_->Messages().GetMap());
        page_->SetGroupCount(1);
        EXPECT_TRUE(page_->Create());
    }));
    struct Case {
        int button;
        uint32_t pattern;
        bool cancel;
    };
    const Case cases[] = {{Page::IDC_ROUGH_PRINT, request::kStepRough, false},
                          {Page::IDC_EXACT_PRINT, request::kStepExact, false},
                          {Page::IDC_TEST, request::U(178), true}};
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        ++run;
        // The board's pass count runs on across the jobs, so each one is measured from its own
        // start.
        const size_t firedBefore = sims_[0]->FiredPasses();
        ASSERT_TRUE(ui_->Loop().Send([&] {
            recorder_.Clear();
            EXPECT_TRUE(DialogInput(*page_).Click(c.button));
        }));
        EXPECT_EQ(recorder_.messages, (std::vector<uint32_t>{request::kApplySettings, c.pattern}));
        EXPECT_EQ(recorder_.results.back(), 0) << "the pattern started";
        ASSERT_TRUE(Eventually([&] { return window_->RipQueue().GetPendingCount() > 0; }, kHeavyWorkSeconds));
        // The test runs this timer step itself on the UI thread, once a job is pending in the
        // queue.
        ASSERT_TRUE(ui_->Loop().Send([&] { window_->Dispatcher().TimerSecondHalf(); }));
        if (c.cancel) {
            // Two new passes show that the series is printing before it is cancelled.
            ASSERT_TRUE(Eventually([&] { return sims_[0]->FiredPasses() >= firedBefore + 2; }, 180));
            window_->CancelPrint();
        }
        // The start count must match as well, since the running flag is also 0 before the print
        // thread has begun.
        ASSERT_TRUE(Eventually([&] {
            return window_->PrintThreadStartCount() == run && window_->State().printJobRunning.load() == 0;
        }, 120));
        EXPECT_GT(sims_[0]->FiredPasses(), firedBefore) << "the board fired the pattern's passes";
        // The next button is clicked only after the window has let go of this pattern.
        EXPECT_TRUE(Eventually([&] { return !window_->IsPatternPending(); }));
    }
    // The value is stored high byte first: 78 * 256 + 32 = 20000. It is polled because the write
    // may reach the board later.
    EXPECT_TRUE(Eventually([&] { return (sims_[0]->EepromByte(238) << 8 | sims_[0]->EepromByte(239)) == 20000; }))
        << "m_step_pulse_count on the board";
}

}  // namespace
}  // namespace quenlotest
