#pragma once
// The main window and owner of the machine model: the parameter store, the message set, the nine
// board links, the job list, the RIP data queue, the history store, the drawing canvas, the daily
// ink record, the deferred UI commands, the machine flags and the parts built on them (motion,
// drive word, toolbar, start-up read, EEPROM access and write queue, cleaning, sensors, message
// display). Operations of the owned parts are forwarded under the same names; the parts are also
// reachable by reference.
//
// Life: the constructor builds everything in its order and starts the receive thread of every
// used board, the sensor debounce threads and the history loader; StartWindowThreads starts the
// threads of the window set-up (link watchdog, EEPROM write queue, carriage position, paper
// sensor). Every thread takes a stop request: the destructor saves the print statistics, then
// stops and joins every thread before the parts go, so a window can be built and torn down again
// in the same process. Build and destroy it off the UI thread, or after the UI loop has quit: the
// parts' workers reach the UI thread while they end.
//
// Choices (see MAINWINDOW.md): more than nine boards in "board.txt" use nine (logged); a ninth
// board has its own busy flag and "板卡信息" shortcut; OnClose and OnDestroy hand the end of the
// process to the close procedure (by default only this process ends).
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "boardlink/cleaning/CleanConfig.h"
#include "boardlink/link/BoardLinkSet.h"
#include "boardlink/memory/BoardEepromAccess.h"
#include "boardlink/memory/CReadMIF.h"
#include "boardlink/motion/KitToolbarUi.h"
#include "boardlink/motion/MachineState.h"
#include "boardlink/motion/MotionControl.h"
#include "boardlink/motion/PeripheralDrive.h"
#include "boardlink/motion/ToolbarState.h"
#include "boardlink/records/CDrawCanvas.h"
#include "boardlink/records/InkDayCounter.h"
#include "boardlink/records/JobList.h"
#include "boardlink/records/PrnImage.h"
#include "boardlink/records/TaskInfo.h"
#include "boardlink/startup/StartupConfig.h"
#include "boardlink/startup/StartupPanel.h"
#include "boardlink/store/CParamStore.h"
#include "boardlink/store/LampSlots.h"
#include "boardlink/store/MessageSet.h"
#include "boardlink/waves/WaveformChecks.h"
#include "boardlink/writeback/EepromWriteQueue.h"
#include "boardlink/writeback/LanguageSwitch.h"
#include "boardlink/writeback/SettingsWriteBack.h"
#include "common/CriticalSection.h"
#include "common/StopWatch.h"
#include "history/PrintHistoryAdministration.h"
#include "history/PrintHistoryRecord.h"
#include "operations/CarriagePosition.h"
#include "operations/EepromQueueWriter.h"
#include "operations/MainWindowServices.h"
#include "operations/MessageDisplay.h"
#include "operations/PaperSensor.h"
#include "operations/SensorDebounce.h"
#include "printdata/RipDataQueue.h"
#include "printjob/ErrorLog.h"
#include "printjob/PassCommandQueue.h"
#include "printjob/PrintJobServices.h"
#include "printjob/PrintStatistics.h"
#include "printjob/PrintTimeChecks.h"
#include "printjob/WaveformApply.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/UiCommandQueue.h"
#include "platform/ui/UiLoop.h"
#include "platform/ui/UiWindowModel.h"

class CleanMachineLink;

class CQuenlo : public platform::ui::MessageTarget, public MainWindowServices, public PrintJobServices {
public:
    static constexpr int kMaxBoards = BoardLinkSet::kMaxBoards;
    static constexpr int kLogKeepCount = 10;
    static constexpr int kVersionLogCode = 492;
    static constexpr int kExitLogCode = 19627;
    static constexpr int kBoardCountLogCode = 5237;
    static constexpr int kCaptionStringId = 217;
    // 1.75 mm in inches: the carriage is at its origin within this times the x resolution.
    static constexpr double kOriginTolerance = 0.0688976377952756;
    static constexpr const char* kExitQuestion = "退出打印软件？          ";
    static constexpr const char* kExitLogText = "退出打印软件";
    // Kit messages of the window.
    static constexpr uint32_t kWmDestroy = 0x0002;
    static constexpr uint32_t kWmClose = 0x0010;

