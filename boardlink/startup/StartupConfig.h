#pragma once
// The start-up configuration read of the main window: every board's EEPROM into the parameter
// images, the board information messages and "EEPROM设置", the head layout per board link, the
// data-socket order, the VSD table, the automatic defaults, the language file, the start-up check
// thread (waveforms, head table, board information log), the work-printer range and the settings
// panel. The main window owns one and lends it its parts by reference; what lies above the board
// link (RIP queue, job list, dialog messages) or is still optional comes in as hooks.
//
// Choices:
// - The EEPROM write queue is not emptied by the read: it is held while the boards are read and
//   its pending writes are laid over the images, so changes the boards have not got yet (a link
//   that came back) survive the read, show in the settings and still go out afterwards.
// - Nine parameter images and nine board information slots, one per board link: a ninth board is
//   read like every other one.
// - The progress runs from 0 to 95 over the blocks (never below 0) and is 100 when the panel is set.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "boardlink/store/CParamStore.h"
#include "boardlink/store/StepFactor.h"
#include "boardlink/store/WorkPrinterSettings.h"
#include "common/CriticalSection.h"

class BoardEepromAccess;
class BoardLinkSet;
class CDrawCanvas;
class CleanConfig;
class EepromWriteQueue;
class LanguageSwitch;
class SettingsWriteBack;
class Cwinpcap;
class InkDayCounter;
class MessageSet;
class PeripheralDrive;
class StartupPanel;
class ToolbarState;
class WaveformChecks;
struct LampSlots;
struct MachineState;
struct _Message;

class StartupConfig {
public:
    static constexpr int kMaxBoards = 9;
    static constexpr int kBlockBytes = 128;
    static constexpr int kBlockCount = 76;        // 76 x 128 = 9728 bytes of parameters
    static constexpr int kOtherBoardBlocks = 10;  // boards after the first: their first 1280 bytes
    static constexpr double kBlockProgressSpan = 95.0;

    // Log codes.
    static constexpr int kLogReadStart = 9751;
    static constexpr int kLogReadDone = 9786;
    static constexpr int kLogPanelDone = 9814;
    static constexpr int kLogEepromStart = 6458;
    static constexpr int kLogEepromSeconds = 6493;
    static constexpr int kLogEepromEnd = 6654;
    static constexpr int kLogBoardInfo = 6890;
    static constexpr int kLogPendingWrites = 6459;
    // How long the read waits for a byte write under way before it reads the boards.
    static constexpr double kQueueSettleSeconds = 10.0;

    // Operations of the main window that the read calls; each one left empty is skipped.
    struct Hooks {
        // Window messages to the main dialog (WM_USER + n), sent and waited for.
        std::function<void(uint32_t message)> sendDialogMessage;
        // Job list, RIP queue, details panel, job label and preview.
        std::function<void()> refreshJobPassCounts;
        std::function<void()> configureRipQueue;
        std::function<void()> showSelectedTask;
        std::function<void()> prepareJobLabel;
        std::function<void()> updatePreviewLayout;
        std::function<void()> restartJobStopwatch;
        // A message to the operator: Chinese, English.
        std::function<void(const std::string&, const std::string&)> showMessage;
        // The board information table of the day log; the short rows below when not set.
        std::function<void()> logBoardInformation;
    };

    StartupConfig(BoardLinkSet& links, BoardEepromAccess& eeprom, CParamStore& store, MessageSet& messages,
                  MachineState& state);
    // Waits for the start-up check thread.
    ~StartupConfig();
    StartupConfig(const StartupConfig&) = delete;
    StartupConfig& operator=(const StartupConfig&) = delete;

    // ---- further parts of the main window (optional)
    void SetToolbar(ToolbarState* toolbar) { toolbar_ = toolbar; }
    void SetPeripheralDrive(PeripheralDrive* drive) { drive_ = drive; }
    void SetWaveformChecks(WaveformChecks* checks) { waves_ = checks; }
    void SetLamps(LampSlots* lamps) { lamps_ = lamps; }
    // The canvas takes the work-printer step's head count, channel names and 8C1G flag and the
    // calibration dot code on every read.
    void SetCanvas(CDrawCanvas* canvas) { canvas_ = canvas; }
    void SetInkRecord(InkDayCounter* record) { ink_ = record; }
    void SetCleanConfig(CleanConfig* clean) { clean_ = clean; }
    void SetPanel(StartupPanel* panel) { panel_ = panel; }
    // The EEPROM write queue and the change path that fills it (automatic defaults, settings decode).
    void SetWriteBack(SettingsWriteBack* writeBack, EepromWriteQueue* queue)
    {
        writeBack_ = writeBack;
        writeQueue_ = queue;
    }
    void SetLanguageSwitch(LanguageSwitch* language) { language_ = language; }
    Hooks& GetHooks() { return hooks_; }
    // Lets tests run the read without the waits that give the boards time to settle.
    void SetSettleWaits(bool on) { settleWaits_ = on; }

    // ---- the read
    void LoadConfiguration();
    void GetEEPROMConfig();
    void RunStartupChecks();
    // Waits until the start-up check thread has ended (nothing when none runs).
    void JoinStartupChecks();
    // The read on a thread of its own; when it returns with the offline-start flag set, that flag,
    // the print-job-thread flag and the RIP-cache job flag are cleared. The flag may be null.
    void StartReadConfigThread(std::atomic<uint8_t>* offlineStart);
    // Waits until that thread has ended.
    void JoinReadConfigThread();
    // A board link came back up: its events are taken before and after a new read.
    void OnLinkUp();

