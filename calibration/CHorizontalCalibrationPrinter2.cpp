/*
 * Moves one head's eight offsets between the EEPROM message and the row's edit boxes. The head,
 * colour names and reference colour have to be set before the window is created, because
 * OnInitDialog uses them for the labels, the first load and the disabled cell. After that the edit
 * text is the working copy: spins and typing change it, ApplyValues stores it, and LoadValues
 * overwrites it. CellField ties a cell to its field by head and direction, and CellStored keeps
 * cells without a field out of checks and writes.
 */
#include "calibration/CHorizontalCalibrationPrinter2.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "codec/Decode.h"
#include "platform/os/TextCodec.h"
#include "platform/ui/DialogMessage.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/PointerPosition.h"
#include "shell/MainDialogRequests.h"
#include "shell/MessageInfoNumbers.h"

using namespace platform::ui;

namespace {
// The order matters: the reference cell is found as 3 minus the colour number, so colour 0 is K in
// cell 3 and colour 3 is Y in cell 0.
constexpr const char* kDefaultNames[4] = {"Y", "M", "C", "K"};
// One signed byte a cell.
constexpr double kCellLow = -128, kCellHigh = 127;
}  // namespace

CHorizontalCalibrationPrinter2::CHorizontalCalibrationPrinter2(UiLoop& loop, Dialog* parent)
    : Dialog(loop, kTemplateId, parent) {
    AddMessageMap({
        ON_NOTIFY_RANGE(UDN_DELTAPOS, IDC_FIRST_SPIN, IDC_FIRST_SPIN + kCells - 1,
                        [this](int id, NotifyHeader* header, intptr_t* result) {
                            // Spin ids run in cell order, so id 5273 gives cell 3.
                            OnDeltaPos(id - IDC_FIRST_SPIN, header, result);
                        }),
        ON_WM_TIMER([this](uintptr_t id) {
            if (id == kTimerId) UpdateSpins();
        }),
    });
}

CHorizontalCalibrationPrinter2::~CHorizontalCalibrationPrinter2() { DestroyWindow(); }

// The head's low part is one hex digit, so heads 0 to 15 keep the name the same length. High part
// 0, direction 1, low part 10 and cell 3 give "m_hor_calibration_001A3".
std::string CHorizontalCalibrationPrinter2::FieldName(int headHigh, int direction, int headLow, int cell) {
    char name[64];
    std::snprintf(name, sizeof name, "m_hor_calibration_%d%d%d%X%d", 0, headHigh, direction, unsigned(headLow), cell);
    return name;
}

bool CHorizontalCalibrationPrinter2::CellStored(int cell) const {
    _Message* message = FindMessage(kEepromMessage);
    return message != nullptr && GetCodec() != nullptr && GetCodec()->getIndex(message, CellField(cell)) >= 0;
}

// Head 17 splits into high part 1 and low part 1; with direction 0 and cell 2 the field is
// "m_hor_calibration_01012".
std::string CHorizontalCalibrationPrinter2::CellField(int cell) const {
    return FieldName(headHigh_, direction_, headIndex_ % 16, cell);
}

bool CHorizontalCalibrationPrinter2::OnInitDialog() {
    // The label texts are format patterns and LoadValues overwrites them on screen, so they are
    // saved first.
    for (int k = 0; k < kCells; ++k) labelTemplates_[size_t(k)] = GetDlgItemText(IDC_FIRST_LABEL + k);
    LoadValues();
    // Later loads change the values alone; colour names set after this point do not reach the
    // labels.
    firstLoad_ = false;
    if (referenceColour_ != -1) SetReferenceColour();
    for (int k = 0; k < kCells; ++k) GetDlgItem(IDC_FIRST_SPIN + k)->ShowWindow(SW_HIDE);
    SetTimer(kTimerId, kTimerMs);
    return true;
}

void CHorizontalCalibrationPrinter2::LoadValues() {
    for (int k = 0; k < kCells; ++k) {
        const std::string name = CellField(k);
        const double v = GetParameterValueByName(kEepromMessage, name, 1.0);
        if (firstLoad_) {
            std::string text = platform::Utf16ToUtf8(labelTemplates_[size_t(k)]);
            // Fewer than four names cannot fill a head's four colours: the cells keep Y, M, C, K.
            const size_t sets = colorNames_.size() / 4;
            // Names are used in groups of four, repeating over the heads. With eight names, head
            // index 3 takes the second group, so cell 1 gets name 5.
            std::string colour = sets > 0 ? colorNames_[size_t(headIndex_) % sets * 4 + size_t(k % 4)]
                                          : kDefaultNames[k % 4];
            if (!text.empty()) text = colour + text.substr(1);
            SetDlgItemText(IDC_FIRST_LABEL + k, platform::Utf8ToUtf16(shell::FormatInt(text.c_str(), headIndex_ + 1)));
        }
        const std::u16string shown = platform::Utf8ToUtf16(shell::FormatDouble("%g", v));
        SetDlgItemText(IDC_FIRST_EDIT + k, shown);
        if (!CellStored(k)) {
            // A head beyond the settings image: shown as not stored, never edited.
            SetDlgItemText(IDC_FIRST_EDIT + k, u"n/a");
            GetDlgItem(IDC_FIRST_EDIT + k)->EnableWindow(false);
            continue;
        }
        if (headIndex_ == 0 && k == 3 - referenceColour_ && shown != u"0") {
            SetDlgItemText(IDC_FIRST_EDIT + k, u"0");
            // Loading can therefore write a setting and ask the owner to apply it; a cell that
            // already shows 0 causes neither.
            SetParameterValue(name, 0, kEepromMessage);
            if (GetOwnerWindow() != 0) Loop().SendMessage(GetOwnerWindow(), request::kApplySettings, 0, 0);
        }
    }
}

