/*
 * Edits one flash step through five number fields and a frequency list. OnInitDialog sets the
 * ranges, then copies the step into the controls; OnOK reads back the strength, time, height and
 * the list's choice. The frequency is stored as a code that is one more than the list index, and
 * both methods must keep that shift.
 */
#include "calibration/CleanSparyConfig.h"

#include <cmath>

#include "boardlink/cleaning/CleanStep.h"
#include "platform/ui/DialogComboBox.h"
#include "settings/PageControls.h"

using namespace platform::ui;

namespace {
// The control ids, limits and starting value of one number field.
struct Field {
    int edit, spin;
    double low, high, start;
};
}  // namespace

bool CCleanSparyConfig::OnInitDialog() {
    // The rows stand in the order of the enum kInterval to kHeight, since the same index picks the
    // row, the edit and the spin; a row moved alone would bind a field to the wrong controls.
    const Field fields[kFields] = {{IDC_INTERVAL, IDC_INTERVAL_SPIN, 0, 100000, 0},
                                   {IDC_STRENGTH, IDC_STRENGTH_SPIN, 0, 100, 50},
                                   {IDC_CODE, IDC_CODE_SPIN, 0, 5, 1},
                                   {IDC_TIME, IDC_TIME_SPIN, 0, 255, 0},
                                   {IDC_HEIGHT, IDC_HEIGHT_SPIN, 0, 200000, 0}};
    for (int i = 0; i < kFields; ++i) {
        edits_[size_t(i)].SubclassDlgItem(fields[i].edit, this);
        spins_[size_t(i)].SubclassDlgItem(fields[i].spin, this);
        InitNumSpinEdit(&spins_[size_t(i)], &edits_[size_t(i)], fields[i].low, fields[i].high, fields[i].start, 1, 0, "");
    }
    auto* frequency = GetDlgItemAs<ComboBoxControl>(IDC_FREQUENCY);
    settings::FillComboFromList(frequency, kFrequencies);
    CleanStep* step = GetStep();
    if (step == nullptr) return true;
    spins_[kInterval].SetPos(step->flashInterval, 1.0);
    spins_[kStrength].SetPos(step->flashStrength, 1.0);
    spins_[kCode].SetPos(step->flashFrequency, 1.0);
    spins_[kTime].SetPos(step->flashSeconds, 1.0);
    spins_[kHeight].SetPos(step->inkStackHeight, 1.0);
    // Codes 1 to 6 are the items; anything else shows "2k".
    const int code = step->flashFrequency;
    // Code 3 selects index 2, "3k"; codes 0 and 7 are outside the list and select index 1.
    if (frequency != nullptr) frequency->SetCurSel(code >= 1 && code <= 6 ? code - 1 : 1);
    return true;
}

void CCleanSparyConfig::OnOK() {
    if (CleanStep* step = GetStep()) {
        // The interval field is not read back; the step gets 0 whatever it shows.
        step->flashInterval = 0;
        const double strength = std::trunc(spins_[kStrength].GetPos(1.0));
        // A strength of 0, or of 0.7 cut to 0, is replaced by the default 50; 80 is kept.
        step->flashStrength = strength == 0 || strength > 100 ? kDefaultStrength : uint16_t(strength);
        const auto* frequency = GetDlgItemAs<ComboBoxControl>(IDC_FREQUENCY);
        // The list decides the code, not the kCode field: index 2 is stored as 3. If the dialog
        // has no list, the code is 2.
        step->flashFrequency = uint8_t((frequency != nullptr ? frequency->GetCurSel() : 1) + 1);
        step->flashSeconds = uint8_t(std::trunc(spins_[kTime].GetPos(1.0)));
        step->inkStackHeight = uint32_t(std::trunc(spins_[kHeight].GetPos(1.0)));
    }
    EndDialog(IDOK);
}
