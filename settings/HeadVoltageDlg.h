#pragma once
// The head voltage dialog: one drive voltage in percent for every head, starting from what the
// first board reports for the reference head. It returns the percentage (-1 when cancelled); the
// opener sends it to the heads.
//
// Choice: a number that is not a number or lies outside 0 to 100 keeps the dialog open with a
// message naming the field, so a mistyped value never reaches the heads as 0 %.
#include <vector>

#include "platform/ui/Dialog.h"
#include "shell/CMessageInfoBase.h"
#include "shell/NumEdit.h"

// Slider position (0..100) of a pulse width: narrow heads (40 or less) w x 2.5, wide heads
// (w - 179) x 100 / 154, rounded down after + 0.5.
int VoltagePercentOfPulseWidth(double pulseWidth);
// The channel shown: the reference index itself with at most one live channel, else the map's
// entry at the index, mod 8 (the index when the map has no such entry).
int VoltageReferenceChannel(int channelCount, const std::vector<int>& socketMap, int referenceIndex);

class CPrinterVoltageConfig : public platform::ui::Dialog, public CMessageInfoBase {
public:
    static constexpr int kTemplateId = 129;
    enum : int { IDC_VOLTAGE = 10021, IDC_VOLTAGE_SPIN = 1003, IDC_SLIDER = 1004 };

    explicit CPrinterVoltageConfig(platform::ui::UiLoop& loop, platform::ui::Dialog* parent = nullptr);

    void SetDataSocketMap(std::vector<int> map) { socketMap_ = std::move(map); }
    bool OnInitDialog() override;
    void OnOK() override;

    double ReadPulseWidth(int channel) const;
    void ShowCurrentVoltage();
    int GetChannelCount() const { return channelCount_; }
    // The chosen percentage; -1 until OK.
    double GetResult() const { return result_; }

private:
    void CopySliderToEdit();

    std::vector<int> socketMap_;
    int channelCount_ = 0;
    CNumEdit edit_;
    CNumSpinCtrl spin_;
    double result_ = -1.0;
    int referenceIndex_ = 0;
};