void CHorizontalCalibrationPrinter2::SetReferenceColour() {
    // Clamping keeps the control ids inside the row: colour 5 would give -2 and becomes cell 0.
    int cell = 3 - referenceColour_;
    if (cell < 0) cell = 0;
    if (cell > kCells - 1) cell = kCells - 1;
    referenceCell_ = cell;
    GetDlgItem(IDC_FIRST_EDIT + cell)->EnableWindow(false);
    GetDlgItem(IDC_FIRST_LABEL + cell)->EnableWindow(false);
}

// The reload replaces the edit texts, so values not yet applied are lost.
void CHorizontalCalibrationPrinter2::SetDirection(int direction) {
    direction_ = direction;
    LoadValues();
}

void CHorizontalCalibrationPrinter2::OnDeltaPos(int cell, NotifyHeader* header, intptr_t* result) {
    auto* notify = static_cast<UpDownNotify*>(header);
    const std::string text = platform::Utf16ToUtf8(GetDlgItemText(IDC_FIRST_EDIT + cell));
    // The delta is subtracted: text 5 with delta -1 becomes 6. Text that does not start with a
    // number counts as 0.
    const int value = std::atoi(text.c_str()) - notify->delta;
    SetDlgItemText(IDC_FIRST_EDIT + cell, platform::Utf8ToUtf16(shell::FormatInt("%d", value)));
    *result = 0;
}

void CHorizontalCalibrationPrinter2::UpdateSpins() {
    std::optional<Point> at;
    if (pointer_) {
        at = pointer_();
    } else if (GetParent() != nullptr) {
        // The display's pointer over the page that holds the rows.
        if (const auto shown = platform::ui::GetPointerIn(*GetParent())) at = Point{shown->x, shown->y};
    }
    const UiRect own = GetWindowRect();
    const bool inside = at && at->x >= own.left && at->x < own.right && at->y >= own.top && at->y < own.bottom;
    for (int k = 0; k < kCells; ++k) {
        DialogControl* spin = GetDlgItem(IDC_FIRST_SPIN + k);
        bool show = false;
        if (inside && k != referenceCell_) {
            // The pointer and the window rectangle are in the parent's coordinates, while the
            // controls are measured inside the row, so the row's origin is taken off.
            const int x = at->x - own.left, y = at->y - own.top;
            const UiRect edit = GetDlgItem(IDC_FIRST_EDIT + k)->GetRect(), step = spin->GetRect();
            // The area covers both edit and spin, so the spin stays visible while the pointer
            // moves from the edit onto it.
            const int left = std::min(edit.left, step.left), right = std::max(edit.right, step.right);
            const int top = std::min(edit.top, step.top), bottom = std::max(edit.bottom, step.bottom);
            show = x >= left && x <= right && y >= top && y <= bottom;
        }
        // Acting on a change of state alone avoids showing or hiding the controls again at each
        // timer tick.
        if (spin->IsWindowVisible() != show) spin->ShowWindow(show ? SW_SHOWNORMAL : SW_HIDE);
    }
}

int CHorizontalCalibrationPrinter2::FindInvalidCell() const {
    for (int k = 0; k < kCells; ++k) {
        // These cells show "n/a", which would otherwise be reported as invalid.
        if (!CellStored(k)) continue;
        const std::optional<double> v = shell::ParseWholeNumber(platform::Utf16ToUtf8(GetDlgItemText(IDC_FIRST_EDIT + k)));
        if (!v || *v < kCellLow || *v > kCellHigh) return k;
    }
    return -1;
}

std::u16string CHorizontalCalibrationPrinter2::CellLabel(int cell) const { return GetDlgItemText(IDC_FIRST_LABEL + cell); }

void CHorizontalCalibrationPrinter2::ApplyValues() {
    // Texts are written as they stand, without a range test; FindInvalidCell has to be asked
    // beforehand.
    for (int k = 0; k < kCells; ++k)
        if (CellStored(k)) WriteTextValue(GetDlgItem(IDC_FIRST_EDIT + k), CellField(k), kEepromMessage, 1.0);
}

void CHorizontalCalibrationPrinter2::ResetValues() {
    for (int k = 0; k < kCells; ++k)
        if (CellStored(k)) SetDlgItemText(IDC_FIRST_EDIT + k, u"0");
    ApplyValues();
}
