/*
 * Maps the name of a clicked control to an operation on the services. CancelAllJobs handles the
 * cancel button, and OnToolbarClick handles the rest in two stages, of which the second is closed
 * while cleaning runs. Pause, cancel and step-move work goes to detached threads after the toolbar
 * has been disabled. The cancel paths share CancelBody, whether they come from the toolbar, single
 * jobs or the panel.
 */
#include "mainwindow/ToolbarClicks.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>

namespace {

// Control names are matched without regard to case, so a layout may spell them differently.
bool Is(const std::string& name, const char* text) { return ::strcasecmp(name.c_str(), text) == 0; }

void HomeCarriage(ToolbarServices& s)
{
    // The pending mark is set before the homing thread starts, so it is already in place when that
    // thread runs.
    s.SetToolbarOperationPending();
    s.StartCarriageHome();
}

void StartPrintCommand(ToolbarServices& s)
{
    if (!s.IsCoverStateOk()) {
        s.ShowMessage("由于收纸自动关闭,无法打印!", "Unable to print due to automatic closing of paper receiving!");
        return;
    }
    // Read once and passed on: ticked rows are used if there are any, otherwise the selected job
    // alone is enough to start.
    const bool anyChecked = s.AnyJobRowChecked();
    if (s.HasSelectedJob() || anyChecked)
        s.StartPrint(anyChecked);
}

void PauseOrContinue(ToolbarServices& s)
{
    if (!s.IsCoverStateOk()) {
        s.ShowMessage("由于收纸自动关闭,无法继续打印!",
                      "Unable to continue printing due to automatic closing of paper receiving!");
        return;
    }
    // A click is dropped while an earlier pause or resume is still being carried out, so the two
    // requests cannot overlap.
    if (s.PauseBusy() || s.PauseRequested() || !s.IsEnabled("Toolbar_Pause") || s.ResumeRequested())
        return;
    // The operator pause flag decides the direction of the click: set means continue, clear means
    // pause. Each failed check below returns with the flag still set, so the print stays paused
    // and a later click runs the checks again.
    if (s.OperatorPause()) {
        const double inkSeconds = s.InkLowSeconds();
        if (inkSeconds > double(s.InkTimeoutSeconds())) {
            char text[64];
            std::snprintf(text, sizeof text, "ink_acc.End()%f", inkSeconds);
            s.WriteLog(kContinueInkLogCode, text);
            s.ShowMessage("缺墨,请检查墨水!", "Insufficient ink, please check the ink!");
            return;
        }
        if (!s.CheckBlockingMessage())
            return;
        if (s.ClothWrinkleNow()) {
            s.ShowMessage("检测到布料起皱!", "Cloth wrinkle detected!");
            return;
        }
        // Read once so that the test and the message agree; when the paper is missing as well, the
        // rod message is the one shown.
        const bool rodOut = s.IsStoragePendulumOverLimit();
        if (!s.IsPaperPresent() || rodOut) {
            if (rodOut)
                s.ShowMessage("储纸摆杆超限位,请检查!", "Storage pendulum rod out of limit, please check!");
            else
                s.ShowMessage(" 请检查纸张,缺纸！", "Please check the paper, out of paper!");
            return;
        }
        s.SetOperatorPause(false);
        s.SetResumeRequest();
        s.SetPauseTooltip(false);
        s.EnableButton("Toolbar_Clean", false);
        s.EnableButton("Toolbar_Clean2", false);
        s.DisableToolbar();
        return;
    }
    // Disabled before the detached body is launched, because that body enables the two clean
    // buttons again and a later disable could undo it.
    s.DisableToolbar();
    // The body uses the services passed to it, not the caller's reference, since it can outlive
    // this call.
    s.RunDetached([](ToolbarServices& s) {
        s.PauseStopwatch();
        s.SetOperatorPause(true);
        s.SetPauseRequest();
        s.PausePrintAsync();
        s.SetPauseTooltip(true);
        s.EnableButton("Toolbar_Clean", true);
        s.EnableButton("Toolbar_Clean2", true);
    });
}

// The cancel body shared by the toolbar and the key-board panel.
void CancelBody(ToolbarServices& s)
{
    // The stop request is raised only for a running job; the remaining steps apply in either case.
    if (s.PrintJobRunning())
        s.SetStopRequest();
    s.CancelPrintAsync();
    s.SetPauseTooltip(false);
    s.EnableButton("Toolbar_Pause", false);
    s.StopRipQueue();
}

// Removes every queue entry of the job from the cursor on, rewriting its row status each time.
void DropQueued(ToolbarServices& s, int listIndex)
{
    // The queue is read afresh after each removal because positions shift. With entries {4, 7, 4},
    // cursor 0 and job 4, the first pass removes position 0, the second removes position 1 of {7,
    // 4}, and the third finds nothing and returns.
    for (;;) {
        const std::vector<int> queue = s.QueueEntries();
        bool removed = false;
        for (size_t i = size_t(std::max(0, s.QueueCursor())); i < queue.size(); ++i) {
            // The sign test keeps empty entries (-1) from matching a negative list index.
            if (queue[i] >= 0 && queue[i] == listIndex) {
                s.UpdateJobRowStatus(listIndex);
                s.RemoveQueueEntry(int(i));
                removed = true;
                break;
            }
        }
        if (!removed)
            return;
    }
}

void CancelJob(ToolbarServices& s, int listIndex)
{
    // The job being printed needs a confirmed cancel of the whole print; its queue entries are
    // left alone whatever the answer. Other jobs are just taken out of the queue without a
    // question.
    if (s.PrintJobRunning() && listIndex == s.CurrentPrintListIndex()) {
        if (s.AskYesNo("是否停止当前打印操作？          ", "Whether to cancle current printing operations ?           "))
            CancelPrint(s);
        return;
    }
    DropQueued(s, listIndex);
}

}  // namespace

