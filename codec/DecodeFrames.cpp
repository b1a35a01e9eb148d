// Decoding received frames into message instances.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "codec/Decode.h"
#include "codec/FieldCodec.h"

namespace {

// Unpacks a received frame into the slots of a message instance. The decode calls funnel into
// decode_msgbylen, which bounds the readable bytes and runs decodeParm for each requested
// parameter; the by-name calls create the instance first. decodeParm stores the field's bytes and,
// for numeric fields, a number converted by coding, scale and display type. The byte-order helpers
// at the end work in place and are not called by the decoding path here.
constexpr double kNoScale = 1e-12;

void ReportScaleOnInteger(const std::string& key)
{
    const std::string rule(63, '-');
    std::printf("%s\n解码表中参数%s的显示类型填写不正确！因为此参数有当量且当量不为1,其显示类型应填写DOUBLE或FLOAT!\n%s\n",
                rule.c_str(), key.c_str(), rule.c_str());
}

}  // namespace

void Decode::decodeParm(_Message* msg, int index, const uint8_t* frame, std::size_t limit)
{
    const _ParameterDescriptor& d = msg->parm(index);
    // A field that the frame does not hold whole keeps its previous value.
    if (!codec::FieldFits(d, limit))
        return;
    // Start bytes count from 1, so startByte 5 means frame + 4; a startByte of 0 is taken as the
    // beginning of the frame.
    const uint8_t* field = frame + (d.startByte ? d.startByte - 1 : 0);
    // Non-numeric fields get their bytes stored, and their number slot keeps its old value.
    if (!d.isNumericField()) {
        msg->writeField(index, field, d.byteCount);
        return;
    }
    const uint64_t raw = codec::ExtractField(d, frame);
    msg->writeField(index, field, d.byteCount);
    const bool scaled = std::fabs(d.scale) >= kNoScale;
    uint64_t number = raw;

    switch (d.coding) {
    case CODING_TWOS_COMPLEMENT:
    case CODING_SIGN_MAGNITUDE: {
        int64_t value;
        if (d.coding == CODING_TWOS_COMPLEMENT) {
            // With bitCount 8, raw 0xFE becomes -2.
            value = codec::SignExtend(raw, d.bitCount);
        } else {
            // The field holds the magnitude and the sign sits in its own bit: raw 5 with that bit
            // set becomes -5. A signByte of -1 means there is no such bit.
            value = static_cast<int64_t>(raw);
            if (d.signByte != -1 && (frame[d.signByte - 1] & (1u << d.signBit)))
                value = static_cast<int64_t>(0 - raw);
        }
        number = static_cast<uint64_t>(value);
        // A value of -5 at scale 0.1 is stored as the pattern of -0.5. Float displays multiply in
        // double and narrow afterwards to lose less precision, and other displays keep the
        // unscaled integer.
        if (d.displayType == DT_DOUBLE)
            number = codec::DoubleBits(scaled ? static_cast<double>(value) * d.scale : static_cast<double>(value));
        else if (d.displayType == DT_FLOAT)
            number = codec::FloatBits(scaled ? static_cast<float>(static_cast<double>(value) * d.scale)
                                             : static_cast<float>(value));
        else if (scaled && d.coding == CODING_SIGN_MAGNITUDE)
            ReportScaleOnInteger(d.key);
        break;
    }
    case CODING_FLOAT:
        // Multiplying here is the inverse of the division in encodeParm, and the same byteCount
        // test picks float or double. Without a scale the received pattern goes into the slot
        // unchanged.
        if (scaled) {
            if (d.byteCount <= 4)
                number = codec::FloatBits(codec::BitsFloat(raw) * static_cast<float>(d.scale));
            else
                number = codec::DoubleBits(codec::BitsDouble(raw) * d.scale);
        }
        break;
    default:
        break;
    }
    msg->setNumber(index, number);
}

// Decodes the first n parameters, last one first; a negative n or one above the count means all of
// them. A missing definition or frame returns 0 with nothing decoded.
int Decode::decode_msgbylen(_Message* msg, const uint8_t* frame, int n, std::size_t frameLength)
{
    if (!msg || !msg->msgdef || !frame)
        return msg ? 0 : -1;
    const int count = msg->parmCount();
    if (n < 0 || n > count)
        n = count;
    // Bytes beyond rawSize are ignored, and a short frame lowers the limit so that decodeParm
    // skips the fields it cuts off.
    const std::size_t limit = std::min<std::size_t>(frameLength, msg->msgdef->rawSize);
    for (int i = n - 1; i >= 0; --i)
        decodeParm(msg, i, frame, limit);
    return 0;
}

int Decode::decode_msg(_Message* msg, const uint8_t* frame, std::size_t frameLength)
{
    if (!msg)
        return -1;
    return decode_msgbylen(msg, frame, getParmCount(msg), frameLength);
}

int Decode::msg_decode_handle(_Message* msg, const uint8_t* frame, std::size_t frameLength)
{
    if (!msg || !msg->msgdef)
        return -1;
    return decode_msg(msg, frame, frameLength);
}

// An unknown name gives null. With a null frame the instance is still returned, holding its
// defaults.
_Message* Decode::decode_msg_by_name_private(const std::string& name, const uint8_t* frame, std::size_t frameLength)
{
    _Message* msg = create_msg_by_Name(name);
    if (msg)
        decode_msg(msg, frame, frameLength);
    return msg;
}

_Message* Decode::decode_msg_by_name(const std::string& name, const uint8_t* frame, double* values,
                                     std::size_t frameLength)
{
    _Message* msg = decode_msg_by_name_private(name, frame, frameLength);
    if (!msg || !values)
        return msg;
    for (int i = 0; i < msg->parmCount(); ++i) {
        const uint64_t bits = msg->number(i);
        switch (msg->parm(i).displayType) {
        // Doubles are handed out at float precision: 0.1 arrives as about 0.1000000015, while the
        // slot keeps the full value.
        case DT_DOUBLE: values[i] = static_cast<float>(codec::BitsDouble(bits)); break;
        case DT_FLOAT: values[i] = codec::BitsFloat(bits); break;
        default: values[i] = static_cast<double>(static_cast<int64_t>(bits)); break;
        }
    }
    return msg;
}

void Decode::reverse_BitOrder(BIT64_UNION* word, int lowBit, int highBit)
{
    if (word)
        word->value = codec::ReverseBits(word->value, lowBit, highBit);
}

void Decode::Int64Chang(uint8_t* bytes8)
{
    if (bytes8)
        std::reverse(bytes8, bytes8 + 8);
}

int Decode::reverse_ele(const _Message* msg, uint8_t* frame, std::size_t frameLength)
{
    if (!msg || !msg->msgdef || !frame)
        return 1;
    const std::size_t limit = std::min<std::size_t>(frameLength, msg->msgdef->rawSize);
    // The swap touches eight bytes even for a 5-byte field, so the bound is tested with 8 and not
    // with byteCount: startByte 9 needs a limit of at least 16.
    for (const auto& d : msg->msgdef->parms)
        if (d.byteCount >= 5 && d.byteCount <= 8 && d.startByte >= 1 && d.startByte - 1u + 8u <= limit)
            Int64Chang(frame + d.startByte - 1);
    return 1;
}
