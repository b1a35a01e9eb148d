// Set-up, board access, the busy test, the waits and the board-fault test of the motion control.
#include "boardlink/motion/MotionControl.h"

#include "boardlink/store/CParamStore.h"
#include "boardlink/link/Cwinpcap.h"
#include "boardlink/store/MessageSet.h"
#include "codec/Decode.h"
#include "common/ScopedLock.h"
#include "platform/os/Clock.h"

// The clock is looked up once here, so a later MotionClock::Install reaches this object only
// through SetClock(nullptr). Starting the InitStatus time at now gives the board one second to
// report before it counts as lost.
MotionControl::MotionControl(MachineState& state, MessageSet& messages, CParamStore& store)
    : state_(state), messages_(messages), store_(store), clock_(&MotionClock::Real()),
      runStartTick_(platform::TickCount64())
{
    initStatusSeen_ = Now();
}

void MotionControl::SetBoards(std::vector<Cwinpcap*> boards) { boards_ = std::move(boards); }

void MotionControl::SetClock(MotionClock* clock)
{
    clock_ = clock ? clock : &MotionClock::Real();
    ScopedLock hold(&initWatchLock_);
    // Readings of two clocks cannot be compared, so the InitStatus time starts afresh on the new
    // one.
    initStatusSeen_ = Now();
}

void MotionControl::SetPaperTimers(std::function<double()> paper, std::function<double()> yMove)
{
    paperSeconds_ = std::move(paper);
    yMoveSeconds_ = std::move(yMove);
}

// Without a main board every key reads 0.0, which the busy tests take as idle. Code that must tell
// a missing board from a stopped motor has to ask LinkLost() as well.
double MotionControl::Status(const char* key) const
{
    Cwinpcap* board = MainBoard();
    return board ? board->GetParamValue("板卡状态", key) : 0.0;
}

double MotionControl::Setting(const char* key) { return store_.GetValue(key, CParamStore::kSettingsMessage); }

_Message* MotionControl::Msg(const char* name) const { return messages_.GetMessage(name); }

void MotionControl::Log(int code, const std::string& text)
{
    if (log_) log_(code, text);
}

void MotionControl::Show(const std::string& chinese, const std::string& english)
{
    // The main window's message display logs what it shows.
    if (show_)
        show_(chinese, english, -1, false);
    else
        Log(0, chinese);
}

bool MotionControl::LinkLost()
{
    if (linkLost_) return linkLost_();
    Cwinpcap* board = MainBoard();
    return board == nullptr || board->IsConnected() == 0;
}

// A sensor source set from outside replaces the debouncing. Otherwise a mixed history such as 0x7F
// leaves the last settled value in place, and so does a missing board.
uint8_t MotionControl::Sensor(int sensor)
{
    if (sensor < 0 || sensor >= int(debounced_.size())) return 0;
    if (sensors_) return sensors_(0, sensor);
    // Debounced from the last eight readings: all set gives 1, all clear 0, else no change.
    if (Cwinpcap* board = MainBoard()) {
        const uint8_t history = board->GetSensorHistory(sensor);
        if (history == 0xFF) debounced_[size_t(sensor)] = 1;
        if (history == 0x00) debounced_[size_t(sensor)] = 0;
    }
    return debounced_[size_t(sensor)].load();
}

// Encoding happens here, from the fields as they stand now, so the caller should hold the
// message's lock from its first setValue until this returns.
int32_t MotionControl::SendToMainBoard(_Message* msg)
{
    Cwinpcap* board = MainBoard();
    Decode* codec = messages_.GetCodec();
    if (board == nullptr || msg == nullptr || codec == nullptr) return -1;
    codec->recode_msg(msg, msg->rawbuf);
    return board->SendMsg(msg);
}

