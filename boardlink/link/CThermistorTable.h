#pragma once
// Head thermistor readings to degrees Celsius: a built-in resistance table (-20..100 degrees C)
// with linear interpolation between its points.
#include <cstdint>
#include <map>

class CThermistorTable {
public:
    static constexpr double kNoReading = -100.0;

    CThermistorTable();
    // The low 12 bits of `reading` count; -100 outside the table, 100 below its smallest resistance.
    double AdcToCelsius(uint16_t reading) const;

private:
    std::map<double, double> table_;  // kOhm -> degrees C
};
