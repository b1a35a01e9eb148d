// The status frames of the simulated board: "板卡状态" and, in bytes 36-55, one sub-message in turn.
#include "tools/boardsim/BoardSim.h"

#include "codec/Decode.h"
#include "tools/boardsim/BoardFrames.h"

#include <cstring>

namespace {

// These values go out as "ParmType", which tells the host how to read bytes 36-55.
enum SubMessage { kNone = 0, kTemperature = 1, kVoltage = 2, kPulseWidth = 3, kSpray = 4, kHeadBoard = 5 };

// The spray state is polled often, so every other status frame carries it.
constexpr SubMessage kRotation[] = {kSpray, kHeadBoard, kSpray, kPulseWidth, kSpray, kTemperature, kSpray, kVoltage};
constexpr int kRotationLength = int(sizeof kRotation / sizeof kRotation[0]);

// Status word bit 2: the board is busy with a motion of its own.
constexpr uint32_t kBusyBit = 1u << 2;
// Bit 3: the media sensor sees media.
constexpr uint32_t kMediaBit = 1u << 3;

// The host swaps the bytes of these 16-bit values before decoding; the board sends them swapped.
void SwapPairs(uint8_t* frame, size_t from, size_t to)
{
    // A last byte without a partner is left alone; the range 36 to 40 swaps 36 with 37 and 38 with
    // 39.
    for (size_t i = from; i + 1 < to; i += 2)
        std::swap(frame[i], frame[i + 1]);
}

} // namespace

// Builds and sends one status frame. The order matters: the fields are set, the whole message is
// encoded, the sub-message is laid over bytes 36-55 of the result, and only then is the frame
// stamped and sent. Encoding after the overlay would lose the sub-message. The method takes no
// lock itself, although it changes shared counters and statusHead_.
void BoardSim::SendStatus(double now)
{
    _Message* status = Msg("板卡状态");
    if (!status)
        return;
    codec_.InitMessage(status);
    const int round = statusRound_++;
    const SubMessage sub = kRotation[round % kRotationLength];
    // The head moves on after a full rotation, so each head gets all its sub-messages: with two
    // heads, rounds 0-7 report head 1, rounds 8-15 head 2, and round 16 head 1 again. A head count
    // of 0 is taken as 1 to avoid a modulo by zero.
    const int head = 1 + (round / kRotationLength) % (config_.headCount ? config_.headCount : 1);

    // Any motor, the media feed included, keeps the board busy until it has arrived or stopped.
    const bool moving = motion_.AnyMoving() || motion_.MediaMoving();
    const uint32_t media = media_.Covered(motion_.Position(MotionModel::kX)) ? kMediaBit : 0u;
    codec_.setValue(status, "StatusWord", double(statusBits_ | media | (moving ? kBusyBit : 0u)));
    codec_.setValue(status, "InitStatus", initStatus_);
    // One report supplies both PWMxx_Complete and mstop, so the two belong to the same moment.
    const MotionModel::Report motors = motion_.NextReport();
    codec_.setValue(status, "PWMxx_Complete", motors.moving ? 1 : 0);
    codec_.setValue(status, "ymoveStatus", motion_.MediaMoving() ? 1 : 0);
    codec_.setValue(status, "Pose", GratingPose());
    codec_.setValue(status, "mstop", double(motors.stops));
    codec_.setValue(status, "Z_QEP1_Position", motion_.Position(MotionModel::kZ));
    codec_.setValue(status, "KeyWord", double(keyWord_));
    codec_.setValue(status, "ParmType", int(sub));
    codec_.setValue(status, "ModuleCount", config_.headCount);
    // Pulse width and temperature are per head, so only these carry the head's number, counted
    // from 1.
    codec_.setValue(status, "PrinterIndex", sub == kPulseWidth || sub == kTemperature ? head : 1);
    codec_.setValue(status, "ConnectStatus", config_.connectStatus);
    codec_.setValue(status, "HB_crc_err", HeadBoardCrcError() ? 1 : 0);
    codec_.setValue(status, "eepromaddr", byteReadAddress_);
    codec_.setValue(status, "eepromdata", byteReadData_);
    codec_.setValue(status, "Y_QEP1_Position", motion_.Position(MotionModel::kY));
    codec_.setValue(status, "FullFlag", printData_.FullFlag(now));
    codec_.setValue(status, "BufferFlag", printData_.BufferFlag(now));
    for (int i = 0; i < 30; ++i) {
        // Sensors 0 and 1 follow the motion model; the first two entries of sensors_ are not used
        // here.
        const uint8_t level = i < 2 ? motion_.OriginSensor(i) : sensors_[i];
        codec_.setValue(status, "Sensor" + std::to_string(i), level);
    }
    // Overrides come last, so they win over the values computed above. Overriding "ParmType"
    // changes only the label, since the sub-message is still chosen by sub.
    for (const auto& [field, value] : statusFields_)
        codec_.setValue(status, field, value);
    std::vector<uint8_t> f(size_t(codec_.getMsgRawLength(status)), 0);
    codec_.recode_msg(status, f.data());
    // Must be set before ComposeSubMessage, which takes the head from here.
    statusHead_ = head;
    ComposeSubMessage(f.data(), sub, now);
    boardframes::StampFromBoard(f.data(), f.size(), pcByte_, config_.boardByte, txSequence_++, config_.sourceByte7);
    ++counters_.statusFrames;
    Transmit(f);
    printData_.NoteStatusSent(now);
}