    // ---- helpers of the read
    void ResetLinkLossCount();
    void ClearBusyFlags();
    void SetPrintStatistics(double area, double length, double time);
    void SavePrintStatistics();
    void CheckInkCountPerLitre();
    void ResetSuckingSettings();
    void ApplyPreventWaveLossToBoards();
    void RefreshTemperatureLimits();
    // The calibration dot code of the settings, kept here and copied into the canvas when set.
    void RefreshCalibrationDotCode();
    void ApplyHeadLayout();
    void LogBoardInformation();

    // ---- what the read leaves behind
    double GetProgress() const { return progress_.load(); }
    bool IsConfigurationReading() const { return configReading_.load(); }
    bool IsBlockReading() const { return blockReading_.load(); }
    bool IsStartupCheckRunning() const { return startupCheck_.load(); }
    bool IsVsdLoaded() const { return vsdLoaded_.load(); }
    bool IsRipCache() const { return ripCache_.load(); }
    bool IsRipCacheJob() const { return ripCacheJob_.load(); }
    void SetRipCacheJob(bool on) { ripCacheJob_ = on; }
    int32_t GetBoardZeroId() const { return boardZeroId_.load(); }
    int GetTemperatureMin() const { return temperatureMin_.load(); }
    int GetTemperatureMax() const { return temperatureMax_.load(); }
    int GetCalibrationDotCode() const { return dotCode_.load(); }
    int GetLedLineCount() const { return ledLineCount_.load(); }
    double GetStepFactor() const;
    std::vector<CParamStore::HeadTableEntry> GetHeadTable() const;
    std::vector<int32_t> GetDataSocketOrder() const;
    // The head counts of the work-printer range as the read applied them last.
    MainWindowHeadCounts GetHeadCounts() const;
    // Board information message of a board (its link's live "板卡信息"); null when not read.
    _Message* GetBoardInfo(int board) const;
    // Lowest and highest progress set during the last read.
    double GetLowestProgress() const { return lowestProgress_.load(); }
    bool GetSettingsBackup() const { return settingsBackup_.load(); }
    void SetSettingsBackup(bool on) { settingsBackup_ = on; }
    // The panel's line count from "m_led_line_count" again (the window set-up).
    void ReloadLedLineCount() { LoadLedLineCount(); }

private:
    void SetProgress(double value);
    void ReadEepromBlocks();
    // Lays the EEPROM writes still to reach the boards over the parameter images just read.
    void ApplyPendingWrites();
    void FillBoardInformation();
    void FillSettings();
    void FillFromImage(_Message* msg, int board, bool zeroFirst);
    void LoadLedLineCount();
    void LoadVsdTable();
    void ApplyWorkPrinter();
    void PostStatusText(const std::u16string& text);
    void Log(int code, const std::string& text);
    bool LinkLost();
    void Pause(int ms) const;
    bool PrintJobThreadRunning() const;
    _Message* Settings() const;
    std::vector<Cwinpcap*> Boards() const;

    BoardLinkSet& links_;
    BoardEepromAccess& eeprom_;
    CParamStore& store_;
    MessageSet& messages_;
    MachineState& state_;
    ToolbarState* toolbar_ = nullptr;
    PeripheralDrive* drive_ = nullptr;
    WaveformChecks* waves_ = nullptr;
    LampSlots* lamps_ = nullptr;
    CDrawCanvas* canvas_ = nullptr;
    InkDayCounter* ink_ = nullptr;
    CleanConfig* clean_ = nullptr;
    StartupPanel* panel_ = nullptr;
    SettingsWriteBack* writeBack_ = nullptr;
    EepromWriteQueue* writeQueue_ = nullptr;
    LanguageSwitch* language_ = nullptr;
    Hooks hooks_;
    bool settleWaits_ = true;

    CriticalSection readLock_;  // the configuration-read lock
    std::atomic<bool> configReading_{false};
    std::atomic<bool> blockReading_{false};
    std::atomic<bool> startupCheck_{false};
    std::atomic<bool> vsdLoaded_{false};
    std::atomic<bool> ripCache_{false};
    std::atomic<bool> ripCacheJob_{true};
    std::atomic<bool> settingsBackup_{false};
    std::atomic<double> progress_{0.0};
    std::atomic<double> lowestProgress_{0.0};
    std::atomic<int32_t> boardZeroId_{0};
    std::atomic<int> temperatureMin_{0};
    std::atomic<int> temperatureMax_{0};
    std::atomic<int> dotCode_{0};
    std::atomic<int> ledLineCount_{2};
    std::array<std::atomic<_Message*>, kMaxBoards> boardInfo_{};  // read by other threads

    mutable std::mutex dataMutex_;  // head table, socket order, step factor
    std::vector<CParamStore::HeadTableEntry> headTable_;
    std::vector<int32_t> socketOrder_;
    StepFactorState stepFactor_;
    MainWindowHeadCounts headCounts_;

    std::mutex checkThreadMutex_;
    std::thread checkThread_;
    std::mutex readThreadMutex_;
    std::thread readThread_;
};
