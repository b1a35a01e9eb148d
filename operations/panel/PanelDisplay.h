#pragma once
// The key-board panel's display thread: every cycle it sends each published line of the display
// (lines 1 to the line count) to board 0, one frame per line, changed or not; before the window is
// ready only line 1 shows (the others go out blank); nothing while the link is lost. It sleeps
// 500 ms while a job prints unpaused, else 150 ms.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

class PanelDisplay {
public:
    static constexpr int kIdleMs = 150;
    static constexpr int kPrintingMs = 500;

    struct Hooks {
        std::function<bool()> linkLost;
        std::function<std::map<uint16_t, std::string>()> publishedLines;
        std::function<int()> lineCount;
        std::function<bool()> uiReady;
        std::function<bool()> printingUnpaused;
        // One line to board 0 (Cwinpcap::SendPanelText).
        std::function<void(uint16_t address, const std::string& text)> send;
    };

    explicit PanelDisplay(Hooks hooks);
    ~PanelDisplay();
    PanelDisplay(const PanelDisplay&) = delete;
    PanelDisplay& operator=(const PanelDisplay&) = delete;

    // One cycle; returns the pause before the next in ms.
    int Cycle();
    void Start();
    void Stop();

private:
    Hooks hooks_;
    std::mutex lock_;
    std::condition_variable wake_;
    bool stop_ = false;  // under lock_
    std::thread thread_;
};
