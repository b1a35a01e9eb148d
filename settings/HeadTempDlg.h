#pragma once
// The head temperature dialog: every head's live temperature in a read-only row, refreshed each
// second, and the head-heating settings (`m_tm`, `m_min`, `m_max` of "EEPROM设置") written on
// Apply, which then asks the main dialog to carry them to the boards (1159). Closing discards
// what was not applied.
//
// Choice: a head whose socket lies beyond every board shows "n/a" rather than another head's
// temperature.
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/Dialog.h"
#include "settings/CHorizontalCalibrationGroup.h"
#include "shell/CMessageInfoBase.h"
#include "shell/NumEdit.h"

struct HeadRowGrid {
    int columns = 0;
    int rows = 0;
};
// Columns 3, or 2 when n is above 3 and not a multiple of 3; grid rows (n + k - 1) / k + 1.
HeadRowGrid HeadTemperatureGrid(int heads);
// The board serving global socket s (s becomes the board's own index); -1 when none does.
int FindBoardOfSocket(const std::vector<int>& headsPerBoard, int& socket);

class CPrinterWendu : public platform::ui::Dialog, public CMessageInfoBase {
public:
    static constexpr int kTemplateId = 202;
    static constexpr uintptr_t kRefreshTimer = 0;
    static constexpr uint32_t kRefreshMs = 1000;
    enum : int {
        IDC_TARGET = 5266, IDC_TARGET_SPIN = 3016,
        IDC_MIN = 5267, IDC_MIN_SPIN = 3017,
        IDC_MAX = 5268, IDC_MAX_SPIN = 3018,
        IDC_APPLY = 1249, IDC_GROUP = 1271,
    };

    CPrinterWendu(platform::ui::UiLoop& loop, int modelHeads, std::vector<int> headsPerBoard,
                  std::vector<int> socketMap, platform::ui::Dialog* parent = nullptr);
    ~CPrinterWendu() override;

    bool OnInitDialog() override;
    void RefreshTemperatures(int pauseMs = 0);
    // None when the head's socket lies beyond every board.
    std::optional<double> ReadHeadTemperature(int head) const;
    void OnApply();

    size_t RowCount() const { return rows_.size(); }
    CHorizontalCalibrationGroup& Row(size_t i) { return *rows_[i]; }

private:
    const int heads_;
    const std::vector<int> headsPerBoard_;
    const std::vector<int> socketMap_;
    std::vector<std::unique_ptr<CHorizontalCalibrationGroup>> rows_;
    std::array<CNumEdit, 3> edits_;
    std::array<CNumSpinCtrl, 3> spins_;
};
