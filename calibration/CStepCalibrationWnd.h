#pragma once
// Page 0 of the calibration wizard: the media advance in two stages. The rough stage relates a
// fixed pulse count (always 20000) to the distance measured on its pattern; the exact stage keeps
// a fine correction per calibration pass, or per material when several materials share one head
// group. Changed fields of "EEPROM设置" are written first, then 1159, then a pattern request.
//
// Choices:
// - The pulse count is written as 20000 whenever the stored count differs, though its control is
//   disabled and never edited.
// - A fine adjustment that is not a number counts as 0 (the edit would read as its minimum).
// UI thread only.
#include <string>

#include "platform/ui/Dialog.h"
#include "shell/CMessageInfoBase.h"
#include "shell/NumEdit.h"

class CStepCalibrationWnd : public platform::ui::Dialog, public CMessageInfoBase {
public:
    static constexpr int kTemplateId = 138;
    static constexpr int kPulseCount = 20000;
    enum : int {
        IDC_PULSE = 10021, IDC_PULSE_SPIN = 1005, IDC_DISTANCE = 1003, IDC_DISTANCE_SPIN = 1006,
        IDC_ROUGH_PRINT = 3300, IDC_ROUGH_APPLY = 3303,
        IDC_FINE = 3308, IDC_FINE_SPIN = 5007, IDC_FINE_VALUE = 1132,
        IDC_WIDTH = 1008, IDC_WIDTH_SPIN = 1011,
        IDC_PASS = 1232, IDC_PASS_LABEL = 1190, IDC_MATERIAL = 1231, IDC_MATERIAL_LABEL = 1189,
        IDC_EXACT_PRINT = 3309, IDC_EXACT_APPLY = 3311, IDC_TEST = 3313,
    };

    explicit CStepCalibrationWnd(platform::ui::UiLoop& loop, platform::ui::Dialog* parent = nullptr);
    ~CStepCalibrationWnd() override;

    bool OnInitDialog() override;
    // A page never closes on Enter or Esc.
    void OnOK() override {}
    void OnCancel() override {}

    // "m_step_fine_turn%02d" of the material when the materials are not one and the group count
    // is below 2, else of the pass.
    std::string GetFineFieldName(int pass, int material) const;
    std::string CurrentFineFieldName() const;

    void OnApplyRough();
    void OnPrintRough();
    void OnApplyExact();
    void OnPrintExact();
    void OnTestExact();

private:
    void LoadMaterials();
    void OnMaterialChanged();
    void OnPassChanged();
    intptr_t Request(uint32_t message);

    CNumEdit pulseEdit_, distanceEdit_, fineEdit_, widthEdit_;
    CNumSpinCtrl pulseSpin_, distanceSpin_, fineSpin_, widthSpin_;
};
