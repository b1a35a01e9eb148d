#pragma once
// Editor of a motor move step: distance and, for "X move left", "X move right" and "M4 move up",
// speed. The X moves are edited in mm and mm/s at the X resolution and stored in pulses.
#include "calibration/CleanStepEditorBase.h"
#include "platform/ui/Dialog.h"
#include "shell/CMessageInfoBase.h"
#include "shell/NumEdit.h"

class CCleanMotorMoveConfig : public platform::ui::Dialog, public CCleanStepInfoBase, public CMessageInfoBase {
public:
    static constexpr int kTemplateId = 177;
    enum : int {
        IDC_DISTANCE = 1145, IDC_DISTANCE_SPIN = 1146, IDC_DISTANCE_LABEL = 1259,
        IDC_SPEED = 1147, IDC_SPEED_SPIN = 1148, IDC_SPEED_LABEL = 1150,
    };
    // The slowest speed a step with a speed is given, pulses per second.
    static constexpr uint32_t kMinSpeed = 800;

    explicit CCleanMotorMoveConfig(platform::ui::UiLoop& loop, platform::ui::Dialog* parent = nullptr)
        : Dialog(loop, kTemplateId, parent) {}

    bool OnInitDialog() override;
    void OnOK() override;

private:
    bool IsXMove() const;
    bool HasSpeed() const;

    CNumEdit distanceEdit_, speedEdit_;
    CNumSpinCtrl distanceSpin_, speedSpin_;
};
