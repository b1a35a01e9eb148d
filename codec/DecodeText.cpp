// Text forms of parameter values.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "codec/Decode.h"
#include "codec/DateText.h"
#include "codec/FieldCodec.h"
#include "common/NumberText.h"

namespace {

bool IsSignedInt(uint16_t type) { return type >= DT_INT64 && type <= DT_INT8; }

bool IsFloatType(uint16_t type) { return type == DT_DOUBLE || type == DT_FLOAT || type == DT_FLOAT16; }

// The format must take exactly one long long. The longest decimal form has 20 characters, so 32
// bytes are enough.
std::string Format(const char* format, long long value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// Each byte becomes two digits and a blank, the last one too: 0A FF gives "0A FF " with a trailing
// blank. The buffer holds those three characters and the terminator.
std::string HexBytes(const std::vector<uint8_t>& bytes)
{
    std::string text;
    char buffer[4];
    for (uint8_t b : bytes) {
        std::snprintf(buffer, sizeof buffer, "%02X ", b);
        text += buffer;
    }
    return text;
}

std::vector<uint8_t> FieldBytes(const _Message* msg, int index)
{
    std::vector<uint8_t> bytes(msg->parm(index).byteCount);
    msg->readField(index, bytes.data(), bytes.size());
    return bytes;
}

// If there is no zero byte, the whole field is the text.
std::string TextUpToTerminator(const std::vector<uint8_t>& bytes)
{
    const auto end = std::find(bytes.begin(), bytes.end(), uint8_t{0});
    return std::string(bytes.begin(), end);
}

std::string RadixText(uint32_t value, int radix, bool suffix)
{
    char buffer[40] = {};
    IntToRadixText(buffer, static_cast<int>(value), radix, suffix);
    return buffer;
}

// Text already as wide as asked, or wider, comes back unchanged; nothing is cut.
std::string PadLeft(std::string text, std::size_t width)
{
    if (text.size() < width)
        text.insert(0, width - text.size(), '0');
    return text;
}

// A little-endian whole-byte field of 2, 4 or 8 bytes shows its bytes in frame order.
uint64_t FrameOrder(const _ParameterDescriptor& d, uint64_t value)
{
    const int n = d.byteCount;
    if (d.byteOrder != BO_LITTLE_ENDIAN || d.bitCount != 8 * n || (n != 2 && n != 4 && n != 8))
        return value;
    uint64_t out = 0;
    // For n = 2, 0x1234 becomes 0x3412. The swap is its own inverse, and setValueByNumberString
    // applies the same one when reading the text.
    for (int k = 0; k < n; ++k)
        out |= ((value >> (8 * k)) & 0xFF) << (8 * (n - 1 - k));
    return out;
}

}  // namespace

std::string Decode::GetFloatString(double value, int* length, int)
{
    char buffer[64];
    const int printed = std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(static_cast<float>(value)));
    TrimTrailingZeros(buffer, static_cast<int>(std::strlen(buffer)));
    if (length)
        *length = printed;
    return buffer;
}

// Picks the form in a fixed order: floating types, signed decimals, arrays, times and dates, then
// annotation texts, and last the plain number in its radix. Callers check the index beforehand.
std::string Decode::displayText(_Message* msg, int index) const
{
    const _ParameterDescriptor& d = msg->parm(index);
    const uint64_t bits = msg->number(index);
    if (IsFloatType(d.displayType))
        return GetFloatString(numberAsDouble(msg, index, false));
    // The low 32 bits are read as a signed number, so 0xFFFFFFFB shows as -5. Signed types with
    // another radix go on to the annotations and the radix text below.
    if (IsSignedInt(d.displayType) && d.radix == 10)
        return Format("%lld", static_cast<int32_t>(bits));
    switch (d.displayType) {
    case DT_ARRAY: {
        const std::vector<uint8_t> bytes = FieldBytes(msg, index);
        if (d.radix == RADIX_TEXT)
            return TextUpToTerminator(bytes);
        // A binary array is shown only if startByte + byteCount stays below 240: start 200 with 39
        // bytes is printed, with 40 bytes the text is empty.
        return d.startByte + d.byteCount < 240 ? HexBytes(bytes) : std::string();
    }
    case DT_TIME: {
        // The stored count is in tenths of a millisecond. 37230040 becomes 3723004 ms and prints
        // as "1:2:3:4", without zero padding, in the form setFromText accepts.
        const uint64_t ms = bits / 10;
        char buffer[96];
        std::snprintf(buffer, sizeof buffer, "%llu:%llu:%llu:%llu", static_cast<unsigned long long>(ms / 1000 / 3600),
                      static_cast<unsigned long long>(ms / 1000 % 3600 / 60),
                      static_cast<unsigned long long>(ms / 1000 % 60), static_cast<unsigned long long>(ms % 1000));
        return buffer;
    }
    case DT_DATE:
        return codec::DateToText(codec::BitsDouble(bits));
    default:
        break;
    }
    if (d.annotationCount > 0) {
        // The first annotation with an equal value is used. A value that no annotation covers
        // gives empty text, not its digits.
        for (int a = 0; a < d.annotationCount; ++a)
            if (d.annotationValues[a] == static_cast<int64_t>(bits))
                return d.annotationTexts[a];
        return {};
    }
    // Radix codes for text or scientific form have no meaning for these integers, so they print as
    // decimal.
    const int radix = (d.radix == 2 || d.radix == 8 || d.radix == 16) ? d.radix : 10;
    return RadixText(static_cast<uint32_t>(bits), radix, true);
}

