// The printed-work report of a simulated board: passes, fired frames and dots counted from the
// fired frames, and the file a run script reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>

#include "tools/boardsim/BoardSim.h"
#include "tools/boardsim/BoardSimOptions.h"
#include "tools/boardsim/BoardSimReport.h"
#include "tools/boardsim/PrintDataSide.h"

namespace {

// A fired pass of two columns on a board of two heads: four frames whose headers and checksums
// are not ink; a column's cells are its high bits, then its low bits 800 bytes further on.
FiredPass TwoColumnPass()
{
    FiredPass pass;
    pass.headsPerColumn = 2;
    std::vector<uint8_t> frame(832, 0);
    std::fill_n(frame.begin(), 24, uint8_t(0xFF));
    std::fill_n(frame.begin() + 828, 4, uint8_t(0xFF));
    for (int i = 0; i < 4; ++i) pass.frames.Append(frame);
    auto data = [&](size_t column, size_t byte) -> uint8_t& {
        return pass.frames.Mutable(column * 2 + byte / 804)[24 + byte % 804];
    };
    data(0, 0) = 0x80;    // row 0 high...
    data(0, 800) = 0x80;  // ...and low: value 3
    data(0, 805) = 0x01;  // row 47 low only, in the column's second frame: value 1
    data(0, 10) = 0x40;   // row 81 high only: value 2
    data(1, 399) = 0x01;  // the second column's last row: value 2
    return pass;
}

TEST(BoardSimReport, DotsAreTheInkedCellsOfEachColumnsFrames)
{
    std::vector<std::pair<uint32_t, int>> dots;
    ForEachDot(TwoColumnPass(), [&](uint32_t column, int value) { dots.emplace_back(column, value); });
    const std::vector<std::pair<uint32_t, int>> want = {{0, 3}, {0, 1}, {0, 2}, {1, 2}};
    EXPECT_EQ(dots, want);
}

// The report is made of the counts taken as each pass fired; a board that lets its bands go
// reports the same as one that keeps them.
TEST(BoardSimReport, CountsTheDotsOfFiredFramesOnly)
{
    const std::map<std::string, double> command = {{"fireframecount", 2}, {"ystep", 100}, {"ydirectiron", 1}};
    for (bool keep : {true, false}) {
        SCOPED_TRACE(keep);
        BandBufferState state;
        state.media.keepFrames = keep;
        FirePass(state.media, 0, TwoColumnPass().frames, command);
        FrameBlock blank;
        for (int i = 0; i < 4; ++i) blank.Append(std::vector<uint8_t>(832, 0));
        FirePass(state.media, 1, blank, command);
        FirePass(state.media, 2, TwoColumnPass().frames, command);
        RepeatPass(state.media, command);
        RepeatPass(state.media, command);
        RepeatPass(state.media, command);
        state.frames.Append(std::vector<uint8_t>(832, 0xFF));  // held but never fired: no dots
        const BoardSimReport report = MakeBoardSimReport(state);
        EXPECT_EQ(report.passes, 3u);
        EXPECT_EQ(report.inkedPasses, 2u);
        EXPECT_EQ(report.firedFrames, 12u);
        EXPECT_EQ(report.dots, 8u);
        EXPECT_EQ(report.repeatedPasses, 3u);
        EXPECT_EQ(report.recentPassDots, (std::vector<uint64_t>{4, 0, 4}));
        EXPECT_EQ(report.firstRecentPass, 0u);
        EXPECT_EQ(report.mediaPulses, 300);
        EXPECT_EQ(state.media.fired.size(), keep ? 3u : 0u);
        ASSERT_EQ(state.media.passes.size(), 3u);
        EXPECT_EQ(state.media.passes[0].dots, 4u);
        EXPECT_EQ(state.media.passes[1].dots, 0u);
        EXPECT_EQ(state.media.passes[2].mediaAt, 200);
        // Values 3, 1, 2 and 2, each twice.
        uint64_t bySize[4] = {};
        for (size_t i = 0; i < report.channelDots.size(); ++i) bySize[i % 3 + 1] += report.channelDots[i];
        EXPECT_EQ(bySize[1], 2u);
        EXPECT_EQ(bySize[2], 4u);
        EXPECT_EQ(bySize[3], 2u);
        ASSERT_EQ(report.headChannelDots.size(), 2u);
    }
}

// Each pass's dots are told for the last passes only, numbered as they fired, so the report of a
// long job stays small.
TEST(BoardSimReport, TellsTheDotsOfTheLastPassesByTheirNumbers)
{
    const std::map<std::string, double> command = {{"fireframecount", 2}};
    FrameBlock blank;
    for (int i = 0; i < 4; ++i) blank.Append(std::vector<uint8_t>(832, 0));
    BandBufferState state;
    state.media.keepFrames = false;
    const uint32_t fired = uint32_t(BoardSim::kRecentPasses) + 6;
    for (uint32_t k = 0; k < fired; ++k) FirePass(state.media, k, k % 3 == 0 ? TwoColumnPass().frames : blank, command);
    const BoardSimReport report = MakeBoardSimReport(state);
    ASSERT_EQ(report.recentPassDots.size(), BoardSim::kRecentPasses);
    EXPECT_EQ(report.firstRecentPass, 6u);
    for (size_t k = 0; k < report.recentPassDots.size(); ++k)
        EXPECT_EQ(report.recentPassDots[k], (6 + k) % 3 == 0 ? 4u : 0u) << "pass " << 6 + k;
}

TEST(BoardSimReport, FileHoldsKeyValueLines)
{
    BoardSimReport report;
    report.passes = 5;
    report.dots = 1234;
    report.sprays = 3;
    report.voltages[1] = 77;
    report.eeprom = {{627, 0}, {628, 255}};
    report.channelDots[3 * 2 + 1] = 9;  // channel 2, size 2
    report.headChannelDots = {{1, 2, 3, 4}};
    report.firstRecentPass = 70;
    report.recentPassDots = {400, 0};
    const std::string path = "/tmp/boardsim-report-" + std::to_string(::getpid()) + ".txt";
    ASSERT_TRUE(WriteBoardSimReport(report, path));
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("passes 5\n"), std::string::npos);
    EXPECT_NE(text.str().find("dots 1234\n"), std::string::npos);
    EXPECT_NE(text.str().find("sprays 3\n"), std::string::npos);
    EXPECT_NE(text.str().find("voltage0 0\nvoltage1 77\n"), std::string::npos);
    EXPECT_NE(text.str().find("eeprom627 0\neeprom628 255\n"), std::string::npos);
    EXPECT_NE(text.str().find("dots_channel0_size1 0\n"), std::string::npos);
    EXPECT_NE(text.str().find("dots_channel2_size2 9\n"), std::string::npos);
    EXPECT_NE(text.str().find("dots_channel3_size3 0\n"), std::string::npos);
    EXPECT_NE(text.str().find("head0_channel0 1\nhead0_channel1 2\nhead0_channel2 3\nhead0_channel3 4\nhead0_dots 10\n"),
              std::string::npos);
    EXPECT_EQ(text.str().find("head1_"), std::string::npos);
    EXPECT_NE(text.str().find("pass_dots70 400\npass_dots71 0\n"), std::string::npos);
    EXPECT_EQ(text.str().find("pass_dots69 "), std::string::npos);
    std::remove(path.c_str());
    EXPECT_FALSE(WriteBoardSimReport(report, "/nonexistent-folder/report.txt"));
}

TEST(BoardSimReport, OptionTakesTheFile)
{
    BoardSimOptions options;
    std::string error;
    ASSERT_TRUE(ParseBoardSimOptions({"--adapter", "veth0", "--report", "/tmp/r.txt"}, options, error)) << error;
    EXPECT_EQ(options.reportPath, "/tmp/r.txt");
    EXPECT_FALSE(ParseBoardSimOptions({"--adapter", "veth0", "--report"}, options, error));
    ASSERT_TRUE(ParseBoardSimOptions({"--adapter", "veth0", "--report-eeprom", "627:4", "--report-eeprom", "0x10:1"},
                                     options, error)) << error;
    const std::vector<std::pair<uint32_t, uint32_t>> ranges = {{627, 4}, {16, 1}};
    EXPECT_EQ(options.reportEeprom, ranges);
    for (const char* bad : {"627", "627:0", "x:1", "65535:2"})
        EXPECT_FALSE(ParseBoardSimOptions({"--adapter", "veth0", "--report-eeprom", bad}, options, error)) << bad;
}

}  // namespace
