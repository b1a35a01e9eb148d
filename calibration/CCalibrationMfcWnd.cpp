/*
 * Hosts the six calibration pages in one window, building each from its registered factory when it
 * is first chosen. The page buttons and the tab control both lead to CreatePages, which builds a
 * page if needed and selects it. Pages get their boards, messages and group count while they are
 * built, so those inputs must be set on the wizard beforehand. A timer keeps the controls of the
 * built pages enabled or disabled according to the busy state, and closing saves, requests the
 * write and hides the window.
 */
#include "calibration/CCalibrationMfcWnd.h"

#include <mutex>

#include "platform/os/TextCodec.h"
#include "platform/ui/DialogConstants.h"
#include "platform/ui/DialogTab.h"
#include "shell/MainDialogRequests.h"

using namespace platform::ui;

namespace {

struct PageLabels {
    const char* en;
    const char* zh;
};

// Indexed by page number, so the order must match the page constants and kPageButtons.
constexpr PageLabels kLabels[CCalibrationMfcWnd::kPageCount] = {
    {"Step calibration", "步进校准"},       {"Mechanical calibration", "机械校准"},
    {"Horizontal calibration", "水平校准"}, {"Color calibration", "套色校准"},
    {"Calibration Setting", "校准设置"},    {"Nozzle Omit", "喷嘴舍弃"},
};

}  // namespace

// The registry is kept by reference and is used whenever a page is first opened, so it must
// outlive the wizard. The context gets the constructor's values here and the others through the
// setters.
CCalibrationMfcWnd::CCalibrationMfcWnd(UiLoop& loop, const CalibrationPageRegistry& registry,
                                       std::map<std::string, std::vector<double>> vsdMap, int modelHeadCount,
                                       int bandHeight, Dialog* parent)
    : Dialog(loop, kTemplateId, parent), registry_(registry) {
    context_.loop = &loop;
    context_.vsdMap = std::move(vsdMap);
    context_.modelHeadCount = modelHeadCount;
    context_.bandHeight = bandHeight;
    platform::ui::MessageMap map{
        ON_NOTIFY(TCN_SELCHANGE, IDC_TABS, [this](NotifyHeader*, intptr_t* result) {
            if (result != nullptr) *result = 0;
            OnTabChanged();
        }),
        ON_WM_CLOSE([this] { OnClose(); }),
        ON_WM_TIMER([this](uintptr_t id) { OnTimer(id); }),
    };
    // The page number is captured by value, which gives every button its own page.
    for (int page = 0; page < kPageCount; ++page)
        map.push_back(ON_BN_CLICKED(kPageButtons[size_t(page)], [this, page] { OnPageButton(page); }));
    AddMessageMap(std::move(map));
}

CCalibrationMfcWnd::~CCalibrationMfcWnd() {
    // The page windows go with the wizard's; then the page objects.
    DestroyWindow();
    for (CalibrationPage& page : pages_) page = CalibrationPage();
}

std::u16string CCalibrationMfcWnd::PageLabel(int page) const {
    if (page < 0 || page >= kPageCount) return {};
    const bool english = GetLanguage() == DialogLanguage::English;
    return platform::Utf8ToUtf16(english ? kLabels[page].en : kLabels[page].zh);
}

bool CCalibrationMfcWnd::OnInitDialog() {
    // Drops pages left from an earlier window, so that CreatePages builds new ones for this one.
    for (CalibrationPage& page : pages_) page = CalibrationPage();
    tabs_.Sheet().SubclassDlgItem(IDC_TABS, this);
    // The pages cover the tab strip: pages are chosen with the buttons.
    tabs_.Sheet().SetPagesFillClient(1);
    if (DialogControl* title = GetDlgItem(IDC_TITLE)) title->SetTextColor(kTitleColor);
    SetTimer(kTimerId, kTimerMs);
    CreatePages(kCalibrationStepPage);
    return true;
}

int CCalibrationMfcWnd::GetTabOf(int page) const { return tabs_.TabOf(page); }

Dialog* CCalibrationMfcWnd::GetPage(int page) const {
    return page >= 0 && page < kPageCount ? pages_[size_t(page)].dialog.get() : nullptr;
}

