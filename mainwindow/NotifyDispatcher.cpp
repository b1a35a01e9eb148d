/*
 * Passes one kit notification through a fixed chain of gates and handlers under the window lock.
 * The status refresh of a timer tick, the double click and a button release come before the
 * board-fault gate; menus come next, and the toolbar, field and list handling only once the
 * connect-status and ready gates are passed. A timer tick therefore has two halves: the first runs
 * on every tick, the second, which starts RIP, calibration and hot-folder jobs, only when nothing
 * before it has ended the handling.
 */
#include "mainwindow/NotifyDispatcher.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/os/TextCodec.h"

namespace {
// %g keeps six significant digits and drops trailing zeros: 0.50 gives 0.5, 1234567 gives
// 1.23457e+06.
std::u16string Number(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%g", value);
    return platform::Utf8ToUtf16(text);
}

bool SameIgnoringCase(const std::u16string& a, const std::u16string& b)
{
    auto lower = [](char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char16_t x, char16_t y) {
               return lower(x) == lower(y);
           });
}
}  // namespace

NotifyDispatcher::NotifyDispatcher(UiCommandQueue& ui, MachineState& state, FieldEvents& fields, StatusLights& lights,
                                   SettingsEcho& echo, Services services)
    : ui_(ui), state_(state), fields_(fields), lights_(lights), echo_(echo), services_(std::move(services))
{
}

bool NotifyDispatcher::Is(const platform::ui::UiNotify& notify, const char16_t* name) const
{
    return notify.sender != nullptr && notify.sender->GetName() == name;
}

void NotifyDispatcher::Notify(const platform::ui::UiNotify& notify)
{
    // Held through every service call below, so a service must not wait for a thread that itself
    // needs this lock.
    std::lock_guard<CriticalSection> hold(windowLock_);
    const std::string& type = notify.type;
    const bool click = type == "click";
    // Clicks are dropped while the job routine waits for the motors, system buttons included.
    if (click && state_.motionWait.load()) return;
    if (type == "timer") TimerFirstHalf();
    if (type == "dbclick") {
        services_.showSelectedTask();
        if (state_.printJobRunning.load() && services_.selectedJobIsPrinting()) return;
        services_.sendHost(kWmUser + 104, 0, 0);
        services_.showSelectedTask();
    }
    if (click) {
        // A system button consumes the click; a temperature button does not, so that click goes on
        // to the gates and handlers below.
        if (fields_.OnSystemButton(notify)) return;
        fields_.OnTemperatureButton(notify);
    }
    // A release always reaches the jog handler: the gates below may drop a press, never the
    // release that ends what a press started (a jog left running, its buttons left greyed).
    const bool release = type == "mouseup";
    if (release) services_.jogButtonEvent(notify);
    // Stale or faulty board status with the link up: nothing below acts (offline lets it pass).
    if (!services_.linkLost() && services_.hasBoardFault()) return;
    if (click) {
        services_.closeMenuAndCancel(notify);
        const std::u16string name = notify.sender != nullptr ? notify.sender->GetName() : u"";
        for (const char16_t* menu : {u"tool_menu", u"option_menu", u"file_menu", u"help_menu"})
            if (SameIgnoringCase(name, menu)) services_.openPopupMenu(notify);
    }
    if (type == "itemclick" && notify.sender != nullptr && notify.sender->GetClass() == "MenuElementUI") {
        services_.menuItem(notify);
        return;
    }
    if (services_.anyMbConnectStatus()) return;
    if (!state_.ready.load()) return;
    fields_.CheckClothWrinkle();
    // A release was already passed on above the gates; sending it again here would handle it
    // twice.
    if (!release) services_.jogButtonEvent(notify);
    if (type == "mousewheelup" || type == "mousewheeldown") fields_.OnWheel(notify);
    if (type == "selectchanged" && Is(notify, u"m_print_vsd_config")) return;
    if (click) services_.toolbarClick(notify);
    if (type != "timer" && type != "windowsize") {
        const std::string name = notify.sender ? platform::Utf16ToUtf8(notify.sender->GetName()) : "";
        const std::string kind = notify.sender ? notify.sender->GetClass() : "";
        services_.debugOutput(type + " " + name + " " + kind + "\n");
    }
    if (type == "windowsize" && Is(notify, u"root")) services_.updatePreviewLayout();
    if (fields_.OnListOrWindowEvent(notify)) return;
    if (type == "itemselect") return;
    if (type == "windowinit") services_.showParameterTexts();
    if (type == "timer") TimerSecondHalf();
}

