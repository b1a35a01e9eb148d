#pragma once
// How an upgrade worker reaches its dialog. The link is shared by the dialog and every worker and
// outlives both: texts and the start button go to the dialog's window through the UI thread
// (dropped once the window is gone), boxes through the prompt service, and the progress value is
// read and written atomically.
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "boardlink/memory/CReadMIF.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/UiLoop.h"
#include "waveform/WatUpgrade.h"

class UpgradeWorkerLink : public WatUpgradeView, public std::enable_shared_from_this<UpgradeWorkerLink> {
public:
    // Messages the dialog handles on the UI thread.
    static constexpr uint32_t kMsgStatus = platform::ui::WM_USER + 1;       // lParam: const std::u16string*
    static constexpr uint32_t kMsgEnableStart = platform::ui::WM_USER + 2;  // wParam: enable
    static constexpr uint32_t kMsgRestoreCursor = platform::ui::WM_USER + 3;

    UpgradeWorkerLink(platform::ui::UiLoop& loop, platform::ui::UiPrompts* prompts);

    void Attach(platform::ui::WindowHandle window) { window_ = window; }
    void Detach() { window_ = 0; }

    void SetStatusText(const std::string& text) override;
    double* ProgressValue() override { return &progress_; }
    void EnableStartButton(bool enable) override;
    void RestoreCursor() override;
    void ShowMessage(const std::string& text, const std::string& caption) override;

    double Progress() const;
    void SetProgress(double value);

    // Runs the procedure on a detached thread that holds the link.
    void Start(std::function<void(UpgradeWorkerLink&)> procedure);
    // True once no worker runs (false when the time ran out first).
    bool WaitIdle(int milliseconds);
    bool Running() const;

    // The waveform writer the dialog's procedures use.
    CReadMIF& Mif() { return mif_; }

private:
    platform::ui::UiLoop& loop_;
    platform::ui::UiPrompts* prompts_;
    std::atomic<platform::ui::WindowHandle> window_{0};
    alignas(std::atomic_ref<double>::required_alignment) double progress_ = 0;
    CReadMIF mif_;
    mutable std::mutex mutex_;
    std::condition_variable idle_;
    int running_ = 0;
};
