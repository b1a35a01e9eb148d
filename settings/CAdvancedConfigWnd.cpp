/*
 * Shows and edits motor speeds, distances and waiting times held in the EEPROM message.
 * OnInitDialog binds each edit to its spin and replaces the starting values with the stored ones,
 * divided by a scale where the units differ. OnOK checks the inputs, writes the fields and asks
 * the owner window to apply them. Control ids are looked up in kPairs, whose row index also
 * selects the entry in edits_ and spins_.
 */
#include "settings/CAdvancedConfigWnd.h"

#include "platform/ui/DialogComboBox.h"
#include "shell/MainDialogRequests.h"

using namespace platform::ui;

namespace {

constexpr const char* kEeprom = CMessageInfoBase::kEepromMessage;

// One number of the page: its two control ids, its field, the limits, start value and step in
// shown units, and the names used when its input is checked.
struct Pair {
    int edit;
    int spin;
    const char* field;
    double low;
    double high;
    double value;
    double step;
    const char* format;
    const char* labelEn;
    const char* labelZh;
};

// Edit and spin ids follow no common offset (1006 goes with 4007, 2012 with 1013), so both are
// listed. The row count must match kPairCount: a missing row would still compile and leave a
// zeroed entry with null texts.
constexpr Pair kPairs[CAdvancedConfigWnd::kPairCount] = {
    {1032, 1033, "m_x_clearn_speed", 0, 100000, 1000, 1, "", "X cleaning speed", "小车速度"},
    {1006, 4007, "pallet_speed", 0, 30000, 1000, 1, "", "M3 Speed to origin", "墨栈回原点速度"},
    {1010, 1011, "m_speed_y", 0, 30000, 1000, 1, "", "Y print speed", "打印步进速度"},
    {1004, 1005, "scrape_speed", 0, 30000, 1000, 1, "", "M5 Speed", "刮片速度"},
    {1008, 1009, "m_speed_z", 0, 30000, 1000, 1, "", "M3 move Speed", "墨栈正向移动速度"},
    {2012, 1013, "m_manual_step_speed", 0, 30000, 1000, 1, "", "Y manual speed", "手动步进速度"},
    {10226, 1023, "pallet_height", 0, 200000, 1000, 1, "", "M3 Height", "托盘高度"},
    {1030, 1031, "recv", 0, 100, 0, 1, "", "Ink absorption", "吸墨强度"},
    {1016, 1017, "acc_distance", 0, 30000, 1000, 0.01, "", "SpeedUp distance(mm)", "小车加速距离(mm)"},
    {1024, 1025, "origin_position", 0, 300, 100, 0.01, "", "X Orgin(mm)", "小车原点(毫米)"},
    {2013, 1014, "m_y_sleep", 0, 2000, 0, 1, "", "Print wait(ms)", "打印等待(ms)"},
    {1026, 1027, "m_x_deviation", 0, 30000, 1000, 1, "", "X offset(mm)", "小车偏移(mm)"},
    {1028, 1029, "m_y_deviation", 0, 30000, 1000, 1, "%g", "Y offset(mm)", "步进偏移(mm)"},
};

}  // namespace

CAdvancedConfigWnd::CAdvancedConfigWnd(UiLoop& loop, Dialog* parent) : Dialog(loop, kTemplateId, parent) {}

CNumSpinCtrl* CAdvancedConfigWnd::Spin(int spinId) {
    for (size_t i = 0; i < kPairCount; ++i)
        if (kPairs[i].spin == spinId) return &spins_[i];
    return nullptr;
}

CNumSpinCtrl* CAdvancedConfigWnd::SpinOfEdit(int editId) {
    for (size_t i = 0; i < kPairCount; ++i)
        if (kPairs[i].edit == editId) return &spins_[i];
    return nullptr;
}

