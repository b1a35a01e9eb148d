#pragma once
// Groups of the main dialog's request numbers.
#include <algorithm>
#include <array>
#include <cstdint>

#include "shell/MainDialogRequests.h"

namespace request {

constexpr uint32_t U(uint32_t n) { return kUser + n; }

constexpr uint32_t kNozzleCheck = U(141);  // 1165
constexpr uint32_t kPrinterTest = U(165);  // 1189

// Requests whose handler does nothing.
constexpr std::array<uint32_t, 4> kNoOpRequests{U(127), U(128), U(203), U(219)};

// Pattern requests (start routines entered by the pattern families).
constexpr std::array<uint32_t, 27> kPatternRequests{
    U(117), U(118), U(119), U(120), U(121), U(122), U(123), U(125), U(129), U(136), U(138), U(141), U(143), U(144),
    U(156), U(157), U(158), U(159), U(160), U(161), U(163), U(165), U(178), U(179), U(208), U(209), U(210)};

// Patterns that start without asking whether another pattern is pending.
inline bool PatternSkipsCheck(uint32_t message)
{
    return message == kLineTestRightToLeft1D || message == kLineTestLeftToRight1D || message == kVerticalTest;
}

// In the map, but nothing in the system sends them.
constexpr std::array<uint32_t, 31> kUnsentRequests{
    U(107), U(108), U(109), U(110), U(111), U(114), U(115), U(116), U(126), U(133), U(137), U(147), U(164), U(166), U(168), U(169),
    U(170), U(171), U(173), U(175), U(176), U(177), U(190), U(191), U(193), U(194), U(196), U(197), U(204), U(213), U(214)};

}  // namespace request
