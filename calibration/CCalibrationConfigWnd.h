#pragma once
// Page 4 of the calibration wizard: the colours and dot type of the calibration patterns, the
// nozzle check pattern, the 8-colour offsets and the head voltages (one row per model head, as a
// percentage of the boards' pulse widths). Fields of "EEPROM设置" are written only when changed,
// then the main dialog writes them (1159); patterns and voltages are requests 1165, 1186, 1187.
//
// Choices:
// - The voltage apply sends 1186 from a worker thread; the row refresh 10 s later is a timer of
//   the page, armed on the UI thread through a handle that knows whether the page still exists,
//   so a page gone with its wizard (1127 during the wait) is never touched. Applies may overlap.
// - A head that no board serves (head counts shorter than the map, a board not bound) shows
//   "n/a" in a disabled row instead of another head's value.
// UI thread, except the apply worker.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/Dialog.h"
#include "settings/CHorizontalCalibrationGroup.h"
#include "shell/CMessageInfoBase.h"
#include "shell/NumEdit.h"

class CCalibrationConfigWnd : public platform::ui::Dialog, public CMessageInfoBase {
public:
    static constexpr int kTemplateId = 142;
    enum : int {
        IDC_STEP_COLOR = 1001, IDC_HOR_COLOR = 10023, IDC_TWOWAY_COLOR = 1003, IDC_POINT_TYPE = 1004,
        IDC_COLOR_APPLY = 3302,
        IDC_WIDTH = 1222, IDC_WIDTH_SPIN = 1146, IDC_COUNT = 1223, IDC_COUNT_SPIN = 1147,
        IDC_PRINT = 3300, IDC_NOZZLE_APPLY = 3301,
        IDC_OVERLAP = 1224, IDC_OVERLAP_SPIN = 1148, IDC_GROUP_OFFSET = 1225, IDC_GROUP_OFFSET_SPIN = 1149,
        IDC_OFFSET_APPLY = 3303,
        IDC_VOLTAGE_GROUP = 1271, IDC_VOLTAGE_APPLY = 1244, IDC_PRINT_R1 = 1247, IDC_PRINT_R2 = 1248,
        IDC_PRINT_R3 = 1266,
    };
    static constexpr uint32_t kRefreshDelayMs = 10000;
    static constexpr uintptr_t kRefreshTimerBase = 100;

    CCalibrationConfigWnd(platform::ui::UiLoop& loop, int modelHeadCount, platform::ui::Dialog* parent = nullptr);
    ~CCalibrationConfigWnd() override;

    void SetDataSocketMap(std::vector<int> map) { dataSocketMap_ = std::move(map); }
    void SetBoardHeadCounts(std::vector<int> counts) { boardHeadCounts_ = std::move(counts); }

    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}

    // Shows every voltage row again with the head's current voltage (waitMs: only 0 is waited
    // here; the apply's delay is the page's timer).
    void RefreshVoltageRows(int waitMs);
    // Board of the head (head becomes its index there); -1 when no board serves it.
    int FindBoardOfHead(int& head) const;
    // 0 for a head no board serves or a board without the field.
    double ReadHeadPulseWidth(int head) const;
    // None for a head outside the map or one no board serves.
    std::optional<int> GetHeadVoltagePercent(int head) const;
    // The vector request 1186 carries: row values for model heads, board readings past them.
    std::vector<int> BuildHeadVoltages() const;

    int GetPulseHeadCount() const { return pulseHeadCount_; }
    // Refreshes armed and not yet run.
    int PendingRefreshes() const { return pendingRefreshes_; }
    const std::vector<std::unique_ptr<CHorizontalCalibrationGroup>>& VoltageRows() const { return voltageRows_; }

private:
    void PlaceRow(CHorizontalCalibrationGroup& row, int index);
    void CenterVoltageButtons();
    void OnColorApply();
    void OnNozzleApply();
    void OnPrint();
    void OnOffsetApply();
    void OnVoltageApply();
    void OnPrintRow(uintptr_t row);
    void OnTimer(uintptr_t id);
    intptr_t Request(uint32_t message, uintptr_t wParam = 0);
    void ArmRefresh();

    int pulseHeadCount_ = 0;
    std::vector<int> dataSocketMap_;
    std::vector<int> boardHeadCounts_;
    std::vector<std::unique_ptr<CHorizontalCalibrationGroup>> voltageRows_;
    CNumEdit widthEdit_, countEdit_, overlapEdit_, groupOffsetEdit_;
    CNumSpinCtrl widthSpin_, countSpin_, overlapSpin_, groupOffsetSpin_;
    const int modelHeadCount_;
    uintptr_t nextRefreshTimer_ = kRefreshTimerBase;
    int pendingRefreshes_ = 0;
    // The apply workers hold it weakly: gone with the page.
    std::shared_ptr<CCalibrationConfigWnd*> self_;
};
