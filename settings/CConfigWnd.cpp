/*
 * Creates wizard pages on demand from the registry's factories, binds each to the wizard's boards,
 * owner, codec and message map, and hands it to the tab sheet. Page buttons and tab clicks both
 * lead to ShowPage, after which the machine flags and the title are refreshed. The timer walks the
 * same page table and enables or disables controls by the busy tests; lock_ covers both that walk
 * and the showing of a page. Closing empties the sheet but keeps the page objects, which are
 * released by the next OnInitDialog or by the destructor.
 */
#include "settings/CConfigWnd.h"

#include <mutex>

#include "platform/os/TextCodec.h"
#include "platform/ui/DialogConstants.h"

using namespace platform::ui;

namespace {

struct PageTexts {
    const char* labelEn;
    const char* labelZh;
    const char* titleEn;
    const char* titleZh;
};

// Indexed by page number, so the rows must stay in the order of the Page enum. Pages 4 and 10
// share the English label "Ink"; only their titles tell them apart.
constexpr PageTexts kTexts[CConfigWnd::kPageCount] = {
    {"Print", "打印设置", "Printcmd config", "打印设置"},
    {"Motor", "电机设置", "Motor config", "电机设置"},
    {"Other config", "其他设置", "Other config", "其他设置"},
    {"Clean", "清洗设置", "Clean config", "清洗设置"},
    {"Ink", "墨序设置", "Ink order", "墨序设置"},
    {"Move test", "运动测试", "Move test", "运动测试"},
    {"Material", "纸宽设置", "Material config", "纸宽设置"},
    {"IO test", "外设测试", "IO test", "外设测试"},
    {"Sensor", "传感器设置", "Sensor config", "传感器设置"},
    {"Moisture", "保湿设置", "Moisture config", "保湿设置"},
    {"Ink", "墨量统计", "Ink quantity", "墨量统计"},
};

}  // namespace

// The registry is kept by reference and is consulted whenever a page is first shown, so it must
// outlive the wizard.
CConfigWnd::CConfigWnd(UiLoop& loop, const WizardPageRegistry& registry, std::vector<std::u16string> colourNames,
                       int modelHeadCount, int totalHeadCount, int initialPage, std::string vsdNames, Dialog* parent)
    : Dialog(loop, kTemplateId, parent), registry_(registry), initialPage_(initialPage) {
    context_.loop = &loop;
    context_.colourNames = std::move(colourNames);
    context_.modelHeadCount = modelHeadCount;
    context_.totalHeadCount = totalHeadCount;
    context_.vsdNames = std::move(vsdNames);
    platform::ui::MessageMap map{
        ON_NOTIFY(TCN_SELCHANGE, IDC_TABS, [this](NotifyHeader*, intptr_t* result) {
            if (result != nullptr) *result = 0;
            OnTabChanged();
        }),
        ON_WM_CLOSE([this] { OnClose(); }),
        ON_WM_TIMER([this](uintptr_t id) { OnTimer(id); }),
        ON_BN_CLICKED(kPageButtons[kInkQuantityPage], [this] { OnInkQuantity(); }),
    };
    // Pages 0 to 9 share one handler; the ink quantity button is mapped separately above because
    // it also runs a page hook. The page number is captured by value, since the loop variable is
    // gone when a click arrives.
    for (int page = 0; page < kInkQuantityPage; ++page)
        map.push_back(ON_BN_CLICKED(kPageButtons[size_t(page)], [this, page] { OnPageButton(page); }));
    AddMessageMap(std::move(map));
}

// The window is taken down here because the base class destructor runs only after pages_ and tabs_
// are gone.
CConfigWnd::~CConfigWnd() {
    SendToOwner(request::kApplySettings, 0, 0);
    // The page windows go with the wizard's; then the page objects.
    DestroyWindow();
    for (WizardPage& page : pages_) page = WizardPage();
}

void CConfigWnd::SetCleanSaveFlag(bool* flag) {
    context_.cleanSaveFlag = flag;
    if (flag != nullptr) *flag = false;
}

// The flags are not owned: the timer writes through these pointers, so they must stay valid while
// it runs. Null means the flag is not kept.
void CConfigWnd::SetMachineFlags(MachineState::Flag* autoInkStack, MachineState::Flag* motionTest) {
    autoInkStack_ = autoInkStack;
    motionTest_ = motionTest;
}

std::u16string CConfigWnd::PageTitle(int page) const {
    if (page < 0 || page >= kPageCount) return {};
    const PageTexts& t = kTexts[page];
    return platform::Utf8ToUtf16(English() ? t.titleEn : t.titleZh);
}

std::u16string CConfigWnd::PageLabel(int page) const {
    if (page < 0 || page >= kPageCount) return {};
    const PageTexts& t = kTexts[page];
    return platform::Utf8ToUtf16(English() ? t.labelEn : t.labelZh);
}

// Pages left from an earlier showing are dropped first, so they are built anew for this window.
// The tab control must be attached before ShowPage, which adds a tab to it. An initial page
// outside 0 to 10 shows nothing and leaves current_ unchanged.
bool CConfigWnd::OnInitDialog() {
    for (WizardPage& page : pages_) page = WizardPage();
    tabs_.Sheet().SubclassDlgItem(IDC_TABS, this);
    tabs_.Sheet().SetPagesFillClient(1);
    SetTimer(kTimerId, kTimerMs);
    ShowPage(initialPage_);
    UpdateMachineFlags();
    return true;
}

