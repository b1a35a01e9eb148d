#pragma once
// Editor of a "common device driver" step: which of the 30 outputs are switched on.
#include "boardlink/cleaning/CleanStep.h"
#include "platform/ui/Dialog.h"

class CCleanPTDevice : public platform::ui::Dialog {
public:
    static constexpr int kTemplateId = 186;
    enum : int { IDC_GROUP = 1279, IDC_FIRST_OUTPUT = 0 };
    static constexpr int kOutputs = 30;

    explicit CCleanPTDevice(platform::ui::UiLoop& loop, platform::ui::Dialog* parent = nullptr)
        : Dialog(loop, kTemplateId, parent) {}

    void SetStep(CleanStep* step) { step_ = step; }
    bool OnInitDialog() override;
    void OnOK() override;

private:
    CleanStep* step_ = nullptr;
};
