// The largest machine the program drives, in Chinese: nine boards of eight heads (printer type
// "Sim_S1_72H_1G_Y_M_C_K", the table long enough for the job). A RIP job of every channel and every
// drop size prints on all nine: the dots the boards fired, per channel and per drop size, add up to
// the job's; every board inks; every board fires the same passes and feeds the media by the same
// pulses, pass by pass as the passes ask.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>

#include "MachineWaits.h"
#include "ProgramTest.h"
#include "UiDriver.h"

namespace progtest {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kBoards = 9, kChannels = 4, kSizes = 3;
// The heads of a board stand one above the other, 6400 rows for the eight: a job as tall as the
// nine boards' heads passes under every head.
constexpr int kJobWidth = 64, kJobHeight = 6400 * kBoards;

// Drops per channel and size of the job, from ripsend's lines "channel c size s: N dots".
using Counts = std::array<std::array<long, kSizes>, kChannels>;

bool ParseJobCounts(const std::string& output, Counts& counts)
{
    counts = {};
    int found = 0;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        int c = -1, s = -1;
        long n = -1;
        if (std::sscanf(line.c_str(), "channel %d size %d: %ld dots", &c, &s, &n) == 3 && c >= 0 && c < kChannels &&
            s >= 1 && s <= kSizes && n >= 0) {
            counts[size_t(c)][size_t(s - 1)] = n;
            ++found;
        }
    }
    return found == kChannels * kSizes;
}

std::string Figure(int c, int s) { return "dots_channel" + std::to_string(c) + "_size" + std::to_string(s); }

class ProgramNineBoards : public testing::Test {};

TEST_F(ProgramNineBoards, AJobOfEveryChannelAndDropSizePrintsExactlyOnAllNineBoards)
{
    ASSERT_EQ(Rig().Options().boards, kBoards);
    ASSERT_TRUE(WaitUntil([] {
        QWidget* main = MainWindow();
        return main != nullptr && main->isVisible() && OtherTopLevels().isEmpty();
    }, 180)) << "the main window did not show alone";
    // Every board linked: the link lamp is not "离线".
    ASSERT_TRUE(WaitUntil([] { return ShownText(MainControl(QStringLiteral("statusled"))) != QStringLiteral("离线"); }, 60));

    // A narrow job (the nine boards' passes stay light) of random drops: every channel, every size.
    std::string output;
    const int ended = Rig().DayLogLines("打印结束");
    ASSERT_TRUE(Rig().SendJob(kJobWidth, kJobHeight, output)) << output;
    Counts job{};
    ASSERT_TRUE(ParseJobCounts(output, job)) << output;
    for (int c = 0; c < kChannels; ++c)
        for (int s = 1; s <= kSizes; ++s) ASSERT_GT(job[size_t(c)][size_t(s - 1)], 0) << "channel " << c << " size " << s;
    // The job's end as the program tells it (wide passes on nine boards may stand still for
    // seconds while their bands go out), then the boards' last pass.
    ASSERT_TRUE(Eventually([ended] { return Rig().DayLogLines("打印结束") > ended; }, 600))
        << "no job end; passes: " << Rig().TotalFigure("passes");
    ASSERT_TRUE(BoardsSettle(2, 60)) << "passes: " << Rig().TotalFigure("passes");
    // The report is written every second: one more, so it holds the last pass.
    Sleep(1.5);

    for (int c = 0; c < kChannels; ++c) {
        for (int s = 1; s <= kSizes; ++s) {
            long fired = 0;
            std::string perBoard;
            for (int k = 0; k < kBoards; ++k) {
                fired += Rig().BoardFigure(k, Figure(c, s));
                perBoard += " " + std::to_string(Rig().BoardFigure(k, Figure(c, s)));
            }
            EXPECT_EQ(fired, job[size_t(c)][size_t(s - 1)]) << "channel " << c << " size " << s << ", per board:" << perBoard;
        }
    }
    const long passes = Rig().BoardFigure(0, "passes");
    const long feed = Rig().BoardFigure(0, "media_pulses");
    EXPECT_GT(passes, 1);
    EXPECT_GT(feed, 0);
    for (int k = 0; k < kBoards; ++k) {
        SCOPED_TRACE("board " + std::to_string(k));
        EXPECT_GT(Rig().BoardFigure(k, "dots"), 0) << "the board fired no dot";
        EXPECT_EQ(Rig().BoardFigure(k, "bad_checksums"), 0);
        // Each pass command reaches every board: the same passes, the same feed.
        EXPECT_EQ(Rig().BoardFigure(k, "passes"), passes);
        EXPECT_EQ(Rig().BoardFigure(k, "repeated_passes"), 0);
        EXPECT_EQ(Rig().BoardFigure(k, "media_pulses"), feed);
    }
    std::printf("job of %d x %d px: %ld passes per board, media feed %ld pulses per board\n", kJobWidth, kJobHeight,
                passes, feed);
}

}  // namespace
}  // namespace progtest
