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
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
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
#include "common/ConfigFiles.h"
#include "common/CriticalSection.h"
#include "common/StopWatch.h"
#include "history/PrintHistoryAdministration.h"
#include "history/PrintHistoryRecord.h"
#include "mainwindow/JobListView.h"
#include "mainwindow/FieldEvents.h"
#include "mainwindow/NotifyDispatcher.h"
#include "mainwindow/PatternPassStep.h"
#include "mainwindow/SettingsEcho.h"
#include "mainwindow/SkinControls.h"
#include "operations/supervision/CarriagePosition.h"
#include "operations/settings/EepromQueueWriter.h"
#include "operations/procedures/MachineProcedures.h"
#include "operations/messages/MainWindowServices.h"
#include "operations/messages/MessageDisplay.h"
#include "operations/panel/PanelHost.h"
#include "operations/supervision/PaperSensor.h"
#include "operations/intake/RipReceiveServer.h"
#include "operations/supervision/SensorDebounce.h"
#include "printdata/RipDataQueue.h"
#include "printjob/records/ErrorLog.h"
#include "printjob/routine/JobWindowState.h"
#include "printjob/transmit/PassCommandQueue.h"
#include "printjob/records/PrintJobServices.h"
#include "printjob/records/PrintStatistics.h"
#include "printjob/monitor/PrintTimeChecks.h"
#include "printjob/monitor/PrinterStatusMonitor.h"
#include "printjob/monitor/StatusMonitorServices.h"
#include "printjob/transmit/WaveformApply.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/UiCommandQueue.h"
#include "platform/ui/UiLoop.h"
#include "platform/ui/UiWindowModel.h"

class CleanMachineLink;
struct ImageRange;
class CQuenloJobRoutine;
struct StepFactorState;
class BoardStatusLoop;
class InkSafetyAlarms;
class JobPauseChecks;
class MachineMonitors;
class PassCommandLoop;
class PauseCancel;

