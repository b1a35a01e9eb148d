// Flash spray: the machine prepared (ink stack home, carriage home, stack raised), one handshake
// per board with the spray word, the settings cleared again; the sender of "闪喷设置".
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "boardlink/link/Cwinpcap.h"
#include "boardlink/motion/MachineState.h"
#include "boardlink/motion/MotionControl.h"
#include "boardlink/motion/PeripheralDrive.h"
#include "boardlink/store/MessageSet.h"
#include "boardlink/writeback/SettingsWriteBack.h"
#include "codec/Decode.h"
#include "common/ScopedLock.h"
#include "operations/procedures/MachineProcedures.h"
#include "operations/procedures/ProcedureFlags.h"
#include "operations/procedures/ProcedureRules.h"

// Prepares the machine, then sprays on all boards at once and waits for them. True does not prove
// that a spray took place: it is also returned when another spray holds the flag or the program
// has only just started.
bool MachineProcedures::FlashSpray(unsigned sprayTime, int raiseDistance, int level, double strength,
                                   bool inkStackHomeFirst)
{
    const double started = Now();
    if (!MachineState::Claim(state_.flashSprayRunning)) return true;
    FlagRelease busy(state_.flashSprayRunning);
    Log(0, "闪喷开始！");
    if (host_.GetSecondsSinceStart() < kSprayStartupSeconds) return true;
    if (strength < 0) strength = 0;

    // A raise needs a stack that starts from home, so homing is skipped only for a distance of 0
    // without an explicit request, as in the later moisturising cycles.
    if (inkStackHomeFirst || raiseDistance != 0) {
        // The moisturising thread sprays too: its own homing must not wait for it.
        if (!motion_.MoveInkStackToOrigin(false, !OnAutoWetSprayThread(), 0) || !motion_.IsInkStackAtOrigin()) {
            ShowInkStackHomingFailure();
            return false;
        }
    }
    // With an M motor in use, neither the carriage homing nor the stack raise below is done.
    const bool mMotor = motion_.IsMMotorUsed();
    if (!mMotor && !motion_.IsCarriageAtOrigin()) {
        motion_.MoveCarriageToOrigin(0);
        Sleep(500);
        if (!motion_.WaitMotionComplete(0)) return false;
        motion_.CheckCarriageAtOrigin();
    }
    if (!mMotor) {
        // Off the origin the stack stays down and the operator is told, but the spray still goes
        // ahead; a raise that fails ends it.
        if (motion_.IsCarriageAtOrigin()) {
            if (!motion_.RaiseInkStack(raiseDistance)) {
                Show("墨栈正向移动失败,清洗停止!", "The ink stack failed to move forward and the cleaning stopped!");
                return false;
            }
        } else {
            Show("小车不在原点,请检查小车原点设置或者校准齿轮比!",
                 "The printer is not at the origin, please check the printer origin setting or calibrate the gear "
                 "ratio!");
            Log(0, "小车不在原点，墨栈不上升！");
        }
    }
    if (!motion_.WaitMotionComplete(0)) return false;

    const uint32_t word = MakeSprayWord(sprayTime, level, strength);
    const std::vector<Cwinpcap*> boards = host_.Boards();
    std::unique_ptr<std::atomic<bool>[]> done(new std::atomic<bool>[boards.size() + 1]);
    // One byte per board, because the threads write their elements at the same time. A
    // vector<bool> packs neighbours into one word, and those writes would race.
    std::vector<uint8_t> sprayed(boards.size(), 0);
    for (size_t i = 0; i < boards.size(); ++i) done[i] = false;
    Log(0, "BoardSparyStart");
    {
        // No waveform or point-type download may run on a board while it sprays.
        std::vector<std::unique_ptr<ScopedLock>> waveformLocks;
        // Declared after the locks and joined inside this block, so each board's lock is held
        // until its handshake is over and its settings are cleared.
        std::vector<std::thread> handshakes;
        for (size_t i = 0; i < boards.size(); ++i) {
            waveformLocks.push_back(std::make_unique<ScopedLock>(&boards[i]->WaveDownloadLock()));
            // The index and the word are captured by value because the loop moves on; done and
            // sprayed may be references since the threads are joined before either goes away.
            handshakes.emplace_back([this, i, word, sprayTime, &done, &sprayed] {
                sprayed[i] = FlashSprayHandshake(int(i), word, done.get(), sprayTime) ? 1 : 0;
            });
        }
        // Every handshake ends within its bound, so this join does too.
        for (std::thread& t : handshakes) t.join();
        Log(0, "BoardSparyEnd:" + DoubleToFixedString(Now() - started));
        // Sent to every board, also to one whose handshake failed, so that no spray word stays
        // set.
        for (size_t i = 0; i < boards.size(); ++i) SendFlashSpraySettings(0, 0, 0, int(i), 0);
    }
    // One failed board makes the whole spray fail, although the others have sprayed.
    for (uint8_t ok : sprayed)
        if (!ok) return false;
    return true;
}

