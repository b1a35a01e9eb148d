/*
 * Turns cell text into numbers. ParseSignedCell strips blanks and the sign, lets CellBase choose
 * the base from the whole text, has ParseDigits build the magnitude, then clamps it to the signed
 * range. ParseDoubleCell stands apart and uses strtod.
 */
#include "codec/CellParse.h"

#include <cstdlib>
#include <limits>

namespace codec {

namespace {

int DigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // Larger than each base CellBase returns, so the digit loop stops here.
    return 99;
}

std::size_t SkipBlanks(const std::string& text, std::size_t i)
{
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    return i;
}

}  // namespace

int CellBase(const std::string& text)
{
    // 'h' goes first because b is also a hex digit: "1bh" must be 16 (value 27), not 2.
    if (text.find('h') != std::string::npos)
        return 16;
    if (text.find('b') != std::string::npos)
        return 2;
    if (text.find('o') != std::string::npos)
        return 8;
    return 10;
}

uint64_t ParseDigits(const std::string& text, std::size_t from, int base)
{
    uint64_t value = 0;
    const uint64_t max = std::numeric_limits<uint64_t>::max();
    for (std::size_t i = from; i < text.size(); ++i) {
        const int d = DigitValue(text[i]);
        if (d >= base)
            break;
        // Tested before multiplying, since the product could wrap. In base 10, 1844674407370955161
        // still accepts a 5, while a 6 saturates.
        if (value > (max - static_cast<uint64_t>(d)) / static_cast<uint64_t>(base))
            return max;
        value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
    }
    return value;
}

int64_t ParseSignedCell(const std::string& text)
{
    std::size_t i = SkipBlanks(text, 0);
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    const uint64_t magnitude = ParseDigits(text, i, CellBase(text));
    const uint64_t limit = negative ? uint64_t{1} << 63 : std::numeric_limits<uint64_t>::max();
    const uint64_t m = magnitude > limit ? limit : magnitude;
    // The magnitude 2^63 does not fit int64_t, so the minimum is returned directly instead of by
    // negation.
    if (negative)
        return m == (uint64_t{1} << 63) ? std::numeric_limits<int64_t>::min() : -static_cast<int64_t>(m);
    // Large unsigned cells (e.g. FFFFFFFFFFFFFFFFh) keep their bits.
    return static_cast<int64_t>(m);
}

double ParseDoubleCell(const std::string& text)
{
    if (text.empty())
        return 0.0;
    return std::strtod(text.c_str(), nullptr);
}

}  // namespace codec
