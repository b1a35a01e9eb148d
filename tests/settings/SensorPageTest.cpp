// The sensor page: its lists in both languages, blank and out-of-range fields reset to item 0,
// and OK writing only what changed before the apply request.
#include <gtest/gtest.h>

#include "platform/ui/DialogComboBox.h"
#include "platform/ui/DialogInput.h"
#include "settings/CNormalSenserConfigWnd.h"
#include "shell/MainDialogRequests.h"
#include "tests/settings/WizardFixture.h"

namespace wizard_test {
namespace {

using namespace platform::ui;
using Page = CNormalSenserConfigWnd;

// The stored fields behind the page's five lists, used both to seed them and to check them; the
// count of 5 expected after a reset is the length of this array.
constexpr const char* kFields[] = {"y_lack_paper", "m_ink_sensor_type1", "m_ink_sensor_pose1", "m_wave_type",
                                   "Exsit_Cover_Sensor"};

TEST_F(WizardTest, SensorPageOnBlankEepromShowsFirstItemsAndResetsTheFields) {
    struct Case {
        DialogLanguage language;
        const char* none;
    };
    for (const Case c : {Case{DialogLanguage::English, "NULL"}, Case{DialogLanguage::Chinese, "无"}}) {
        // Seeded in each round because the previous page left zeros behind. The names this marks
        // are taken before the page opens, so the later count covers only the page's own resets.
        for (const char* field : kFields) SetEeprom(field, 255);
        TakeChanged();
        Page page(loop_);
        Bind(page, c.language);
        // These four lists have three items each and start with the "none" text; the sensor input
        // list is checked apart, as it runs from S1 to S24.
        for (int id : {Page::IDC_INK_SENSOR_TYPE, Page::IDC_PAPER_SENSOR, Page::IDC_DOWN_SENSOR, Page::IDC_AUTO_PAPER}) {
            EXPECT_EQ(Text(page, id), c.none) << id;
            EXPECT_EQ(page.GetDlgItemAs<ComboBoxControl>(id)->GetCount(), 3);
        }
        EXPECT_EQ(Text(page, Page::IDC_INK_SENSOR), "S1");
        EXPECT_EQ(page.GetDlgItemAs<ComboBoxControl>(Page::IDC_INK_SENSOR)->GetCount(), 24);
        for (const char* field : kFields) EXPECT_EQ(Eeprom(field), 0) << field;
        EXPECT_EQ(TakeChanged().size(), 5u) << "every reset field goes to the boards with the next apply";
        page.DestroyWindow();
    }
}

TEST_F(WizardTest, SensorInputBeyondS24IsWrittenBackAsS1) {
    struct Case {
        double stored;
        const char* shown;
        double after;
    };
    // The stored number is a zero-based index: 23 is the last item, S24, and stays as it is, while
    // 24 is one past the end, shows S1 and is stored back as 0. The case of 0 shows that a real S1
    // is left alone.
    for (const Case c : {Case{23, "S24", 23}, Case{24, "S1", 0}, Case{0, "S1", 0}}) {
        // Puts every field on a valid index first; the next line then replaces the sensor input,
        // leaving it the only field that can be out of range.
        for (const char* field : kFields) SetEeprom(field, 1);
        SetEeprom("m_ink_sensor_pose1", c.stored);
        TakeChanged();
        Page page(loop_);
        Bind(page, DialogLanguage::English);
        EXPECT_EQ(Text(page, Page::IDC_INK_SENSOR), c.shown);
        EXPECT_EQ(Eeprom("m_ink_sensor_pose1"), c.after);
        page.DestroyWindow();
    }
}

TEST_F(WizardTest, SensorOkWritesChangedListsAndAppliesAndStaysOpen) {
    for (const char* field : kFields) SetEeprom(field, 1);
    SetEeprom("m_ink_sensor_pose1", 4);
    TakeChanged();
    Page page(loop_);
    Bind(page, DialogLanguage::Chinese);
    page.ShowWindow(SW_SHOW);
    DialogInput input(page);
    // Paper sensor goes from 1 to 2 and sensor input from 4 to 9. The other three lists keep their
    // stored 1, so OK must report just two names.
    ASSERT_TRUE(input.SelectItem(Page::IDC_PAPER_SENSOR, 2));
    ASSERT_TRUE(input.SelectItem(Page::IDC_INK_SENSOR, 9));
    ASSERT_TRUE(input.Click(IDOK));
    EXPECT_EQ(Eeprom("y_lack_paper"), 2);
    EXPECT_EQ(Eeprom("m_ink_sensor_pose1"), 9);
    std::vector<std::string> changed = TakeChanged();
    std::sort(changed.begin(), changed.end());
    EXPECT_EQ(changed, (std::vector<std::string>{"m_ink_sensor_pose1", "y_lack_paper"}));
    EXPECT_EQ(mainDialog_.requests, (std::vector<Request>{{request::kApplySettings, 0, 0}}));
    // Escape must not close the page as it would an ordinary dialog. The earlier ShowWindow()
    // gives the visibility check its meaning.
    input.PressEscape();
    EXPECT_TRUE(page.IsWindowVisible());
    page.DestroyWindow();
}

}  // namespace
}  // namespace wizard_test
