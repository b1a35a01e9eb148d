/*
 * Runs six worker threads, each repeating one cycle method that acts on the machine through
 * window_. Where a cycle returns false, its sleep has reported a stop request and the loop ends;
 * true only means that the pass is over. The two dryer threads share printDryRequest_, which the
 * job sets and either thread clears after its wait, and yMovementWatch_, which tells them how long
 * the media has stood still.
 */
#include "operations/supervision/MachineMonitors.h"

#include <algorithm>
#include <cstdio>

#include "common/LeadingNumber.h"

namespace {

constexpr char kDryLevel[] = "烘干等级";
constexpr char kDryFanLevel[] = "烘干风扇等级";

}  // namespace

MachineMonitors::MachineMonitors(MonitorServices& window, MotionClock* clock)
    : window_(window), clock_(clock ? clock : &MotionClock::Real()), yMovementWatch_(clock_), inkLowWatch_(clock_)
{
}

int MachineMonitors::ReadInkTimeout(const std::string& folder)
{
    // Here 180 is the lower limit: a file with 60 gives 180, one with 300 gives 300.
    return std::max(180, LeadingInt(ReadSmallFile(folder, "ink_time_out.txt")));
}

void MachineMonitors::Start()
{
    dryerFan_.Start([this](const WorkerThread::SleepFn& sleep) {
        if (!DryerFanStart(sleep)) return;
        while (DryerFanCycle(sleep)) {
        }
    });
    dryerLevel_.Start([this](const WorkerThread::SleepFn& sleep) {
        while (DryerLevelCycle(sleep) && sleep(10)) {
        }
    });
    inkLow_.Start([this](const WorkerThread::SleepFn& sleep) {
        // The sleep stands in the loop condition, so the first ink reading comes a second after
        // this restart.
        inkLowWatch_.Restart();
        while (sleep(1000)) InkLowCycle();
    });
    manualFeed_.Start([this](const WorkerThread::SleepFn& sleep) {
        do {
            ManualFeedCycle();
        } while (sleep(10));
    });
    originLock_.Start([this](const WorkerThread::SleepFn& sleep) {
        do {
            OriginLockReleaseCycle();
        } while (sleep(10));
    });
    yMove_.Start([this](const WorkerThread::SleepFn& sleep) {
        while (YMoveCycle(sleep) && sleep(1)) {
        }
    });
}

void MachineMonitors::Stop()
{
    // The thread lambdas use this object's members, so the destructor calls Stop before those
    // members go.
    dryerFan_.Stop();
    dryerLevel_.Stop();
    inkLow_.Stop();
    manualFeed_.Stop();
    originLock_.Stop();
    yMove_.Stop();
}

// ---- dryer and suction fan

bool MachineMonitors::DryerFanStart(const WorkerThread::SleepFn& sleep)
{
    window_.SendDriveWord(0, false);
    yMovementWatch_.Restart();
    // By the first cycle the watch reads about 5 s, so the restart above is not taken for media
    // movement that would turn the heating on.
    return sleep(5000);
}

bool MachineMonitors::DryerFanCycle(const WorkerThread::SleepFn& sleep)
{
    // This pause also covers the early returns below, which would otherwise make the thread spin.
    if (!sleep(1)) return false;
    if (window_.IsLinkLost()) return true;
    MachineState& s = window_.State();
    if (window_.SuctionOutputIndex() > 0) {
        // suction_ remembers the last choice, so the log and the drive word go out only on a
        // change. These sends keep the last value, while the dryer's sends use value 0.
        const bool below = window_.IsHeadTemperatureBelowTarget();
        if (!suction_.load() && below) {
            suction_ = true;
            window_.WriteLog(0, "StartDry设置吸风");
            window_.SendDriveWord(0, true);
        } else if (suction_.load() && !below) {
            suction_ = false;
            window_.WriteLog(0, "StartDry关闭吸风");
            window_.SendDriveWord(0, true);
        }
    }
    if (!window_.HasHeating()) return true;
    // The heating flag is the drive word's dryer bit, the dryer-fan flag its fan bit.
    MachineState::Flag& heating = s.dryer;
    MachineState::Flag& fan = s.suctionFan;
    if (printDryRequest_.load()) {
        window_.WriteLog(0, "Bool_print_dry关闭烘干");
        yMovementWatch_.Restart();
        fan = 1;
        heating = 1;
        // An auto-spray time of 30 gives 30 + 12 - 20 = 22 s, and 8 or less gives no wait. The
        // flags are set before the wait, but this cycle sends the word after it, and the request
        // stays set for 15 s more.
        const int waitSeconds = std::max(0, int(window_.AutoSprayTime()) + 12 - 20);
        if (!sleep(waitSeconds * 1000)) return false;
        window_.SendDriveWord(0, false);
        if (!sleep(15000)) return false;
        printDryRequest_ = false;
    }
    // Cleaning takes precedence: heating goes off here, and the return below keeps the movement
    // rules from turning it on again before cleaning ends.
    if (heating.load() && s.cleaningState.load()) {
        heating = 0;
        window_.WriteLog(0, "StartDry关闭烘干");
        window_.SendDriveWord(0, false);
    }
    if (s.cleaningState.load()) return true;
    // Seconds since the media last moved. Under 5 the heating and fan go on; over 5 the heating
    // goes off once motion is idle. The fan runs on until 120 s have passed and is turned off here
    // only with more than two boards, so after a stop it outlasts the heating by nearly two
    // minutes.
    const double still = yMovementWatch_.Seconds();
    if (!heating.load() && still < 5) {
        fan = 1;
        heating = 1;
        window_.WriteLog(0, "StartDry设置烘干");
        window_.SendDriveWord(0, false);
    } else if (heating.load() && still > 5 && window_.IsMotionBusy() == 0) {
        heating = 0;
        window_.WriteLog(0, "StartDry关闭烘干");
        window_.SendDriveWord(0, false);
    }
    if (fan.load() && still > 120 && window_.BoardCount() > 2) {
        fan = 0;
        window_.WriteLog(0, "StartDry关闭烘干风扇");
        window_.SendDriveWord(0, false);
    }
    return sleep(200);
}

