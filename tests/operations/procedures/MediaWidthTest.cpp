// Media width measurement and the release-protection step against a simulated board whose media
// sensor follows the carriage over set media edges.
#include <gtest/gtest.h>

#include <cstdio>

#include "ProcedureRig.h"
#include "platform/os/Folders.h"
#include "tests/common/ProgramFolderFixture.h"

namespace {

using proctest::Eventually;
using proctest::LogLine;
using proctest::ProcedureRig;

// About 28.35 dots per millimetre, so 100 mm is about 2835 dots and 700 mm about 19843. The tests
// speak in millimetres, the board and the settings in dots.
constexpr double kDotsPerMm = 720.0 / 25.4;

class MediaWidthTest : public ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        ASSERT_TRUE(platform::MakeDir(Exe("Log")));
        rig_ = std::make_unique<ProcedureRig>(1, 4.0);  // slow enough for the sensor samples under sanitizers
        ASSERT_TRUE(rig_->Connect());
        rig_->Set("y_test_paper", 2);  // state 2: media under the sensor
        // This length and the deviation below come back in the origin text: the start edge in
        // millimetres, plus 50, minus 3.
        rig_->Set("m_senser_printer_length", 50);
        rig_->Set("m_x_deviation", 3);
        // A width that no measurement here would give; finding it unchanged proves that a failed
        // measurement stored nothing.
        rig_->Set("m_material_width", 1234);
    }
    void TearDown() override
    {
        rig_.reset();
        ProgramFolderTest::TearDown();
    }
    // Sets the media edges and the end of the carriage's travel together, since a test depends on
    // which of them the carriage reaches first.
    void Media(std::vector<std::pair<double, double>> spansMm, double terminalMm)
    {
        std::vector<MediaSensor::Span> spans;
        for (auto [from, to] : spansMm) spans.push_back({from * kDotsPerMm, to * kDotsPerMm});
        rig_->sims[0]->SetMediaSpans(spans);
        rig_->Set("terminal_position", int(terminalMm * kDotsPerMm));
    }
    void Measure()
    {
        rig_->TakeSent("参数设置", {});
        rig_->procedures->StartPaperWidthTest();
        // Checked straight after the start, without waiting: the running state must already be set
        // when the call returns.
        EXPECT_TRUE(rig_->procedures->IsMediaMeasurementRunning());
        ASSERT_TRUE(Eventually([&] { return rig_->procedures->GetThreadCount() == 0; }, 120));
        EXPECT_FALSE(rig_->procedures->IsMediaMeasurementRunning());
        EXPECT_EQ(rig_->state.toolbarProcedureRunning.load(), 0);
        // The flags are read only once the thread has gone, so they are its final values.
        EXPECT_EQ(rig_->state.mediaMeasurement.load(), 0);
        EXPECT_EQ(rig_->state.statusLoopEnabled.load(), 1);
    }
    std::vector<int> Logged(const std::string& prefix)
    {
        std::vector<int> values;
        for (const LogLine& l : rig_->host->Logs())
            if (l.text.rfind(prefix, 0) == 0) values.push_back(std::stoi(l.text.substr(prefix.size())));
        return values;
    }
    bool Shown(const std::string& chinese)
    {
        for (const auto& m : rig_->host->ShownMessages())
            if (m.chinese == chinese) return true;
        return false;
    }
    static std::string Fixed2(double v)
    {
        char text[64];
        std::snprintf(text, sizeof text, "%.2f", v);
        return text;
    }
    void ExpectMeasured(double fromMm, double widthMm)
    {
        const std::vector<int> starts = Logged("测纸开始:");
        ASSERT_FALSE(starts.empty());
        // The last logged start counts, because a discarded strip logs its own edges before it.
        const int start = starts.back();
        // The sensor is sampled from the status frames while the carriage travels.
        EXPECT_NEAR(start, fromMm * kDotsPerMm, 400);
        ASSERT_EQ(rig_->host->xOriginTexts.size(), 1u);
        // Worked out from the logged start and not from the nominal edge, so the text can be
        // compared exactly. A start of 2835 gives 100.01 + 50 - 3 = 147.01.
        EXPECT_EQ(rig_->host->xOriginTexts[0], Fixed2(start / 720.0 * 25.4 + 50 - 3));
        const double width = rig_->Get("m_material_width");
        // 400 dots are about 14 mm, the room left for the distance travelled between two samples.
        EXPECT_NEAR(width, widthMm * kDotsPerMm, 400);
        // One batch is queued per measurement, and it has to hold the new width.
        ASSERT_EQ(rig_->host->queued.size(), 1u);
        EXPECT_NE(std::find(rig_->host->queued[0].begin(), rig_->host->queued[0].end(), "m_material_width"),
                  rig_->host->queued[0].end());
        EXPECT_LT(rig_->sims[0]->MotorPosition(MotionModel::kX), 1.0) << "the carriage returns home";
    }

    std::unique_ptr<ProcedureRig> rig_;
};

