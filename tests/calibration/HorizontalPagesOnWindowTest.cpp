// The horizontal and colour calibration pages in the calibration wizard of a main window over a
// simulated board, reached through the main dialog's request table as the program wires it: their
// Print buttons write the settings and start their patterns, which print as calibration jobs.
#include <gtest/gtest.h>

#include "calibration/CHorizontalCalibrationWnd.h"
#include "calibration/CHorizontalCalibrationWnd2.h"
#include "calibration/CalibrationWizardHost.h"
#include "calibration/HorizontalCalibrationPages.h"
#include "patterns/PatternPrinting.h"
#include "platform/os/TextCodec.h"
#include "platform/ui/DialogInput.h"
#include "shell/MainDialogRequests.h"
#include "tests/settings/WizardOnWindowFixture.h"

namespace quenlotest {
namespace {

using namespace platform::ui;

class HorizontalPagesOnWindow : public QuenloTest {
protected:
    void SetUp() override {
        QuenloTest::SetUp();
        WriteExeFile("board.txt", "1");
        WriteExeFile("printerdef.txt", "A_B_1H_1G");
        std::vector<uint8_t> image = MainBoardImage(1);
        for (int i = 0; i < 16; ++i) SetSetting(image, ("m_ink_sequence" + std::to_string(i)).c_str(), i % 4);
        SetSetting(image, "m_hor_calibration_number", 20);
        StartBoards(1, image);
        window_ = MakeWindow();
        window_->StartWindowThreads();
        window_->StartSupervisionThreads();
        ASSERT_TRUE(WaitForLinks(*window_));
        window_->Config().SetRipCacheJob(false);
        base_.BindMessages(window_->Messages().GetCodec(), window_->Messages().GetMap());
        MainDialogRequests::DialogSide side;
        side.ownBase = &base_;
        requests_ = std::make_unique<MainDialogRequests>(*window_, side);
        requests_->SetReapplyPrintSettings([] {});
        patterns_ = std::make_unique<PatternPrinting>(*window_, *requests_);
        target_.requests = requests_.get();
        RegisterCalibrationPages(registry_);
        RegisterHorizontalCalibrationPages(registry_);
        ASSERT_TRUE(ui_->Loop().Send([this] {
            handle_ = ui_->Loop().RegisterWindow(&target_);
            host_ = std::make_unique<CalibrationWizardHost>(
                CalibrationWizardHost::FromWindow(*window_, ui_->Loop(), handle_), registry_);
            host_->RegisterRequests(*requests_);
            host_->ShowCalibrationWnd();
        }));
    }
    void TearDown() override {
        ui_->Loop().Send([this] {
            host_.reset();
            ui_->Loop().UnregisterWindow(handle_);
        });
        patterns_.reset();
        requests_.reset();
        QuenloTest::TearDown();
    }
    // Clicks on the UI thread: the wizard's page button, then the page's button.
    template <class Page>
    void PrintFrom(int page, int button) {
        ASSERT_TRUE(ui_->Loop().Send([&] {
            CCalibrationMfcWnd& wizard = *host_->Wizard();
            ASSERT_TRUE(DialogInput(wizard).Click(CCalibrationMfcWnd::kPageButtons[size_t(page)]));
            auto* made = dynamic_cast<Page*>(wizard.GetPage(page));
            ASSERT_NE(made, nullptr);
            ASSERT_TRUE(DialogInput(*made).Click(button));
        }));
    }
    // The pattern the click started runs as a job to its end on the board.
    void ExpectPrinted(int jobs) {
        const size_t fired = sims_[0]->PrintData().media.fired.size();
        ASSERT_TRUE(Eventually([&] { return window_->RipQueue().GetPendingCount() > 0; }));
        ASSERT_TRUE(ui_->Loop().Send([&] { window_->Dispatcher().TimerSecondHalf(); }));
        ASSERT_TRUE(Eventually([&] {
            return window_->PrintThreadStartCount() == jobs && window_->State().printJobRunning.load() == 0;
        }, 120));
        EXPECT_GT(sims_[0]->PrintData().media.fired.size(), fired);
        EXPECT_FALSE(window_->IsPatternPending());
    }

    CMessageInfoBase base_;
    std::unique_ptr<MainDialogRequests> requests_;
    std::unique_ptr<PatternPrinting> patterns_;
    RequestWindow target_;
    WindowHandle handle_ = 0;
    CalibrationPageRegistry registry_;
    std::unique_ptr<CalibrationWizardHost> host_;
};

TEST_F(HorizontalPagesOnWindow, PrintButtonsOfBothPagesPrintTheirPatterns) {
    PrintFrom<CHorizontalCalibrationWnd>(kCalibrationHorizontalPage, CHorizontalCalibrationWnd::IDC_PRINT_RL);
    ExpectPrinted(1);
    PrintFrom<CHorizontalCalibrationWnd2>(kCalibrationColorPage, CHorizontalCalibrationWnd2::IDC_PRINT);
    ExpectPrinted(2);
}

}  // namespace
}  // namespace quenlotest
