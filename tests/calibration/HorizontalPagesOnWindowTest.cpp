// The horizontal and colour calibration pages in the calibration wizard of a main window over a
// simulated board, reached through the main dialog's request table as the program wires it: their
// Print buttons write the settings and start their patterns, which print as calibration jobs.
#include <gtest/gtest.h>

#include "calibration/CHorizontalCalibrationWnd.h"
#include "calibration/CHorizontalCalibrationWnd2.h"
#include "calibration/HorizontalCalibrationPages.h"
#include "tests/calibration/CalibrationWizardOnWindowFixture.h"

namespace quenlotest {
namespace {

using namespace platform::ui;

class HorizontalPagesOnWindow : public CalibrationWizardOnWindow {
protected:
    void RegisterPages(CalibrationPageRegistry& registry) override {
        RegisterCalibrationPages(registry);
        RegisterHorizontalCalibrationPages(registry);
    }
    void SetUp() override {
        CalibrationWizardOnWindow::SetUp();
        OpenWizard("A_B_1H_1G");
        if (HasFatalFailure()) return;
        std::vector<std::string> changes;
        window_->Store().SetParam("m_hor_calibration_number", 20, changes);
    }
    // Clicks on the UI thread: the wizard's page button, then the page's button.
    template <class Page>
    void PrintFrom(int page, int button) {
        Page* made = ShowPage<Page>(page);
        ASSERT_NE(made, nullptr);
        ASSERT_TRUE(ui_->Loop().Send([&] { ASSERT_TRUE(DialogInput(*made).Click(button)); }));
    }
    // The pattern the click started runs as a job to its end on the board.
    void ExpectPrinted(int jobs) {
        const size_t fired = sims_[0]->FiredPasses();
        ASSERT_TRUE(PatternJobEnds(jobs));
        EXPECT_GT(sims_[0]->FiredPasses(), fired);
        EXPECT_FALSE(window_->IsPatternPending());
    }
};

TEST_F(HorizontalPagesOnWindow, PrintButtonsOfBothPagesPrintTheirPatterns) {
    PrintFrom<CHorizontalCalibrationWnd>(kCalibrationHorizontalPage, CHorizontalCalibrationWnd::IDC_PRINT_RL);
    ExpectPrinted(1);
    PrintFrom<CHorizontalCalibrationWnd2>(kCalibrationColorPage, CHorizontalCalibrationWnd2::IDC_PRINT);
    ExpectPrinted(2);
}

}  // namespace
}  // namespace quenlotest