// Adds the index check and the length to displayText. A bad index gives empty text and leaves
// *length as it was.
std::string Decode::getParmentResult(_Message* msg, int index, int* length) const
{
    if (!parmAt(msg, index))
        return {};
    std::string text = displayText(msg, index);
    if (length)
        *length = static_cast<int>(text.size());
    return text;
}

// Gives text for floats, decimal signed integers and arrays; other types, such as times, dates and
// unsigned integers, give empty text with length 0. Arrays are printed wherever they lie in the
// frame, without displayText's limit of 240.
std::string Decode::getParmentResultDataString(_Message* msg, int index, int* length) const
{
    if (!parmAt(msg, index))
        return {};
    const _ParameterDescriptor& d = msg->parm(index);
    std::string text;
    if (IsFloatType(d.displayType)) {
        text = GetFloatString(numberAsDouble(msg, index, false));
    } else if (IsSignedInt(d.displayType)) {
        if (d.radix == 10)
            text = Format("%lld", static_cast<int32_t>(msg->number(index)));
    } else if (d.displayType == DT_ARRAY) {
        const std::vector<uint8_t> bytes = FieldBytes(msg, index);
        text = d.radix == RADIX_TEXT ? TextUpToTerminator(bytes) : HexBytes(bytes);
    }
    if (length)
        *length = static_cast<int>(text.size());
    return text;
}

// Writes the bare value without annotation texts or radix suffix, in digits that
// setValueByNumberString can parse.
std::string Decode::getParmentNumberString(_Message* msg, int index, int* length) const
{
    if (!parmAt(msg, index))
        return {};
    const _ParameterDescriptor& d = msg->parm(index);
    const uint64_t bits = msg->number(index);
    std::string text;
    if (IsFloatType(d.displayType)) {
        text = GetFloatString(numberAsDouble(msg, index, false));
    } else if (d.displayType == DT_ARRAY) {
        std::vector<uint8_t> bytes = FieldBytes(msg, index);
        // An array whose bytes are all equal is shortened to one of them: FF FF FF gives "FF ".
        // The empty test protects the access to bytes[0].
        if (!bytes.empty() && std::all_of(bytes.begin(), bytes.end(), [&](uint8_t b) { return b == bytes[0]; }))
            bytes.resize(1);
        text = HexBytes(bytes);
    } else if (IsSignedInt(d.displayType)) {
        text = Format("%lld", static_cast<int32_t>(bits));
    } else if (d.radix == 2 || d.bitCount < 8) {
        // Binary text is padded to the bit count, so 5 in a 6-bit field reads "000101".
        text = PadLeft(RadixText(static_cast<uint32_t>(bits), 2, false), d.bitCount);
    } else {
        const uint64_t value = FrameOrder(d, bits);
        char buffer[32];
        // Fields of more than 4 bytes keep all their digits.
        if (d.byteCount > 4)
            std::snprintf(buffer, sizeof buffer, "%llX", static_cast<unsigned long long>(value));
        else
            std::snprintf(buffer, sizeof buffer, "%X", static_cast<uint32_t>(value));
        // Two digits per byte keep leading zeros: 0x1F in a 4-byte big-endian field gives
        // "0000001F", and 0x1234 in a 2-byte little-endian one gives "3412".
        text = PadLeft(buffer, 2u * d.byteCount);
    }
    if (length)
        *length = static_cast<int>(text.size());
    return text;
}

std::string Decode::get_result_string(_Message* msg) const
{
    std::string text;
    // The null test is part of the loop condition, so a null message gives empty text.
    for (int i = 0; msg && i < msg->parmCount(); ++i)
        text += msg->parm(i).showName + ":" + displayText(msg, i) + "\n";
    return text;
}
