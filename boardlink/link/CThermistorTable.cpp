/*
 * Converts a thermistor's ADC reading to a temperature in two stages: the divider equation gives a
 * resistance in kOhm, then the two neighbouring table points are interpolated. The constructor
 * fills the map once and the conversion only reads it.
 */
#include "boardlink/link/CThermistorTable.h"

namespace {
// Resistance in kOhm from -20 to 100 degrees C in steps of 1.
constexpr double kResistance[] = {
    64.991, 61.919, 59.011, 56.258, 53.65,  51.178, 48.835, 46.613, 44.506, 42.506,  // -20
    40.6,   38.791, 37.073, 35.442, 33.892, 32.42,  31.02,  29.689, 28.423, 27.219,  // -10
    26.076, 24.988, 23.951, 22.963, 22.021, 21.123, 20.267, 19.45,  18.67,  17.926,  // 0
    17.214, 16.534, 15.886, 15.266, 14.674, 14.108, 13.566, 13.049, 12.554, 12.081,  // 10
    11.628, 11.195, 10.78,  10.382, 10.0,   9.634,  9.284,  8.947,  8.624,  8.315,   // 20
    8.018,  7.734,  7.461,  7.199,  6.948,  6.707,  6.475,  6.253,  6.039,  5.834,   // 30
    5.636,  5.445,  5.262,  5.086,  4.917,  4.754,  4.597,  4.446,  4.301,  4.161,   // 40
    4.026,  3.896,  3.771,  3.651,  3.535,  3.423,  3.315,  3.211,  3.111,  3.014,   // 50
    2.922,  2.834,  2.748,  2.666,  2.586,  2.509,  2.435,  2.364,  2.294,  2.228,   // 60
    2.163,  2.1,    2.04,   1.981,  1.925,  1.87,   1.817,  1.766,  1.716,  1.669,   // 70
    1.622,  1.578,  1.535,  1.493,  1.452,  1.413,  1.375,  1.338,  1.303,  1.268,   // 80
    1.234,  1.202,  1.17,   1.139,  1.11,   1.081,  1.053,  1.026,  0.999,  0.974,   // 90
    0.949,                                                                           // 100
};
static_assert(sizeof(kResistance) / sizeof(kResistance[0]) == 121);
}  // namespace

CThermistorTable::CThermistorTable() {
    // The map sorts by resistance, which falls as temperature rises, so begin() is 100 degrees and
    // the last entry is -20.
    for (int i = 0; i < 121; ++i) table_[kResistance[i]] = double(i - 20);
}

double CThermistorTable::AdcToCelsius(uint16_t reading) const {
    const double v = double(reading & 0xFFF) * 0.0008056640625;  // 3.3 V over 4096 steps
    // The mask caps the reading at 4095, so v stays below 3.3 and the divisor never reaches zero.
    // Reading 2048 gives 1.65 V and r = 4.7.
    const double r = 4700.0 * v / (3.3 - v) / 1000.0;             // against 4.7 kOhm at 3.3 V
    if (table_.empty()) return kNoReading;
    // Reading 0 gives r = 0, fails this test and ends as kNoReading below rather than as 100
    // degrees.
    if (r > 0 && r < table_.begin()->first) return 100.0;
    auto above = table_.upper_bound(r);  // first resistance > r
    if (above == table_.begin() || above == table_.end()) return kNoReading;
    auto below = std::prev(above);
    if (!(below->first < r)) return kNoReading;  // exactly on a table point
    const double r1 = below->first, t1 = below->second;
    const double r2 = above->first, t2 = above->second;
    // For r = 4.7 the neighbours are 4.597 (46 degrees) and 4.754 (45 degrees), giving 46 - 0.103
    // / 0.157, about 45.34.
    return t1 + (r - r1) * (t2 - t1) / (r2 - r1);
}