    // Ends the program: the main dialog's shut-down (carriage parked, pending settings written)
    // and the end of this process with the code.
    using CloseProcedure = std::function<void(int exitCode)>;

    // What the host gives the window.
    struct Setup {
        platform::ui::UiLoop* loop = nullptr;        // the UI thread (required)
        platform::ui::UiPrompts* prompts = nullptr;  // message boxes (required)
        platform::ui::WindowHandle hostDialog = 0;   // the main dialog: target of the window's messages
        std::string kitLanguage = "cn";              // "en" or "cn": the language the kit was loaded in
        // Seams of the links (port factory, adapters) for tests and the in-process simulator.
        std::function<void(BoardLinkSet&)> setupLinks;
        // The waits that give the boards time to settle during the configuration read.
        bool settleWaits = true;
    };

    // The start values of the window's scalars.
    static constexpr int kPatternBandHeight = 800;
    static constexpr int kStartPatternHeadCount = 4;
    static constexpr int kStartTotalHeadCount = 8;
    static constexpr int kStartPaperErrorSeconds = 8;
    static constexpr int kStartInkTimeoutSeconds = 180;

    explicit CQuenlo(Setup setup);
    ~CQuenlo() override;
    CQuenlo(const CQuenlo&) = delete;
    CQuenlo& operator=(const CQuenlo&) = delete;

    // ---- window (CQuenloClose.cpp)
    static const char* GetWindowClassName() { return "MainWnd"; }
    platform::ui::WindowHandle GetHandle() const { return handle_; }
    intptr_t HandleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    // Hands the end of the program to the close procedure, code 0; returns 0.
    intptr_t OnClose(uint32_t message, uintptr_t wParam, intptr_t lParam, bool& handled);
    // Asks "退出打印软件？"; No returns 0 and the program runs on; Yes logs and runs the close procedure.
    intptr_t OnDestroy(uint32_t message, uintptr_t wParam, intptr_t lParam, bool& handled);
    // WM_USER+3 from the kit's menus; the handled flag stays clear.
    intptr_t HandleCustomMessage(uint32_t message, uintptr_t wParam, intptr_t lParam, bool& handled);
    // The main dialog installs its shut-down here; the default ends this process only.
    void SetCloseProcedure(CloseProcedure procedure);
    void RunCloseProcedure(int exitCode);

    // ---- start and threads (CQuenloLinks.cpp)
    void BindBoardLinks();
    void CacheMessages();
    int StartBoardLinks();
    // The threads of the window set-up: link watchdog, EEPROM write queue, carriage position,
    // paper sensor. Started once; later calls do nothing.
    void StartWindowThreads();
    // Asks every thread the window started to end and joins them (the destructor's first work
    // after the statistics). Idempotent.
    void StopThreads();

    // ---- construction files and folders (CQuenloFiles.cpp)
    const std::vector<int>& GetFatalErrorCodes() const { return fatalErrorCodes_; }
    void WriteExeNameFile();
    void ReadOverlapCalibrationCount();
    // Program folder with its trailing '/', as kept at construction.
    const std::string& GetProgramFolder() const { return programFolder_; }

    // ---- RIP queue, job label, job stopwatch, work printer (CQuenloRip.cpp)
    void ConfigureRipQueue();
    const std::string& GetTempRipFilePath() const { return tempRipFilePath_; }
    // yDpi 0 and no job: refreshes the canvas caption only.
    void PrepareJobLabel(int yDpi, bool withJob);
    void RestartJobStopwatch();
    double GetJobSeconds();
    // The store's step with the canvas step; keeps the pattern and total head counts.
    WString ApplyWorkPrinterSettings();
    // The job being printed (the print queue's cursor); null when none.
    TaskInfo* GetCurrentTask();

