#pragma once
// One parameter row (template 600): a label and one numeric field of "EEPROM设置", placed by its
// owner in grids of per-head values. Direct mode edits the value itself (shown / scale); delta
// mode shows the stored value as a whole number and takes a correction in the edit, added when
// the owner applies the row. A row never sends requests: its owner applies all rows and then asks
// the main dialog to write them (1159). UI thread only.
//
//   row.SetDirectMode(false); row.SetScale(25.4 / 720);
//   row.Create(&page); row.MoveWindow(rect); row.SetLabel(u"H1"); row.SetParameterName("f");
//   row.LoadValue(); ... row.ApplyValue(0);
#include <string>

#include "platform/ui/Dialog.h"
#include "shell/CMessageInfoBase.h"
#include "shell/NumEdit.h"

class CHorizontalCalibrationGroup : public platform::ui::Dialog, public CMessageInfoBase {
public:
    static constexpr int kTemplateId = 600;
    enum : int { IDC_LABEL = 9, IDC_EDIT = 17, IDC_VALUE = 33, IDC_SPIN = 225 };

    explicit CHorizontalCalibrationGroup(platform::ui::UiLoop& loop, platform::ui::Dialog* parent = nullptr);

    // ---- configuration, before the window exists
    void SetDirectMode(bool direct) { directMode_ = direct; }
    void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
    void SetScale(double scale) { scale_ = scale; }
    // Any time; takes effect at the next load or apply.
    void SetParameterName(const std::string& name) { parameterName_ = name; }
    const std::string& GetParameterName() const { return parameterName_; }
    // After the window exists; an empty text hides the whole row.
    void SetLabel(const std::u16string& label);

    bool OnInitDialog() override;
    // Enter and Esc never close a row inside a page.
    void OnOK() override {}
    void OnCancel() override {}

    void LoadValue();
    // Writes the row when it changed; the delta applied (delta mode) or 0 (direct mode).
    double ApplyValue(int offset);

    CNumSpinCtrl& Spin() { return spin_; }
    CNumEdit& Edit() { return edit_; }

private:
    CNumEdit edit_;
    CNumSpinCtrl spin_;
    bool directMode_ = false;
    bool readOnly_ = false;
    double scale_ = 1.0;
    std::string parameterName_;
};
