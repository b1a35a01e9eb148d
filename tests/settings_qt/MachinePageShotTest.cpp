// The print command and motor pages as the operator sees them, in English and in Chinese, saved
// as screenshots (ZORVIK_SHOT_DIR, else /tmp).
#include <gtest/gtest.h>

#include <QWidget>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "QtTestSupport.h"
#include "codec/Decode.h"
#include "platform/qt/QtDialogHost.h"
#include "platform/qt/QtUiLoop.h"
#include "platform/ui/DialogControls.h"
#include "settings/CAdvancedConfigWnd.h"
#include "settings/CAdvancedSetupWnd.h"
#include "tests/boardlink/support/TestBoard.h"
#include "tests/common/ProgramFolderFixture.h"

namespace {

using namespace platform::ui;

std::string ShotPath(const std::string& name) {
    const char* dir = std::getenv("ZORVIK_SHOT_DIR");
    return std::string(dir != nullptr ? dir : "/tmp") + "/" + name;
}

struct Case {
    int page;  // template id
    DialogLanguage language;
    const char* file;
};

class MachinePageShot : public ProgramFolderTest, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        std::ofstream(Exe("printerdef.txt")) << "Model-A_SP1_8_4_x;Model-B_SP2_4_2_y;";
        codec_ = linktest::LoadBoardCodec();
        ASSERT_NE(codec_, nullptr);
        settings_ = codec_->create_msg_by_ShowName(CMessageInfoBase::kEepromMessage);
        ASSERT_NE(settings_, nullptr);
        messages_[CMessageInfoBase::kEepromMessage] = settings_;
        for (const auto& [field, value] : {std::pair{"m_x_resolution", 1.0}, std::pair{"m_auto_clean", 1.0},
                                           std::pair{"m_auto_spay", 1.0}, std::pair{"m_is_exist_uv_light", 1.0},
                                           std::pair{"uv_option", 15.0}, std::pair{"origin_position", 2835.0},
                                           std::pair{"m_y_sleep", 500000.0}, std::pair{"recv", 60.0},
                                           std::pair{"m_print_singal_out", 3.0}})
            codec_->setValue(settings_, field, value);
    }

    void Shoot(Dialog& dialog, const char* file) {
        host.Sync(dialog);
        QWidget* window = host.WindowOf(dialog);
        ASSERT_NE(window, nullptr);
        qt_test::Pump(50);
        const QImage shot = qt_test::Grab(*window);
        EXPECT_TRUE(shot.save(QString::fromStdString(ShotPath(file))));
        // The OK button shows: ink inside its rectangle beyond its face.
        const UiRect r = dialog.GetDlgItem(IDOK)->GetRect();
        EXPECT_GT(qt_test::InkPixels(shot, QRect(r.left + 2, r.top + 2, r.Width() - 4, r.Height() - 4),
                                     qt_test::Rgb(shot, r.left + 3, r.top + 3)),
                  5);
    }

    std::unique_ptr<Decode> codec_;
    _Message* settings_ = nullptr;
    ::MessageMap messages_;
    platform::qt::QtUiLoop loop;
    platform::qt::QtDialogHost host;
};

TEST_P(MachinePageShot, ShowsItsControls) {
    const Case& c = GetParam();
    std::unique_ptr<Dialog> page;
    CMessageInfoBase* base = nullptr;
    if (c.page == CAdvancedSetupWnd::kTemplateId) {
        auto setup = std::make_unique<CAdvancedSetupWnd>(loop, "VSD-A;VSD-B;");
        setup->SetHeadGroupCount(2);
        base = setup.get();
        page = std::move(setup);
    } else {
        auto motor = std::make_unique<CAdvancedConfigWnd>(loop);
        base = motor.get();
        page = std::move(motor);
    }
    base->BindMessages(codec_.get(), &messages_);
    page->SetLanguage(c.language);
    ASSERT_TRUE(page->Create());
    page->ShowWindow(SW_SHOW);
    Shoot(*page, c.file);
    page->DestroyWindow();
}

INSTANTIATE_TEST_SUITE_P(PagesAndLanguages, MachinePageShot,
                         ::testing::Values(Case{131, DialogLanguage::English, "print_command_page_en.png"},
                                           Case{131, DialogLanguage::Chinese, "print_command_page_zh.png"},
                                           Case{159, DialogLanguage::English, "motor_page_en.png"},
                                           Case{159, DialogLanguage::Chinese, "motor_page_zh.png"}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string name = info.param.file;
                             return name.substr(0, name.size() - 4);
                         });

}  // namespace
