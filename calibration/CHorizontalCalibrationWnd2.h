#pragma once
// Page 3 of the calibration wizard (template 2227): per head one row of eight colour offsets
// against the reference colour (`m_hor_color`), for the direction the tabs select. Apply, Print
// and Test write the changed cells, then 1159, then the pattern request; Reset asks first.
//
// Choice: a cell that is not a number or does not fit its signed byte refuses the whole apply
// with a message naming the cell; nothing is written and no request is sent, so a typing slip
// never overwrites a calibrated offset. No heads: no rows, the buttons stay where they are.
// UI thread only.
#include <memory>
#include <string>
#include <vector>

#include "calibration/CHorizontalCalibrationPrinter2.h"
#include "platform/ui/Dialog.h"
#include "shell/CMessageInfoBase.h"

class CHorizontalCalibrationWnd2 : public platform::ui::Dialog, public CMessageInfoBase {
public:
    static constexpr int kTemplateId = 2227;
    enum : int { IDC_TABS = 5273, IDC_FRAME = 1113, IDC_APPLY = 1116, IDC_PRINT = 3300, IDC_TEST = 3274, IDC_RESET = 4273 };

    CHorizontalCalibrationWnd2(platform::ui::UiLoop& loop, int headCount, std::vector<std::string> colorNames,
                               platform::ui::Dialog* parent = nullptr);
    ~CHorizontalCalibrationWnd2() override;

    // Handed to every row before the page is made; without one the rows ask the display.
    void SetPointerSource(CHorizontalCalibrationPrinter2::PointerSource source) { pointer_ = std::move(source); }

    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}

    // False (nothing written, a message shown) when a cell cannot be stored.
    bool ApplyAll();
    void ResetAll();
    void OnTabChanged();

    const std::vector<std::unique_ptr<CHorizontalCalibrationPrinter2>>& Rows() const { return rows_; }

private:
    void PlaceRow(CHorizontalCalibrationPrinter2& row, int head);
    void OnPattern(uint32_t rl, uint32_t lr, uintptr_t wParam);
    intptr_t Request(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0);
    int Direction() const;

    std::vector<std::string> colorNames_;
    int headCount_;
    std::vector<std::unique_ptr<CHorizontalCalibrationPrinter2>> rows_;
    CHorizontalCalibrationPrinter2::PointerSource pointer_;
};