CMessageInfoBase* CCalibrationMfcWnd::GetPageBase(int page) const {
    return page >= 0 && page < kPageCount ? pages_[size_t(page)].base : nullptr;
}

// Builds the page from a copy of the context, with the boards as they are at this moment.
void CCalibrationMfcWnd::BuildPage(int page) {
    CalibrationPageContext context = context_;
    context.boards = GetBoards();
    CalibrationPage built;
    if (const CalibrationPageFactory factory = registry_.Find(page)) built = factory(context);
    // A page number without a factory, or a factory result without a dialog or base, becomes an
    // empty page. Everything below can therefore rely on both pointers.
    if (!built.dialog || built.base == nullptr) built = MakeCalibrationPage(std::make_unique<EmptyWizardPage>(Loop()));
    built.dialog->SetLanguage(GetLanguage());
    CMessageInfoBase& base = *built.base;
    base.SetRequestWindow(GetOwnerWindow());
    // The nozzle omit page gets only the language and the owner window here, without messages or a
    // group count.
    if (page != kCalibrationNozzleOmitPage) {
        base.BindMessages(GetCodec(), GetMessageMap());
        if (page == kCalibrationSettingsPage) base.SetBoards(GetBoards());
        base.SetGroupCount(context_.groupCount);
    }
    // Taken before the move, which empties built; the dialog object itself stays where it is.
    Dialog* dialog = built.dialog.get();
    pages_[size_t(page)] = std::move(built);
    tabs_.Add(page, *dialog, PageLabel(page), PageLabel(page));
}

// A page already built is only selected again, so its state survives switching. The lock is the
// one OnTimer takes while it goes through the pages.
void CCalibrationMfcWnd::CreatePages(int page) {
    if (page < 0 || page >= kPageCount) return;
    std::lock_guard<CriticalSection> hold(lock_);
    if (!pages_[size_t(page)].dialog) BuildPage(page);
    tabs_.Select(page, *this, IDC_TITLE);
}

void CCalibrationMfcWnd::OnPageButton(int page) {
    CreatePages(page);
    // Must follow CreatePages, since the first press is what fills in refreshVoltages. Later
    // presses refresh as well, because the kept page would otherwise show old readings.
    if (page == kCalibrationSettingsPage && pages_[size_t(page)].refreshVoltages) pages_[size_t(page)].refreshVoltages();
    SetDlgItemText(IDC_TITLE, PageLabel(page));
}

void CCalibrationMfcWnd::OnTabChanged() {
    // The sheet already shows the clicked page; the title follows it through CreatePages.
    const int page = tabs_.PageOfCurrentTab();
    if (page >= 0) CreatePages(page);
}

// An unset printing test counts as not printing; the board state is then the only criterion.
bool CCalibrationMfcWnd::IsBusyNow() const { return (printing_ && printing_()) || IsBoardBusy(); }

void CCalibrationMfcWnd::OnTimer(uintptr_t id) {
    if (id != kTimerId) return;
    std::lock_guard<CriticalSection> hold(lock_);
    for (int page = 0; page < kPageCount; ++page) {
        // Pages not built yet have no tab and are skipped.
        if (tabs_.TabOf(page) < 0) continue;
        if (CMessageInfoBase* base = pages_[size_t(page)].base) base->EnableControls(!IsBusyNow());
    }
}

void CCalibrationMfcWnd::SendToOwner(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (GetOwnerWindow() != 0) Loop().SendMessage(GetOwnerWindow(), message, wParam, lParam);
}

// The nozzle omit data is saved before the owner is asked to apply the settings, and the window is
// hidden last. If that page was never opened, there is nothing to save from it.
void CCalibrationMfcWnd::OnClose() {
    if (pages_[kCalibrationNozzleOmitPage].dialog && pages_[kCalibrationNozzleOmitPage].saveToJson)
        pages_[kCalibrationNozzleOmitPage].saveToJson();
    // The cancel command: the settings go to the boards, the wizard hides and keeps its pages.
    SendToOwner(request::kApplySettings, 0, 0);
    EndDialog(IDCANCEL);
}
