#pragma once
// The calibration wizard: a modeless window with six page buttons down the left, a title line in
// yellow and a tab control covered by the pages. A page is made the first time its button is
// pressed and kept until the wizard goes. A 100 ms timer switches the registered controls of
// every made page off while the boards must not be driven, also while the wizard is hidden.
//
// Closing saves the nozzle-omit table (when that page exists), asks the main dialog to write the
// changed settings (1159) and hides the wizard; Enter and Esc do nothing. UI thread only.
//
//   CCalibrationMfcWnd w(loop, registry, store.GetVsdMap(), heads, bandHeight);
//   w.SetGroupCount(..); w.SetDataSocketMap(..); w.SetColorNames(..); w.SetRequestWindow(..);
//   w.BindMessages(..); w.SetBoards(..); w.SetPrintingTest(..); w.SetBoardHeadCounts(..);
//   w.Create();
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "calibration/CalibrationPages.h"
#include "common/CriticalSection.h"
#include "platform/ui/Dialog.h"
#include "shell/CMessageInfoBase.h"
#include "settings/WizardPageTabs.h"
#include "shell/TabSheet.h"

class CCalibrationMfcWnd : public platform::ui::Dialog, public CMessageInfoBase {
public:
    static constexpr int kTemplateId = 149;
    // An empty child page, for page numbers without a factory.
    static constexpr int kEmptyPageTemplateId = EmptyWizardPage::kTemplateId;
    static constexpr int kPageCount = kCalibrationPageCount;
    static constexpr int IDC_TITLE = 1131;
    static constexpr int IDC_TABS = 4068;
    static constexpr uintptr_t kTimerId = 0;
    static constexpr uint32_t kTimerMs = 100;
    static constexpr uint32_t kTitleColor = 0x0000FFFF;  // yellow, 0x00BBGGRR
    // Button of pages 0 to 5.
    static constexpr std::array<int, kPageCount> kPageButtons{1127, 1128, 1129, 1134, 1130, 1133};

    CCalibrationMfcWnd(platform::ui::UiLoop& loop, const CalibrationPageRegistry& registry,
                       std::map<std::string, std::vector<double>> vsdMap, int modelHeadCount, int bandHeight,
                       platform::ui::Dialog* parent = nullptr);
    ~CCalibrationMfcWnd() override;

    // ---- inputs, before the window is made
    void SetGroupCount(int count) {
        context_.groupCount = count;
        CMessageInfoBase::SetGroupCount(count);
    }
    void SetDataSocketMap(std::vector<int> map) { context_.dataSocketMap = std::move(map); }
    void SetColorNames(std::vector<std::string> names) { context_.colorNames = std::move(names); }
    void SetBoardHeadCounts(std::vector<int> counts) { context_.boardHeadCounts = std::move(counts); }
    // The main window's print-job-running test; none: never printing.
    void SetPrintingTest(std::function<bool()> printing) { printing_ = std::move(printing); }

    bool OnInitDialog() override;
    // Enter and Esc: nothing; only the close box closes.
    void OnOK() override {}
    void OnCancel() override {}

    // Makes page 0-5 on first use and shows it; other numbers do nothing.
    void CreatePages(int page);
    void OnClose();
    // The busy test of the timer.
    bool IsBusyNow() const;

    // ---- state
    // -1 for a page not made.
    int GetTabOf(int page) const;
    platform::ui::Dialog* GetPage(int page) const;
    CMessageInfoBase* GetPageBase(int page) const;
    CTabSheet& TabSheet() { return tabs_.Sheet(); }
    std::u16string GetTitleText() const { return GetDlgItemText(IDC_TITLE); }
    std::u16string PageLabel(int page) const;

private:
    void OnPageButton(int page);
    void OnTabChanged();
    void OnTimer(uintptr_t id);
    void BuildPage(int page);
    void SendToOwner(uint32_t message, uintptr_t wParam, intptr_t lParam);

    const CalibrationPageRegistry& registry_;
    CriticalSection lock_;
    CalibrationPageContext context_;
    std::function<bool()> printing_;
    WizardPageTabs tabs_;
    std::array<CalibrationPage, kPageCount> pages_;
};
