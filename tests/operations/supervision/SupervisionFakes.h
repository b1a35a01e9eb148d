/*
 * One object answers five service interfaces, so the pass loop, pause and cancel, the status loop,
 * the ink alarms and the monitors can run without a machine. A test sets plain members as readings
 * and settings, runs a part, then checks the counters and lists the overrides filled. Sleeps, job
 * seconds and alarm seconds share one FakeMotionClock. Calls may come from several threads: the
 * lists and the status and sensor maps are used under lock and the counters are atomic, but the
 * plain settings have no guard, so set them before a part starts.
 */
#pragma once
// A fake main window for the job supervision parts: records what they send, log and show, with
// a clock that moves only when they sleep.
#include <array>
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "boardlink/motion/MotionClock.h"
#include "operations/supervision/BoardStatusLoop.h"
#include "operations/supervision/InkSafetyAlarms.h"
#include "operations/supervision/MachineMonitors.h"
#include "operations/supervision/PassCommandLoop.h"
#include "operations/supervision/PauseCancel.h"

// Threads can share this clock: sleeps add up, so two threads that sleep 10 ms each move it by 20
// ms. It starts at 1000000 ms, so the first Seconds() is 1000, not 0.
class FakeMotionClock : public MotionClock {
public:
    double Seconds() override { return double(ms_.load()) / 1000.0; }
    void SleepMs(int ms) override { ms_ += ms; }
    // The product is cut to whole milliseconds: 2.5 adds 2500, 0.0015 adds 1.
    void Advance(double seconds) { ms_ += int64_t(seconds * 1000); }
    std::atomic<int64_t> ms_{1000000};
};

// One pass command with the step passed beside it; stop commands are recorded here too, with step
// 0.
struct SentCommand {
    int board;
    int32_t fire;
    int32_t step;
};

