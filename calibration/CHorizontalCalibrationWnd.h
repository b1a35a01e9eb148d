#pragma once
// Page 2 of the calibration wizard (template 139): per-head distances along the carriage for the
// R->L (upper half) and L->R (lower half) passes, stored in mm in "EEPROM设置" and shown in whole
// dots of the X print resolution, and the bidirectional adjustment between them. Each apply
// writes the changed fields and then asks the main dialog to carry them (1159) before any
// pattern request.
//
// Choices:
// - "group_copy.bin" is written through a temporary file; a file whose size is not a whole number
//   of values or that holds a value that is not finite pastes nothing and says why; a short file
//   pastes the heads it holds and the other rows keep theirs; there is no cap on the head count.
// - A group-count edit writes the field from the edit the operator typed in (the other one is
//   only set by the page).
// - No heads: no rows, the button strips stay where the template puts them.
// - A head whose field the settings image does not hold (it holds 16 heads) shows "n/a" in a
//   disabled row and is never applied, so no row shows a value as stored that is not.
// UI thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Dialog.h"
#include "settings/CHorizontalCalibrationGroup.h"
#include "shell/CMessageInfoBase.h"
#include "shell/NumEdit.h"

class CPrinterInstallWnd;

class CHorizontalCalibrationWnd : public platform::ui::Dialog, public CMessageInfoBase {
public:
    static constexpr int kTemplateId = 139;
    enum : int {
        IDC_FRAME_RL = 3270, IDC_FRAME_LR = 3271,
        IDC_APPLY_RL = 1244, IDC_APPLY_LR = 1245, IDC_PRINT_RL = 1243, IDC_PRINT_LR = 3243,
        IDC_TEST_RL = 1242, IDC_TEST_LR = 1124, IDC_TEST1D_RL = 63021, IDC_TEST1D_LR = 63022,
        IDC_COPY_RL = 1251, IDC_COPY_LR = 1253, IDC_PASTE_RL = 1252, IDC_PASTE_LR = 1254,
        IDC_INSTALL_RL = 1249, IDC_INSTALL_LR = 1250, IDC_2PASS_RL = 63025, IDC_2PASS_LR = 63026,
        IDC_GROUP_LABEL_RL = 1119, IDC_GROUP_LABEL_LR = 1121, IDC_GROUP_RL = 10022, IDC_GROUP_LR = 10024,
        IDC_GROUP_SPIN_RL = 9005, IDC_GROUP_SPIN_LR = 9006, IDC_WIDTH_LABEL_RL = 1120, IDC_WIDTH_LABEL_LR = 1123,
        IDC_WIDTH_RL = 10023, IDC_WIDTH_LR = 10025, IDC_MM_RL = 1125, IDC_MM_LR = 1126,
        IDC_BIDIR_FRAME = 1114, IDC_BIDIR_LABEL = 1115, IDC_BIDIR_DELTA = 10021, IDC_BIDIR_SPIN = 9004,
        IDC_BIDIR_VALUE = 1117, IDC_BIDIR_APPLY = 1116, IDC_BIDIR_PRINT = 3300, IDC_BIDIR_TEST = 1122,
    };
    static constexpr uintptr_t kTimerId = 1;
    static constexpr uint32_t kTimerMs = 500;

    CHorizontalCalibrationWnd(platform::ui::UiLoop& loop, int headCount, platform::ui::Dialog* parent = nullptr);
    ~CHorizontalCalibrationWnd() override;

    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}

    void RefreshRows();
    void ApplyRow(int direction);
    void ApplyBidirectional();
    void ShowPatternWidth(int count);
    void CopyRowValues(int direction);
    void PasteRowValues(int direction);
    void OpenInstallDialog();

    // Field names of the current binding.
    std::string SpacingField(int direction, int head) const;
    std::string BidirectionalField() const;

    int HeadCount() const { return headCount_; }
    const std::vector<std::unique_ptr<CHorizontalCalibrationGroup>>& Rows(int direction) const {
        return rows_[direction == 0 ? 0 : 1];
    }
    // The installation dialog while it runs (tests answer it), else null.
    CPrinterInstallWnd* InstallDialog() const { return install_; }

private:
    void MakeRows();
    bool FieldDefined(const std::string& name) const;
    void LoadRow(CHorizontalCalibrationGroup& row, const std::string& name);
    void PlaceRow(CHorizontalCalibrationGroup& row, int direction, int head);
    void CenterStrip(int direction);
    void OnGroupCountChanged(int direction);
    void OnPattern(int direction, uint32_t rl, uint32_t lr, uintptr_t wParam, intptr_t lParam);
    void OnTimer(uintptr_t id);
    intptr_t Request(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0);
    double DotMillimetres() const;

    int headCount_;
    int printSpeed_ = 0;
    int printVsd_ = 0;
    std::vector<std::unique_ptr<CHorizontalCalibrationGroup>> rows_[2];
    CNumEdit bidirEdit_;
    CNumSpinCtrl bidirSpin_;
    CNumEdit groupEdit_[2];
    CNumSpinCtrl groupSpin_[2];
    double scale_ = 25.4 / 720;
    bool updating_ = true;
    CPrinterInstallWnd* install_ = nullptr;
};
