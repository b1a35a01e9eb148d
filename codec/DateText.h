#pragma once
// "DATE" values: seconds since 2012-08-01 00:00:00, shown as wall-clock fields in every time zone.
#include <string>

namespace codec {

// "%04d:%02d:%02d %02d:%02d:%02d:%03d" of year, month, day, hour, minute, second, milliseconds.
std::string DateToText(double secondsSinceBase);
// Seconds since the base of the given fields; ms is milliseconds.
double DateFromFields(int year, int month, int day, int hour, int minute, int second, int ms);

}  // namespace codec