// A method that several interfaces declare with the same signature is overridden once, and that
// body answers for all of them.
class FakeSupervisionWindow : public PassLoopServices, public PauseCancelServices, public BoardStatusServices,
                              public InkAlarmServices, public MonitorServices {
public:
    FakeMotionClock clock;
    MachineState state;
    PassCommandQueue queue;
    std::string folder;

    // std::mutex is not recursive, so an override that holds it must not call another that takes
    // it. A test that reads a list while a part runs has to take it too.
    std::mutex lock;  // the records below
    std::vector<std::pair<int, std::string>> logs;
    std::vector<SentCommand> sent;
    std::vector<std::string> shown;
    std::vector<double> driveWordTimes;
    std::vector<int> yMoveWords;
    std::vector<std::pair<std::string, int>> vrWrites;

    // Settings and machine readings.
    std::map<std::string, double> status{{"BufferFlag", 0}, {"ConnectStatus", 1}, {"InitStatus", 1}, {"Pose", 0}};
    // Keys here and in activeSensors are {board, sensor}, and a key never set reads as 0 or false.
    std::map<std::pair<int, int>, uint8_t> sensors;
    std::map<std::pair<int, int>, bool> activeSensors;
    int boards = 3;
    std::vector<int> failingBoards;
    bool carriageAtOrigin = false, inkStackAtOrigin = false, inkStackHomeOk = true, mMotor = false, answerYes = true;
    bool autoClean = false, autoCleanMode = false;
    int passWait = 0;
    bool boardFault = false;
    std::atomic<int> capCount{0}, sprayCount{0}, pauseAsyncCount{0}, clickCount{0}, pauseProcedures{0},
        cancelProcedures{0}, bufferWaits{0}, inkStackMoves{0}, stopMotorCount{0}, feedMoves{0};
    double xResolution = 720, originPosition = 0;
    bool wasteLamp = true, supplyLamp = true, v5 = false;
    double alarmRepeatStart = 0;  // 0: counted from the clock's start
    int inkSensorType = 0;
    std::atomic<bool> inkLowIssued{false};
    bool heating = true;
    double autoSprayTime = 5;
    int dryMode = 1, dryLevel = 2, dryFan = 4;
    std::function<void()> onInkStackHome;

    // Counts entries that contain the text, not its occurrences; an empty text matches each entry.
    // It takes lock, so the caller must not hold it.
    int LogCount(const std::string& text)
    {
        std::lock_guard<std::mutex> hold(lock);
        int n = 0;
        for (auto& l : logs) n += l.second.find(text) != std::string::npos;
        return n;
    }

    // shared
    MachineState& State() override { return state; }
    void WriteLog(int code, const std::string& text) override
    {
        std::lock_guard<std::mutex> hold(lock);
        logs.emplace_back(code, text);
    }
    // The board number is ignored, so the boards share one set of readings. An unknown field is
    // inserted as 0, so even this read changes the map and needs the lock.
    double BoardStatus(int, const std::string& field) override
    {
        std::lock_guard<std::mutex> hold(lock);
        return status[field];
    }
    // Motion is reported idle and complete at once, so code that waits for it goes straight on.
    // The return to origin changes nothing; a test sets carriageAtOrigin itself.
    int IsMotionBusy() override { return 0; }
    bool WaitMotionComplete(int) override { return true; }
    void ReturnCarriageToOrigin(bool, bool) override {}
    int BoardCount() override { return boards; }
    bool IsLinkLost() override { return false; }
    uint8_t SensorState(int board, int sensor) override
    {
        std::lock_guard<std::mutex> hold(lock);
        return sensors[{board, sensor}];
    }
    bool IsInkStackAtOrigin() override { return inkStackAtOrigin; }
    bool IsCarriageAtOrigin() override { return carriageAtOrigin; }
    bool IsMMotorUsed() override { return mMotor; }
    void DisableToolbar() override {}
    void PausePrintAsync() override { ++pauseAsyncCount; }
    void WarningTimePause() override
    {
        // Sets the request, then takes the same path as a direct pause, so pauseAsyncCount covers
        // both.
        state.pauseRequest = 1;
        PausePrintAsync();
    }
    void ShowMessage(const std::string& chinese, const std::string&) override
    {
        std::lock_guard<std::mutex> hold(lock);
        shown.push_back(chinese);
    }
    void ShowPausedToolbar() override {}
    std::string ProgramFolder() override { return folder; }
    int32_t SendStopCommand(int board, int32_t fire) override
    {
        PRINTCMDINFO c(0, 2, 255, 0, fire, 0, 0, 1, board, -1, 0, 0, 0);
        // Going through SendPassCommand keeps stops and passes in one list in the order sent, and
        // lets failingBoards fail a stop as well.
        return SendPassCommand(c, 0);
    }
    // pass loop
    PassCommandQueue& Queue() override { return queue; }
    bool FlashSprayDuringPrint(unsigned) override
    {
        ++sprayCount;
        return true;
    }
    double JobSeconds() override { return clock.Seconds(); }
    int32_t SendPassCommand(const PRINTCMDINFO& c, int32_t step) override
    {
        std::lock_guard<std::mutex> hold(lock);
        // Recorded before the failure check, so the list holds attempts, including those that
        // return -1.
        sent.push_back({c.boardIndex, c.fireColumns, step});
        for (int b : failingBoards)
            if (b == c.boardIndex) return -1;
        return 0;
    }
    std::atomic<bool> passFailed{false};
    void SetPassCommandFailed() override { passFailed = true; }
    std::atomic<double> printedArea{0};
    void SetPrintedArea(double a) override { printedArea = a; }
    void PausePrintProcedure() override { ++pauseProcedures; }
    void CancelPrintProcedure() override { ++cancelProcedures; }
    void WaitBoardBufferEmpty() override { ++bufferWaits; }
    bool AutoClean() override { return autoClean; }
    bool AutoCleanMode() override { return autoCleanMode; }
    int PassWait() override { return passWait; }
    double StepFactorForNozzles(double) override { return 0.5; }
    bool ColorStripStep() override { return false; }
    bool ColorStripNotOverlap() override { return false; }
    void ClearColorStripNotOverlap() override {}
    double StepDistance() override { return 20; }
    std::array<double, 12> stepNozzles{};  // m_step_nozzle_number<entry>
    // The sign is tested before the cast, as a negative entry would become a huge index. Entries
    // outside 0 to 11 give 0.
    double StepNozzleNumber(int entry) override { return entry >= 0 && entry < 12 ? stepNozzles[size_t(entry)] : 0; }
    double StepFineTune(int) override { return 0; }
    std::string StepFineTuneKey(int) override { return "m_step_fine_turn01"; }
    // -1 stands for nothing noted yet, as 0 is a valid entry.
    std::atomic<int> notedStepEntry{-1};
    void NoteStepEntry(int entry) override { notedStepEntry = entry; }
    double ActiveTrim() override { return 0; }
    double ManualStepSpeed() override { return 100; }
    void StoreStepFineTune(const std::string&, double) override {}
    // pause and cancel
    bool MoveInkStackToOrigin() override
    {
        ++inkStackMoves;
        // The hook runs before the result is read, so it can change inkStackHomeOk or the machine
        // state in the middle of a procedure.
        if (onInkStackHome) onInkStackHome();
        return inkStackHomeOk;
    }
    bool AskWithErrorAlarm(const std::string& chinese, const std::string&, const std::string&, const std::string&) override
    {
        std::lock_guard<std::mutex> hold(lock);
        // Questions go into the same list as messages, which keeps the order of both; the answer
        // comes at once from answerYes.
        shown.push_back(chinese);
        return answerYes;
    }
    void CheckCarriageAtOrigin() override {}
    void ClearPassCommands() override { queue.Clear(); }
    // status loop
    void CheckWarningTime() override {}
    bool IsAnyMBConnectStatusSet() override { return false; }
    std::function<bool()> boardFaultTest;
    // The function, when set, takes precedence over the flag, so the answer can change from call
    // to call.
    bool HasBoardFault() override { return boardFaultTest ? boardFaultTest() : boardFault; }
    int AutoWetType() override { return 0; }
    bool IsInkStackHoming() override { return false; }
    bool IsJogKeyHeld() override { return false; }
    double OriginPosition() override { return originPosition; }
    double XResolution() override { return xResolution; }
    bool IsPrintActive() override { return false; }
    void AutoCapHeads() override
    {
        ++capCount;
        inkStackAtOrigin = false;  // the stack went up to cap the heads
    }
    std::function<void()> initWatch;
    void WatchInitStatusStep() override
    {
        if (initWatch) initWatch();
    }
    int waveType = 0;
    int WaveType() override { return waveType; }
    // alarms
    bool SensorActiveFor(int sensor, int, int board) override
    {
        std::lock_guard<std::mutex> hold(lock);
        // The middle argument is ignored: a sensor is active or not as the test set it, with no
        // time involved.
        return activeSensors[{board, sensor}];
    }
    bool WasteInkAlarmLamp() override { return wasteLamp; }
    bool CombinedSupplyAlarmLamp() override { return supplyLamp; }
    bool IsV5() override { return v5; }
    int warnSpan = 180;
    int WarnSpan() override { return warnSpan; }
    bool EnglishMode() override { return false; }
    // With a start of 0 this gives 1000 s on a fresh clock, well over the default warnSpan of 180.
    // After StartAlarmMessage it counts up from 0 again.
    double AlarmRepeatSeconds() override { return clock.Seconds() - alarmRepeatStart; }
    void SetAlarmRepeatFromStart() override { alarmRepeatStart = 0; }
    void StartAlarmMessage(const std::string& text) override
    {
        alarmRepeatStart = clock.Seconds();
        std::lock_guard<std::mutex> hold(lock);
        shown.push_back(text);
    }
    // monitors
    void SendDriveWord(int, bool) override
    {
        std::lock_guard<std::mutex> hold(lock);
        // Keeps the time of each send, not the word, so a test can check the spacing.
        driveWordTimes.push_back(clock.Seconds());
    }
    int SuctionOutputIndex() override { return 0; }
    bool IsHeadTemperatureBelowTarget() override { return false; }
    bool HasHeating() override { return heating; }
    double AutoSprayTime() override { return autoSprayTime; }
    int DryMode() override { return dryMode; }
    int DryLevelValue() override { return dryLevel; }
    int DryFanValue() override { return dryFan; }
    void SetVr(const std::string& name, int value) override
    {
        std::lock_guard<std::mutex> hold(lock);
        // The write is recorded but does not reach status, so BoardStatus will not return it.
        vrWrites.emplace_back(name, value);
    }
    int InkSensorType() override { return inkSensorType; }
    std::string InkSensorName() override { return "Sensor9"; }
    // Hands out the member itself, so a change made by the caller shows in inkLowIssued.
    std::atomic<bool>& InkLowPauseIssued() override { return inkLowIssued; }
    void ClickPauseButton() override { ++clickCount; }
    int InkTimeoutSeconds() override { return 180; }
    bool IsPrinterTypeDai() override { return true; }
    bool paperPresent = true;
    bool IsPaperPresent() override { return paperPresent; }
    bool IsStoragePendulumOverLimit() override { return false; }
    int32_t SendManualFeedMove(int) override
    {
        ++feedMoves;
        return 0;
    }
    void StopMotor(int) override { ++stopMotorCount; }
    bool IsXOriginLockEngaged() override { return false; }
    double XOriginLockSeconds() override { return 0; }
    void MarkXOriginLockReleased() override {}
    bool IsXOriginLockUsed() override { return false; }
    void SendYMoveDriveValue(int word) override
    {
        std::lock_guard<std::mutex> hold(lock);
        yMoveWords.push_back(word);
    }
};

// A sleep on the fake clock that never sees a stop request.
inline WorkerThread::SleepFn FakeSleep(FakeMotionClock& clock)
{
    // The function keeps a reference to the clock, which must outlive it. As it returns true each
    // time, a loop run with it needs another way to end.
    return [&clock](int ms) {
        clock.SleepMs(ms);
        return true;
    };
}
