#pragma once
// Page 8 of the setup wizard: which input the ink sensor uses and the active level of the ink,
// paper, base and automatic-paper sensors, all fields of "EEPROM设置". OK writes the lists that
// changed and asks the main dialog to apply them (1159); the page stays open.
#include <array>

#include "platform/ui/Dialog.h"
#include "shell/CMessageInfoBase.h"

class CNormalSenserConfigWnd : public platform::ui::Dialog, public CMessageInfoBase {
public:
    static constexpr int kTemplateId = 162;
    enum : int {
        IDC_INK_SENSOR_TYPE = 1015,
        IDC_INK_SENSOR = 1014,
        IDC_PAPER_SENSOR = 3013,
        IDC_DOWN_SENSOR = 3014,
        IDC_AUTO_PAPER = 3016,
    };
    static constexpr int kSensorInputs = 24;

    explicit CNormalSenserConfigWnd(platform::ui::UiLoop& loop, platform::ui::Dialog* parent = nullptr);

    bool OnInitDialog() override;
    void OnOK() override { OnBnClickedOk(); }
    // A wizard page never closes itself.
    void OnCancel() override {}
    void OnBnClickedOk();
};
