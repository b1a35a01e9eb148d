#pragma once
// The head voltage and spray settings sends of the main dialog: one head's voltage to its board
// ("电压设置", two EEPROM bytes, a voltage-change record), the two voltage requests that turn
// percent values into board codes for every head, the rewrite of the waveforms of boards whose
// heads carry the voltage in the waveform (narrow pulse widths), and the spray dialog's settings.
// Everything the main window owns comes in through Deps; operations/ never includes the window.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class Cwinpcap;
class Decode;
struct _Message;

// The board whose head range holds `*head` (counted from 0 over all boards); `*head` becomes the
// index on that board. -1, head unchanged, when no board holds it.
int FindBoardOfHead(const std::vector<int>& headCounts, int* head);

// A percent (clamped to 0..100) as the board's voltage code: percent / 2.5 + 0.5 on boards whose
// heads all have narrow pulse widths, else percent / 100 x 154 + 179 + 0.5.
double VoltagePercentToCode(double percent, bool narrowPulses);

class HeadVoltageSends {
public:
    static constexpr uint32_t kVoltageLowAt = 1032;
    static constexpr int kWriterStartMs = 1000;
    static constexpr int kSettleMs = 500;
    static constexpr double kTicksPerSecond = 125e6;  // 8 ns ticks

    struct Deps {
        std::function<std::vector<Cwinpcap*>()> boards;
        Decode* codec = nullptr;
        std::function<_Message*(const std::string&)> message;  // of the message set
        std::function<bool()> printing;                        // a job prints
        // The window's byte write with read-back (address, value, board).
        std::function<uint8_t(uint32_t, uint32_t, int32_t)> writeEepromByte;
        // Chinese text, English text.
        std::function<void(const std::string&, const std::string&)> showMessage;
        std::function<void(int, const std::string&)> log;
        std::function<void(int)> sleepMs;
        std::function<std::vector<int>()> dataSocketMap;  // list position -> head over all boards
        std::function<std::vector<int>()> headCounts;      // per board
        std::function<int()> vsdIndex;                     // the current point type
        std::function<void()> refreshPrinterType;          // text and window title
        uint8_t* voltageTable = nullptr;                   // 128 codes, 256 bytes
        std::function<uint32_t()> boardId;                 // m_board_id of board 0
        double* progress = nullptr;                        // the main dialog's shared value
    };

    explicit HeadVoltageSends(Deps deps) : deps_(std::move(deps)) {}

    // head from 1 on its board. False when printing, when the send failed or for a bad board.
    bool SendHeadVoltage(double head, double code, int board, int listIndex, bool record);
    // Request 1186: percent per list position (data-socket order). False when refused while printing.
    bool ApplyHeadVoltages(const std::vector<int>& percents);
    // One percent for every head of every board.
    bool ApplyVoltageToAllHeads(double percent);
    // Rewrites the waveforms of the boards with narrow pulse widths (one joined writer each).
    // Gives the number of writers started.
    int UpdataPrintVSD(double* progress, int pointType, int voltageForAll, const std::vector<int>* perHead);
    // "闪喷设置" on the first board: span in seconds and the period in 8 ns ticks.
    bool SendSpraySettings(double spanSeconds, double count, double frequencyHz, int printerIndex);

private:
    bool RefuseWhilePrinting();
    void SetProgress(double value);
    void AddProgress(double step);
    void Log(int code, const std::string& text);
    void Sleep(int ms);
    Cwinpcap* Board(int index);

    Deps deps_;
};
