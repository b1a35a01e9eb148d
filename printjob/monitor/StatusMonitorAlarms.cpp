// The monitor's thread, its pause and popup threads, the link-fault and error-word checks and
// the wait window of the host dialog.
#include <chrono>
#include <cmath>
#include <cstdint>

#include "boardlink/link/Cwinpcap.h"
#include "boardlink/records/VersionText.h"
#include "codec/Decode.h"
#include "common/LangText.h"
#include "common/ScopedLock.h"
#include "common/TextConvert.h"
#include "printjob/monitor/PrinterStatusMonitor.h"

PrinterStatusMonitor::PrinterStatusMonitor(StatusMonitorServices& window, const platform::Clock& clock)
    : window_(window), clock_(clock)
{
}

// Joining here keeps the threads from outliving the members they use, and a std::thread destroyed
// while still joinable would end the process. The window must therefore outlive the monitor.
PrinterStatusMonitor::~PrinterStatusMonitor() { Stop(); }

void PrinterStatusMonitor::Start()
{
    std::lock_guard<std::mutex> hold(mutex_);
    // Stop leaves stop_ set and nothing here clears it, so a Start after Stop has no effect
    // either.
    if (thread_.joinable() || stop_) return;
    thread_ = std::thread([this] {
        for (;;) {
            MonitorPrinterStatus();
            if (!Sleep(kCyclePauseMs)) return;
        }
    });
}

