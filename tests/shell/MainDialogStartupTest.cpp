// The windowed start-up of the main dialog: the wait for the links, the read's bar, the offline
// question, the menu bar and the title.
#include "MainDialogFake.h"

#include "platform/ui/DialogControls.h"

namespace main_dialog_test {
namespace {

using State = CQuenloMFCDlg::StartupState;

int Bar(CQuenloMFCDlg& d) { return d.GetDlgItemAs<ProgressControl>(CQuenloMFCDlg::kBarId)->GetPos(); }

TEST_F(MainDialogFixture, OfflineQuestionComesAfterOneSecondPerBoard)
{
    struct Case {
        int boards;
        uint64_t quietMs;  // no question yet
    };
    for (const Case c : {Case{1, 1000}, Case{9, 9000}}) {
        SCOPED_TRACE(c.boards);
        window.boards = c.boards;
        Open();
        const size_t shown = backend.Shown().size();
        Run(c.quietMs);
        EXPECT_EQ(backend.Shown().size(), shown);
        EXPECT_EQ(dialog->GetStartupState(), State::Connecting);
        const size_t before = backend.Shown().size();
        Run(30);
        ASSERT_EQ(backend.Shown().size(), before + 1);
        EXPECT_EQ(backend.Shown().back().box.text, u"Connect the board failure, whether in offline mode to open?");
        EXPECT_EQ(backend.Shown().back().box.caption, u"Warning");
        dialog.reset();
        exitCode.reset();
    }
}

// The dialog shows its connecting text with no main window behind it for as long as the caller
// takes to build one; the wait for the links counts from the build, which happens once.
TEST_F(MainDialogFixture, TheDialogShowsBeforeTheMainWindowIsBuiltAndTheLinkWaitCountsFromTheBuild)
{
    ShowDialog();
    Run(3000);
    EXPECT_EQ(builds, 0);
    EXPECT_TRUE(dialog->IsWindowVisible());
    EXPECT_EQ(dialog->GetStartupState(), State::Connecting);
    EXPECT_EQ(dialog->GetDlgItemText(CQuenloMFCDlg::kStatusTextId), u"The board in the connection is established.");
    EXPECT_TRUE(backend.Shown().empty()) << "a time-out before the main window was built";
    EXPECT_FALSE(exitCode.has_value());
    dialog->CreateMainWindow();
    dialog->CreateMainWindow();
    EXPECT_EQ(builds, 1);
    Run(1000);
    EXPECT_TRUE(backend.Shown().empty());
    Run(30);
    ASSERT_EQ(backend.Shown().size(), 1u);
    EXPECT_EQ(backend.Shown().back().box.text, u"Connect the board failure, whether in offline mode to open?");
}

TEST_F(MainDialogFixture, OfflineNoEndsWithCodeZeroWithoutTheCloseProcedure)
{
    backend.AnswerMessageBox(IDNO);
    Open();
    Run(1100);
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(dialog->GetStartupState(), State::Ended);
    EXPECT_EQ(window.parks, 0);
    EXPECT_EQ(window.decodes, 0);
    EXPECT_EQ(window.readStarts, 0);
    EXPECT_EQ(backend.Shown().size(), 1u);  // no close question
}

TEST_F(MainDialogFixture, OfflineYesShowsTheMainWindowWithoutARead)
{
    backend.AnswerMessageBox(IDYES);
    Open();
    EXPECT_FALSE(dialog->IsMenuBarShown());
    Run(1100);
    EXPECT_FALSE(exitCode.has_value());
    EXPECT_EQ(dialog->GetStartupState(), State::Offline);
    EXPECT_TRUE(window.shown);
    EXPECT_TRUE(window.ready);
    EXPECT_EQ(window.readStarts, 0);
    EXPECT_TRUE(dialog->IsMenuBarShown());
    EXPECT_TRUE(dialog->IsMaximized());
    EXPECT_TRUE(WaitTitle(u"SimPrinter"));
    window.open = true;  // a link that comes later starts no read
    Run(100);
    EXPECT_EQ(window.readStarts, 0);
}

// Offline, the printer-type text waits for a head board that never answers: the UI thread runs on
// meanwhile, and the title follows once the text is built.
TEST_F(MainDialogFixture, ATitleThatWaitsForTheBoardsNeverHoldsTheUiThread)
{
    window.holdText = true;
    backend.AnswerMessageBox(IDYES);
    Open();
    const auto start = std::chrono::steady_clock::now();
    Run(1100);
    ASSERT_EQ(dialog->GetStartupState(), State::Offline);
    Run(500);  // the progress and signal timers keep ticking
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_NE(dialog->GetWindowText(), u"SimPrinter");
    // Two more requests while the first text is built: one more build, with the newest text.
    window.SetTitle("Later");
    dialog->SendMessage(CQuenloMFCDlg::kWmPrinterType);
    dialog->SendMessage(CQuenloMFCDlg::kWmPrinterType);
    window.holdText = false;
    EXPECT_TRUE(WaitTitle(u"Later"));
    Run(100);
    EXPECT_LE(window.textBuilds.load(), 2);
}

TEST_F(MainDialogFixture, ReadBarFollowsThePercentageRoundedHalfUp)
{
    Open();
    window.open = true;
    Run(10);
    EXPECT_EQ(window.readStarts, 1);
    EXPECT_EQ(dialog->GetStartupState(), State::Reading);
    struct Case {
        double percentage;
        int bar;
    };
    for (const Case c : {Case{0, 0}, Case{12.49, 12}, Case{12.5, 13}, Case{95, 95}, Case{98.5, 99}}) {
        window.percentage = c.percentage;
        Run(10);
        EXPECT_EQ(Bar(*dialog), c.bar) << c.percentage;
        EXPECT_FALSE(dialog->IsMenuBarShown());
        EXPECT_FALSE(window.shown);
    }
    Run(5000);  // once the read runs there is no time-out
    EXPECT_TRUE(backend.Shown().empty());
    EXPECT_EQ(window.readStarts, 1);
    window.percentage = 100;
    Run(10);
    EXPECT_EQ(Bar(*dialog), 100);
    EXPECT_EQ(dialog->GetStartupState(), State::Ready);
    EXPECT_TRUE(dialog->IsMenuBarShown());
    EXPECT_TRUE(dialog->IsMaximized());
    EXPECT_TRUE(window.shown);
    EXPECT_FALSE(dialog->GetDlgItem(CQuenloMFCDlg::kBarId)->IsWindowVisible());
    EXPECT_TRUE(WaitTitle(u"SimPrinter"));
    const std::u16string status = dialog->GetDlgItemText(CQuenloMFCDlg::kStatusTextId);
    EXPECT_EQ(status, u"The board in the connection is established.\r\nThe board connection is established "
                      u"successfully!\r\nReads the configuration parameters!\r\n配置参数读取完毕!\r\n保存配置参数完毕!\r\n");
}

TEST_F(MainDialogFixture, TemplateAndKitFollowTheLanguage)
{
    struct Case {
        int language;
        const char* kit;
        int statusHeightDlu;
    };
    for (const Case c : {Case{1033, "en", 36}, Case{2052, "cn", 43}, Case{0, "cn", 43}}) {
        SCOPED_TRACE(c.language);
        Open(c.language);
        EXPECT_EQ(dialog->KitLanguage(), c.kit);
        const DialogControl* status = dialog->GetDlgItem(CQuenloMFCDlg::kStatusTextId);
        EXPECT_EQ(status->GetTemplateRect().height, c.statusHeightDlu);
        dialog.reset();
    }
}

TEST_F(MainDialogFixture, RequestsReachTheDialog)
{
    StartReady();
    window.SetTitle("Changed");
    EXPECT_EQ(dialog->SendMessage(CQuenloMFCDlg::kWmPrinterType), 0);
    EXPECT_TRUE(WaitTitle(u"Changed"));
    dialog->SendMessage(CQuenloMFCDlg::kWmHotKey, CQuenloMFCDlg::kHotKeyId);
    dialog->SendMessage(CQuenloMFCDlg::kWmHotKey, 1);
    EXPECT_EQ(window.hotkeys, 1);
}

}  // namespace
}  // namespace main_dialog_test

namespace main_dialog_test {
namespace {

TEST_F(MainDialogFixture, RequestTableLeavesTheDialogItsOwnRequests)
{
    StartReady();
    MessageMap table;
    for (uint32_t m = WM_USER + 100; m <= WM_USER + 219; ++m)
        table.push_back(ON_MESSAGE(m, [](uintptr_t, intptr_t) -> intptr_t { return 99; }));
    dialog->AddRequestTable(std::move(table));
    EXPECT_EQ(dialog->SendMessage(WM_USER + 130), 99);
    window.SetTitle("Again");
    EXPECT_EQ(dialog->SendMessage(CQuenloMFCDlg::kWmPrinterType), 0);
    EXPECT_TRUE(WaitTitle(u"Again"));
    CString caption = u"Waiting", message = u"";
    EXPECT_EQ(dialog->SendMessage(CQuenloMFCDlg::kWmWorkerProgress, reinterpret_cast<uintptr_t>(&caption),
                                  reinterpret_cast<intptr_t>(&message)),
              0);
    EXPECT_NE(dialog->WorkerProgressWindow(), nullptr);
}

}  // namespace
}  // namespace main_dialog_test
