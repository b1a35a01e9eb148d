/*
 * Joins the file view and the curve view into one window and passes messages between them.
 * OnInitDialog makes both views, links them to each other and to the host, and gives them their
 * first layout through OnSize. An edit in the curve view comes back as a message and ends as an
 * undo snapshot in the file view.
 */
#include "waveform/CWaveSetMain.h"

#include <algorithm>

#include "platform/ui/MessageMap.h"

using namespace platform::ui;

CWaveSetMain::CWaveSetMain(UiLoop& loop, UiPrompts* prompts)
    : Dialog(loop, kTemplateId, nullptr),
      prompts_(prompts),
      top_(std::make_unique<CTopFormView>(loop, prompts)),
      curve_(std::make_unique<CBottomFormView>(loop, prompts)) {
    AddMessageMap({ON_MESSAGE(CBottomFormView::kWaveEditedMessage, [this](uintptr_t, intptr_t) { return OnWaveEdited(); })});
}

CWaveSetMain::~CWaveSetMain() {
    // The upload worker runs on the file view's members, so it must have ended before the views
    // are destroyed.
    top_->WaitForUpload();
    top_->DestroyWindow();
    curve_->DestroyWindow();
    DestroyWindow();
}

bool CWaveSetMain::Open() {
    if (GetSafeHwnd() == 0) {
        if (!Create(nullptr)) return false;
    }
    ShowWindow(SW_SHOW);
    return true;
}

bool CWaveSetMain::OnInitDialog() {
    for (int i = 0; i < kHeadTabSlotsAdded; ++i) g_headTabSlots.push_back(i);
    const int slot = CurrentWaveSlot();
    if (slot >= 0) {
        g_waveSegments[size_t(slot)].clear();
        g_waveMarkers[size_t(slot)].clear();
    }
    if (!top_->Create(this) || !curve_->Create(this)) return false;
    top_->SetCurveView(curve_.get());
    top_->SetParentDialog(parentDialog_);
    top_->SetMainWindow(host_);
    curve_->SetNotifyWindow(this);
    top_->ShowWindow(SW_SHOW);
    curve_->ShowWindow(SW_SHOW);
    const UiRect client = GetClientRect();
    // The first layout is done by hand, since both views have to exist before OnSize can move
    // them.
    OnSize(client.Width(), client.Height());
    return true;
}

void CWaveSetMain::OnCancel() { ShowWindow(SW_HIDE); }

void CWaveSetMain::OnSize(int width, int height) {
    // The file view's row wraps on a narrow window and needs more height then.
    const int top = std::max({kTopRowHeight, kMinRowHeight, top_->ArrangeRows(width)});
    // A height of 700 under a 100-pixel row leaves 600; a height of 50 still gives 10, and the
    // curve pane then reaches below the client area.
    const int rest = std::max(height - top, kMinRowHeight);
    topPane_ = UiRect{0, 0, width, top};
    curvePane_ = UiRect{0, top, width, top + rest};
    top_->MoveWindow(topPane_);
    curve_->MoveWindow(curvePane_);
    curve_->SetClientSize(width, rest);
}

intptr_t CWaveSetMain::OnWaveEdited() {
    top_->SaveUndoSnapshot();
    return 0;
}
