/*
 * Builds the 32-bit output word of a board and sends it as a print instruction. A caller's value
 * is remembered, remapped where the machine needs it, and then joined with dryer, fan, print
 * signal and lamp bits taken from the machine state. Manual Y-move words take a shorter path and
 * leave their top and bottom nibbles behind, which later drive words can pick up. Both paths fill
 * the same message under its lock and report a failed send after releasing it.
 */
#include "boardlink/motion/PeripheralDrive.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "boardlink/store/CParamStore.h"
#include "boardlink/link/Cwinpcap.h"
#include "boardlink/motion/DriveOutputRemap.h"
#include "boardlink/store/MachineTables.h"
#include "boardlink/store/MessageSet.h"
#include "boardlink/motion/MotionControl.h"
#include "codec/Decode.h"
#include "common/ScopedLock.h"

namespace {
// Pads the word to eight hex digits: board 2 with word 0x30000 ends in 00030000.
std::string DriveLogText(int board, uint32_t word)
{
    char text[64];
    std::snprintf(text, sizeof text, "%d设置驱动值:%08X", board, word);
    return text;
}

// Wraps every number into 0 to 31, since shifting a 32-bit value by a negative amount or by 32 and
// more is undefined in C++: 40 gives bit 8 and -1 gives bit 31.
uint32_t Bit(int n) { return uint32_t(1) << (((n % 32) + 32) % 32); }
}  // namespace

PeripheralDrive::PeripheralDrive(MachineState& state, MessageSet& messages, CParamStore& store,
                                 MotionControl& motion, LampSlots& lamps)
    : state_(state), messages_(messages), store_(store), motion_(motion), lamps_(lamps)
{
}

// Returns the value as the caller gave it, before remapping and added bits, and 0 for a board out
// of range.
uint64_t PeripheralDrive::GetLastDriveValue(int board) const
{
    return board >= 0 && board < kMaxBoards ? lastValue_[size_t(board)].load() : 0;
}

void PeripheralDrive::Log(int code, const std::string& text)
{
    if (log_) log_(code, text);
}

bool PeripheralDrive::Connected(int board) const
{
    return board >= 0 && board < int(boards_.size()) && boards_[size_t(board)]->IsConnected() != 0;
}

// Only sets bits, so one already present in the word stays on when the dryer or fan is off. The
// dryer bit goes to board 0 alone; the fan bit has no board test.
uint32_t PeripheralDrive::AddHeaterAndFan(uint32_t word, int board)
{
    if (store_.HasHeating() && board == 0 && state_.dryer.load()) word |= Bit(17);
    if (state_.suctionFan.load() && boards_.size() > 2 && store_.IsV5()) word |= Bit(16);
    return word;
}

uint32_t PeripheralDrive::AddLamps(uint32_t word, int board)
{
    const bool v5 = store_.IsV5();
    // Lamp numbers below 0 mean "no lamp" and switch nothing.
    auto setLamp = [&](int slot, bool on) {
        const int32_t n = lamps_.Get(slot);
        if (n < 0) return;
        uint32_t bit = 0;
        if (v5) {
            bit = Bit(n + 8);
        } else {
            // Outside V5 the tens give the board and the units the output: lamp 23 is bit 11 on
            // board 2 and is skipped for other boards. On V5 the same number means bit 31 in the
            // word of whichever board is addressed.
            if (n / 10 != board) return;
            bit = Bit(n % 10 + 8);
        }
        // Switching off clears the bit even if the caller's value had set it. When two slots share
        // a lamp number, the later call decides.
        word = on ? (word | bit) : (word & ~bit);
    };
    const bool busy = state_.busy.load() != 0;
    const bool alarm = state_.alarm.load() != 0;
    setLamp(LampSlots::kBusy, busy);
    if (v5) {
        // Board 0 reports the Y movement whichever board the word is for.
        const bool yMoving = state_.continuousYMove.load() != 0 ||
                             (!boards_.empty() && boards_[0]->GetParamValue("板卡状态", "ymoveStatus") != 0);
        if (!yMoving) {
            setLamp(LampSlots::kRunning, false);
            setLamp(LampSlots::kIdle, true);
            Log(12721, "33333");
        } else {
            setLamp(LampSlots::kRunning, true);
            Log(12716, "11111");
        }
    } else {
        setLamp(LampSlots::kRunning, false);
        Log(12774, "33333");
    }
    setLamp(LampSlots::kAlarm, alarm);
    setLamp(LampSlots::kSignal, alarm || busy);
    return word;
}

