/*
 * Brings the program up to a running main window with its board links and takes it down again. Run
 * does the whole start without a display; a windowed caller instead calls Prepare,
 * BuildMainWindowParts and StartBoardLinks itself. Prepare has to come first, because the language
 * and the single-copy lock are settled there before any thread or link exists. What follows goes
 * through window_; Links, Store and Config answer null until it is built. Shutdown undoes the
 * start and gives the lock back last.
 */
#include "app/ApplicationStartup.h"

#include <chrono>
#include <string>
#include <thread>

#include "app/ConsolePrompts.h"
#include "boardlink/link/BoardLinkSet.h"
#include "boardlink/link/Cwinpcap.h"
#include "boardlink/startup/StartupConfig.h"
#include "boardlink/store/CParamStore.h"
#include "boardlink/writeback/LanguageSwitch.h"
#include "common/LangText.h"
#include "common/LogFile.h"
#include "common/Paths.h"
#include "mainwindow/CQuenlo.h"
#include "platform/os/Folders.h"
#include "platform/os/ReplaceFile.h"
#include "platform/os/ThreadLanguage.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/UiThread.h"

namespace {

std::string OnOff(bool on, const char* zh, const char* en, const char* zhOff, const char* enOff) {
    return PickLangString(on ? zh : zhOff, on ? en : enOff);
}

}  // namespace

namespace {

// The lock's own words when another holder has it; any other failure is a folder or file that
// cannot be used.
bool HeldByAnotherCopy(const std::string& problem) {
    static const std::string held = " is held by another program";
    // The length test comes first because the subtraction would wrap on a shorter text and compare
    // would throw. Only the ending is matched, so this wording and the lock's must stay the same,
    // or a second copy is reported as an unusable lock.
    return problem.size() >= held.size() && problem.compare(problem.size() - held.size(), held.size(), held) == 0;
}

}  // namespace

ApplicationStartup::ApplicationStartup(Options options) : options_(std::move(options)) {}

ApplicationStartup::~ApplicationStartup() { Shutdown(); }

int ApplicationStartup::ReadLanguage() {
    int language = kDefaultLanguage;
    if (std::optional<uint32_t> id = LanguageSwitch::ReadLanguageFile()) language = int(*id);
    // The calls take 16 bits; 2052 (0x0804) and 1033 (0x0409) pass the mask unchanged.
    platform::SetThreadUILanguage(uint16_t(language & 0xFFFF));
    platform::SetProgramUILanguage(uint16_t(language & 0xFFFF));
    g_englishMode = language == kEnglish;
    return language;
}

// Before BuildMainWindowParts there is no window, so a line reaches only the hook; afterwards it
// goes to the window's log too.
void ApplicationStartup::Print(const std::string& chinese, const std::string& english, int logCode) {
    const std::string text = PickLangString(chinese, english);
    if (options_.print) options_.print(text);
    if (window_) window_->WriteLog(logCode, text);
}

// The language is read first because the texts below depend on it. Stale temporaries are cleared
// only once the lock is held, since a running copy could be in the middle of such a save.
ApplicationStartup::Result ApplicationStartup::Prepare() {
    language_ = ReadLanguage();
    for (const char* folder : {"temp", "preview", "Log"}) platform::MakeDir(GetExeDir() + folder);
    if (ExitIfAlreadyRunning()) {
        if (HeldByAnotherCopy(instanceMutex_.Problem())) return Result::AlreadyRunning;
        // Not another copy: a folder or file that cannot be used must not pass for one.
        AppendLogLine(PickLangString("单实例锁文件夹不可用: ", "single-copy lock folder unusable: ") +
                          BoardNamedMutex::RuntimeFolder() + " (" + instanceMutex_.Problem() + ")",
                      nullptr);
        return Result::LockUnusable;
    }
    // Files replaced whole (job list, error log, ink day files) leave a temporary behind when a
    // kill cuts a save short; the program folder's go with the upgrade's recovery below.
    for (const std::string& folder : {GetLogDir(), GetSystemDrive() + "temp/"}) platform::RemoveStaleTemporaries(folder);
    // Kept as well as logged, as there is no window yet: Run prints it later and the windowed
    // start shows it in a box.
    upgradeOutcome_ = TakeUpgradeOutcomeAtStart(GetExeDir());
    if (upgradeOutcome_) {
        AppendLogLine(upgradeOutcome_->installed ? "Upgrade installed" : "Upgrade failed: " + upgradeOutcome_->reason,
                      nullptr);
    }
    return Result::Ready;
}

