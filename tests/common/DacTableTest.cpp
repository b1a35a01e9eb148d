// The DAC voltage table: the built-in resource against the measured points, both conversions and
// a first use from many threads at once.
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <vector>

#include "common/DacTable.h"

// Voltages beyond the ends take the end codes: 40.0 gives 1024, -1.0 gives 0. 1.15 lies halfway
// between code 1 (1.1 V) and code 2 (1.2 V) and takes 1; 1.16 takes 2.
TEST(DacTable, VoltageToCodeTakesTheNearestCodeAndTheLowerOnATie) {
    struct Case {
        double volts;
        int code;
    } cases[] = {{0.0, 0}, {38.374, 1024}, {40.0, 1024}, {-1.0, 0}, {1.15, 1}, {1.16, 2}, {19.54, 500}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volts);
        EXPECT_EQ(VoltageToWaveCode(c.volts), c.code);
    }
}

TEST(DacTable, CodesOutsideTheTableReadZeroVolts) {
    EXPECT_EQ(WaveCodeToVoltage(1025), 0.0);
    EXPECT_EQ(WaveCodeToVoltage(-1), 0.0);
    // Code 0 also reads 0.0 V, so the voltage alone cannot tell a bad code; IsDacCode can.
    EXPECT_FALSE(IsDacCode(1025));
    EXPECT_TRUE(IsDacCode(1024));
}

TEST(DacTable, HoldsTheMeasuredPointsAndRisesStrictly) {
    const std::pair<int, double> points[] = {{0, 0.0},   {1, 1.1},   {2, 1.2},      {3, 1.3},      {4, 1.4},
                                             {5, 1.6},   {6, 1.646}, {10, 1.83},    {15, 1.99},    {20, 2.2},
                                             {500, 19.54}, {1022, 38.302}, {1023, 38.338}, {1024, 38.374}};
    for (const auto& [code, volts] : points) EXPECT_DOUBLE_EQ(WaveCodeToVoltage(code), volts) << code;
    ASSERT_EQ(DacCodeToVolt().size(), 1025u);
    ASSERT_EQ(DacVoltToCode().size(), 1025u);
    // The strict rise is what makes the round trip below possible: of two codes with equal
    // voltage, only the lower would ever come back.
    for (int code = 1; code <= 1024; ++code) EXPECT_LT(WaveCodeToVoltage(code - 1), WaveCodeToVoltage(code)) << code;
}

TEST(DacTable, EveryCodeRoundTrips) {
    for (int code = 0; code <= 1024; ++code) {
        const double volts = WaveCodeToVoltage(code);
        EXPECT_EQ(VoltageToWaveCode(volts), code);
        EXPECT_EQ(WaveCodeToVoltage(VoltageToWaveCode(volts)), volts);
    }
}

// Runs in a fresh process of its own, so the threads really make the first call.
TEST(DacTableDeathTest, EightThreadsMakingTheFirstCallAtOnceAllSeeTheWholeTable) {
    // This style starts the test program anew for the child. A plain fork would inherit a table
    // that earlier tests had already loaded.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Exit code 1 means a wrong code, which includes the preset -1, and 2 a wrong table size.
    EXPECT_EXIT(
        {
            std::vector<std::thread> threads;
            std::vector<int> codes(8, -1);
            for (int i = 0; i < 8; ++i)
                threads.emplace_back([&codes, i] { codes[size_t(i)] = VoltageToWaveCode(19.54 + 0.0 * i); });
            for (std::thread& t : threads) t.join();
            for (int c : codes)
                if (c != 500) std::exit(1);
            std::exit(DacCodeToVolt().size() == 1025 ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "");
}
