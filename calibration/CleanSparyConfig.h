#pragma once
// Editor of a "flash" step: strength, frequency code, spray time and ink stack height.
//
// Choice: the spray time takes 0 to 255 s, what the step record holds.
#include <array>

#include "calibration/CleanStepEditorBase.h"
#include "platform/ui/Dialog.h"
#include "shell/NumEdit.h"

class CCleanSparyConfig : public platform::ui::Dialog, public CCleanStepInfoBase {
public:
    static constexpr int kTemplateId = 2223;
    enum : int {
        IDC_FREQUENCY = 1000,
        IDC_STRENGTH = 1004, IDC_STRENGTH_SPIN = 1005,
        IDC_TIME = 1010, IDC_TIME_SPIN = 1011,
        IDC_HEIGHT = 1008, IDC_HEIGHT_SPIN = 1009,
        IDC_INTERVAL = 10021, IDC_INTERVAL_SPIN = 1003,
        IDC_CODE = 1006, IDC_CODE_SPIN = 4007,
    };
    static constexpr const char* kFrequencies = "1k;2k;3k;4k;5k;50";
    static constexpr uint16_t kDefaultStrength = 50;

    explicit CCleanSparyConfig(platform::ui::UiLoop& loop, platform::ui::Dialog* parent = nullptr)
        : Dialog(loop, kTemplateId, parent) {}

    bool OnInitDialog() override;
    void OnOK() override;

private:
    enum { kInterval, kStrength, kCode, kTime, kHeight, kFields };
    std::array<CNumEdit, kFields> edits_;
    std::array<CNumSpinCtrl, kFields> spins_;
};
