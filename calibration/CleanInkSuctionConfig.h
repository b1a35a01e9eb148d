#pragma once
// Editor of a "Suck Ink" step: the suction time and the pumps (H1 to H30) that run.
//
// Choices: the time takes 0 to 255.9 s, the longest the step record holds; the boxes start inside
// their group box, as the output editor's do.
#include <array>

#include "calibration/CleanStepEditorBase.h"
#include "platform/ui/Dialog.h"
#include "shell/CMessageInfoBase.h"
#include "shell/NumEdit.h"

class CCleanInkSuctionConfig : public platform::ui::Dialog, public CCleanStepInfoBase, public CMessageInfoBase {
public:
    static constexpr int kTemplateId = 2224;
    enum : int { IDC_TIME = 1010, IDC_TIME_SPIN = 1011, IDC_GROUP = 1279, IDC_FIRST_PUMP = 1144 };
    static constexpr int kPumps = 30;

    CCleanInkSuctionConfig(platform::ui::UiLoop& loop, int pumpCount, platform::ui::Dialog* parent = nullptr)
        : Dialog(loop, kTemplateId, parent), pumpCount_(pumpCount) {}

    bool OnInitDialog() override;
    void OnOK() override;
    int GetPumpCount() const { return pumpCount_; }

private:
    int pumpCount_;
    CNumEdit edit_;
    CNumSpinCtrl spin_;
};
