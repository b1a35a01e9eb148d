// Checks before a job against simulated boards: a cold head reported by the board asks the
// operator, and the boards' waveform point types are compared with the VSD number.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "boardlink/link/Cwinpcap.h"
#include "common/LangText.h"
#include "operations/settings/PointType.h"
#include "operations/settings/PreJobChecks.h"
#include "platform/os/TextCodec.h"
#include "platform/ui/Prompts.h"
#include "printjob/monitor/PrintTimeChecks.h"
#include "tests/common/ProgramFolderFixture.h"
#include "tests/operations/settings/SettingsRig.h"

namespace {

using settingstest::SettingsRig;

// The board reports twice the converter reading.
constexpr uint16_t kReading10C = 2 * 3217;  // about 10 degrees
// The reading falls as the head warms: 5506 here against 6434 for the colder value.
constexpr uint16_t kReading25C = 2 * 2753;

class PreJobChecks : public ProgramFolderTest {
protected:
    void Build(int boards)
    {
        rig_ = std::make_unique<SettingsRig>(boards, [](int, BoardSimConfig& c) {
            // Frequent status frames, so a changed reading soon reaches the host.
            c.statusInterval = 0.002;
            c.temperatureReading = kReading25C;
        });
        ASSERT_TRUE(rig_->Connect());
        ASSERT_TRUE(rig_->WaitForReports());
    }
    // Waits until the host shows the temperature to within half a degree. Without this a check
    // could still see the reading from before the change.
    bool Published(int head, double celsius)
    {
        return jobtest::Eventually([&] { return std::fabs(rig_->rig.links->Board(0)->GetHeadTemperature(head) - celsius) < 0.5; });
    }
    // The answer is the button the operator would press. Each box shown is recorded, so a test can
    // tell a check that passed by itself from one that was confirmed.
    NozzleTemperatureDeps Deps(int answer)
    {
        NozzleTemperatureDeps deps;
        deps.patternPrinting = [this] { return pattern_; };
        // With 20 as the lower bound, 25 degrees passes and 10 counts as cold.
        deps.anyHeadBelowMin = [this] { return IsAnyHeadBelowMinTemperature(rig_->rig.links->Boards(), 20, 60, [](int) {}); };
        deps.messageBox = [this, answer](const std::u16string& text, const std::u16string& caption, uint32_t flags) {
            boxes_.push_back({platform::Utf16ToUtf8(text), platform::Utf16ToUtf8(caption), flags});
            return answer;
        };
        deps.log = [this](int code, const std::string&) { codes_.push_back(code); };
        return deps;
    }

    struct Box {
        std::string text, caption;
        uint32_t flags;
    };
    std::unique_ptr<SettingsRig> rig_;
    bool pattern_ = false;
    std::vector<Box> boxes_;
    std::vector<int> codes_;
};

TEST_F(PreJobChecks, AColdHeadAsksTheOperatorUnlessAPatternPrints)
{
    Build(1);
    // The expected texts below are the Chinese ones.
    ASSERT_FALSE(g_englishMode.load());
    ASSERT_TRUE(Published(0, 25) && Published(7, 25));
    // The scripted answer is No, so a true result means that nobody was asked.
    EXPECT_TRUE(ConfirmNozzleTemperature(Deps(platform::ui::IDNO)));
    EXPECT_TRUE(boxes_.empty());

    rig_->rig.sims[0]->SetHeadTemperatureReading(2, kReading10C);
    ASSERT_TRUE(Published(2, 10));
    EXPECT_FALSE(ConfirmNozzleTemperature(Deps(platform::ui::IDNO)));
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, "喷头温度过低，可能影响打印颜色,是否继续打印?");
    EXPECT_EQ(boxes_[0].caption, "警告");
    EXPECT_EQ(boxes_[0].flags, platform::ui::MB_YESNO | platform::ui::MB_TOPMOST);
    EXPECT_EQ(codes_, std::vector<int>{kColdHeadLogCode});
    EXPECT_TRUE(ConfirmNozzleTemperature(Deps(platform::ui::IDYES)));

    // Head 2 is still cold and the answer is still No, yet the job may go on: a printing pattern
    // skips the question.
    pattern_ = true;
    boxes_.clear();
    EXPECT_TRUE(ConfirmNozzleTemperature(Deps(platform::ui::IDNO)));
    EXPECT_TRUE(boxes_.empty());
}

// Point types count from 0 and VSD numbers from 1, so type 0 matches VSD 1 and type 1 matches VSD
// 2. One board that does not match is enough for a difference.
TEST_F(PreJobChecks, PointTypesAreComparedWithTheVsdNumber)
{
    Build(2);
    std::vector<Cwinpcap*> boards = rig_->rig.links->Boards();
    ASSERT_TRUE(jobtest::Eventually([&] { return boards[1]->GetParamValue("电压设置值", "pointtype") == 0; }));
    EXPECT_FALSE(AnyBoardPointTypeDiffers(boards, 1));
    EXPECT_TRUE(AnyBoardPointTypeDiffers(boards, 2));

    PointTypeSender::Deps deps;
    deps.boards = [&] { return boards; };
    deps.codec = rig_->codec;
    deps.pointTypeMessage = rig_->rig.messages->GetMessage("点类型");
    deps.sleepMs = [](int) {};
    ASSERT_TRUE(PointTypeSender(deps).SendBoardWaveformNoCheck(1, 1, 1));
    // The comparison uses what the board reports, so the test waits for the new type to come back
    // after the send.
    ASSERT_TRUE(jobtest::Eventually([&] { return boards[1]->GetPointType() == 1; }));
    struct Case {
        int vsdNumber;
        bool differs;
    };
    // Board 0 still has type 0 and board 1 now has type 1, so whichever number is asked for, one
    // of them differs.
    for (Case c : {Case{1, true}, Case{2, true}}) EXPECT_EQ(AnyBoardPointTypeDiffers(boards, c.vsdNumber), c.differs);
    // Board 1 alone agrees with VSD 2, which shows that the difference above came from board 0.
    EXPECT_FALSE(AnyBoardPointTypeDiffers({boards[1]}, 2));
    EXPECT_TRUE(HasCurrentJobPath());
}

}  // namespace
