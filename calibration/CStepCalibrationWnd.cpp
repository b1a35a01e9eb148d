/*
 * Sets the paper step in two stages, a rough distance and a fine correction kept per pass or per
 * material. Each print or test button first runs the matching apply, which writes the controls to
 * the parameter base and asks the owner window to apply them, and then sends its own request. The
 * fine value is a running total: the operator enters a change, and apply adds it to the number
 * shown. The pass and material selections together decide which fine field is shown and written,
 * so they must be set before that field is read.
 */
#include "calibration/CStepCalibrationWnd.h"

#include <cstdio>

#include "common/LocalConfig.h"
#include "platform/os/TextCodec.h"
#include "platform/ui/DialogComboBox.h"
#include "platform/ui/MessageMap.h"
#include "settings/PageControls.h"
#include "shell/MainDialogRequests.h"
#include "shell/MessageInfoNumbers.h"

using namespace platform::ui;

namespace {
// The fine field is named by list position, not by the pass text: position 0 is 1Pass in this list
// but 2Pass in the next.
constexpr const char* kPassesFromOne = "1Pass;2Pass;3Pass;4Pass;5Pass;6Pass;7Pass;8Pass;9Pass;10Pass;11Pass;12Pass;";
constexpr const char* kPassesFromTwo = "2Pass;3Pass;4Pass;5Pass;6Pass;7Pass;8Pass;9Pass;10Pass;11Pass;12Pass;13Pass;";
constexpr uint32_t kTestExact = request::kUser + 178;  // 1202
}  // namespace

CStepCalibrationWnd::CStepCalibrationWnd(UiLoop& loop, Dialog* parent) : Dialog(loop, kTemplateId, parent) {
    AddMessageMap({
        ON_BN_CLICKED(IDC_ROUGH_APPLY, [this] { OnApplyRough(); }),
        ON_BN_CLICKED(IDC_ROUGH_PRINT, [this] { OnPrintRough(); }),
        ON_BN_CLICKED(IDC_EXACT_APPLY, [this] { OnApplyExact(); }),
        ON_BN_CLICKED(IDC_EXACT_PRINT, [this] { OnPrintExact(); }),
        ON_BN_CLICKED(IDC_TEST, [this] { OnTestExact(); }),
        ON_CBN_SELCHANGE(IDC_MATERIAL, [this] { OnMaterialChanged(); }),
        ON_CBN_SELCHANGE(IDC_PASS, [this] { OnPassChanged(); }),
    });
}

CStepCalibrationWnd::~CStepCalibrationWnd() { DestroyWindow(); }

bool CStepCalibrationWnd::OnInitDialog() {
    // Each control is attached before InitNumSpinEdit sets its range, and stored values are shown
    // only after that.
    pulseEdit_.SubclassDlgItem(IDC_PULSE, this);
    pulseSpin_.SubclassDlgItem(IDC_PULSE_SPIN, this);
    distanceEdit_.SubclassDlgItem(IDC_DISTANCE, this);
    distanceSpin_.SubclassDlgItem(IDC_DISTANCE_SPIN, this);
    fineEdit_.SubclassDlgItem(IDC_FINE, this);
    fineSpin_.SubclassDlgItem(IDC_FINE_SPIN, this);
    widthEdit_.SubclassDlgItem(IDC_WIDTH, this);
    widthSpin_.SubclassDlgItem(IDC_WIDTH_SPIN, this);
    InitNumSpinEdit(&pulseSpin_, &pulseEdit_, 0, 1000000, 0, 1, 0, "");
    InitNumSpinEdit(&distanceSpin_, &distanceEdit_, 0, 1000000, 0, 1, 0, "");
    InitNumSpinEdit(&fineSpin_, &fineEdit_, -127, 127, 0, 0.1, 0, "");
    InitNumSpinEdit(&widthSpin_, &widthEdit_, 500, 5000, 500, 0.1, 0, "");
    // The pulse count is fixed, so its box is for display only.
    pulseSpin_.SetPos(kPulseCount, 1.0);
    GetDlgItem(IDC_PULSE)->EnableWindow(false);
    GetDlgItem(IDC_PULSE_SPIN)->EnableWindow(false);

    ShowSpinValue(&distanceSpin_, "m_step_distance", kEepromMessage, 1.0);
    ShowSpinValue(&widthSpin_, "m_step_calibration_width", kEepromMessage, 1.0);

    // Materials come first, because their number decides which pass list is used below and which
    // field holds the fine value.
    LoadMaterials();
    auto* passes = GetDlgItemAs<ComboBoxControl>(IDC_PASS);
    const int materials = GetDlgItemAs<ComboBoxControl>(IDC_MATERIAL)->GetCount();
    if (materials == 1)
        settings::FillComboFromList(passes, GetGroupCount() >= 2 ? kPassesFromOne : kPassesFromTwo);
    else
        settings::FillComboFromList(passes, settings::IsEnglish(*this) ? "Nomal;" : "普通;");
    ShowComboValue(passes, "m_step_calibration_pass", kEepromMessage, true);
    ShowComboValue(GetDlgItemAs<ComboBoxControl>(IDC_MATERIAL), "m_calibration_material_type", kEepromMessage, true);
    // Comes after both selections are restored, since the field name is built from them.
    ShowParameterValue(GetDlgItem(IDC_FINE_VALUE), CurrentFineFieldName(), kEepromMessage, 1.0);

    for (int id : {IDC_ROUGH_PRINT, IDC_ROUGH_APPLY, IDC_EXACT_PRINT, IDC_TEST}) RegisterControl(GetDlgItem(id));
    return true;
}

