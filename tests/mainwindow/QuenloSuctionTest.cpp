// The suction fan logic of the dryer monitor on a simulated board: it runs only where the V5 light
// index names a suction output (its seventh field), and then switches on while the heads are at or
// below their target temperature.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "QuenloFixture.h"
#include "boardlink/link/Cwinpcap.h"
#include "boardlink/memory/HeadBoardChecks.h"
#include "codec/Decode.h"
#include "common/FileIO.h"
#include "common/LogFile.h"
#include "operations/supervision/MachineMonitors.h"

namespace quenlotest {
namespace {

struct SuctionCase {
    const char* name;
    bool v5;
    const char* file;  // the light index file the machine reads
    const char* text;
    bool suction;
};

void PrintTo(const SuctionCase& c, std::ostream* out) { *out << c.name; }

class QuenloSuction : public QuenloTest, public testing::WithParamInterface<SuctionCase> {};

TEST_P(QuenloSuction, RunsOnlyWithASuctionOutput)
{
    const SuctionCase& c = GetParam();
    WriteExeFile(c.file, c.text);
    std::vector<uint8_t> image = MainBoardImage(1);
    SetSetting(image, "m_v5", c.v5 ? 1 : 0);
    SetSetting(image, "m_tm", 200);  // every head reads at or below its target
    StartBoards(1, image);
    window_ = MakeWindow();
    window_->StartWindowThreads();
    ASSERT_TRUE(WaitForLinks(*window_));
    window_->LoadConfiguration();
    window_->Config().JoinStartupChecks();
    ASSERT_EQ(window_->Store().IsV5(), c.v5);
    // Every head reports 25 °C, below the target of 200 (the boards' voltage status readings).
    Cwinpcap* board = window_->Links().Board(0);
    Decode* codec = window_->Messages().GetCodec();
    for (int head = 0; head < 8; ++head)
        codec->setValue(board->GetMessage("电压状态"), "m_temperature" + std::to_string(head), 25);
    ASSERT_TRUE(IsHeadTemperatureBelowTarget(window_->Links().Boards(), window_->Store()));
    window_->StartSupervisionThreads();
    // The monitor's first cycle comes 5 s after its start.
    if (c.suction) {
        EXPECT_TRUE(Eventually([this] { return window_->Monitors().IsSuctionOn(); }, 20));
        // The monitor writes its line just after it turns the suction on.
        EXPECT_TRUE(Eventually([] { return ReadTextFile(GetDayLogPath()).find("StartDry设置吸风") != std::string::npos; }, 5));
    } else {
        EXPECT_FALSE(Eventually([this] { return window_->Monitors().IsSuctionOn(); }, 7));
        EXPECT_EQ(ReadTextFile(GetDayLogPath()).find("StartDry设置吸风"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Machines, QuenloSuction,
    testing::Values(SuctionCase{"V5 with a suction output", true, "light_index_v5.txt", "4;5;6;7;9;10;21", true},
                    SuctionCase{"V5 without one", true, "light_index_v5.txt", "4;5;6;7", false},
                    SuctionCase{"other machines name none", false, "light_index.txt", "4;5;6;7", false}));

}  // namespace
}  // namespace quenlotest
