/*
 * Checks which ink or safety alarm is chosen from the sensors, the board count and the machine
 * type, how often it is shown, and when it pauses a job. The fake window holds the sensor readings
 * in two maps, debounced ones and ones active for long enough, and records the messages shown. The
 * alarms share a warning stopwatch with the test, both on the window's fake clock. A pause is
 * requested on a helper thread, so JoinHelpers has to come before its count is read.
 */
#include <gtest/gtest.h>

#include "tests/operations/supervision/SupervisionFakes.h"

namespace {

struct AlarmCase {
    const char* name;
    int boards;
    bool v5;
    std::vector<std::pair<int, int>> on;      // debounced (board, sensor) on
    std::vector<std::pair<int, int>> active;  // active for long enough
    const char* text;                         // "" none
};

TEST(InkSafetyAlarms, ChoosesTheLastAlarmThatApplies)
{
    // Where two alarms apply, the later check wins: black ink replaces waste ink, and the safety
    // raster replaces yellow ink.
    const AlarmCase cases[] = {
        {"waste ink", 3, false, {{0, 7}}, {}, "废墨桶满,请清理废墨!"},
        {"waste and black ink", 3, false, {{0, 7}}, {{1, 6}}, "黑色墨水缺墨，请添加黑色墨水!"},
        {"yellow on a V5", 3, true, {}, {{0, 15}}, "黄色墨水缺墨，请添加黄色墨水!"},
        {"single board: waste ink only", 1, false, {{0, 7}}, {{1, 6}}, "废墨桶满,请清理废墨!"},
        {"single board V5 raster ignored", 1, true, {}, {{0, 19}}, ""},
        {"raster on a V5", 3, true, {}, {{0, 15}, {0, 19}}, "安全光栅触发，打印暂停，请检查!"},
        {"raster not on other machines", 3, false, {}, {{0, 19}}, ""},
        {"none", 3, false, {}, {}, ""},
    };
    for (const AlarmCase& c : cases) {
        // A new window and new alarms per row, so no alarm or repeat time carries over from the
        // row before.
        FakeSupervisionWindow w;
        w.boards = c.boards;
        w.v5 = c.v5;
        for (auto s : c.on) w.sensors[s] = 1;
        for (auto s : c.active) w.activeSensors[s] = true;
        SharedWatch warning(&w.clock);
        InkSafetyAlarms alarms(w, warning);
        alarms.CheckInkAndSafetyAlarms();
        EXPECT_EQ(alarms.LastAlarmText(), c.text) << c.name;
        EXPECT_EQ(w.shown.size(), std::string(c.text).empty() ? 0u : 1u) << c.name;
    }
}

struct AlarmTest : ::testing::Test {
    // The order of these members matters: the stopwatch takes the window's clock, and the alarms
    // take both.
    FakeSupervisionWindow w;
    SharedWatch warning{&w.clock};
    InkSafetyAlarms alarms{w, warning};
};

TEST_F(AlarmTest, SafetyRasterWhilePrintingPausesOnce)
{
    w.v5 = true;
    w.state.printJobRunning = 1;
    w.activeSensors[{0, 19}] = true;
    // The raster stays active through five checks, but one pause must come of them.
    for (int i = 0; i < 5; ++i) alarms.CheckInkAndSafetyAlarms();
    alarms.JoinHelpers();
    EXPECT_EQ(w.pauseAsyncCount.load(), 1);
    // The operator's pause: the toolbar's next click continues the job rather than pausing again.
    EXPECT_EQ(w.state.operatorPause.load(), 1);
    EXPECT_EQ(w.state.alarmPause.load(), 0);
    EXPECT_EQ(w.state.pauseRequest.load(), 1);
}

TEST_F(AlarmTest, SafetyRasterDoesNotPauseAJobTheOperatorPaused)
{
    w.v5 = true;
    w.state.printJobRunning = 1;
    w.state.operatorPause = 1;
    w.activeSensors[{0, 19}] = true;
    alarms.CheckInkAndSafetyAlarms();
    // Joined first so that the zero is final: a pause still on its way would otherwise be missed.
    alarms.JoinHelpers();
    EXPECT_EQ(w.pauseAsyncCount.load(), 0);
}

TEST_F(AlarmTest, APersistingAlarmRepeatsAfterTheWarnSpan)
{
    w.sensors[{0, 7}] = 1;
    alarms.CheckInkAndSafetyAlarms();
    EXPECT_EQ(w.shown.size(), 1u);  // at once: the repeat watch reads the time since the start
    // 179 s is still within the warn span and 181 s is past it, so the repeat falls between the
    // two.
    w.clock.Advance(179);
    alarms.CheckInkAndSafetyAlarms();
    EXPECT_EQ(w.shown.size(), 1u);
    w.clock.Advance(2);
    alarms.CheckInkAndSafetyAlarms();
    EXPECT_EQ(w.shown.size(), 2u);
    // The warning stopwatch shows how long the alarm has stood.
    EXPECT_NEAR(warning.Seconds(), 181, 1e-6);
}

TEST_F(AlarmTest, AnOpenBoxHoldsTheAlarmBack)
{
    w.sensors[{0, 7}] = 1;
    w.state.messageBoxShown = 1;
    // A first check shows a standing alarm at once, as in the test above, so the empty list is due
    // to the open box.
    alarms.CheckInkAndSafetyAlarms();
    EXPECT_TRUE(w.shown.empty());
}

TEST_F(AlarmTest, AnAlarmThatClearsAndReturnsIsShownAtOnce)
{
    w.sensors[{0, 7}] = 1;
    alarms.CheckInkAndSafetyAlarms();
    // 10 s is far below the warn span, so the second message can come only from the alarm having
    // cleared in between.
    w.clock.Advance(10);
    w.sensors[{0, 7}] = 0;
    alarms.CheckInkAndSafetyAlarms();
    EXPECT_NEAR(warning.Seconds(), 0, 1e-9);
    w.sensors[{0, 7}] = 1;
    alarms.CheckInkAndSafetyAlarms();
    EXPECT_EQ(w.shown.size(), 2u);
}

}  // namespace
