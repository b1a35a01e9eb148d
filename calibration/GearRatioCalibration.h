#pragma once
// The carriage gear-ratio calibration against the linear grating: with the ratio set to 1.0
// (65536 in 16.16) the carriage moves a short run and then a measured run; the grating counts of
// the measured run give the new ratio. It runs on a worker thread; every request goes to the main
// dialog through `request` (SendMessage, so the UI thread keeps painting meanwhile).
//
// Choices:
// - Every wait on "PWMxx_Complete" ends after kMotionLimitMs; a run that ends without a new ratio
//   (grating error, a move that never ends) writes the ratio read before the calibration back to
//   the board, so the carriage does not keep running at 1.0.
#include <cstdint>
#include <functional>

#include "operations/procedures/MachineProcedures.h"  // MotorMoveRequest

struct GearRatioSteps {
    // SendMessage to the main dialog.
    std::function<intptr_t(uint32_t message, uintptr_t wParam, intptr_t lParam)> request;
    // A field of "板卡状态".
    std::function<double(const char* field)> boardState;
    // `gear_ratio` of "EEPROM设置" (set runs on the UI thread).
    std::function<double()> readRatio;
    std::function<void(double ratio)> setRatio;
    // 1172 with the page's parameter base; false when the page is gone.
    std::function<bool()> applyPageSettings;
    std::function<void(int ms)> sleep;
};

struct GearRatioResult {
    enum Outcome { Calibrated, GratingError, MotionTimedOut } outcome = GratingError;
    int64_t start = 0;
    int64_t end = 0;
    uint32_t ratio = 0;       // the new ratio, or the one written back
};

class GearRatioCalibration {
public:
    static constexpr uint32_t kUnitRatio = 65536;
    static constexpr int kFirstMove = 1000;
    static constexpr int kMinimumCounts = 10;
    static constexpr uint64_t kMotionLimitMs = 60000;

    // maxSpeedX, minSpeed and pulses from the page (Max Speed(X), Min Speed, PWM Quantity).
    static GearRatioResult Run(GearRatioSteps& steps, int maxSpeedX, int minSpeed, int pulses,
                               uint64_t motionLimitMs = kMotionLimitMs);
    // pulses x 65536 / counts, rounded.
    static uint32_t RatioOf(int pulses, int64_t counts);

private:
    static bool WaitMotionEnd(GearRatioSteps& steps, uint64_t limitMs);
};
