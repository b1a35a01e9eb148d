// What the simulated board does with each frame it accepts.
#include "tools/boardsim/BoardSim.h"

#include "boardlink/link/LockFrame.h"
#include "boardlink/link/NetPacketHeader.h"
#include "boardlink/link/WireBytes.h"
#include "codec/Decode.h"
#include "tools/boardsim/BoardFrames.h"

#include <cmath>

namespace {

constexpr uint32_t kTypePacket = 0, kTypeCommand = 1, kTypePrintInstruction = 2;
// The top nine bits of the command word pick the EEPROM block operation and the low 23 bits are
// left for an address, hence the masks 0xFF800000 and 0x7FFFFF used below.
constexpr uint32_t kEepromBlockRead = 0x06800000u, kEepromBlockWrite = 0x04800000u;
constexpr uint32_t kPanelText = 16;
// Values of "FireNO_1_pass" in command 10 that are not passes: they are recorded, but neither
// counted nor followed by a Y step.
constexpr uint32_t kFireStop = 0xFFFFFF, kFirePause = 0xFFFFFE, kFireResume = 0xFFFFFD;

// Start of the 64 KB page holding the address: 0x890040 gives 0x890000. Bit 23 is kept, so pages
// 0x090000 and 0x890000 stay apart.
uint32_t ParamFlashBase(uint32_t address)
{
    return address & 0xFF0000u;
}

} // namespace

// Sorts a frame by the big-endian type word at bytes 20 to 23. Frames under 32 bytes are dropped
// here, which lets later code read the word at byte 28 without a check of its own.
void BoardSim::Perform(const uint8_t* frame, size_t length, double now)
{
    if (length < 32)
        return;
    const uint32_t type = wire::GetBe32(frame + 20);
    const uint32_t command = NetPacketHeader::GetCommandWord(frame);
    if (type == kTypePacket) {
        PerformPacket(frame, length, now);
    } else if (type == kTypeCommand) {
        PerformCommand(frame, length, command, now);
    } else if (type == kTypePrintInstruction) {
        if (_Message* m = Msg("打印指令")) {
            // decode_msg has to run first, because getParmentValue reads the fields out of the
            // message it filled.
            codec_.decode_msg(m, frame, length);
            bandIndex_ = uint32_t(codec_.getParmentValue(m, "BandIndex"));
            frameCount_ = uint32_t(codec_.getParmentValue(m, "FrameCount"));
            if (codec_.getParmentValue(m, "checkn") == 1)
                printData_.Announce(bandIndex_, frameCount_);
        }
    } else if (hook_) {
        hook_(frame, length);
    }
}

