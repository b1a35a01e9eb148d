#pragma once
// The waveform point type on the boards: "点类型" to one board with the EEPROM byte that keeps
// the choice across restarts (1030), and the reload of the current print settings after the
// settings were changed.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CParamStore;
class Cwinpcap;
class Decode;
struct _Message;

class PointTypeSender {
public:
    static constexpr uint32_t kPointTypeAddress = 1030;
    static constexpr int kSettleMs = 100;
    static constexpr int kLogCode = 4420;
    static constexpr const char* kSendFailedZh = "发送打印数据失败!";
    static constexpr const char* kSendFailedEn = "Sending instructions failed!";
    static constexpr const char* kWaveErrorZh = "波形错误，请重新升级波形!";
    static constexpr const char* kWaveErrorEn = "Waveform error, please restart the board!";

    struct Deps {
        std::function<std::vector<Cwinpcap*>()> boards;
        Decode* codec = nullptr;
        _Message* pointTypeMessage = nullptr;  // "点类型" of the message set
        // The window's byte write with read-back (address, value, board).
        std::function<uint8_t(uint32_t, uint32_t, int32_t)> writeEepromByte;
        // Chinese text, English text.
        std::function<void(const std::string&, const std::string&)> showMessage;
        std::function<void(int code, const std::string& text)> log;
        std::function<void(int ms)> sleepMs;
    };

    explicit PointTypeSender(Deps deps) : deps_(std::move(deps)) {}

    // Under the board's waveform lock: the point type (0 when any board has an extended head
    // type) to the board, then byte 1030; boards whose heads all have narrow pulse widths take
    // the unchecked send, extended-type boards none (true). False when the send failed.
    bool SendBoardWaveform(double parmtype, double pointType, int board);
    // The send and byte 1030 only: no head-type tests, no waveform lock, no CRC check.
    bool SendBoardWaveformNoCheck(double parmtype, double pointType, int board);

private:
    Cwinpcap* Board(int board) const;
    void Show(const char* zh, const char* en) const
    {
        if (deps_.showMessage) deps_.showMessage(zh, en);
    }

    Deps deps_;
};

// Thread body after changed settings were accepted: nothing while a job prints, a cleaning runs
// or the link is lost; else the current print settings of the selected VSD entry and its point
// type to every board. False when it did nothing.
struct ReapplyDeps {
    std::function<bool()> busy;  // m_printJobRunning or m_cleaningState
    std::function<bool()> isLinkLost;
    std::function<void()> applyWaveformToAllBoards;
};
bool ReapplyPrintSettings(CParamStore& store, const ReapplyDeps& deps);
