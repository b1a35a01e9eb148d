/*
 * Writes holds of the UI thread to the day log, as they are reported and once more at exit, with
 * one lock for both callbacks.
 */
#include "app/UiWatchLog.h"

#include <atomic>

#include "common/CriticalSection.h"
#include "common/LogFile.h"
#include "platform/os/ProcessExit.h"

namespace {

CriticalSection g_watchLogLock;

}  // namespace

std::string UiHoldLogText(const platform::ui::UiHold& hold) {
    return "UI thread held " + std::to_string(hold.ms) + " ms: " + hold.what;
}

std::string LongestUiHoldLogText(const platform::ui::UiHold& hold) {
    // An empty name is taken as no hold at all, so ms is not printed.
    if (hold.what.empty()) return "UI thread longest hold 0 ms";
    return "UI thread longest hold " + std::to_string(hold.ms) + " ms: " + hold.what;
}

void InstallUiWatchLog() {
    static std::atomic<bool> installed{false};
    // exchange sets the flag and reads the old value in one step, so of two threads calling
    // together only one installs.
    if (installed.exchange(true)) return;
    platform::ui::SetUiHoldSink(
        [](const platform::ui::UiHold& hold) { AppendLogLine(UiHoldLogText(hold), &g_watchLogLock); });
    platform::AddExitFlusher(
        [] { AppendLogLine(LongestUiHoldLogText(platform::ui::LongestUiHold()), &g_watchLogLock); });
}
