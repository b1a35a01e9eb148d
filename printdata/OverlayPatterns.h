#pragma once
// Patterns ORed into every line the band reader hands on: channel line n gets pattern
// n mod count, byte j of the line with byte j mod 504 of the pattern.
#include <array>
#include <cstdint>
#include <vector>

constexpr size_t kOverlayPatternBytes = 504;

struct OverlayPatternList {
    std::vector<std::array<uint8_t, kOverlayPatternBytes>> patterns;
};
