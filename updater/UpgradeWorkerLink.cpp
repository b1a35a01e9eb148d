/*
 * Carries the calls of an upgrade procedure from its own thread to the dialog: window changes
 * travel as messages to window_, boxes go to the prompt service. Start counts each procedure in
 * running_ under mutex_, and the count falling back to zero is what WaitIdle waits for.
 */
#include "updater/UpgradeWorkerLink.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/os/TextCodec.h"

UpgradeWorkerLink::UpgradeWorkerLink(platform::ui::UiLoop& loop, platform::ui::UiPrompts* prompts)
    : loop_(loop), prompts_(prompts)
{
    // The waveform writer's own result boxes (top-most, without owner).
    mif_.SetPrompt([this](const std::string& text, const std::string& caption) {
        if (prompts_)
            prompts_->MessageBox(platform::Utf8ToUtf16(text), platform::Utf8ToUtf16(caption),
                                 platform::ui::MB_OKCANCEL | platform::ui::MB_TOPMOST);
    });
}

void UpgradeWorkerLink::SetStatusText(const std::string& text)
{
    // The message carries the address of this local string, so a handler that keeps the text must
    // copy it: the string is gone once this call returns.
    const std::u16string wide = platform::Utf8ToUtf16(text);
    loop_.SendMessage(window_, kMsgStatus, 0, reinterpret_cast<intptr_t>(&wide));
}

void UpgradeWorkerLink::EnableStartButton(bool enable) { loop_.SendMessage(window_, kMsgEnableStart, enable ? 1 : 0); }

void UpgradeWorkerLink::RestoreCursor() { loop_.SendMessage(window_, kMsgRestoreCursor); }

void UpgradeWorkerLink::ShowMessage(const std::string& text, const std::string& caption)
{
    if (!prompts_) return;
    prompts_->MessageBox(platform::Utf8ToUtf16(text), platform::Utf8ToUtf16(caption),
                         platform::ui::MB_OKCANCEL | platform::ui::MB_TOPMOST, window_);
}

double UpgradeWorkerLink::Progress() const
{
    return std::atomic_ref<double>(const_cast<double&>(progress_)).load();
}

void UpgradeWorkerLink::SetProgress(double value) { std::atomic_ref<double>(progress_).store(value); }

void UpgradeWorkerLink::Start(std::function<void(UpgradeWorkerLink&)> procedure)
{
    {
        // Counted before the thread exists, so a WaitIdle straight after Start cannot find zero
        // and return too early.
        std::lock_guard<std::mutex> hold(mutex_);
        ++running_;
    }
    // The captured self keeps the link alive until the procedure is done; the link must therefore
    // be owned by a shared_ptr.
    std::thread([self = shared_from_this(), procedure = std::move(procedure)] {
        procedure(*self);
        std::lock_guard<std::mutex> hold(self->mutex_);
        --self->running_;
        self->idle_.notify_all();
    }).detach();
}

bool UpgradeWorkerLink::WaitIdle(int milliseconds)
{
    std::unique_lock<std::mutex> hold(mutex_);
    // The condition is tested before waiting, so an idle link returns true at once, even with 0
    // ms.
    return idle_.wait_for(hold, std::chrono::milliseconds(milliseconds), [this] { return running_ == 0; });
}

bool UpgradeWorkerLink::Running() const
{
    std::lock_guard<std::mutex> hold(mutex_);
    return running_ > 0;
}