void NotifyDispatcher::Heartbeat()
{
    const long long s = static_cast<long long>(services_.uptimeSeconds());
    if (s <= 0 || s % kHeartbeatSeconds != 0 || s == lastLoggedSecond_) return;
    lastLoggedSecond_ = s;
    if (heartbeats_ % kTemperatureEvery == 0 && !services_.linkLost()) {
        char text[64];
        std::snprintf(text, sizeof text, "%f", services_.headTemperature());
        services_.writeLogText(std::string("喷头温度：") + text);
    }
    ++heartbeats_;
    services_.writeLogText("15S");
}

void NotifyDispatcher::TimerFirstHalf()
{
    Heartbeat();
    const bool lost = services_.linkLost();
    ui_.EnableControlByName(u"Toolbar_AddJob", !lost);
    ui_.EnableControlByName(u"Toolbar_RemoveJob", !lost);
    lights_.ShowLinkLostState();
    echo_.UpdatePrintTimeDisplay(state_.printJobRunning.load() != 0, services_.printStopwatchPaused(),
                                 services_.printSeconds());
    services_.updatePositionStatusText();
    lights_.UpdatePauseButtonImages();
    lights_.ShowPrintState();
    if (state_.printJobRunning.load()) services_.showPrintProgress(services_.printProgress());
    services_.runQueuedUiCommands();
}

void NotifyDispatcher::TimerSecondHalf()
{
    // Each day's drops go to that day's ink file, whenever the next save comes.
    if (services_.closeInkDay) services_.closeInkDay();
    const std::string key = services_.stepFineTuneKey();
    // Acts only when the key changes. The control is renamed first, because the lookup below
    // searches by the new name, and the current setting is then shown in it.
    if (!key.empty() && key != boundStepField_) {
        services_.renameControl(boundStepField_, key);
        boundStepField_ = key;
        std::lock_guard<platform::ui::ModelLock> hold(ui_.Lock());
        ui_.PostSetText(ui_.Window().FindControl(platform::Utf8ToUtf16(key)), Number(services_.settingValue(key)));
    }
    services_.stopXJogOnRelease();
    services_.stopYJogOnRelease();
    if (!state_.printJobRunning.load()) echo_.SavePreviewSplitRatios();
    // Cleaning holds back the job starts below, and the flags checked further down stay untaken
    // until a later tick.
    if (state_.cleaningRunning.load()) return;
    if (services_.takeBindFailure()) return;
    hotFolderFile_ = services_.findHotFolderJob();
    // Goes before the hot-folder check: a RIP start marks itself active, which keeps a hot-folder
    // file from starting in the same tick.
    StartRipJob();
    if (!state_.printJobRunning.load() && !state_.hotFolderJobRunning.load() && !services_.ripJobActive() &&
        !state_.hotFolderStarted.load() && !hotFolderFile_.empty()) {
        // Set before the start so that the next tick does not launch another print.
        state_.hotFolderStarted = 1;
        services_.startHotFolderPrint(hotFolderFile_);
    }
    if (services_.takeStreamBroken()) {
        services_.disableToolbar();
        services_.ripStop();
    }
    if (services_.takeHeaderError()) {
        services_.showMessage("rip软件曲线错误,请检查rip软件使用的曲线!",
                              "The rip software curve is wrong, please check the curve used by the rip software!");
        services_.clearHeaderError();
    }
    // This service, like closeInkDay, may be left empty; the others are called untested, and an
    // empty std::function throws when called.
    if (services_.takeOversizedStream && services_.takeOversizedStream())
        services_.showMessage("RIP任务大于磁盘剩余空间,已拒收!",
                              "The RIP job is larger than the free disk space; it was refused!");
}

// Marks the RIP job active before handing it over, so the next tick cannot start a second one. The
// calibration copies serve one job: after SetCalibrationCopies(4) the next calibration gets
// copiesX 4 and the one after it 1.
void NotifyDispatcher::StartRipJob()
{
    if (state_.printJobRunning.load() || services_.ripJobActive() || !services_.ripRowsWaiting()) return;
    services_.setRipJobActive(true);
    RipJob job;
    job.calibration = state_.patternJob.load() != 0;
    if (job.calibration) {
        job.copiesX = calibrationCopies_;
        calibrationCopies_ = 1;
    }
    const bool english = services_.english();
    job.name = job.calibration ? (english ? "Calibration" : "校准图案") : (english ? "RIP Print" : "RIP打印");
    if (job.calibration)
        services_.writeLog(kCalibrationStartLogCode, "校准打印开始");
    else
        services_.writeLog(kRipStartLogCode, "边RIP边打印开始");
    services_.startRipJob(job);
}