// Leaves at least one entry in the combo, adding "pp" if the configuration gives none. With fewer
// than two configured materials there is nothing to choose, so the combo and its label are hidden,
// yet the combo still supplies the index and count used elsewhere.
void CStepCalibrationWnd::LoadMaterials() {
    auto* combo = GetDlgItemAs<ComboBoxControl>(IDC_MATERIAL);
    combo->ResetContent();
    const Json::Value list = ReadLocalConfig("materialdef");
    bool hide = true;
    if (list.isArray() || list.isNull()) {
        // An item that can't be read as text is added as an empty entry rather than skipped, so
        // later materials keep their index and with it their fine field.
        for (const Json::Value& item : list)
            combo->AddString(platform::Utf8ToUtf16(item.isConvertibleTo(Json::stringValue) ? item.asString() : ""));
        hide = list.size() < 2;
    }
    if (combo->GetCount() == 0) combo->AddString(u"pp");
    if (hide) {
        combo->ShowWindow(SW_HIDE);
        GetDlgItem(IDC_MATERIAL_LABEL)->ShowWindow(SW_HIDE);
    }
}

// The material picks the field only when there are several materials and fewer than two groups;
// otherwise the pass does. With one material, pass position 3 gives m_step_fine_turn03; with three
// materials and one group, material 2 gives m_step_fine_turn02.
std::string CStepCalibrationWnd::GetFineFieldName(int pass, int material) const {
    const int materials = GetDlgItemAs<ComboBoxControl>(IDC_MATERIAL)->GetCount();
    const int index = materials != 1 && GetGroupCount() < 2 ? material : pass;
    char name[40];
    std::snprintf(name, sizeof name, "m_step_fine_turn%02d", index);
    return name;
}

std::string CStepCalibrationWnd::CurrentFineFieldName() const {
    return GetFineFieldName(GetDlgItemAs<ComboBoxControl>(IDC_PASS)->GetCurSel(),
                            GetDlgItemAs<ComboBoxControl>(IDC_MATERIAL)->GetCurSel());
}

// Without an owner window nothing is sent and the answer is 0.
intptr_t CStepCalibrationWnd::Request(uint32_t message) {
    return GetOwnerWindow() != 0 ? Loop().SendMessage(GetOwnerWindow(), message, 0, 0) : 0;
}

void CStepCalibrationWnd::OnApplyRough() {
    // The control is disabled, so it never counts as edited: the fixed count is written here.
    if (GetEepromSetting("m_step_pulse_count", 1.0) != kPulseCount)
        SetParameterValue("m_step_pulse_count", kPulseCount, kEepromMessage);
    WriteSpinValue(&distanceSpin_, "m_step_distance", kEepromMessage, 1.0);
    Request(request::kApplySettings);
}

// Applies first, so the print uses the distance on screen and not the one stored earlier.
void CStepCalibrationWnd::OnPrintRough() {
    OnApplyRough();
    Request(request::kStepRough);
}

// Adds the entered change to the value shown: 12 with a change of -4 becomes 8. Shown text that
// doesn't parse counts as 0, and the change is used only if IsValid returns 0. %g keeps six
// significant digits.
void CStepCalibrationWnd::OnApplyExact() {
    DialogControl* shown = GetDlgItem(IDC_FINE_VALUE);
    const double current = shell::ParseWholeNumber(platform::Utf16ToUtf8(shown->GetWindowText())).value_or(0.0);
    const double adjustment = fineEdit_.IsValid() == 0 ? fineSpin_.GetPos(1.0) : 0.0;
    shown->SetWindowText(platform::Utf8ToUtf16(shell::FormatDouble("%g", current + adjustment)));
    // The change is now part of the total. Without this reset, the next Apply, Print or Test would
    // add it again.
    fineSpin_.SetPos(0, 1.0);

    WriteComboValue(GetDlgItemAs<ComboBoxControl>(IDC_MATERIAL), "m_calibration_material_type", kEepromMessage);
    WriteComboValue(GetDlgItemAs<ComboBoxControl>(IDC_PASS), "m_step_calibration_pass", kEepromMessage);
    WriteSpinValue(&widthSpin_, "m_step_calibration_width", kEepromMessage, 1.0);
    // Writes the new total, not the change, to the field of the pass and material selected now.
    WriteTextValue(shown, CurrentFineFieldName(), kEepromMessage, 1.0);
    Request(request::kApplySettings);
}

void CStepCalibrationWnd::OnPrintExact() {
    OnApplyExact();
    Request(request::kStepExact);
}

void CStepCalibrationWnd::OnTestExact() {
    OnApplyExact();
    Request(kTestExact);
}

// The box is reloaded for the new material, so a change not yet applied stays in the change box
// and would be added to the new material's value. The selections are stored and applied at once,
// without waiting for Apply.
void CStepCalibrationWnd::OnMaterialChanged() {
    ShowParameterValue(GetDlgItem(IDC_FINE_VALUE), CurrentFineFieldName(), kEepromMessage, 1.0);
    WriteComboValue(GetDlgItemAs<ComboBoxControl>(IDC_MATERIAL), "m_calibration_material_type", kEepromMessage);
    WriteComboValue(GetDlgItemAs<ComboBoxControl>(IDC_PASS), "m_step_calibration_pass", kEepromMessage);
    Request(request::kApplySettings);
}

// Stores the new pass and shows its fine value. The material can't have changed here, so it is not
// written.
void CStepCalibrationWnd::OnPassChanged() {
    WriteComboValue(GetDlgItemAs<ComboBoxControl>(IDC_PASS), "m_step_calibration_pass", kEepromMessage);
    ShowParameterValue(GetDlgItem(IDC_FINE_VALUE), CurrentFineFieldName(), kEepromMessage, 1.0);
    Request(request::kApplySettings);
}