void PrinterStatusMonitor::Stop()
{
    {
        // The flag changes under mutex_ so that a sleeper between its test of stop_ and its wait
        // cannot miss the wake-up. The lock must be gone before the join, because the monitor
        // thread takes it in Sleep.
        std::lock_guard<std::mutex> hold(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
    // Joined after the monitor thread, which can no longer launch helpers by then.
    JoinHelpers();
}

bool PrinterStatusMonitor::Sleep(int ms)
{
    {
        // Tested first because an injected sleep knows nothing of stop_; after the stop request no
        // sleep begins.
        std::lock_guard<std::mutex> hold(mutex_);
        if (stop_) return false;
    }
    if (sleep_) return sleep_(ms);
    std::unique_lock<std::mutex> hold(mutex_);
    // wait_for returns the predicate, true once stop_ is set, so the negation gives true for a
    // full sleep and false for a stopped one.
    return !wake_.wait_for(hold, std::chrono::milliseconds(ms), [this] { return stop_; });
}

void PrinterStatusMonitor::Launch(std::function<void()> body)
{
    std::lock_guard<std::mutex> hold(helperLock_);
    // Finished helpers are joined as new ones start, so the list stays short.
    for (auto it = helpers_.begin(); it != helpers_.end();) {
        if (it->done.load()) {
            it->thread.join();
            it = helpers_.erase(it);
        } else {
            ++it;
        }
    }
    // The thread keeps a reference to its list element, so the container must not move elements; a
    // std::list does not. The lock is held until helper.thread is assigned, so a body that ends at
    // once cannot be joined too early by another Launch.
    Helper& helper = helpers_.emplace_back();
    helper.thread = std::thread([&helper, body = std::move(body)] {
        body();
        helper.done = true;
    });
}

void PrinterStatusMonitor::JoinHelpers()
{
    std::list<Helper> finished;
    {
        std::lock_guard<std::mutex> hold(helperLock_);
        // The splice relinks the nodes without moving them, so references held by running threads
        // stay valid. The joins then run without helperLock_ and do not block Launch; a helper
        // launched after the splice is left for the next call.
        finished.splice(finished.end(), helpers_);
    }
    for (Helper& helper : finished)
        if (helper.thread.joinable()) helper.thread.join();
}

bool PrinterStatusMonitor::StartPauseForAlarm(int code, const std::string& text)
{
    if (!window_.TestFlag(MonitorFlag::Printing) || window_.TestFlag(MonitorFlag::MonitorPaused)) return false;
    window_.DisableToolbarForPause();
    // Taken here as well as by the thread, so a check that comes before the thread has run
    // starts no second pause.
    window_.SetFlag(MonitorFlag::MonitorPaused, true);
    // Code and text are captured by value, since the caller's string may be gone when the thread
    // runs.
    Launch([this, code, text] { PauseForAlarm(code, text); });
    return true;
}

// Both flags are on before PausePrintAsync is called. MonitorPaused is set again because this
// method can also be called directly, without StartPauseForAlarm.
void PrinterStatusMonitor::PauseForAlarm(int code, const std::string& text)
{
    window_.WriteLog(code, text);
    window_.SetFlag(MonitorFlag::MonitorPaused, true);
    window_.SetFlag(MonitorFlag::PauseRequest, true);
    window_.PausePrintAsync();
    window_.PostToolTip("Toolbar_Pause", PickLangString("继续打印", "Continue printing"));
    window_.PostEnableControl("Toolbar_Clean", true);
}

bool PrinterStatusMonitor::IsBoardLinkFault(int board)
{
    // Board 0 gates the test for every board: until its InitStatus is 1, a ConnectStatus of 0 does
    // not count as a fault.
    return window_.BoardStatus(board, "ConnectStatus") == 0 && window_.BoardStatus(0, "InitStatus") == 1;
}

void PrinterStatusMonitor::CheckErrorMarkWord(Cwinpcap* board)
{
    if (board == nullptr) return;
    _Message* reply = board->GetMessage("打印返回");
    Decode* codec = board->GetCodec();
    if (reply == nullptr || codec == nullptr) return;
    struct Bit {
        int offset;
        std::string name;
    };
    std::vector<Bit> set;
    {
        // The lock covers just the reading of the reply. The set bits are copied out, so flags and
        // popups are handled after it is released.
        ScopedLock hold(&reply->lock);
        const double word = codec->getParmentValue(reply, "ErrorMarkWord");
        // NaN and infinity are kept out of the cast, where they would be undefined. A zero word
        // ends the check before the single bits are read.
        if (!std::isfinite(word) || uint32_t(word) == 0) return;
        const int base = codec->getIndex(reply, "b0:Re_Frame_Ver_Err");
        if (base < 0) return;
        const int count = codec->getParmCount(reply);
        // A bit's number is its distance from the first bit field: with base 40, a nonzero field
        // 51 is bit 11.
        for (int i = base; i < count; ++i)
            if (codec->getParmentValue(reply, i) != 0) set.push_back({i - base, codec->get_markid(reply, i) + " Error"});
    }
    const bool severalBoards = window_.BoardCount() > 1;
    const std::vector<int> fatal = window_.FatalErrorBits();
    for (const Bit& bit : set) {
        for (int entry : fatal) {
            // Bits 11 and 12 are fatal on a single-board machine only.
            if (severalBoards && (entry == 11 || entry == 12)) continue;
            if (entry != bit.offset) continue;
            // Only a running job gets the cancel request; the alarm is raised in either case.
            if (window_.TestFlag(MonitorFlag::Printing)) window_.SetFlag(MonitorFlag::CancelRequest, true);
            const std::string number = std::to_string(board->GetBoardNumber());
            ShowAlarmOnThread(bit.name + ",打印取消,请重启打印机！" + "(系统" + number + ")",
                              bit.name + ",Cancel printing,Please restart the printer!" + "(System" + number + ")");
            // One alarm per bit, even if the fatal list names it twice.
            break;
        }
    }
}

void PrinterStatusMonitor::ShowAlarmOnThread(const std::string& chinese, const std::string& english)
{
    Launch([this, chinese, english] {
        // Tested on the new thread, so it is the state at the time of showing that counts, not the
        // state at the call.
        if (!window_.TestFlag(MonitorFlag::MessageBoxOpen)) window_.ShowMonitorMessage(chinese, english, -1, false);
    });
}

void PrinterStatusMonitor::ShowPaperMovementAlarm()
{
    Launch([this] {
        window_.ShowMonitorMessage("纸张运动异常，打印取消!", "Abnormal paper movement, printing cancelled!", -1, false);
    });
}

// Blocks the calling thread while holds() stays true, for about 5 seconds at most, and closes the
// window on each way out, a stop request included.
void PrinterStatusMonitor::RunWaitWindow(const std::string& longChinese, const std::string& longEnglish,
                                         const std::string& shortChinese, const std::string& shortEnglish, int board,
                                         bool closeFirst, const std::function<bool()>& holds)
{
    if (closeFirst) window_.SendHostMessage(kWmCloseWaitWindow, 0, 0);
    CString suffix;
    FormatSystemSuffix(suffix, board, window_.BoardCount());
    {
        // Released before the message is sent: SendHostMessage waits for the host, and a host
        // thread calling WaitText meanwhile would otherwise wait for this lock forever.
        std::lock_guard<std::mutex> hold(waitTextLock_);
        waitText_ = PickLangText(AnsiToWide(longChinese), longEnglish) + suffix;
        waitCaption_ = PickLangText(AnsiToWide(shortChinese), shortEnglish) + suffix;
    }
    // The host reads both texts while it handles the message; only this thread writes them.
    window_.SendHostMessage(kWmShowWaitWindow, reinterpret_cast<uintptr_t>(&waitText_),
                            reinterpret_cast<intptr_t>(&waitCaption_));
    // Taken after the show message has returned, so the host's handling time does not count.
    // Opened at 20000, the wait ends at 25000 at the latest, give or take one poll.
    const uint64_t opened = Now();
    while (holds() && Now() - opened < 5000)
        if (!Sleep(1)) break;
    window_.SendHostMessage(kWmCloseWaitWindow, 0, 0);
}

CString PrinterStatusMonitor::WaitText() const
{
    std::lock_guard<std::mutex> hold(waitTextLock_);
    return waitText_;
}

CString PrinterStatusMonitor::WaitCaption() const
{
    std::lock_guard<std::mutex> hold(waitTextLock_);
    return waitCaption_;
}
