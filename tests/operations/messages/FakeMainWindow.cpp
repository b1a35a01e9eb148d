/*
 * Stands in for the main window by answering each watchdog question and log call from the board
 * links when UseLinks has set them, and otherwise from the test's own fields and lock.
 */
#include "FakeMainWindow.h"

#include "boardlink/link/BoardLinkSet.h"
#include "boardlink/link/CodedLog.h"

namespace msgtest {

void HookedPrompts::SetHook(Hook hook)
{
    std::lock_guard<std::mutex> hold(lock_);
    hook_ = std::move(hook);
}

int HookedPrompts::ShowMessageBox(const platform::ui::MessageBoxRequest& request)
{
    Hook hook;
    {
        std::lock_guard<std::mutex> hold(lock_);
        // The copy lets the hook run with lock_ released, so a hook that blocks while the box is
        // open does not hold up SetHook.
        hook = hook_;
    }
    if (hook) hook(request);
    return ScriptedPrompts::ShowMessageBox(request);
}

// ui and boxes must stay declared before prompts, which is built from them.
FakeMainWindow::FakeMainWindow() : prompts(std::make_unique<platform::ui::UiPrompts>(ui.Loop(), boxes)) {}

FakeMainWindow::~FakeMainWindow() = default;

int FakeMainWindow::GetMissedCycleCount() { return links_ ? links_->GetMissedCycles() : missedCycles.load(); }

int FakeMainWindow::GetSilentBoardIndex() { return links_ ? links_->GetLastSilentBoard() : silentBoard.load(); }

bool FakeMainWindow::IsLinkLost() { return links_ ? links_->IsLinkLost() : linkLost.load(); }
bool FakeMainWindow::IsAnyBoardLinkDown() { return links_ ? links_->IsAnyLinkDown() : linkDown.load(); }

void FakeMainWindow::WriteLog(int code, const std::string& text)
{
    if (links_)
        links_->WriteLog(code, text);
    else
        WriteCodedLog(&logLock_, code, text);
}

}  // namespace msgtest