std::string FormatXOrigin(double pose, double xResolution, double xDeviation)
{
    // Dots become millimetres, then the deviation is taken off: pose 3000 at resolution 300 with
    // deviation 4 gives 254 - 4, shown as "250.00". A zero resolution skips the division and
    // yields the negated deviation.
    const double x = xResolution != 0 ? pose / xResolution * 25.4 - xDeviation : -xDeviation;
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", x);
    return text;
}

void CancelAllJobs(ToolbarServices& s, const ToolbarClick& click)
{
    // Runs before the name test, so a click on another control closes the popup menu too.
    s.ClosePopupMenu();
    if (!Is(click.name, "Toolbar_CancelJob") || !s.IsEnabled("Toolbar_CancelJob"))
        return;
    if (!s.AskYesNo("是否停止所有打印任务？          ", "Whether to cancle all printing operations ?           "))
        return;
    CancelPrint(s);
    // The rows are updated while the entries still exist; once ClearQueue has run, nothing tells
    // which jobs were waiting. The cursor is not considered here, so entries before it are updated
    // as well.
    for (int entry : s.QueueEntries())
        if (entry >= 0)
            s.UpdateJobRowStatus(entry);
    s.ClearQueue();
}

void CancelSelectedJobs(ToolbarServices& s)
{
    const int sel = s.SelectedRow();
    if (sel >= 0)
        CancelJob(s, sel);
    const int rows = s.RowCount();
    for (int row = 0; row < rows; ++row) {
        if (!s.IsJobRowChecked(row))
            continue;
        const int job = s.JobListIndexOfRow(row);
        if (job >= 0)
            CancelJob(s, job);
    }
    s.PostListUnselectAll();
}

void CancelPrint(ToolbarServices& s)
{
    // Log entry and toolbar lock happen on the caller's thread; only the button changes and the
    // cancel itself are detached.
    s.WriteLog(kCancelLogCode, "CancelTask,取消打印");
    s.DisableToolbar();
    s.RunDetached([](ToolbarServices& s) {
        s.EnableButton("Toolbar_CancelJob", false);
        s.EnableButton("Toolbar_Clean", false);
        s.EnableButton("Toolbar_Clean2", false);
        CancelBody(s);
    });
}

void CancelFromPanel(ToolbarServices& s)
{
    // Unlike CancelPrint, this runs the body on the calling thread and asks for no toolbar lock.
    CancelBody(s);
    s.ResetLedDisplay();
}

