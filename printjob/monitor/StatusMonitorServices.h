#pragma once
// What the printer status monitor needs of the main window: its job flags, the boards' decoded
// status, the debounced sensors, a few settings, the message display, the host dialog and the
// toolbar. The main window implements it; tests give a recording one.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class Cwinpcap;
class PrintJobServices;

// The window's flags the monitor tests and sets.
enum class MonitorFlag {
    UiReady,              // start-up has finished
    Printing,             // a job prints
    PauseRequest,
    Paused,
    MonitorPaused,        // a pause thread of the monitor paused the job
    CancelRequest,        // m_busyFlags[11]
    PassCommandFailed,    // set by the band senders, cleared when reported
    PaperEndWarned,       // once per job
    Board0Initialising,
    MessageBoxOpen,
    WaveformApplying,
    StartupCheckRunning,
};

class StatusMonitorServices {
public:
    virtual ~StatusMonitorServices() = default;

    virtual bool TestFlag(MonitorFlag flag) = 0;
    virtual void SetFlag(MonitorFlag flag, bool on) = 0;
    // m_alarmOn: while set the drive words carry the alarm output (held by a PrintBusyGuard).
    virtual std::atomic<uint8_t>& AlarmOnFlag() = 0;
    // The drive words of the alarm guard.
    virtual PrintJobServices& GetPrintJobServices() = 0;

    // --- boards
    virtual int BoardCount() = 0;
    virtual Cwinpcap* BoardLink(int board) = 0;
    // A "板卡状态" field of the board as last decoded.
    virtual double BoardStatus(int board, const std::string& field) = 0;
    virtual bool LinkLost() = 0;
    // Link watchdog: polls in a row with a silent board, and with every board heard.
    virtual int SilentPollCount() = 0;
    virtual int GoodPollCount() = 0;
    // Index of a board whose "MBConnectStatus" is set, or -1.
    virtual int PeripheralFaultBoard() = 0;
    // "m_user_id" of board 0's "板卡信息".
    virtual double UserId() = 0;
    virtual std::vector<int> FatalErrorBits() = 0;

    // --- sensors (debounced) and settings
    virtual bool SensorActiveFor(int sensor, int seconds, int board) = 0;
    virtual uint8_t SensorState(int board, int sensor) = 0;
    virtual bool CoverStateOk() = 0;
    virtual bool PaperReady() = 0;                // IsPaperReady
    virtual bool AnyHeadCrcError() = 0;           // AnyBoardHeadCrcError
    virtual bool CombinedSupplyAlarmLampOn() = 0; // "m_combined_supply_alarm_lamp"
    virtual bool PrintedPoseOn() = 0;             // "m_printed_pose"
    virtual bool BoardErrorSettingOn() = 0;       // "m_board_error"
    virtual bool V5Machine() = 0;
    // How long the ink has read low (the ink-low stopwatch), and the limit that pauses a job.
    virtual double InkLowSeconds() = 0;
    virtual int InkTimeoutSeconds() = 0;

    // --- what the cycle starts
    virtual void RecheckWaveforms() = 0;        // CheckWaveforms
    virtual bool RepairHeadBoardCrc() = 0;
    virtual void PausePrintAsync() = 0;
    virtual void CheckInkAndSafetyAlarms() = 0;

    // --- operator and logs
    // Chinese, English, board (-1 none), asynchronous.
    virtual void ShowMonitorMessage(const std::string& chinese, const std::string& english, int board,
                                    bool async) = 0;
    virtual void WriteLog(int code, const std::string& text) = 0;
    // A window message to the host dialog, waiting for its result (0 while there is none).
    virtual intptr_t SendHostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;
    virtual void DisableToolbarForPause() = 0;
    // Posted to the UI thread.
    virtual void PostToolTip(const std::string& control, const std::string& text) = 0;
    virtual void PostEnableControl(const std::string& control, bool enable) = 0;
};