int CConfigWnd::GetTabOf(int page) const { return tabs_.TabOf(page); }

Dialog* CConfigWnd::GetPage(int page) const {
    return page >= 0 && page < kPageCount ? pages_[size_t(page)].dialog.get() : nullptr;
}

CMessageInfoBase* CConfigWnd::GetPageBase(int page) const {
    return page >= 0 && page < kPageCount ? pages_[size_t(page)].base : nullptr;
}

void CConfigWnd::BuildPage(int page) {
    WizardPage built;
    if (const WizardPageFactory factory = registry_.Find(page)) built = factory(context_);
    // A missing factory, or one that returns no dialog or no base, gives an empty page, so the
    // code below can rely on both pointers.
    if (!built.dialog || built.base == nullptr) built = MakeWizardPage(std::make_unique<EmptyWizardPage>(Loop()));
    built.dialog->SetLanguage(GetLanguage());
    CMessageInfoBase& base = *built.base;
    base.SetBoards(GetBoards());
    base.SetOwnerWindow(GetOwnerWindow());
    // The two hooks let a page do work on either side of BindMessages; boards and owner are
    // already set when the first one runs.
    if (built.beforeMessages) built.beforeMessages();
    base.BindMessages(GetCodec(), GetMessageMap());
    if (built.afterMessages) built.afterMessages();
    // Taken before the move, which leaves built.dialog null.
    Dialog* dialog = built.dialog.get();
    pages_[size_t(page)] = std::move(built);
    tabs_.Add(page, *dialog, PageLabel(page), PageTitle(page));
}

void CConfigWnd::ShowPage(int page) {
    if (page < 0 || page >= kPageCount) return;
    std::lock_guard<CriticalSection> hold(lock_);
    if (!pages_[size_t(page)].dialog) BuildPage(page);
    // Runs at every showing, the first included, so a kept page can refresh itself.
    if (pages_[size_t(page)].onShow) pages_[size_t(page)].onShow();
    tabs_.Select(page, *this, IDC_TITLE);
    current_ = page;
}

// Clean page: ink stack 0, motion test 0. Move or IO test page: 1 and 1. Other pages: 1 and 0.
void CConfigWnd::UpdateMachineFlags() {
    if (autoInkStack_ != nullptr) autoInkStack_->store(current_ != kCleanPage ? 1 : 0);
    if (motionTest_ != nullptr) motionTest_->store(current_ == kMoveTestPage || current_ == kIoTestPage ? 1 : 0);
}

void CConfigWnd::OnPageButton(int page) {
    ShowPage(page);
    UpdateMachineFlags();
    SetDlgItemText(IDC_TITLE, PageTitle(page));
}

// The hook is looked up after ShowPage, since the page may only just have been built. A tab click
// goes through OnPageButton instead and does not run it.
void CConfigWnd::OnInkQuantity() {
    ShowPage(kInkQuantityPage);
    UpdateMachineFlags();
    if (pages_[kInkQuantityPage].onInkQuantity) pages_[kInkQuantityPage].onInkQuantity();
    SetDlgItemText(IDC_TITLE, PageTitle(kInkQuantityPage));
}

void CConfigWnd::OnTabChanged() {
    const int page = tabs_.PageOfCurrentTab();
    // A notification for the page already current stops here, so its onShow is not repeated.
    if (page >= 0 && page != current_) OnPageButton(page);
}

bool CConfigWnd::BusyTest(bool withBoardError) const {
    if (printing_ && printing_()) return true;
    if (GetParameterValueByName(kBoardStateMessage, "PWMxx_Complete", 1.0) == 1.0) return true;
    if (withBoardError && GetEepromSetting("m_board_error", 1.0) == 1.0) return true;
    return AnyBoardBusy() == 1;
}

void CConfigWnd::OnTimer(uintptr_t id) {
    if (id != kTimerId) return;
    std::lock_guard<CriticalSection> hold(lock_);
    for (int page = 0; page < kPageCount; ++page) {
        CMessageInfoBase* base = pages_[size_t(page)].base;
        if (base == nullptr || tabs_.TabOf(page) < 0) continue;
        // Only the move test page ignores the board error: with m_board_error at 1 and all else
        // idle, its controls stay enabled while those of the other pages are disabled.
        const bool busy = page == kCleanPage      ? IsBoardBusyForCleaning()
                          : page == kMoveTestPage ? IsBoardBusyForMoveTest()
                                                  : IsBoardBusyNow();
        base->EnableControls(!busy);
    }
    UpdateMachineFlags();
}

void CConfigWnd::SendToOwner(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (GetOwnerWindow() != 0) Loop().SendMessage(GetOwnerWindow(), message, wParam, lParam);
}

void CConfigWnd::OnClose() {
    tabs_.Sheet().RemoveAllPages();
    // Stopped before the flags are reset below; a later tick would set them from current_ again.
    KillTimer(kTimerId);
    SendToOwner(request::kPeripheralDrive, 0, 0);
    SendToOwner(request::kPeripheralDrive, 0, 1);
    if (autoInkStack_ != nullptr) autoInkStack_->store(1);
    if (motionTest_ != nullptr) motionTest_->store(0);
    // What the close box turns into: the settings go to the boards and the window hides.
    SendToOwner(request::kApplySettings, 0, 0);
    EndDialog(IDCANCEL);
}
