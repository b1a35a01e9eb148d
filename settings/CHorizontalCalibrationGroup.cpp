/*
 * Shows and edits one EEPROM number in one of three ways: read-only in the edit, directly through
 * the spin, or as a value text with a separate correction in the spin. LoadValue and ApplyValue
 * test readOnly_ before directMode_, so read-only wins if both are set. The mode, parameter name
 * and scale must be set before OnInitDialog, which loads the value.
 */
#include "settings/CHorizontalCalibrationGroup.h"

#include <cmath>
#include <cstdint>

#include "platform/os/TextCodec.h"
#include "platform/ui/DialogEdit.h"
#include "shell/MessageInfoNumbers.h"

using namespace platform::ui;

namespace {
// Toward zero, saturated; NaN gives 0.
int ToInt(double x) {
    // NaN fails both range comparisons and would reach the cast, which is undefined for values an
    // int cannot hold.
    if (std::isnan(x)) return 0;
    if (x <= -2147483648.0) return INT32_MIN;
    if (x >= 2147483647.0) return INT32_MAX;
    return static_cast<int>(x);
}
}  // namespace

CHorizontalCalibrationGroup::CHorizontalCalibrationGroup(UiLoop& loop, Dialog* parent)
    : Dialog(loop, kTemplateId, parent) {}

bool CHorizontalCalibrationGroup::OnInitDialog() {
    edit_.SubclassDlgItem(IDC_EDIT, this);
    spin_.SubclassDlgItem(IDC_SPIN, this);
    LoadValue();
    if (readOnly_) {
        if (auto* edit = GetDlgItemAs<EditControl>(IDC_EDIT)) edit->SetReadOnly(true);
        GetDlgItem(IDC_SPIN)->ShowWindow(SW_HIDE);
        GetDlgItem(IDC_VALUE)->ShowWindow(SW_HIDE);
    } else {
        InitNumSpinEdit(&spin_, &edit_, -20000, 20000, 0, 1, 0, "");
        if (directMode_) GetDlgItem(IDC_VALUE)->ShowWindow(SW_HIDE);
    }
    return true;
}

// An empty label hides the whole row; a later non-empty one does not show it again.
void CHorizontalCalibrationGroup::SetLabel(const std::u16string& label) {
    SetDlgItemText(IDC_LABEL, label);
    if (!label.empty()) return;
    for (int id : {IDC_EDIT, IDC_LABEL, IDC_VALUE, IDC_SPIN})
        if (DialogControl* control = GetDlgItem(id)) control->ShowWindow(SW_HIDE);
}

void CHorizontalCalibrationGroup::LoadValue() {
    if (readOnly_) {
        // No spin and no value text: the value goes into the read-only edit.
        ShowParameterValue(GetDlgItem(IDC_EDIT), parameterName_, kEepromMessage, scale_);
        return;
    }
    if (directMode_) {
        ShowSpinValue(&spin_, parameterName_, kEepromMessage, scale_);
        return;
    }
    const int shown = ToInt(GetParameterValueByName(kEepromMessage, parameterName_, scale_));
    SetDlgItemText(IDC_VALUE, platform::Utf8ToUtf16(shell::FormatInt("%d", shown)));
    spin_.SetPos(0, 1.0);
}

// Only the correction mode uses the offset and returns the spin's delta; the others return 0. With
// 120 shown, -5 in the spin and an offset of 3, the text and the setting become 118 and the result
// is -5.
double CHorizontalCalibrationGroup::ApplyValue(int offset) {
    if (readOnly_) return 0;
    if (directMode_) {
        WriteSpinValue(&spin_, parameterName_, kEepromMessage, scale_);
        return 0;
    }
    const std::string text = platform::Utf16ToUtf8(GetDlgItemText(IDC_VALUE));
    const int shown = ToInt(shell::ParseLeadingNumber(text).value_or(0.0));
    const int delta = ToInt(spin_.GetPos(1.0));
    const int newValue = shown + delta + offset;
    SetDlgItemText(IDC_VALUE, platform::Utf8ToUtf16(shell::FormatInt("%d", newValue)));
    // Zeroed because the correction is now part of the text; a second apply would otherwise add it
    // again.
    spin_.SetPos(0, 1.0);
    WriteTextValue(GetDlgItem(IDC_VALUE), parameterName_, kEepromMessage, scale_);
    return delta;
}