    // ---- accessors of the print path and the monitors (CQuenloAccessors.cpp)
    double GetPrintAreaTotal();
    double GetPrintLengthTotal();
    double GetPrintTimeTotal();
    size_t GetPendingCommandCount();
    std::string GetCleanProcedureName(int list, int index);
    bool HasFullFlag() const { return state_.fullFlagSwitch.load() != 0; }
    bool IsCoverStateOk();
    bool IsStoragePendulumOverLimit();
    bool IsSensorActiveFor(int sensor, int seconds, int board);
    int SetVr(const std::string& name, int value);
    int SetVr(const std::string& name, double value);
    size_t GetEepromQueueSize() const { return writeQueue_.GetEepromQueueSize(); }
    CleanProcedureTable& GetCleanProcedureTable() { return clean_.GetTable(); }
    std::string GetPrinterTypeString() { return store_.GetPrinterTypeString(); }
    bool IsPaperPresent() const { return paper_.IsPaperPresent(); }
    int GetPatternHeadCount() const { return patternHeadCount_.load(); }
    int GetTotalHeadCount() const { return totalHeadCount_.load(); }
    int GetInkTimeoutSeconds() const { return inkTimeoutSeconds_.load(); }
    int GetMacValue() const { return macValue_.load(); }
    std::thread::id GetUiThreadId() const { return uiThreadId_; }
    platform::ui::WindowHandle GetHostDialog() const { return setup_.hostDialog; }
    // The first drop counter of the daily ink record, taken at construction for the print job.
    uint64_t* GetInkBaseline() const { return inkBaseline_; }
    // The shared head voltage table of the board links (board 0 owns it).
    double* GetVoltageTable() const;
    // The last known head voltages (256 bytes) that the voltage-change paths compare.
    uint8_t* GetHeadVoltages() { return headVoltages_.data(); }
    // Seconds since the window was built (the flash-spray stopwatch; never restarted).
    double GetSecondsSinceStart();
    TaskInfo& HotFolderJob() { return hotFolderJob_; }
    CriticalSection& CleaningSaveLock() { return cleaningSaveLock_; }
    CriticalSection& StartPrintLock() { return startPrintLock_; }

    // ---- same-name forwards of the owned parts
    bool CheckBoardsAlive() { return links_.CheckBoardsAlive(); }
    void LinkAliveStep() { links_.LinkAliveStep(); }
    int SendPrintCommand(Cwinpcap* link) { return links_.SendPrintCommand(link); }
    void WriteLogText(const std::string& text) { links_.WriteLogText(text); }
    void LoadConfiguration() { config_.LoadConfiguration(); }
    void StartReadConfigThread(std::atomic<uint8_t>* offlineStart) { config_.StartReadConfigThread(offlineStart); }
    void SavePrintStatistics() { config_.SavePrintStatistics(); }
    void CheckInkCountPerLitre() { config_.CheckInkCountPerLitre(); }
    void SetUiReady() { state_.ready = 1; }
    bool QueueEepromByte(int32_t address, uint8_t value, int32_t board)
    {
        return writeQueue_.QueueEepromByte(address, value, board);
    }
    void ClearEepromQueue() { writeQueue_.ClearEepromQueue(); }
    uint8_t ReadBoardEepromBlock(int32_t address, uint8_t* buffer, int32_t depth, Cwinpcap* link)
    {
        return eeprom_.ReadBoardEepromBlock(address, buffer, depth, link);
    }
    int32_t ReadEepromByte(uint32_t address, int32_t board) { return eeprom_.ReadEepromByte(address, board); }
    uint8_t WriteEepromByte(uint32_t address, uint32_t value, int32_t board)
    {
        return eeprom_.WriteEepromByte(address, value, board);
    }
    int32_t WriteParameter(_Message* msg, const std::string& name) { return eeprom_.WriteParameter(msg, name); }
    int32_t WriteParameterToBoard(_Message* msg, const std::string& name, int32_t board)
    {
        return eeprom_.WriteParameterToBoard(msg, name, board);
    }
    bool MoveMotor(int motor, int pulses, int direction, int maxSpeed, int minSpeed = 50, double accTime = 0.4)
    {
        return motion_.MoveMotor(motor, pulses, direction, maxSpeed, minSpeed, accTime);
    }
    void StopMotor(int motor) { motion_.StopMotor(motor); }
    int IsMotionBusy() { return motion_.IsMotionBusy(); }
    bool WaitMotionComplete(int delayMs) { return motion_.WaitMotionComplete(delayMs); }
    void ResetPeripheralOutputs() { drive_.ResetPeripheralOutputs(); }
    void DisableToolbar() { toolbar_.DisableToolbar(); }
    void RefreshToolbar() { toolbar_.RefreshToolbar(); }
    bool RestoreToolbarAfterJob(bool enableStart) { return toolbar_.RestoreToolbarAfterJob(enableStart); }
    void ClickPauseButton() { toolbar_.ClickPauseButton(); }
    void LoadCleanProcedureNames() { clean_.LoadCleanProcedureNames(store_); }
    void RunQueuedUiCommands() { uiQueue_.RunQueuedUiCommands(); }
    void ShowMessage(const std::string& chinese, const std::string& english, int board, bool onThread);
    void ShowMessageNow(std::string chinese, std::string english, int board);
    void AlarmMessageThread(const std::string& text) { display_.AlarmMessageThread(text); }

