// The calibration wizard: pages made on first use, the title, "Config" re-reading the voltages,
// Enter and Esc, close and rebuild through 1127, the tab control, and the busy timer.
#include <gtest/gtest.h>

#include "calibration/CCalibrationConfigWnd.h"
#include "platform/os/TextCodec.h"
#include "platform/ui/DialogConstants.h"
#include "platform/ui/DialogInput.h"
#include "shell/MainDialogRequests.h"
#include "tests/calibration/CalibrationFixture.h"

namespace calibration_test {
namespace {

using namespace platform::ui;

// Each test builds a CalibrationWizardHost from the fixture's sources and a page registry, opens
// the wizard with ShowCalibrationWnd and presses its buttons through DialogInput. The outcome is
// read back from the wizard: which pages exist, which is visible, the title and the tab sheet. The
// registry has to be filled before the wizard is shown, because opening it already makes the step
// page. What happens on closing is read from events_, where the order of entries matters.
std::string Title(const CCalibrationMfcWnd& w) { return platform::Utf16ToUtf8(w.GetTitleText()); }

// GetPage returns null for a page not made yet, so each comparison adds 0 or 1. The count is 1
// after opening, and 3 once the color and settings pages have been pressed.
int PagesMade(const CCalibrationMfcWnd& w) {
    int n = 0;
    for (int page = 0; page < CCalibrationMfcWnd::kPageCount; ++page) n += w.GetPage(page) != nullptr;
    return n;
}

TEST_F(CalibrationTest, PagesAreMadeOnceAndTitledInBothLanguages) {
    RegisterStandIns();
    struct Lang {
        DialogLanguage language;
        const char* caption;
        const char* step;
        const char* color;
        const char* settings;
    };
    const Lang langs[] = {
        {DialogLanguage::English, "Calibration Wizards", "Step calibration", "Color calibration", "Calibration Setting"},
        {DialogLanguage::Chinese, "校准向导", "步进校准", "套色校准", "校准设置"},
    };
    // These widths must be set before the settings page is first made, since its rows are checked
    // right after that press: row 1 shows "100" for a width of 40 and "50" for 20.
    SetPulseWidth(0, 0, 20);
    SetPulseWidth(0, 1, 40);
    for (const Lang& l : langs) {
        SCOPED_TRACE(l.caption);
        // The host is local to the loop body, so the second language starts with a new wizard and
        // the page count begins at 1 again.
        CalibrationWizardHost host(Sources(l.language), registry_);
        host.ShowCalibrationWnd();
        CCalibrationMfcWnd& w = *host.Wizard();
        EXPECT_EQ(platform::Utf16ToUtf8(w.GetWindowText()), l.caption);
        EXPECT_TRUE(w.IsWindowVisible());
        EXPECT_EQ(Title(w), l.step);
        EXPECT_EQ(PagesMade(w), 1);
        ASSERT_NE(w.GetPage(kCalibrationStepPage), nullptr);
        EXPECT_EQ(w.GetDlgItem(CCalibrationMfcWnd::IDC_TITLE)->GetTextColor(), CCalibrationMfcWnd::kTitleColor);

        DialogInput input(w);
        ASSERT_TRUE(input.Click(1134));  // Color
        Dialog* color = w.GetPage(kCalibrationColorPage);
        ASSERT_NE(color, nullptr);
        EXPECT_EQ(Title(w), l.color);
        EXPECT_TRUE(color->IsWindowVisible());
        EXPECT_FALSE(w.GetPage(kCalibrationStepPage)->IsWindowVisible());
        // Leaves the color page and comes back. The same pointer and a tab count still at 2 show
        // that neither click made another page.
        ASSERT_TRUE(input.Click(1127));
        ASSERT_TRUE(input.Click(1134));
        EXPECT_EQ(w.GetPage(kCalibrationColorPage), color) << "pressed again: only switched";
        EXPECT_EQ(w.TabSheet().GetPageCount(), 2);
        EXPECT_EQ(Title(w), l.color);

        // "Config": made on first press, the voltages re-read on every press.
        ASSERT_TRUE(input.Click(1130));
        // The cast gives null if the slot holds another kind of page, and the assertion then ends
        // the test before the rows are used.
        auto* settings = dynamic_cast<CCalibrationConfigWnd*>(w.GetPage(kCalibrationSettingsPage));
        ASSERT_NE(settings, nullptr);
        EXPECT_EQ(Title(w), l.settings);
        ASSERT_EQ(settings->VoltageRows().size(), 4u);
        EXPECT_EQ(Text(*settings->VoltageRows()[1], 17), "100");
        // Changes the width behind the open page. The row keeps "100" until the next press of 1130
        // reads the width again.
        SetPulseWidth(0, 1, 20);
        EXPECT_EQ(Text(*settings->VoltageRows()[1], 17), "100") << "not before the press";
        ASSERT_TRUE(input.Click(1130));
        EXPECT_EQ(Text(*settings->VoltageRows()[1], 17), "50");
        EXPECT_EQ(w.GetPage(kCalibrationSettingsPage), settings);
        EXPECT_EQ(PagesMade(w), 3);
        // Puts back the width the next language expects; otherwise its first press would show "50"
        // instead of "100".
        SetPulseWidth(0, 1, 40);
    }
}

TEST_F(CalibrationTest, EnterAndEscapeDoNothing) {
    RegisterStandIns();
    CalibrationWizardHost host(Sources(DialogLanguage::English), registry_);
    host.ShowCalibrationWnd();
    CCalibrationMfcWnd& w = *host.Wizard();
    // Drops whatever opening the wizard sent, so the empty list at the end speaks for the keys
    // alone.
    mainDialog_.requests.clear();
    DialogInput input(w);
    input.PressEnter();
    input.PressEscape();
    // The page is a dialog of its own, so it is given Escape separately from the wizard around it.
    DialogInput(*w.GetPage(kCalibrationStepPage)).PressEscape();
    EXPECT_TRUE(w.IsWindowVisible());
    EXPECT_TRUE(w.GetPage(kCalibrationStepPage)->IsWindowVisible());
    EXPECT_TRUE(mainDialog_.requests.empty());
}

TEST_F(CalibrationTest, CloseSavesTheNozzleTableFirstThenWritesAndHides) {
    RegisterStandIns();
    struct Case {
        bool nozzlePage;
        std::vector<std::string> events;
    };
    const Case cases[] = {{true, {"save", "1159"}}, {false, {"1159"}}};
    for (const Case& c : cases) {
        // events_ belongs to the fixture and outlasts each host, so it is emptied before every
        // case.
        events_.clear();
        CalibrationWizardHost host(Sources(DialogLanguage::English), registry_);
        host.ShowCalibrationWnd();
        CCalibrationMfcWnd& w = *host.Wizard();
        if (c.nozzlePage) {
            // Making the nozzle page is the only difference between the cases: with it, closing
            // yields "save" and then "1159"; without it, just "1159".
            ASSERT_TRUE(DialogInput(w).Click(1133));
        }
        ASSERT_TRUE(DialogInput(w).Close());
        EXPECT_EQ(events_, c.events);
        EXPECT_FALSE(w.IsWindowVisible());
        EXPECT_NE(w.GetSafeHwnd(), 0u) << "hidden, not destroyed";
        EXPECT_EQ(host.Wizard(), &w);
    }
}

TEST_F(CalibrationTest, Request1127RebuildsTheWizardAfterTheOldOnesSave) {
    RegisterStandIns();
    CalibrationWizardHost host(Sources(DialogLanguage::Chinese), registry_);
    host.ShowCalibrationWnd();
    CCalibrationMfcWnd* old = host.Wizard();
    ASSERT_TRUE(DialogInput(*old).Click(1133));
    ASSERT_TRUE(DialogInput(*old).Click(1134));
    // The clicks above may have left entries; from here on only the rebuild is recorded.
    events_.clear();
    host.ShowCalibrationWnd();
    // The wizard is fetched anew, because `old` must not be used once the second show has replaced
    // it. The old one had three pages made, the new one has just the step page.
    CCalibrationMfcWnd& w = *host.Wizard();
    EXPECT_EQ(events_, (std::vector<std::string>{"save", "1159"}));
    EXPECT_EQ(PagesMade(w), 1);
    EXPECT_NE(w.GetPage(kCalibrationStepPage), nullptr);
    EXPECT_EQ(Title(w), "步进校准");
    EXPECT_TRUE(w.IsWindowVisible());
}

TEST_F(CalibrationTest, TabSelectionShowsThatPageAndItsTitle) {
    RegisterStandIns();
    CalibrationWizardHost host(Sources(DialogLanguage::English), registry_);
    host.ShowCalibrationWnd();
    CCalibrationMfcWnd& w = *host.Wizard();
    ASSERT_TRUE(DialogInput(w).Click(1128));
    ASSERT_TRUE(DialogInput(w).Click(1129));
    // Both pages must have been made by the clicks above, as a tab exists only for a made page.
    // GetTabOf turns the page number into its tab index, which need not be the same number.
    ASSERT_TRUE(DialogInput(w).SelectItem(CCalibrationMfcWnd::IDC_TABS, w.GetTabOf(kCalibrationMechanicalPage)));
    EXPECT_EQ(Title(w), "Mechanical calibration");
    EXPECT_TRUE(w.GetPage(kCalibrationMechanicalPage)->IsWindowVisible());
    EXPECT_FALSE(w.GetPage(kCalibrationHorizontalPage)->IsWindowVisible());
    EXPECT_EQ(w.TabSheet().GetCurPage(), w.GetTabOf(kCalibrationMechanicalPage));
}

TEST_F(CalibrationTest, UnregisteredPageShowsEmptyWithItsTitle) {
    // An empty registry of its own replaces the fixture's, so no page has a factory and the wizard
    // falls back to its empty template.
    CalibrationPageRegistry unregistered;  // the step page has a factory in the program's registry
    CalibrationWizardHost host(Sources(DialogLanguage::English), unregistered);
    host.ShowCalibrationWnd();
    CCalibrationMfcWnd& w = *host.Wizard();
    ASSERT_NE(w.GetPage(kCalibrationStepPage), nullptr);
    EXPECT_EQ(w.GetPage(kCalibrationStepPage)->GetTemplateId(), CCalibrationMfcWnd::kEmptyPageTemplateId);
    ASSERT_TRUE(DialogInput(w).Click(1133));
    EXPECT_EQ(Title(w), "Nozzle Omit");
    // Closing must also succeed when the nozzle slot holds only the empty page.
    ASSERT_TRUE(DialogInput(w).Close());
}

}  // namespace
}  // namespace calibration_test