bool CAdvancedConfigWnd::OnInitDialog() {
    for (size_t i = 0; i < kPairCount; ++i) {
        const Pair& p = kPairs[i];
        edits_[i].SubclassDlgItem(p.edit, this);
        spins_[i].SubclassDlgItem(p.spin, this);
        InitNumSpinEdit(&spins_[i], &edits_[i], p.low, p.high, p.value, p.step, p.step, p.format);
    }
    const double mm = DotsPerMm();
    // The last argument is the number of stored units in one shown unit: 500000 ticks divided by
    // 50000 give 10 ms.
    ShowSpinValue(Spin(1014), "m_y_sleep", kEeprom, kTicksPerMs);
    ShowSpinValue(Spin(1027), "m_x_deviation", kEeprom, 1.0);
    ShowSpinValue(Spin(1029), "m_y_deviation", kEeprom, 1.0);
    ShowComboValue(GetDlgItemAs<ComboBoxControl>(IDC_PRINT_SIGNAL), "m_print_singal_out", kEeprom, true);
    ShowSpinValue(Spin(1013), "m_manual_step_speed", kEeprom, 1.0);
    ShowSpinValue(Spin(1031), "recv", kEeprom, 1.0);
    ShowSpinValue(Spin(1033), "m_x_clearn_speed", kEeprom, 1.0);
    ShowSpinValue(Spin(4007), "pallet_speed", kEeprom, 1.0);
    // At 720 dpi one mm is about 28.35 dots, so 2835 stored dots show as about 100 mm.
    ShowSpinValue(Spin(1017), "acc_distance", kEeprom, mm);
    ShowSpinValue(Spin(1023), "pallet_height", kEeprom, 1.0);
    ShowSpinValue(Spin(1009), "m_speed_z", kEeprom, 1.0);
    ShowSpinValue(Spin(1011), "m_speed_y", kEeprom, 1.0);
    ShowSpinValue(Spin(1005), "scrape_speed", kEeprom, 1.0);
    ShowSpinValue(Spin(1025), "origin_position", kEeprom, mm);
    RegisterControl(GetDlgItem(IDOK));
    return Dialog::OnInitDialog();
}

// Takes a value already converted to stored units, which is why it does not go through
// WriteSpinValue and its scale.
void CAdvancedConfigWnd::WriteConverted(int spinId, const char* field, double value) {
    CNumSpinCtrl* spin = Spin(spinId);
    CNumEdit* edit = spin != nullptr ? spin->GetBuddy() : nullptr;
    // Written only when edited: the shown value is rounded, the stored one is not.
    if (edit == nullptr || !edit->IsModified()) return;
    SetParameterValue(field, value, kEeprom);
}

void CAdvancedConfigWnd::OnOK() {
    const bool en = GetLanguage() == DialogLanguage::English;
    // The whole page is checked before the first write, so one bad number leaves every field as it
    // was and the page not newly accepted.
    for (size_t i = 0; i < kPairCount; ++i)
        if (!CheckSpinInput(&spins_[i], en ? kPairs[i].labelEn : kPairs[i].labelZh)) return;
    const double dpi = GetXResolutionDpi();
    SetAccepted(true);
    WriteSpinValue(Spin(1031), "recv", kEeprom, 1.0);
    // The spin's range admits 0, but 0 is not left in the field: it becomes 100, even when the
    // operator did not touch this number.
    if (GetEepromSetting("recv", 1.0) == 0) SetParameterValue("recv", 100, kEeprom);
    WriteSpinValue(Spin(1027), "m_x_deviation", kEeprom, 1.0);
    WriteSpinValue(Spin(1029), "m_y_deviation", kEeprom, 1.0);
    // With no item selected the stored signal is kept.
    if (auto* signal = GetDlgItemAs<ComboBoxControl>(IDC_PRINT_SIGNAL); signal != nullptr && signal->GetCurSel() >= 0)
        WriteComboValue(signal, "m_print_singal_out", kEeprom);
    WriteSpinValue(Spin(1011), "m_speed_y", kEeprom, 1.0);
    WriteSpinValue(Spin(1033), "m_x_clearn_speed", kEeprom, 1.0);
    WriteSpinValue(Spin(4007), "pallet_speed", kEeprom, 1.0);
    // GetPos is read without a scale because MmToDots converts: 10 mm at 720 dpi gives 283.46 +
    // 0.5 = 283.96, an integer part of 283. The spin is used without a null test, so its row must
    // stay in kPairs.
    WriteConverted(1017, "acc_distance", MmToDots(Spin(1017)->GetPos(1.0), dpi));
    WriteSpinValue(Spin(1023), "pallet_height", kEeprom, 1.0);
    WriteSpinValue(Spin(1009), "m_speed_z", kEeprom, 1.0);
    WriteSpinValue(Spin(1005), "scrape_speed", kEeprom, 1.0);
    WriteConverted(1025, "origin_position", MmToDots(Spin(1025)->GetPos(1.0), dpi));
    WriteConverted(1014, "m_y_sleep", MsToTicks(Spin(1014)->GetPos(1.0)));
    WriteSpinValue(Spin(1013), "m_manual_step_speed", kEeprom, 1.0);
    // Comes after the last write, so the owner applies the complete set.
    if (GetOwnerWindow() != 0) Loop().SendMessage(GetOwnerWindow(), request::kApplySettings);
}

void CAdvancedConfigWnd::OnCancel() {
    SetAccepted(false);
    Dialog::OnCancel();
}
