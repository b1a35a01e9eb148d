#pragma once
// The ink and safety alarms of the status monitor: waste-ink bucket, combined ink supply per
// colour, safety raster. The last alarm that applies is shown, at most once per warning span;
// the warning stopwatch measures how long an alarm has stood, and the safety raster pauses a
// printing job once (the operator pause is claimed by compare-exchange).
#include <string>

#include "boardlink/motion/MachineState.h"
#include "operations/supervision/SupervisionSupport.h"

class InkAlarmServices {
public:
    virtual ~InkAlarmServices() = default;
    virtual MachineState& State() = 0;
    virtual int BoardCount() = 0;
    virtual uint8_t SensorState(int board, int sensor) = 0;
    // The sensor's stopwatch on that board exceeds the seconds and it is on.
    virtual bool SensorActiveFor(int sensor, int seconds, int board) = 0;
    virtual bool WasteInkAlarmLamp() = 0;
    virtual bool CombinedSupplyAlarmLamp() = 0;
    virtual bool IsV5() = 0;
    virtual int WarnSpan() = 0;  // "warn_span.txt": below 10 gives 180
    virtual bool EnglishMode() = 0;
    virtual void WriteLog(int code, const std::string& text) = 0;
    virtual void DisableToolbar() = 0;
    virtual void PausePrintAsync() = 0;
    virtual void ShowPausedToolbar() = 0;
    // The alarm repeat stopwatch: its reading, its start set to the clock's start, and the alarm
    // box thread (it restarts the stopwatch when the box closes).
    virtual double AlarmRepeatSeconds() = 0;
    virtual void SetAlarmRepeatFromStart() = 0;
    virtual void StartAlarmMessage(const std::string& text) = 0;
};

class InkSafetyAlarms {
public:
    InkSafetyAlarms(InkAlarmServices& window, SharedWatch& warningWatch) : window_(window), warningWatch_(warningWatch) {}
    ~InkSafetyAlarms() { helpers_.JoinAll(); }

    void CheckInkAndSafetyAlarms();
    // The alarm text the last check chose (empty: none).
    std::string LastAlarmText();
    void JoinHelpers() { helpers_.JoinAll(); }

private:
    std::string Pick(const char* chinese, const char* english) { return window_.EnglishMode() ? english : chinese; }

    InkAlarmServices& window_;
    SharedWatch& warningWatch_;
    std::mutex textLock_;
    std::string lastText_;
    HelperThreads helpers_;
};
