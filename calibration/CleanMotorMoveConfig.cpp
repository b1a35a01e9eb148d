/*
 * Loads a motor step's distance and speed into two number fields and stores them again on OK. The
 * step type decides the path: X moves are converted between pulses and millimetres both ways,
 * other moves are shown in the stored unit. OnInitDialog and OnOK must take the same path, or a
 * value would change its unit between opening and saving.
 */
#include "calibration/CleanMotorMoveConfig.h"

#include <cmath>

#include "boardlink/cleaning/CleanStep.h"
#include "platform/os/TextCodec.h"
#include "settings/PageControls.h"

using namespace platform::ui;

// Also false without a step, so callers need no null test of their own for this question.
bool CCleanMotorMoveConfig::IsXMove() const {
    return GetStep() != nullptr &&
           (GetStep()->stepType == kCleanXMoveLeft || GetStep()->stepType == kCleanXMoveRight);
}

bool CCleanMotorMoveConfig::HasSpeed() const {
    return IsXMove() || (GetStep() != nullptr && GetStep()->stepType == kCleanM4MoveUp);
}

bool CCleanMotorMoveConfig::OnInitDialog() {
    distanceEdit_.SubclassDlgItem(IDC_DISTANCE, this);
    distanceSpin_.SubclassDlgItem(IDC_DISTANCE_SPIN, this);
    speedEdit_.SubclassDlgItem(IDC_SPEED, this);
    speedSpin_.SubclassDlgItem(IDC_SPEED_SPIN, this);
    InitNumSpinEdit(&distanceSpin_, &distanceEdit_, 0, 200000, 0, 1, 0.01, "");
    InitNumSpinEdit(&speedSpin_, &speedEdit_, 0, 100000, 0, 1, 0.01, "");
    CleanStep* step = GetStep();
    if (step == nullptr) return true;
    SetWindowText(platform::Utf8ToUtf16(step->stepName));
    // Written at once: Cancel keeps what opening set.
    if (!HasSpeed()) {
        // A type without a speed gets 0 and loses its three speed controls, so no value can be
        // typed that OnOK would drop.
        step->moveSpeed = 0;
        for (int id : {IDC_SPEED, IDC_SPEED_SPIN, IDC_SPEED_LABEL})
            if (DialogControl* control = GetDlgItem(id)) control->ShowWindow(SW_HIDE);
    } else if (step->moveSpeed == 0) {
        // Raised before the fields are filled, so the user sees the speed the step now really has.
        step->moveSpeed = kMinSpeed;
    }
    if (!IsXMove()) {
        distanceSpin_.SetPos(step->moveDistance, 1.0);
        speedSpin_.SetPos(step->moveSpeed, 1.0);
        return true;
    }
    const bool english = settings::IsEnglish(*this);
    SetDlgItemText(IDC_DISTANCE_LABEL, platform::Utf8ToUtf16(english ? "move distance(mm)" : "移动距离(毫米)"));
    SetDlgItemText(IDC_SPEED_LABEL, platform::Utf8ToUtf16(english ? "motor speed(mm/s)" : "电机速度(毫米/秒)"));
    // Pulses per millimetre: at 600 dpi this is about 23.62, so a stored distance of 236 shows as
    // about 9.99 mm.
    const double dotsPerMm = GetXResolutionDpi() / 25.4;
    speedSpin_.SetPos(step->moveSpeed / dotsPerMm, 1.0);
    distanceSpin_.SetPos(step->moveDistance / dotsPerMm, 1.0);
    return true;
}

void CCleanMotorMoveConfig::OnOK() {
    CleanStep* step = GetStep();
    if (step != nullptr && IsXMove()) {
        const double dotsPerMm = GetXResolutionDpi() / 25.4;
        // Adding 0.5 before the cut rounds to the nearest pulse. At 600 dpi, 30 mm/s gives 708.66
        // and so 709, which is below kMinSpeed and is stored as 800.
        const double speed = std::trunc(speedSpin_.GetPos(1.0) * dotsPerMm + 0.5);
        step->moveSpeed = speed < kMinSpeed ? kMinSpeed : uint32_t(speed);
        step->moveDistance = uint32_t(std::trunc(distanceSpin_.GetPos(1.0) * dotsPerMm + 0.5));
    } else if (step != nullptr) {
        // No unit change on this path: fractions are cut off, and a type without speed keeps 0.
        step->moveSpeed = HasSpeed() ? uint32_t(std::trunc(speedSpin_.GetPos(1.0))) : 0;
        step->moveDistance = uint32_t(std::trunc(distanceSpin_.GetPos(1.0)));
    }
    EndDialog(IDOK);
}