// The order of the tests matters: lock frames, panel text and EEPROM writes are picked out before
// the general opcode handling, and the firmware side is asked before the plain flash code. Past
// that point only the length separates a write (288 bytes or more) from a read.
void BoardSim::PerformPacket(const uint8_t* frame, size_t length, double now)
{
    (void)now;
    const uint32_t command = NetPacketHeader::GetCommandWord(frame);
    if (LockFrame::IsLockFrame(frame, length)) {
        memory_.ApplyLockCode(LockFrame::GetCode(frame));
        return;
    }
    // Command 16 has opcode 0, so it must be caught before the opcode 0 branch hands it to the
    // hook. The 48 bytes cover the last character read, at byte 47; a shorter frame goes to the
    // hook instead.
    if (command == kPanelText && length >= 48) {
        const uint32_t line = wire::GetBe32(frame + 28);
        std::string text;
        // The text is four words whose characters are stored last first: bytes 35, 34, 33, 32,
        // then 39 down to 36, and so on.
        for (int w = 0; w < 4; ++w)
            for (int b = 3; b >= 0; --b)
                text.push_back(char(frame[32 + 4 * w + b]));
        panelLines_[line] = text;
        if (panelObserver_)
            panelObserver_(line, frame, length);
        return;
    }
    const uint32_t opcode = command >> 24;
    const uint32_t address = command & 0x00FFFFFFu;
    if (length >= 288 && (command & 0xFF800000u) == kEepromBlockWrite) {
        // 64 addressed bytes; the command carries the address one past the block.
        const int flipped = FlippedByte();
        // Each word carries its own address in bits 8 to 23 and the data in its low byte:
        // 0x00123456 stores 0x56 at 0x1234, or 0x57 when that entry is the flipped one.
        for (size_t i = 0; i < 64; ++i) {
            const uint32_t word = wire::GetBe32(frame + 28 + 4 * i);
            memory_.WriteEeprom((word >> 8) & 0xFFFFu, uint8_t(word) ^ (int(i) == flipped ? 0x01 : 0x00));
        }
        // Counts down once per block, after the block is stored: with 3, the third block is still
        // written and then the board falls silent. 0 leaves the fault off.
        if (faults_.silentAtEepromBlock > 0 && --faults_.silentAtEepromBlock == 0)
            faults_.silent = true;
        return;
    }
    if (opcode == 0) {
        if (hook_)
            hook_(frame, length);
        return;
    }
    // A true result means the firmware side has dealt with the frame, with any answer queued in
    // followUps_. Only full-length frames count towards the firmware silence fault.
    if (firmware_.Handle(opcode, address, frame, length, followUps_)) {
        if (length >= 288 && faults_.silentAtFirmwareWrite > 0 && --faults_.silentAtFirmwareWrite == 0)
            faults_.silent = true;
        return;
    }
    if (length >= 288) {
        // The mask leaves out bit 23, so 0x090000 and 0x890000 both count as parameter flash,
        // while 0x880000 masks to 0x080000 and is written raw.
        if (opcode == 7 && (address & 0x7F0000u) != 0x090000u) { // waveform flash: 256 raw bytes
            const int flipped = FlippedByte();
            for (uint32_t i = 0; i < 256; ++i)
                memory_.WriteFlash(address + i, uint8_t(frame[28 + i] ^ (int(i) == flipped ? 0x01 : 0x00)));
        } else if (opcode == 7) { // parameter flash: addressed bytes
            const int flipped = FlippedByte();
            for (size_t i = 0; i < 64; ++i) {
                // Same word layout as an EEPROM write, but the 16-bit address is relative to the
                // page: for address 0x890040 the word 0x00004105 stores 5 at 0x890041.
                const uint32_t word = wire::GetBe32(frame + 28 + 4 * i);
                memory_.WriteFlash(ParamFlashBase(address) + ((word >> 8) & 0xFFFFu),
                                   uint8_t(word) ^ (int(i) == flipped ? 0x01 : 0x00));
            }
        } else { // other flash areas take the 256 bytes as they come
            for (uint32_t i = 0; i < 256; ++i)
                memory_.WriteFlash(address + i, frame[28 + i]);
        }
        return;
    }
    // The active waveform region (0x80000, 0x880000) is read raw like other flash areas.
    // Boards whose heads use wide pulse widths answer parameter-flash reads raw as well.
    const bool parameterFlash = (address & 0x7F0000u) == 0x090000u;
    if (opcode == 9 && parameterFlash && config_.pulseWidth <= 40) { // parameter flash read, answered with addresses like an EEPROM read
        const uint32_t base = ParamFlashBase(address);
        const uint32_t offset = address - base;
        // The reply carries page offsets, so the reader adds the base again. Masking with 0xFFFF
        // keeps a block that runs past the end of the page inside it.
        std::vector<uint8_t> reply = boardframes::GroupedBlockReply(
            offset, [this, base](uint32_t a) { return memory_.ReadFlash(base + (a & 0xFFFFu)); });
        followUps_.push_back(std::move(reply));
        return;
    }
    { // other flash reads: 256 raw bytes
        uint8_t data[256];
        for (uint32_t i = 0; i < 256; ++i)
            data[i] = memory_.ReadFlash(address + i);
        followUps_.push_back(boardframes::RawBlockReply(data));
    }
}

// Called once per block, before the loop, so one use of the fault covers one write. An offset
// beyond the loop's range flips nothing: 100 hits a byte of a 256-byte waveform block but none of
// the 64 entries of an addressed one.
int BoardSim::FlippedByte()
{
    return TakeFault(faults_.flipWriteBits) ? faults_.flipWriteOffset : -1;
}

