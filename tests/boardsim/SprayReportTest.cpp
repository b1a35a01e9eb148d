// What a simulated board reports of the spray settings it was sent last: the time in seconds (a
// span in 8 ns ticks, or the seconds of a marked word), the count and the period in seconds.
#include <gtest/gtest.h>

#include <vector>

#include "tools/boardsim/FlashSpraySide.h"

namespace {

struct SprayCase {
    const char* name;
    std::vector<SprayCommand> sent;
    double seconds, count, period;
};

TEST(SprayReport, HoldsTheLastSettingsItWasSent)
{
    const SprayCommand dialog{250000000u, 100, 125000, 0, 2, 0};
    const SprayCommand marked{0xAA000005u, 0, 0, 0, 0, 0};
    const SprayCommand cleared{0, 0, 0, 0, 0, 0};
    const std::vector<SprayCase> cases = {
        {"nothing sent", {}, 0, 0, 0},
        {"two seconds at 1 ms", {dialog}, 2, 100, 0.001},
        {"marked word of five seconds", {dialog, marked}, 5, 0, 0},
        {"cleared after a spray", {dialog, marked, cleared}, 0, 0, 0},
    };
    for (const SprayCase& c : cases) {
        SCOPED_TRACE(c.name);
        FlashSpraySide side;
        for (const SprayCommand& command : c.sent) side.Receive(command);
        const SpraySettings held = side.Settings();
        EXPECT_EQ(held.seconds, c.seconds);
        EXPECT_EQ(held.count, c.count);
        EXPECT_DOUBLE_EQ(held.period, c.period);
    }
}

}  // namespace
