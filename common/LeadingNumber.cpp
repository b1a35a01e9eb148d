/*
 * Conversion stops at the first character that does not fit, so "12mm" gives 12; trailing text is
 * not reported.
 */
#include "common/LeadingNumber.h"

#include <climits>
#include <cstdlib>

int LeadingInt(const std::string& text) {
    const long long v = std::strtoll(text.c_str(), nullptr, 10);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return int(v);
}

double LeadingDouble(const std::string& text) { return std::strtod(text.c_str(), nullptr); }
