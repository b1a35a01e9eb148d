/*
 * Lets the operator edit the print options held in the EEPROM message, among them ink bars,
 * automatic cleaning, UV lamps and pass handling. OnInitDialog binds the number controls and fills
 * the lists, then LoadFields corrects some unusable stored values and shows the rest. The message
 * map built in the constructor keeps dependent controls enabled or disabled as boxes are clicked.
 * OnBnClickedOk checks the numbers before it writes the first field, and then asks the owner
 * window to apply the settings.
 */
#include "settings/CAdvancedSetupWnd.h"

#include <cmath>

#include "boardlink/link/Cwinpcap.h"
#include "codec/Decode.h"
#include "platform/ui/DialogButton.h"
#include "platform/ui/DialogComboBox.h"
#include "platform/ui/MessageMap.h"
#include "settings/PageControls.h"
#include "shell/MainDialogRequests.h"

using namespace platform::ui;

namespace {

constexpr const char* kEeprom = CMessageInfoBase::kEepromMessage;

// Tells how a number is stored: One as it is shown, DotsPerMm in dots while the page shows mm.
enum class Scale { One, DotsPerMm };

// One number of the page. The limits and the step are in shown units, so for a DotsPerMm row they
// are mm and not dots.
struct Pair {
    int edit;
    int spin;
    const char* field;
    double low;
    double high;
    double step;
    // LoadFields and OnBnClickedOk loop over the DotsPerMm rows only. A new row with Scale::One
    // needs its own ShowSpin and WriteSpin calls, or its number is neither loaded nor saved.
    Scale scale;
    const char* labelEn;
    const char* labelZh;
};

// The row index is shared with edits_ and spins_, so the order is free but the count must equal
// kPairCount. Control ids belong to this dialog alone: spin 1014 is custorm_persent here, while
// the same id on CAdvancedConfigWnd is m_y_sleep.
constexpr Pair kPairs[CAdvancedSetupWnd::kPairCount] = {
    {2013, 1014, "custorm_persent", 0, 200, 0.1, Scale::One, "Grade", "等级"},
    {1017, 1018, "m_ink_bar_offset", 0, 255, 1, Scale::One, "Offset(mm)", "偏移(mm)"},
    {1019, 1020, "m_ink_bar_width", 0, 255, 1, Scale::One, "Width(mm)", "宽度(mm)"},
    {1026, 1052, "m_check_bar_width", 0, 255, 1, Scale::One, "Width(mm)", "宽度(mm)"},
    {1027, 1054, "m_check_bar_offset", 0, 255, 1, Scale::One, "Offset(mm)", "偏移(mm)"},
    {1071, 1006, "m_auto_clean_pass_span", 0, 100000, 2, Scale::One, "Pass Interval", "Pass间隔"},
    {1075, 2006, "m_spary_wait", 0, 60, 1, Scale::One, "Clean wait(S)", "闪喷等待(S)"},
    {1066, 1048, "m_auto_spay_count", 0, 100, 1, Scale::One, "Spray intensity", "闪喷强度"},
    {1068, 1062, "m_auto_spay_time", 0, 100000, 1, Scale::One, "Duration(s)", "持续时间(s)"},
    {1069, 1065, "m_auto_spay_mo_n", 0, 100000, 1, Scale::One, "M3 Height(Pulse)", "墨栈高度(Pulse)"},
    {1073, 2072, "m_auto_spay_span", 1, 5, 1, Scale::One, "Spay Suck(s)", "闪喷后吸墨(s)"},
    {1064, 1046, "m_auto_wet_suck_before", 0, 100000, 1, Scale::One, "Suck Before Wet(s)", "保湿前吸墨(s)"},
    {1031, 1032, "m_y_job_space", -1000, 1000, 1, Scale::One, "Y spacing(mm)", "打印前走纸(mm)"},
    {1022, 3009, "m_end_job_space", 0, 3000, 1, Scale::One, "Task interval(mm)", "画面间距(mm)"},
    {1067, 1047, "m_pass_wait", 0, 2000, 1, Scale::One, "Pass Wait(ms)", "Pass等待(ms)"},
    {15788, 15789, "uv_distance_destination", 0, 100000, 0.1, Scale::DotsPerMm, "Left light offset(mm)", "左灯偏移(mm)"},
    {15790, 15791, "uv_distance_orgin", 0, 100000, 0.1, Scale::DotsPerMm, "Right light offset(mm)", "右灯偏移(mm)"},
    {40999, 15793, "early_on_light", 0, 100000, 0.1, Scale::DotsPerMm, "Preheat(mm)", "预热距离(mm)"},
    {41000, 15795, "delay_on_light", 0, 100000, 0.1, Scale::DotsPerMm, "Delay distance(mm)", "延迟距离(mm)"},
    {41001, 15797, "left_to_right", 0, 100000, 0.1, Scale::DotsPerMm, "Head Spacing(mm)", "喷头间距(mm)"},
    {1070, 2052, "m_senddata_frame_count", 100, 40000, 1, Scale::One, "Packet Count", "数据包个数"},
};

// UV lamp item -> stored lamp bits.
constexpr int kUvValues[6] = {0, 6, 9, 3, 12, 15};

// The controls that depend on the flash box, shared by UpdateAutoCleanControls and
// OnBnClickedFlashBeforePrint so that both switch the same set.
constexpr int kFlashSprayControls[5] = {CAdvancedSetupWnd::IDC_SPRAY_INTENSITY, CAdvancedSetupWnd::IDC_FREQUENCY,
                                        CAdvancedSetupWnd::IDC_DURATION, CAdvancedSetupWnd::IDC_M3_HEIGHT,
                                        CAdvancedSetupWnd::IDC_SPRAY_SUCK};
// Controls that LoadFields shows when m_is_exist_uv_light is 1. The edit and spin ids of the
// DotsPerMm rows in kPairs are repeated here, so a new row of that kind has to be added to both
// tables.
constexpr int kUvControls[] = {1274, 1232, 1233, 1234, 1235, 1236, 1237, 15798,
                               15788, 15789, 15790, 15791, 40999, 15793, 41000, 15795, 41001, 15797};

}  // namespace