std::string ApplicationStartup::LockProblemText() const {
    return PickLangString("无法使用单实例锁文件夹 ", "The single-copy lock folder cannot be used: ") +
           BoardNamedMutex::RuntimeFolder() + "\n" + instanceMutex_.Problem();
}

ApplicationStartup::Result ApplicationStartup::Run(const std::atomic<bool>& stop) {
    const Result prepared = Prepare();
    if (prepared == Result::AlreadyRunning) {
        Print("软件已经打开!", "The software is already open!");
        return Result::AlreadyRunning;
    }
    if (prepared == Result::LockUnusable) {
        // Already in the operator's language, so it skips Print; there is no window to log to
        // either.
        if (options_.print) options_.print(LockProblemText());
        return Result::LockUnusable;
    }
    if (upgradeOutcome_) Print(UpgradeOutcomeText(*upgradeOutcome_), UpgradeOutcomeText(*upgradeOutcome_));
    BuildMainWindowParts();
    // The window's model without a view: its timer starts the RIP, calibration and hot-folder jobs.
    std::string error;
    if (!window_->CreateMainWindow(&error)) Print(error, error);
    StartBoardLinks();
    Print("板卡连接建立中。", "The board in the connection is established.");
    if (!WaitForBoardLinks(stop)) {
        // The wait answers false both for a stop and for a timeout, so the flag is read again to
        // tell them apart.
        if (stop.load()) return Result::Stopped;
        Print("连接板卡失败,是否以离线模式打开？", "Connect the board failure, whether in offline mode to open?");
        // Without a hook the start goes on offline.
        if (options_.continueOffline && !options_.continueOffline()) return Result::Ended;
        Print("连接板卡失败,以离线模式打开!", "Connect the board failed to open the offline mode!");
        // Set before the summary, which then leaves out the values read from the store.
        offline_ = true;
        window_->SetUiReady();
    } else {
        Print("板卡连接建立成功!", "The board connection is established successfully!");
        Print("配置参数读取中!", "Reads the configuration parameters!");
        ReadConfiguration();
        Print("配置参数读取完毕!", "The configuration parameters are read!");
    }
    for (const std::string& line : StatusSummary()) {
        if (options_.print) options_.print(line);
        window_->WriteLogText(line);
    }
    return offline_ ? Result::Offline : Result::Ready;
}

// Test and taking are one call: false means this copy now holds the mutex. True covers every
// failure of TryCreate, and Prepare sorts them by the lock's text.
bool ApplicationStartup::ExitIfAlreadyRunning() {
    // A named mutex instead of counting processes by name: two copies started together cannot
    // both see the other and both end.
    return !instanceMutex_.TryCreate(kInstanceMutexName);
}

void ApplicationStartup::BuildMainWindowParts(uint64_t hostDialog) {
    CQuenlo::Setup setup;
    // Both must be given; with only one of them the start-up makes its own pair.
    if (options_.loop != nullptr && options_.prompts != nullptr) {
        setup.loop = options_.loop;
        setup.prompts = options_.prompts;
    } else {
        ui_ = std::make_unique<platform::ui::UiThread>();
        promptBackend_ = std::make_unique<ConsolePrompts>(options_.print);
        prompts_ = std::make_unique<platform::ui::UiPrompts>(ui_->Loop(), *promptBackend_);
        setup.loop = &ui_->Loop();
        setup.prompts = prompts_.get();
    }
    setup.hostDialog = hostDialog;
    setup.kitLanguage = language_ == kEnglish ? "en" : "cn";
    setup.setupLinks = options_.setupLinks;
    setup.settleWaits = options_.settleWaits;
    window_ = std::make_unique<CQuenlo>(std::move(setup));
}