// The caller must hold the message lock and pass a board that is not negative. A missing codec or
// message returns false with `failed` unset, so the operator is told nothing.
bool PeripheralDrive::SendWord(uint32_t word, int board, bool& failed)
{
    Decode* codec = messages_.GetCodec();
    _Message* msg = messages_.GetMessage("打印指令");
    if (codec == nullptr || msg == nullptr) return false;
    codec->InitMessage(msg);
    codec->setValue(msg, "type", 1);
    codec->setValue(msg, "BandIndex", kBandIndex);
    codec->setValue(msg, "FrameCount", word);
    // Encodes the fields into the raw buffer that is sent below, so it has to follow the last
    // setValue.
    codec->recode_msg(msg, msg->rawbuf);
    motion_.WaitMBConnectIdle();
    if (board >= int(boards_.size())) return true;
    if (boards_[size_t(board)]->SendPacketWithRetry(msg->rawbuf, uint32_t(codec->getMsgRawLength(msg))) < 0) {
        failed = true;
        return false;
    }
    return true;
}

void PeripheralDrive::TellSendFailure(int board)
{
    // The main window's message display logs what it shows.
    if (show_)
        show_("发送指令失败!", "Send command failed!", board, false);
    else
        Log(0, "发送指令失败!");
}

// A failed send is told only once the print instruction's lock is released: the message box
// switches every board's outputs through this drive while it is shown, and waits for the operator.
bool PeripheralDrive::SetPeripheralDriveValue(uint64_t value, bool, int board, bool keepLast)
{
    bool failed = false;
    const bool sent = SetDriveValueLocked(value, board, keepLast, failed);
    if (failed) TellSendFailure(board);
    return sent;
}

bool PeripheralDrive::SendYMoveDriveValue(int word, bool, int board)
{
    bool failed = false;
    const bool sent = SendYMoveLocked(word, board, failed);
    if (failed) TellSendFailure(board);
    return sent;
}

bool PeripheralDrive::SetDriveValueLocked(uint64_t value, int board, bool keepLast, bool& failed)
{
    _Message* msg = messages_.GetMessage("打印指令");
    ScopedLock hold(msg ? &msg->lock : nullptr);
    if (store_.IsSingleEepromMode() && board != 0) return true;
    if (board < 0) return true;
    // The caller's value is dropped here and the remembered one is sent again.
    if (keepLast && board < kMaxBoards) value = lastValue_[size_t(board)].load();
    if (board >= int(boards_.size()) || board >= kMaxBoards) return true;
    // Stored before the remap, so a resend with keepLast does not remap twice, and before the link
    // test, so a value for a disconnected board is kept for later.
    lastValue_[size_t(board)] = value;
    if (store_.IsM1NotSuck() && store_.IsV5() && boards_.size() > 2) value = RemapDriveOutputs(value, store_.GetGroupCount());
    uint32_t word = uint32_t(value);
    // A word that cannot reach its board is not sent; say so.
    if (!Connected(board)) return false;
    word = AddHeaterAndFan(word, board);
    const int signal = store_.GetPrintSignalOut();
    // Signal 1 maps to bit 8; 0 means that no print signal output is configured.
    if (state_.printing.load() && signal != 0) word |= Bit(signal + 7);
    const bool warnLight = warnLight_ ? warnLight_() : ReadWarnLight();
    if (warnLight) word = AddLamps(word, board);
    if (store_.IsV5() && store_.GetCombinedSupplyAlarmLamp() && boards_.size() > 1) {
        // Brings back the bits of the last Y-move word; without them this word would switch those
        // outputs off.
        word |= keptHigh_.load() | keptLow_.load();
        if (keptLow_.load() != 0) word |= kPumpBits;
    }
    if (!state_.busy.load()) Log(12864, DriveLogText(board, word));
    return SendWord(word, board, failed);
}

bool PeripheralDrive::SendYMoveLocked(int word, int board, bool& failed)
{
    _Message* msg = messages_.GetMessage("打印指令");
    ScopedLock hold(msg ? &msg->lock : nullptr);
    if (store_.IsSingleEepromMode() && board != 0) return true;
    lastYMoveWord_ = word;
    if (board < 0 || board >= int(boards_.size())) return true;
    if (!Connected(board)) return false;
    uint32_t w = uint32_t(word);
    // For word 0x10000002 the low nibble kept is 2, the pump bits turn the word into 0x13C0FF02,
    // and the high part kept is 0x10000000. With the link down this point is not reached, so the
    // earlier bits stay.
    keptLow_ = w & 0xFu;
    if (keptLow_.load() != 0) w |= kPumpBits;
    keptHigh_ = w & 0xF0000000u;
    w = AddHeaterAndFan(w, board);
    Log(12969, DriveLogText(board, w));
    return SendWord(w, board, failed);
}

// Sends value 0, which is not always word 0: dryer, fan, lamp and kept Y-move bits are still added
// from the current state. It also resets each remembered value.
void PeripheralDrive::ResetPeripheralOutputs()
{
    for (int board = 0; board < int(boards_.size()); ++board) SetPeripheralDriveValue(0, false, board, false);
}

void PeripheralDrive::ResetPeripheralOutputsLater()
{
    motion_.Clock().SleepMs(500);
    ResetPeripheralOutputs();
}