    // ---- MainWindowServices (CQuenloServices.cpp)
    PrintJobServices& GetPrintJobServices() override { return *this; }
    std::atomic<uint8_t>& MessageBoxShownFlag() override { return state_.messageBoxShown; }
    std::atomic<uint8_t>& ErrorAlarmFlag() override { return state_.alarm; }
    std::atomic<uint8_t>& WarningAlarmFlag() override { return state_.busy; }
    int GetMissedCycleCount() override { return links_.GetMissedCycles(); }
    int GetSilentBoardIndex() override { return links_.GetLastSilentBoard(); }
    // Serialised: the links' test restarts their link stopwatch, which is not made for several
    // threads at once.
    bool IsLinkLost() override;
    void WriteLog(int code, const std::string& text) override { links_.WriteLog(code, text); }
    platform::ui::UiPrompts& Prompts() override { return *setup_.prompts; }
    platform::ui::WindowHandle GetMainWindowHandle() override { return handle_; }
    platform::ui::UiLoop& GetUiLoop() override { return *setup_.loop; }
    StopWatch& AlarmRepeatWatch() override { return alarmRepeatWatch_; }

    // ---- PrintJobServices (CQuenloServices.cpp)
    int GetBoardCount() override { return links_.GetBoardCount(); }
    bool SetPeripheralDriveValue(uint64_t value, bool unused, int board, bool keepLast) override
    {
        return drive_.SetPeripheralDriveValue(value, unused, board, keepLast);
    }
    void WriteErrorLog(int code, const std::string& text) override { errorLog_.Write(code, text); }
    PrintHistoryRecord& GetPrintHistoryRecord() override { return historyRecord_; }
    PrintHistoryAdministration& GetPrintHistory() override { return history_; }
    InkDayCounter& GetInkDayCounter() override { return ink_; }
    double GetBigCountPerLitre() override;
    PassCommandQueue& GetPassCommandQueue() override { return passCommands_; }
    bool IsCancelRequested() override { return state_.cancelRequest.load() != 0; }
    bool IsCancelProcedureRunning() override { return state_.cancelBusy.load() != 0; }

    // ---- print-time services (CQuenloPrintTime.cpp)
    // Lifetime totals on board 0's "板卡信息" (and the remaining paper of "EEPROM设置").
    void AddPrintArea(double amount);
    void AddPrintLength(double amount);
    void AddPrintTime(double amount);
    // After every pass: the running history record, speed, texts and the day file.
    void UpdatePrintProgress(int32_t done, int32_t total, double elapsed);
    // WM_USER+152 to the main dialog, waiting for it; 0 without a dialog.
    intptr_t NotifyPrinterTypeChanged();
    PrintProgress& Progress() { return progress_; }
    void SetPrintedArea(double area) { printedArea_ = area; }
    double GetPrintedArea() const { return printedArea_.load(); }
    void SetPassWidth(double metres) { passWidthM_ = metres; }
    void SetJobStatistics(const TaskStatistics& statistics);
    // The job selected in the job list (-1 none), until the job list view keeps it.
    void SetSelectedJobIndex(int index) { selectedJobIndex_ = index; }
    // RIP-while-printing mode of the running job (set by the PRN conversion phase).
    void SetRipWhilePrinting(bool on) { ripWhilePrinting_ = on; }
    bool SmallCore8HCheckSPAndCH();
    const HeadRecordCheck& HeadCheck() const { return headCheck_; }
    bool IsAnyHeadBelowMinTemperature();
    void SetPendingAlarmText(const std::string& text);
    bool CheckBlockingMessage();
    bool SkipReleaseProtection();
    // Every board's LatchFullFlag, then the decision into the FullFlag switch.
    void LatchFullFlags();
    void DecideFullFlagMode();
    void ClearBandBitmaps() { passCommands_.Clear(); }
    void RefreshPrintToolbar();
    void RefreshTrimDisplay();
    CQuenlo& ResetLedDisplay();
    void SetCleaningState(bool cleaning);
    void SetIdleStepEnabled(bool enabled) { state_.statusLoopEnabled = enabled ? 1 : 0; }
    bool IsSelectedJobPrinting();
    double GetBigDropsPerLitre();
    double GetMiddleDropsPerLitre();
    double GetSmallDropsPerLitre();
    double GetInkPrice();
    void WriteInkCountSettings();
    void WriteAccountId();
    // The current VSD entry's waveform point type to every connected board. Sending a board's
    // waveform and the point-type comparison come with the waveform work (SetWaveformSeams).
    void ApplyWaveformToAllBoards();
    void SetWaveformSeams(std::function<void(Cwinpcap*, int)> sendBoardWaveform,
                          std::function<bool(int)> anyBoardPointTypeDiffers);
    double GetLastAppliedVsd() const { return waveformApply_.GetLastAppliedVsd(); }
    bool AnyBoardExtendedHeadType();
    // Link summaries and small machine helpers.
    bool AreAllBoardsOpen();
    bool AllBoardsReportedLinkUp();
    int GetHeadStackMode() { return store_.GetGroupCount() == 1 ? 0 : 2; }
    WString FormatTrimKey() const;
    bool IsInkStackNotAtOrigin() { return !motion_.IsInkStackAtOrigin(); }

