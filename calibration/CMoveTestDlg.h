#pragma once
// Page 5 of the setup wizard: moves any motor by a number of pulses (request 1148), reads the
// carriage position, sets the platform width (`terminal_position`) and calibrates the carriage
// gear ratio against the grating (GearRatioCalibration).
//
// Choices:
// - The calibration runs on a worker; while it runs the registered controls are switched off and
//   Move, Use Current, OK and Set Gear Ratio do nothing, even when the wizard's timer switches
//   them on between the moves.
// - A worker still running when the page goes keeps only a weak handle on it: it finishes its
//   requests and shows nothing.
// UI thread, except the calibration worker.
#include <atomic>
#include <functional>
#include <memory>

#include "calibration/GearRatioCalibration.h"
#include "platform/ui/Dialog.h"
#include "shell/CMessageInfoBase.h"
#include "shell/NumEdit.h"

class WizardPageRegistry;
namespace platform::ui {
class UiPrompts;
}

class CMoveTestDlg : public platform::ui::Dialog, public CMessageInfoBase {
public:
    static constexpr int kTemplateId = 134;
    static constexpr double kDefaultPlatformWidthMm = 1800;
    enum : int {
        IDC_MOTOR = 1000,
        IDC_MAX_SPEED = 1069, IDC_MAX_SPEED_SPIN = 1061, IDC_MIN_SPEED = 1070, IDC_MIN_SPEED_SPIN = 1062,
        IDC_PULSES = 1071, IDC_PULSES_SPIN = 1063, IDC_ACC_TIME = 1072, IDC_ACC_TIME_SPIN = 1064,
        IDC_DIRECTION1 = 1122, IDC_DIRECTION0 = 1121, IDC_MOVE = 1120,
        IDC_GEAR = 1073, IDC_GEAR_SPIN = 1065, IDC_GEAR_MAX_SPEED = 1074, IDC_GEAR_MAX_SPEED_SPIN = 1066,
        IDC_GEAR_PULSES = 1075, IDC_GEAR_PULSES_SPIN = 1067, IDC_SET_GEAR = 3301,
        IDC_PREVIOUS = 1084, IDC_PREVIOUS_SPIN = 1083, IDC_CURRENT = 1086, IDC_CURRENT_SPIN = 1085,
        IDC_DIFFERENCE = 1088, IDC_DIFFERENCE_SPIN = 1087, IDC_GET_POSITION = 1081,
        IDC_PLATFORM = 1078, IDC_PLATFORM_SPIN = 1077, IDC_USE_CURRENT = 1152,
    };

    explicit CMoveTestDlg(platform::ui::UiLoop& loop, platform::ui::Dialog* parent = nullptr);
    ~CMoveTestDlg() override;

    // Where its message boxes go; without one, the shell's.
    void SetPrompts(platform::ui::UiPrompts* prompts) { prompts_ = prompts; }
    // The calibration's pauses (tests shorten them).
    void SetSleep(std::function<void(int ms)> sleep) { sleep_ = std::move(sleep); }
    // How long the calibration waits for a move to end (tests on a real clock shorten it).
    void SetMotionLimitMs(uint64_t ms) { motionLimitMs_ = ms; }

    bool OnInitDialog() override;
    void OnOK() override;
    // Neither closes the page.
    void OnCancel() override {}

    void OnMotorChanged();
    void SetMotorDefaults(int motor);
    void OnMove();
    void OnGetPosition();
    void OnUseCurrent();
    double GetPlatformWidthMm() const;
    void CalibrateGearRatio();
    bool IsCalibrating() const { return calibrating_->load(); }
    // The last calibration's result (UI thread).
    const GearRatioResult& LastCalibration() const { return lastCalibration_; }

private:
    void FinishCalibration(const GearRatioResult& result);
    int ShowBox(const char* chinese, const char* english, uint32_t flags);

    CNumEdit maxSpeedEdit_, minSpeedEdit_, pulsesEdit_, accEdit_, gearEdit_, gearMaxEdit_, gearPulsesEdit_;
    CNumEdit previousEdit_, currentEdit_, differenceEdit_, platformEdit_;
    CNumSpinCtrl maxSpeedSpin_, minSpeedSpin_, pulsesSpin_, accSpin_, gearSpin_, gearMaxSpin_, gearPulsesSpin_;
    CNumSpinCtrl previousSpin_, currentSpin_, differenceSpin_, platformSpin_;
    platform::ui::UiPrompts* prompts_ = nullptr;
    // Use Current set the platform width; OK then stores it like an entered one.
    bool platformFromPose_ = false;
    std::function<void(int)> sleep_;
    uint64_t motionLimitMs_ = GearRatioCalibration::kMotionLimitMs;
    // Shared with the worker, which may outlive the page.
    std::shared_ptr<std::atomic<bool>> calibrating_ = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<CMoveTestDlg*> self_;
    GearRatioResult lastCalibration_;
};

// Page 5 (move test) of the setup wizard.
void RegisterMoveTestPage(WizardPageRegistry& registry);
