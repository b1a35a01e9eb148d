// The upgrade dialog as the operator sees it, in English and in Chinese: idle, and busy with the
// success text while the program closes for a software upgrade; saved as screenshots
// (ZORVIK_SHOT_DIR, else the temp folder).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <QWidget>

#include <atomic>
#include <cstdlib>
#include <string>

#include "QtTestSupport.h"
#include "boardlink/link/Cwinpcap.h"
#include "common/LangText.h"
#include "platform/os/Paths.h"
#include "platform/os/TextCodec.h"
#include "platform/qt/QtDialogHost.h"
#include "platform/qt/QtUiLoop.h"
#include "platform/ui/DialogControls.h"
#include "platform/ui/DialogInput.h"
#include "tests/common/ProgramFolderFixture.h"
#include "tests/common/SpawnProgram.h"
#include "updater/CBoardUpgradeDlg.h"
#include "tests/BuildPaths.h"

namespace {

using namespace platform::ui;

// Reads the variable on each call and does not create the folder: a missing one makes save()
// return false, which the tests report. For board_upgrade_en without the variable, the idle
// picture goes to /tmp/board_upgrade_en_idle.png.
std::string ShotPath(const std::string& name)
{
    const char* dir = std::getenv("ZORVIK_SHOT_DIR");
    return std::string(dir != nullptr ? dir : "/tmp") + "/" + name;
}

// What one language must show. caption and start are UTF-16 and compared as they are; success is
// UTF-8, so the status text is converted before the comparison. prefix names both the pictures and
// the test, so it must be unique and hold just letters, digits and underscores.
struct Case {
    bool english;
    const char16_t* caption;
    const char16_t* start;
    const char* success;
    const char* prefix;
};

class UpgradeShot : public ProgramFolderTest, public testing::WithParamInterface<Case> {
protected:
    platform::qt::QtUiLoop loop;
    platform::qt::QtDialogHost host;
};

TEST_P(UpgradeShot, IdleAndBusy)
{
    const Case& c = GetParam();
    const bool englishBefore = g_englishMode;
    // The flag is global to the process, so it is set before the dialog exists and put back at the
    // end for the tests that follow.
    g_englishMode = c.english;
    // A software package made by Python's zipfile.
    const pid_t maker = testproc::Spawn({"python3", std::string(ZORVIK_SOURCE_DIR) + "/tests/updater/make_package.py",
                                         "tree", Exe("p.sat")});
    // Checked before waiting: waitpid() with -1 would wait for any child instead of this one.
    ASSERT_GT(maker, 0);
    int status = 0;
    ::waitpid(maker, &status, 0);
    // This is the raw wait status: 0 means a normal exit with code 0, exit code 1 would read as
    // 256, and death by a signal is nonzero too.
    ASSERT_EQ(status, 0);

    Cwinpcap board;
    // Two entries pointing at one object give the dialog a two-board list without a second link.
    const std::vector<Cwinpcap*> boards{&board, &board};
    std::atomic<bool> release{false};
    BoardUpgradeBindings bindings;
    bindings.boards = &boards;
    // Holds the upgrade after the success text is up, so the busy state lasts until the test has
    // taken its picture. It refers to the local release flag, so the worker must be finished
    // before this test body returns.
    bindings.software.closeSteps = [&] {
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };
    // Reports a failed start with error code 2, so the test launches no update tool.
    bindings.software.startUpdateTool = [](int* error) {
        *error = 2;
        return false;
    };
    CBoardUpgradeDlg dialog(loop, bindings);
    dialog.SetLanguage(c.english ? DialogLanguage::English : DialogLanguage::Chinese);
    ASSERT_TRUE(dialog.Create());
    dialog.ShowWindow(SW_SHOW);
    dialog.SetDlgItemText(CBoardUpgradeDlg::IDC_PATH, platform::Utf8ToUtf16(Exe("p.sat")));
    // Carries the dialog's state over to the Qt widgets; the window and its controls are looked up
    // after that.
    host.Sync(dialog);
    QWidget* window = host.WindowOf(dialog);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QString::fromStdU16String(c.caption));
    EXPECT_EQ(dialog.GetDlgItemText(CBoardUpgradeDlg::IDC_START), c.start);
    EXPECT_TRUE(host.WidgetOf(dialog.GetDlgItem(CBoardUpgradeDlg::IDC_BOARD_COMBO))->isVisible());
    EXPECT_FALSE(host.WidgetOf(dialog.GetDlgItem(CBoardUpgradeDlg::IDC_SET_MAC))->isVisible());
    // Lets Qt work off the pending show and paint events before the picture is taken.
    qt_test::Pump(50);
    EXPECT_TRUE(qt_test::Grab(*window).save(QString::fromStdString(ShotPath(std::string(c.prefix) + "_idle.png"))));

    ASSERT_TRUE(DialogInput(dialog).Click(CBoardUpgradeDlg::IDC_START));
    ASSERT_TRUE(qt_test::PumpUntil([&] {
        return platform::Utf16ToUtf8(dialog.GetDlgItemText(CBoardUpgradeDlg::IDC_STATUS)) == c.success;
    }, 20000));
    qt_test::Pump(250);  // a few progress ticks
    EXPECT_TRUE(dialog.IsBusy());
    EXPECT_FALSE(host.WidgetOf(dialog.GetDlgItem(CBoardUpgradeDlg::IDC_START))->isEnabled());
    // The bar is already full while the close steps still run, so 100 does not mean that the
    // dialog is idle.
    EXPECT_EQ(static_cast<ProgressControl*>(dialog.GetDlgItem(CBoardUpgradeDlg::IDC_PROGRESS))->GetPos(), 100);
    // A missing colour becomes 0 and fails the comparison instead of reading an empty optional.
    EXPECT_EQ(dialog.OnCtlColor(CBoardUpgradeDlg::IDC_STATUS).value_or(0), CBoardUpgradeDlg::kRedText);
    EXPECT_TRUE(qt_test::Grab(*window).save(QString::fromStdString(ShotPath(std::string(c.prefix) + "_busy.png"))));

    // Must come after the busy checks: from here on the dialog may turn idle at any moment.
    release = true;
    ASSERT_TRUE(qt_test::PumpUntil([&] { return !dialog.IsBusy(); }, 20000));
    // The worker's last steps still send to this thread (the cursor comes back after the dialog is
    // no longer busy): it keeps pumping while it waits.
    ASSERT_TRUE(qt_test::PumpUntil([&] { return dialog.WaitForWorkers(0); }, 20000));
    dialog.DestroyWindow();
    g_englishMode = englishBefore;
}

INSTANTIATE_TEST_SUITE_P(Languages, UpgradeShot,
                         testing::Values(Case{true, u"Board Upgrade", u"Start", "upgrade success", "board_upgrade_en"},
                                         Case{false, u"升级板卡", u"开始", "升级成功", "board_upgrade_zh"}),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.prefix); });

}  // namespace