// ---- dryer levels (the register writes reach no PLC; the cache and the waits remain)

void MachineMonitors::WriteRegister(const std::string& name, int value)
{
    {
        // The lock covers the map alone, so readers of the cache do not wait for SetVr.
        std::lock_guard<std::mutex> hold(registerLock_);
        registers_[name] = value;
    }
    window_.SetVr(name, value);
}

void MachineMonitors::ResetRegister(const std::string& name)
{
    {
        std::lock_guard<std::mutex> hold(registerLock_);
        // Erasing the entry, rather than storing 1, makes the next level count as changed, so it
        // is written again.
        registers_.erase(name);
    }
    window_.SetVr(name, 1);
}

std::map<std::string, int> MachineMonitors::DryerRegisters()
{
    std::lock_guard<std::mutex> hold(registerLock_);
    return registers_;
}

bool MachineMonitors::DryerLevelCycle(const WorkerThread::SleepFn& sleep)
{
    const int mode = window_.DryMode();
    const int level = window_.DryLevelValue();
    const int fanValue = window_.DryFanValue();
    auto changed = [this](const std::string& name, int value) {
        std::lock_guard<std::mutex> hold(registerLock_);
        auto it = registers_.find(name);
        return it == registers_.end() || it->second != value;
    };
    if (mode == 0 || window_.IsLinkLost()) {
        // DryerRegisters returns a copy. Walking registers_ itself would break, because
        // ResetRegister erases from it and takes registerLock_.
        for (const auto& entry : DryerRegisters()) ResetRegister(entry.first);
        return true;
    }
    // This mode follows the chosen levels whatever the media does, and leaves a print-dry request
    // untouched.
    if (mode == 1) {
        if (changed(kDryLevel, level)) WriteRegister(kDryLevel, level);
        if (changed(kDryFanLevel, fanValue)) WriteRegister(kDryFanLevel, fanValue);
        return true;
    }
    if (printDryRequest_.load()) {
        // Both levels are written without asking whether they changed, then stand for 20 s before
        // the movement test below can reset them.
        WriteRegister(kDryFanLevel, fanValue);
        WriteRegister(kDryLevel, level);
        if (!sleep(20000)) return false;
        printDryRequest_ = false;
    }
    const bool sensor8 = window_.SensorState(0, 8) != 0;
    if (sensor8 || yMovementWatch_.Seconds() > 5)
        ResetRegister(kDryLevel);
    else if (changed(kDryLevel, level))
        WriteRegister(kDryLevel, level);
    // With sensor 8 on, the heat level is reset at once and the fan level a minute later. The
    // value read before the wait is used again, so the fan level is reset even if the sensor has
    // cleared by then. Without the sensor, the limits are 5 s and 60 s without movement.
    if (sensor8 && !sleep(60000)) return false;
    if (sensor8 || yMovementWatch_.Seconds() > 60)
        ResetRegister(kDryFanLevel);
    else if (changed(kDryFanLevel, fanValue))
        WriteRegister(kDryFanLevel, fanValue);
    return true;
}

// ---- ink low

