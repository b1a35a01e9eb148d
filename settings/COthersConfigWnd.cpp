/*
 * Loads and saves a setup page whose values live in three places: the EEPROM message, the board
 * information of the first board, and option files. Opening the page fills the lists, attaches the
 * spin edits and then shows the values from each place in turn. OK first checks the texts, then
 * writes the message fields, then the files, and last sends requests to the owner window. The hot
 * folder stands apart: its file is written as soon as a folder is picked, not by OK.
 */
#include "settings/COthersConfigWnd.h"

#include <cstdio>

#include "boardlink/link/Cwinpcap.h"
#include "boardlink/writeback/SettingsWriteBack.h"
#include "common/ConfigFiles.h"
#include "common/FlagGuard.h"
#include "common/LeadingNumber.h"
#include "platform/os/TextCodec.h"
#include "platform/ui/ControlSkinFlag.h"
#include "platform/ui/DialogButton.h"
#include "platform/ui/DialogComboBox.h"
#include "settings/OptionFiles.h"
#include "settings/PageControls.h"
#include "shell/MainDialogRequests.h"

using namespace platform::ui;
namespace of = optionfiles;

namespace {

constexpr const char* kEeprom = CMessageInfoBase::kEepromMessage;
constexpr const char* kBoardInfo = "板卡信息";

// Check boxes bound to "EEPROM设置", in the order OK writes them (their place in the OK order
// among the lists and spins is kept by OnBnClickedOk).
struct CheckField {
    int id;
    const char* field;
};

// Any number other than 0 checks the box, negative ones included.
int CheckState(int number) { return number == 0 ? BST_UNCHECKED : BST_CHECKED; }

std::string Number(int value) { return std::to_string(value); }

}  // namespace

// prompts may be null; the hot folder button then does nothing.
COthersConfigWnd::COthersConfigWnd(UiLoop& loop, UiPrompts* prompts, Dialog* parent)
    : Dialog(loop, kTemplateId, parent), prompts_(prompts) {
    AddMessageMap({ON_BN_CLICKED(IDC_HOT_FOLDER_BROWSE, [this] { OnBnClickedHotFolder(); })});
}

std::string COthersConfigWnd::Text(int id) const { return platform::Utf16ToUtf8(GetDlgItemText(id)); }

// Looks at the first board only. The result is null when no board is bound, so callers have to
// test it.
_Message* COthersConfigWnd::BoardInfo() const {
    const std::vector<Cwinpcap*>& boards = GetBoards();
    return !boards.empty() && boards[0] != nullptr ? boards[0]->GetMessage(kBoardInfo) : nullptr;
}

