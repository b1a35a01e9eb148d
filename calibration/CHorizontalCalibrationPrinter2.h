#pragma once
// One head of the colour calibration page (template 2228): eight cells, one offset per colour and
// suffix (Y, M, C, K with ".1" and ".2") for the page's direction, stored with scale 1 in
// "EEPROM设置". The reference colour's ".1" cell is disabled; in the first head's row it is held at
// 0. Each cell's spin has no buddy and shows only while the pointer is over its cell (a 100 ms
// timer asks the pointer source set here, else the display's). UI thread only.
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Dialog.h"
#include "shell/CMessageInfoBase.h"

class CHorizontalCalibrationPrinter2 : public platform::ui::Dialog, public CMessageInfoBase {
public:
    static constexpr int kTemplateId = 2228;
    static constexpr int kCells = 8;
    enum : int { IDC_FIRST_LABEL = 9, IDC_FIRST_EDIT = 17, IDC_FIRST_SPIN = 5270 };
    static constexpr uintptr_t kTimerId = 1;
    static constexpr uint32_t kTimerMs = 100;

    struct Point {
        int x = 0;
        int y = 0;
    };
    // The pointer in the client pixels of the row's parent; none when it is not over the program.
    using PointerSource = std::function<std::optional<Point>()>;

    CHorizontalCalibrationPrinter2(platform::ui::UiLoop& loop, platform::ui::Dialog* parent = nullptr);
    ~CHorizontalCalibrationPrinter2() override;

    void SetHead(int headIndex) {
        headIndex_ = headIndex;
        headHigh_ = headIndex / 16;
    }
    void SetColorNames(std::vector<std::string> names) { colorNames_ = std::move(names); }
    void SetReferenceColourValue(int colour) { referenceColour_ = colour; }
    void SetPointerSource(PointerSource source) { pointer_ = std::move(source); }

    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}

    static std::string FieldName(int headHigh, int direction, int headLow, int cell);
    std::string CellField(int cell) const;
    // False for a cell the settings image has no field for (heads past 15).
    bool CellStored(int cell) const;

    void LoadValues();
    void SetReferenceColour();
    // Reloads the cells from the fields of the direction.
    void SetDirection(int direction);
    int GetDirection() const { return direction_; }
    int GetReferenceCell() const { return referenceCell_; }
    // The first cell whose text cannot be stored (not a number, or beyond one signed byte), or -1.
    int FindInvalidCell() const;
    std::u16string CellLabel(int cell) const;
    void ApplyValues();
    void ResetValues();
    void UpdateSpins();

private:
    void OnDeltaPos(int cell, platform::ui::NotifyHeader* header, intptr_t* result);

    std::vector<std::string> colorNames_;
    bool firstLoad_ = true;
    int direction_ = 0;
    int headIndex_ = 0;
    int headHigh_ = 0;
    int referenceColour_ = -1;
    int referenceCell_ = -1;
    std::array<std::u16string, kCells> labelTemplates_;
    PointerSource pointer_;
};