TEST_F(MediaWidthTest, EdgesSevenHundredMillimetresApartGiveOriginAndWidth)
{
    Media({{100, 800}}, 1000);
    Measure();
    ExpectMeasured(100, 700);
    const auto sent = rig_->TakeSent("参数设置", {"maxspeed", "motorid"});
    bool travel = false;
    // Other moves are sent as well, so one message for motor 1 at this speed is enough.
    for (const auto& s : sent) travel |= s.at("motorid") == 1 && s.at("maxspeed") == 1000;
    EXPECT_TRUE(travel) << "the sweep runs at 1000 at 720 dpi";
    EXPECT_TRUE(rig_->host->ShownMessages().empty());
}

TEST_F(MediaWidthTest, ANarrowStripBeforeTheMediaIsLoggedAndDiscarded)
{
    // The strip is 300 mm wide and the media 700 mm. Only the second may give the origin and the
    // width.
    Media({{100, 400}, {500, 1200}}, 1300);
    Measure();
    EXPECT_GE(Logged("测纸开始:").size(), 3u) << "start, strip end, start of the media";
    ExpectMeasured(500, 700);
}

TEST_F(MediaWidthTest, NoTrailingEdgeOrNoSensorSettingFindsNoMedium)
{
    struct Case {
        const char* what;
        double yTestPaper;
        std::pair<double, double> span;
    };
    // In the first case the media runs to 2000 mm but the travel ends at 1000 mm, so the carriage
    // meets a leading edge and no trailing one.
    for (const Case& c : {Case{"media beyond the travel", 2, {100, 2000}}, Case{"y_test_paper 255", 255, {100, 800}}}) {
        SCOPED_TRACE(c.what);
        rig_->Set("y_test_paper", c.yTestPaper);
        Media({c.span}, 1000);
        Measure();
        EXPECT_TRUE(Shown("没有感应到介质!"));
        EXPECT_TRUE(rig_->host->xOriginTexts.empty());
        EXPECT_EQ(rig_->Get("m_material_width"), 1234.0);
        EXPECT_LT(rig_->sims[0]->MotorPosition(MotionModel::kX), 1.0);
    }
}

TEST_F(MediaWidthTest, ReleaseProtectionLogsTheStatesOfAParkedMachine)
{
    // The rig has just been connected: its carriage and stack stand at their origins and no wet
    // type has been set. With a fresh board status the call returns false and logs all three
    // states.
    EXPECT_FALSE(rig_->procedures->ReleaseProtection());
    EXPECT_TRUE(rig_->host->Logged("BoolXIsAtOrgin==true"));
    EXPECT_TRUE(rig_->host->Logged("BoolIsSorgin==true"));
    EXPECT_TRUE(rig_->host->Logged("cparmadmin.GetAutoWetType() == 0"));
}

TEST_F(MediaWidthTest, ReleaseProtectionWithBoardStatusOlderThanOneSecondLogsNothing)
{
    // The board stops reporting itself ready: its last ready status grows older.
    rig_->sims[0]->SetInitStatus(0);
    const double start = rig_->clock->Seconds();
    // Half a second beyond the limit, measured on the rig's clock and not in real time.
    ASSERT_TRUE(Eventually([&] { return rig_->clock->Seconds() - start > 1.5; }));
    const size_t before = rig_->host->Logs().size();
    EXPECT_TRUE(rig_->procedures->ReleaseProtection());
    // An unchanged count shows that the call returned before it logged any of the states.
    EXPECT_EQ(rig_->host->Logs().size(), before);
}

}  // namespace
