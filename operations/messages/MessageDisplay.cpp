#include "operations/messages/MessageDisplay.h"

#include <chrono>

#include "common/LangText.h"
#include "common/LogFile.h"
#include "common/ScopedLock.h"
#include "common/StopWatch.h"
#include "history/HistoryAppend.h"
#include "operations/settings/EepromQueueWriter.h"
#include "operations/messages/MainWindowServices.h"
#include "platform/os/TextCodec.h"
#include "platform/ui/Prompts.h"
#include "printjob/transmit/PrintBusyGuard.h"
#include "printjob/records/PrintJobServices.h"

namespace {

constexpr const char kNetworkFailureWords[] = "网络连接失败，打印取消";
// Words of the Chinese text that make a message an error.
constexpr const char* kErrorWords[] = {"取消", "检查", "异常", "故障", "错误", "不符", "失败", "重启"};

bool Contains(const std::string& text, const char* word) { return text.find(word) != std::string::npos; }

std::string SystemSuffix(bool english, int number)
{
    return std::string(english ? "(System" : "(系统") + std::to_string(number) + ")";
}

// Ends the mark of an open box on every way out.
struct ShownMark {
    explicit ShownMark(std::atomic<uint8_t>& f) : flag(f) { flag.store(1); }
    ~ShownMark() { flag.store(0); }
    std::atomic<uint8_t>& flag;
};

}  // namespace

MessageDisplay::MessageDisplay(MainWindowServices& window) : window_(window) {}

MessageDisplay::~MessageDisplay()
{
    std::list<std::unique_ptr<Worker>> workers;
    {
        std::lock_guard<std::mutex> hold(workersLock_);
        workers.swap(workers_);
    }
    for (auto& worker : workers)
        if (worker->thread.joinable()) worker->thread.join();
}

void MessageDisplay::Sleep(int ms)
{
    if (sleep_)
        sleep_(ms);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void MessageDisplay::Reap()
{
    std::lock_guard<std::mutex> hold(workersLock_);
    for (auto it = workers_.begin(); it != workers_.end();) {
        if ((*it)->done.load()) {
            (*it)->thread.join();
            it = workers_.erase(it);
        } else {
            ++it;
        }
    }
}

void MessageDisplay::StartThread(std::function<void()> body)
{
    Reap();
    auto worker = std::make_unique<Worker>();
    Worker* w = worker.get();
    std::lock_guard<std::mutex> hold(workersLock_);
    w->thread = std::thread([w, body = std::move(body)] {
        body();
        w->done.store(true);
    });
    workers_.push_back(std::move(worker));
}

void MessageDisplay::ShowMessage(const std::string& chinese, const std::string& english, int board, bool onThread)
{
    if (!onThread) {
        ShowMessageNow(chinese, english, board);
        return;
    }
    StartThread([this, chinese, english, board] { ShowMessageNow(chinese, english, board); });
}

bool MessageDisplay::EnterMessageLock()
{
    platform::ui::UiLoop& loop = window_.GetUiLoop();
    if (!loop.IsUiThread()) {
        messageLock_.Enter();
        return true;
    }
    // The box of the message being shown needs this thread: keep the loop running while waiting.
    if (messageLock_.try_lock()) return true;
    return loop.RunModal([this] { return messageLock_.try_lock(); });
}

void MessageDisplay::Record(const std::string& narrow)
{
    if (!window_.IsLinkLost()) {
        const EventHistoryRecord record(narrow);
        // The write waits for the disk (it syncs): the UI thread hands it to a thread of its own.
        if (window_.GetUiLoop().IsUiThread())
            StartThread([record] { AppendWarnHistoryRecord(record); });
        else
            AppendWarnHistoryRecord(record);
    }
    window_.WriteLog(kLogCode, GetTimestampSuffix() + ":" + narrow + "\n");
}

void MessageDisplay::ShowMessageNow(std::string chinese, std::string english, int board)
{
    const bool englishMode = g_englishMode.load();
    const std::string given = chinese;
    chinese.append(21, ' ');
    english.append(21, ' ');
    if (board >= 0) {
        const std::string suffix = SystemSuffix(englishMode, board + 1);
        chinese += suffix;
        english += suffix;
    }

    std::atomic<uint8_t>& shown = window_.MessageBoxShownFlag();
    if (shown.load() != 0) {
        // One box at a time; what the operator cannot see now still leaves its trace.
        Record(englishMode ? english : chinese);
        return;
    }
    const bool aboutTheLink = Contains(chinese, kNetworkFailureWords) || given == EepromQueueWriter::kLinkLostTextZh;
    // What comes while a link is down (a command that failed for it) is that loss, which the
    // network failure tells: judged now, as the board may answer again before the settle ends.
    if (!aboutTheLink && window_.IsAnyBoardLinkDown()) {
        Record(englishMode ? english : chinese);
        return;
    }

    if (!EnterMessageLock()) {
        Record(englishMode ? english : chinese);
        return;
    }
    struct Leave {
        CriticalSection& lock;
        ~Leave() { lock.Leave(); }
    } leave{messageLock_};
    Record(englishMode ? english : chinese);

    bool error = false;
    Sleep(kSettleMs);
    // While a board is silent only the messages about the link itself reach the screen: the network
    // failure, and the notice that changes wait for the link (it is told only while it is lost).
    if (!aboutTheLink && window_.GetMissedCycleCount() != 0) return;
    // Marked only now: a message that ends without a box keeps none from showing (one that came
    // meanwhile waits for the lock and shows).
    ShownMark mark(shown);
    if (given == kNetworkFailureZh) {
        error = true;
        chinese += SystemSuffix(englishMode, window_.GetSilentBoardIndex() + 1);
    }
    PrintJobServices& jobSide = window_.GetPrintJobServices();
    for (const char* word : kErrorWords) {
        if (!Contains(chinese, word)) continue;
        error = true;
        jobSide.WriteErrorLog(kErrorLogCode, englishMode ? english : chinese);
        break;
    }

    std::atomic<uint8_t>& errorAlarm = window_.ErrorAlarmFlag();
    PrintBusyGuard lamps(jobSide, errorAlarm, error ? 1 : 0);
    const bool titledError = errorAlarm.load() != 0;
    const std::string title = englishMode ? (titledError ? "Error" : "Warning") : (titledError ? "错误" : "警告");
    const std::string text = (englishMode ? english : chinese) + std::string(16, ' ');
    // Either button only closes the box.
    window_.Prompts().MessageBox(platform::Utf8ToUtf16(text), platform::Utf8ToUtf16(title),
                                 platform::ui::MB_YESNO | platform::ui::MB_TOPMOST, window_.GetMainWindowHandle());
}

void MessageDisplay::AlarmMessageThread(const std::string& text)
{
    std::atomic<uint8_t>& warning = window_.WarningAlarmFlag();
    warning.store(1);
    PrintBusyGuard lamp(window_.GetPrintJobServices(), warning, 1);
    ShowMessage(text, text, -1, false);
    window_.AlarmRepeatWatch().Start();
}

void MessageDisplay::StartAlarmMessageThread(const std::string& text)
{
    StartThread([this, text] { AlarmMessageThread(text); });
}