// Encodes the sub-message as a full message of its own, then copies just its bytes 36-55 into the
// frame, which must therefore be at least 56 bytes long.
void BoardSim::ComposeSubMessage(uint8_t* frame, int sub, double now)
{
    const char* name = nullptr;
    switch (sub) {
    // A temperature travels in the pulse width layout, in the same "PluseWidth" field; "ParmType"
    // tells the two apart.
    case kTemperature:
    case kPulseWidth:
        name = "脉宽值";
        break;
    case kVoltage:
        name = "电压设置值";
        break;
    case kSpray:
        name = "闪喷参数";
        break;
    case kHeadBoard:
        name = "头板信息";
        break;
    default:
        return;
    }
    // Until headBoardAfter is reached, or for good when it is negative, the head board's turn in
    // the rotation is kept but its bytes are zero.
    if (sub == kHeadBoard && (config_.headBoardAfter < 0 || now < config_.headBoardAfter)) {
        std::memset(frame + 36, 0, 20);
        return;
    }
    _Message* m = Msg(name);
    if (!m)
        return;
    codec_.InitMessage(m);
    // statusHead_ counts from 1, the per-head lookups from 0.
    if (sub == kTemperature)
        codec_.setValue(m, "PluseWidth", TemperatureReadingFor(statusHead_ - 1));
    else if (sub == kPulseWidth)
        codec_.setValue(m, "PluseWidth", PulseWidthFor(statusHead_ - 1));
    else if (sub == kVoltage)
        codec_.setValue(m, "pointtype", pointType_);
    else if (sub == kSpray) {
        codec_.setValue(m, "printspanraw", double(spray_.Reported(now)));
        const SpraySettings held = spray_.Settings();
        codec_.setValue(m, "printtime", held.seconds);
        codec_.setValue(m, "printcount", held.count);
        codec_.setValue(m, "printperiod", held.period);
    } else if (sub == kHeadBoard) {
        codec_.setValue(m, "HeadBoardId", double(config_.headBoardId));
        codec_.setValue(m, "HeaderVer", config_.headerVersion);
        codec_.setValue(m, "HeadBoardFlags", 1);
        codec_.setValue(m, "HeaderType", config_.headerType);
        codec_.setValue(m, "HeadCount", config_.headCount);
    }
    std::vector<uint8_t> part(size_t(codec_.getMsgRawLength(m)), 0);
    codec_.recode_msg(m, part.data());
    std::memcpy(frame + 36, part.data() + 36, 20);
    // The swap covers two 16-bit values for the voltage and six for the spray; the other
    // sub-messages go out as encoded.
    if (sub == kVoltage)
        SwapPairs(frame, 36, 40);
    else if (sub == kSpray)
        SwapPairs(frame, 36, 48);
}

// The override stays in every later status frame until ClearStatusFields; setting the same field
// again replaces it.
void BoardSim::SetStatusField(const std::string& field, double value)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    statusFields_[field] = value;
}

void BoardSim::ClearStatusFields()
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    statusFields_.clear();
}