CAdvancedSetupWnd::CAdvancedSetupWnd(UiLoop& loop, std::string vsdNames, Dialog* parent)
    : Dialog(loop, kTemplateId, parent), vsdNames_(std::move(vsdNames)) {
    // The three cleaning boxes share one handler because each of them can change which other
    // controls are usable. The flash box has a narrower handler, as it affects only its own five
    // controls.
    platform::ui::MessageMap map{
        ON_BN_CLICKED(IDOK, [this] { OnBnClickedOk(); }),
        ON_BN_CLICKED(IDC_AUTO_CLEAN, [this] { UpdateAutoCleanControls(); }),
        ON_BN_CLICKED(IDC_CLEAN_WHILE, [this] { UpdateAutoCleanControls(); }),
        ON_BN_CLICKED(IDC_AUTO_SPRAY, [this] { UpdateAutoCleanControls(); }),
        ON_BN_CLICKED(IDC_FLASH_BEFORE_PRINT, [this] { OnBnClickedFlashBeforePrint(); }),
        ON_CBN_SELCHANGE(IDC_PRINTER_TYPE, [this] { OnCbnSelchangePrinterType(); }),
        ON_CBN_SELCHANGE(IDC_PRINTER_SELECT, [this] { OnCbnSelchangePrinterSelect(); }),
    };
    // The eight ids 15780 to 15787 and the group boxes run SaveHeadGroupSelection at every click,
    // not from OnBnClickedOk.
    for (int id = 15780; id <= 15787; ++id) map.push_back(ON_BN_CLICKED(id, [this] { SaveHeadGroupSelection(); }));
    for (int id : kGroupBoxes) map.push_back(ON_BN_CLICKED(id, [this] { SaveHeadGroupSelection(); }));
    // The map is moved away here, so entries must be added before this line.
    AddMessageMap(std::move(map));
}