void OnToolbarClick(ToolbarServices& s, const ToolbarClick& click)
{
    const std::string& n = click.name;
    s.WriteLog(kClickLogCode, "点击按钮");
    s.WriteLog(kClickNameLogCode, n);
    if (Is(n, "printerstatus_btn"))
        s.SendHost(kHostWmUser + 205, 0, 0);
    if (Is(n, "Toolbar_AddJob")) {
        s.AddPrintJobs();
    } else if (Is(n, "Toolbar_RemoveJob")) {
        if (s.AskYesNo("是否移除任务？          ", "Whether to Remove task?           "))
            s.RemoveSelectedJobs();
    } else if (Is(n, "history_menu")) {
        s.SendHost(kHostWmCommand, 32802, 0);
    }
    // Adding or removing jobs, the history menu and the printer status button work during
    // cleaning; everything below does not.
    if (s.CleaningState())
        return;

    auto enabled = [&s, &n] { return s.IsEnabled(n); };
    if (Is(n, "Toolbar_GotoOrigin_X")) {
        if (enabled()) HomeCarriage(s);
    } else if (Is(n, "Toolbar_GotoOrigin_Y")) {
        if (enabled()) s.StartYOrigin();
    } else if (Is(n, "Toolbar_GotoEnd_Y")) {
        if (enabled()) s.StartYEnd();
    } else if (Is(n, "Toolbar_SetAsOrigin_X")) {
        if (enabled()) {
            // The origin is taken from the current pose before homing, since the move would change
            // the pose being recorded.
            s.CommitXOrigin(FormatXOrigin(s.BoardPose(), s.XResolution(), s.XDeviation()));
            HomeCarriage(s);
        }
    } else if (Is(n, "Toolbar_AutoMediaPosition")) {
        if (enabled()) s.StartPaperWidthTest();
    } else if (Is(n, "calibration_btn")) {
        s.SendHost(kHostWmUser + 103, 0, 0);
    } else if (Is(n, "statusledcamera")) {
        s.SendHost(kHostWmUser + 219, 0, 0);
    } else if (Is(n, "config_btn")) {
        s.SendHost(kHostWmUser + 102, 0, 0);
    } else if (Is(n, "y_move_stop_btn")) {
        // While the pass loop is active the click has no effect, so the motor is not stopped under
        // it.
        if (!s.PassLoopActive()) s.StopMotor(kYMotor);
    } else if (Is(n, "y_move_btn")) {
        // Availability is judged by the move-down button, not by the clicked control, and is
        // tested before the question is asked.
        if (s.IsEnabled("Toolbar_MoveDown_Y") && s.AskYesNo("是否步进连续移动？          ", "是否步进连续移动？          ")) {
            s.DisableToolbar();
            s.RunDetached([](ToolbarServices& s) { s.RunYStepMove(); });
        }
    } else if (Is(n, "network_config")) {
    } else if (Is(n, "Toolbar_CheckNozzle")) {
        if (enabled()) {
            s.EnableButton("Toolbar_CheckNozzle", false);
            s.ResetPrintProgress();
            s.PrintNozzleCheck();
        }
    } else if (Is(n, "persent_up") || Is(n, "persent_down")) {
        // The second comparison gives the direction: false can only mean the down button here. The
        // next two pairs work alike.
        s.SendMouseWheel("custorm_persent", Is(n, "persent_up"));
    } else if (Is(n, "trim_up") || Is(n, "trim_down")) {
        s.SendMouseWheel(s.TrimControlName(), Is(n, "trim_up"));
    } else if (Is(n, "adjusted_two_way_up") || Is(n, "adjusted_two_way_down")) {
        s.SendMouseWheel(s.TwoWayControlName(), Is(n, "adjusted_two_way_up"));
    } else if (Is(n, "Toolbar_StartPrint")) {
        StartPrintCommand(s);
    } else if (Is(n, "Toolbar_Clean2")) {
        if (enabled()) s.StartCleaningThread(2);
    } else if (Is(n, "Toolbar_Clean")) {
        // The click position travels in the two message parameters, x first.
        if (enabled()) s.SendHost(kHostWmUser + 140, uintptr_t(click.mouseX), intptr_t(click.mouseY));
    } else if (Is(n, "Toolbar_Option")) {
        if (enabled()) s.SendHost(kHostWmCommand, 32845, 0);
    } else if (Is(n, "Toolbar_Pause")) {
        // No enabled test here: PauseOrContinue makes its own, after the cover check, so a
        // disabled button can still bring up the cover message.
        PauseOrContinue(s);
    } else if (Is(n, "printer_config")) {
        s.SendHost(kHostWmUser + 100, 0, 0);
    } else if (Is(n, "spary_btn")) {
        s.SendHost(kHostWmUser + 101, 0, 0);
    }
}
