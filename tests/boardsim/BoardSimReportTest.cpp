// The printed-work report of a simulated board: passes, fired frames and dots counted from the
// fired frames, and the file a run script reads.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "tools/boardsim/BoardSimOptions.h"
#include "tools/boardsim/BoardSimReport.h"
#include "tools/boardsim/PrintDataSide.h"

namespace {

TEST(BoardSimReport, CountsEveryNonZeroCellOfFiredFramesOnly)
{
    BandBufferState state;
    FiredPass pass;
    pass.frames = {{0x00, 0xFF, 0x41}, {0x80}};  // 0 + 4 + 2 cells, then 1
    state.media.fired = {pass, pass};
    state.media.repeatedCommands = 3;
    state.frames = {{0xFF, 0xFF}};  // held but never fired: no dots
    const BoardSimReport report = MakeBoardSimReport(state);
    EXPECT_EQ(report.passes, 2u);
    EXPECT_EQ(report.firedFrames, 4u);
    EXPECT_EQ(report.dots, 14u);
    EXPECT_EQ(report.repeatedPasses, 3u);
}

TEST(BoardSimReport, FileHoldsKeyValueLines)
{
    BoardSimReport report;
    report.passes = 5;
    report.dots = 1234;
    const std::string path = "/tmp/boardsim-report-" + std::to_string(::getpid()) + ".txt";
    ASSERT_TRUE(WriteBoardSimReport(report, path));
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("passes 5\n"), std::string::npos);
    EXPECT_NE(text.str().find("dots 1234\n"), std::string::npos);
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
}

}  // namespace
