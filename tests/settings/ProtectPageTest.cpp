// The moisturising page: the method lists, the stored frequency shown as it is, the spray time's
// range, writes only on OK, and the two requests in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "platform/os/TextCodec.h"
#include "platform/ui/DialogComboBox.h"
#include "platform/ui/DialogInput.h"
#include "settings/DevicePages.h"
#include "settings/ProtectPage.h"
#include "shell/MainDialogRequests.h"
#include "shell/ShellPrompts.h"
#include "tests/settings/WizardFixture.h"

namespace wizard_test {
namespace {

using namespace platform::ui;
using Page = CPrinterProtect;

// Runs the page against settings that are all in range, so a changed name seen in a test comes
// from the page or the test's own input. The shell prompts point at the fixture's scripted ones,
// which is how Boxes() can read a message box the page raises.
class ProtectPageTest : public WizardTest {
protected:
    void SetUp() override {
        WizardTest::SetUp();
        for (const auto& [field, value] : kValid) SetEeprom(field, value);
        // Storing the values marks their names as changed. Taking them here empties that list, so
        // a later TakeChanged() reports only what happened after the setup.
        TakeChanged();
        shell::SetShellPrompts(prompts_.get());
    }
    void TearDown() override {
        // Cleared before the base teardown because the shell holds a raw pointer to an object the
        // fixture owns.
        shell::SetShellPrompts(nullptr);
        WizardTest::TearDown();
    }
    // List fields hold the index of the chosen item, not its value: frequency 2 is shown as "3k",
    // and type 3 is the fourth method.
    static constexpr std::pair<const char*, double> kValid[] = {
        {"auto_wet_type", 3},           {"auto_wet_spray_frequency", 2}, {"m_orgin_spary_wet_timeout", 600},
        {"auto_wet_spray_span", 20},    {"auto_wet_spray_strength", 30}, {"auto_wet_spray_mn", 400},
        {"auto_wet_ink_suck_span", 60}, {"auto_wet_ink_suck_time", 5},   {"m_scrape_pose1", 1000},
        {"m_scrape_pose2", 2000},
    };
};

TEST_F(ProtectPageTest, OpeningAndLeavingWithoutOkWritesNothing) {
    // Both rounds share one set of stored values, so the second also depends on the first having
    // written nothing.
    for (DialogLanguage language : {DialogLanguage::English, DialogLanguage::Chinese}) {
        Page page(loop_);
        Bind(page, language);
        EXPECT_EQ(Text(page, Page::IDC_FREQUENCY), "3k") << "the stored frequency, not 50";
        EXPECT_EQ(Text(page, Page::IDC_SPRAY_TIME), "600");
        EXPECT_EQ(Text(page, Page::IDC_SCRAPER2), "2000");
        DialogInput input(page);
        // Edits a list and a text field without pressing OK. Method 3 to 0 and strength 30 to 55
        // would both show up as changes if leaving the page saved them.
        ASSERT_TRUE(input.SelectItem(Page::IDC_METHOD, 0));
        ASSERT_TRUE(input.EnterText(Page::IDC_STRENGTH, u"55"));
        page.DestroyWindow();
        EXPECT_TRUE(TakeChanged().empty());
        for (const auto& [field, value] : kValid) EXPECT_EQ(Eeprom(field), value) << field;
        EXPECT_TRUE(mainDialog_.requests.empty());
    }
}

TEST_F(ProtectPageTest, MethodListsInBothLanguagesAndABlankMethodStoresZero) {
    struct Case {
        DialogLanguage language;
        const char* first;
        const char* last;
    };
    for (const Case c : {Case{DialogLanguage::English, "The ink stack rises", "The original flash spray forever"},
                         Case{DialogLanguage::Chinese, "墨栈上升", "永远闪喷"}}) {
        // Stored again in each round because opening the page replaces 255 with 0; without this
        // the second language would start from a valid method.
        SetEeprom("auto_wet_type", 255);
        TakeChanged();
        Page page(loop_);
        Bind(page, c.language);
        auto* methods = page.GetDlgItemAs<ComboBoxControl>(Page::IDC_METHOD);
        ASSERT_EQ(methods->GetCount(), 6) << "the final ';' adds no item";
        EXPECT_EQ(Text(page, Page::IDC_METHOD), c.first);
        EXPECT_EQ(platform::Utf16ToUtf8(methods->GetLBText(5)), c.last);
        // The zero is stored while the page opens, as no OK has been pressed by this point.
        EXPECT_EQ(Eeprom("auto_wet_type"), 0);
        EXPECT_EQ(page.GetDlgItemAs<ComboBoxControl>(Page::IDC_FREQUENCY)->GetCount(), 6);
        page.DestroyWindow();
    }
}

TEST_F(ProtectPageTest, SprayTimeBelowItsRangeBecomesSixtyOnLeavingTheEdit) {
    Page page(loop_);
    Bind(page, DialogLanguage::English);
    DialogInput input(page);
    ASSERT_TRUE(input.EnterText(Page::IDC_SPRAY_TIME, u"30"));
    // The range is applied when the edit loses focus, so the focus has to move. Running the loop
    // afterwards lets pending work finish before the text is read.
    ASSERT_TRUE(input.Focus(Page::IDC_STRENGTH));
    loop_.RunPending();
    EXPECT_EQ(Text(page, Page::IDC_SPRAY_TIME), "60");
    ASSERT_TRUE(input.Click(IDOK));
    // The corrected 60 is what gets stored, neither the typed 30 nor the earlier 600.
    EXPECT_EQ(Eeprom("m_orgin_spary_wet_timeout"), 60);
    page.DestroyWindow();
}

TEST_F(ProtectPageTest, OkWritesOnlyChangesThenAppliesAndActsOnTheMethod) {
    Page page(loop_);
    Bind(page, DialogLanguage::Chinese);
    DialogInput input(page);
    // Both inputs differ from the stored values (method 3 to 0, suck time 5 to 8), so exactly
    // these two names are expected. The frequency stays at 2 and must not be listed.
    ASSERT_TRUE(input.SelectItem(Page::IDC_METHOD, 0));
    ASSERT_TRUE(input.EnterText(Page::IDC_SUCK_TIME, u"8"));
    ASSERT_TRUE(input.Click(IDOK));
    std::vector<std::string> changed = TakeChanged();
    // Sorted so that the comparison does not depend on the order in which the page writes its
    // fields.
    std::sort(changed.begin(), changed.end());
    EXPECT_EQ(changed, (std::vector<std::string>{"auto_wet_ink_suck_time", "auto_wet_type"}));
    EXPECT_EQ(Eeprom("auto_wet_type"), 0);
    EXPECT_EQ(Eeprom("auto_wet_ink_suck_time"), 8);
    EXPECT_EQ(Eeprom("auto_wet_spray_frequency"), 2);
    // Comparing the whole vector checks the order, apply before protect, and also that no further
    // request was sent.
    EXPECT_EQ(mainDialog_.requests,
              (std::vector<Request>{{request::kApplySettings, 0, 0}, {request::kPrinterProtect, 0, 0}}));
    page.DestroyWindow();
}

TEST_F(ProtectPageTest, TextThatIsNoNumberKeepsThePageAndSendsNothing) {
    Page page(loop_);
    Bind(page, DialogLanguage::English);
    page.ShowWindow(SW_SHOW);
    DialogInput input(page);
    // A valid change made next to the bad text. It must not be stored either, which shows that one
    // unreadable field holds back the whole page.
    ASSERT_TRUE(input.SelectItem(Page::IDC_METHOD, 5));
    // The middle character is the letter o, so the text cannot be read as a whole number.
    ASSERT_TRUE(input.EnterText(Page::IDC_SCRAPER1, u"1o0"));
    ASSERT_TRUE(input.Focus(Page::IDC_STRENGTH));
    loop_.RunPending();
    EXPECT_EQ(Text(page, Page::IDC_SCRAPER1), "1o0") << "no number: left for the check to name";
    ASSERT_TRUE(input.Click(IDOK));
    // Asserted rather than expected, because the next line indexes the first box.
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].text.find(u"Scraper1 Move(Pulse)"), std::u16string::npos);
    EXPECT_TRUE(TakeChanged().empty());
    EXPECT_TRUE(mainDialog_.requests.empty());
    page.DestroyWindow();
}

TEST_F(ProtectPageTest, TheWizardBuildsThePageOnItsTab) {
    // Here the page comes from the registry through the host instead of Bind(), so this covers its
    // registration and the way the wizard supplies it with boards and codec.
    RegisterDevicePages(registry_);
    SetupWizardHost host(Sources(DialogLanguage::English), registry_);
    host.ShowConfigWnd(CConfigWnd::kMoisturePage);
    auto* page = dynamic_cast<Page*>(host.Wizard()->GetPage(CConfigWnd::kMoisturePage));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Text(*page, Page::IDC_METHOD), "The original flash spray 30 min");
    EXPECT_TRUE(TakeChanged().empty());
}

}  // namespace
}  // namespace wizard_test
