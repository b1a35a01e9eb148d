/*
 * Shows a step's output mask as one check box per output and builds the mask again on OK. Box n,
 * bit n and connector name n belong together, so the order of the names must follow the bits.
 */
#include "calibration/CleanPTDevice.h"

#include <string>
#include <vector>

#include "calibration/CleanStepBoxes.h"
#include "settings/PeripheralTestPage.h"

using namespace platform::ui;

bool CCleanPTDevice::OnInitDialog() {
    // The outputs in bit order carry the names of the drive connectors.
    const std::vector<std::string> texts(std::begin(CPeripheralTestDlg::kDriveTexts),
                                         std::end(CPeripheralTestDlg::kDriveTexts));
    calibration::CreateStepBoxes(*this, IDC_GROUP, IDC_FIRST_OUTPUT, texts, 80, 21);
    if (step_ == nullptr) return true;
    for (int n = 0; n < kOutputs; ++n)
        if ((step_->outputMask >> n) & 1u) CheckDlgButton(IDC_FIRST_OUTPUT + n, BST_CHECKED);
    return true;
}

void CCleanPTDevice::OnOK() {
    if (step_ != nullptr) {
        // Starts from 0, so unticked outputs drop out: outputs 0 and 3 alone give 1 + 8 = 9.
        uint32_t mask = 0;
        for (int n = 0; n < kOutputs; ++n)
            if (IsDlgButtonChecked(IDC_FIRST_OUTPUT + n) == BST_CHECKED) mask |= 1u << n;
        step_->outputMask = mask;
    }
    EndDialog(IDOK);
}
