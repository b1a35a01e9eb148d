/*
 * Draws the machine's status display one pass at a time and runs the thread that can repeat such
 * passes. BoardStatusUiStep handles the external inputs first, then ends early on a lost link, no
 * board status, cleaning or an unconnected head board; otherwise it shows the screen that job and
 * key states select, or keeps the machine in its initialising state. Latches, row count and head
 * board time carry over between passes without a lock, so passes must not overlap.
 */
#include "operations/panel/BoardStatusUi.h"

#include <chrono>
#include <cmath>

#include "boardlink/link/PanelKeys.h"
#include "boardlink/motion/MachineState.h"
#include "common/LangText.h"
#include "common/ResString.h"
#include "operations/panel/PanelHost.h"
#include "printjob/monitor/PrintTimeHelpers.h"

// The head board time starts at the present, so a board missing from the start also gets the full
// wait before the yellow notice.
BoardStatusUi::BoardStatusUi(PanelHost& host)
    : host_(host), menus_(host), screens_(host, menus_), headBoardSeen_(host.Seconds())
{
}

// Turns a level into single press and release events: levels 1, 1, 0 give one mousedown and one
// mouseup. A level other than 0 or 1 changes nothing.
void BoardStatusUi::FollowJogInput(uint8_t level, bool& latch, const char* control)
{
    if (level == 1 && !latch) {
        host_.Notify(control, "mousedown");
        latch = true;
    } else if (latch && level == 0) {
        host_.Notify(control, "mouseup");
        latch = false;
    }
}

void BoardStatusUi::ExternalInputs()
{
    if (!host_.HasKeyboardPanel() || host_.HasBoardFault())
        return;
    // V5 reads inputs 12, 13 and 14 of board 0; other machines read 0, 1 and 2 of board 1, so they
    // need a second board.
    int board = 0, first = 12;
    if (!host_.IsV5()) {
        if (host_.GetBoardCount() <= 1)
            return;
        board = 1;
        first = 0;
    }
    FollowJogInput(host_.GetSensorState(board, first), downLatch_, "Toolbar_MoveDown_Y");
    FollowJogInput(host_.GetSensorState(board, first + 1), upLatch_, "Toolbar_MoveUp_Y");
    const uint8_t pause = host_.GetSensorState(board, first + 2);
    if (pause == 1 && !pauseLatch_) {
        host_.ClickPauseButton();
        pauseLatch_ = true;
    } else if (pause == 0) {
        pauseLatch_ = false;
    }
}

void BoardStatusUi::ShowPaperWidthTest(int lines)
{
    const std::string text = PickLangString("测纸宽", "Test paper width");
    host_.PostSetText("statusled", text);
    host_.SetPanelDisplayLine(0x80, text);
    host_.SetPanelDisplayLine(0x90, " ");
    if (lines == 4) {
        host_.SetPanelDisplayLine(0xA0, " ");
        host_.SetPanelDisplayLine(0xB0, " ");
    }
}

