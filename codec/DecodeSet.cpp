// Setters, change lists and the binary dump of a message.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "codec/CellParse.h"
#include "codec/DateText.h"
#include "codec/Decode.h"
#include "codec/FieldCodec.h"
#include "common/FileIO.h"
#include "common/TextReplace.h"

namespace {

// The range test depends on the signed types being numbered without a gap from DT_INT64 to
// DT_INT8; an enumerator placed between them would count as signed.
bool IsSignedInt(uint16_t type) { return type >= DT_INT64 && type <= DT_INT8; }

// Empty pieces inside the text are kept, and one empty piece at its end is dropped: "a::b" gives
// "a", "", "b", while "1:2:" gives "1", "2". Empty text gives no parts at all.
std::vector<std::string> SplitAt(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(separator, start);
        if (end == std::string::npos)
            end = text.size();
        parts.push_back(text.substr(start, end - start));
        // After the last piece this moves start beyond text.size(), which is what ends the loop.
        start = end + 1;
    }
    if (!parts.empty() && parts.back().empty())
        parts.pop_back();
    return parts;
}

// Annotated values outside differing limits are refused.
bool WithinAnnotatedLimits(const _ParameterDescriptor& d, double value)
{
    return d.upperLimit == d.lowerLimit || (value <= d.upperLimit && value >= d.lowerLimit);
}

}  // namespace

// Appends to the change list of the message's showName, but only if AddMessageName has registered
// that name; otherwise the key is dropped. Repeated sets of one key add repeated entries.
void Decode::record(const _Message* msg, const std::string& key)
{
    if (!msg || !msg->msgdef)
        return;
    // The setters already hold m_lock when they call this, so the mutex has to stay recursive.
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    const auto it = m_changes.find(msg->msgdef->showName);
    if (it != m_changes.end())
        it->second.push_back(key);
}

// Turns a number into the bit pattern its display type is stored as. It does not check the index,
// so the caller must have passed it through parmAt first.
void Decode::storeNumber(_Message* msg, int index, double value)
{
    const _ParameterDescriptor& d = msg->parm(index);
    switch (d.displayType) {
    case DT_DOUBLE: msg->setNumber(index, codec::DoubleBits(value)); break;
    case DT_FLOAT: msg->setNumber(index, codec::FloatBits(static_cast<float>(value))); break;
    // Every byte of the array gets the low byte of the truncated value, so 258 fills the field
    // with 0x02.
    case DT_ARRAY: msg->fillField(index, static_cast<uint8_t>(codec::TruncToInt64(value)), d.byteCount); break;
    // This form is the upper half of the 32-bit float pattern: 1.5 is 0x3FC00000 and is stored as
    // 0x3FC0. The lower 16 mantissa bits are lost.
    case DT_FLOAT16: msg->setNumber(index, codec::FloatBits(static_cast<float>(value)) >> 16); break;
    default: msg->setNumber(index, static_cast<uint64_t>(codec::TruncToInt64(value))); break;
    }
}

// The key is recorded before the lookup and the limit test, so the change list also names sets
// that stored nothing.
void Decode::setValueNumber(_Message* msg, const std::string& key, double value)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    record(msg, key);
    const int index = getIndex(msg, key);
    if (!parmAt(msg, index))
        return;
    const _ParameterDescriptor& d = msg->parm(index);
    // An annotated parameter is stored as a truncated integer whatever its display type, and a
    // value outside its limits leaves the old one in place without a report.
    if (d.annotationCount > 0) {
        if (WithinAnnotatedLimits(d, value))
            msg->setNumber(index, static_cast<uint64_t>(codec::TruncToInt64(value)));
        return;
    }
    storeNumber(msg, index, value);
}

// Returns -1 for a bad index or null text, before anything is recorded; otherwise the result is
// that of setFromText.
int Decode::setValue(_Message* msg, int index, const char* text)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!parmAt(msg, index) || !text)
        return -1;
    record(msg, msg->parm(index).key);
    return setFromText(msg, index, text);
}

// Looks the key up and hands over to the index overload while still holding m_lock, which that
// overload locks a second time.
int Decode::setValue(_Message* msg, const std::string& key, const char* text)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!msg)
        return -1;
    record(msg, key);
    const int index = getIndex(msg, key);
    if (index < 0)
        return -1;
    return setValue(msg, index, text);
}

