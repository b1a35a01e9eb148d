#pragma once
// The number at the start of a text, read like the C library's atoi and atof: leading white
// space, an optional sign, then digits; 0 when there is none. Integers out of range clamp.

#include <string>

int LeadingInt(const std::string& text);
double LeadingDouble(const std::string& text);