// Reads back what the board reports about its spray. A missing board and a negative or non-finite
// value count as 0, which the handshake takes as idle or finished.
uint32_t MachineProcedures::SprayReport(Cwinpcap* board)
{
    const double v = board != nullptr ? board->GetParamValue("闪喷参数", "printspanraw") : 0.0;
    return std::isfinite(v) && v >= 0 ? uint32_t(v) : 0u;
}

// Goes through three stages: wait until the board reports 0 or 1, send the word until the board
// reports the same word back, then wait for the report to return to 0. A stop or a lost link ends
// any of them with false.
bool MachineProcedures::FlashSprayHandshake(int board, uint32_t sprayWord, std::atomic<bool>* doneFlags,
                                            unsigned sprayTime)
{
    doneFlags[board] = false;
    // The destructor sets the flag on every way out, so no return can forget it.
    struct Done {
        std::atomic<bool>& flag;
        ~Done() { flag = true; }
    } done{doneFlags[board]};
    Cwinpcap* link = Board(board);
    if (link == nullptr) return false;
    // A board that stays busy must not hold every board's waveform lock for ever.
    const double limit = double(sprayTime) + kSprayMargin;

    double since = Now();
    for (;;) {
        const uint32_t report = SprayReport(link);
        if (report == 0 || report == 1) break;
        if (LinkLost() || Stopping()) return false;
        if (Now() - since > limit) {
            Log(0, "BoardSparyBusy" + std::to_string(board));
            return false;
        }
        Sleep(1);
    }

    bool echoed = false;
    for (int attempt = 1; attempt <= kSprayTries; ++attempt) {
        if (LinkLost() || Stopping()) return false;
        Log(0, std::to_string(sprayWord));
        // The packed word travels in the span field with count and frequency 0. A double holds
        // every 32-bit value exactly, so the echo can be compared for equality.
        SendFlashSpraySettings(sprayWord, 0, 0, board, 0);
        Sleep(500);
        if (SprayReport(link) == sprayWord) {
            Log(0, std::to_string(attempt));
            echoed = true;
            break;
        }
    }
    // Reads once more after the last try, so an echo that arrives just late still counts.
    if (!echoed && SprayReport(link) != sprayWord) {
        Log(0, "BoardSparyFail");
        // Waits out the spray time, 1 giving 1000 ms, before giving up; the board's waveform lock
        // stays held meanwhile.
        Sleep(int(sprayTime) * 1000);
        return false;
    }

    since = Now();
    while (SprayReport(link) != 0) {
        if (LinkLost() || Stopping()) return false;
        if (Now() - since > limit) {
            Log(0, "BoardSparyTimeout" + std::to_string(board));
            return false;
        }
        Sleep(1);
    }
    // Reached only after the board has reported the end of its spray; the failing exits leave the
    // drive value alone.
    drive_.SetPeripheralDriveValue(0, false, board, false);
    return true;
}

// Fills and sends the one shared spray message to a board. All zeros clear the settings; false
// means that something was missing or the send failed.
bool MachineProcedures::SendFlashSpraySettings(double span, double count, double frequencyHz, int board,
                                               int printerIndex)
{
    // The period in units of 8 ns: 1000 Hz is 0.001 s, or 125000. A frequency of 0 gives 0 instead
    // of a division by zero.
    const double ticks = frequencyHz == 0 ? 0.0 : 1.0 / frequencyHz / 8e-9;
    Decode* codec = messages_.GetCodec();
    _Message* msg = messages_.GetMessage("闪喷设置");
    Cwinpcap* link = Board(board);
    if (codec == nullptr || msg == nullptr || link == nullptr) return false;
    // One message for every board: concurrent handshakes send one after the other.
    ScopedLock hold(&msg->lock);
    const int length = codec->getMsgRawLength(msg);
    // Clears what the previous board's message left in the shared buffer. Filling, encoding and
    // sending must all stay under the lock, or another handshake could overwrite the bytes before
    // they go out.
    std::memset(msg->rawbuf, 0, size_t(length));
    codec->setValue(msg, "m_print_span", span);
    codec->setValue(msg, "m_spray_count", count);
    codec->setValue(msg, "m_spray_frequency", ticks);
    codec->setValue(msg, "m_printer_index", printerIndex);
    codec->setValue(msg, "motorid", 2);
    codec->recode_msg(msg, msg->rawbuf);
    if (link->SendPacketWithRetry(msg->rawbuf, uint32_t(length)) < 0) {
        host_.ShowMessage("发送指令失败!", "Send instructions failed!", board - 1);
        return false;
    }
    return true;
}

void MachineProcedures::SetLoadedWaveFile(const std::string& name) { loadedWaveFile_ = name; }
