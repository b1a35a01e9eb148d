/*
 * Caps the heads of an idle machine and times how long board 0 has been out of contact and how
 * long the paper signal has stood still. One worker repeats BoardStatusStep, which asks
 * IsCappingDue before it caps; the other repeats WatchInitConnectStep, which restarts a stopwatch
 * whenever its condition is fine, so that each reading is the time since things were last in
 * order. Both reach the machine through window_.
 */
#include "operations/supervision/BoardStatusLoop.h"

#include <cmath>

#include "common/LeadingNumber.h"

BoardStatusLoop::BoardStatusLoop(BoardStatusServices& window, MotionClock* clock)
    : window_(window), paperWatch_(clock), connectWatch_(clock)
{
}

void BoardStatusLoop::Start()
{
    statusThread_.Start([this](const WorkerThread::SleepFn& sleep) {
        do {
            BoardStatusStep();
        } while (sleep(kCycleMs));
    });
    watchThread_.Start([this](const WorkerThread::SleepFn& sleep) {
        LoadPaperErrorTime();
        // Restarted after the file is read, so the time between construction and the first step
        // does not count as a stall.
        paperWatch_.Restart();
        do {
            WatchInitConnectStep();
        } while (sleep(1));
    });
}

void BoardStatusLoop::Stop()
{
    statusThread_.Stop();
    watchThread_.Stop();
}

void BoardStatusLoop::LoadPaperErrorTime()
{
    int seconds = LeadingInt(ReadSmallFile(window_.ProgramFolder(), "paper_error_times.txt"));
    // Accepts 1 to 100: a file with 100 keeps 100, while 101, 0 and negative numbers give the
    // default.
    if (seconds > 100 || seconds <= 0) seconds = kDefaultPaperErrorSeconds;
    window_.State().paperErrorTime = seconds;
}

bool BoardStatusLoop::IsCappingDue()
{
    MachineState& s = window_.State();
    if (window_.IsAnyMBConnectStatusSet() || window_.IsLinkLost() || window_.HasBoardFault()) return false;
    if (s.cleaningRunning.load() || s.cleaningState.load()) return false;
    if (!s.autoInkStack.load() || s.motionTest.load()) return false;
    if (window_.BoardStatus(0, "ConnectStatus") == 0.0 || window_.BoardStatus(0, "InitStatus") == 0.0) return false;
    if (window_.IsMMotorUsed() && window_.AutoWetType() == 0) return false;
    if (s.jogRunning.load() || s.xJogStarting.load() || !s.panelReady.load() || window_.IsInkStackHoming() ||
        s.originReturnBusy.load() || window_.IsJogKeyHeld() || s.mediaMeasurement.load() || !s.idleMark.load())
        return false;
    if (window_.IsMotionBusy() == 1) return false;
    if (!window_.IsInkStackAtOrigin()) return false;
    const double offset = std::fabs(window_.OriginPosition() - window_.BoardStatus(0, "Pose"));
    // The negated comparison also refuses a NaN from the position or the resolution. At a
    // resolution of 720 the carriage may stand up to 0.0688976 * 720, about 49.6 units, from the
    // origin.
    if (!(offset <= kOriginTolerance * window_.XResolution())) return false;
    if (s.wetSprayRunning.load()) return false;
    return !window_.IsPrintActive();
}

void BoardStatusLoop::BoardStatusStep()
{
    MachineState& s = window_.State();
    if (!s.ready.load() || !s.statusLoopEnabled.load()) return;
    window_.CheckWarningTime();
    if (!IsCappingDue()) return;
    // Keeps two callers of this step from running AutoCapHeads at the same time.
    std::lock_guard<std::mutex> capping(cappingLock_);
    window_.AutoCapHeads();
}

void BoardStatusLoop::WatchInitConnectStep()
{
    window_.WatchInitStatusStep();
    if (window_.BoardStatus(0, "ConnectStatus") == 1.0) connectWatch_.Restart();
    MachineState& s = window_.State();
    const int wave = window_.WaveType();
    // The paper watch runs on only while a job prints unpaused and sensor 4 stays off its expected
    // level: wave 1 restarts it at reading 1, wave 2 at reading 0, and wave 0 at each step.
    const bool cannotStall = wave == 0 || s.pauseBusy.load() || s.pauseRequest.load() || s.resumeRequest.load() ||
                             s.paused.load() || !s.printJobRunning.load() ||
                             window_.SensorState(0, 4) == 2 - wave;
    if (cannotStall) paperWatch_.Restart();
}
