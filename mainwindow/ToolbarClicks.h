#pragma once
// The toolbar click dispatcher of the main window: a click on a toolbar or panel button becomes an
// operation, with the pause/continue logic of the pause button and the cancel commands. Runs on
// the UI thread with the window lock held; the bodies that take time run detached and reach the
// controls only through queued UI commands.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

constexpr uint32_t kHostWmCommand = 0x0111;
constexpr uint32_t kHostWmUser = 0x0400;
constexpr int kClickLogCode = 17903;
constexpr int kClickNameLogCode = 17904;
constexpr int kContinueInkLogCode = 18175;
constexpr int kCancelLogCode = 18275;
constexpr int kYMotor = 2;

// What the dispatcher needs of the window.
class ToolbarServices {
public:
    virtual ~ToolbarServices() = default;
    virtual void WriteLog(int code, const std::string& text) = 0;
    virtual intptr_t SendHost(uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;
    // A topmost Yes/No box; true for Yes.
    virtual bool AskYesNo(const std::string& chinese, const std::string& english) = 0;
    virtual void ShowMessage(const std::string& chinese, const std::string& english) = 0;
    // The control exists and is enabled.
    virtual bool IsEnabled(const std::string& control) = 0;
    virtual void EnableButton(const std::string& control, bool enable) = 0;
    virtual void SetPauseTooltip(bool paused) = 0;
    virtual void DisableToolbar() = 0;
    // Runs the body on a detached thread with services that live as long as it.
    virtual void RunDetached(std::function<void(ToolbarServices&)> body) = 0;

    // ---- flags
    virtual bool CleaningState() = 0;
    virtual bool PassLoopActive() = 0;
    virtual bool PauseBusy() = 0;
    virtual bool PauseRequested() = 0;
    virtual bool ResumeRequested() = 0;
    virtual bool OperatorPause() = 0;
    virtual void SetOperatorPause(bool on) = 0;
    virtual void SetPauseRequest() = 0;
    virtual void SetResumeRequest() = 0;
    virtual bool PrintJobRunning() = 0;
    virtual void SetStopRequest() = 0;

    // ---- operations
    virtual void AddPrintJobs() = 0;
    virtual void RemoveSelectedJobs() = 0;
    virtual void SetToolbarOperationPending() = 0;
    // The one-click threads (carriage home, Y origin, Y end).
    virtual void StartCarriageHome() = 0;
    virtual void StartYOrigin() = 0;
    virtual void StartYEnd() = 0;
    virtual void StartPaperWidthTest() = 0;
    virtual void StopMotor(int motor) = 0;
    virtual void RunYStepMove() = 0;  // the Y step move body (on the detached thread)
    virtual void ResetPrintProgress() = 0;
    virtual void PrintNozzleCheck() = 0;
    virtual void SendMouseWheel(const std::string& control, bool up) = 0;
    virtual std::string TrimControlName() = 0;
    virtual std::string TwoWayControlName() = 0;
    virtual void StartCleaningThread(int procedure) = 0;
    // Set as origin: board 0's "Pose", the x resolution and the X deviation (mm).
    virtual double BoardPose() = 0;
    virtual double XResolution() = 0;
    virtual double XDeviation() = 0;
    // "x_orgin" shows the text and the setting takes it at once.
    virtual void CommitXOrigin(const std::string& text) = 0;

    // ---- checks
    virtual bool IsCoverStateOk() = 0;
    virtual bool AnyJobRowChecked() = 0;
    virtual bool HasSelectedJob() = 0;
    virtual void StartPrint(bool useCheckedRows) = 0;
    virtual double InkLowSeconds() = 0;
    virtual int InkTimeoutSeconds() = 0;
    virtual bool CheckBlockingMessage() = 0;
    virtual bool ClothWrinkleNow() = 0;  // DAI printer and sensor 6 of board 0
    virtual bool IsPaperPresent() = 0;
    virtual bool IsStoragePendulumOverLimit() = 0;
    virtual void PauseStopwatch() = 0;
    virtual void PausePrintAsync() = 0;
    virtual void CancelPrintAsync() = 0;
    virtual void StopRipQueue() = 0;
    virtual void ResetLedDisplay() = 0;

    // ---- print queue (entries by list index; -1 is an empty entry)
    virtual bool ClosePopupMenu() = 0;
    virtual std::vector<int> QueueEntries() = 0;
    virtual int QueueCursor() = 0;
    virtual void RemoveQueueEntry(int position) = 0;
    virtual void ClearQueue() = 0;
    virtual void UpdateJobRowStatus(int listIndex) = 0;
    virtual int SelectedRow() = 0;            // -1 none
    virtual int CurrentPrintListIndex() = 0;  // -1 none
    virtual int RowCount() = 0;
    virtual bool IsJobRowChecked(int row) = 0;
    virtual int JobListIndexOfRow(int row) = 0;  // -1 when the row has no job
    virtual void PostListUnselectAll() = 0;
};

// A click on a control (the sender's name, the mouse position of the click).
struct ToolbarClick {
    std::string name;
    int mouseX = 0;
    int mouseY = 0;
};

// The window's dispatcher: CancelAllJobs first, then OnToolbarClick, for every click.
void CancelAllJobs(ToolbarServices& s, const ToolbarClick& click);
void OnToolbarClick(ToolbarServices& s, const ToolbarClick& click);
void CancelSelectedJobs(ToolbarServices& s);
void CancelPrint(ToolbarServices& s);
void CancelFromPanel(ToolbarServices& s);
// "%.2f" of the origin x in mm.
std::string FormatXOrigin(double pose, double xResolution, double xDeviation);
