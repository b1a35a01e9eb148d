// The moisturising thread: short sprays at an interval and suction from time to time while the
// machine stands capped, for the configured period; then suction, homing and capping.
#include <cmath>

#include "boardlink/motion/MachineState.h"
#include "boardlink/motion/MotionClock.h"
#include "boardlink/motion/MotionControl.h"
#include "boardlink/store/CParamStore.h"
#include "operations/procedures/MachineProcedures.h"
#include "operations/procedures/ProcedureFlags.h"
#include "operations/procedures/ProcedureRules.h"

namespace {
// Each thread has its own copy, true only on the moisturising thread while its run lasts.
// FlashSpray reads it to keep the ink stack homing from waiting for the very thread it runs on.
thread_local bool tl_onWetSprayThread = false;
}  // namespace

bool MachineProcedures::OnAutoWetSprayThread() { return tl_onWetSprayThread; }

void MachineProcedures::StartAutoWetSprayThread()
{
    threads_.Start([this] { AutoWetSprayThread(); });
}

void MachineProcedures::AutoWetSprayThread()
{
    // An early way out for the common cases; the claim below is what decides between two threads
    // that both get past it.
    if (state_.wetSprayRunning.load() || state_.cleaningRunning.load() || state_.cleaningState.load() ||
        host_.IsPrintActive())
        return;
    // The stop request is cleared before the claim: a stop that sees the thread running is
    // never lost.
    state_.wetSprayStopRequest = 0;
    if (!MachineState::Claim(state_.wetSprayRunning)) return;
    // Built only after a successful claim, so a thread that lost cannot clear the winner's flag.
    FlagRelease running(state_.wetSprayRunning);
    struct OnThread {
        OnThread() { tl_onWetSprayThread = true; }
        ~OnThread() { tl_onWetSprayThread = false; }
    } onThread;
    Log(0, "闪喷保湿开始!");
    auto stopRequested = [this] { return state_.wetSprayStopRequest.load() != 0 || Stopping(); };

    MotionStopWatch suction(motion_.Clock());
    double lastSuction = 0.0;
    if (!motion_.WaitMotionComplete(0)) return;
    if (motion_.IsMMotorUsed()) {
        motion_.MoveMotor(MotionControl::kMotorX, CParamStore::ToInt(store_.GetSparyXMoveN()), 1, 1200, 50, 0.4);
        if (!motion_.WaitMotionComplete(0)) return;
    }

    const double period = AutoWetPeriodSeconds(store_.GetAutoWetType(), store_.GetOrginSparyWetTimeout());
    MotionStopWatch periodWatch(motion_.Clock());
    // Only the end of the period breaks out to the closing suction, homing and capping. Every
    // other exit returns and leaves the carriage to whoever asked for the stop.
    for (int cycle = 0;; ++cycle) {
        if (host_.IsPrintActive()) return;
        if (periodWatch.Elapsed() > period) break;
        // A paused job does not end the moisturising, a running or resuming one does.
        if (state_.cleaningState.load() || state_.resumeRequest.load() ||
            (state_.printJobRunning.load() && !state_.paused.load()) || state_.passLoopActive.load() ||
            stopRequested() || motion_.HasBoardFault() || motion_.IsAnyMBConnectStatusSet())
            return;
        const bool first = cycle == 0;
        // Only the first cycle raises the stack and homes it; later ones pass 0 and false, which
        // makes FlashSpray skip the homing.
        FlashSpray(1, first ? store_.GetAutoWetSprayMn() : 0, store_.GetAutoWetSprayFrequency(),
                   store_.GetAutoWetSprayStrength(), first);
        // The span is in seconds, slept in steps of 100 ms so that a stop is noticed quickly: 30
        // gives 300 waits.
        const int waits = store_.GetAutoWetSpraySpan() * 10;
        for (int i = 0; i < waits; ++i) {
            if (stopRequested()) return;
            Sleep(100);
        }
        if (LinkLost()) return;
        Log(0, "闪喷保湿!");
        if (suction.Elapsed() - lastSuction >= store_.GetAutoWetInkSuckSpan() || stopRequested()) {
            // Kept in whole seconds: with a span of 60, a suction at 62.7 is stored as 62 and the
            // next is due from 122.
            lastSuction = std::trunc(suction.Elapsed());
            SuckInk(store_.GetAutoWetInkSuckTime());
        }
    }

    SuckInk(store_.GetAutoWetInkSuckTime());
    Log(0, "闪喷保湿结束!");
    ReturnCarriageToOrigin(false, true);
    state_.wetSprayFinished = 1;
    MoWetMove(false);
}