void BoardStatusUi::BoardStatusUiStep()
{
    MachineState& state = host_.State();
    ExternalInputs();
    host_.ShowCameraLamp();
    if (host_.IsLinkLost())
        return;

    const int pending = host_.GetRipPendingCount();
    const int rows = host_.GetRipReceivedRowCount();
    // While paused the count is not remembered either, so rows that came meanwhile are logged on
    // the first pass after the pause.
    if (state.paused.load() == 0 && (pending > 0 || rows != lastRipRows_)) {
        lastRipRows_ = rows;
        host_.WriteLog(kRipLogCode, " 接收总个数" + std::to_string(rows) + " buffer剩余" + std::to_string(pending) + " \n");
    }
    ++cycles_;

    if (host_.AllBoardsReportedLinkUp()) {
        host_.SleepMs(1000);
        host_.TakeLinkUpEvents();
        host_.StartLinkUpReload();
    }
    if (!host_.HasBoardStatus())
        return;
    host_.FlushPanelDisplay();

    PanelKeys* keys = host_.Keys();
    if (state.cleaningState.load() != 0) {
        if (keys != nullptr)
            ResetLedDisplay(*keys, state);
        host_.PanelCleaningScreen();
        return;
    }
    const int lines = host_.GetPanelLineCount() == 4 ? 4 : 2;
    if (host_.BoardStatus("ConnectStatus") == 0) {
        host_.DisableToolbar();
        // A short dropout leaves the status field alone; the panel text below changes at once.
        if (host_.Seconds() - headBoardSeen_ > kNoHeadBoardSeconds) {
            host_.PostSetBkColor("statusled", kYellow);
            host_.PostSetText("statusled", LoadResStringAsString(kNoHeadBoardStringId));
        }
        host_.SetPanelDisplayLine(0x80, PickLangString("无头板", "No head board"));
        host_.SetPanelDisplayLine(0x90, "");
        return;
    }
    const double init = host_.BoardStatus("InitStatus");
    // NaN counts as initialised: only a value of 0 reaches the initialising part at the end.
    if (init != 0 || std::isnan(init)) {
        // Done once per initialisation, as it clears the mark that the end of this method sets.
        if (state.boardInitialising.load() != 0) {
            if (cycles_ % 20 != 0)
                host_.WriteLog(kReadyLogCode, "$$$$$$$$$$$$$$$$$$板卡    初始化       就绪");
            host_.SetBoardError(0);
            state.boardInitialising = 0;
            host_.EnableAllButtonInitOver();
        }
        host_.PostSetBkColor("statusled", kGreen);
        // Without a key panel every key reads 0, so no menu branch can match.
        const auto key = [keys](PanelKey k) { return keys != nullptr ? keys->State(k) : 0; };
        // A running job wins over the keys. With menu and cleanPrinters both at 2, neither menu
        // opens.
        if (state.printJobRunning.load() != 0) {
            screens_.PanelPrintScreen();
        } else if (key(PanelKey::menu) == 2 && key(PanelKey::cleanPrinters) == 0) {
            menus_.PanelMainMenu();
        } else if (key(PanelKey::cleanPrinters) == 2 && key(PanelKey::menu) == 0) {
            menus_.PanelCleanMenu();
        } else if (key(PanelKey::quality) == 2 && key(PanelKey::menu) == 0) {
            menus_.PanelSpeedMenu();
        } else if (state.mediaMeasurement.load() != 0) {
            ShowPaperWidthTest(lines);
        } else if (host_.HasBoardError()) {
            return;
        } else {
            screens_.PanelIdleScreen();
        }
        headBoardSeen_ = host_.Seconds();
        return;
    }
    if (state.idleMark.load() != 0)
        host_.DisableToolbar();
    state.pauseRequest = 0;
    state.resumeRequest = 0;
    state.operatorPause = 0;
    state.paused = 0;
    // Repeats on each initialising pass for as long as the job still runs.
    if (state.printJobRunning.load() != 0)
        state.cancelRequest = 1;
    host_.PostSetBkColor("statusled", kRed);
    host_.PostSetText("statusled", LoadResStringAsString(kInitialiseStringId));
    host_.WriteLog(kInitialisingLogCode, "板卡    初始化");
    host_.SetPanelDisplayLine(0x80, PickLangString("初始化", "Initialize"));
    host_.SetPanelDisplayLine(0x90, " ");
    if (lines == 4) {
        host_.SetPanelDisplayLine(0xA0, " ");
        host_.SetPanelDisplayLine(0xB0, " ");
    }
    state.boardInitialising = 1;
    headBoardSeen_ = host_.Seconds();
}

StatusUiThread::StatusUiThread(std::function<void()> begin, std::function<bool()> ready, std::function<void()> step)
    : begin_(std::move(begin)), ready_(std::move(ready)), step_(std::move(step))
{
}

StatusUiThread::~StatusUiThread() { Stop(); }

void StatusUiThread::Start()
{
    std::lock_guard<std::mutex> guard(lock_);
    // stop_ is never cleared, so a stopped object cannot be started again.
    if (thread_.joinable() || stop_)
        return;
    thread_ = std::thread([this] { Run(); });
}

void StatusUiThread::Stop()
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        stop_ = true;
    }
    wake_.notify_all();
    // A step that calls Stop cannot join its own thread; the join is then left to a later Stop
    // from another thread.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
        thread_.join();
}

void StatusUiThread::Run()
{
    if (begin_)
        begin_();
    std::unique_lock<std::mutex> guard(lock_);
    while (!stop_) {
        // The lock is free during a step, so Stop can set its flag meanwhile and then waits for
        // that step to end.
        guard.unlock();
        if (ready_())
            step_();
        guard.lock();
        const int ms = upgradeWindowOpen_.load() ? kUpgradeCycleMs : kCycleMs;
        wake_.wait_for(guard, std::chrono::milliseconds(ms), [this] { return stop_; });
    }
}