    // ---- the owned parts
    MachineState& State() { return state_; }
    const MachineState& State() const { return state_; }
    platform::ui::UiWindowModel& Window() { return *window_; }
    UiCommandQueue& UiCommands() { return uiQueue_; }
    JobList& Jobs() { return jobList_; }
    CParamStore& Store() { return store_; }
    RipDataQueue& RipQueue() { return ripQueue_; }
    MessageSet& Messages() { return messages_; }
    BoardLinkSet& Links() { return links_; }
    CDrawCanvas& Canvas() { return canvas_; }
    CReadMIF* Downloader() { return mif_.get(); }
    BoardEepromAccess& EepromAccess() { return eeprom_; }
    EepromWriteQueue& WriteQueue() { return writeQueue_; }
    SettingsWriteBack& WriteBack() { return writeBack_; }
    LanguageSwitch& Language() { return language_; }
    WaveformChecks& Waveforms() { return waves_; }
    LampSlots& Lamps() { return lamps_; }
    MotionControl& Motion() { return motion_; }
    PeripheralDrive& Drive() { return drive_; }
    ToolbarState& Toolbar() { return toolbar_; }
    StartupPanel& Panel() { return panel_; }
    CleanConfig& Cleaning() { return clean_; }
    CleanMachineLink& CleanMachine() { return *cleanMachine_; }
    StartupConfig& Config() { return config_; }
    SensorDebounce& Sensors() { return sensors_; }
    PaperSensor& Paper() { return paper_; }
    CarriagePosition& Carriage() { return carriage_; }
    EepromQueueWriter& QueueWriter() { return writer_; }
    MessageDisplay& Display() { return display_; }
    ErrorLog& Errors() { return errorLog_; }
    PrnImage& JobLabel() { return jobLabel_; }

    // The main-window shortcuts into the message set (CacheMessages).
    struct MessageShortcuts {
        _Message* parameterSettings = nullptr;  // "参数设置"
        _Message* motionControl = nullptr;      // "运动控制"
        _Message* eepromAccess = nullptr;       // a fresh "运动控制" of the EEPROM byte commands
        _Message* eepromSettings = nullptr;     // "EEPROM设置"
        _Message* printCommand = nullptr;       // "打印指令"
        std::array<_Message*, kMaxBoards> boardInfo{};  // each used board link's own "板卡信息"
        _Message* continuousRead = nullptr;     // "连续读取"
    };
    const MessageShortcuts& Shortcuts() const { return shortcuts_; }

private:
    // Construction steps (CQuenlo.cpp, CQuenloWiring.cpp).
    void MakeFolders();
    CleanConfig::Hooks CleanHooks();
    void WireLinkUsers();
    void WireMotion();
    void WireStartupRead();
    void WireBackgroundParts();
    std::vector<Cwinpcap*> Boards() const { return links_.Boards(); }
    Cwinpcap* MainBoard() const { return links_.Board(0); }
    _Message* BoardInfo(int board) const;
    // Sends a window message to the host dialog and returns its result; 0 without one.
    intptr_t SendToHost(uint32_t message);
    std::u16string ControlText(const std::u16string& name);