ComboBoxControl* CAdvancedSetupWnd::Combo(int id) const { return GetDlgItemAs<ComboBoxControl>(id); }
ButtonControl* CAdvancedSetupWnd::Button(int id) const { return GetDlgItemAs<ButtonControl>(id); }
bool CAdvancedSetupWnd::English() const { return GetLanguage() == DialogLanguage::English; }

// Finds the spin by its id through kPairs; null for an id that is not in the table.
CNumSpinCtrl* CAdvancedSetupWnd::Spin(int spinId) {
    for (size_t i = 0; i < kPairCount; ++i)
        if (kPairs[i].spin == spinId) return &spins_[i];
    return nullptr;
}

// The same lookup starting from the edit's id, for callers that know only the edit.
CNumSpinCtrl* CAdvancedSetupWnd::SpinOfEdit(int editId) {
    for (size_t i = 0; i < kPairCount; ++i)
        if (kPairs[i].edit == editId) return &spins_[i];
    return nullptr;
}

// The list must be filled before this call: an empty one is disabled here, and a later fill does
// not enable it again.
void CAdvancedSetupWnd::ShowCombo(int id, const char* field) {
    ComboBoxControl* combo = Combo(id);
    if (combo == nullptr) return;
    if (combo->GetCount() == 0) {
        // Nothing to choose from: the field stays as the boards hold it.
        combo->EnableWindow(false);
        return;
    }
    ShowComboValue(combo, field, kEeprom, true);
}

// The counterpart of ShowCombo: a missing or empty list, or one without a selection, writes
// nothing, so a stored value the list could not show survives OK.
void CAdvancedSetupWnd::WriteCombo(int id, const char* field) {
    ComboBoxControl* combo = Combo(id);
    if (combo == nullptr || combo->GetCount() == 0 || combo->GetCurSel() < 0) return;
    WriteComboValue(combo, field, kEeprom);
}

void CAdvancedSetupWnd::ShowCheck(int id, const char* field) { ShowCheckValue(Button(id), field, kEeprom); }
void CAdvancedSetupWnd::WriteCheck(int id, const char* field) { WriteCheckValue(Button(id), field, kEeprom); }
// The scale is the number of stored units in one shown unit: with 20 dots per mm, a stored 500
// shows as 25. WriteSpin has to be given the same scale, or the number would change with each OK.
void CAdvancedSetupWnd::ShowSpin(int spinId, const char* field, double scale) {
    ShowSpinValue(Spin(spinId), field, kEeprom, scale);
}
void CAdvancedSetupWnd::WriteSpin(int spinId, const char* field, double scale) {
    WriteSpinValue(Spin(spinId), field, kEeprom, scale);
}

// Both language versions of a list keep the same order, so an item has the same position in either
// language. A new entry must go to the same place in both strings.
void CAdvancedSetupWnd::FillLists() {
    const bool en = English();
    // These names come from the creator of the dialog through the constructor, not from a fixed
    // list.
    settings::FillComboFromList(Combo(IDC_VSD), vsdNames_);
    settings::FillComboFromList(Combo(10294), en ? "Mode 1;Mode 2" : "方式1;方式2");
    settings::FillComboFromList(Combo(15800), "4;8;12;16;");
    settings::FillComboFromList(Combo(43021), en ? "NULL;Smooth;Printer" : "无;平滑;喷头间");
    settings::FillComboFromList(Combo(1015), en ? "NULL;Right;Left;Both" : "无;右;左;两侧");
    settings::FillComboFromList(Combo(10292), en ? "Mode 1;Mode 2;Mode 3;Mode 4" : "方式1;方式2;方式3;方式4");
    settings::FillComboFromList(Combo(15799), "LMS;LLS;LLL;MMM;SSS;L00;0M0;00S;ML0;LSS;LMM;");
    settings::FillComboFromList(
        Combo(43023), en ? "Nomal;Dispersion1;Dispersion2;Dispersion3;Dispersion4;Dispersion5;Dispersion6;Dispersion7;"
                         : "正常;分散1;分散2;分散3;分散4;分散5;分散6;分散7;");
}

