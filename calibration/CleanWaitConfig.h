#pragma once
// Editor of a "Sleep" step: the wait in whole seconds.
//
// Choice: the field takes 0 to 255 s, what the step record holds, so no longer wait is shown
// that the board would not keep.
#include "calibration/CleanStepEditorBase.h"
#include "platform/ui/Dialog.h"
#include "shell/NumEdit.h"

class CCleanWaitConfig : public platform::ui::Dialog, public CCleanStepInfoBase {
public:
    static constexpr int kTemplateId = 176;
    enum : int { IDC_SLEEP = 1145, IDC_SLEEP_SPIN = 1146 };
    static constexpr double kMaxSeconds = 255;

    explicit CCleanWaitConfig(platform::ui::UiLoop& loop, platform::ui::Dialog* parent = nullptr)
        : Dialog(loop, kTemplateId, parent) {}

    bool OnInitDialog() override;
    void OnOK() override;

private:
    CNumEdit edit_;
    CNumSpinCtrl spin_;
};
