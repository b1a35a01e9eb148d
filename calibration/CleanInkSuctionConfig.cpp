/*
 * Shows the pumps and suction time of one step and writes them back on OK. Opening changes nothing
 * in the step, so Cancel leaves it as it was. Without a step the dialog still opens, with no box
 * ticked, and OK only closes it.
 */
#include "calibration/CleanInkSuctionConfig.h"

#include <string>
#include <vector>

#include "boardlink/cleaning/CleanStep.h"
#include "calibration/CleanStepBoxes.h"

using namespace platform::ui;

bool CCleanInkSuctionConfig::OnInitDialog() {
    std::vector<std::string> texts;
    for (int n = 1; n <= kPumps; ++n) texts.push_back("H" + std::to_string(n));
    calibration::CreateStepBoxes(*this, IDC_GROUP, IDC_FIRST_PUMP, texts, 50, 21);
    edit_.SubclassDlgItem(IDC_TIME, this);
    spin_.SubclassDlgItem(IDC_TIME_SPIN, this);
    InitNumSpinEdit(&spin_, &edit_, 0, kMaxStoredSuctionSeconds, 0, 0.01, 0, "");
    CleanStep* step = GetStep();
    if (step == nullptr) return true;
    // Sixteen pumps to a mask word: H18 is n = 17, so word 1, bit 1.
    for (int n = 0; n < kPumps; ++n)
        if ((step->pumpMask[size_t(n / 16)] >> (n % 16)) & 1u) CheckDlgButton(IDC_FIRST_PUMP + n, BST_CHECKED);
    spin_.SetPos(step->suctionSeconds, 1.0);
    return true;
}

void CCleanInkSuctionConfig::OnOK() {
    if (CleanStep* step = GetStep()) {
        // Cleared first, because the loop only sets bits and a pump unticked now would otherwise
        // stay on.
        step->pumpMask = {};
        for (int n = 0; n < kPumps; ++n)
            if (IsDlgButtonChecked(IDC_FIRST_PUMP + n) == BST_CHECKED)
                step->pumpMask[size_t(n / 16)] |= uint16_t(1u << (n % 16));
        step->suctionSeconds = spin_.GetPos(1.0);
    }
    EndDialog(IDOK);
}
