#pragma once
// The ink statistics page (dialog 803, "Ink quantity" of the setup wizard): the drop volume per
// colour from the first board's "板卡信息", the litres used per day and colour between two dates
// from the daily ink files, and the totals per colour. "Manual modify" writes the changed drop
// volumes into the message and asks the main dialog (request WM_USER+206) to store them on the
// main board. The wizard lends the page its boards, codec and main dialog through the parameter
// base (SetBoards, BindMessages, SetRequestWindow) before it makes the page.
//
// The four volumes sit in the fields "m_big_count_per_L" (Y), "m_middle_count_per_L" (M),
// "m_small_count_per_L" (C) and "m_ink_price" (K); the history's ink column and the print-time
// estimates read the same fields as big, middle and small drop volumes and ink price.
#include <array>
#include <string>

#include "platform/ui/Dialog.h"
#include "platform/ui/Prompts.h"
#include "shell/CMessageInfoBase.h"
#include "shell/MainDialogRequests.h"
#include "shell/NumEdit.h"

struct _Message;

namespace platform::ui {
class ReportListControl;
}

class CPrintInkDlg : public platform::ui::Dialog, public CMessageInfoBase {
public:
    static constexpr int kTemplateId = 803;
    // The main dialog writes the four fields to the main board.
    static constexpr uint32_t kWriteInkRequest = request::kInkCost;
    enum : int {
        IDC_INK_LIST = 1217,
        IDC_START_DATE = 1275,
        IDC_END_DATE = 1276,
        IDC_MANUAL_MODIFY = 3301,
        IDC_INK_CORRECTION = 3300,
    };
    static constexpr std::array<int, 4> kVolumeEdits{2010, 1011, 1012, 1013};
    static constexpr std::array<int, 4> kTotalEdits{10045, 10046, 1015, 1016};
    static constexpr std::array<int, 4> kVolumeSpins{3012, 3013, 3014, 3015};
    static constexpr std::array<int, 4> kTotalSpins{9016, 9017, 1230, 1231};
    static constexpr std::array<const char*, 4> kVolumeFields{"m_big_count_per_L", "m_middle_count_per_L",
                                                             "m_small_count_per_L", "m_ink_price"};

    // `prompts` shows the date-order message; without it the message is only left unshown.
    CPrintInkDlg(platform::ui::UiLoop& loop, Dialog* parent = nullptr, platform::ui::UiPrompts* prompts = nullptr);

    bool OnInitDialog() override;
    // A wizard page never closes on Enter or Escape.
    void OnOK() override {}
    void OnCancel() override {}

    void LoadInkStatistics();
    void OnManualModify();
    // The ink correction button has no action.
    void OnInkCorrection() {}
    void OnDateTimeChange() { LoadInkStatistics(); }

    // Litres per colour (Y, M, C, K) of the last load.
    const std::array<double, 4>& Totals() const { return totals_; }

private:
    bool IsChinese() const;
    void BuildColumns();
    void LoadVolumes();
    // The first board's "板卡信息"; null without boards.
    _Message* BoardInfo() const;
    double FieldValue(const char* field) const;
    // The picker's date as yyyymmdd.
    int64_t PickerDay(int id) const;

    platform::ui::UiPrompts* prompts_;
    platform::ui::ReportListControl* list_ = nullptr;
    // Row 1 (drop volumes) then row 2 (totals), Y M C K each.
    std::array<CNumEdit, 8> edits_;
    std::array<CNumSpinCtrl, 8> spins_;
    std::array<double, 4> totals_{};
};
