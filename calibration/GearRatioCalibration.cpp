/*
 * Measures how many position counts the carriage covers for a known number of pulses and derives
 * the gear ratio from it. Run sets the unit ratio, makes a first move, notes the position, makes
 * the measured move and compares. Success stores the new ratio; a timeout or an implausible
 * distance puts the old one back. It blocks its caller until then, through sleeps and polling.
 */
#include "calibration/GearRatioCalibration.h"

#include <cmath>

#include "platform/os/Clock.h"
#include "shell/MainDialogRequests.h"

namespace {
constexpr int kSettleMs = 500;
const char kGearRatioField[] = "gear_ratio";
}  // namespace

// Equal pulses and counts give kUnitRatio, twice as many counts give half of it. The 0.5 rounds to
// nearest, results too large for 32 bits stop at the maximum, and counts of 0 or less give 0
// instead of a division.
uint32_t GearRatioCalibration::RatioOf(int pulses, int64_t counts) {
    if (counts <= 0) return 0;
    const double ratio = double(pulses) * kUnitRatio / double(counts) + 0.5;
    return ratio >= 4294967295.0 ? 4294967295u : uint32_t(ratio);
}

// A state of 1 means still moving. Returns false once more than limitMs has passed with the state
// still 1.
bool GearRatioCalibration::WaitMotionEnd(GearRatioSteps& steps, uint64_t limitMs) {
    const uint64_t start = platform::TickCount64();
    while (steps.boardState("PWMxx_Complete") == 1) {
        if (platform::TickCount64() - start > limitMs) return false;
        steps.sleep(1);
    }
    return true;
}

GearRatioResult GearRatioCalibration::Run(GearRatioSteps& steps, int maxSpeedX, int minSpeed, int pulses,
                                         uint64_t motionLimitMs) {
    GearRatioResult result;
    steps.request(request::kInkStackOrigin, 0, 0);
    MotorMoveRequest move;
    move.maxspeed = maxSpeedX;
    move.minspeed = minSpeed;
    move.acctime = 0.4;
    move.moven = kFirstMove;
    move.motorid = 1;
    move.direction = 1;

    const double before = steps.readRatio();
    // The value is set first, then the request names the field to write; the name travels as a
    // pointer, so it must stay valid during the request.
    const auto writeRatio = [&steps](double ratio) {
        steps.setRatio(ratio);
        steps.request(request::kWriteNamedParameter, reinterpret_cast<uintptr_t>(kGearRatioField), 0);
    };
    // Every way out without a new ratio puts the old one back on the board; a ratio never read
    // (0) is not one to run with, so 1.0 stays.
    const auto restore = [&](GearRatioResult::Outcome outcome) {
        if (before > 0) writeRatio(before);
        result.outcome = outcome;
        result.ratio = before > 0 ? uint32_t(before) : kUnitRatio;
        return result;
    };
    // A move that did not end in time is stopped before anything else: the old ratio must not be
    // written under a carriage that still runs at 1.0.
    const auto stopCarriage = [&] {
        MotorMoveRequest stop;
        stop.motorid = move.motorid;
        stop.stop = true;
        steps.request(request::kManualMove, reinterpret_cast<uintptr_t>(&stop), 1);
    };
    // Both moves run at the unit ratio, because RatioOf scales from it; measuring under the old
    // ratio would mix that into the result.
    writeRatio(kUnitRatio);
    steps.sleep(kSettleMs);

    steps.request(request::kManualMove, reinterpret_cast<uintptr_t>(&move), 1);
    // Gives the move time to begin: if the state is not yet 1, WaitMotionEnd returns at once as if
    // the move were over.
    steps.sleep(kSettleMs);
    if (!WaitMotionEnd(steps, motionLimitMs)) {
        stopCarriage();
        return restore(GearRatioResult::MotionTimedOut);
    }
    result.start = int64_t(steps.boardState("Pose"));

    // Only the distance changes, so the measured move keeps the motor, direction and speeds of the
    // first.
    move.moven = pulses;
    steps.request(request::kManualMove, reinterpret_cast<uintptr_t>(&move), 1);
    steps.sleep(kSettleMs);
    if (!WaitMotionEnd(steps, motionLimitMs)) {
        stopCarriage();
        return restore(GearRatioResult::MotionTimedOut);
    }
    steps.sleep(kSettleMs);
    result.end = int64_t(steps.boardState("Pose"));

    const int64_t difference = result.end - result.start;
    // A position that went backwards or grew by fewer than kMinimumCounts is no basis for a ratio.
    if (result.start > result.end || difference < kMinimumCounts) return restore(GearRatioResult::GratingError);
    result.ratio = RatioOf(pulses, difference);
    // Set before applyPageSettings, so that call finds the new value already in place.
    steps.setRatio(result.ratio);
    steps.applyPageSettings();
    result.outcome = GearRatioResult::Calibrated;
    return result;
}
