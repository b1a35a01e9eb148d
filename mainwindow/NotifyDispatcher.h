#pragma once
// The main window's notification handler: the order in which one kit notification is handled,
// the gates that drop events, and the kit timer's work (status refreshes, the deferred UI
// commands, the step fine-tune field, the starts of RIP, calibration and hot-folder jobs). It runs
// on the UI thread under the window lock; workers' synchronous notifications reach it through the
// kit model's SendNotify, which carries them to the UI thread.
//
// The handlers of the toolbar, the menus, the jog buttons and the job starts belong to other parts
// of the window and are reached through Services; the field, list and window events, the status
// lights and the settings echo are called directly.
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "boardlink/motion/MachineState.h"
#include "common/CriticalSection.h"
#include "mainwindow/FieldEvents.h"
#include "mainwindow/SettingsEcho.h"
#include "mainwindow/StatusLights.h"
#include "platform/ui/UiCommandQueue.h"
#include "platform/ui/UiWindowModel.h"

class NotifyDispatcher {
public:
    static constexpr int kHeartbeatSeconds = 15;
    static constexpr int kTemperatureEvery = 100;  // heartbeat marks
    static constexpr int kRipStartLogCode = 11245;
    static constexpr int kCalibrationStartLogCode = 11247;
    static constexpr int kRipStopLogCode = 11280;
    static constexpr uint32_t kWmUser = 0x0400;
    // The step fine-tune field's name in the skin, until the first step computation names it.
    static constexpr const char* kStepFieldName = "step_fine_turn";

    // What a RIP or calibration job start hands to the window.
    struct RipJob {
        std::string name;
        double copiesX = 1;
        double copiesY = 1;
        bool calibration = false;
    };

    struct Services {
        // Gates and readings.
        std::function<bool()> linkLost;
        std::function<bool()> hasBoardFault;
        std::function<bool()> anyMbConnectStatus;
        std::function<bool()> english;
        std::function<double()> uptimeSeconds;
        std::function<double()> headTemperature;                    // board 0, °C
        std::function<void(int code, const std::string&)> writeLog;  // day log, coded
        std::function<void(const std::string&)> writeLogText;        // day log, plain line
        std::function<void(const std::string&)> debugOutput;
        // Double click.
        std::function<void()> showSelectedTask;
        std::function<bool()> selectedJobIsPrinting;
        std::function<intptr_t(uint32_t, uintptr_t, intptr_t)> sendHost;
        // Toolbar, menus, jog buttons (other parts of the window).
        std::function<void(const platform::ui::UiNotify&)> closeMenuAndCancel;
        std::function<void(const platform::ui::UiNotify&)> openPopupMenu;
        std::function<void(const platform::ui::UiNotify&)> menuItem;
        std::function<void(const platform::ui::UiNotify&)> jogButtonEvent;  // press and release
        std::function<void(const platform::ui::UiNotify&)> toolbarClick;
        std::function<void()> updatePreviewLayout;
        std::function<void()> showParameterTexts;
        // Timer work.
        std::function<void()> updatePositionStatusText;
        std::function<double()> printProgress;                     // of the running job
        std::function<void(double)> showPrintProgress;             // on the main preview
        std::function<double()> printSeconds;                      // the job stopwatch
        std::function<bool()> printStopwatchPaused;
        std::function<std::string()> stepFineTuneKey;
        std::function<double(const std::string&)> settingValue;    // of "EEPROM设置"
        std::function<void(const std::string&, const std::string&)> renameControl;
        std::function<void()> stopXJogOnRelease;
        std::function<void()> stopYJogOnRelease;
        std::function<bool()> takeBindFailure;
        std::function<std::string()> findHotFolderJob;
        std::function<bool()> ripRowsWaiting;                      // rows queued or a job file written
        std::function<bool()> ripJobActive;
        std::function<void(bool)> setRipJobActive;
        std::function<void(const RipJob&)> startRipJob;            // list row, queue, print-job thread
        std::function<void(const std::string&)> startHotFolderPrint;  // on a thread of its own
        std::function<bool()> takeStreamBroken;
        std::function<void()> disableToolbar;
        std::function<void()> ripStop;                             // on a thread of its own
        std::function<bool()> takeHeaderError;
        std::function<void()> clearHeaderError;
        std::function<bool()> takeOversizedStream;  // a RIP stream refused for the disk's room
        std::function<void(const std::string&, const std::string&)> showMessage;
        std::function<void()> runQueuedUiCommands;
        std::function<void()> closeInkDay;                         // the daily ink record at midnight
    };

    NotifyDispatcher(UiCommandQueue& ui, MachineState& state, FieldEvents& fields, StatusLights& lights,
                     SettingsEcho& echo, Services services);

    // The kit's notification handler (UI thread).
    void Notify(const platform::ui::UiNotify& notify);

    CriticalSection& WindowLock() { return windowLock_; }
    // Copies along x that the next calibration job takes (set by the pattern starters).
    void SetCalibrationCopies(int copies) { calibrationCopies_ = copies; }
    int GetCalibrationCopies() const { return calibrationCopies_; }
    const std::string& GetBoundStepField() const { return boundStepField_; }
    int GetHeartbeatCount() const { return heartbeats_; }

    // The two halves of the timer work.
    void TimerFirstHalf();
    void TimerSecondHalf();

private:
    void Heartbeat();
    void StartRipJob();
    bool Is(const platform::ui::UiNotify& notify, const char16_t* name) const;

    UiCommandQueue& ui_;
    MachineState& state_;
    FieldEvents& fields_;
    StatusLights& lights_;
    SettingsEcho& echo_;
    Services services_;
    CriticalSection windowLock_;
    long long lastLoggedSecond_ = 0;
    int heartbeats_ = 0;
    int calibrationCopies_ = 1;
    std::string boundStepField_ = kStepFieldName;
    std::string hotFolderFile_;
};
