#pragma once
// The small progress window of long operations: a bar that follows a fraction owned by the
// operation (mode 0, template 179) or only a text (text-only mode, template 6326). At 1.0 it shows
// its closing text; on the sixth call at 1.0 it tells its owner window (WM_USER+151) and ends.
// Its destruction tells the owner once more. The notices carry the window's own id in lParam, so
// the owner can tell which window finished.
//
// Every window holds its own mouse input block when asked to (BlockInput), released when the
// window ends or goes: one window can never leave a block of another behind.
#include <atomic>
#include <memory>
#include <string>

#include "platform/ui/Dialog.h"

class COperationProgress : public platform::ui::Dialog {
public:
    static constexpr int kBarTemplate = 179;
    static constexpr int kNoticeTemplate = 6326;
    static constexpr int kBarId = 1025;
    static constexpr int kTextId = 1082;
    static constexpr uint32_t kFinishedMessage = platform::ui::WM_USER + 151;
    static constexpr int kFinishCalls = 6;  // calls at 1.0 until the window ends
    static constexpr uint32_t kTimerPeriodMs = 1;

    // mode 0 shows the bar (template 179); any other mode only the text (template 6326).
    COperationProgress(platform::ui::UiLoop& loop, int mode, platform::ui::Dialog* parent = nullptr);
    ~COperationProgress() override;

    int GetMode() const { return mode_; }
    // The window told when the operation ends; 0 tells nobody.
    void SetOwnerWindow(platform::ui::WindowHandle owner) { owner_ = owner; }
    // The fraction the timer follows in mode 0; null for none.
    void SetProgressSource(const std::atomic<double>* source) { source_ = source; }
    // Holds a mouse input block until the window ends or goes.
    void BlockInput();
    bool IsBlockingInput() const { return block_ != nullptr; }

    void SetTexts(const std::u16string& caption, const std::u16string& text);
    void SetProgress(double fraction);
    // True once the window has ended (sixth 1.0 or OK).
    bool HasFinished() const { return finished_; }
    int GetCompletionCount() const { return completions_; }
    // The id the notices carry in lParam.
    intptr_t NoticeId() const { return reinterpret_cast<intptr_t>(this); }

    bool OnInitDialog() override;
    void OnOK() override;
    // Esc and the close box do not end an operation's window.
    void OnCancel() override {}

private:
    void OnTimer(uintptr_t id);
    void Finish();
    void Notify();

    const int mode_;
    platform::ui::WindowHandle owner_ = 0;
    const std::atomic<double>* source_ = nullptr;
    int completions_ = 0;
    bool finished_ = false;
    std::unique_ptr<platform::ui::ScopedMouseBlock> block_;
};
