#pragma once
// The step a cleaning step editor works on; the cleaning editor sets it before running the dialog.
struct CleanStep;

class CCleanStepInfoBase {
public:
    void SetStep(CleanStep* step) { step_ = step; }
    CleanStep* GetStep() const { return step_; }

private:
    CleanStep* step_ = nullptr;
};