    Setup setup_;
    std::thread::id uiThreadId_;
    std::mutex linkLostLock_;  // outlives every part that asks

    // ---- owned objects, in construction order
    MachineState state_;
    std::unique_ptr<platform::ui::UiWindowModel> window_;  // the kit window
    platform::ui::WindowHandle handle_ = 0;
    JobList jobList_;
    CParamStore store_;
    RipDataQueue ripQueue_;
    TaskInfo hotFolderJob_;
    StopWatch flashSprayWatch_;
    CriticalSection cleaningSaveLock_;
    CriticalSection startPrintLock_;
    UiCommandQueue uiQueue_;
    InkDayCounter ink_;
    PrintHistoryAdministration history_;
    MessageSet messages_;
    EepromWriteQueue writeQueue_;
    PassCommandQueue passCommands_;
    ErrorLog errorLog_;
    PrintHistoryRecord historyRecord_;
    StopWatch alarmRepeatWatch_;
    std::array<uint8_t, 256> headVoltages_{};
    CDrawCanvas canvas_;
    BoardLinkSet links_;
    std::string programFolder_;
    uint64_t* inkBaseline_ = nullptr;
    std::unique_ptr<CReadMIF> mif_;
    // Threads over the links, the store and the UI commands only; the parts below read them.
    SensorDebounce sensors_;
    PaperSensor paper_;
    CarriagePosition carriage_;

    // Scalars with their start values.
    std::atomic<int> patternHeadCount_{kStartPatternHeadCount};
    std::atomic<int> totalHeadCount_{kStartTotalHeadCount};
    std::atomic<int> inkTimeoutSeconds_{kStartInkTimeoutSeconds};
    std::atomic<int> macValue_{0};
    std::vector<int> fatalErrorCodes_;
    std::string tempRipFilePath_;
    std::mutex watchLock_;  // the job and flash-spray stopwatches
    StopWatch jobWatch_;
    std::vector<TaskInfo*> printQueue_;
    std::atomic<int> printQueueCursor_{-1};
    PrnImage jobLabel_;
    MessageShortcuts shortcuts_;

    // The parts over the links and the store (wired after the links are bound). What a part's
    // helper threads use is declared before it, so it outlives them.
    BoardEepromAccess eeprom_;
    WaveformChecks waves_;
    SettingsWriteBack writeBack_;
    LanguageSwitch language_;
    LampSlots lamps_;
    CleanConfig clean_;
    KitToolbarUi toolbarUi_;
    ToolbarState toolbar_;
    StartupPanel panel_;
    PeripheralDrive drive_;
    std::unique_ptr<CleanMachineLink> cleanMachine_;
    MotionControl motion_;
    MessageDisplay display_;
    StartupConfig config_;

    // The EEPROM write-queue thread (declared after everything it uses, so it goes first).
    EepromQueueWriter writer_;
    std::atomic<bool> windowThreadsStarted_{false};
    std::atomic<bool> threadsStopped_{false};

    std::mutex closeLock_;
    CloseProcedure closeProcedure_;  // under closeLock_

    // Print-time state (CQuenloPrintTime.cpp).
    void PostTextByName(const std::string& control, const std::string& text);
    void EnableByName(const std::string& control, bool enable);
    PrintProgress progress_{*this, [this](const std::string& c, const std::string& t) { PostTextByName(c, t); }};
    HeadRecordCheck headCheck_;
    std::atomic<double> printedArea_{0};
    std::atomic<double> passWidthM_{0};
    std::atomic<int> selectedJobIndex_{-1};
    std::atomic<bool> ripWhilePrinting_{false};
    std::mutex printTimeLock_;
    TaskStatistics jobStatistics_;      // under printTimeLock_
    std::string pendingAlarmText_;      // under printTimeLock_
    std::function<void(Cwinpcap*, int)> sendBoardWaveform_;  // under printTimeLock_
    std::function<bool(int)> anyBoardPointTypeDiffers_;      // under printTimeLock_
    WaveformApply waveformApply_{WaveformSeams()};
    WaveformApply::Seams WaveformSeams();
};