void BoardSim::PerformCommand(const uint8_t* frame, size_t length, uint32_t command, double now)
{
    // Tested by mask ahead of the switch because the address is part of the command word:
    // 0x06800100 reads from 0x100.
    if ((command & 0xFF800000u) == kEepromBlockRead) {
        uint32_t start = command & 0x7FFFFFu;
        // A negative offset works through unsigned wrap-around: start 0x100 with -64 becomes 0xC0.
        if (TakeFault(faults_.wrongStartCount))
            start += uint32_t(faults_.wrongStartAddress);
        followUps_.push_back(boardframes::GroupedBlockReply(start, [this](uint32_t a) { return memory_.ReadEeprom(a); }));
        return;
    }
    switch (command) {
    case 2: case 3: case 4: case 5: case 257: case 260: case 261: case 262:
        // PerformMotion takes its values from this same message, so the decode has to come before
        // it.
        if (_Message* m = Msg("运动控制"))
            codec_.decode_msg(m, frame, length);
        // An ignored command returns before PerformMotion, so it leaves no line in MotionLines
        // either.
        if (TakeFault(faults_.ignoreMotion))
            return;
        PerformMotion(command, now);
        return;
    case 6:
        if (_Message* m = Msg("参数设置")) {
            codec_.decode_msg(m, frame, length);
            const MotorProfile profile{int(codec_.getParmentValue(m, "motorid")), codec_.getParmentValue(m, "maxspeed"),
                                       codec_.getParmentValue(m, "minspeed"), codec_.getParmentValue(m, "acctime")};
            // Only the top speed reaches the motion model; the minimum speed and acceleration time
            // are just kept in profiles_.
            motion_.SetProfile(profile.motor, profile.maxSpeed);
            NoteMotion("profile motor " + std::to_string(profile.motor) + " maxspeed " + std::to_string(profile.maxSpeed), now);
            profiles_.push_back(profile);
        }
        return;
    case 13:
    case 15:
        if (_Message* m = Msg("运动控制")) {
            codec_.decode_msg(m, frame, length);
            const uint32_t address = uint32_t(codec_.getParmentValue(m, "eepromaddr"));
            if (command == 13)
                memory_.WriteEeprom(address, uint8_t(codec_.getParmentValue(m, "eepromdata")));
            // Both commands read the byte back from memory, so after a write the value kept here
            // is what the memory returns, not the byte that was sent.
            byteReadAddress_ = int(address & 0xFFFFu);
            byteReadData_ = memory_.ReadEeprom(address);
            if (command == 15)
                followUps_.push_back(std::vector<uint8_t>(16, 0)); // a status frame right after the reply
        }
        return;
    case 10:
    case 258:
        if (_Message* m = Msg("开始打印")) {
            codec_.decode_msg(m, frame, length);
            RecordedPrintCommand recorded;
            for (const char* key : {"type", "command", "xdirection", "fireframecount", "xfrequency", "startpose",
                                    "firefrequency", "ystep", "FireNO_1_pass", "y_wait", "ydirectiron"})
                recorded.fields[key] = codec_.getParmentValue(m, key);
            recorded.byte31 = length > 31 ? frame[31] : 0;
            // Taken before recorded is moved into printData_ below.
            const uint32_t fireNo = uint32_t(recorded.fields["FireNO_1_pass"]);
            printData_.RecordCommand(std::move(recorded), command == 10 && fireNo != kFireStop &&
                                                              fireNo != kFirePause && fireNo != kFireResume,
                                     now);
            if (command == 10) {
                const uint32_t fire = uint32_t(codec_.getParmentValue(m, "FireNO_1_pass"));
                if (fire != kFireStop && fire != kFirePause && fire != kFireResume) {
                    ++passCommands_;
                    const double ystep = codec_.getParmentValue(m, "ystep");
                    // A pass with a zero or negative step still counts but leaves Y where it is.
                    if (ystep > 0)
                        motion_.MoveBy(MotionModel::kY, 1, ystep, now);
                }
            }
        }
        return;
    case 11:
        if (_Message* m = Msg("闪喷设置")) {
            codec_.decode_msg(m, frame, length);
            SprayCommand c;
            c.word = uint32_t(codec_.getParmentValue(m, "m_print_span"));
            c.count = codec_.getParmentValue(m, "m_spray_count");
            c.frequency = codec_.getParmentValue(m, "m_spray_frequency");
            c.printerIndex = codec_.getParmentValue(m, "m_printer_index");
            c.motorId = codec_.getParmentValue(m, "motorid");
            c.at = now;
            // Set before Receive so that the configured duration is already in place when the
            // command is taken.
            spray_.SetDefaultSeconds(config_.sprayDuration);
            spray_.Receive(c);
        }
        return;
    case 12:
        if (_Message* m = Msg("点类型")) {
            codec_.decode_msg(m, frame, length);
            pointType_ = int(codec_.getParmentValue(m, "pointtype"));
        }
        return;
    case 14:
        if (_Message* m = Msg("电压设置")) {
            codec_.decode_msg(m, frame, length);
            // Heads are numbered from 1 in the frame: 1 becomes index 0 and 8 becomes index 7.
            // Other numbers are dropped.
            const int head = int(codec_.getParmentValue(m, "parmtype")) - 1;
            if (head >= 0 && head < 8) {
                voltages_[head] = uint32_t(codec_.getParmentValue(m, "value1"));
                // The low 16 bits of the code also become the head's pulse width, in place of -1
                // or an earlier value: 0x00010023 gives 35.
                pulseWidths_[head] = int32_t(voltages_[head] & 0xFFFF);
            }
        }
        return;
    case 259: // "打印指令" with type 1: the peripheral drive word
        driveWord_ = wire::GetBe32(frame + 28);
        return;
    default:
        if (hook_)
            hook_(frame, length);
        return;
    }
}