// Within this method each control is prepared before it is given a value: lists are filled before
// ShowComboValue selects in them, and spins are attached and initialised before ShowSpinValue sets
// them.
bool COthersConfigWnd::OnInitDialog() {
    const auto combo = [this](int id) { return GetDlgItemAs<ComboBoxControl>(id); };
    const auto check = [this](int id, const char* field) { ShowCheckValue(GetDlgItemAs<ButtonControl>(id), field, kEeprom); };
    const bool english = settings::IsEnglish(*this);

    check(IDC_HAS_COVER, "m_printed_pose");
    // A stored index beyond the list (a blank EEPROM's 255 too) becomes 720 dpi.
    if (ComboBoxControl* resolution = combo(IDC_X_RESOLUTION);
        resolution != nullptr && GetEepromSetting("m_x_resolution", 1.0) > resolution->GetCount())
        SetParameterValue("m_x_resolution", 1, kEeprom);
    // Comes after the repair above, so the list already shows the corrected index.
    ShowComboValue(combo(IDC_X_RESOLUTION), "m_x_resolution", kEeprom, true);
    ShowComboValue(combo(IDC_LED_LINES), "m_led_line_count", kEeprom, true);
    check(IDC_COLLISION_M3, "m_is_use_m_motor");
    check(IDC_UV_LIGHT, "m_is_exist_uv_light");

    // The edit and spin objects must be attached to their dialog controls before InitNumSpinEdit
    // pairs them.
    sprayMoveEdit_.SubclassDlgItem(IDC_SPRAY_MOVE, this);
    sprayMoveSpin_.SubclassDlgItem(IDC_SPRAY_MOVE_SPIN, this);
    moveBeforeEdit_.SubclassDlgItem(IDC_MOVE_BEFORE, this);
    moveBeforeSpin_.SubclassDlgItem(IDC_MOVE_BEFORE_SPIN, this);
    featherEdit_.SubclassDlgItem(IDC_FEATHER, this);
    featherSpin_.SubclassDlgItem(IDC_FEATHER_SPIN, this);
    leftDistanceEdit_.SubclassDlgItem(IDC_LEFT_DISTANCE, this);
    leftDistanceSpin_.SubclassDlgItem(IDC_LEFT_DISTANCE_SPIN, this);
    InitNumSpinEdit(&sprayMoveSpin_, &sprayMoveEdit_, 0, 10000, 1, 1, 1, "");
    InitNumSpinEdit(&moveBeforeSpin_, &moveBeforeEdit_, 400, 1500, 1, 1, 1, "");
    InitNumSpinEdit(&featherSpin_, &featherEdit_, 0, 100, 0, 1, 1, "");
    settings::FillComboFromList(combo(IDC_PREVENT_WAVEFORM),
                                english ? "Not support; Not support; Not support; Not support; Not support; Support; "
                                          "Not support; Not support;"
                                        : "不支持; 不支持; 不支持; 不支持; 不支持; 支持; 不支持; 不支持;");
    InitNumSpinEdit(&leftDistanceSpin_, &leftDistanceEdit_, 0, 200, 0, 1, 1, "");
    settings::FillComboFromList(combo(IDC_X_PRINT_RESOLUTION), "360; 720; 300; 600; 508; 397; 240; 450;");
    // The position equals the number of gigabytes, with 0 for the default. The option file stores
    // this position, so entries cannot be reordered without changing what existing files mean.
    settings::FillComboFromList(combo(IDC_PRINT_CACHE), english ? "Default; 1GB; 2GB; 3GB; 4GB; 5GB; 6GB; 7GB; 8GB;"
                                                                : "默认; 1GB; 2GB; 3GB; 4GB; 5GB; 6GB; 7GB; 8GB;");
    ShowSpinValue(&sprayMoveSpin_, "m_spary_x_move_n", kEeprom, 1.0);
    ShowSpinValue(&moveBeforeSpin_, "m_move_before_print", kEeprom, 1.0);

    check(IDC_BIG_MB, "m_full_flag");
    ShowComboValue(combo(IDC_RIP_CACHE), "m_rip_print_cache", kEeprom, true);
    ShowComboValue(combo(IDC_X_PRINT_RESOLUTION), "m_x_print_Resolution", kEeprom, true);
    check(IDC_VACUUM, "m1_not_suck");
    check(IDC_WARNING_LAMP, "m_warn_light");
    check(IDC_WASTE_INK, "m_waste_ink_alarm_lamp");
    check(IDC_INK_S10, "m_combined_supply_alarm_lamp");
    check(IDC_NOT_WAIT, "m_wait_step_temp");

    const std::vector<std::string> names = of::ReadChannelNames();
    // names is indexed without a size check: ReadChannelNames has to return at least one entry for
    // each of kChannelEdits.
    for (size_t k = 0; k < kChannelEdits.size(); ++k) SetDlgItemText(kChannelEdits[k], platform::Utf8ToUtf16(names[k]));
    SetDlgItemText(IDC_RIP_IP, platform::Utf8ToUtf16(ReadRipServerIp()));
    SetDlgItemText(IDC_RIP_PORT, platform::Utf8ToUtf16(Number(ReadRipServerPort())));

    ShowComboValue(combo(IDC_PREVENT_WAVEFORM), "m_prevent_waveform_loss", kEeprom, true);
    ShowSpinValue(&leftDistanceSpin_, "m_printer_left_length", kEeprom, 1.0);
    check(IDC_SINGLE_CLEAN, "m_clean_components_number");
    check(IDC_32_VOLTAGES, "m_header_board_voltage_count");
    check(IDC_HEATING, "m_is_exist_heating");
    check(IDC_HAS_Y_ORIGIN, "m_y_orgin_destination_senser_exist");
    check(IDC_PRINTER_HOT, "m_support_printer_hot");
    check(IDC_PAPER_S11, "m_paper_ready");

    LoadAccountId();
    check(IDC_DOUBLE_INK_STACK, "m_double_inkbar");
    LoadOptionFiles();
    LoadTitleSettings();

    // These controls are hidden but still in use. The feather value is loaded from the title
    // settings and saved with them, and the IDC_BIG_MB box is written to m_full_flag on OK, so
    // removing them would change what is stored.
    for (int id : {int(IDC_BIG_MB), int(IDC_FEATHER_SPIN), int(IDC_FEATHER_LABEL), int(IDC_FEATHER)})
        if (DialogControl* control = GetDlgItem(id)) control->ShowWindow(SW_HIDE);
    // The wizard switches the page off while the boards are busy.
    RegisterControl(GetDlgItem(IDOK));
    return true;
}

