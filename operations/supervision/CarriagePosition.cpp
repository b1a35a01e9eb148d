/*
 * Turns board 0's Pose into a carriage position in millimetres and builds the status line from it.
 * The worker runs Cycle, which leaves its results in atomics for the getters and
 * FormatPositionStatusText to read from other threads. The callbacks have no lock, so they must be
 * set before Start.
 */
#include "operations/supervision/CarriagePosition.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "boardlink/link/Cwinpcap.h"
#include "common/LangText.h"
#include "platform/os/TextCodec.h"

void CarriagePosition::UseLink(Cwinpcap* board0)
{
    // Both lambdas keep the raw pointer, so the board must outlive their use. With a null board
    // each field reads 0.
    reader_ = [board0](const std::string& field) {
        return board0 != nullptr ? board0->GetParamValue("板卡状态", field) : 0.0;
    };
    resetPoseWindow_ = [board0] {
        if (board0 != nullptr) board0->ResetPoseRange();
    };
}

void CarriagePosition::Start()
{
    worker_.Start([this](const WorkerThread::SleepFn& own) {
        // An injected sleep need not know of the worker's stop request, so the loop tests
        // StopRequested itself.
        const WorkerThread::SleepFn& sleep = sleep_ ? sleep_ : own;
        while (!worker_.StopRequested()) {
            Cycle();
            if (!sleep(kPeriodMs)) break;
        }
    });
}

void CarriagePosition::Cycle()
{
    const double moving = Field("ymoveStatus");
    if (moving != 0.0 && restartYMovement_) restartYMovement_();  // NaN counts as moving
    const double resolution = xResolution_ ? xResolution_() : 0.0;
    const double pose = Field("Pose");
    // Pose over resolution is inches: 1440 at 720 gives 2 inches, stored as 50.8 mm. A zero
    // resolution or a quotient that is not finite gives 0.
    const double x = resolution != 0.0 && std::isfinite(pose / resolution) ? pose / resolution * 25.4 : 0.0;
    previousXmm_ = xMm_.load();
    xMm_ = x;
    if (resetPoseWindow_) resetPoseWindow_();
}

std::string CarriagePosition::FormatPositionStatusText()
{
    const double y = Field("Y_QEP1_Position");
    // Converting a double outside the int range is undefined, so NaN, infinity and magnitudes from
    // 2^31 up show as 0 pulses.
    const int yPulses = std::isfinite(y) && std::fabs(y) < 2147483648.0 ? static_cast<int>(y) : 0;
    const double x = std::max(0.0, xMm_.load());
    const std::string format = PickLangString("Y(脉冲):%d , X(mm):%.2f", "Y(Plus):%d , X(mm):%.2f");
    char text[96];
    std::snprintf(text, sizeof text, format.c_str(), yPulses, x);
    return text + GetStatusSuffix();
}

void CarriagePosition::UpdatePositionStatusText()
{
    if (statusText_) statusText_(platform::Utf8ToUtf16(FormatPositionStatusText()));
}
