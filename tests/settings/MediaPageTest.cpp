// The media page: the width shown in mm and stored in dots at the X resolution, the default
// width for a blank or 0 value, the sensor type written at once, and OK carrying the width only
// when it was entered.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <utility>

#include "platform/os/TextCodec.h"
#include "platform/ui/DialogComboBox.h"
#include "platform/ui/DialogInput.h"
#include "settings/DevicePages.h"
#include "settings/MediaPage.h"
#include "shell/MainDialogRequests.h"
#include "tests/settings/WizardFixture.h"

namespace wizard_test {
namespace {

using namespace platform::ui;
using Page = CPaperWidthDlg;

class MediaPageTest : public WizardTest {
protected:
    void SetUp() override {
        WizardTest::SetUp();
        // Index 1 is one of the list's three entries, so opening the page has no sensor type to
        // repair unless a test stores another value.
        SetEeprom("y_test_paper", 1);
        SetEeprom("m_Remaining_paper_length", 100);
        SetEeprom("m_senser_printer_length", 20);
        SetEeprom("m_wuXiao_length", 5);
    }
};

TEST_F(MediaPageTest, WidthIsShownInMmAndStoredInDotsAtTheXResolution) {
    struct Case {
        // An index into the resolutions, not a dpi figure; the rows below use 0 for 600, 1 for
        // 720, 2 for 1200 and 3 for 5080 dpi.
        double resolution;  // m_x_resolution
        double storedDots;
        const char* shownMm;
        const char* typedMm;
        double savedDots;
    };
    // Shown mm are dots * 25.4 / dpi with at most two decimals: 2835 * 25.4 / 720 = 100.0125 gives
    // 100.01. Stored dots are mm * dpi / 25.4 to the nearest whole: 10.004 * 1200 / 25.4 = 472.63
    // gives 473, and 1700 * 720 / 25.4 = 48188.98 gives 48189.
    const Case cases[] = {
        {3, 20000, "100", "100", 20000},  // 5080 dpi
        {0, 6000, "254", "254", 6000},    // 600 dpi
        {1, 0, "1800", "", 1800},         // 720 dpi: a stored 0 shows 1800 mm; an empty edit stores 1800 dots
        {1, 2835, "100.01", "0", 1800},   // 0 typed stores 1800 dots too
        {1, 0, "1800", "1800", 0},        // the shown default, left as shown, keeps the stored 0
        {1, 0, "1800", "1700", 48189},    // an entered width replaces the default
        {2, 4724, "99.99", "10.004", 473},  // nearest whole dot at 1200 dpi
    };
    for (const Case& c : cases) {
        // Resolution and width are stored before the page is bound, because the text checked right
        // after Bind is worked out from both.
        SetEeprom("m_x_resolution", c.resolution);
        SetEeprom("m_material_width", c.storedDots);
        TakeChanged();
        Page page(loop_);
        Bind(page, DialogLanguage::English);
        EXPECT_EQ(Text(page, Page::IDC_WIDTH), c.shownMm) << c.storedDots;
        DialogInput input(page);
        ASSERT_TRUE(input.EnterText(Page::IDC_WIDTH, platform::Utf8ToUtf16(c.typedMm)));
        ASSERT_TRUE(input.Click(IDOK));
        EXPECT_EQ(Eeprom("m_material_width"), c.savedDots) << c.typedMm;
        page.DestroyWindow();
    }
}

TEST_F(MediaPageTest, OkWithoutChangeWritesNothingAndAppliesOnce) {
    SetEeprom("m_x_resolution", 1);
    SetEeprom("m_material_width", 7200);
    // Clears the changes made by the set-up, so that the list read after OK holds only what the
    // page itself wrote.
    TakeChanged();
    Page page(loop_);
    Bind(page, DialogLanguage::Chinese);
    ASSERT_TRUE(DialogInput(page).Click(IDOK));
    EXPECT_EQ(Eeprom("m_material_width"), 7200);
    EXPECT_EQ(TakeChanged(), std::vector<std::string>{});
    // OK sends its apply request even when no field has changed, and sends it just once.
    EXPECT_EQ(mainDialog_.requests, (std::vector<Request>{{request::kApplySettings, 0, 0}}));
    page.DestroyWindow();
}

TEST_F(MediaPageTest, SensorTypeBeyondTheItemsSelectsNoneAndStoresZero) {
    for (const auto& [language, none] : {std::pair{DialogLanguage::English, "NULL"}, std::pair{DialogLanguage::Chinese, "无"}}) {
        // 255 lies past the last of the three items, whose indexes run from 0 to 2. The page falls
        // back to item 0 and stores that index while opening, before any click.
        SetEeprom("y_test_paper", 255);
        TakeChanged();
        Page page(loop_);
        Bind(page, language);
        EXPECT_EQ(Text(page, Page::IDC_SENSOR_TYPE), none);
        EXPECT_EQ(page.GetDlgItemAs<ComboBoxControl>(Page::IDC_SENSOR_TYPE)->GetCount(), 3);
        EXPECT_EQ(Eeprom("y_test_paper"), 0);
        EXPECT_TRUE(mainDialog_.requests.empty()) << "the reset travels with the next apply";
        page.DestroyWindow();
    }
}

TEST_F(MediaPageTest, DistancesAreWrittenOnlyWhenEdited) {
    Page page(loop_);
    Bind(page, DialogLanguage::English);
    EXPECT_EQ(Text(page, Page::IDC_SENSOR_DISTANCE), "20");
    EXPECT_EQ(Text(page, Page::IDC_PAPER_LENGTH), "100");
    // Taken after Bind, so neither the set-up nor the opening of the page counts as an edit.
    TakeChanged();
    DialogInput input(page);
    ASSERT_TRUE(input.EnterText(Page::IDC_INVALID_DISTANCE, u"7"));
    ASSERT_TRUE(input.Click(IDOK));
    std::vector<std::string> changed = TakeChanged();
    // Sorted so that the comparison does not depend on the order in which changes are reported.
    std::sort(changed.begin(), changed.end());
    EXPECT_EQ(changed, (std::vector<std::string>{"m_wuXiao_length"}));
    EXPECT_EQ(Eeprom("m_wuXiao_length"), 7);
    EXPECT_EQ(Eeprom("m_senser_printer_length"), 20);
    page.DestroyWindow();
}

TEST_F(MediaPageTest, WhilePrintingOkIsGreyedAndTheSensorTypeStillWrites) {
    RegisterStandIns();
    RegisterDevicePages(registry_);
    std::atomic<bool> printing{false};
    SetupWizardHost::Sources sources = Sources(DialogLanguage::English);
    sources.printing = [&printing] { return printing.load(); };
    SetupWizardHost host(sources, registry_);
    host.ShowConfigWnd(CConfigWnd::kMaterialPage);
    auto* page = dynamic_cast<Page*>(host.Wizard()->GetPage(CConfigWnd::kMaterialPage));
    ASSERT_NE(page, nullptr);
    printing = true;
    // Setting the flag alone does not grey the button. The host asks its printing source on a
    // timer, so time has to pass first.
    Tick();
    EXPECT_FALSE(page->GetDlgItem(IDOK)->IsWindowEnabled());
    TakeChanged();
    // The sensor type is stored by the selection itself and needs no OK, which is why greying OK
    // does not hold it back. No apply request goes out either.
    ASSERT_TRUE(DialogInput(*page).SelectItem(Page::IDC_SENSOR_TYPE, 2));
    EXPECT_EQ(Eeprom("y_test_paper"), 2);
    EXPECT_EQ(TakeChanged(), std::vector<std::string>{"y_test_paper"});
    EXPECT_EQ(mainDialog_.Count(request::kApplySettings), 0u);
}

}  // namespace
}  // namespace wizard_test