class CQuenlo : public platform::ui::MessageTarget, public MainWindowServices, public PrintJobServices,
                public StatusMonitorServices {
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
    // WM_USER+3 from the kit's menus (lParam: the chosen item's UiNotify) goes to OnMenuItem; the
    // handled flag stays clear.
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
    // The print stopwatch ("print_time"): the job's running time, following the job clock.
    // A restart leaves the shown time standing; it counts from the job clock's start (the job
    // passed its checks) until the job routine ends, so a refused job shows no time.
    void RestartJobStopwatch();
    void StartJobStopwatchCount();
    void StandJobStopwatch();
    bool IsJobStopwatchCounting();
    void PauseJobStopwatch();
    void ResumeJobStopwatch();
    double GetJobSeconds();
    // The step computations (job set-up, pass loop, pass commands) note the fine-tune setting
    // they used; the window's step fine-tune field is bound to the last one.
    void NoteStepComputation(const StepFactorState& state);
    std::string GetStepFineTuneKey();
    // The step calibration entry (0 to 11) the step computations chose last for a pass's nozzle
    // count; the configuration summary shows it ("步进Pass").
    void NoteStepEntry(int entry) { stepEntryInUse_ = entry; }
    int GetStepEntryInUse() const { return stepEntryInUse_.load(); }
    // The store's step with the canvas step; keeps the pattern and total head counts.
    WString ApplyWorkPrinterSettings();
    // The job being printed (the print queue's cursor); null when none.
    TaskInfo* GetCurrentTask();

    // ---- RIP receive server, hot folder (CQuenloStartJobs.cpp)
    // Listens on the RIP queue's address and port for the life of the window (the program's
    // start-up starts it); false, with the queue's bind-failure flag set, when it cannot listen.
    bool StartRipReceiveServer();
    void StopRipReceiveServer();
    // The server once started; null before (tests).
    RipReceiveServer* GetRipReceiveServer() { return ripServer_.get(); }
    std::string FindHotFolderJob() const;

    // ---- starting jobs (CQuenloPrintJobThread.cpp, CQuenloStartPrint.cpp): the print-job thread
    // (one at a time, joined when the window goes), the print command, the toolbar click
    // dispatcher, the menu items and the hot-folder start.
    int PrintJobThread();
    void StartPrintJobThread();
    void StartPrint(bool useCheckedRows);
    bool AnyJobRowChecked();
    void CheckJobRow(int row);
    void OnToolbarClick(const std::string& sender, int mouseX, int mouseY);
    void CancelAllJobs(const std::string& sender);
    void CancelSelectedJobs();
    void CancelPrint();
    void CancelFromPanel();
    // True when the item name is known; fromMenuMessage: the kit's menu-click message.
    bool OnMenuItem(const std::string& name, bool fromMenuMessage);
    void StartHotFolderPrint(std::string path);
    // The simulation print: a white band printed without end until it is cancelled.
    void StartSimulationPrint();
    void WarningTimePauseThread();
    void RunLinkUpReloadThread();
    int PrintThreadStartCount() const;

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
    // Today's log file and its folder made when missing (the folder may have gone while the
    // program ran), so the lines that follow land in it. False when it cannot be made.
    bool WriteDayLogFile();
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
    bool IsAnyBoardLinkDown() override { return links_.IsAnyLinkDown(); }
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
    // Width and area of the last pass: the speed text and, with FullFlag flow control, the pass
    // thread's printed area.
    void SetPassStatistics(double widthM, double areaM2);
    // The Y speed for the current pass step (scaled down on multi-group machines).
    double GetAdjustedYSpeed();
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

    // ---- pattern printing (CQuenloPatterns.cpp): the pending flag (state().patternJob, also the
    // job thread's own copy), the pass table of the calibration job, its x resolution and copies,
    // and the head colour list.
    bool IsPatternPending() const { return state_.patternJob.load() != 0; }
    void SetPatternPending(bool on);
    void SetPatternPassStep(int index, const PatternPassStep& step);
    PatternPassStep GetPatternPassStep(int index);
    void ClearPatternPassTable();
    void SetPatternXResolution(int dpi);
    // UI thread: the copies along x of the next calibration job (the job start resets them to 1).
    void SetCalibrationCopies(int copies);
    int GetCalibrationCopies();
    void BuildHeadColorList();
    std::vector<uint32_t> GetHeadColorList();
    // Pattern starts from outside the request table (toolbar, hot folder, panel, step test
    // series). The pattern printing registers them; unset ones only log.
    struct PatternStarts {
        std::function<void()> nozzleCheck, stepExactSeries;
    };
    // Returns once no start taken from the previous set still runs on another thread (the hot
    // folder's may): what withdraws its starts may then go. Never from inside a start.
    void SetPatternStarts(PatternStarts starts);
    void StartNozzleCheckPrint();
    void StartStepExactSeriesPrint();
    // A pattern being drawn on the pattern gate's worker: it counts as a pending pattern for the
    // pattern check and the hot folder's wait until the drawing has started its print or given up.
    void SetPatternDrawing(bool on) { patternDrawing_ = on; }
    bool IsPatternDrawing() const { return patternDrawing_.load(); }

    // ---- settings and head data on the boards (CQuenloSettings.cpp, operations/)
    // Changed "EEPROM设置" fields queued for the boards ("recv" for every board); 0.
    int ApplyChangedSettings(const std::vector<std::string>& names);
    int ApplyChangedSetting(_Message* message, const std::string& name, int board);
    int EncodeParameterInto(_Message* message, uint8_t* buffer, const std::string& name);
    void ResetStepNozzleNumbers();
    void SetStepFineTune(int value);
    // Parameter files: the export ("bin files(*.bin)" or "cin files(*.cin)"), the ".bin" import
    // (0 or -1) and the ".cin" import of the cleaning procedures (0 or -1).
    bool ExportParameters(const std::u16string& filterText);
    int ImportParameterFile();
    int ImportCinFile();
    // Cleaning procedures to board 0; false when the table was refused (too large).
    bool SaveCleanProceduresToBoard(const CleanProcedureTable& table);
    // Board 0's EEPROM start..end from the parameter image (address a is image[a]).
    bool WriteEepromImageRange(int start, int end, const uint8_t* image);
    // Several ranges as one save: one failure notice at most, and whatever fails is queued.
    int WriteEepromImageRanges(const std::vector<ImageRange>& ranges, const uint8_t* image);
    bool IsBlockWriteActive() const;
    bool SendBoardWaveform(double parmtype, double pointType, int board);
    bool SendBoardWaveformNoCheck(double parmtype, double pointType, int board);
    // After accepted settings changes (the main dialog runs it on a thread of its own).
    void ReapplyPrintSettings();
    // The store's x print resolution in dpi, read at each call.
    double GetXPrintResolution() { return store_.GetXPrintResolution(); }
    bool AnyBoardPointTypeDiffers(int pointType);
    bool ConfirmNozzleTemperature();
    // The head-board CRC survey and repair (the body of RepairHeadBoardCrc).
    bool RepairHeadBoards();
    // The print-data time-out, read again from its file at every job start.
    void LoadPrintDataTimeout() { printDataTimeout_ = ReadPrintDataTimeout(); }
    int GetPrintDataTimeout() const { return printDataTimeout_.load(); }
    bool HasCurrentJobPath() const { return true; }
    int ConvertVoltageCode(double code) const;
    double GetHeadVoltageValue(int head, int board);
    // The code into the head voltage table and the table into temp/Voltage/<m_board_id of board 0>.
    bool SaveHeadVoltageCode(int index, double code);
    // Percent per list position (data-socket order) to the boards (CQuenloHeadVoltage.cpp); a
    // worker's call. False when refused while printing.
    bool ApplyHeadVoltages(const std::vector<int>& percents);
    // One voltage percentage to every head of every board (CQuenloHeadVoltage.cpp); a worker's call.
    bool ApplyVoltageToAllHeads(double percent);
    // The spray dialog's numbers to the first board: the span in seconds, the period in 8 ns ticks.
    bool SendSpraySettings(double spanSeconds, double count, double frequencyHz);
    // The nozzle discard table the job routine reads for `headCount` heads (per colour "Y", "M",
    // "C", "K", 800 flags a head); the program sets its source, unset: nothing discarded
    // (CQuenloNozzleDiscard.cpp).
    using NozzleDiscardSource = std::function<std::map<std::string, std::vector<int>>(int headCount)>;
    void SetNozzleDiscardSource(NozzleDiscardSource source);
    std::map<std::string, std::vector<int>> ReadNozzleDiscardTable(int headCount);
    void LogBoardInformation();

    // ---- printer status monitor (CQuenloStatusMonitor.cpp). The thread is started by the window
    // set-up; StopThreads joins it.
    void StartStatusMonitor() { statusMonitor_.Start(); }
    void StopStatusMonitor() { statusMonitor_.Stop(); }
    PrinterStatusMonitor& StatusMonitor() { return statusMonitor_; }
    void MonitorPrinterStatus() { statusMonitor_.MonitorPrinterStatus(); }
    void CheckErrorMarkWord(Cwinpcap* board) { statusMonitor_.CheckErrorMarkWord(board); }
    void ShowPaperMovementAlarm() { statusMonitor_.ShowPaperMovementAlarm(); }
    bool IsBoardLinkFault(int board) { return statusMonitor_.IsBoardLinkFault(board); }
    bool IsPaperReady();
    bool AnyBoardHeadCrcError();
    // Calls of the steps later work builds (head-board repair, pause procedure, ink and safety
    // alarms); until then the monitor's calls are only counted.
    struct MonitorSeamCalls {
        std::atomic<int> repairHeadBoardCrc{0}, pausePrintAsync{0}, checkInkAndSafetyAlarms{0};
    };
    const MonitorSeamCalls& MonitorSeams() const { return monitorSeams_; }
    // StatusMonitorServices
    bool TestFlag(MonitorFlag flag) override;
    void SetFlag(MonitorFlag flag, bool on) override;
    std::atomic<uint8_t>& AlarmOnFlag() override { return state_.alarm; }
    int BoardCount() override { return links_.GetBoardCount(); }
    Cwinpcap* BoardLink(int board) override;
    double BoardStatus(int board, const std::string& field) override;
    bool LinkLost() override { return IsLinkLost(); }
    int SilentPollCount() override { return links_.GetMissedCycles(); }
    int GoodPollCount() override { return links_.GetGoodCycles(); }
    int PeripheralFaultBoard() override;
    double UserId() override;
    std::vector<int> FatalErrorBits() override { return fatalErrorCodes_; }
    bool SensorActiveFor(int sensor, int seconds, int board) override { return IsSensorActiveFor(sensor, seconds, board); }
    uint8_t SensorState(int board, int sensor) override { return sensors_.GetSensorState(board, sensor); }
    bool CoverStateOk() override { return IsCoverStateOk(); }
    bool PaperReady() override { return IsPaperReady(); }
    bool AnyHeadCrcError() override { return AnyBoardHeadCrcError(); }
    bool CombinedSupplyAlarmLampOn() override { return store_.GetCombinedSupplyAlarmLamp(); }
    bool PrintedPoseOn() override { return store_.GetPrintedPose(); }
    bool BoardErrorSettingOn() override { return store_.HasBoardError(); }
    bool V5Machine() override { return store_.IsV5(); }
    double InkLowSeconds() override;
    int InkTimeoutSeconds() override { return inkTimeoutSeconds_.load(); }
    void RecheckWaveforms() override { waves_.CheckWaveforms(); }
    bool RepairHeadBoardCrc() override;
    void PausePrintAsync() override;
    void CheckInkAndSafetyAlarms() override;
    void ShowMonitorMessage(const std::string& chinese, const std::string& english, int board, bool async) override
    {
        ShowMessage(chinese, english, board, async);
    }
    intptr_t SendHostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    void DisableToolbarForPause() override { toolbar_.DisableToolbar(); }
    void PostToolTip(const std::string& control, const std::string& text) override;
    void PostEnableControl(const std::string& control, bool enable) override;

    // ---- job list, rows, preview and details (JobListView and the files it names)
    JobListView& JobView() { return jobView_; }
    bool SaveJobListNow() { return jobView_.SaveJobListNow(); }
    void AddPrintJobs() { jobView_.Adder().AddPrintJobs(); }
    void FillJobRow(platform::ui::UiListRow* row, const TaskInfo& job) { jobView_.Rows().FillJobRow(row, job); }
    void UpdateJobRowStatus(int jobIndex) { jobView_.Rows().UpdateJobRowStatus(jobIndex); }
    void MarkJobWaiting(int jobIndex) { jobView_.Rows().MarkJobWaiting(jobIndex); }
    void SetJobRowPrinting(int jobIndex) { jobView_.Rows().SetJobRowPrinting(jobIndex); }
    int RefreshJobListRows() { return jobView_.Rows().RefreshJobListRows(); }
    bool IsJobRowChecked(int rowIndex) { return jobView_.Rows().IsJobRowChecked(rowIndex); }
    void RemoveAllJobs() { jobView_.Rows().RemoveAllJobs(); }
    void RemoveSelectedJobs() { jobView_.Rows().RemoveSelectedJobs(); }
    void RemoveTemporaryJobs() { jobView_.Rows().RemoveTemporaryJobs(); }
    void ClearJobSelection() { jobView_.Details().ClearJobSelection(); }
    void ShowSelectedTask() { jobView_.Details().ShowSelectedTask(); }
    TaskStatistics UpdateTaskInfoPanel(TaskInfo job) { return jobView_.Details().UpdateTaskInfoPanel(job); }
    void ShowJobInfo(const TaskInfo& job) { jobView_.Details().ShowJobInfo(job); }
    void ShowTaskPreviewImage() { jobView_.Details().ShowTaskPreviewImage(); }
    void LoadLogo() { jobView_.Details().LoadLogo(); }
    // Deletes the request's job's first preview image (a missing one is no error).
    void DeleteJobPreview(const PreviewRequest& request) { ::DeleteJobPreview(request.name); }
    // The selected job's folder in the file manager. Nothing (true) without a selected job; false
    // when the file manager did not start.
    bool OpenJobFolder();
    // Sets completed of the last queued job to 0 (right after a job is queued).
    void ClearLastJobFlag();

    // ---- machine procedures (CQuenloProcedures.cpp): origin and capping, cleaning runs and ink
    // suction, flash spray, moisturising, manual motor move, media width, release protection
    MachineProcedures& Procedures() { return *procedures_; }
    ProcedureHost& GetProcedureHost() { return *procedureHost_; }
    void ReturnCarriageToOrigin(bool stopMoisturising, bool confirmAtOrigin);
    bool MoWetMove(bool allowMoisturising);
    void AutoCapHeads();
    void ParkBeforeShutdown();
    void RunCleaningProcedure(int n);
    void StartCleaningThread(int n);
    void SuckInk(int seconds);
    void PanelCleaningScreen();
    bool FlashSpray(unsigned sprayTime, int raiseDistance, int level, double strength, bool inkStackHomeFirst);
    bool SendFlashSpraySettings(double span, double count, double frequencyHz, int board, int printerIndex);
    bool IsFlashSprayIdle() { return procedures_->IsFlashSprayIdle(); }
    void StopAutoWetSpray() { motion_.StopAutoWetSpray(); }
    // ---- waveform editor (CQuenloWaveEditor.cpp)
    void SetLoadedWaveFile(const std::string& path);
    std::string GetLoadedWaveFile() const;
    // A print job or a cleaning runs, or the flash spray is busy: waveforms must not change.
    bool IsPrintingOrCleaning();
    void ManualMotorMove(const MotorMoveRequest& request, bool skipConfirmation);
    void StartPaperWidthTest();
    bool ReleaseProtection();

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
    // Held by whoever draws on the canvas off the UI thread (a pattern drawing, the job's labels).
    std::mutex& CanvasLock() { return canvasLock_; }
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

    // ---- print job routine (CQuenloJobRoutine.cpp): one job of the print queue, from its checks
    // to the opened engine; the result is not used.
    uint8_t RunPrintJob();
    int GetFirstGroupOverlap() { return store_.GetGroupOverlap(0); }
    JobWindowState& JobWindow() { return jobWindow_; }
    // Flags a failed pass command for the status monitor to tell; one that failed for a lost
    // link is that loss, which the job's network failure tells.
    void NotePassCommandFailed()
    {
        if (!links_.IsAnyLinkDown()) jobWindow_.passCommandFailed = true;
    }

    // ---- job supervision (CQuenloSupervision.cpp): the print pass thread, pause and cancel, the
    // board status loop and initialisation watch, the machine monitors, the ink and safety alarms
    // and the job side of pause and resume. The threads are started by the window set-up; the
    // destructor stops and joins them before any part goes.
    void StartSupervisionThreads();
    void StopSupervisionThreads();
    // Sends one pass command to a board (the print path's SendPassCommand); until one is given,
    // no pass command is sent (kPassCommandNotSent).
    using PassCommandSender = std::function<int32_t(Cwinpcap* board, const PRINTCMDINFO& command, int32_t step)>;
    void SetPassCommandSender(PassCommandSender sender);
    // The job routine's parts the pause checks call; unset ones do nothing (the ink-stack prompt
    // then answers Yes, the job sequence is 0).
    struct JobRoutineSeams {
        std::function<bool()> inkStackPrompt;
        std::function<bool(bool codeLogging)> resumeSpray;
        std::function<void()> resumeJobClock;
        std::function<void(bool busy)> procedureBusy;
        std::function<int()> jobSequence;
        std::function<void(char mark)> historyCancelMark;
    };
    void SetJobRoutineSeams(JobRoutineSeams seams);
    void PausePrintProcedure();
    void CancelPrintProcedure();
    void CheckWarningTime();
    // Restarts the Y-movement watch of the paper-stall test (a Y move begins).
    void RestartYMovementWatch();
    // FullFlag flow control: only the pass thread's deferred request; otherwise the procedure on
    // a thread of its own.
    void PausePrintAsyncNow();
    void CancelPrintAsync();
    // A job runs and does not stand paused.
    bool IsPrintActive();
    void RunInkAndSafetyAlarms();
    double InkLowMonitorSeconds() const;
    void SetYMoveRequest(int word);
    PassCommandLoop& PassLoop();
    BoardStatusLoop& StatusLoop();
    MachineMonitors& Monitors();
    InkSafetyAlarms& Alarms();
    JobPauseChecks& JobPause();
    PauseCancel& PauseAndCancel();

    // ---- the window on its skin (CQuenloWindow.cpp, CQuenloInitWindow.cpp, CQuenloEcho.cpp): the
    // layout of the kit language, the custom controls, the set-up, the notification handler, the
    // toolbar sets and status lights, the settings echo and small commands.
    std::string GetSkinFile() const;
    std::shared_ptr<platform::ui::UiControl> CreateControl(const std::string& className);
    // Builds the window from the skin on the UI thread, runs InitWindow and sends "windowinit";
    // false with "加载资源文件失败：" and the layout when the skin does not load.
    bool CreateMainWindow(std::string* error = nullptr);
    void InitWindow();
    // The kit's notification handler (UI thread; the kit model carries workers' SendNotify there).
    void Notify(const platform::ui::UiNotify& notify);
    // Handlers of later work; unset ones are only counted.
    struct WindowSeams {
        std::function<void(const platform::ui::UiNotify&)> toolbarClick;
        std::function<void(const std::string& type)> jogButtonEvent;
        std::function<std::string()> stepFineTuneKey, findHotFolderJob;
        std::function<void(CQuenlo&)> printJobThread;                 // body of the print-job thread
        std::function<void(const std::string& file)> hotFolderPrint;  // body of the hot-folder worker
    };
    struct WindowSeamCalls {
        std::atomic<int> closeMenuAndCancel{0}, openPopupMenu{0}, menuItem{0}, toolbarClick{0}, jogButtonEvent{0},
            printJobThread{0}, hotFolderPrint{0}, nozzleCheck{0}, ripStop{0};
    };
    void SetWindowSeams(WindowSeams seams);
    // UI thread: drops the open popup menu, shown or not.
    void ClosePopupMenu();
    const WindowSeamCalls& WindowSeamCounts() const;
    NotifyDispatcher& Dispatcher();
    FieldEvents& Fields();
    SettingsEcho& Echo();
    SkinControls& Skin();
    void DisableToolbarExceptMoveDownY() { toolbar_.DisableToolbarExceptMoveDownY(); }
    void DisableToolbarExceptMoveLeft() { toolbar_.DisableToolbarExceptMoveLeft(); }
    void DisableToolbarExceptMoveRight() { toolbar_.DisableToolbarExceptMoveRight(); }
    void DisableToolbarExceptMoveUpY() { toolbar_.DisableToolbarExceptMoveUpY(); }
    void EnableAllButtonInitOver();
    void DisableToolbarForPrinting() { toolbar_.DisableToolbarForPrinting(); }
    void UpdatePauseButtonImages();
    void ShowLinkLostState();
    void UpdateStatusLeds();
    void SetupStatusLeds();
    void ShowParameterTexts();
    void LoadJobListView();
    bool SetControlVisible(const std::string& control, bool visible);
    void SaveJobListColumnWidths(bool write);
    void SavePreviewSplitRatios();
    void BindTwoWayAdjustField();
    void RefreshPrintSpeedCombo();
    void SelectPrintSpeedItem(int n);
    void CommitXOriginEdit();
    void FillPassCombo(int n);
    void UpdatePrintTimeDisplay();
    void ShowContinueWidthAndYMove();
    // The import writer: progress 0 to 1 (1 also on an early end).
    void ApplyImportedParameters(std::atomic<double>& progress);
    TaskStatistics MakeJobStatistics(TaskInfo& job);
    void RefreshSelectedJobItem();
    void PrintNozzleCheck();
    void ShowCameraLamp();
    const std::string& GetWindowTitle() const { return windowTitle_; }

    // ---- key-board panel, board-status UI and jogging (CQuenloPanel.cpp). The panel display
    // thread starts with the window; the status UI thread with StartStatusUiThread (the window
    // set-up). Both end with StopThreads.
    void StartStatusUiThread();
    void StopPanelThreads();
    void SetBoardUpgradeWindowOpen(bool open);
    // ---- board upgrade window (CQuenloUpgrade.cpp): one opener thread at a time holds the
    // window-open flag while the opener (the upgrade dialog, above this folder) runs.
    struct BoardUpgradeHandOver {
        std::vector<Cwinpcap*> boards;
        uint16_t headBoardVersion = 0;
        uint32_t userId = 0;
        CriticalSection* logLock = nullptr;
        std::function<bool()> isPrinting;
        std::function<void()> clearWavesVerified;
        std::function<void()> recheckWaveforms;  // message 1226 to the main dialog
    };
    using BoardUpgradeOpener = std::function<void(const BoardUpgradeHandOver&)>;
    // False (nothing started) while the window is open.
    bool BoardUpgradeWindowThread(BoardUpgradeOpener opener);
    bool IsBoardUpgradeWindowOpen() const;
    // The toolbar's panel cancel (CancelFromPanel); until set, the stop request and the print
    // path's cancel.
    void SetCancelFromPanel(std::function<void()> cancel);
    void BoardStatusUiStep();
    void PanelIdleScreen();
    void PanelPrintScreen();
    void PanelMainMenu();
    void PanelCleanMenu();
    void PanelSpeedMenu();
    PanelJogFlags& PanelJogs();
    void OnJogButtonEvent(const std::string& sender, const std::string& type);
    void MoveLeftThread();
    void JogXThread();
    int CarriageHomeThread();
    int YEndThread();
    int YOriginThread();
    // Runs a jog or move body on a thread of the jog handling (joined when the window goes).
    void StartJogThread(std::function<void()> body);
    void StartYMove(int direction);
    bool MoveYToEnd();
    bool MoveYToOrigin();
    bool MoveYReverse();
    void StopXJogOnRelease() { motion_.StopXJogOnRelease(); }
    void StopYJogOnRelease() { motion_.StopYJogOnRelease(); }
    void PanelJogKeys();
    void PanelJogRelease();
    bool IsYMoving();
    void HotkeyToggleYMove(int direction);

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
    std::mutex nozzleDiscardLock_;
    NozzleDiscardSource nozzleDiscardSource_;  // under nozzleDiscardLock_
    CDrawCanvas canvas_;
    std::mutex canvasLock_;
    std::atomic<bool> patternDrawing_{false};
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
    std::mutex ripServerLock_;
    std::unique_ptr<RipReceiveServer> ripServer_;  // under ripServerLock_; reads the queue and state_
    std::mutex watchLock_;  // the job and flash-spray stopwatches
    std::mutex stepKeyLock_;
    std::string stepFineTuneKey_;  // under stepKeyLock_
    std::atomic<int> stepEntryInUse_{0};
    StopWatch jobWatch_;
    bool jobWatchCounting_ = false;  // under watchLock_
    std::vector<JobList::JobId> printQueue_;  // job ids, under jobList_.Lock()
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
    std::thread hotFolderThread_;  // the hot-folder worker; joined by StopThreads

    std::mutex closeLock_;
    CloseProcedure closeProcedure_;  // under closeLock_

    // Print-time state (CQuenloPrintTime.cpp).
    void PostTextByName(const std::string& control, const std::string& text);
    void EnableByName(const std::string& control, bool enable);
    PrintProgress progress_{*this, [this](const std::string& c, const std::string& t) { PostTextByName(c, t); }};
    HeadRecordCheck headCheck_;
    std::atomic<double> printedArea_{0};
    std::atomic<double> passWidthM_{0};
    std::atomic<int> printDataTimeout_{6};
    std::atomic<int> selectedJobIndex_{-1};
    std::atomic<bool> ripWhilePrinting_{false};
    std::mutex printTimeLock_;
    TaskStatistics jobStatistics_;      // under printTimeLock_
    std::string pendingAlarmText_;      // under printTimeLock_
    std::function<void(Cwinpcap*, int)> sendBoardWaveform_;  // under printTimeLock_
    std::function<bool(int)> anyBoardPointTypeDiffers_;      // under printTimeLock_
    WaveformApply waveformApply_{WaveformSeams()};
    WaveformApply::Seams WaveformSeams();

    // The machine procedures, last: their threads end (StopThreads) before any part goes.
    std::unique_ptr<MachineProcedures> MakeProcedures();
    std::unique_ptr<ProcedureHost> procedureHost_;
    std::unique_ptr<MachineProcedures> procedures_{MakeProcedures()};

    // Job list views (JobListView.cpp): loads "prn_files.txt" when built, saves it when it goes.
    JobListView jobView_{*this};

    // Status monitor (CQuenloStatusMonitor.cpp); last, so its threads end before what they use.
    MonitorSeamCalls monitorSeams_;
    PrinterStatusMonitor statusMonitor_{*this};

    // Print job routine (CQuenloJobRoutine.cpp): the window's job values and the routine's
    // adapter, made on the first job; first to go, with its label thread.
    friend class CQuenloJobRoutine;
    JobWindowState jobWindow_;
    std::shared_ptr<CQuenloJobRoutine> jobRoutine_;
    // The routine marked the job preview as printing; the print-job thread's end takes it away.
    std::atomic<bool> previewPrintingMark_{false};

    // Settings and head data on the boards (CQuenloSettings.cpp): made after every part they
    // use, which is when the start-up read's board table and the waveform seams are wired.
    struct SettingsParts;
    std::shared_ptr<SettingsParts> MakeSettingsParts();
    std::shared_ptr<SettingsParts> settingsParts_{MakeSettingsParts()};

    // Job supervision (CQuenloSupervision.cpp): last, so its threads end before every part.
    struct Supervision;
    std::shared_ptr<Supervision> MakeSupervision();
    std::shared_ptr<Supervision> supervision_{MakeSupervision()};

    // The window on its skin (CQuenloWindow.cpp); first to go, nothing of it runs on a thread.
    struct WindowParts;
    std::shared_ptr<WindowParts> MakeWindowParts();
    std::string windowTitle_;      // set-up (UI thread)
    std::string windowErrorText_;  // set-up (UI thread)
    std::shared_ptr<WindowParts> windowParts_{MakeWindowParts()};

    // Key-board panel, status UI and jogs (CQuenloPanel.cpp): last, so its threads end first.
    struct PanelParts;
    std::shared_ptr<PanelParts> MakePanelParts();
    std::shared_ptr<PanelParts> panelParts_{MakePanelParts()};

    // Starting jobs (CQuenloPrintJobThread.cpp): last, so the print-job thread is joined first.
    friend class QuenloStartJobs;
    struct StartJobParts;
    std::shared_ptr<StartJobParts> MakeStartJobParts();
    std::shared_ptr<StartJobParts> startJobParts_{MakeStartJobParts()};

    std::mutex headColorLock_;
    std::vector<uint32_t> headColors_;  // under headColorLock_
    void RunPatternStart(std::function<void()> PatternStarts::*which, const char* name);
    std::mutex patternStartsLock_;
    std::condition_variable patternStartsDone_;
    // Every start under way holds the set it took. Under patternStartsLock_.
    std::shared_ptr<const PatternStarts> patternStarts_{std::make_shared<const PatternStarts>()};

    // The board upgrade opener (CQuenloUpgrade.cpp): last, so its thread is joined first.
    struct UpgradeParts;
    std::shared_ptr<UpgradeParts> MakeUpgradeParts();
    std::shared_ptr<UpgradeParts> upgradeParts_{MakeUpgradeParts()};
};
