// The moisturising thread against a simulated board, its long periods on a clock whose sleeps pass
// at once: the period of each type, the suction spans, the capping at the end, and a stop request
// that ends it within one of its 100 ms waits.
#include <gtest/gtest.h>

#include <atomic>

#include "ProcedureRig.h"
#include "operations/procedures/ProcedureRules.h"
#include "platform/os/Folders.h"
#include "tests/common/ProgramFolderFixture.h"

namespace {

using proctest::Eventually;
using proctest::LogLine;
using proctest::ProcedureRig;

TEST(AutoWetPeriod, FollowsTheTypeAndTheTimeoutWithinItsLimits)
{
    EXPECT_EQ(AutoWetPeriodSeconds(1, 60), 60.0);
    EXPECT_EQ(AutoWetPeriodSeconds(2, 60), 600.0);
    EXPECT_EQ(AutoWetPeriodSeconds(3, 60), 1800.0);
    EXPECT_EQ(AutoWetPeriodSeconds(4, 60), 3600.0);
    EXPECT_GT(AutoWetPeriodSeconds(5, 60), 1e12);
}

class AutoWetSprayTest : public ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        ASSERT_TRUE(platform::MakeDir(Exe("Log")));
        rig_ = std::make_unique<ProcedureRig>(1);
        ASSERT_TRUE(rig_->Connect());
        rig_->host->secondsSinceStart = 0;  // the sprays themselves are the flash-spray suite's
        rig_->Set("auto_wet_spray_span", 1);
        rig_->Set("auto_wet_ink_suck_time", 1);
        rig_->Set("auto_wet_ink_suck_span", 100000);
    }
    void TearDown() override
    {
        rig_.reset();
        ProgramFolderTest::TearDown();
    }
    // Runs one thread with the sleeps of its cycle passing at once; the end (homing, capping)
    // runs on the scaled clock again. Returns the log lines from its start.
    std::vector<LogLine> RunToTheEnd()
    {
        rig_->host->onLog = [this](const std::string& text) {
            if (text == "闪喷保湿结束!") rig_->clock->SetFast(false);
        };
        rig_->clock->SetFast(true);
        rig_->procedures->StartAutoWetSprayThread();
        // Each cycle is a spray on the board: a loaded machine stretches the hour of cycles to
        // minutes. The bound only ends a hung thread before ctest's time-out does.
        EXPECT_TRUE(Eventually([&] { return rig_->procedures->GetThreadCount() == 0; }, 500));
        rig_->clock->SetFast(false);
        std::vector<LogLine> logs;
        bool started = false;
        for (const LogLine& l : rig_->host->Logs()) {
            started |= l.text == "闪喷保湿开始!";
            if (started) logs.push_back(l);
        }
        return logs;
    }
    static double At(const std::vector<LogLine>& logs, const std::string& text)
    {
        for (const LogLine& l : logs)
            if (l.text == text) return l.at;
        return -1;
    }
    static std::vector<double> All(const std::vector<LogLine>& logs, const std::string& text)
    {
        std::vector<double> at;
        for (const LogLine& l : logs)
            if (l.text == text) at.push_back(l.at - logs.front().at);
        return at;
    }

    std::unique_ptr<ProcedureRig> rig_;
};

TEST_F(AutoWetSprayTest, TypeOneRunsForItsTimeoutWithinSixtyAndThreeThousandSixHundredSeconds)
{
    struct Case {
        double timeout;
        double seconds;
    };
    // Ten-second cycles: an hour is 360 sprays on the board, not 3600.
    constexpr double kSpan = 10;
    for (const Case& c : {Case{10, 60}, Case{5000, 3600}}) {
        SCOPED_TRACE(c.timeout);
        rig_->Set("auto_wet_type", 1);
        rig_->Set("auto_wet_spray_span", kSpan);
        rig_->Set("m_orgin_spary_wet_timeout", c.timeout);
        ASSERT_TRUE(rig_->motion->MoveInkStackToOrigin(false, true, 0));
        rig_->Settle();
        const size_t before = rig_->host->Logs().size();
        const std::vector<LogLine> all = RunToTheEnd();
        const std::vector<LogLine> logs(all.end() - std::min(all.size(), rig_->host->Logs().size() - before), all.end());
        ASSERT_FALSE(logs.empty());
        const double ran = At(logs, "闪喷保湿结束!") - logs.front().at;
        // Each cycle lasts its pause, so the end is seen within a cycle (and a suction) of it.
        EXPECT_GT(ran, c.seconds);
        EXPECT_LT(ran, c.seconds + kSpan + 1.5);
        EXPECT_EQ(rig_->state.wetSprayRunning.load(), 0);
        EXPECT_EQ(rig_->state.wetSprayFinished.load(), 1);
        EXPECT_NEAR(rig_->sims[0]->MotorPosition(MotionModel::kZ), 2000.0, 1.0) << "capped at the end";
    }
}

