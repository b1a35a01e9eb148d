// The main window's upgrade opener: one at a time, holding the window-open flag, handing the
// dialog the window's boards and values.
#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "platform/ui/DialogComboBox.h"
#include "platform/ui/DialogInput.h"
#include "tests/mainwindow/QuenloFixture.h"
#include "updater/BoardUpgradeOpener.h"

namespace quenlotest {
namespace {

class UpgradeWindowThread : public QuenloTest {
protected:
    void Open()
    {
        // The board count is written before the window is made, and the links must be up before a
        // test opens the upgrade.
        WriteExeFile("board.txt", "2");
        StartBoards(2);
        window_ = MakeWindow();
        window_->StartWindowThreads();
        ASSERT_TRUE(WaitForLinks(*window_));
    }
};

TEST_F(UpgradeWindowThread, OneOpenerHoldsTheFlagAndHandsOverTheWindowsValues)
{
    Open();
    // Holds the first opener inside its callback, so the window-open flag stays set while the test
    // looks at it.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<CQuenlo::BoardUpgradeHandOver> seen;
    ASSERT_TRUE(window_->BoardUpgradeWindowThread([&](const CQuenlo::BoardUpgradeHandOver& handOver) {
        seen.set_value(handOver);
        released.wait();
    }));
    // Blocks until the opener is really running, so the flag check below does not race with the
    // start of its thread.
    const CQuenlo::BoardUpgradeHandOver handOver = seen.get_future().get();
    EXPECT_TRUE(window_->IsBoardUpgradeWindowOpen());
    int second = 0;
    // Refused while the first is held; the count is checked only after the first has ended, so a
    // late run would show too.
    EXPECT_FALSE(window_->BoardUpgradeWindowThread([&](const CQuenlo::BoardUpgradeHandOver&) { ++second; }));

    EXPECT_EQ(handOver.boards, window_->Links().Boards());
    EXPECT_EQ(handOver.logLock, window_->Links().LogLock());
    EXPECT_EQ(handOver.headBoardVersion, window_->Store().WaitHeadBoardVersion());
    EXPECT_EQ(std::to_string(handOver.userId), window_->Store().GetUserIdTextA());
    EXPECT_FALSE(handOver.isPrinting());
    // The copied hand-over reads the printing state live and not as a snapshot: the same object
    // answers false at 0 and true at 1.
    window_->State().printJobRunning = 1;
    EXPECT_TRUE(handOver.isPrinting());
    window_->State().printJobRunning = 0;

    release.set_value();
    ASSERT_TRUE(Eventually([&] { return !window_->IsBoardUpgradeWindowOpen(); }));
    EXPECT_EQ(second, 0);
    std::atomic<int> third{0};
    // Accepted again because the flag has dropped. The counter is atomic since the opener runs on
    // another thread, and the wait below also covers the flag, so that the opening is over before
    // the test ends.
    EXPECT_TRUE(window_->BoardUpgradeWindowThread([&](const CQuenlo::BoardUpgradeHandOver&) { ++third; }));
    ASSERT_TRUE(Eventually([&] { return third == 1 && !window_->IsBoardUpgradeWindowOpen(); }));
}

TEST_F(UpgradeWindowThread, TheDialogRunsModallyOnTheUiThreadUntilClosed)
{
    Open();
    // Set through the opener's last callback from another thread, hence atomic; it is non-null
    // while the dialog is up.
    std::atomic<CBoardUpgradeDlg*> dialog{nullptr};
    ASSERT_TRUE(window_->BoardUpgradeWindowThread(
        MakeBoardUpgradeOpener(ui_->Loop(), prompts_.get(), {}, {}, [&](CBoardUpgradeDlg* d) { dialog = d; })));
    ASSERT_TRUE(Eventually([&] { return dialog.load() != nullptr; }));
    int items = 0;
    bool comboShown = false;
    // Controls are read on the UI thread that owns them. Two boards must give two entries and a
    // visible board list.
    ui_->Loop().Send([&] {
        auto* combo = dialog.load()->GetDlgItemAs<platform::ui::ComboBoxControl>(CBoardUpgradeDlg::IDC_BOARD_COMBO);
        items = combo->GetCount();
        comboShown = combo->IsWindowVisible();
    });
    EXPECT_EQ(items, 2);
    EXPECT_TRUE(comboShown);
    EXPECT_TRUE(window_->IsBoardUpgradeWindowOpen());
    ui_->Loop().Send([&] { platform::ui::DialogInput(*dialog.load()).PressEscape(); });
    ASSERT_TRUE(Eventually([&] { return !window_->IsBoardUpgradeWindowOpen(); }));
    // The callback must have been given null by the time the flag drops, so no pointer to a closed
    // dialog remains.
    EXPECT_EQ(dialog.load(), nullptr);
}

}  // namespace
}  // namespace quenlotest