// Expects a valid index and non-null text, both of which setValue has checked. The text is read by
// display type, except that a parameter with annotations accepts nothing but one of its annotation
// texts.
int Decode::setFromText(_Message* msg, int index, const char* text)
{
    const _ParameterDescriptor& d = msg->parm(index);
    const std::string s(text);
    if (d.annotationCount > 0) {
        for (int a = 0; a < d.annotationCount; ++a) {
            // The comparison is exact, including case and blanks, and the first equal text decides
            // the result even if a later annotation has the same text.
            if (d.annotationTexts[a] != s)
                continue;
            const double value = d.annotationValues[a];
            if (!WithinAnnotatedLimits(d, value))
                return -1;
            msg->setNumber(index, static_cast<uint64_t>(static_cast<int64_t>(d.annotationValues[a])));
            return 0;
        }
        return -1;
    }
    switch (d.displayType) {
    case DT_DOUBLE:
    case DT_FLOAT:
    case DT_FLOAT16:
        storeNumber(msg, index, codec::ParseDoubleCell(s));
        return 0;
    case DT_ARRAY:
        if (d.radix == RADIX_TEXT) {
            // Zeroing first keeps the tail of a longer earlier text from showing behind a shorter
            // new one. Text longer than the field is cut at byteCount.
            msg->fillField(index, 0, d.byteCount);
            msg->writeField(index, reinterpret_cast<const uint8_t*>(s.data()), std::min<std::size_t>(s.size(), d.byteCount));
        } else {
            // The default bytes go in first and the hex tokens then overwrite them from byte 0.
            // With defaults 01 02 03 04, the text "AA BB" leaves AA BB 03 04.
            msg->writeField(index, d.defaultBytes.data(), std::min<std::size_t>(d.byteCount, d.defaultBytes.size()));
            const std::vector<std::string> tokens = SplitAt(s, ' ');
            for (std::size_t k = 0; k < tokens.size() && k < d.byteCount; ++k) {
                const uint8_t byte = static_cast<uint8_t>(codec::ParseDigits(tokens[k], 0, 16));
                msg->writeField(index, &byte, 1, k);
            }
        }
        return 0;
    case DT_TIME: {
        // "%d:%d:%d:%d": hours, minutes, seconds, milliseconds
        const std::vector<std::string> parts = SplitAt(s, ':');
        // Fewer than four parts are refused; parts after the fourth are ignored.
        if (parts.size() < 4)
            return -1;
        int64_t f[4];
        for (int k = 0; k < 4; ++k)
            f[k] = std::clamp<long long>(std::strtoll(parts[k].c_str(), nullptr, 10), INT32_MIN, INT32_MAX);
        // The stored unit is a tenth of a millisecond. "1:2:3:4" becomes 36000000 + 1200000 +
        // 30000 + 40 = 37230040, and displayText divides by 10 to get the milliseconds back.
        const int64_t count = f[0] * 36000000 + f[1] * 600000 + f[2] * 10000 + f[3] * 10;
        msg->setNumber(index, static_cast<uint64_t>(count));
        return 0;
    }
    case DT_DATE: {
        std::string t = s;
        // With blanks turned into colons, the date half and the time half come apart in a single
        // split, and a value is stored only when that yields exactly seven fields.
        ReplaceAll(t, " ", ":");
        const std::vector<std::string> parts = SplitAt(t, ':');
        if (parts.size() != 7)
            return 0;
        int f[7];
        for (int k = 0; k < 7; ++k)
            f[k] = std::atoi(parts[k].c_str());
        msg->setNumber(index, codec::DoubleBits(codec::DateFromFields(f[0], f[1], f[2], f[3], f[4], f[5], f[6])));
        return 0;
    }
    default:
        // Signed types take a sign, so their "%d" text reads back.
        if (IsSignedInt(d.displayType))
            msg->setNumber(index, static_cast<uint64_t>(codec::ParseSignedCell(s)));
        else
            msg->setNumber(index, codec::ParseDigits(s, s.find_first_not_of(" \t") == std::string::npos
                                                          ? s.size() : s.find_first_not_of(" \t"),
                                                      codec::CellBase(s)));
        return 0;
    }
}

