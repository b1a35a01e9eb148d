#pragma once
// Page 1 of the setup wizard, motors and start positions (dialog 159): thirteen numbers of
// "EEPROM设置" and the "Printing signal" output. Distances are stored in dots of the x
// resolution and shown in mm; the print wait is stored in ticks of 1/50000 ms and shown in ms.
//
// OK writes what the operator changed; a converted field is written only when its edit was
// changed, so a value the display rounds (520000 ticks shown as 10 ms) goes back untouched.
#include <array>

#include "platform/ui/Dialog.h"
#include "shell/CMessageInfoBase.h"
#include "shell/NumEdit.h"

class CAdvancedConfigWnd : public platform::ui::Dialog, public CMessageInfoBase {
public:
    static constexpr int kTemplateId = 159;
    static constexpr int IDC_PRINT_SIGNAL = 1000;
    static constexpr size_t kPairCount = 13;
    static constexpr double kTicksPerMs = 50000;

    explicit CAdvancedConfigWnd(platform::ui::UiLoop& loop, Dialog* parent = nullptr);

    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    // The pair of an edit id; null when the page has none.
    CNumSpinCtrl* SpinOfEdit(int editId);

    // mm shown -> dots handed to the codec (rounded by the + 0.5 the boards' integer takes).
    static double MmToDots(double mm, double dpi) { return mm * dpi / 25.4 + 0.5; }
    static double MsToTicks(double ms) { return ms * kTicksPerMs + 0.5; }

private:
    CNumSpinCtrl* Spin(int spinId);
    double DotsPerMm() const { return GetXResolutionDpi() / 25.4; }
    void WriteConverted(int spinId, const char* field, double value);

    std::array<CNumEdit, kPairCount> edits_;
    std::array<CNumSpinCtrl, kPairCount> spins_;
};
