#pragma once
// Page 1 of the calibration wizard: tilt prints, the vertical print with its left and right tests,
// the horizontal positions between the heads of each block of P heads, and the overlaps between a
// head and the head P places further (three sets, one per tab). Heads are numbered 1..H; P is the
// group count the wizard puts into the parameter base before the window is made.
//
// Choices:
// - P = 0 (no layout exists for it) shows the page without rows and tells the operator so; a P
//   above H is taken as one block. The label tables grow with H (no 128-head limit).
// - Values the page itself puts into overlap rows (an applied position change, a negative value
//   made 0) are written even though the operator did not type them.
// UI thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Dialog.h"
#include "settings/CHorizontalCalibrationGroup.h"
#include "shell/CMessageInfoBase.h"
#include "shell/NumEdit.h"

class CMechanicalCalibrationWnd : public platform::ui::Dialog, public CMessageInfoBase {
public:
    static constexpr int kTemplateId = 171;
    static constexpr uint32_t kArmMs = 1000;
    enum : int {
        IDC_TILT_PRINTER = 1130, IDC_TILT_FLOOR = 1135,
        IDC_POSITION_GROUP = 1246, IDC_POSITION_PRINT = 1128, IDC_POSITION_APPLY = 8135,
        IDC_COUNT = 10023, IDC_COUNT_SPIN = 9005, IDC_WIDTH = 10024,
        IDC_LEFT_TEST = 1138, IDC_RIGHT_TEST = 1147, IDC_VERTICAL_PRINT = 1118,
        IDC_OVERLAP_GROUP = 1272, IDC_TABS = 12345,
        IDC_START_LABEL = 24, IDC_START = 10027, IDC_START_SPIN = 1231,
        IDC_END_LABEL = 25, IDC_END = 10028, IDC_END_SPIN = 1232,
        IDC_OVERLAP_APPLY = 1116, IDC_OVERLAP_PRINT = 1094, IDC_TEST1 = 1117, IDC_TEST2 = 1133, IDC_TEST3 = 1137,
        // Set up but never shown.
        IDC_STEP_GROUP = 1245, IDC_STEP_PRINT = 1122, IDC_SPLICE_GROUP = 1247, IDC_SPLICE_PRINT = 1131,
        IDC_NOZZLE_GROUP = 50001, IDC_NOZZLE_COUNT_LABEL = 1120, IDC_NOZZLE_COUNT = 10025,
        IDC_NOZZLE_COUNT_SPIN = 9006, IDC_NOZZLE_WIDTH_LABEL = 1123, IDC_NOZZLE_WIDTH = 10026,
        IDC_NOZZLE_MM = 1126, IDC_NOZZLE_PRINT = 1124, IDC_WAVE_GROUP = 50002, IDC_WAVE_PRINT = 1127,
        IDC_RIGHT_PRINT = 1129, IDC_HIDDEN_PRINT = 1132,
    };

    CMechanicalCalibrationWnd(platform::ui::UiLoop& loop, int modelHeadCount, int bandHeight,
                              platform::ui::Dialog* parent = nullptr);
    ~CMechanicalCalibrationWnd() override;

    bool OnInitDialog() override;
    // A page never closes on Enter or Esc.
    void OnOK() override {}
    void OnCancel() override {}

    void ApplyOverlap();
    void ApplyPositions();
    void SendTestPrint(int row);

    const std::vector<std::unique_ptr<CHorizontalCalibrationGroup>>& OverlapRows() const { return overlapRows_; }
    const std::vector<std::unique_ptr<CHorizontalCalibrationGroup>>& PositionRows() const { return positionRows_; }
    const std::vector<std::u16string>& OverlapLabels() const { return overlapLabels_; }
    const std::vector<std::u16string>& PositionLabels() const { return positionLabels_; }
    bool EditsArmed() const { return editsArmed_; }
    int RowPitch() const { return pitch_; }

private:
    void BuildPairLabels();
    std::unique_ptr<CHorizontalCalibrationGroup> MakeRow(const std::string& field, const std::u16string& label);
    void PlaceRow(CHorizontalCalibrationGroup& row, int box, int m, int columns, int extra);
    void CenterButtons(const std::vector<int>& ids, int rowBottom, int box);
    void OnTabChanged();
    void OnCountChanged();
    void OnTimer(uintptr_t id);
    void Show(int id, bool shown);
    // The overlap row's value; set by the page: written at the next apply.
    double RowValue(size_t i) const;
    void SetOverlapValue(size_t i, double value);
    intptr_t Request(uint32_t message, uintptr_t wParam = 0);

    std::vector<std::unique_ptr<CHorizontalCalibrationGroup>> overlapRows_;
    std::vector<std::unique_ptr<CHorizontalCalibrationGroup>> positionRows_;
    std::vector<bool> overlapSetByPage_;
    const int bandHeight_;
    std::vector<std::u16string> overlapLabels_;
    std::vector<std::u16string> positionLabels_;
    const int modelHeadCount_;
    int groups_ = 0;  // P as the layout uses it
    int pitch_ = 0;
    CNumEdit countEdit_, nozzleCountEdit_, startEdit_, endEdit_;
    CNumSpinCtrl countSpin_, nozzleCountSpin_, startSpin_, endSpin_;
    bool editsArmed_ = false;
};