bool CAdvancedSetupWnd::OnInitDialog() {
    for (size_t i = 0; i < kPairCount; ++i) {
        edits_[i].SubclassDlgItem(kPairs[i].edit, this);
        spins_[i].SubclassDlgItem(kPairs[i].spin, this);
    }
    // Must run before LoadFields, because ShowCombo disables a list that is still empty.
    FillLists();
    // Gives each spin its limits and step with a starting value of 0, which LoadFields then
    // replaces by the stored number.
    for (size_t i = 0; i < kPairCount; ++i)
        InitNumSpinEdit(&spins_[i], &edits_[i], kPairs[i].low, kPairs[i].high, 0, kPairs[i].step, 0, "");
    LoadFields();
    return Dialog::OnInitDialog();
}

// Corrections of stored values stand directly before the control that shows them and take effect
// at load time, not on OK. The enabling of the cleaning controls comes after their check boxes are
// loaded, since it reads the boxes and not the fields.
void CAdvancedSetupWnd::LoadFields() {
    const double mm = DotsPerMm();
    ShowSpin(1014, "custorm_persent");
    // Handles the UV distances in one loop, as they share the same conversion from dots to mm.
    for (const Pair& p : kPairs)
        if (p.scale == Scale::DotsPerMm) ShowSpin(p.spin, p.field, mm);
    ShowSpin(2052, "m_senddata_frame_count");
    ShowUvOption();
    // The limit is the upper bound of this number in kPairs: 2000 is kept, 2001 becomes 0. Without
    // it the spin would be handed a value outside its range.
    if (GetEepromSetting("m_pass_wait", 1.0) > 2000) SetParameterValue("m_pass_wait", 0, kEeprom);
    ShowSpin(1047, "m_pass_wait");
    ShowSpin(2006, "m_spary_wait");
    ShowSpin(1032, "m_y_job_space");
    // Valid positions end at the count minus one: in a list of 8 items a stored 7 is kept and 8
    // becomes 0. It has to run before ShowCombo selects the item.
    if (ComboBoxControl* uniformity = Combo(IDC_UNIFORMITY);
        uniformity != nullptr && GetEepromSetting("m_abandon_nozzle_number", 1.0) >= uniformity->GetCount())
        SetParameterValue("m_abandon_nozzle_number", 0, kEeprom);
    ShowCombo(IDC_UNIFORMITY, "m_abandon_nozzle_number");
    // 65535 is a 16-bit field with all bits set. This one field decides for the whole group, and
    // the test has to precede the calls below that show those fields. The span starts at 1 and not
    // 0 because its spin allows 1 to 5.
    if (GetEepromSetting("m_auto_clean_pass_span", 1.0) == 65535) {
        // A blank EEPROM: the automatic clean block starts from safe defaults.
        for (const auto& [field, value] :
             {std::pair{"m_auto_clean_pass_span", 0}, {"m_auto_spay_span", 1}, {"m_auto_spay_count", 0},
              {"m_auto_spay_frequency", 3}, {"m_auto_spay_time", 0}, {"m_auto_spay_mo_n", 0}, {"m_auto_clean", 0},
              {"m_auto_before_clean", 0}, {"m_auto_print_clean", 0}, {"m_auto_spay", 0},
              {"m_auto_wet_suck_before", 0}, {"m_printer_point_type", 0}, {"m_auto_clean_mode", 0}})
            SetParameterValue(field, value, kEeprom);
    }
    if (ComboBoxControl* volume = Combo(15799);
        volume != nullptr && GetEepromSetting("m_printer_point_type", 1.0) > volume->GetCount())
        SetParameterValue("m_printer_point_type", 0, kEeprom);
    ShowCombo(15799, "m_printer_point_type");
    ShowSpin(1006, "m_auto_clean_pass_span");
    ShowSpin(1046, "m_auto_wet_suck_before");
    ShowSpin(1048, "m_auto_spay_count");
    ShowCombo(IDC_FREQUENCY, "m_auto_spay_frequency");
    ShowSpin(1062, "m_auto_spay_time");
    ShowSpin(1065, "m_auto_spay_mo_n");
    ShowSpin(2072, "m_auto_spay_span");
    ShowCombo(10294, "m_2pass_mode");
    ShowCheck(IDC_AUTO_CLEAN, "m_auto_clean");
    ShowCheck(IDC_CLEAN_BEFORE, "m_auto_before_clean");
    ShowCheck(IDC_CLEAN_WHILE, "m_auto_print_clean");
    ShowCheck(IDC_FLASH_BEFORE_PRINT, "m_auto_spay");
    ShowCombo(15800, "m_cache_pass_count");
    ShowCombo(10292, "m_overlap_type");
    ShowCombo(43023, "m_feather_type");
    ShowCombo(43021, "m_father_type");
    ShowCombo(1015, "m_ink_bar_mode");
    ShowCombo(1016, "m_ink_bar_persent");
    ShowSpin(1020, "m_ink_bar_width");
    ShowSpin(1018, "m_ink_bar_offset");
    ShowCheck(1129, "m_remove_over_job");
    ShowCheck(33021, "m_ink_bar_overlap");
    ShowCheck(1126, "m_skip_blank_y");
    ShowCheck(1125, "m_skip_blank_x");
    ShowCheck(IDC_AUTO_SPRAY, "m_auto_clean_mode");
    ShowCheck(33022, "color_strip_not_overlap");
    // Unlike its neighbours, this list takes its value from a board's voltage message and not from
    // the EEPROM one.
    ShowWaveform();
    ShowCombo(IDC_VSD, "m_print_vsd");
    // Needs the check marks set above; called earlier, it would enable controls by the boxes'
    // initial state.
    UpdateAutoCleanControls();
    FillPrinterSelectList();
    LoadWorkPrinters();
    LoadWorkGroups();
    ShowCheck(1127, "m_mirror_x");
    ShowCheck(1128, "m_end_step");
    ShowCheck(33026, "m_color_strip_length");
    ShowSpin(3009, "m_end_job_space");
    // Filled here and not in FillLists, but still ahead of the ShowCombo call that needs its
    // items.
    settings::FillComboFromList(Combo(1025), English() ? "NULL;Right;Left;Both" : "无;右;左;两侧");
    ShowCombo(1025, "m_check_bar_mode");
    ShowSpin(1052, "m_check_bar_width");
    ShowSpin(1054, "m_check_bar_offset");
    settings::FillComboFromList(Combo(64011), English() ? "NULL;Mode1;Mode2;Mode3" : "无;类型1;类型2;类型3");
    for (int id : {64011, 64012})
        if (DialogControl* control = GetDlgItem(id)) control->ShowWindow(SW_SHOW);
    ShowCombo(64011, "m_nozzles_col_count");
    ShowCheck(33023, "m_color_strip_step");
    // Only the visibility depends on this field. The UV numbers are loaded above in either case,
    // and OK checks them even while they are hidden.
    if (GetEepromSetting("m_is_exist_uv_light", 1.0) == 1) {
        for (int id : kUvControls)
            if (DialogControl* control = GetDlgItem(id)) control->ShowWindow(SW_SHOW);
    }
    RegisterControl(GetDlgItem(IDOK));
    FillPrinterTypeList();
    ShowGroupBoxes();
    LoadPicturePosition();
}

