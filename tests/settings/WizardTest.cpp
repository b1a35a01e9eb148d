// The setup wizard: pages built on first use in tab order, the step-list refill, the machine
// flags, the busy timer, the tab control routed through ShowPage, close and rebuild, and the
// permission for EEPROM bytes 0 to 3.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/os/TextCodec.h"
#include "platform/ui/DialogInput.h"
#include "shell/MainDialogRequests.h"
#include "tests/settings/WizardFixture.h"

namespace wizard_test {
namespace {

using namespace platform::ui;

std::vector<int> TabPages(const CConfigWnd& wizard) {
    // A tab that no page claims keeps -1 and so fails the comparison instead of passing for page
    // 0. With page 4 opened first and page 1 second, GetTabOf gives 0 and 1, and the result is {4,
    // 1}.
    std::vector<int> pages(size_t(const_cast<CConfigWnd&>(wizard).TabSheet().GetPageCount()), -1);
    for (int page = 0; page < CConfigWnd::kPageCount; ++page)
        if (const int tab = wizard.GetTabOf(page); tab >= 0 && size_t(tab) < pages.size()) pages[size_t(tab)] = page;
    return pages;
}

// One wizard walks the whole table, once per language. Each row builds on the rows before it, as
// tabs are only added and refills keeps counting, so a row inserted or moved changes the expected
// tabs and refills of the rows after it.
TEST_F(WizardTest, PagesFlagsAndTitlesFollowEveryWayOfSwitching) {
    enum class Do { Open, Button, TabKey, ShowConfig };
    struct Step {
        Do action;
        // For TabKey the number is a position in the tab order: with tabs {4, 1, 3, 5, 7}, index 3
        // lands on page 5 and index 2 on page 3.
        int arg;  // page, or tab index for TabKey
        int current;
        std::vector<int> tabs;
        // In the table this flag is off just on page 3, and motionTest is on just on pages 5 and
        // 7.
        bool autoInkStack;
        bool motionTest;
        // A running total that rises each time page 3 becomes current, by button or by tab, so its
        // three visits give 1, 2 and 3.
        int refills;
    };
    const Step steps[] = {
        {Do::Open, 4, 4, {4}, true, false, 0},
        {Do::Button, 1, 1, {4, 1}, true, false, 0},
        {Do::Button, 4, 4, {4, 1}, true, false, 0},  // only switches back
        {Do::Button, 3, 3, {4, 1, 3}, false, false, 1},
        {Do::Button, 5, 5, {4, 1, 3, 5}, true, true, 1},
        {Do::Button, 3, 3, {4, 1, 3, 5}, false, false, 2},  // built, refilled again
        {Do::Button, 7, 7, {4, 1, 3, 5, 7}, true, true, 2},
        {Do::TabKey, 3, 5, {4, 1, 3, 5, 7}, true, true, 2},   // the tab control itself
        {Do::TabKey, 2, 3, {4, 1, 3, 5, 7}, false, false, 3},
        {Do::ShowConfig, 8, 8, {4, 1, 3, 5, 7, 8}, true, false, 3},
        {Do::ShowConfig, 0, 0, {4, 1, 3, 5, 7, 8, 0}, true, false, 3},
    };
    RegisterStandIns();
    for (DialogLanguage language : {DialogLanguage::English, DialogLanguage::Chinese}) {
        // The second language must start from zero: otherwise refills would begin at 3, and the
        // list would still hold what the first host sent, up to and including its teardown.
        stepRefills_ = 0;
        mainDialog_.requests.clear();
        SetupWizardHost host(Sources(language), registry_);
        // Set by the Open row, which therefore has to stay first; the later rows compare against
        // it.
        CConfigWnd* first = nullptr;
        for (const Step& s : steps) {
            SCOPED_TRACE("step to page " + std::to_string(s.current));
            switch (s.action) {
                case Do::Open: host.ShowConfigWnd(s.arg); first = host.Wizard(); break;
                case Do::ShowConfig: host.ShowConfigWnd(s.arg); break;
                case Do::Button:
                    ASSERT_TRUE(DialogInput(*host.Wizard()).Click(CConfigWnd::kPageButtons[size_t(s.arg)]));
                    break;
                case Do::TabKey: ASSERT_TRUE(DialogInput(*host.Wizard()).SelectItem(CConfigWnd::IDC_TABS, s.arg)); break;
            }
            CConfigWnd& w = *host.Wizard();
            EXPECT_EQ(&w, first) << "a visible wizard is only switched";
            EXPECT_EQ(w.GetCurrentPage(), s.current);
            EXPECT_EQ(TabPages(w), s.tabs);
            EXPECT_EQ(w.TabSheet().GetCurPage(), w.GetTabOf(s.current));
            EXPECT_TRUE(w.GetPage(s.current)->IsWindowVisible());
            EXPECT_EQ(w.GetTitleText(), w.PageTitle(s.current));
            // Tabs, page and title are right as soon as the switch returns, but the flags need the
            // timer to run first.
            Tick();
            EXPECT_EQ(state_.autoInkStack.load() != 0, s.autoInkStack);
            EXPECT_EQ(state_.motionTest.load() != 0, s.motionTest);
            EXPECT_EQ(stepRefills_, s.refills);
        }
        EXPECT_EQ(host.Wizard()->GetTitleText(),
                  platform::Utf8ToUtf16(language == DialogLanguage::English ? "Printcmd config" : "打印设置"));
        // The table ends on page 0, where motionTest is already 0. Going back to page 5 raises it,
        // so that the zero after OnClose proves something.
        ASSERT_TRUE(DialogInput(*host.Wizard()).Click(CConfigWnd::kPageButtons[5]));
        Tick();
        ASSERT_EQ(state_.motionTest.load(), 1);
        host.Wizard()->OnClose();
        EXPECT_EQ(state_.autoInkStack.load(), 1);
        EXPECT_EQ(state_.motionTest.load(), 0);
        EXPECT_FALSE(host.Wizard()->IsWindowVisible());
        EXPECT_EQ(host.Wizard()->TabSheet().GetPageCount(), 0);
        Tick(1000);
        EXPECT_EQ(state_.motionTest.load(), 0) << "the timer stopped with the close";
        // The whole list is compared, so this also shows that switching pages sent nothing; the
        // close alone sends two drive requests and then the apply.
        EXPECT_EQ(mainDialog_.requests,
                  (std::vector<Request>{{request::kPeripheralDrive, 0, 0}, {request::kPeripheralDrive, 0, 1},
                                        {request::kApplySettings, 0, 0}}));
    }
}

// An empty request list matters as much as the visible window, because OnClose would have left
// three requests there.
TEST_F(WizardTest, EnterAndEscapeNeverCloseTheWizard) {
    RegisterStandIns();
    SetupWizardHost host(Sources(DialogLanguage::English), registry_);
    host.ShowConfigWnd(4);
    DialogInput input(*host.Wizard());
    input.PressEnter();
    input.PressEscape();
    EXPECT_TRUE(host.Wizard()->IsWindowVisible());
    EXPECT_TRUE(mainDialog_.requests.empty());
}

// The timer applies the board error in both directions, so clearing the field brings the pages
// back without reopening them. The move test page is exempt here, though not while printing.
TEST_F(WizardTest, BoardErrorDisablesBuiltPagesButTheMoveTestWithinOneTick) {
    RegisterStandIns();
    SetupWizardHost host(Sources(DialogLanguage::English), registry_);
    host.ShowConfigWnd(CConfigWnd::kInkOrderPage);
    CConfigWnd& w = *host.Wizard();
    for (int page : {2, 3, 5, 8}) ASSERT_TRUE(DialogInput(w).Click(CConfigWnd::kPageButtons[size_t(page)]));
    const std::vector<int> built{2, 3, 4, 5, 8};
    Tick();
    for (int page : built) EXPECT_TRUE(PageEnabled(w, page)) << page;

    SetEeprom("m_board_error", 1);
    Tick();
    for (int page : built) EXPECT_EQ(PageEnabled(w, page), page == CConfigWnd::kMoveTestPage) << page;
    // The timer must not build a page merely to disable it. These six and the five built ones
    // cover pages 0 to 10.
    for (int page : {0, 1, 6, 7, 9, 10}) EXPECT_EQ(w.GetPage(page), nullptr) << "never built: " << page;

    SetEeprom("m_board_error", 0);
    Tick();
    for (int page : built) EXPECT_TRUE(PageEnabled(w, page)) << page;
}

TEST_F(WizardTest, PrintingDisablesEveryBuiltPageTheMoveTestToo) {
    RegisterStandIns();
    // Declared before host, so it outlives the host that holds a lambda referring to it.
    std::atomic<bool> printing{false};
    SetupWizardHost::Sources sources = Sources(DialogLanguage::Chinese);
    sources.printing = [&printing] { return printing.load(); };
    SetupWizardHost host(sources, registry_);
    host.ShowConfigWnd(CConfigWnd::kMoveTestPage);
    ASSERT_TRUE(DialogInput(*host.Wizard()).Click(CConfigWnd::kPageButtons[CConfigWnd::kSensorPage]));
    printing = true;
    Tick();
    EXPECT_FALSE(PageEnabled(*host.Wizard(), CConfigWnd::kMoveTestPage));
    EXPECT_FALSE(PageEnabled(*host.Wizard(), CConfigWnd::kSensorPage));
}

// RegisterStandIns is left out on purpose: with no page registered, the wizard falls back to the
// empty template but still gives the page its title and tab.
TEST_F(WizardTest, UnregisteredPageShowsEmptyUnderItsTitle) {
    SetupWizardHost host(Sources(DialogLanguage::Chinese), registry_);
    host.ShowConfigWnd(CConfigWnd::kMoisturePage);
    CConfigWnd& w = *host.Wizard();
    ASSERT_NE(w.GetPage(CConfigWnd::kMoisturePage), nullptr);
    EXPECT_EQ(w.GetPage(CConfigWnd::kMoisturePage)->GetTemplateId(), CConfigWnd::kEmptyPageTemplateId);
    EXPECT_EQ(w.GetTitleText(), u"保湿设置");
    EXPECT_EQ(w.TabSheet().GetLabel(0), ToHalfWidthText(u"保湿设置", 0));
}

TEST_F(WizardTest, HiddenWizardIsRebuiltAndRequest1223ForgetsIt) {
    RegisterStandIns();
    SetupWizardHost host(Sources(DialogLanguage::English), registry_);
    host.ShowConfigWnd(CConfigWnd::kMotorPage);
    const WindowHandle firstWindow = host.Wizard()->GetSafeHwnd();
    // The close box only hides the wizard; the host keeps the object until the next ShowConfigWnd
    // or CloseSetupWizard.
    ASSERT_TRUE(DialogInput(*host.Wizard()).Close());  // the close box
    ASSERT_NE(host.Wizard(), nullptr);
    EXPECT_FALSE(host.Wizard()->IsWindowVisible());
    mainDialog_.requests.clear();

    host.ShowConfigWnd(CConfigWnd::kSensorPage);
    // OnClose again, then the destructor's apply request, then a fresh wizard.
    EXPECT_EQ(mainDialog_.requests,
              (std::vector<Request>{{request::kPeripheralDrive, 0, 0}, {request::kPeripheralDrive, 0, 1},
                                    {request::kApplySettings, 0, 0}, {request::kApplySettings, 0, 0}}));
    CConfigWnd& fresh = *host.Wizard();
    // Handles are compared because a new wizard could be allocated at the old one's address.
    EXPECT_NE(fresh.GetSafeHwnd(), firstWindow);
    EXPECT_TRUE(fresh.IsWindowVisible());
    EXPECT_EQ(fresh.GetPage(CConfigWnd::kMotorPage), nullptr) << "pages of the old wizard are gone";
    EXPECT_EQ(fresh.GetCurrentPage(), CConfigWnd::kSensorPage);

    mainDialog_.requests.clear();
    host.CloseSetupWizard();
    EXPECT_EQ(host.Wizard(), nullptr);
    // One apply request comes from OnClose and one from the destructor.
    EXPECT_EQ(mainDialog_.Count(request::kApplySettings), 2u);
    host.CloseSetupWizard();  // nothing left to close
    EXPECT_EQ(mainDialog_.Count(request::kApplySettings), 2u);
}

TEST_F(WizardTest, LowAddressPermissionLastsUntilTheQueuedWritesAreDone) {
    std::atomic<bool> permission{false};
    std::atomic<int> pending{0};
    SetupWizardHost::Sources sources = Sources(DialogLanguage::English);
    sources.lowAddressWrites = [&permission](bool on) { permission = on; };
    sources.eepromWritesDone = [&pending] { return pending.load() == 0; };
    // The apply request queues writes, as the main window does.
    mainDialog_.onRequest = [&pending](uint32_t message, uintptr_t) {
        // Any count above zero holds the permission. It is set, not added to, so the two apply
        // requests of a close still leave 4.
        if (message == request::kApplySettings) pending = 4;
    };
    SetupWizardHost host(sources, registry_);
    host.ShowConfigWnd(CConfigWnd::kOtherPage);
    EXPECT_TRUE(permission.load());
    host.CloseSetupWizard();
    EXPECT_EQ(host.Wizard(), nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(permission.load()) << "writes still queued";
    pending = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // This thread only sleeps and never calls Tick(), so the permission has to fall from another
    // thread, which is why both variables are atomic. The 30 seconds are spent only when the test
    // fails.
    while (permission.load() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(permission.load());
    EXPECT_FALSE(host.HoldsLowAddressWrites());

    // A wizard opened again raises it again.
    host.ShowConfigWnd(CConfigWnd::kSensorPage);
    EXPECT_TRUE(permission.load());
}

}  // namespace
}  // namespace wizard_test
