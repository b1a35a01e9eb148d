#pragma once
// The eight lamp slots of the main window (L0 running, L1 alarm, L2 busy, L3 signal, L4 idle on
// V5 machines, L5-L6 further lamps, L7 the suction output of the dryer monitor): output numbers as the light index files give them after the
// conversion to the drive word's bit order; -1 for none. Written at start and by the
// configuration read, read by the drive word and the monitors.
#include <array>
#include <atomic>
#include <cstdint>

struct LampSlots {
    static constexpr int kCount = 8;
    static constexpr int kRunning = 0, kAlarm = 1, kBusy = 2, kSignal = 3, kIdle = 4, kSuction = 7;
    std::array<std::atomic<int32_t>, kCount> slot{};

    int32_t Get(int i) const { return i >= 0 && i < kCount ? slot[size_t(i)].load() : -1; }
    void Set(int i, int32_t v)
    {
        if (i >= 0 && i < kCount) slot[size_t(i)] = v;
    }
};
