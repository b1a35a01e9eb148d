/*
 * Edits the wait of one step, loading it on opening and storing it on OK.
 */
#include "calibration/CleanWaitConfig.h"

#include <cmath>

#include "boardlink/cleaning/CleanStep.h"

bool CCleanWaitConfig::OnInitDialog() {
    edit_.SubclassDlgItem(IDC_SLEEP, this);
    spin_.SubclassDlgItem(IDC_SLEEP_SPIN, this);
    InitNumSpinEdit(&spin_, &edit_, 0, kMaxSeconds, 0, 1, 0, "");
    if (GetStep() != nullptr) spin_.SetPos(GetStep()->sleepSeconds, 1.0);
    return true;
}

void CCleanWaitConfig::OnOK() {
    // Fractions are cut, so 2.9 is stored as 2; kMaxSeconds matches the largest uint8_t.
    if (GetStep() != nullptr) GetStep()->sleepSeconds = uint8_t(std::trunc(spin_.GetPos(1.0)));
    EndDialog(platform::ui::IDOK);
}
