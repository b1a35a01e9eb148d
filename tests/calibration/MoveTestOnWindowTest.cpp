// The move test page in the setup wizard of a main window over a simulated board with a grating:
// a carriage move reaches the board, and the gear-ratio calibration stores the ratio the grating
// gives, or puts the board's old ratio back after a grating error or a move that never ends.
#include <gtest/gtest.h>

#include "calibration/CMoveTestDlg.h"
#include "codec/Decode.h"
#include "platform/os/TextCodec.h"
#include "platform/ui/DialogInput.h"
#include "tests/settings/WizardOnWindowFixture.h"

namespace quenlotest {
namespace {

using namespace platform::ui;
using Page = CMoveTestDlg;
constexpr uint32_t kGearRatioByte = 234;  // four bytes, high byte first
constexpr double kOldRatio = 70000;

class MoveTestOnWindow : public WizardOnWindowFixture {
protected:
    void RegisterPages(WizardPageRegistry& registry) override { RegisterMoveTestPage(registry); }
    std::vector<uint8_t> BoardImage() override {
        std::vector<uint8_t> image = MainBoardImage(1);
        SetSetting(image, "gear_ratio", 60000);
                return image;
    }
    uint32_t BoardRatio() const {
        uint32_t v = 0;
        for (uint32_t i = 0; i < 4; ++i) v = (v << 8) | sims_[0]->EepromByte(kGearRatioByte + i);
        return v;
    }
    // The window's copy and the board both hold `ratio`, as after a configuration read.
    void SetRatio(double ratio) {
        EXPECT_TRUE(ui_->Loop().Send([&] {
            base_.SetParameterValue("gear_ratio", ratio, CMessageInfoBase::kEepromMessage);
            requests_->Dispatch(request::kWriteNamedParameter, reinterpret_cast<uintptr_t>("gear_ratio"), 0);
        }));
        EXPECT_TRUE(Eventually([&] { return BoardRatio() == ratio; }));
    }
    Page* OpenPage() {
        Page* page = nullptr;
        EXPECT_TRUE(ui_->Loop().Send([&] {
            host_->ShowConfigWnd(CConfigWnd::kMoveTestPage);
            page = dynamic_cast<Page*>(host_->Wizard()->GetPage(CConfigWnd::kMoveTestPage));
        }));
        return page;
    }
    GearRatioResult Calibrate(Page& page) {
        script_.AnswerMessageBox(IDYES);
        EXPECT_TRUE(ui_->Loop().Send([&] { EXPECT_TRUE(DialogInput(page).Click(Page::IDC_SET_GEAR)); }));
        EXPECT_TRUE(Eventually([&] { return !page.IsCalibrating(); }, 60));
        GearRatioResult result;
        ui_->Loop().Send([&] { result = page.LastCalibration(); });
        return result;
    }
};

TEST_F(MoveTestOnWindow, MoveAndGetPositionFollowTheCarriage) {
    Page* page = OpenPage();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(BoardRatio(), 60000u);
    script_.AnswerMessageBox(IDYES);  // the ink stack question of a carriage move
    ASSERT_TRUE(ui_->Loop().Send([&] {
        DialogInput input(*page);
        EXPECT_TRUE(input.EnterText(Page::IDC_PULSES, u"2000"));
        EXPECT_TRUE(input.Click(Page::IDC_GET_POSITION));
        EXPECT_TRUE(input.Click(Page::IDC_MOVE));
    }));
    EXPECT_TRUE(Eventually([&] { return sims_[0]->MotorPosition(1) == 2000 && !sims_[0]->MotorMoving(1); }));
    EXPECT_TRUE(Eventually([&] { return window_->Messages().GetCodec()->getParmentValue(
                                            window_->Messages().GetMessage("板卡状态"), "Pose") == 2000; }));
    std::u16string difference;
    ASSERT_TRUE(ui_->Loop().Send([&] {
        EXPECT_TRUE(DialogInput(*page).Click(Page::IDC_GET_POSITION));
        difference = page->GetDlgItemText(Page::IDC_DIFFERENCE);
    }));
    EXPECT_EQ(difference, u"2000");
}

TEST_F(MoveTestOnWindow, GearRatioFromTheGratingOrTheOldRatioBack) {
    SetRatio(kOldRatio);
    Page* page = OpenPage();
    ASSERT_NE(page, nullptr);
    struct Case {
        double countsPerPulse;
        GearRatioResult::Outcome outcome;
        uint32_t ratio;
    };
    const Case cases[] = {
        {1, GearRatioResult::Calibrated, 65536},
        {0.5, GearRatioResult::Calibrated, 131072},
        {5.0 / 30000, GearRatioResult::GratingError, 131072},  // the ratio before this run
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.countsPerPulse);
        // Each run starts at the origin, inside the travel limit.
        sims_[0]->SetMotorPosition(1, 0);
        sims_[0]->SetGratingCounts(c.countsPerPulse);
        ASSERT_TRUE(Eventually([&] { return window_->Messages().GetCodec()->getParmentValue(
                                                window_->Messages().GetMessage("板卡状态"), "Pose") == 0; }));
        const GearRatioResult r = Calibrate(*page);
        std::string boxes;
        for (const auto& shown : script_.Shown()) boxes += platform::Utf16ToUtf8(shown.box.text) + "\n";
        EXPECT_EQ(r.outcome, c.outcome) << boxes;
        EXPECT_EQ(r.end - r.start, int64_t(30000 * c.countsPerPulse + 0.5));
        EXPECT_EQ(sims_[0]->MotorPosition(1), 31000) << "both moves ran";
        if (c.outcome == GearRatioResult::Calibrated) {
            EXPECT_EQ(r.start, int64_t(1000 * c.countsPerPulse));
        }
        EXPECT_TRUE(Eventually([&] { return BoardRatio() == c.ratio && window_->GetEepromQueueSize() == 0; }))
            << BoardRatio();
    }
    EXPECT_EQ(platform::Utf16ToUtf8(script_.Shown().back().box.text),
              "光栅值错误，请检查光栅或光栅读头。请重新校准齿轮比，切勿断电！");
}

TEST_F(MoveTestOnWindow, MoveThatNeverEndsStopsAtTheTimeLimitWithTheOldRatio) {
    SetRatio(kOldRatio);
    Page* page = OpenPage();
    ASSERT_NE(page, nullptr);
    window_->Motion().SetMotionWaitLimit(1.0);
    page->SetMotionLimitMs(2000);
    sims_[0]->SetGratingCounts(1);
    FaultPlan faults;
    faults.stallMotors = true;
    sims_[0]->SetFaults(faults);
    const GearRatioResult r = Calibrate(*page);
    EXPECT_EQ(r.outcome, GearRatioResult::MotionTimedOut);
    // The carriage is stopped first (a stalled motor runs until stopped), so the old ratio goes
    // back to the board while the fault still stands.
    EXPECT_FALSE(sims_[0]->MotorMoving(1));
    EXPECT_TRUE(Eventually([&] { return BoardRatio() == kOldRatio && window_->GetEepromQueueSize() == 0; }));
    sims_[0]->SetFaults(FaultPlan());
}

}  // namespace
}  // namespace quenlotest
