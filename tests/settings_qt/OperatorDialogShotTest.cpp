// The operator dialogs (head voltage, head temperature, flash spray, nozzle discard) as the
// operator sees them, in English and in Chinese, saved as screenshots (ZORVIK_SHOT_DIR, else /tmp).
#include <gtest/gtest.h>

#include <QWidget>

#include <cstdlib>
#include <memory>
#include <string>

#include "QtTestSupport.h"
#include "codec/Decode.h"
#include "platform/qt/QtDialogHost.h"
#include "platform/qt/QtUiLoop.h"
#include "platform/ui/DialogControls.h"
#include "settings/FlashSprayDlg.h"
#include "settings/HeadTempDlg.h"
#include "settings/HeadVoltageDlg.h"
#include "settings/NozzleDiscardDlg.h"
#include "tests/boardlink/support/TestBoard.h"
#include "tests/common/ProgramFolderFixture.h"

namespace {

using namespace platform::ui;

// Each case builds one dialog, binds it to the fixture's codec and message map, and creates and
// shows it. The Qt host then mirrors it into widgets, and the window image is saved and checked
// for drawn pixels at one chosen control. The fixture owns the codec, the messages, the UI loop
// and the host, and the dialog only borrows them. Binding and language come before Create, and the
// dialog is destroyed while loop and host are still alive.
std::string ShotPath(const std::string& name) {
    const char* dir = std::getenv("ZORVIK_SHOT_DIR");
    return std::string(dir != nullptr ? dir : "/tmp") + "/" + name;
}

// The file name also supplies the test's name, so it must be unique and end in a four-character
// extension.
struct Case {
    int dialog;  // template id
    DialogLanguage language;
    const char* file;
};

class OperatorDialogShot : public ProgramFolderTest, public ::testing::WithParamInterface<Case> {
protected:
    // A failed assertion here makes GoogleTest skip the test body, so the body can rely on both
    // messages being present.
    void SetUp() override {
        ProgramFolderTest::SetUp();
        codec_ = linktest::LoadBoardCodec();
        ASSERT_NE(codec_, nullptr);
        for (const char* name : {CMessageInfoBase::kEepromMessage, "闪喷参数"}) {
            messages_[name] = codec_->create_msg_by_ShowName(name);
            ASSERT_NE(messages_[name], nullptr);
        }
        // These values go into the same message objects that BindMessages later hands to the
        // dialog, so they are in place before it is created.
        codec_->setValue(messages_["闪喷参数"], "printtime", 2);
        codec_->setValue(messages_["闪喷参数"], "printcount", 100);
        codec_->setValue(messages_["闪喷参数"], "printperiod", 0.001);
        codec_->setValue(messages_[CMessageInfoBase::kEepromMessage], "m_tm", 30);
    }

    // The control shows: ink inside its rectangle beyond its face.
    void Shoot(Dialog& dialog, int control, const char* file) {
        host.Sync(dialog);
        QWidget* window = host.WindowOf(dialog);
        // A failure here leaves only Shoot; the test body still goes on to DestroyWindow.
        ASSERT_NE(window, nullptr);
        qt_test::Pump(50);
        const QImage shot = qt_test::Grab(*window);
        EXPECT_TRUE(shot.save(QString::fromStdString(ShotPath(file))));
        const UiRect r = dialog.GetDlgItem(control)->GetRect();
        // The area is inset by 2 pixels so that the border does not count as ink, and the face
        // colour is sampled one pixel further in. A control of 80 x 24 at (10, 20) is searched
        // over 76 x 20 from (12, 22), against the colour at (13, 23).
        EXPECT_GT(qt_test::InkPixels(shot, QRect(r.left + 2, r.top + 2, r.Width() - 4, r.Height() - 4),
                                     qt_test::Rgb(shot, r.left + 3, r.top + 3)),
                  5);
    }

    std::unique_ptr<Decode> codec_;
    ::MessageMap messages_;
    // Declared before the host, so the host is destroyed first.
    platform::qt::QtUiLoop loop;
    platform::qt::QtDialogHost host;
};

TEST_P(OperatorDialogShot, ShowsItsControls) {
    const Case& c = GetParam();
    std::unique_ptr<Dialog> dialog;
    // A second, non-owning view of the same object, for BindMessages. Each branch must take it
    // before std::move(d), which leaves d empty.
    CMessageInfoBase* base = nullptr;
    int control = IDOK;
    // A further dialog needs its own branch here, because the final else takes every id that is
    // not matched above it.
    if (c.dialog == CPrinterVoltageConfig::kTemplateId) {
        auto d = std::make_unique<CPrinterVoltageConfig>(loop);
        base = d.get();
        dialog = std::move(d);
    } else if (c.dialog == CPrinterWendu::kTemplateId) {
        auto d = std::make_unique<CPrinterWendu>(loop, 4, std::vector<int>{4}, std::vector<int>{0, 1, 2, 3});
        base = d.get();
        dialog = std::move(d);
        control = CPrinterWendu::IDC_APPLY;
    } else if (c.dialog == CSparyConfigWnd::kTemplateId) {
        auto d = std::make_unique<CSparyConfigWnd>(loop);
        base = d.get();
        dialog = std::move(d);
    } else {
        auto d = std::make_unique<CNozzleDiscardDlg>(loop, 2);
        base = d.get();
        dialog = std::move(d);
        control = CNozzleDiscardDlg::IDC_PRINT;
    }
    base->BindMessages(codec_.get(), &messages_);
    dialog->SetLanguage(c.language);
    ASSERT_TRUE(dialog->Create());
    dialog->ShowWindow(SW_SHOW);
    Shoot(*dialog, control, c.file);
    dialog->DestroyWindow();
}

// The numbers must equal the kTemplateId of the class meant; a number that matches none of the
// first three builds the nozzle discard dialog instead.
INSTANTIATE_TEST_SUITE_P(DialogsAndLanguages, OperatorDialogShot,
                         ::testing::Values(Case{129, DialogLanguage::English, "head_voltage_en.png"},
                                           Case{129, DialogLanguage::Chinese, "head_voltage_zh.png"},
                                           Case{202, DialogLanguage::English, "head_temperature_en.png"},
                                           Case{202, DialogLanguage::Chinese, "head_temperature_zh.png"},
                                           Case{144, DialogLanguage::English, "flash_spray_en.png"},
                                           Case{144, DialogLanguage::Chinese, "flash_spray_zh.png"},
                                           Case{184, DialogLanguage::English, "nozzle_discard_en.png"},
                                           Case{184, DialogLanguage::Chinese, "nozzle_discard_zh.png"}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             // Dropping the last four characters turns "head_voltage_en.png" into
                             // "head_voltage_en". The dot has to go because GoogleTest accepts
                             // only letters, digits and underscores in parameter names.
                             std::string name = info.param.file;
                             return name.substr(0, name.size() - 4);
                         });

}  // namespace
