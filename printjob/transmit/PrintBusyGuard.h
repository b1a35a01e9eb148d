#pragma once
// Scoped helpers that make the boards' drive words show a procedure or alarm: BoardDriveReset
// sends drive value 0 to every board when it starts and, 100 ms after it ends, again, so the lamp
// bits the window adds from its flags follow them. PrintBusyGuard raises a flag for its scope
// around such a reset: set, words sent; at the end the flag drops first, then the words go again.
#include <atomic>
#include <cstdint>

class PrintJobServices;

class BoardDriveReset {
public:
    static constexpr int kSettleMs = 100;

    explicit BoardDriveReset(PrintJobServices& window);
    ~BoardDriveReset();
    BoardDriveReset(const BoardDriveReset&) = delete;
    BoardDriveReset& operator=(const BoardDriveReset&) = delete;

private:
    void SendAll();

    PrintJobServices& window_;
};

class PrintBusyGuard {
public:
    // Sets the flag to the value (0 too), then sends every board's drive word.
    PrintBusyGuard(PrintJobServices& window, std::atomic<uint8_t>& flag, uint8_t value);
    // Clears the flag, waits 100 ms and sends every board's drive word again.
    ~PrintBusyGuard();
    PrintBusyGuard(const PrintBusyGuard&) = delete;
    PrintBusyGuard& operator=(const PrintBusyGuard&) = delete;

private:
    struct Hold {
        Hold(std::atomic<uint8_t>& f, uint8_t value) : flag(f) { flag.store(value); }
        std::atomic<uint8_t>& flag;
    };

    Hold hold_;              // before reset_: the flag is up when the words go out
    BoardDriveReset reset_;
};
