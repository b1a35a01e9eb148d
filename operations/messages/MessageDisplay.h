#pragma once
// The one way operations tell the operator something: the message goes to the day log, to the
// warning history and, for failures, to the error log, lights the alarm lamp while its box is
// open, and shows one topmost box at a time over the main window. The main window owns one and
// forwards ShowMessage, ShowMessageNow and AlarmMessageThread to it.
//
// Texts are UTF-8; the language flag (g_englishMode) picks the one shown and logged. A message
// that comes while a box is open is logged and recorded but shows no box; while a board is
// silent only the network failure message and the write queue's link-lost notice show a box. A
// message that shows no box keeps no other from showing.
#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "common/CriticalSection.h"

class MainWindowServices;

class MessageDisplay {
public:
    static constexpr int kLogCode = 1917;
    static constexpr int kErrorLogCode = 1933;
    static constexpr int kSettleMs = 100;
    static constexpr const char kNetworkFailureZh[] = "网络连接失败，打印取消!";

    using SleepFn = std::function<void(int ms)>;

    explicit MessageDisplay(MainWindowServices& window);
    // Waits for the message threads; their boxes must be able to close (the UI loop answers
    // or has quit).
    ~MessageDisplay();
    MessageDisplay(const MessageDisplay&) = delete;
    MessageDisplay& operator=(const MessageDisplay&) = delete;

    // Replaces the real 100 ms wait (tests).
    void SetSleep(SleepFn sleep) { sleep_ = std::move(sleep); }

    // board: the board the message is about, or -1. onThread false: returns when the box has
    // closed; true: runs on a thread of its own and returns at once.
    void ShowMessage(const std::string& chinese, const std::string& english, int board, bool onThread);
    void ShowMessageNow(std::string chinese, std::string english, int board);

    // Thread body of an ink or safety alarm (text already in the UI language): the warning lamp
    // while its box is open, then the alarm repeat stopwatch restarts.
    void AlarmMessageThread(const std::string& text);
    // Runs AlarmMessageThread on a thread of its own.
    void StartAlarmMessageThread(const std::string& text);

private:
    // Waits for the message lock; on the UI thread it runs the loop meanwhile (false: it quit).
    bool EnterMessageLock();
    // Log line and warning record of a message (the texts as they stand).
    void Record(const std::string& narrow);
    void Sleep(int ms);
    void StartThread(std::function<void()> body);
    // Joins the threads that have ended.
    void Reap();

    MainWindowServices& window_;
    SleepFn sleep_;
    CriticalSection messageLock_;  // one whole shown message

    struct Worker {
        std::thread thread;
        std::atomic<bool> done{false};
    };
    std::mutex workersLock_;
    std::list<std::unique_ptr<Worker>> workers_;
};
