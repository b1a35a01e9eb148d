/*
 * Repeats the send cycle on one thread, using the pause each cycle returns, until Stop wakes it
 * and joins it.
 */
#include "operations/panel/PanelDisplay.h"

#include <chrono>

PanelDisplay::PanelDisplay(Hooks hooks) : hooks_(std::move(hooks)) {}

PanelDisplay::~PanelDisplay() { Stop(); }

int PanelDisplay::Cycle()
{
    if (!hooks_.linkLost()) {
        const std::map<uint16_t, std::string> lines = hooks_.publishedLines();
        const int count = hooks_.lineCount();
        const bool ready = hooks_.uiReady();
        for (int i = 0; i < count && i < 4; ++i) {
            const uint16_t address = uint16_t(0x80 + 0x10 * i);
            auto it = lines.find(address);
            if (it == lines.end())
                continue;
            hooks_.send(address, !ready && i > 0 ? std::string() : it->second);
        }
    }
    return hooks_.printingUnpaused() ? kPrintingMs : kIdleMs;
}

void PanelDisplay::Start()
{
    std::lock_guard<std::mutex> guard(lock_);
    // stop_ is not reset, so a Start after Stop does nothing.
    if (thread_.joinable() || stop_)
        return;
    thread_ = std::thread([this] {
        std::unique_lock<std::mutex> guard(lock_);
        while (!stop_) {
            // The hooks run without the lock, so Stop can set stop_ during a slow send; the loop
            // sees it after the cycle.
            guard.unlock();
            const int ms = Cycle();
            guard.lock();
            // The predicate ends the pause early on a stop, and returns at once if stop_ was set
            // during the cycle.
            wake_.wait_for(guard, std::chrono::milliseconds(ms), [this] { return stop_; });
        }
    });
}

void PanelDisplay::Stop()
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
}