// Integer types keep all 64 bits here. Through setValueNumber the value would pass through a
// double, and 9007199254740993 would arrive as 9007199254740992.
void Decode::setValueUint64(_Message* msg, const std::string& key, uint64_t value)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    record(msg, key);
    const int index = getIndex(msg, key);
    if (!parmAt(msg, index))
        return;
    const _ParameterDescriptor& d = msg->parm(index);
    // The double is used for the limit test alone; the value stored below is still the exact
    // integer.
    if (d.annotationCount > 0 && !WithinAnnotatedLimits(d, static_cast<double>(value)))
        return;
    switch (d.displayType) {
    case DT_DOUBLE: msg->setNumber(index, codec::DoubleBits(static_cast<double>(value))); break;
    case DT_FLOAT: msg->setNumber(index, codec::FloatBits(static_cast<float>(value))); break;
    case DT_FLOAT16: msg->setNumber(index, codec::FloatBits(static_cast<float>(value)) >> 16); break;
    case DT_ARRAY: msg->fillField(index, static_cast<uint8_t>(value), d.byteCount); break;
    default: msg->setNumber(index, value); break;
    }
}

// Takes raw digits in the bases that getParmentNumberString writes, not display text: annotation
// texts are not looked up, limits are not applied and no change is recorded.
int Decode::setValueByNumberString(_Message* msg, int index, const char* text)
{
    if (!parmAt(msg, index) || !text)
        return -1;
    const _ParameterDescriptor& d = msg->parm(index);
    const std::string s(text);
    if (d.displayType == DT_DOUBLE || d.displayType == DT_FLOAT || d.displayType == DT_FLOAT16) {
        storeNumber(msg, index, codec::ParseDoubleCell(s));
    } else if (d.displayType == DT_ARRAY) {
        const std::vector<std::string> tokens = SplitAt(s, ' ');
        // Only bytes that have a token are overwritten. The rest of the array keeps its present
        // content, unlike in setFromText, which restores the defaults first.
        for (std::size_t k = 0; k < tokens.size() && k < d.byteCount; ++k) {
            const uint8_t byte = static_cast<uint8_t>(codec::ParseDigits(tokens[k], 0, 16));
            msg->writeField(index, &byte, 1, k);
        }
    } else if (IsSignedInt(d.displayType)) {
        msg->setNumber(index, static_cast<uint64_t>(std::strtoll(text, nullptr, 10)));
    } else {
        // This choice of base must match the one in getParmentNumberString, or text written there
        // would be read in the wrong base.
        const int base = (d.radix == 2 || d.bitCount < 8) ? 2 : 16;
        uint64_t value = codec::ParseDigits(s, 0, base);
        if (d.byteCount <= 4)
            value = static_cast<uint32_t>(value);
        const int n = d.byteCount;
        // The digits are in frame order, so a little-endian whole-byte field has to be turned
        // round. For a 2-byte field "1234" parses as 0x1234 and is stored as 0x3412.
        if (d.byteOrder == BO_LITTLE_ENDIAN && d.bitCount == 8 * n && (n == 2 || n == 4 || n == 8)) {
            uint64_t swapped = 0;
            for (int k = 0; k < n; ++k)
                swapped |= ((value >> (8 * k)) & 0xFF) << (8 * (n - 1 - k));
            value = swapped;
        }
        msg->setNumber(index, value);
    }
    return 0;
}

// Starts change tracking for a message name. Registering a name again keeps the list it already
// has.
void Decode::AddMessageName(const std::string& showName)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_changes.try_emplace(showName);
}

// Reading the list also empties it: the swap leaves an empty vector behind, and the name stays
// registered for later changes. Getparmnamesize gives the count without taking anything.
std::vector<std::string> Decode::Getparmnames(const std::string& showName)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    std::vector<std::string> names;
    const auto it = m_changes.find(showName);
    if (it != m_changes.end())
        names.swap(it->second);
    return names;
}

// An unregistered name and a registered one without changes both give 0.
int Decode::Getparmnamesize(const std::string& showName)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    const auto it = m_changes.find(showName);
    return it == m_changes.end() ? 0 : static_cast<int>(it->second.size());
}

// Writes the whole raw buffer of kRawBufferSize bytes, so the size of the dump does not depend on
// the message definition.
int Decode::SaveBin(const _Message* msg, const std::string& path) const
{
    if (!msg)
        return -1;
    WriteBinaryFile(path, msg->rawbuf, static_cast<int32_t>(kRawBufferSize));
    return 0;
}
