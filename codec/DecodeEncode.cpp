// Encoding instance values into frames.
#include <cmath>
#include <cstring>

#include "codec/Decode.h"
#include "codec/FieldCodec.h"

namespace {

// Packs the slots of a message instance into the bytes of a frame. A full recode zeroes rawSize
// bytes and then runs encodeParm over the parameters in index order, while the indexed overload
// rewrites one field in place. encodeParm chooses by coding how the slot bits become an integer or
// float pattern, undoes the scale by division and hands the result to PackField. The by-name call
// creates and fills an instance first.
constexpr double kNoScale = 1e-12;

bool IsFloatDisplay(uint16_t type) { return type == DT_DOUBLE || type == DT_FLOAT; }

// Anything but DT_DOUBLE is read as a float pattern, so callers test IsFloatDisplay first.
double SlotAsReal(uint16_t type, uint64_t bits)
{
    return type == DT_DOUBLE ? codec::BitsDouble(bits) : static_cast<double>(codec::BitsFloat(bits));
}

}  // namespace

void Decode::BitReset(const _ParameterDescriptor& d, const _ParameterValue*, uint8_t* frame)
{
    if (frame && d.isNumericField() && d.startByte >= 1)
        codec::ClearField(d, frame);
}

void Decode::encodeParm(const _Message* msg, int index, uint8_t* frame)
{
    const _ParameterDescriptor& d = msg->parm(index);
    if (!codec::FieldFits(d, msg->msgdef->rawSize))
        return;
    // An indexed recode meets a frame that still holds older bits, so the field is cleared before
    // packing, even if the all-zero bit range below then ends the work.
    if (d.isNumericField())
        BitReset(d, &msg->values[index], frame);
    if (d.lowBit == 0 && d.highBit == 0 && d.bitCount == 0)
        return;
    const uint64_t bits = msg->number(index);   // packing works on a copy of the slot
    // A scale of 0 counts as none, which keeps the divisions below from dividing by zero.
    const bool scaled = std::fabs(d.scale) >= kNoScale;

    if (d.displayType == DT_ARRAY && d.coding == CODING_SIGN_MAGNITUDE) {
        // Start 200 with 39 bytes gives 239 and is copied; with 40 bytes it gives 240 and is
        // copied only for a text radix.
        if (d.startByte + d.byteCount < 240 || d.radix == RADIX_TEXT)
            msg->readField(index, frame + d.startByte - 1, d.byteCount);
        return;
    }
    if (!d.isNumericField())
        return;

    switch (d.coding) {
    case CODING_TWOS_COMPLEMENT: {
        int64_t value = static_cast<int64_t>(bits);
        // With a float display, -1.25 at scale 0.5 becomes -2.5 and packs as -3, while an unscaled
        // 2.9 packs as 2. Integer displays are packed undivided.
        if (IsFloatDisplay(d.displayType)) {
            const double real = SlotAsReal(d.displayType, bits);
            // Halves round away from zero so negative settings keep their step.
            value = scaled ? codec::RoundToInt64(real / d.scale) : codec::TruncToInt64(real);
        }
        codec::PackField(d, static_cast<uint64_t>(value), frame);
        break;
    }
    case CODING_FLOAT: {
        uint64_t packed = bits;
        if (d.byteCount <= 4) {
            float single = codec::BitsFloat(bits);
            if (scaled)
                single = single / static_cast<float>(d.scale);
            packed = codec::FloatBits(single);
        } else if (scaled) {
            packed = codec::DoubleBits(codec::BitsDouble(bits) / d.scale);
        }
        codec::PackField(d, packed, frame);
        break;
    }
    default: {
        int64_t r = static_cast<int64_t>(bits);
        if (IsFloatDisplay(d.displayType)) {
            const double real = SlotAsReal(d.displayType, bits);
            r = scaled ? codec::RoundToInt64(real / d.scale) : codec::TruncToInt64(real);
        }
        if (d.signByte != -1) {
            // Negating in unsigned arithmetic also covers INT64_MIN, whose magnitude has no
            // int64_t form.
            const uint64_t magnitude = r < 0 ? 0 - static_cast<uint64_t>(r) : static_cast<uint64_t>(r);
            codec::PackField(d, magnitude, frame);
            // The sign goes in after the magnitude, so packing cannot overwrite it. With signBit
            // 7, -5 packs 5 and sets 0x80; +5 clears that bit and leaves the other seven.
            const uint8_t flag = static_cast<uint8_t>(1u << d.signBit);
            if (r < 0)
                frame[d.signByte - 1] |= flag;
            else
                frame[d.signByte - 1] &= static_cast<uint8_t>(~flag);
        } else {
            codec::PackField(d, static_cast<uint64_t>(r), frame);
        }
        break;
    }
    }
}

int Decode::recode_msg(_Message* msg, uint8_t* frame)
{
    if (!msg)
        return -1;
    if (!msg->msgdef || !frame)
        return 0;
    std::memset(frame, 0, msg->msgdef->rawSize);
    for (int i = 0; i < msg->parmCount(); ++i)
        encodeParm(msg, i, frame);
    return 0;
}

int Decode::recode_msg(_Message* msg, uint8_t* frame, int index)
{
    if (!msg)
        return -1;
    if (!parmAt(msg, index) || !frame)
        return -1;
    encodeParm(msg, index, frame);
    return 0;
}

int Decode::msg_recode_handle(_Message* msg, uint8_t* frame)
{
    if (!msg || !msg->msgdef)
        return -1;
    return recode_msg(msg, frame);
}

// A null values keeps the defaults; otherwise it needs one entry per parameter. The codec still
// owns the returned instance.
_Message* Decode::recode_msg_by_name(const std::string& name, uint8_t* frame, const double* values)
{
    _Message* msg = create_msg_by_Name(name);
    if (!msg)
        return nullptr;
    for (int i = 0; values && i < msg->parmCount(); ++i) {
        switch (msg->parm(i).displayType) {
        case DT_DOUBLE: msg->setNumber(i, codec::DoubleBits(values[i])); break;
        case DT_FLOAT: msg->setNumber(i, codec::FloatBits(static_cast<float>(values[i]))); break;
        default: msg->setNumber(i, static_cast<uint64_t>(codec::TruncToInt64(values[i]))); break;
        }
    }
    recode_msg(msg, frame);
    return msg;
}
