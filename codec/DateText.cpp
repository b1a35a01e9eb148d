/*
 * Converts between an offset in seconds and calendar fields. Both directions go through SYSTEMTIME
 * and BaseSeconds, so they must keep sharing that base to stay inverse.
 */
#include "codec/DateText.h"

#include <cmath>
#include <cstdio>

#include "common/SystemTime.h"

namespace codec {

namespace {

int64_t BaseSeconds()
{
    SYSTEMTIME base{};
    base.wYear = 2012;
    base.wMonth = 8;
    base.wDay = 1;
    return SystemTimeToTime(base);
}

}  // namespace

std::string DateToText(double secondsSinceBase)
{
    // NaN, infinities and huge values show the base date; casting them to an integer could be
    // undefined.
    if (!std::isfinite(secondsSinceBase) || std::fabs(secondsSinceBase) > 1e12)
        secondsSinceBase = 0;
    // Floor keeps the fraction non-negative before the base too: -0.25 becomes second -1 plus 750
    // ms.
    const double whole = std::floor(secondsSinceBase);
    // Nearest millisecond: a stored .999 is a binary fraction just below or above it.
    int ms = static_cast<int>(std::lround((secondsSinceBase - whole) * 1000.0));
    int64_t seconds = static_cast<int64_t>(whole);
    // Rounding can reach a full second: 5.9996 gives 1000 ms, carried to second 6 and 0 ms.
    if (ms >= 1000) {
        ms -= 1000;
        ++seconds;
    }
    const SYSTEMTIME t = TimeToSystemTime(BaseSeconds() + seconds);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d:%02d:%02d %02d:%02d:%02d:%03d", t.wYear, t.wMonth, t.wDay, t.wHour,
                  t.wMinute, t.wSecond, ms);
    return buffer;
}

double DateFromFields(int year, int month, int day, int hour, int minute, int second, int ms)
{
    SYSTEMTIME t{};
    t.wYear = static_cast<uint16_t>(year);
    t.wMonth = static_cast<uint16_t>(month);
    t.wDay = static_cast<uint16_t>(day);
    t.wHour = static_cast<uint16_t>(hour);
    t.wMinute = static_cast<uint16_t>(minute);
    t.wSecond = static_cast<uint16_t>(second);
    // Whole seconds first so the milliseconds keep their precision.
    return static_cast<double>(SystemTimeToTime(t) - BaseSeconds()) + ms / 1000.0;
}

}  // namespace codec