// Looks the stored lamp bits up in kUvValues: 9 selects item 2, 15 selects item 5. A value outside
// the table, such as 5, matches nothing and leaves the selection as it is, which SaveUvOption
// depends on.
void CAdvancedSetupWnd::ShowUvOption() {
    ComboBoxControl* combo = Combo(IDC_UV_MODE);
    if (combo == nullptr) return;
    const double stored = GetEepromSetting("uv_option", 1.0);
    for (int item = 0; item < 6; ++item)
        if (stored == kUvValues[item]) combo->SetCurSel(item);
}

void CAdvancedSetupWnd::SaveUvOption() {
    ComboBoxControl* combo = Combo(IDC_UV_MODE);
    const int item = combo != nullptr ? combo->GetCurSel() : -1;
    // Without a selection the stored lamps are kept: a machine without UV lamps, or an unknown
    // lamp value, must not be switched to "none" by every OK.
    if (item < 0 || item >= 6) return;
    // Stores the lamp bits and not the position: item 1 is written as 6, item 4 as 12.
    SetParameterValue("uv_option", kUvValues[item], kEeprom);
}

void CAdvancedSetupWnd::ShowWaveform() {
    ComboBoxControl* combo = Combo(IDC_WAVEFORM);
    if (combo == nullptr) return;
    const std::vector<Cwinpcap*>& boards = GetBoards();
    // Only the first board is asked; an empty board list, a null first board or an absent message
    // all end as null.
    _Message* live = !boards.empty() && boards[0] != nullptr ? boards[0]->GetMessage("电压设置值") : nullptr;
    if (live == nullptr) {
        combo->SetCurSel(-1);  // no board link: nothing to show
        return;
    }
    // The fraction is dropped before the range test, so 2.7 selects item 2. With 4 items, a value
    // of 4 or more, or a negative one left after the cut, clears the selection instead of picking
    // a wrong entry.
    const double value = std::trunc(GetParameterValue(live, "pointtype", 1.0));
    combo->SetCurSel(value >= 0 && value < combo->GetCount() ? int(value) : -1);
}