// Works on the fields PerformCommand has just decoded into the "运动控制" message, so it must not be
// called without that decode. Commands 2 to 5 use the motor named in the frame; 257 and 260 to 262
// each have a fixed motor and ignore motorid.
void BoardSim::PerformMotion(uint32_t command, double now)
{
    _Message* m = Msg("运动控制");
    if (!m)
        return;
    const int motor = int(codec_.getParmentValue(m, "motorid"));
    const int direction = int(codec_.getParmentValue(m, "movedirection"));
    const double pulses = codec_.getParmentValue(m, "moven");
    NoteMotion("command " + std::to_string(command) + " motor " + std::to_string(motor) + " direction " +
               std::to_string(direction) + " pulses " + std::to_string(pulses), now);
    switch (command) {
    case 2:
    case 3:
        motion_.MoveBy(motor, direction, pulses, now);
        break;
    case 4:
        motion_.MoveUntilStopped(motor, direction, now);
        break;
    case 5:
        motion_.Stop(motor, now);
        break;
    case 257: {
        // The target comes from the EEPROM image at the time of the command. 1200 sends X to 1200;
        // a value of 0 or less, or of 1e8 or more, sends it to 0.
        const double origin = ReadSetting("origin_position");
        motion_.MoveTo(MotionModel::kX, origin > 0 && origin < 1e8 ? origin : 0, now);
        break;
    }
    case 260:
        motion_.MoveTo(MotionModel::kZ, 0, now);
        break;
    case 261:
        motion_.MoveTo(MotionModel::kScraper, 0, now);
        break;
    case 262:
        motion_.MoveTo(MotionModel::kY, 0, now);
        break;
    default:
        break;
    }
}

// Decodes the EEPROM image afresh on each call, so a changed byte counts from the next read. An
// unknown message or a non-finite value gives 0, which the callers replace with their own default.
double BoardSim::ReadSetting(const char* key)
{
    _Message* settings = Msg("EEPROM设置");
    if (!settings)
        return 0;
    const std::vector<uint8_t>& image = memory_.Eeprom();
    codec_.decode_msg(settings, image.data(), size_t(codec_.getMsgRawLength(settings)));
    const double v = codec_.getParmentValue(settings, key);
    return std::isfinite(v) ? v : 0;
}

void BoardSim::NoteMotion(std::string line, double now)
{
    motionEvents_.push_back("at " + std::to_string(now) + " " + std::move(line));
    // Keeps the newest kMotionEvents lines: the 33rd pushes out the first.
    while (motionEvents_.size() > kMotionEvents)
        motionEvents_.pop_front();
}

// Copies the recorded commands first, then adds the motor states, all under one lock so that both
// parts describe the same moment.
std::vector<std::string> BoardSim::MotionLines() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    std::vector<std::string> lines(motionEvents_.begin(), motionEvents_.end());
    for (std::string& line : motion_.Describe())
        lines.push_back(std::move(line));
    return lines;
}
