#pragma once
// The printer installation dialog (template 223): the left spacing in mm of every head for the
// current VSD, one direct row per head. OK asks first; Yes writes the rows into the left fields
// and the same numbers into the right fields, then asks the main dialog to carry them (1159).
// No and Cancel write nothing. No heads: an empty box. UI thread only.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Dialog.h"
#include "settings/CHorizontalCalibrationGroup.h"
#include "shell/CMessageInfoBase.h"

class CPrinterInstallWnd : public platform::ui::Dialog, public CMessageInfoBase {
public:
    static constexpr int kTemplateId = 223;
    enum : int { IDC_FRAME = 3270 };

    CPrinterInstallWnd(platform::ui::UiLoop& loop, int headCount, platform::ui::Dialog* parent = nullptr);
    ~CPrinterInstallWnd() override;

    bool OnInitDialog() override;
    void OnOK() override;

    static std::string LeftField(int vsd, int head);
    static std::string RightField(int vsd, int head);

    const std::vector<std::unique_ptr<CHorizontalCalibrationGroup>>& Rows() const { return rows_; }

private:
    void PlaceRow(CHorizontalCalibrationGroup& row, int head);

    int headCount_;
    int vsd_ = 0;
    std::vector<std::unique_ptr<CHorizontalCalibrationGroup>> rows_;
};
