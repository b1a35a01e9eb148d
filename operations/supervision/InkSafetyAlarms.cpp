/*
 * Picks one alarm text per check by letting later tests overwrite earlier ones: waste ink, then
 * the supplies in table order, then the safety raster, which therefore wins. The text is kept for
 * LastAlarmText and shown when the repeat stopwatch has passed the warning span. A raster alarm
 * during a job also pauses it through a helper thread.
 */
#include "operations/supervision/InkSafetyAlarms.h"

namespace {

struct SupplyAlarm {
    // v5Sensor is looked up on board 0 of a V5 machine, sensor on board 1 of other machines.
    int v5Sensor, sensor;
    const char* english;
    const char* chinese;
};

constexpr SupplyAlarm kSupplyAlarms[] = {
    {15, 3, "The combined supply is short of yellow ink, please add yellow ink!", "黄色墨水缺墨，请添加黄色墨水!"},
    {16, 4, "The combined supply is short of magenta ink, please add magenta ink!", "红色墨水缺墨，请添加红色墨水!"},
    {17, 5, "The combined supply is short of cyan ink, please add cyan ink!", "蓝色墨水缺墨，请添加蓝色墨水!"},
    {18, 6, "The combined supply is short of black ink, please add black ink!", "黑色墨水缺墨，请添加黑色墨水!"},
};

}  // namespace

void InkSafetyAlarms::CheckInkAndSafetyAlarms()
{
    MachineState& s = window_.State();
    std::string text;
    if (window_.WasteInkAlarmLamp() && window_.SensorState(0, 7) != 0)
        text = Pick("废墨桶满,请清理废墨!", "The waste ink bucket is full, please clean up the waste ink!");

    // Since v5 includes this test, a machine with one board skips both the supply and the raster
    // checks.
    const bool multiBoard = window_.BoardCount() > 1;
    const bool v5 = multiBoard && window_.IsV5();
    if (multiBoard && window_.CombinedSupplyAlarmLamp()) {
        for (const SupplyAlarm& alarm : kSupplyAlarms) {
            // The signal must have stood for more than 5 s. If magenta and black both qualify, the
            // black text remains because its row comes later.
            const bool active =
                v5 ? window_.SensorActiveFor(alarm.v5Sensor, 5, 0) : window_.SensorActiveFor(alarm.sensor, 5, 1);
            if (active) text = Pick(alarm.chinese, alarm.english);
        }
    }
    if (v5 && window_.SensorActiveFor(19, 1, 0)) {
        text = Pick("安全光栅触发，打印暂停，请检查!", "Security raster trigger, print pause, please check!");
        // The operator pause, not the monitor's: the toolbar's next click then continues the job
        // instead of pausing it again. Only the caller that sets it starts the pause.
        if (s.printJobRunning.load() && MachineState::Claim(s.operatorPause)) {
            window_.DisableToolbar();
            // Run on a helper so that the check does not wait for the pause. The lambda uses this
            // object, which is why the destructor joins the helpers.
            helpers_.Start([this] {
                window_.WriteLog(0, "打印暂停,墨水缺墨!");
                window_.State().pauseRequest = 1;
                window_.PausePrintAsync();
                window_.ShowPausedToolbar();
            });
        }
    }
    {
        std::lock_guard<std::mutex> hold(textLock_);
        lastText_ = text;
    }
    if (text.empty()) {
        warningWatch_.Restart();
        // Counting from the clock's start lets the stopwatch read high, so a new alarm need not
        // wait out a span once the clock has run that long.
        window_.SetAlarmRepeatFromStart();
        return;
    }
    if (window_.AlarmRepeatSeconds() > window_.WarnSpan() && !s.messageBoxShown.load())
        window_.StartAlarmMessage(text);
}

std::string InkSafetyAlarms::LastAlarmText()
{
    std::lock_guard<std::mutex> hold(textLock_);
    return lastText_;
}
