#pragma once
// The peripheral drive word: one 32-bit output word per board (pumps, device outputs, lamps,
// print signal, dryer, suction fan, the manual Y-move bits), sent as "打印指令" with type 1 and
// BandIndex 259, the word in FrameCount. The main window owns one and forwards to it.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "boardlink/store/LampSlots.h"
#include "boardlink/motion/MachineState.h"

class CParamStore;
class Cwinpcap;
class MessageSet;
class MotionControl;

class PeripheralDrive {
public:
    static constexpr int kMaxBoards = 9;
    static constexpr uint32_t kPumpBits = 0x0000FF00u | 0x03C00000u;  // pumps 0-11
    static constexpr uint32_t kBandIndex = 259;

    using LogFn = std::function<void(int code, const std::string& text)>;
    using ShowMessageFn = std::function<void(const std::string&, const std::string&, int, bool)>;

    PeripheralDrive(MachineState& state, MessageSet& messages, CParamStore& store, MotionControl& motion,
                    LampSlots& lamps);

    void SetBoards(std::vector<Cwinpcap*> boards) { boards_ = std::move(boards); }
    int GetBoardCount() const { return int(boards_.size()); }
    void SetLog(LogFn log) { log_ = std::move(log); }
    void SetShowMessage(ShowMessageFn show) { show_ = std::move(show); }
    // The warning-light switch (code 10010); the table file's reader by default.
    void SetWarnLightTest(std::function<bool()> test) { warnLight_ = std::move(test); }

    // False when the word was not sent: the board's link is down or the send failed.
    bool SetPeripheralDriveValue(uint64_t value, bool unused, int board, bool keepLast = false);
    bool SendYMoveDriveValue(int word, bool unused, int board);
    void ResetPeripheralOutputs();
    // Thread body: waits 500 ms, then switches every board's outputs off.
    void ResetPeripheralOutputsLater();
    int SendDryerSettings() { return 0; }

    uint64_t GetLastDriveValue(int board) const;
    uint32_t GetKeptLowNibble() const { return keptLow_.load(); }
    uint32_t GetKeptHighNibble() const { return keptHigh_.load(); }
    int GetLastYMoveWord() const { return lastYMoveWord_.load(); }

private:
    // Bits 17 (dryer) and 16 (suction fan).
    uint32_t AddHeaterAndFan(uint32_t word, int board);
    uint32_t AddLamps(uint32_t word, int board);
    // Under the print instruction's lock, which they take; `failed` says a send failed, which the
    // caller tells once the lock is released.
    bool SetDriveValueLocked(uint64_t value, int board, bool keepLast, bool& failed);
    bool SendYMoveLocked(int word, int board, bool& failed);
    // Encodes and sends the word to the board; false when it was not sent, `failed` when the send failed.
    bool SendWord(uint32_t word, int board, bool& failed);
    void TellSendFailure(int board);
    void Log(int code, const std::string& text);
    bool Connected(int board) const;

    MachineState& state_;
    MessageSet& messages_;
    CParamStore& store_;
    MotionControl& motion_;
    LampSlots& lamps_;
    std::vector<Cwinpcap*> boards_;
    LogFn log_;
    ShowMessageFn show_;
    std::function<bool()> warnLight_;

    std::array<std::atomic<uint64_t>, kMaxBoards> lastValue_{};
    std::atomic<uint32_t> keptLow_{0};
    std::atomic<uint32_t> keptHigh_{0};
    std::atomic<int> lastYMoveWord_{0};
};