// Returns 1 when the statuses of all boards add up to more than zero. boardIndex receives the last
// board that reports 1 and is left untouched when none does.
int MotionControl::CheckMBConnectStatus(int* boardIndex)
{
    int sum = 0;
    for (size_t i = 0; i < boards_.size(); ++i) {
        const int32_t s = boards_[i]->GetMBConnectStatus();
        sum += s;
        if (s == 1 && boardIndex) *boardIndex = int(i);
    }
    const int result = sum > 0 ? 1 : 0;
    if (result == 1) {
        const double now = double(platform::TickCount64() - runStartTick_) / 1000.0;
        // The busy time moves on only in steps of more than a second: with 12.0 stored, a call at
        // 12.6 changes nothing and one at 13.2 stores 13.2.
        if (now > mbBusyTime_.load() + 1.0) mbBusyTime_ = now;
    }
    return result;
}

// Despite its name, PWMxx_Complete adds to the busy side here: 1 means a motor still runs. The
// lock guards lastMBBusy_ and stays held through the one-second pause, so other callers queue
// behind it.
int MotionControl::IsMotionBusy()
{
    ScopedLock hold(&motionStatusLock_);
    const int before = CheckMBConnectStatus();
    // A change of the connect status since the last call gets a second to settle, and both values
    // are then read anew.
    if (before != lastMBBusy_) WaitMs(1000);
    int result = int(Status("PWMxx_Complete")) + CheckMBConnectStatus();
    if (result > 1) result = 1;
    lastMBBusy_ = CheckMBConnectStatus();
    return result;
}

bool MotionControl::WaitMotionComplete(int delayMs)
{
    WaitMs(delayMs);
    // The limit counts from here, so delayMs comes on top of it.
    const double start = Now();
    while (IsMotionBusy() == 1) {
        WaitMs(1);
        if (LinkLost()) return false;
        if (Now() - start > waitLimit_.load()) {
            Log(14090, "等待电机停止超时");
            return false;
        }
    }
    return true;
}

bool MotionControl::WaitMBConnectIdle()
{
    bool waited = false;
    const double start = Now();
    while (CheckMBConnectStatus() == 1) {
        waited = true;
        WaitMs(1);
        if (LinkLost()) return false;
        if (Now() - start > waitLimit_.load()) {
            Log(14091, "等待主板空闲超时");
            return false;
        }
    }
    // The extra second is spent only if a board was really busy; an idle board costs no delay.
    if (waited) WaitMs(1000);
    return true;
}

bool MotionControl::WaitXmzMotorsStopped(int delayMs)
{
    Log(0, "等待X M Z电机停止");
    WaitMs(delayMs);
    const double start = Now();
    while (IsMotionBusy() == 1) {
        WaitMs(1);
        if (LinkLost() || Now() - start > waitLimit_.load()) {
            Log(0, "等待X M Z电机停止 失败");
            return false;
        }
    }
    return true;
}

// The link is tested before the status, because a missing board reads as 0 and would otherwise
// pass for a stopped motor. Both the Y status and the connect status must be zero.
bool MotionControl::WaitYMotorStopped(int delayMs)
{
    WaitMs(delayMs);
    Log(13790, "等待y电机停止");
    const double start = Now();
    for (;;) {
        if (LinkLost() || Now() - start > waitLimit_.load()) {
            Log(13796, "等待y电机停止失败");
            return false;
        }
        if (Status("ymoveStatus") + CheckMBConnectStatus() == 0) return true;
        WaitMs(1);
    }
}

void MotionControl::WatchInitStatusStep()
{
    if (Status("InitStatus") == 1.0) {
        ScopedLock hold(&initWatchLock_);
        initStatusSeen_ = Now();
    }
}

bool MotionControl::IsInitStatusLost()
{
    WatchInitStatusStep();
    ScopedLock hold(&initWatchLock_);
    return Now() - initStatusSeen_ > 1.0;
}

bool MotionControl::HasBoardFault() { return IsInitStatusLost() || store_.HasBoardError(); }

intptr_t MotionControl::SetBoardError(int value)
{
    Decode* codec = messages_.GetCodec();
    if (_Message* settings = Msg(CParamStore::kSettingsMessage); settings && codec) {
        // The value is stored before the writer runs, since the writer is handed only the
        // parameter's name. The host is told last.
        codec->setValue(settings, "m_board_error", value);
    }
    if (writeParameter_) writeParameter_("m_board_error");
    return hostMessage_ ? hostMessage_(kBoardErrorChangedMessage) : 0;
}
