/*
 * Turns the drop counts of the daily ink files into litres per day and colour, with the four
 * volumes held in the first board's message. A date change and a manual modify both run
 * LoadInkStatistics, which works everything out afresh from the files instead of adjusting old
 * sums. Index 0 to 3 means Y, M, C, K in the volumes, drops and totals alike; edits_ and spins_
 * hold the volumes at 0 to 3 and the totals at 4 to 7.
 */
#include "historyview/CPrintInkDlg.h"

#include <vector>

#include "boardlink/writeback/SettingsWriteBack.h"
#include "boardlink/link/Cwinpcap.h"
#include "common/FlagGuard.h"
#include "common/Paths.h"
#include "historyview/HistoryTable.h"
#include "historyview/InkDayFiles.h"
#include "platform/os/TextCodec.h"
#include "platform/ui/ControlSkinFlag.h"
#include "platform/ui/DialogControls.h"
#include "platform/ui/DpiScale.h"

using namespace platform::ui;

CPrintInkDlg::CPrintInkDlg(UiLoop& loop, Dialog* parent, UiPrompts* prompts)
    : Dialog(loop, kTemplateId, parent), prompts_(prompts) {
    AddMessageMap({
        ON_BN_CLICKED(IDC_MANUAL_MODIFY, [this] { OnManualModify(); }),
        ON_BN_CLICKED(IDC_INK_CORRECTION, [this] { OnInkCorrection(); }),
        ON_NOTIFY(DTN_DATETIMECHANGE, IDC_START_DATE, [this](NotifyHeader*, intptr_t*) { OnDateTimeChange(); }),
        ON_NOTIFY(DTN_DATETIMECHANGE, IDC_END_DATE, [this](NotifyHeader*, intptr_t*) { OnDateTimeChange(); }),
    });
}

bool CPrintInkDlg::IsChinese() const { return GetLanguage() == DialogLanguage::Chinese; }

