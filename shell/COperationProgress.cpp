/*
 * Drives a small progress window: the timer or a caller feeds fractions to SetProgress, which
 * moves the bar and counts the calls at 1.0 until Finish ends the dialog. Finish and the
 * destructor both release the mouse block before they notify the owner, so the owner's handler
 * runs with this window's block already gone.
 */
#include "shell/COperationProgress.h"

#include "platform/ui/DialogControls.h"

using namespace platform::ui;

COperationProgress::COperationProgress(UiLoop& loop, int mode, Dialog* parent)
    : Dialog(loop, mode == 0 ? kBarTemplate : kNoticeTemplate, parent), mode_(mode)
{
    AddMessageMap({ON_WM_TIMER(&COperationProgress::OnTimer)});
}

COperationProgress::~COperationProgress()
{
    block_.reset();
    Notify();
    DestroyWindow();
}

void COperationProgress::BlockInput()
{
    if (!block_) block_ = std::make_unique<ScopedMouseBlock>(Loop());
}

bool COperationProgress::OnInitDialog()
{
    if (mode_ == 0) {
        if (auto* bar = GetDlgItemAs<ProgressControl>(kBarId)) bar->SetRange32(0, 100);
        SetTimer(1, kTimerPeriodMs);
    }
    return Dialog::OnInitDialog();
}

void COperationProgress::SetTexts(const std::u16string& caption, const std::u16string& text)
{
    SetWindowText(caption);
    SetDlgItemText(kTextId, text);
}

void COperationProgress::OnTimer(uintptr_t id)
{
    if (id != 1) return;
    if (source_ != nullptr && mode_ == 0) SetProgress(source_->load());
}

void COperationProgress::SetProgress(double fraction)
{
    if (finished_) return;  // ended windows stay quiet until their holder lets them go
    if (mode_ == 0) {
        // Truncates: 0.756 shows as 75.
        if (auto* bar = GetDlgItemAs<ProgressControl>(kBarId)) bar->SetPos(static_cast<int>(fraction * 100.0));
    }
    // The comparison is exact, so 0.999 does not count. A lower fraction in between does not reset
    // the count; with a steady 1.0 from the timer, the sixth tick finishes the window.
    if (fraction != 1.0) return;
    if (DialogControl* text = GetDlgItem(kTextId)) text->ShowWindow(SW_SHOW);
    if (++completions_ < kFinishCalls) return;
    Finish();
}

void COperationProgress::OnOK()
{
    if (!finished_) Finish();
}

void COperationProgress::Finish()
{
    finished_ = true;
    KillTimer(1);
    block_.reset();
    EndDialog(IDOK);
    Notify();  // last: the owner may let this window go
}

void COperationProgress::Notify()
{
    if (owner_ != 0) Loop().SendMessage(owner_, kFinishedMessage, 0, NoticeId());
}