// Derives the enabled state from the check marks alone, so it can be called after any of them
// changes, in any order. It leaves marks and numbers as they are. With auto clean and
// IDC_AUTO_SPRAY checked and the other boxes clear, the pass interval and clean wait are usable
// and the five flash controls are not.
void CAdvancedSetupWnd::UpdateAutoCleanControls() {
    const bool autoClean = IsDlgButtonChecked(IDC_AUTO_CLEAN) == BST_CHECKED;
    // Either of the two boxes is enough, since the interval and the wait serve both.
    const bool cleanDuring =
        IsDlgButtonChecked(IDC_CLEAN_WHILE) == BST_CHECKED || IsDlgButtonChecked(IDC_AUTO_SPRAY) == BST_CHECKED;
    const bool flash = IsDlgButtonChecked(IDC_FLASH_BEFORE_PRINT) == BST_CHECKED;
    auto enable = [this](int id, bool on) {
        if (DialogControl* control = GetDlgItem(id)) control->EnableWindow(on);
    };
    // Auto clean is the master switch: without it these boxes are disabled but keep their marks,
    // so switching it on again brings back the earlier choice.
    for (int id : {IDC_CLEAN_BEFORE, IDC_CLEAN_WHILE, IDC_AUTO_SPRAY, IDC_FLASH_BEFORE_PRINT}) enable(id, autoClean);
    enable(IDC_PASS_INTERVAL, autoClean && cleanDuring);
    enable(IDC_CLEAN_WAIT, autoClean && cleanDuring);
    for (int id : kFlashSprayControls) enable(id, autoClean && flash);
}

// Does not test auto clean, because UpdateAutoCleanControls disables the flash box while auto
// clean is off, so a click on it implies that auto clean is on.
void CAdvancedSetupWnd::OnBnClickedFlashBeforePrint() {
    const bool flash = IsDlgButtonChecked(IDC_FLASH_BEFORE_PRINT) == BST_CHECKED;
    for (int id : kFlashSprayControls)
        if (DialogControl* control = GetDlgItem(id)) control->EnableWindow(flash);
}