bool CPrintInkDlg::OnInitDialog() {
    list_ = GetDlgItemAs<ReportListControl>(IDC_INK_LIST);
    if (list_ != nullptr) {
        list_->SetExtendedStyle(list_->GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
        BuildColumns();
    }
    // The second half maps back by 4: i = 5 attaches kTotalEdits[1], control 10046. This has to
    // come before the loads below, which put values into these controls.
    for (size_t i = 0; i < 8; ++i) {
        edits_[i].SubclassDlgItem(i < 4 ? kVolumeEdits[i] : kTotalEdits[i - 4], this);
        spins_[i].SubclassDlgItem(i < 4 ? kVolumeSpins[i] : kTotalSpins[i - 4], this);
        InitNumSpinEdit(&spins_[i], &edits_[i], 0, 4294967295.0, 1.0, 0.1, 0.01, "");
    }
    LoadVolumes();
    LoadInkStatistics();
    return true;
}

void CPrintInkDlg::BuildColumns() {
    static const char* const english[] = {"Date", "Board ID", "Y(L)", "M(L)", "C(L)", "K(L)", "All(L)"};
    static const char* const chinese[] = {"日期", "板卡ID", "Y消耗(L)", "M消耗(L)", "C消耗(L)", "K消耗(L)", "YMCK消耗(L)"};
    // Seven equal columns share the list width less 20 scaled pixels: 720 at scale 1 gives 100
    // each.
    const int width = (list_->GetRect().Width() - int(20 * GetDpiScale())) / 7;
    for (int i = 0; i < 7; ++i)
        list_->InsertColumn(i, platform::Utf8ToUtf16(IsChinese() ? chinese[i] : english[i]), LVCFMT_LEFT, width);
}

_Message* CPrintInkDlg::BoardInfo() const {
    const std::vector<Cwinpcap*>& boards = GetBoards();
    // Null both when there are no boards and when the first entry is null.
    return !boards.empty() && boards[0] != nullptr ? boards[0]->GetMessage("板卡信息") : nullptr;
}

double CPrintInkDlg::FieldValue(const char* field) const { return GetParameterValue(BoardInfo(), field, 1.0); }

void CPrintInkDlg::LoadVolumes() {
    _Message* info = BoardInfo();
    if (info == nullptr) return;
    for (size_t i = 0; i < 4; ++i) LoadEditWithLimits(&spins_[i], kVolumeFields[i], info, 1.0);
}

int64_t CPrintInkDlg::PickerDay(int id) const {
    DialogDateTime t;
    auto* picker = GetDlgItemAs<DatePickerControl>(id);
    // A missing picker or one without a valid date counts as day 0, which lies before any real
    // date.
    if (picker == nullptr || picker->GetTime(t) != GDT_VALID) return 0;
    // The digits line up as yyyymmdd, so comparing numbers compares dates: 5 March 2024 is
    // 20240305.
    return int64_t(t.year) * 10000 + t.month * 100 + t.day;
}

void CPrintInkDlg::LoadInkStatistics() {
    LoadVolumes();
    if (list_ == nullptr) return;
    list_->DeleteAllItems();
    const std::map<std::string, InkDayCounts> days = ReadInkDayFiles(GetSystemDrive() + "temp/");
    if (days.empty()) {
        list_->InsertItem(0, platform::Utf8ToUtf16(kNoHistoryText));
        return;
    }
    // Read from the message and not from the edits, so a typed volume affects the litres only
    // after OnManualModify has saved it.
    const std::array<double, 4> volumes{FieldValue(kVolumeFields[0]), FieldValue(kVolumeFields[1]),
                                        FieldValue(kVolumeFields[2]), FieldValue(kVolumeFields[3])};
    const int64_t start = PickerDay(IDC_START_DATE);
    const int64_t end = PickerDay(IDC_END_DATE);
    // The rows are already gone here, while totals_ and its edits keep the values of the last full
    // load.
    if (end < start) {
        if (prompts_ != nullptr) {
            // The guard lives only in this block, so it ends once the message box has returned.
            FlagGuard plain(&g_skinSuppressed, true, false);
            prompts_->MessageBox(IsChinese() ? u"起始日期晚于终止日期!" : u"Start date is later than end date!",
                                 IsChinese() ? u"错误" : u"Error", MB_OKCANCEL | MB_TOPMOST, GetSafeHwnd());
        }
        return;
    }
    totals_ = {};
    for (const auto& [key, counts] : days) {
        const int64_t day = InkDayKeyNumber(key);
        // Two equal dates switch the filter off and list all days. Otherwise both ends count:
        // 20240301 to 20240303 includes 20240303.
        if (start != end && (day < start || day > end)) continue;
        const int item = list_->InsertItem(list_->GetItemCount(), platform::Utf8ToUtf16(key));
        list_->SetItemText(item, 1, platform::Utf8ToUtf16(std::to_string(counts.boardId)));
        double all = 0;
        for (size_t colour = 0; colour < 4; ++colour) {
            const double litres = InkLitres(counts.drops[colour], volumes[colour]);
            // Sums the litres as calculated, not as formatted for the cell, so the totals do not
            // add up formatting differences.
            totals_[colour] += litres;
            all += litres;
            // Columns 0 and 1 hold the day key and the board ID, so the colours start at 2 and the
            // sum goes to 6.
            list_->SetItemText(item, int(2 + colour), platform::Utf8ToUtf16(DoubleToFixedString(litres)));
        }
        list_->SetItemText(item, 6, platform::Utf8ToUtf16(DoubleToFixedString(all)));
    }
    // Shows the sums over the listed days only, since skipped days never reached totals_.
    for (size_t colour = 0; colour < 4; ++colour) edits_[4 + colour].SetValue(totals_[colour]);
}

void CPrintInkDlg::OnManualModify() {
    if (_Message* info = BoardInfo()) {
        // Only what the operator changed, and only when it differs from the stored value.
        for (size_t i = 0; i < 4; ++i) SaveEditToField(&spins_[i], kVolumeFields[i], info, 1.0);
    }
    // Sent after the fields are saved, because the request is to store what the message now holds.
    // Without an owner window the new volumes stay in the message alone.
    if (GetOwnerWindow() != 0) Loop().SendMessage(GetOwnerWindow(), kWriteInkRequest);
    // Recalculates the rows and totals with the volumes just saved.
    LoadInkStatistics();
}