// Call after BuildMainWindowParts, since it uses window_ directly.
int ApplicationStartup::StartBoardLinks() {
    window_->StartWindowThreads();
    window_->StartRipReceiveServer();
    return window_->Links().GetBoardCount();
}

BoardLinkSet* ApplicationStartup::Links() const { return window_ ? &window_->Links() : nullptr; }

CParamStore* ApplicationStartup::Store() const { return window_ ? &window_->Store() : nullptr; }

StartupConfig* ApplicationStartup::Config() const { return window_ ? &window_->Config() : nullptr; }

// A reference cannot be null, so a default state stands in while there is no window.
const MachineState& ApplicationStartup::State() const { return window_ ? window_->State() : noWindowState_; }

// Without a window the answer is false, but a window with no boards gives true, so the wait then
// ends at once.
bool ApplicationStartup::AreAllBoardsOpen() const {
    if (!window_) return false;
    for (Cwinpcap* link : window_->Links().Boards())
        if (!link->IsConnected()) return false;
    return true;
}

bool ApplicationStartup::WaitForBoardLinks(const std::atomic<bool>& stop) {
    using Clock = std::chrono::steady_clock;
    // Three boards at the default 1.0 give 3 seconds for all links together, not for each in turn.
    const auto limit = std::chrono::duration<double>(options_.linkWaitPerBoard * window_->Links().GetBoardCount());
    const auto start = Clock::now();
    while (!stop.load()) {
        // Looked at before the clock, so open links count even when the limit is 0 or has just
        // passed.
        if (AreAllBoardsOpen()) return true;
        if (Clock::now() - start > limit) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

void ApplicationStartup::ReadConfiguration() { window_->LoadConfiguration(); }

std::vector<std::string> ApplicationStartup::StatusSummary() const {
    std::vector<std::string> lines;
    if (!window_) return lines;
    BoardLinkSet& links = window_->Links();
    CParamStore& store = window_->Store();
    int open = 0;
    for (Cwinpcap* link : links.Boards()) open += link->IsConnected() ? 1 : 0;
    lines.push_back(PickLangString("板卡: ", "Boards: ") + std::to_string(open) + "/" +
                    std::to_string(links.GetBoardCount()) + PickLangString(" 已连接", " linked"));
    for (Cwinpcap* link : links.Boards()) {
        lines.push_back(PickLangString("板卡 ", "Board ") + std::to_string(link->GetBoardNumber()) + ": " +
                        OnOff(link->IsConnected(), "已连接", "linked", "未连接", "not linked") + ", " +
                        PickLangString("网卡 ", "adapter ") + link->GetAdapterName());
    }
    if (offline_) {
        lines.push_back(PickLangString("离线模式: 未读取配置", "Offline: no configuration read"));
    } else {
        lines.push_back(PickLangString("头板版本: ", "Head board version: ") + store.FormatHeadBoardVersionA());
        lines.push_back(PickLangString("喷头数: ", "Heads: ") + std::to_string(store.CountHeads()));
        lines.push_back(PickLangString("机型: ", "Printer type: ") + store.GetPrinterTypeString());
    }
    lines.push_back(OnOff(window_->State().ready.load() != 0, "就绪", "Ready", "未就绪", "Not ready"));
    return lines;
}

void ApplicationStartup::Shutdown() {
    // The destructor calls this again after an explicit call; the flag makes the second one do
    // nothing.
    if (shutDown_) return;
    shutDown_ = true;
    window_.reset();  // stops and joins every thread of the window
    // The prompts refer to the loop and the backend, so they go before both. With the caller's
    // loop and prompts these three are empty, and the caller must keep its own alive until the
    // window is gone.
    prompts_.reset();
    ui_.reset();
    promptBackend_.reset();
    // Last, so another copy can take the lock only after this one's window and UI thread are gone.
    instanceMutex_.Release();
}