void MachineMonitors::InkLowCycle()
{
    const int type = window_.InkSensorType();
    // The low level depends on the type: type 1 is low at status 1, type 2 at status 0. Other
    // types never read low.
    const bool low = (type == 1 || type == 2) && window_.BoardStatus(0, window_.InkSensorName()) == double(2 - type);
    if (!low) {
        inkLowWatch_.Restart();
        inkLowRead_ = false;
        return;
    }
    // The low time counts from the first low reading: a cycle that came late (a busy machine)
    // must not count the time the sensor was last seen fine as time without ink.
    if (!inkLowRead_.exchange(true)) inkLowWatch_.Restart();
    const double seconds = inkLowWatch_.Seconds();
    if (seconds <= window_.InkTimeoutSeconds()) return;
    char text[64];
    std::snprintf(text, sizeof text, "ink_acc.End()%f", seconds);
    window_.WriteLog(0, text);
    bool expected = false;
    // The exchange succeeds only while the flag is false, so the button is clicked once although
    // the log line above repeats with each low cycle past the timeout.
    if (window_.InkLowPauseIssued().compare_exchange_strong(expected, true)) window_.ClickPauseButton();
}

// ---- manual feed switches

void MachineMonitors::FeedSwitch(int sensor, int direction, std::atomic<bool>& held)
{
    MachineState& s = window_.State();
    if (window_.SensorState(0, sensor) == 1) {
        // A running job owns the motor. Clearing held without a stop keeps a later release of the
        // switch from halting the job's feed.
        if (s.printJobRunning.load()) {
            held = false;
            return;
        }
        const bool pendulum = window_.IsStoragePendulumOverLimit();
        if (!window_.IsPaperPresent() || pendulum) {
            if (pendulum)
                window_.ShowMessage("储纸摆杆超限位,请检查!", "Storage pendulum rod out of limit, please check!");
            else
                window_.ShowMessage(" 请检查纸张,缺纸！", "Please check the paper, out of paper!");
        } else if (window_.SendManualFeedMove(direction) < 0) {
            window_.ShowMessage("发送指令失败!", "Send command failed!");
        }
        // Set even when the move was refused or its send failed, so the release sends a stop in
        // those cases too.
        held = true;
        return;
    }
    if (held.load()) {
        // Tested again because a job may have started between the last pass and the release.
        if (!s.printJobRunning.load()) {
            window_.WriteLog(0, "MotorStop(2)");
            window_.StopMotor(2);
        }
        held = false;
    }
}

void MachineMonitors::ManualFeedCycle()
{
    if (!window_.IsPrinterTypeDai()) return;
    FeedSwitch(4, 0, forwardHeld_);
    FeedSwitch(5, 1, backwardHeld_);
}

// ---- X-origin lock release

void MachineMonitors::OriginLockReleaseCycle()
{
    if (window_.IsLinkLost() || window_.IsCarriageAtOrigin() || !window_.IsXOriginLockEngaged()) return;
    // Either condition is enough: with Pose at 400 the lock stays for the first 2 s and is then
    // released, while a Pose of 1001 releases it at once. A NaN Pose leaves the decision to the
    // time.
    if (!(window_.BoardStatus(0, "Pose") > 1000 || window_.XOriginLockSeconds() > 2)) return;
    if (!window_.IsXOriginLockUsed()) return;
    for (int board = 0; board < window_.BoardCount(); ++board) window_.SendDriveWord(board, false);
    window_.MarkXOriginLockReleased();
}

// ---- Y moves of the dialogs: at most 5 s of movement, then 5 s of rest

void MachineMonitors::SetYMoveRequest(int word)
{
    // Stored before the job test, so a request made during a job is not lost: YMoveCycle sends it
    // after the job if it still differs from the last word sent.
    yMoveRequest_ = word;
    if (window_.State().printJobRunning.load()) return;
    lastYMoveWord_ = word;
    window_.SendYMoveDriveValue(word);
}

bool MachineMonitors::YMoveCycle(const WorkerThread::SleepFn& sleep)
{
    if (window_.IsLinkLost() || window_.State().printJobRunning.load() || yMoveRequest_.load() == 0) return true;
    const int request = yMoveRequest_.load();
    // Skips a word that SetYMoveRequest has already sent. After a forced stop the last word is 0,
    // so a request still standing is sent again here.
    if (request != lastYMoveWord_.load()) {
        lastYMoveWord_ = request;
        window_.SendYMoveDriveValue(request);
    }
    SharedWatch held(clock_);
    while (yMoveRequest_.load() != 0 && held.Seconds() < 5)
        if (!sleep(1)) return false;
    // A withdrawn request needs no stop from here, since SetYMoveRequest(0) sends the 0 itself
    // when no job runs.
    if (yMoveRequest_.load() == 0) return true;
    lastYMoveWord_ = 0;
    window_.SendYMoveDriveValue(0);
    held.Restart();
    // Withdrawing the request ends the rest early. One left unchanged alternates between 5 s of
    // movement and 5 s of rest.
    while (yMoveRequest_.load() != 0 && held.Seconds() < 5)
        if (!sleep(1)) return false;
    return true;
}
