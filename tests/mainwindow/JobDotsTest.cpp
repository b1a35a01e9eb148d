// Dot for dot: what the simulated board fires for a job through the window equals the job's raster,
// channel by channel, in the one-board one-head set-up.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <vector>

#include "WholeJobRig.h"

namespace quenlotest {
namespace {

class JobDots : public WholeJobRig, public ::testing::WithParamInterface<int> {};

// Every cell of the job's raster reaches the media once with its value, in its own column: a
// one-channel job fires exactly that channel's cells; the channel's two nozzle rows (one inch apart
// across the carriage) print its even and its odd rows, each as a run of the job's width that keeps
// the raster's per-column dots (one input pixel per fired column).
TEST_P(JobDots, FiredCellsEqualTheRasterOfTheChannel)
{
    const int channel = GetParam();
    ASSERT_TRUE(StartJobWindow());
    const synthprn::JobShape shape = Shape(800, 40);
    ASSERT_TRUE(StartPrnJob("dots", shape, PrnFile(shape, channel)));
    ASSERT_TRUE(JobEnds(1));

    std::array<uint64_t, 4> want{};
    std::vector<std::vector<uint64_t>> wantRuns(2, std::vector<uint64_t>(shape.width, 0));  // even, odd rows
    for (uint64_t row = 0; row < shape.height; ++row)
        for (uint32_t x = 0; x < shape.width; ++x) {
            const uint8_t v = synthprn::Pixel(shape, row, uint32_t(channel), x);
            ++want[v];
            wantRuns[row % 2][x] += v != 0;
        }

    const BandBufferState board = sims_[0]->PrintData();
    // The job fits one pass here, so its columns are the raster's columns.
    ASSERT_EQ(board.media.fired.size(), 1u);
    const FiredPass& pass = board.media.fired[0];
    // The board fires as many columns as there are frames per head.
    EXPECT_EQ(pass.frames.size(), uint64_t(pass.columns) * pass.headsPerColumn);
    std::array<uint64_t, 4> got{};
    std::map<uint32_t, uint64_t> columns;
    ForEachDot(pass, [&](uint32_t column, int value) {
        ++got[size_t(value)];
        // Columns with the direction flag clear are sent right to left.
        ++columns[pass.direction != 0 ? column : pass.columns - 1 - column];
    });
    for (int v = 1; v < 4; ++v) EXPECT_EQ(got[size_t(v)], want[size_t(v)]) << "value " << v;
    // Counted as it fired: all of it on the job's channel, by drop size.
    for (int c = 0; c < 4; ++c)
        for (int v = 1; v < 4; ++v)
            EXPECT_EQ(board.media.totals.bySize[size_t(3 * c + v - 1)], c == channel ? want[size_t(v)] : 0u)
                << "channel " << c << " value " << v;

    std::vector<std::vector<uint64_t>> runs;
    uint32_t previous = 0;
    for (const auto& [column, n] : columns) {
        if (runs.empty() || column != previous + 1) runs.emplace_back();
        runs.back().push_back(n);
        previous = column;
    }
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_TRUE(runs == wantRuns || (runs[0] == wantRuns[1] && runs[1] == wantRuns[0]))
        << ::testing::PrintToString(runs) << "\n" << ::testing::PrintToString(wantRuns);
}

INSTANTIATE_TEST_SUITE_P(Channels, JobDots, ::testing::Values(0, 1, 2, 3));

}  // namespace
}  // namespace quenlotest
