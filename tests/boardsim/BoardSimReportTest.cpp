// The printed-work report of a simulated board: passes, fired frames and dots counted from the
// fired frames, and the file a run script reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>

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

TEST(BoardSimReport, CountsTheDotsOfFiredFramesOnly)
{
    BandBufferState state;
    state.media.fired = {TwoColumnPass(), FiredPass(), TwoColumnPass()};
    state.media.fired[1].headsPerColumn = 2;
    state.media.repeatedCommands = 3;
    state.frames.Append(std::vector<uint8_t>(832, 0xFF));  // held but never fired: no dots
    const BoardSimReport report = MakeBoardSimReport(state);
    EXPECT_EQ(report.passes, 3u);
    EXPECT_EQ(report.inkedPasses, 2u);
    EXPECT_EQ(report.firedFrames, 8u);
    EXPECT_EQ(report.dots, 8u);
    EXPECT_EQ(report.repeatedPasses, 3u);
    EXPECT_EQ(report.passDots, (std::vector<uint64_t>{4, 0, 4}));
}

TEST(BoardSimReport, FileHoldsKeyValueLines)
{
    BoardSimReport report;
    report.passes = 5;
    report.dots = 1234;
    report.sprays = 3;
    report.voltages[1] = 77;
    report.eeprom = {{627, 0}, {628, 255}};
    report.passDots = {400, 0};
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
    EXPECT_NE(text.str().find("pass_dots0 400\npass_dots1 0\n"), std::string::npos);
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
