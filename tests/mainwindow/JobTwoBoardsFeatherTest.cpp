// Whole jobs on two simulated boards of four heads each, with feathering: every pass reaches both
// boards as one band, each printed pass leaves one per-pass log line, and the ink counter of the
// finished record equals the input raster's dots.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "WholeJobRig.h"
#include "common/FileIO.h"
#include "common/LogFile.h"
#include "history/HistoryPaths.h"
#include "platform/os/TextCodec.h"
#include "tests/history/PythonReader.h"

namespace quenlotest {
namespace {

struct FeatherCase {
    const char* name;
    bool fullFlag;  // false: "ffflag.txt" switches the flow control off
};

class JobTwoBoardsFeathered : public WholeJobRig, public testing::WithParamInterface<FeatherCase> {
protected:
    void StartWindow()
    {
        if (!GetParam().fullFlag) WriteExeFile("ffflag.txt", "1");
        ASSERT_TRUE(StartJobWindow(2, "A_B_4H_4G"));
    }
    static synthprn::JobShape JobShape() { return Shape(4800); }
    // What the window showed and logged, for a job that did not print.
    std::string Why()
    {
        std::string text;
        for (const auto& s : script_.Shown()) text += platform::Utf16ToUtf8(s.box.text) + "\n";
        return text + ReadTextFile(GetDayLogPath());
    }
    // The day log's per-pass lines (code 6564), one per entry.
    static std::vector<std::string> PassLogLines()
    {
        const std::string log = ReadTextFile(GetDayLogPath());
        std::vector<std::string> lines;
        for (size_t at = log.find(": 6564 "); at != std::string::npos; at = log.find(": 6564 ", at + 1))
            lines.push_back(log.substr(at, log.find('\n', at) - at));
        return lines;
    }
    // The number after `key` in a log line; -1 when the key is missing.
    static double Field(const std::string& line, const std::string& key)
    {
        const size_t at = line.find(key);
        return at == std::string::npos ? -1 : std::strtod(line.c_str() + at + key.size(), nullptr);
    }
};

TEST_P(JobTwoBoardsFeathered, EveryPassIsOneBandPerBoardWithItsLogLineAndTheInkCounted)
{
    StartWindow();
    ASSERT_TRUE(StartPrnJob("feathered", JobShape(), 25));
    ASSERT_TRUE(JobEnds(1, 120));

    const BandBufferState board0 = sims_[0]->PrintData();
    const BandBufferState board1 = sims_[1]->PrintData();
    ASSERT_GE(board0.media.fired.size(), 2u) << Why();
    // Both boards fire the same passes, each band once, in order.
    ASSERT_EQ(board1.media.fired.size(), board0.media.fired.size());
    for (size_t p = 0; p < board0.media.fired.size(); ++p) {
        SCOPED_TRACE(p);
        const FiredPass& a = board0.media.fired[p];
        const FiredPass& b = board1.media.fired[p];
        EXPECT_EQ(a.bandIndex, b.bandIndex);
        EXPECT_EQ(a.direction, b.direction);
        EXPECT_EQ(a.columns, b.columns);
        // A frame per column for each of the board's eight head slots.
        EXPECT_EQ(a.frames.size(), size_t(a.columns) * 8);
        EXPECT_EQ(b.frames.size(), size_t(b.columns) * 8);
        for (const auto& frame : a.frames) EXPECT_FALSE(frame.empty());
        for (const auto& frame : b.frames) EXPECT_FALSE(frame.empty());
        if (p > 0) {
            EXPECT_GT(a.bandIndex, board0.media.fired[p - 1].bandIndex);
        }
    }
    // One per-pass log line for every pass the boards fired, in order, with its fire count; the
    // feathered passes overlap, so each covers fewer rows than the four heads' 3200 nozzle rows.
    const std::vector<std::string> lines = PassLogLines();
    ASSERT_EQ(lines.size(), board0.media.fired.size()) << Why();
    for (size_t p = 0; p < lines.size(); ++p) {
        SCOPED_TRACE(lines[p]);
        EXPECT_EQ(Field(lines[p], "点火数:"), double(board0.media.fired[p].columns));
        EXPECT_GT(Field(lines[p], "PassHeight:"), 0);
        EXPECT_LT(Field(lines[p], "PassHeight:"), 3200);
    }

    // The ink counter of the finished record: the input's dots of each drop size.
    const Json::Value out =
        ReadWithPython("print", GetPrintHistoryFolder() + kPrintHistoryFileName, Exe("out.json"));
    ASSERT_EQ(out["records"].size(), 1u);
    const Json::Value& record = out["records"][0];
    EXPECT_EQ(record["cancelMark"].asString(), "N");
    const std::array<double, 4> dots = RasterDots(JobShape());
    EXPECT_EQ(record["smallDrops"].asDouble(), dots[1]);
    EXPECT_EQ(record["middleDrops"].asDouble(), dots[2]);
    EXPECT_EQ(record["bigDrops"].asDouble(), dots[3]);
}

INSTANTIATE_TEST_SUITE_P(FullFlag, JobTwoBoardsFeathered,
                         testing::Values(FeatherCase{"FlowControlled", true}, FeatherCase{"FlowControlOff", false}),
                         [](const testing::TestParamInfo<FeatherCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quenlotest