// The edit is opened only when the first board's information is there and holds no usable ID: 0
// and 65535 unlock it, 1234 keeps it locked. Without board information it stays disabled.
// OnBnClickedOk later reads this enabled state to decide whether to send the account request.
void COthersConfigWnd::LoadAccountId() {
    accountEdit_.SubclassDlgItem(IDC_ACCOUNT_ID, this);
    accountSpin_.SubclassDlgItem(IDC_ACCOUNT_ID_SPIN, this);
    InitNumSpinEdit(&accountSpin_, &accountEdit_, 0, 65536, 1, 1, 1, "");
    _Message* info = BoardInfo();
    bool enable = false;
    if (info != nullptr) {
        LoadEditWithLimits(&accountSpin_, "m_accountid", info, 1.0);
        const double shown = GetParameterValue(info, "m_accountid", 1.0);
        // An ID the main board already holds (1 to 65534) is never replaced from here.
        enable = shown == 0 || shown > 65534;
    }
    for (int id : {int(IDC_ACCOUNT_ID), int(IDC_ACCOUNT_ID_SPIN)})
        if (DialogControl* control = GetDlgItem(id)) control->EnableWindow(enable);
}

void COthersConfigWnd::LoadOptionFiles() {
    // Only the exact text "1" checks this box, unlike the boxes below, which accept any number
    // other than 0.
    CheckDlgButton(IDC_SINGLE_EEPROM, of::ReadRaw(of::kSingleEeprom) == "1" ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemText(IDC_HOT_FOLDER, platform::Utf8ToUtf16(of::ReadRaw(of::kHotFolder)));
    bool cacheExists = false;
    // The flag tells a missing file, which selects the default entry, from one that exists and is
    // read for its leading number.
    const std::string cache = of::ReadRaw(of::kPrintCache, &cacheExists);
    if (ComboBoxControl* list = GetDlgItemAs<ComboBoxControl>(IDC_PRINT_CACHE))
        list->SetCurSel(cacheExists ? LeadingInt(cache) : 0);
    CheckDlgButton(IDC_CONTINUE_PRINT, CheckState(of::ReadNumber(of::kContinuePrint)));
    ShowCheckValue(GetDlgItemAs<ButtonControl>(IDC_V6), "m_v5", kEeprom);
    if (ComboBoxControl* list = GetDlgItemAs<ComboBoxControl>(IDC_SYSTEM_COUNT)) {
        int count = of::ReadNumber(of::kBoardCount);
        // Without a usable file the boards bound now are the count.
        if (count < 1 || count > list->GetCount()) count = int(GetBoards().size());
        // Counts start at 1 and positions at 0, so two boards select position 1. With no usable
        // file and no board bound the count is 0 and the position -1, meaning no selection, and
        // SaveOptionFiles then leaves the file alone.
        list->SetCurSel(count - 1);
    }
    spanEdit_.SubclassDlgItem(IDC_PRINT_SPAN, this);
    spanSpin_.SubclassDlgItem(IDC_PRINT_SPAN_SPIN, this);
    InitNumSpinEdit(&spanSpin_, &spanEdit_, 0, 100, 0, 1, 1, "");
    spanSpin_.SetPos(of::ReadNumber(of::kContinueSpan), 1.0);
    CheckDlgButton(IDC_PRINTER_TEST, CheckState(of::ReadNumber(of::kPrinterTest)));
    CheckDlgButton(IDC_HOT_PRINT, CheckState(of::ReadNumber(of::kHotPrint)));
}

// Entries are known by position alone: 6 to 8 are texts, 12 is the feather value and the others
// are check boxes. SaveTitleSettings has to keep the same positions. A short file leaves the
// remaining controls as they are, and entries from kTitleEntries on are ignored.
void COthersConfigWnd::LoadTitleSettings() {
    const std::vector<std::string> entries = of::ReadTitleEntries();
    for (size_t n = 0; n < entries.size() && n < size_t(of::kTitleEntries); ++n) {
        if (n == 12) {
            featherSpin_.SetPos(LeadingInt(entries[n]), 1.0);
        } else if (n >= 6 && n <= 8) {
            SetDlgItemText(kTitleControls[n], platform::Utf8ToUtf16(entries[n]));
        } else {
            CheckDlgButton(kTitleControls[n], CheckState(LeadingInt(entries[n])));
        }
    }
}

bool COthersConfigWnd::SaveTitleSettings() {
    std::vector<std::string> entries;
    for (size_t n = 0; n < kTitleControls.size(); ++n)
        entries.push_back(n >= 6 && n <= 8 ? Text(kTitleControls[n]) : Number(IsDlgButtonChecked(kTitleControls[n])));
    // Appended after the controls, so kTitleControls must hold exactly 12 ids for this value to
    // land at position 12, where LoadTitleSettings looks for it. Fractions are cut off.
    entries.push_back(Number(int(featherSpin_.GetPos(1.0))));
    return of::ReplaceFile(of::TitleSettingsPath(), of::JoinEntries(entries));
}

// Address and port go into one file, separated by a comma. Returns false when the file could not
// be replaced.
bool COthersConfigWnd::SaveRipAddress() {
    return of::ReplaceFile(of::ExeFile(of::kRipAddress), Text(IDC_RIP_IP) + "," + Text(IDC_RIP_PORT));
}

// Guards the texts that are joined into '$'-separated files, where a '$' or line end inside a text
// would shift the entries after it. Stops at the first offending field, reports it, moves the
// focus there and returns false.
bool COthersConfigWnd::CheckEntryTexts() {
    struct Field {
        int id;
        std::string label;
    };
    const bool english = settings::IsEnglish(*this);
    std::vector<Field> fields;
    // The labels start at channel 5, so the first edit (k = 0) is reported as channel 5.
    for (size_t k = 0; k < kChannelEdits.size(); ++k)
        fields.push_back({kChannelEdits[k], (english ? "RIP channel " : "通道") + std::to_string(k + 5)});
    fields.push_back({IDC_TITLE_OPERATOR, english ? "Operator" : "操作员号"});
    fields.push_back({IDC_TITLE_MACHINE, english ? "Machine number" : "机台号"});
    fields.push_back({IDC_TITLE_INFO, english ? "Add information" : "附加信息"});
    for (const Field& f : fields) {
        if (!optionfiles::BreaksEntry(Text(f.id))) continue;
        settings::ShowPageMessage(*this, prompts_, "“" + f.label + "”中不能含有“$”或换行。",
                                  "\"" + f.label + "\" cannot contain '$' or a line end.");
        GotoDlgCtrl(GetDlgItem(f.id));
        return false;
    }
    return true;
}

// Tries every file even after one has failed and returns the names of those not written; an empty
// list means success. The title settings are reported by the path from TitleSettingsPath, the
// others by file name. The hot folder file is not among them.
std::vector<std::string> COthersConfigWnd::SaveOptionFiles() {
    std::vector<std::string> failed;
    const auto save = [&failed](const char* name, const std::string& bytes) {
        if (!of::ReplaceFile(of::ExeFile(name), bytes)) failed.push_back(name);
    };
    std::vector<std::string> names;
    for (int id : kChannelEdits) names.push_back(Text(id));
    save(of::kChannelNames, of::JoinEntries(names));
    if (!SaveRipAddress()) failed.push_back(of::kRipAddress);
    save(of::kSingleEeprom, IsDlgButtonChecked(IDC_SINGLE_EEPROM) == BST_CHECKED ? "1" : "0");
    const ComboBoxControl* cache = GetDlgItemAs<ComboBoxControl>(IDC_PRINT_CACHE);
    // -1 is stored when the list is missing or has no selection.
    save(of::kPrintCache, Number(cache != nullptr ? cache->GetCurSel() : -1));
    save(of::kContinuePrint, Number(IsDlgButtonChecked(IDC_CONTINUE_PRINT)));
    save(of::kContinueSpan, DoubleToFixedString(spanSpin_.GetPos(1.0)));
    // A missing selection would make the next start use one board.
    if (const ComboBoxControl* count = GetDlgItemAs<ComboBoxControl>(IDC_SYSTEM_COUNT);
        count != nullptr && count->GetCurSel() >= 0)
        save(of::kBoardCount, Number(count->GetCurSel() + 1));
    save(of::kPrinterTest, Number(IsDlgButtonChecked(IDC_PRINTER_TEST)));
    save(of::kHotPrint, Number(IsDlgButtonChecked(IDC_HOT_PRINT)));
    if (!SaveTitleSettings()) failed.push_back(of::TitleSettingsPath());
    return failed;
}

void COthersConfigWnd::OnBnClickedOk() {
    // Must stay ahead of all writes, so that a refused text leaves both fields and files as they
    // were.
    if (!CheckEntryTexts()) return;
    const auto combo = [this](int id) { return GetDlgItemAs<ComboBoxControl>(id); };
    const auto check = [this](int id, const char* field) { WriteCheckValue(GetDlgItemAs<ButtonControl>(id), field, kEeprom); };

    check(IDC_HAS_COVER, "m_printed_pose");
    WriteComboValue(combo(IDC_X_RESOLUTION), "m_x_resolution", kEeprom);
    WriteComboValue(combo(IDC_LED_LINES), "m_led_line_count", kEeprom);
    check(IDC_COLLISION_M3, "m_is_use_m_motor");
    check(IDC_UV_LIGHT, "m_is_exist_uv_light");
    WriteSpinValue(&sprayMoveSpin_, "m_spary_x_move_n", kEeprom, 1.0);
    WriteSpinValue(&moveBeforeSpin_, "m_move_before_print", kEeprom, 1.0);
    WriteSpinValue(&leftDistanceSpin_, "m_printer_left_length", kEeprom, 1.0);
    WriteComboValue(combo(IDC_X_PRINT_RESOLUTION), "m_x_print_Resolution", kEeprom);
    WriteComboValue(combo(IDC_RIP_CACHE), "m_rip_print_cache", kEeprom);
    check(IDC_VACUUM, "m1_not_suck");
    check(IDC_SINGLE_CLEAN, "m_clean_components_number");
    check(IDC_32_VOLTAGES, "m_header_board_voltage_count");
    check(IDC_HEATING, "m_is_exist_heating");
    check(IDC_HAS_Y_ORIGIN, "m_y_orgin_destination_senser_exist");
    check(IDC_WARNING_LAMP, "m_warn_light");
    check(IDC_WASTE_INK, "m_waste_ink_alarm_lamp");
    check(IDC_INK_S10, "m_combined_supply_alarm_lamp");
    // This box goes to two places, this field and the option file written by SaveOptionFiles. On
    // opening, the page takes its state from the file alone.
    check(IDC_SINGLE_EEPROM, "m_single_eeprom");
    check(IDC_DOUBLE_INK_STACK, "m_double_inkbar");
    WriteComboValue(combo(IDC_PREVENT_WAVEFORM), "m_prevent_waveform_loss", kEeprom);
    check(IDC_NOT_WAIT, "m_wait_step_temp");
    // One box sets both waiting fields. Loading reads only m_wait_step_temp, so a differing
    // m_wait_step is not visible on the page and is brought into line here.
    check(IDC_NOT_WAIT, "m_wait_step");
    check(IDC_V6, "m_v5");
    check(IDC_PAPER_S11, "m_paper_ready");
    check(IDC_PRINTER_HOT, "m_support_printer_hot");
    // Does not look at whether the edit is locked; the lock only decides about the account request
    // further down.
    if (_Message* info = BoardInfo()) SaveEditToField(&accountSpin_, "m_accountid", info, 1.0);
    check(IDC_BIG_MB, "m_full_flag");

    const std::vector<std::string> failed = SaveOptionFiles();
    // A failed file is reported but does not end the method: the message fields are already
    // written and the requests below still go out.
    if (!failed.empty()) {
        std::string list;
        for (const std::string& name : failed) list += (list.empty() ? "" : ", ") + name;
        settings::ShowPageMessage(*this, prompts_, "以下文件未能写入: " + list,
                                  "These files could not be written: " + list);
    }

    const DialogControl* account = GetDlgItem(IDC_ACCOUNT_ID);
    if (GetOwnerWindow() == 0) return;
    // The account request goes out before the general one, and only if LoadAccountId left the edit
    // enabled.
    if (account != nullptr && account->IsWindowEnabled()) Loop().SendMessage(GetOwnerWindow(), request::kAccountId);
    Loop().SendMessage(GetOwnerWindow(), request::kApplySettings);
}

// Takes effect at once, without OK. Cancelling the prompt leaves both the edit and the file
// unchanged.
void COthersConfigWnd::OnBnClickedHotFolder() {
    if (prompts_ == nullptr) return;
    FolderPromptRequest request;
    request.title = platform::Utf8ToUtf16(kFolderTitle);
    std::optional<std::u16string> folder;
    {
        // The inner braces end the guard right after the prompt, so the skin is suppressed for the
        // folder dialog only and not for the message that may follow.
        FlagGuard plain(&g_skinSuppressed, true, false);
        folder = prompts_->BrowseForFolder(request);
    }
    if (!folder) return;
    // The edit shows the new folder even if writing the file then fails; the message tells the
    // user about it.
    SetDlgItemText(IDC_HOT_FOLDER, *folder);
    if (!of::ReplaceFile(of::ExeFile(of::kHotFolder), platform::Utf16ToUtf8(*folder)))
        settings::ShowPageMessage(*this, prompts_, std::string("以下文件未能写入: ") + of::kHotFolder,
                                  std::string("These files could not be written: ") + of::kHotFolder);
}
