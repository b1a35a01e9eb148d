#pragma once
// Page 6 of the setup wizard: the paper sensor's type, the media width, the sensor-to-head and
// invalid distances and the paper length, fields of "EEPROM设置". The sensor type is written as
// soon as it is picked; OK writes the rest and asks the main dialog to apply them (1159).
//
// Choice: an empty or 0 width means 1800 mm both when shown and when stored, so a width of 0 never
// turns into 1800 dots (a few centimetres) on the boards.
#include "platform/ui/Dialog.h"
#include "shell/CMessageInfoBase.h"
#include "shell/NumEdit.h"

class CPaperWidthDlg : public platform::ui::Dialog, public CMessageInfoBase {
public:
    static constexpr int kTemplateId = 188;
    static constexpr double kDefaultWidthMm = 1800.0;    // shown for a stored width of 0
    static constexpr double kDefaultWidthDots = 1800.0;  // stored for an entered width of 0
    enum : int {
        IDC_SENSOR_TYPE = 1042,
        IDC_WIDTH = 1043, IDC_WIDTH_SPIN = 1011,
        IDC_SENSOR_DISTANCE = 1044, IDC_SENSOR_DISTANCE_SPIN = 1012,
        IDC_INVALID_DISTANCE = 1048, IDC_INVALID_DISTANCE_SPIN = 1013,
        IDC_PAPER_LENGTH = 1045, IDC_PAPER_LENGTH_SPIN = 1014,
    };

    explicit CPaperWidthDlg(platform::ui::UiLoop& loop, platform::ui::Dialog* parent = nullptr);

    bool OnInitDialog() override;
    void OnOK() override { OnBnClickedOk(); }
    // A wizard page never closes itself.
    void OnCancel() override {}
    void OnBnClickedOk();

    double GetMediaWidthMm() const;
    void SaveMediaWidth();

private:
    void OnSensorTypeChanged();

    CNumEdit widthEdit_, sensorDistanceEdit_, invalidDistanceEdit_, paperLengthEdit_;
    CNumSpinCtrl widthSpin_, sensorDistanceSpin_, invalidDistanceSpin_, paperLengthSpin_;
};
