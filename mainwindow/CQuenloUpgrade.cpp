// The board upgrade window's opener thread: it holds the window-open flag (the status UI thread
// slows down meanwhile) and hands the dialog what it needs from the window.
#include <cstdlib>
#include <mutex>
#include <thread>

#include "common/LangText.h"
#include "mainwindow/CQuenlo.h"
#include "platform/os/ThreadLanguage.h"

namespace {

// Runs the upgrade dialog on a thread of its own, at most one at a time. BoardUpgradeWindowThread
// claims the open flag, joins the previous thread and starts a new one, which fills the hand-over
// record, runs the opener and then releases the flag.
constexpr uint32_t kCheckWaveformsMessage = platform::ui::WM_USER + 202;  // message 1226
constexpr uint16_t kEnglish = 1033;
constexpr uint16_t kChinese = 2052;

}  // namespace

struct CQuenlo::UpgradeParts {
    std::atomic<bool> open{false};
    std::mutex lock;
    std::thread thread;
    ~UpgradeParts()
    {
        // Destroying a std::thread that is still joinable ends the process, so the window waits
        // here until the dialog has closed.
        if (thread.joinable()) thread.join();
    }
};

std::shared_ptr<CQuenlo::UpgradeParts> CQuenlo::MakeUpgradeParts() { return std::make_shared<UpgradeParts>(); }

bool CQuenlo::IsBoardUpgradeWindowOpen() const { return upgradeParts_->open.load(); }

bool CQuenlo::BoardUpgradeWindowThread(BoardUpgradeOpener opener)
{
    UpgradeParts& parts = *upgradeParts_;
    std::lock_guard<std::mutex> hold(parts.lock);
    // The exchange tests and claims in one step; a second request gets false and starts nothing.
    if (parts.open.exchange(true)) return false;
    if (parts.thread.joinable()) parts.thread.join();  // the last run has cleared the flag
    SetBoardUpgradeWindowOpen(true);
    parts.thread = std::thread([this, opener = std::move(opener)] {
        platform::SetThreadUILanguage(g_englishMode ? kEnglish : kChinese);
        BoardUpgradeHandOver handOver;
        handOver.boards = Boards();
        handOver.headBoardVersion = store_.WaitHeadBoardVersion();
        handOver.userId = uint32_t(std::strtoul(store_.GetUserIdTextA().c_str(), nullptr, 10));
        handOver.logLock = links_.LogLock();
        handOver.isPrinting = [this] { return state_.printing != 0 || state_.printJobRunning != 0; };
        handOver.clearWavesVerified = [this] {
            setup_.loop->Send([this] { jobWindow_.waveformsVerified = false; });
        };
        handOver.recheckWaveforms = [this] {
            if (setup_.hostDialog != 0) setup_.loop->SendMessage(setup_.hostDialog, kCheckWaveformsMessage);
        };
        opener(handOver);
        // The window's flag is lowered before open is released. In the other order a new start
        // could raise it and then have this thread lower it again.
        SetBoardUpgradeWindowOpen(false);
        upgradeParts_->open = false;
    });
    return true;
}
