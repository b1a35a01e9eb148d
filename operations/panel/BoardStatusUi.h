#pragma once
// One cycle of the board-status user interface (every 50 ms on the status UI thread): the
// external jog and pause inputs, the RIP receive log, the reconnection re-read, the status
// light and text from board 0's "板卡状态", and the choice of the key-board panel's screen.
// StatusUiThread runs the cycles while the window is ready.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "operations/panel/PanelMenus.h"
#include "operations/panel/PanelScreens.h"

class PanelHost;

class BoardStatusUi {
public:
    static constexpr uint32_t kGreen = 0xFF00FF00u, kRed = 0xFFFF0000u, kYellow = 0xFFFFFF00u;
    static constexpr double kNoHeadBoardSeconds = 10.0;
    static constexpr int kRipLogCode = 9262, kReadyLogCode = 9303, kInitialisingLogCode = 9427;
    static constexpr int kNoHeadBoardStringId = 219, kInitialiseStringId = 195;

    explicit BoardStatusUi(PanelHost& host);

    void BoardStatusUiStep();

    PanelMenus& Menus() { return menus_; }
    PanelScreens& Screens() { return screens_; }
    int CycleCount() const { return cycles_; }

private:
    // A latched external input: "mousedown" on the rise and "mouseup" on the fall.
    void FollowJogInput(uint8_t level, bool& latch, const char* control);
    void ExternalInputs();
    void ShowPaperWidthTest(int lines);

    PanelHost& host_;
    PanelMenus menus_;
    PanelScreens screens_;
    bool downLatch_ = false, upLatch_ = false, pauseLatch_ = false;
    int cycles_ = 0;
    int lastRipRows_ = 0;
    double headBoardSeen_;  // the head-board stopwatch: host time of its last restart
};

// The status UI thread: the thread's language, then the step every 50 ms while the window is
// ready (every 1000 ms while the board upgrade window is open), until stopped.
class StatusUiThread {
public:
    static constexpr int kCycleMs = 50;
    static constexpr int kUpgradeCycleMs = 1000;

    // begin runs first on the thread (its language); ready gates the step.
    StatusUiThread(std::function<void()> begin, std::function<bool()> ready, std::function<void()> step);
    ~StatusUiThread();
    StatusUiThread(const StatusUiThread&) = delete;
    StatusUiThread& operator=(const StatusUiThread&) = delete;

    void Start();
    void Stop();
    void SetUpgradeWindowOpen(bool open) { upgradeWindowOpen_ = open; }

private:
    void Run();

    std::function<void()> begin_;
    std::function<bool()> ready_;
    std::function<void()> step_;
    std::atomic<bool> upgradeWindowOpen_{false};
    std::mutex lock_;
    std::condition_variable wake_;
    bool stop_ = false;  // under lock_
    std::thread thread_;
};
