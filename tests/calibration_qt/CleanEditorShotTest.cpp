// The cleaning page and the step editors shown by the display backend (offscreen) in English and
// Chinese, saved as screenshots (ZORVIK_SHOT_DIR, else /tmp). Checked by properties: every
// control's widget as the model has it, the boxes made at run time included, and the captions.
#include <gtest/gtest.h>

#include <QWidget>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "QtTestSupport.h"
#include "boardlink/cleaning/CleanStep.h"
#include "boardlink/store/MessageSet.h"
#include "calibration/CCleanConfigWnd.h"
#include "calibration/CleanInkSuctionConfig.h"
#include "calibration/CleanMotorMoveConfig.h"
#include "calibration/CleanPTDevice.h"
#include "calibration/CleanSparyConfig.h"
#include "calibration/CleanStepsTypeSelect.h"
#include "calibration/CleanWaitConfig.h"
#include "platform/os/TextCodec.h"
#include "platform/qt/QtDialogHost.h"
#include "platform/qt/QtUiLoop.h"
#include "tests/boardlink/support/TestBoard.h"

namespace {

using namespace platform::ui;

// The result is a plain joined path: the directory, a slash and the name. The directory has to
// exist already, or save() returns false and the expectation in Check fails.
std::string ShotPath(const std::string& name) {
    const char* dir = std::getenv("ZORVIK_SHOT_DIR");
    return std::string(dir != nullptr ? dir : "/tmp") + "/" + name;
}

// The fixture carries one loop, one host and one message set through a whole test, and Check takes
// the dialogs through them one after another. Each dialog is created, shown, synced, compared and
// destroyed before the next begins.
class CleanEditorShot : public ::testing::TestWithParam<DialogLanguage> {
protected:
    void SetUp() override { messages = std::make_unique<MessageSet>(linktest::LoadBoardCodec()); }
    bool English() const { return GetParam() == DialogLanguage::English; }
    // Shows the dialog, compares every widget with its control, saves the shot.
    void Check(Dialog& dialog, const std::string& name, const std::u16string& caption) {
        dialog.SetLanguage(GetParam());
        // An ASSERT in this helper returns from Check only. The test body goes on with the next
        // dialog, so one failure does not hide the results of the others.
        ASSERT_TRUE(dialog.Create());
        dialog.ShowWindow(SW_SHOW);
        // The host is synced after ShowWindow, so that the comparison below sees the shown state
        // of the model.
        host.Sync(dialog);
        qt_test::Pump(50);
        QWidget* window = host.WindowOf(dialog);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        // An empty caption means that the title is not checked; the cleaning page uses this.
        if (!caption.empty()) {
            EXPECT_EQ(dialog.GetWindowText(), caption) << name;
        }
        // The expected state is taken from the controls themselves, so a new control is covered
        // without changing the test. Its visible and enabled states need the window to be shown,
        // since a Qt child of a hidden window reports itself as not visible.
        for (DialogControl* control : dialog.GetControls()) {
            QWidget* widget = host.WidgetOf(control);
            ASSERT_NE(widget, nullptr) << name << " " << control->GetDlgCtrlID();
            EXPECT_EQ(widget->isVisible(), control->IsWindowVisible()) << name << " " << control->GetDlgCtrlID();
            EXPECT_EQ(widget->isEnabled(), control->IsWindowEnabled()) << name << " " << control->GetDlgCtrlID();
        }
        const std::string file = name + (English() ? "_en.png" : "_zh.png");
        EXPECT_TRUE(qt_test::Grab(*window).save(QString::fromStdString(ShotPath(file))));
        dialog.DestroyWindow();
    }

    // GoogleTest builds a new fixture for each test, and the dialogs are locals of the test body,
    // so they are destroyed before these members.
    platform::qt::QtUiLoop loop;
    platform::qt::QtDialogHost host;
    std::unique_ptr<MessageSet> messages;
};

TEST_P(CleanEditorShot, PageAndEditorsShowAsTheModelHasThem) {
    // Three procedures, of which only the first gets a step; the other two stay empty. The page is
    // given a pointer to the table, so the table is declared before it.
    CleanProcedureTable table(3);
    CleanStep wait;
    wait.stepType = kCleanSleep;
    wait.sleepSeconds = 3;
    wait.stepName = GetCleanStepName(kCleanSleep, English());
    table[0] = {wait};
    CCleanConfigWnd page(loop, nullptr, 8);
    page.SetTable(&table);
    page.BindMessages(messages->GetCodec(), messages->GetMap());
    Check(page, "clean_page", u"");

    CCleanStepsTypeSelect chooser(loop);
    Check(chooser, "clean_type", English() ? u"Add Clean Step" : u"添加清洗步骤");

    // The editor gets a copy, so anything it writes through the pointer leaves the step named wait
    // unchanged.
    CleanStep sleep = wait;
    CCleanWaitConfig waitEditor(loop);
    waitEditor.SetStep(&sleep);
    Check(waitEditor, "clean_wait", English() ? u"NULL" : u"空操作");

    CleanStep move;
    move.stepType = kCleanXMoveLeft;
    move.stepName = GetCleanStepName(kCleanXMoveLeft, English());
    CCleanMotorMoveConfig moveEditor(loop);
    moveEditor.SetStep(&move);
    moveEditor.BindMessages(messages->GetCodec(), messages->GetMap());
    // The move editor is expected to carry the step's own name as caption, not a fixed text. Step
    // names are UTF-8 and window texts UTF-16, hence the conversion.
    Check(moveEditor, "clean_move", platform::Utf8ToUtf16(move.stepName));

    CleanStep suck;
    suck.stepType = kCleanSuckInk;
    // 0x0005 sets bits 0 and 2 of the first mask word, a pattern with a gap; the other three words
    // stay zero.
    suck.pumpMask = {0x0005, 0, 0, 0};
    CCleanInkSuctionConfig suckEditor(loop, 8);
    suckEditor.SetStep(&suck);
    Check(suckEditor, "clean_suction", English() ? u"Suck Ink Set" : u"吸墨设置");

    CleanStep flash;
    flash.stepType = kCleanFlash;
    CCleanSparyConfig flashEditor(loop);
    flashEditor.SetStep(&flash);
    Check(flashEditor, "clean_flash", English() ? u"Clean Flash spray setting" : u"清洗闪喷设置");

    CleanStep outputs;
    outputs.stepType = kCleanDeviceDriver;
    // 0x3 sets the two lowest bits.
    outputs.outputMask = 0x3;
    CCleanPTDevice outputEditor(loop);
    outputEditor.SetStep(&outputs);
    Check(outputEditor, "clean_outputs", English() ? u"config tool" : u"配置工具");
}

// The names become part of the test names and so are plain letters without spaces.
INSTANTIATE_TEST_SUITE_P(Languages, CleanEditorShot, ::testing::Values(DialogLanguage::English, DialogLanguage::Chinese),
                         [](const auto& info) { return info.param == DialogLanguage::English ? "English" : "Chinese"; });

}  // namespace
