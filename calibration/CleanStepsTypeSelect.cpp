/*
 * Fills the type list in the dialog's language, selects the first entry and keeps the chosen text
 * on OK.
 */
#include "calibration/CleanStepsTypeSelect.h"

#include "platform/os/TextCodec.h"
#include "platform/ui/DialogComboBox.h"
#include "settings/PageControls.h"

using namespace platform::ui;

bool CCleanStepsTypeSelect::OnInitDialog() {
    auto* types = GetDlgItemAs<ComboBoxControl>(IDC_TYPE);
    settings::FillComboFromList(types, settings::IsEnglish(*this) ? kTypesEnglish : kTypesChinese);
    if (types != nullptr) types->SetCurSel(0);
    return true;
}

void CCleanStepsTypeSelect::OnOK() {
    auto* types = GetDlgItemAs<ComboBoxControl>(IDC_TYPE);
    // Cleared first, so a missing list or no selection gives an empty result even though the
    // dialog ends with IDOK.
    selected_.clear();
    if (types != nullptr && types->GetCurSel() >= 0) selected_ = platform::Utf16ToUtf8(types->GetLBText(types->GetCurSel()));
    EndDialog(IDOK);
}

void CCleanStepsTypeSelect::OnCancel() {
    selected_.clear();
    EndDialog(IDCANCEL);
}
