#pragma once
// The setup wizard: one modeless window that hosts the eleven settings and test pages in a tab
// sheet, with a column of page buttons. A page is built the first time it is shown and then
// kept; the tab order is the order of first use, so a page-to-tab map selects the tab. A 100 ms
// timer switches the controls of every built page by the machine state and keeps the main
// window's automatic ink-stack and motion-test flags in step with the current page.
//
// Choices:
// - Every page change, a click on a tab included, goes through ShowPage, so the current page,
//   the title and the machine flags always belong to the page shown.
// - Enter and Esc never act on the wizard itself; only the close box (OnClose) hides it.
// - Page labels and titles follow the wizard's dialog language.
// UI thread only.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "boardlink/motion/MachineState.h"
#include "common/CriticalSection.h"
#include "platform/ui/Dialog.h"
#include "settings/WizardPageTabs.h"
#include "settings/WizardPages.h"
#include "shell/CMessageInfoBase.h"
#include "shell/MainDialogRequests.h"
#include "shell/TabSheet.h"

class CConfigWnd : public platform::ui::Dialog, public CMessageInfoBase {
public:
    static constexpr int kTemplateId = 63002;
    static constexpr int kEmptyPageTemplateId = EmptyWizardPage::kTemplateId;
    static constexpr int kPageCount = kWizardPageCount;
    static constexpr int IDC_TITLE = 1131;
    static constexpr int IDC_TABS = 4068;
    static constexpr int IDC_PRINT_CONFIG = 63003;
    static constexpr uintptr_t kTimerId = 0;
    static constexpr uint32_t kTimerMs = 100;
    enum Page : int {
        kPrintPage = kWizardPrintPage, kMotorPage, kOtherPage, kCleanPage, kInkOrderPage, kMoveTestPage,
        kMaterialPage, kIoTestPage, kSensorPage, kMoisturePage, kInkQuantityPage
    };
    // Button ids of pages 0 to 10, top to bottom.
    static constexpr std::array<int, kPageCount> kPageButtons{63003, 63004, 1129, 63011, 63006, 1106,
                                                              63010, 63012, 63013, 63014, 63019};

    CConfigWnd(platform::ui::UiLoop& loop, const WizardPageRegistry& registry, std::vector<std::u16string> colourNames,
               int modelHeadCount, int totalHeadCount, int initialPage, std::string vsdNames,
               platform::ui::Dialog* parent = nullptr);
    // Sends the apply request (1159), then destroys the window and the built pages.
    ~CConfigWnd() override;

    // ---- binding, before the window is made
    void SetHeadGroupCount(int count) { context_.headGroupCount = count; }
    // Stores the pointer and clears the flag.
    void SetCleanSaveFlag(bool* flag);
    void SetCleanProcedureTable(CleanProcedureTable* table) { context_.cleanTable = table; }
    void SetMachineFlags(MachineState::Flag* autoInkStack, MachineState::Flag* motionTest);
    // The print-job-running test of the busy tests; none: never printing.
    void SetPrintingTest(std::function<bool()> printing) { printing_ = std::move(printing); }
    void SetPrompts(platform::ui::UiPrompts* prompts) { context_.prompts = prompts; }

    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}

    // Builds the page (0 to 10) on first use and makes it current; other numbers do nothing.
    void ShowPage(int page);
    // The close box: tabs forgotten, timer stopped, peripheral outputs of boards 0 and 1 off,
    // flags reset, the apply request sent, the window hidden.
    void OnClose();
    void UpdateMachineFlags();
    void OnInkQuantity();

    // The busy tests of the timer.
    bool IsBoardBusyNow() const { return BusyTest(true); }
    bool IsBoardBusyForCleaning() const { return BusyTest(true); }
    bool IsBoardBusyForMoveTest() const { return BusyTest(false); }

    // ---- state
    int GetCurrentPage() const { return current_; }
    // -1 for a page not built.
    int GetTabOf(int page) const;
    platform::ui::Dialog* GetPage(int page) const;
    CMessageInfoBase* GetPageBase(int page) const;
    CTabSheet& TabSheet() { return tabs_.Sheet(); }
    std::u16string GetTitleText() const { return GetDlgItemText(IDC_TITLE); }
    std::u16string PageTitle(int page) const;
    std::u16string PageLabel(int page) const;

private:
    void OnTimer(uintptr_t id);
    void OnPageButton(int page);
    void OnTabChanged();
    void BuildPage(int page);
    bool BusyTest(bool withBoardError) const;
    void SendToOwner(uint32_t message, uintptr_t wParam, intptr_t lParam);
    bool English() const { return GetLanguage() == platform::ui::DialogLanguage::English; }

    const WizardPageRegistry& registry_;
    int current_ = 0;
    CriticalSection lock_;
    WizardPageContext context_;
    const int initialPage_;
    MachineState::Flag* autoInkStack_ = nullptr;
    MachineState::Flag* motionTest_ = nullptr;
    std::function<bool()> printing_;
    WizardPageTabs tabs_;
    std::array<WizardPage, kPageCount> pages_;
};
