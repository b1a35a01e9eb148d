#pragma once
// The headless start-up of the main program, in the order of the windowed one: the language file
// and the English flag, the folders beside the program, the single-copy test, the main window
// (CQuenlo: message set, parameter store, board links with N from "board.txt" and adapters from
// the board adapter setting, and every part built on them), its window model without a view (whose
// timer starts received RIP and hot-folder jobs), its threads, the wait until every
// link is open (one second per board), the configuration read from the boards, and a short
// status. The window's threads run until Shutdown, which destroys the window (stopping and
// joining them) and then the UI thread.
//
// Without windows there is nobody to answer the offline question: the answer comes from a hook
// (the program answers Yes: it runs on without a configuration read, as an offline start does).
// Message boxes of the window go to the status output and are answered as closed (No, Cancel, OK).
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "boardlink/link/BoardNamedMutex.h"
#include "boardlink/motion/MachineState.h"
#include "updater/brenvo/UpgradeOutcome.h"

class BoardLinkSet;
class CParamStore;
class ConsolePrompts;
class CQuenlo;
class StartupConfig;
namespace platform::ui {
class UiLoop;
class UiPrompts;
class UiThread;
}  // namespace platform::ui

class ApplicationStartup {
public:
    static constexpr int kDefaultLanguage = 2052;
    static constexpr int kEnglish = 1033;
    static constexpr const char* kInstanceMutexName = "Zorvik";

    // LockUnusable: the single-copy lock's folder or file cannot be used (LockProblemText says why).
    enum class Result { Ready, Offline, AlreadyRunning, LockUnusable, Stopped, Ended };

    struct Options {
        // Seams of the links for tests and the in-process simulator (port factory, adapters).
        std::function<void(BoardLinkSet&)> setupLinks;
        // Asked when the links are not all open in time: true = go on offline, false = end.
        std::function<bool()> continueOffline;
        // Every line of the status and every message to the operator.
        std::function<void(const std::string&)> print;
        // The waits that give the boards time to settle during the read (tests turn them off).
        bool settleWaits = true;
        // Seconds per board link to wait for the links; the machine waits one second per board.
        double linkWaitPerBoard = 1.0;
        // The windowed program's UI loop and message boxes; without them the start-up makes a
        // windowless UI thread and answers boxes on the status output.
        platform::ui::UiLoop* loop = nullptr;
        platform::ui::UiPrompts* prompts = nullptr;
    };

    explicit ApplicationStartup(Options options);
    // Shuts down when that has not been done.
    ~ApplicationStartup();
    ApplicationStartup(const ApplicationStartup&) = delete;
    ApplicationStartup& operator=(const ApplicationStartup&) = delete;

    // Runs the start-up up to the status; `stop` ends the wait for the links early.
    Result Run(const std::atomic<bool>& stop);
    // Stops and joins every thread the start-up started and closes the links.
    void Shutdown();

    // The steps before any link or thread: the language, the folders and the single-copy test;
    // then the outcome of an upgrade since the last start (an install cut short is recovered
    // first). Ready, AlreadyRunning when another copy holds the program's lock, or LockUnusable
    // (written to the day log) when the lock cannot be taken for another reason.
    Result Prepare();
    // The operator's text for LockUnusable: the folder and the reason.
    std::string LockProblemText() const;
    // That outcome, for the operator; nothing when no upgrade ran.
    const std::optional<UpgradeOutcome>& GetUpgradeOutcome() const { return upgradeOutcome_; }

    // ---- steps (Run calls them in this order)
    // Reads "Language.ini" (2052 when missing), sets the thread UI language and the English flag.
    static int ReadLanguage();
    // The single-copy test: true when another copy holds the program's named mutex.
    bool ExitIfAlreadyRunning();
    // Builds the main window (which starts the links' receive threads); hostDialog: the main
    // dialog that the window's requests go to (0 without one).
    void BuildMainWindowParts(uint64_t hostDialog = 0);
    // Starts the window's other threads (link watchdog, EEPROM write queue, ...); the board count.
    int StartBoardLinks();
    // True when every used link is open.
    bool AreAllBoardsOpen() const;
    bool WaitForBoardLinks(const std::atomic<bool>& stop);
    void ReadConfiguration();
    std::vector<std::string> StatusSummary() const;

    int GetLanguage() const { return language_; }
    // The main window; null before BuildMainWindowParts and after Shutdown.
    CQuenlo* Window() const { return window_.get(); }
    BoardLinkSet* Links() const;
    CParamStore* Store() const;
    StartupConfig* Config() const;
    const MachineState& State() const;
    bool IsOffline() const { return offline_; }

private:
    void Print(const std::string& chinese, const std::string& english, int logCode = 0);

    Options options_;
    int language_ = kDefaultLanguage;
    std::optional<UpgradeOutcome> upgradeOutcome_;
    bool offline_ = false;
    bool shutDown_ = false;
    BoardNamedMutex instanceMutex_;

    std::unique_ptr<platform::ui::UiThread> ui_;
    std::unique_ptr<ConsolePrompts> promptBackend_;
    std::unique_ptr<platform::ui::UiPrompts> prompts_;
    std::unique_ptr<CQuenlo> window_;
    MachineState noWindowState_;  // what State() shows while there is no window
};