TEST_F(AutoWetSprayTest, SuctionWaitsForItsSpanAndASpanOfZeroSucksEveryCycle)
{
    rig_->Set("auto_wet_type", 1);
    rig_->Set("m_orgin_spary_wet_timeout", 60);
    rig_->Set("auto_wet_ink_suck_span", 5);
    std::vector<double> sucks = All(RunToTheEnd(), "吸墨开始");
    ASSERT_GE(sucks.size(), 5u);
    // The first once 5 s have passed, then about 5 s apart (the time of a suction is kept in
    // whole seconds); the last one ends the period.
    EXPECT_GE(sucks[0], 5.0);
    EXPECT_LT(sucks[0], 7.0);
    for (size_t i = 1; i + 1 < sucks.size(); ++i) {
        EXPECT_GE(sucks[i] - sucks[i - 1], 4.0);
        EXPECT_LT(sucks[i] - sucks[i - 1], 8.0);
    }

    ASSERT_TRUE(rig_->motion->MoveInkStackToOrigin(false, true, 0));
    rig_->Settle();
    rig_->state.wetSprayFinished = 0;
    rig_->Set("auto_wet_ink_suck_span", 0);
    const size_t before = rig_->host->Logs().size();
    RunToTheEnd();
    const std::vector<LogLine> all = rig_->host->Logs();
    const std::vector<LogLine> logs(all.begin() + long(before), all.end());
    const size_t cycles = All(logs, "闪喷保湿!").size();
    EXPECT_GT(cycles, 20u);
    EXPECT_EQ(All(logs, "吸墨开始").size(), cycles + 1) << "every cycle and the end";
}

TEST_F(AutoWetSprayTest, AStopRequestEndsTheThreadWithinOneWait)
{
    rig_->Set("auto_wet_type", 5);
    rig_->Set("auto_wet_spray_span", 100);
    rig_->procedures->StartAutoWetSprayThread();
    ASSERT_TRUE(Eventually([&] { return rig_->host->Logged("闪喷保湿开始!"); }));
    ASSERT_TRUE(Eventually([&] { return rig_->state.wetSprayRunning.load() != 0; }));
    const double start = rig_->clock->Seconds();
    rig_->motion->StopAutoWetSpray();
    // Seen within one of the 100 ms waits, not at the end of the 100 s pause: the bound lies far
    // from both, so a loaded machine's scheduling does not reach it.
    EXPECT_LT(rig_->clock->Seconds() - start, 10.0);
    EXPECT_EQ(rig_->state.wetSprayRunning.load(), 0);
    EXPECT_FALSE(rig_->host->Logged("闪喷保湿!"));
    EXPECT_FALSE(rig_->host->Logged("闪喷保湿结束!"));
    EXPECT_TRUE(Eventually([&] { return rig_->procedures->GetThreadCount() == 0; }));
}

TEST_F(AutoWetSprayTest, StoppingTheProceduresEndsARunningThread)
{
    rig_->Set("auto_wet_type", 5);
    rig_->procedures->StartAutoWetSprayThread();
    ASSERT_TRUE(Eventually([&] { return rig_->state.wetSprayRunning.load() != 0; }));
    rig_->procedures->StopThreads();
    EXPECT_EQ(rig_->state.wetSprayRunning.load(), 0);
    EXPECT_EQ(rig_->procedures->GetThreadCount(), 0u);
}

}  // namespace

namespace {

TEST(AutoWetSettings, GettersApplyTheirRules)
{
    MessageSet set;
    CParamStore store;
    store.SetCodec(set.GetMap(), set.GetCodec());
    Decode* codec = set.GetCodec();
    _Message* settings = set.GetMessage(CParamStore::kSettingsMessage);
    auto put = [&](const char* key, double value) { codec->setValue(settings, key, value); };
    struct Case {
        const char* key;
        double value;
        double expected;
        double (*get)(CParamStore&);
    };
    const Case cases[] = {
        {"m_orgin_spary_wet_timeout", 10, 60, [](CParamStore& s) { return s.GetOrginSparyWetTimeout(); }},
        {"m_orgin_spary_wet_timeout", 5000, 3600, [](CParamStore& s) { return s.GetOrginSparyWetTimeout(); }},
        {"m_orgin_spary_wet_timeout", 600, 600, [](CParamStore& s) { return s.GetOrginSparyWetTimeout(); }},
        {"auto_wet_spray_strength", 0, 0.00001, [](CParamStore& s) { return s.GetAutoWetSprayStrength(); }},
        {"auto_wet_spray_strength", 30, 30, [](CParamStore& s) { return s.GetAutoWetSprayStrength(); }},
        {"auto_wet_ink_suck_time", 11, 1, [](CParamStore& s) { return double(s.GetAutoWetInkSuckTime()); }},
        {"auto_wet_ink_suck_time", 7, 7, [](CParamStore& s) { return double(s.GetAutoWetInkSuckTime()); }},
        {"auto_wet_spray_span", 12, 12, [](CParamStore& s) { return double(s.GetAutoWetSpraySpan()); }},
        {"auto_wet_ink_suck_span", 90, 90, [](CParamStore& s) { return double(s.GetAutoWetInkSuckSpan()); }},
        {"auto_wet_spray_mn", 300, 300, [](CParamStore& s) { return double(s.GetAutoWetSprayMn()); }},
        {"m_auto_spay_span", 6, 1, [](CParamStore& s) { return s.GetAutoSpraySpan(); }},
        {"m_auto_spay_span", 0, 1, [](CParamStore& s) { return s.GetAutoSpraySpan(); }},
        {"m_auto_spay_span", 3, 3, [](CParamStore& s) { return s.GetAutoSpraySpan(); }},
    };
    for (const Case& c : cases) {
        put(c.key, c.value);
        EXPECT_DOUBLE_EQ(c.get(store), c.expected) << c.key << " " << c.value;
    }
    EXPECT_EQ(store.GetAutoWetSprayFrequency(), 6);

    codec->Getparmnames(CParamStore::kSettingsMessage);
    put("auto_wet_type", 3);
    codec->Getparmnames(CParamStore::kSettingsMessage);
    store.ClearAutoWetType();
    EXPECT_EQ(store.GetAutoWetType(), 0);
    EXPECT_TRUE(codec->Getparmnames(CParamStore::kSettingsMessage).empty()) << "nothing left to queue";
}

}  // namespace
