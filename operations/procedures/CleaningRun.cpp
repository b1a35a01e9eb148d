// Cleaning runs by procedure number, the one-step ink suction and the panel's cleaning screen.
#include <string>

#include "boardlink/cleaning/CleanStep.h"
#include "boardlink/cleaning/CleanStepExecutor.h"
#include "boardlink/motion/MachineState.h"
#include "boardlink/motion/MotionControl.h"
#include "boardlink/store/CParamStore.h"
#include "common/LangText.h"
#include "history/HistoryAppend.h"
#include "history/HistoryRecords.h"
#include "operations/procedures/MachineProcedures.h"
#include "operations/procedures/ProcedureFlags.h"
#include "operations/procedures/ProcedureRules.h"

// Runs the steps of procedure n, counted from 0, on the calling thread. A number outside the table
// ends the run without a message.
void MachineProcedures::RunCleaningProcedure(int n)
{
    if (!motion_.WaitMotionComplete(0)) return;
    if (!host_.IsCleaningConfigLoaded()) {
        Show("清洗配置读取中!", "Cleaning configuration read");
        return;
    }
    // Of two runs started at once exactly one goes on; the other returns silently.
    if (!MachineState::Claim(state_.cleaningRunning)) return;
    // Released on every return below. The flag is already held while waiting for capBusy, so a
    // second start is turned away during that wait too.
    FlagRelease running(state_.cleaningRunning);
    while (state_.capBusy.load() != 0 && !Stopping()) Sleep(1);

    if (!host_.IsCleaningConfigValid()) {
        Show("请重启软件或检查清洗配置!", "Please restart the software or check the cleaning configuration!");
        return;
    }
    CleanProcedureTable table = host_.GetCleanProcedures();
    if (n < 0 || size_t(n) >= table.size()) return;

    // From here on there must be no return: failures break out of the loop, so that the toolbar,
    // the cleaning state and the status loop are restored at the end.
    host_.SetCleaningState(true);
    state_.statusLoopEnabled = 0;
    host_.DisableToolbar();
    motion_.StopAutoWetSpray();

    // Written before the first step, so a run that breaks off is in the history as well.
    AppendCleanHistoryRecord(
        CleanHistoryRecord(host_.GetCleanProcedureName(n), host_.GetPrintAreaTotal(), host_.GetPrintLengthTotal()));

    CleanProcedure& steps = table[size_t(n)];
    for (size_t i = 0; i < steps.size(); ++i) {
        // A stop or a failed motion wait ends the run without a message; a failed step or a lost
        // link tells the operator.
        if (Stopping() || !motion_.WaitMotionComplete(0)) break;
        CleanStep step = steps[i];
        // Despite its name, this receives the position of the step within the procedure. It is set
        // on a copy, and the table stays as read.
        step.procedureIndex = int32_t(i);
        if (!ExecuteCleanStep(host_.Cleaner(), step)) {
            Show("清洗失败，请重启打印机!", "The cleaning fails. Please restart the printer!");
            break;
        }
        Sleep(100);
        if (LinkLost()) {
            Show("连接断开，清洗失败，请重启打印机!",
                 "The connection is broken and the cleaning fails. Please restart the printer!");
            break;
        }
    }

    host_.RefreshToolbar();
    host_.SetCleaningState(false);
    state_.statusLoopEnabled = 1;
}

void MachineProcedures::StartCleaningThread(int n)
{
    threads_.Start([this, n] { RunCleaningProcedure(n); });
}

// Builds a single suction step by hand, with no procedure, history record or claim of
// cleaningRunning, so the moisturising thread can use it between sprays. Zero or negative seconds
// do nothing.
void MachineProcedures::SuckInk(int seconds)
{
    if (seconds <= 0) return;
    CleanStep step;
    step.xResolution = 720.0;
    step.stepName = PickLangString("吸墨", "Suck Ink");
    step.suctionSeconds = seconds;
    PumpMaskInput pumps;
    pumps.totalHeads = store_.GetTotalHeadCount();
    pumps.modelHeads = store_.GetModelHeadCount();
    pumps.v5 = store_.IsV5();
    pumps.singleEeprom = store_.IsSingleEepromMode();
    pumps.groupCount = store_.GetGroupCount();
    pumps.originLock = motion_.IsXOriginLockUsed();
    // The mask depends on the head counts, the board variant and the origin lock, so it is worked
    // out anew for each suction.
    step.pumpMask = SuckInkPumpMask(pumps);
    ExecuteCleanStep(host_.Cleaner(), step);
}

// The addresses 128, 144, 160 and 176 are the 0x80 to 0xB0 of the other panel screens. Old text is
// blanked with a space, and lines three and four are written only on a four-line display.
void MachineProcedures::PanelCleaningScreen()
{
    host_.SetPanelDisplayLine(128, PickLangString("清洗", "Cleaning"));
    host_.SetPanelDisplayLine(144, " ");
    if (host_.GetPanelLineCount() == 4) {
        host_.SetPanelDisplayLine(160, " ");
        host_.SetPanelDisplayLine(176, " ");
    }
}
