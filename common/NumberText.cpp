/*
 * Turns numbers into text and tidies such text. The double formatters print into a fixed stack
 * buffer with snprintf and hand the result on as a string or to the debug output, while
 * TrimTrailingZeros and IntToRadixText work in the caller's buffer. The functions share no state
 * and need no order of calls.
 */
#include "common/NumberText.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "common/TextConvert.h"
#include "platform/os/DebugOutput.h"

WString FormatDoubleW(double value, const char* format) {
    char buf[100];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    const int n = std::snprintf(buf, sizeof buf, format, value);
#pragma GCC diagnostic pop
    if (n < 0) return WString();
    // A text longer than the buffer arrives here cut to 99 characters, since snprintf reports the
    // full length in n but still ends the buffer with a zero byte.
    return AnsiToWide(buf);
}

std::string DoubleToString(double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", value);
    return buf;
}

void TrimTrailingZeros(char* buffer, int length) {
    if (buffer == nullptr || length <= 0) return;
    // The search stops at length even when no zero byte comes before it.
    const size_t len = strnlen(buffer, size_t(length));
    char* point = static_cast<char*>(std::memchr(buffer, '.', len));
    if (point == nullptr) return;
    char* exponent = nullptr;
    // The exponent must survive the trim: in "1.500e+10" the mantissa shrinks to "1.5", then
    // "e+10" is moved up behind it, giving "1.5e+10".
    for (char* p = point; p < buffer + len; ++p)
        if (*p == 'e' || *p == 'E') {
            exponent = p;
            break;
        }
    char* end = exponent ? exponent : buffer + len;  // one past the mantissa
    while (end > point + 2 && end[-1] == '0') --end;
    if (end == point + 1) end = point;  // "3." -> "3"
    const size_t tail = exponent ? size_t(buffer + len - exponent) : 0;
    if (exponent) std::memmove(end, exponent, tail);
    end[tail] = '\0';
}

void IntToRadixText(char* buffer, int value, int base, bool suffix) {
    if (buffer == nullptr) return;
    if (base < 2 || base > 16) base = 10;
    static const char kDigits[] = "0123456789ABCDEF";
    char tmp[33];
    int n = 0;
    // Through the unsigned type -1 becomes 4294967295, so base 16 gives "FFFFFFFF" and no minus
    // sign is ever written.
    uint32_t v = static_cast<uint32_t>(value);
    // Digits come out lowest first and are reversed below; the loop runs at least once so that 0
    // yields "0". Example: 255 in base 16 stores F, F and with the suffix ends as "FFh".
    do {
        tmp[n++] = kDigits[v % uint32_t(base)];
        v /= uint32_t(base);
    } while (v != 0);
    int pos = 0;
    while (n > 0) buffer[pos++] = tmp[--n];
    if (suffix) {
        if (base == 2) buffer[pos++] = 'b';
        if (base == 8) buffer[pos++] = 'o';
        if (base == 16) buffer[pos++] = 'h';
    }
    buffer[pos] = '\0';
}

void ZeroIfNotFinite(double& value) {
    if (!std::isfinite(value)) value = 0;
}

void DebugPrintDouble(double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g \n", value);
    platform::DebugOutput(buf);
}
