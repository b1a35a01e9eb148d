// The print command and motor pages as the operator sees them, in English and in Chinese, saved
// as screenshots (ZORVIK_SHOT_DIR, else /tmp).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "DialogShotFixture.h"
#include "settings/CAdvancedConfigWnd.h"
#include "settings/CAdvancedSetupWnd.h"

namespace {

using namespace platform::ui;
using namespace shottest;

// Opens the print command page and the motor page in both languages and checks that each draws its
// OK button, saving a picture on the way. A case's template id chooses the page class, its file
// name receives the picture and also supplies the test's name. SetUp fills the shared settings
// message before the page is bound to it and created.
struct Case {
    int page;  // template id
    DialogLanguage language;
    const char* file;
};

class MachinePageShot : public DialogShotTest, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override {
        SetUpShot("Model-A_SP1_8_4_x;Model-B_SP2_4_2_y;");
        if (HasFatalFailure()) return;
        // The values are all written as doubles because the braced list needs a single pair type.
        for (const auto& [field, value] : {std::pair{"m_x_resolution", 1.0}, std::pair{"m_auto_clean", 1.0},
                                           std::pair{"m_auto_spay", 1.0}, std::pair{"m_is_exist_uv_light", 1.0},
                                           std::pair{"uv_option", 15.0}, std::pair{"origin_position", 2835.0},
                                           std::pair{"m_y_sleep", 500000.0}, std::pair{"recv", 60.0},
                                           std::pair{"m_print_singal_out", 3.0}})
            codec_->setValue(settings_, field, value);
    }

    // Hides the fixture's Shoot, hence the qualified call inside. It returns void because
    // ASSERT_FALSE needs that, and a failure here leaves only this function, so the test still
    // destroys the window.
    void Shoot(Dialog& dialog, const char* file) {
        const QImage shot = DialogShotTest::Shoot(dialog, file);
        ASSERT_FALSE(shot.isNull());
        // The OK button shows: ink inside its rectangle beyond its face.
        EXPECT_GT(InkInside(shot, dialog.GetDlgItem(IDOK)->GetRect()), 5);
    }
};

TEST_P(MachinePageShot, ShowsItsControls) {
    const Case& c = GetParam();
    std::unique_ptr<Dialog> page;
    // Both page classes are a Dialog and a CMessageInfoBase. This pointer keeps the second view
    // after ownership moves to page, and is valid as long as page holds the object.
    CMessageInfoBase* base = nullptr;
    if (c.page == CAdvancedSetupWnd::kTemplateId) {
        auto setup = std::make_unique<CAdvancedSetupWnd>(loop, "VSD-A;VSD-B;");
        setup->SetHeadGroupCount(2);
        base = setup.get();
        page = std::move(setup);
    } else {
        // Any id other than the print command page's ends up here, so a further page needs its own
        // branch.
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
                         NameFromFile());

}  // namespace
