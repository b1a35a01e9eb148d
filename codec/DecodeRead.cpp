// Parameter lookup by key and value reads as numbers.
#include <cmath>
#include <cstring>

#include "codec/Decode.h"
#include "codec/FieldCodec.h"

namespace {

// Finds parameters by key and reads their slots as doubles or 64-bit integers, and also answers
// questions about annotations, defaults and limits. Reads by key pass through getIndex, which in
// the settings message may first read the resolution parameter and then switch to a key with a
// leading "1". The slot holds bare bits, so each read interprets them by display type.
// numberAsDouble can write to the instance although it is const: it replaces a non-finite double
// with 0.
const char* const kSettingsMessage = "EEPROM设置";
const char* const kResolutionKey = "m_x_print_Resolution";

// Keys of the settings message that have a second set, prefixed "1", at print resolution 2.
bool TakesSecondSet(const std::string& key)
{
    // This key contains one of the texts below, so it has to be turned away before the search.
    if (key == "m_hor_calibration_number")
        return false;
    static const char* const kTexts[] = {"adjusted_two_way", "m_grille_spacel", "m_grille_spacer",
                                         "m_hor_calibration_", "m_twoway_fine_"};
    // A key that already carries the "1" is not prefixed again: m_grille_spacel0 qualifies,
    // 1m_grille_spacel0 does not.
    for (const char* text : kTexts)
        if (key.find(text) != std::string::npos && key.find(std::string("1") + text) == std::string::npos)
            return true;
    return false;
}

// getIndex looks up the resolution key through itself, and this exemption ends that recursion at
// the first step. The match is on whole keys, so adjusted_two_way5 is not exempt.
bool IsExempt(const std::string& key)
{
    return key == kResolutionKey || key == "adjusted_two_way0" || key == "adjusted_two_way1" ||
           key == "adjusted_two_way2" || key == "adjusted_two_way3" || key == "adjusted_two_way4";
}

int FindKey(const _Message* msg, const std::string& key)
{
    const auto it = msg->msgdef->keyIndex.find(key);
    return it == msg->msgdef->keyIndex.end() ? -1 : it->second;
}

// Puts the stored upper half of a float back in place: 0x3F80 becomes 0x3F800000, which is 1.0.
double Float16Value(uint64_t bits) { return codec::BitsFloat((bits & 0xFFFF) << 16); }

double TimeMilliseconds(uint64_t bits)
{
    // Uses the low 32 bits as unsigned and drops the fraction: 12345 gives 1234.
    return std::trunc(static_cast<double>(static_cast<uint32_t>(bits)) * 0.1);
}

}  // namespace

int Decode::getIndex(_Message* msg, const std::string& key) const
{
    if (!msg || !msg->msgdef)
        return -1;
    // At resolution 2, m_grille_spacel0 is looked up as 1m_grille_spacel0. If that key does not
    // exist the result is -1, with no return to the plain key.
    if (msg->msgdef->name == kSettingsMessage && !IsExempt(key) && TakesSecondSet(key) &&
        getParmentValue(msg, std::string(kResolutionKey)) == 2)
        return FindKey(msg, "1" + key);
    return FindKey(msg, key);
}

double Decode::numberAsDouble(_Message* msg, int index, bool byKey) const
{
    const uint64_t bits = msg->number(index);
    switch (msg->parm(index).displayType) {
    case DT_DOUBLE: {
        const double v = codec::BitsDouble(bits);
        if (std::isfinite(v))
            return v;
        // The exchange succeeds only while the slot still holds the bits read above, so a newer
        // value from another thread is not overwritten.
        uint64_t expected = bits;
        msg->values[index].number.compare_exchange_strong(expected, codec::DoubleBits(0.0), std::memory_order_relaxed);
        return 0.0;
    }
    case DT_FLOAT:
        // Blank EEPROM cells read as 0 through the key.
        if (byKey && bits == 0xFFFFFFFFu)
            return 0.0;
        return codec::BitsFloat(bits);
    // The narrowing casts take the low bits and restore the sign: as DT_INT8, 0xFF reads as -1.
    case DT_INT32: return static_cast<int32_t>(bits);
    case DT_INT16: return static_cast<int16_t>(bits);
    case DT_INT8: return static_cast<int8_t>(bits);
    case DT_ARRAY: return 0.0;
    case DT_FLOAT16: return Float16Value(bits);
    default: return static_cast<double>(static_cast<int64_t>(bits));
    }
}

// A bad index also gives 0.0, so callers cannot tell it from a stored zero.
double Decode::getParmentValue(_Message* msg, int index) const
{
    return parmAt(msg, index) ? numberAsDouble(msg, index, false) : 0.0;
}

double Decode::getParmentValue(_Message* msg, const std::string& key) const
{
    const int index = getIndex(msg, key);
    return parmAt(msg, index) ? numberAsDouble(msg, index, true) : 0.0;
}

