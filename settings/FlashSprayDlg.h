#pragma once
// The flash spray dialog: interval, number and frequency of a manual spray, starting from
// "闪喷参数". It returns the three numbers; the opener sends them to the first board.
//
// Choices: the stored spray period is in seconds with millisecond steps, so 0.001 s shows
// 1000 Hz; a period of 0 shows frequency 0. A number that is not a number or lies
// outside its range (the quantity above the frequency) keeps the dialog open with a message
// naming the field, so OK never sends 0 sprays the operator did not see.
#include <array>
#include <string>

#include "platform/ui/Dialog.h"
#include "shell/CMessageInfoBase.h"
#include "shell/NumEdit.h"

class CSparyConfigWnd : public platform::ui::Dialog, public CMessageInfoBase {
public:
    static constexpr int kTemplateId = 144;
    static constexpr uintptr_t kLimitTimer = 0;
    static constexpr uint32_t kLimitMs = 500;
    enum : int {
        IDC_INTERVAL = 10021, IDC_INTERVAL_SPIN = 1003,
        IDC_QUANTITY = 1004, IDC_QUANTITY_SPIN = 1005,
        IDC_FREQUENCY = 1006, IDC_FREQUENCY_SPIN = 4007,
    };

    explicit CSparyConfigWnd(platform::ui::UiLoop& loop, platform::ui::Dialog* parent = nullptr);

    bool OnInitDialog() override;
    void OnOK() override;
    // The quantity may not exceed the frequency.
    void LimitQuantity();

    double GetInterval() const { return interval_; }
    double GetQuantity() const { return quantity_; }
    double GetFrequency() const { return frequency_; }

private:
    void LeaveEdit(size_t index);
    bool CheckShownValue(size_t index, const std::string& label);

    std::array<CNumEdit, 3> edits_;
    std::array<CNumSpinCtrl, 3> spins_;
    double interval_ = 0, quantity_ = 0, frequency_ = 0;
};