void CAdvancedSetupWnd::OnBnClickedOk() {
    const bool en = English();
    // Goes through every row, hidden and disabled controls included, and returns at the first bad
    // number. Nothing has been written by then, so the stored settings stay whole.
    for (size_t i = 0; i < kPairCount; ++i)
        if (!CheckSpinInput(&spins_[i], en ? kPairs[i].labelEn : kPairs[i].labelZh)) return;
    const double mm = DotsPerMm();
    WriteCombo(IDC_UNIFORMITY, "m_abandon_nozzle_number");
    WriteSpin(2052, "m_senddata_frame_count");
    WriteSpin(1006, "m_auto_clean_pass_span");
    WriteSpin(1048, "m_auto_spay_count");
    WriteCombo(IDC_FREQUENCY, "m_auto_spay_frequency");
    WriteSpin(1062, "m_auto_spay_time");
    WriteSpin(1065, "m_auto_spay_mo_n");
    WriteSpin(1046, "m_auto_wet_suck_before");
    WriteCheck(IDC_AUTO_CLEAN, "m_auto_clean");
    WriteCheck(IDC_CLEAN_BEFORE, "m_auto_before_clean");
    WriteCheck(IDC_CLEAN_WHILE, "m_auto_print_clean");
    WriteCheck(IDC_FLASH_BEFORE_PRINT, "m_auto_spay");
    WriteCheck(IDC_AUTO_SPRAY, "m_auto_clean_mode");
    WriteSpin(2072, "m_auto_spay_span");
    WriteCombo(15800, "m_cache_pass_count");
    WriteCombo(43021, "m_father_type");
    WriteCombo(10294, "m_2pass_mode");
    WriteCombo(IDC_VSD, "m_print_vsd");
    // Uses the same rows and the same factor as the loop in LoadFields, so mm go back to dots by
    // the factor they were shown with.
    for (const Pair& p : kPairs)
        if (p.scale == Scale::DotsPerMm) WriteSpin(p.spin, p.field, mm);
    // Needs its own method because lamp bits are stored, not the list position WriteCombo handles.
    SaveUvOption();
    WriteCombo(1015, "m_ink_bar_mode");
    WriteCombo(1016, "m_ink_bar_persent");
    WriteSpin(1018, "m_ink_bar_offset");
    WriteSpin(1020, "m_ink_bar_width");
    WriteCheck(33021, "m_ink_bar_overlap");
    WriteCheck(1126, "m_skip_blank_y");
    WriteCheck(1125, "m_skip_blank_x");
    WriteSpin(1032, "m_y_job_space");
    WriteSpin(1047, "m_pass_wait");
    WriteCombo(10292, "m_overlap_type");
    WriteCombo(43023, "m_feather_type");
    WriteCombo(15799, "m_printer_point_type");
    // Reached only when every number has passed the check, so a refused OK does not mark the
    // dialog as accepted.
    SetAccepted(true);
    WriteCheck(1127, "m_mirror_x");
    WriteCheck(1128, "m_end_step");
    WriteSpin(2006, "m_spary_wait");
    WriteSpin(3009, "m_end_job_space");
    WriteSpin(1014, "custorm_persent");
    WriteCheck(1129, "m_remove_over_job");
    WriteCheck(33022, "color_strip_not_overlap");
    WriteCombo(64011, "m_nozzles_col_count");
    WriteCheck(33023, "m_color_strip_step");
    WriteCheck(33026, "m_color_strip_length");
    WriteSpin(1054, "m_check_bar_offset");
    WriteCombo(1025, "m_check_bar_mode");
    WriteSpin(1052, "m_check_bar_width");
    // Sent after the field writes above, so the owner applies the new values; without an owner
    // window the settings are written but no request goes out.
    if (GetOwnerWindow() != 0) Loop().SendMessage(GetOwnerWindow(), request::kApplySettings);
    SavePicturePosition();
}