double Decode::getParmentResult(_Message* msg, const std::string& key) const
{
    const int index = getIndex(msg, key);
    if (!parmAt(msg, index))
        return 0.0;
    const uint64_t bits = msg->number(index);
    switch (msg->parm(index).displayType) {
    case DT_TIME: return TimeMilliseconds(bits);
    case DT_DATE: return codec::BitsDouble(bits);
    // Passing false skips the blank-cell rule, so a float slot of 0xFFFFFFFF comes back as NaN
    // here and as 0 from getParmentValue by key.
    default: return numberAsDouble(msg, index, false);
    }
}

uint64_t Decode::getParmentResult64(_Message* msg, const std::string& key) const
{
    const int index = getIndex(msg, key);
    if (!parmAt(msg, index))
        return 0;
    const uint64_t bits = msg->number(index);
    switch (msg->parm(index).displayType) {
    // Going through numberAsDouble turns NaN and infinity into 0 before the conversion.
    case DT_DOUBLE: return codec::TruncToUint64(numberAsDouble(msg, index, false));
    case DT_FLOAT: return codec::TruncToUint64(codec::BitsFloat(bits));
    case DT_FLOAT16: return codec::TruncToUint64(Float16Value(bits));
    case DT_DATE: return codec::TruncToUint64(codec::BitsDouble(bits));
    // Widening through int64_t keeps the sign bits: a DT_INT16 slot of 0xFFFE returns
    // 0xFFFFFFFFFFFFFFFE.
    case DT_INT32: return static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(bits)));
    case DT_INT16: return static_cast<uint64_t>(static_cast<int64_t>(static_cast<int16_t>(bits)));
    case DT_INT8: return static_cast<uint64_t>(static_cast<int64_t>(static_cast<int8_t>(bits)));
    case DT_ARRAY: return 0;
    case DT_TIME: return static_cast<uint64_t>(TimeMilliseconds(bits));
    default: return bits;
    }
}

int Decode::getAnnotation_index(_Message* msg, int index) const
{
    if (!msg)
        return 0;
    const _ParameterDescriptor* d = parmAt(msg, index);
    if (!d)
        return -1;
    const int64_t number = static_cast<int64_t>(msg->number(index));
    // The first match wins, and the comparison uses the raw signed slot, so for float displays it
    // sees the bit pattern and not the value.
    for (int a = 0; a < d->annotationCount; ++a)
        if (d->annotationValues[a] == number)
            return a;
    return d->otherAnnotation >= 0 ? d->otherAnnotation : -1;
}

// Returns 1 for equal, 0 for different and -1 for no such parameter. The whole-message overload
// stops on 0 alone, so a -1 does not count as a difference.
int Decode::isDefault(_Message* msg, int index) const
{
    const _ParameterDescriptor* d = parmAt(msg, index);
    if (!d)
        return -1;
    const uint64_t bits = msg->number(index);
    switch (d->displayType) {
    case DT_DOUBLE: return codec::BitsDouble(bits) == d->defaultValue ? 1 : 0;
    case DT_FLOAT: return codec::BitsFloat(bits) == static_cast<float>(d->defaultValue) ? 1 : 0;
    case DT_ARRAY: {
        std::vector<uint8_t> field(d->byteCount);
        msg->readField(index, field.data(), field.size());
        return std::memcmp(field.data(), d->defaultBytes.data(), field.size()) == 0 ? 1 : 0;
    }
    case DT_FLOAT16:
        // Compares stored 16-bit patterns, formed just as setDefault forms them.
        return bits == (codec::FloatBits(static_cast<float>(d->defaultValue)) >> 16) ? 1 : 0;
    default:
        return static_cast<int64_t>(bits) == codec::TruncToInt64(d->defaultValue) ? 1 : 0;
    }
}

int Decode::isDefault(_Message* msg) const
{
    if (!msg || !msg->msgdef)
        return 1;
    for (int i = 0; i < msg->parmCount(); ++i)
        if (isDefault(msg, i) == 0)
            return 0;
    return 1;
}

int Decode::isDefault(_Message* msg, const std::string& key) const
{
    return isDefault(msg, getIndex(msg, key));
}

int Decode::IsInLimit(_Message* msg, int index) const
{
    const _ParameterDescriptor* d = parmAt(msg, index);
    if (!d)
        return 0;
    // Two zero limits mean that no limit is set, and byte arrays have no number to test.
    if (d->displayType == DT_ARRAY || (d->lowerLimit == 0 && d->upperLimit == 0))
        return 1;
    const double v = numberAsDouble(msg, index, false);
    // Both ends belong to the range: with limits 0 and 10, 10 passes. A float NaN fails both
    // comparisons and gives 0.
    return v >= d->lowerLimit && v <= d->upperLimit ? 1 : 0;
}
