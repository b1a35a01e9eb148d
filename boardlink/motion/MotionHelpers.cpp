// Small helpers of the motion control: pause and cancel starts, spray waits, muting, M-motor and
// origin-lock switches, helper threads.
#include "boardlink/store/CParamStore.h"
#include "boardlink/link/Cwinpcap.h"
#include "boardlink/motion/MotionControl.h"

MotionControl::~MotionControl()
{
    std::vector<std::thread> helpers;
    {
        std::lock_guard<std::mutex> hold(helpersLock_);
        // The list is swapped out so that helpersLock_ is free during the joins, which last as
        // long as the slowest helper.
        helpers.swap(helpers_);
    }
    for (std::thread& t : helpers)
        if (t.joinable()) t.join();
}

void MotionControl::StartHelper(std::function<void()> body)
{
    // An empty std::function would throw inside the new thread and end the program, so a procedure
    // that was not set is skipped here.
    if (!body) return;
    std::lock_guard<std::mutex> hold(helpersLock_);
    helpers_.emplace_back(std::move(body));
}

// The caller itself is held until the flash spray ends; only the procedure runs on a helper
// thread. With fullFlagSwitch set, no thread starts and just the request flag is raised.
void MotionControl::PausePrintAsync()
{
    WaitFlashSprayEnd();
    if (state_.fullFlagSwitch.load()) {
        state_.pauseRequest = 1;
        return;
    }
    StartHelper(pauseProcedure_);
}

void MotionControl::CancelPrintAsync()
{
    WaitFlashSprayEnd();
    if (state_.fullFlagSwitch.load()) {
        state_.cancelRequest = 1;
        return;
    }
    StartHelper(cancelProcedure_);
}

void MotionControl::WaitFlashSprayEnd()
{
    while (state_.flashSprayRunning.load()) WaitMs(1);
}

void MotionControl::StopAutoWetSpray()
{
    if (!state_.wetSprayRunning.load()) return;
    // Called from the moisturising thread it would wait for itself for ever.
    if (onWetSprayThread_ && onWetSprayThread_()) return;
    // The finished flag is cleared before the stop is requested, so that a finish signalled in
    // answer to the request is not wiped out.
    state_.wetSprayFinished = 0;
    state_.wetSprayStopRequest = 1;
    while (state_.wetSprayRunning.load()) WaitMs(1);
}

void MotionControl::MuteAllBoards()
{
    for (Cwinpcap* board : boards_) board->MuteSending();
}

bool MotionControl::IsMMotorUsed() { return store_.GetIsUseMMotor() == 1.0; }

bool MotionControl::IsXOriginLockUsed() { return store_.GetXOriginLockingElectromagnet() == 1.0; }

// Until the first release the stored time is 0 and the result is simply the clock reading, so
// check IsXOriginLockReleased() first.
double MotionControl::GetXOriginLockSeconds() { return Now() - xOriginLockSince_.load(); }
