#pragma once
// A settings page built on the binding base as the settings dialogs are: template 9001 with a
// combo box, a check box, three spins at different scales, a hidden spin and a text field. OK
// checks the input, writes back what changed and closes.
#include "tests/shell/BuildingBlocksFixture.h"

namespace blocks_test {

inline constexpr double kMillimetres = 720 / 25.4;

// The fields a page binds: a combo box, a check box, spins at the scales 1, 0.1 and millimetres
// (720 dpi dots), a hidden spin and a text field.
struct PageFields {
  const char* dir;
  const char* clean;
  const char* speed;
  const char* gap;
  const char* offset;
  const char* hidden;
  const char* volt;
};

class SettingsPage : public Dialog, public CMessageInfoBase {
 public:
  SettingsPage(UiLoop& loop, const PageFields& fields) : Dialog(loop, kBlocksDialog), f(fields) {}

  bool OnInitDialog() override {
    speedEdit.SubclassDlgItem(IDC_SPEED, this);
    speedSpin.SubclassDlgItem(IDC_SPEED_SPIN, this);
    gapEdit.SubclassDlgItem(IDC_GAP, this);
    gapSpin.SubclassDlgItem(IDC_GAP_SPIN, this);
    offsetEdit.SubclassDlgItem(IDC_OFFSET, this);
    offsetSpin.SubclassDlgItem(IDC_OFFSET_SPIN, this);
    hiddenEdit.SubclassDlgItem(IDC_HIDDEN, this);
    hiddenSpin.SubclassDlgItem(IDC_HIDDEN_SPIN, this);
    InitNumSpinEdit(&speedSpin, &speedEdit, 0, 100, 0, 1, 0, "");
    InitNumSpinEdit(&gapSpin, &gapEdit, 0, 1000, 0, 1, 0, "");
    InitNumSpinEdit(&offsetSpin, &offsetEdit, 0, 100, 0, 1, 0, "");
    InitNumSpinEdit(&hiddenSpin, &hiddenEdit, 0, 100, 0, 1, 0, "");

    ShowComboValue(GetDlgItemAs<ComboBoxControl>(IDC_DIRECTION), f.dir, kEeprom, true);
    CheckDlgButton(IDC_AUTO_CLEAN, GetEepromSetting(f.clean, 1.0) == 1.0 ? BST_CHECKED : BST_UNCHECKED);
    ShowSpinValue(&speedSpin, f.speed, kEeprom, 1.0);
    ShowSpinValue(&gapSpin, f.gap, kEeprom, 0.1);
    ShowSpinValue(&offsetSpin, f.offset, kEeprom, kMillimetres);
    ShowSpinValue(&hiddenSpin, f.hidden, kEeprom, 1.0);
    ShowParameterValue(GetDlgItem(IDC_VOLTAGE), f.volt, kEeprom, 1.0);
    return Dialog::OnInitDialog();
  }

  void OnOK() override {
    const bool english = GetLanguage() == DialogLanguage::English;
    if (!CheckSpinInput(&speedSpin, english ? "Speed" : "速度") ||
        !CheckSpinInput(&gapSpin, english ? "Gap (mm)" : "间距 (mm)") ||
        !CheckSpinInput(&offsetSpin, english ? "Offset (mm)" : "偏移 (mm)") ||
        !CheckTextInput(GetDlgItem(IDC_VOLTAGE), english ? "Voltage" : "电压"))
      return;
    WriteComboValue(GetDlgItemAs<ComboBoxControl>(IDC_DIRECTION), f.dir, kEeprom);
    const double clean = IsDlgButtonChecked(IDC_AUTO_CLEAN) == BST_CHECKED ? 1 : 0;
    if (clean != GetEepromSetting(f.clean, 1.0)) SetParameterValue(f.clean, clean, kEeprom);
    WriteSpinValue(&speedSpin, f.speed, kEeprom, 1.0);
    WriteSpinValue(&gapSpin, f.gap, kEeprom, 0.1);
    WriteSpinValue(&offsetSpin, f.offset, kEeprom, kMillimetres);
    WriteSpinValue(&hiddenSpin, f.hidden, kEeprom, 1.0);
    WriteTextValue(GetDlgItem(IDC_VOLTAGE), f.volt, kEeprom, 1.0);
    SetAccepted(true);
    EndDialog(IDOK);
  }

  const PageFields f;
  CNumEdit speedEdit, gapEdit, offsetEdit, hiddenEdit;
  CNumSpinCtrl speedSpin, gapSpin, offsetSpin, hiddenSpin;
};

}  // namespace blocks_test
