/*
 * Shows two grids of head-pair values and turns edits into setting writes followed by requests to
 * the owner window. The head count H and the group count P fix the labels, the columns and which
 * rows are visible, so both must be known before OnInitDialog runs. One set of overlap rows serves
 * the three tabs: a tab change binds the rows to other field names and reloads them. Applying the
 * position rows derives new overlap values from them, and overlapSetByPage_ marks those until
 * ApplyOverlap writes them. Count edits are stored only after a timer has set editsArmed_.
 */
#include "calibration/CMechanicalCalibrationWnd.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/LangText.h"
#include "common/ResString.h"
#include "common/SwitchFile.h"
#include "platform/os/TextCodec.h"
#include "platform/ui/DialogTab.h"
#include "platform/ui/DpiScale.h"
#include "platform/ui/MessageMap.h"
#include "settings/PageControls.h"
#include "shell/MainDialogRequests.h"
#include "shell/MessageInfoNumbers.h"
#include "shell/RequestNumbers.h"
#include "shell/ShellPrompts.h"

using namespace platform::ui;
using request::U;

namespace {
constexpr int kRowHeight = 26;
constexpr int kSplicingSwitch = 11;
// Indexed by tab number, so the order must match the InsertItem calls in OnInitDialog.
const char* const kOverlapPrefixes[] = {"m_overlapt", "m_overlapl", "m_overlapr"};

std::u16string PairLabel(int first, int second) {
    char text[32];
    std::snprintf(text, sizeof text, "H%d-H%d", first, second);
    return platform::Utf8ToUtf16(text);
}
}  // namespace

// A negative head count becomes 0, which the size_t conversions of H in BuildPairLabels rely on.
CMechanicalCalibrationWnd::CMechanicalCalibrationWnd(UiLoop& loop, int modelHeadCount, int bandHeight, Dialog* parent)
    : Dialog(loop, kTemplateId, parent), bandHeight_(bandHeight), modelHeadCount_(std::max(0, modelHeadCount)) {
    // Until a real group count is set, OnInitDialog reads zero and builds no rows.
    SetGroupCount(0);
    AddMessageMap({
        ON_BN_CLICKED(IDC_TILT_PRINTER, [this] { Request(U(179)); }),
        ON_BN_CLICKED(IDC_TILT_FLOOR, [this] { Request(U(143)); }),
        ON_BN_CLICKED(IDC_POSITION_PRINT, [this] { Request(U(156)); }),
        ON_BN_CLICKED(IDC_POSITION_APPLY, [this] { ApplyPositions(); }),
        ON_BN_CLICKED(IDC_VERTICAL_PRINT, [this] { Request(U(117)); }),
        ON_BN_CLICKED(IDC_LEFT_TEST, [this] { Request(request::kVerticalTest, 1); }),
        ON_BN_CLICKED(IDC_RIGHT_TEST, [this] { Request(request::kVerticalTest, 0); }),
        ON_BN_CLICKED(IDC_OVERLAP_APPLY, [this] { ApplyOverlap(); }),
        ON_BN_CLICKED(IDC_OVERLAP_PRINT, [this] {
            // ApplyOverlap ends with the apply request, so the edited values are handed over
            // before the print is requested.
            ApplyOverlap();
            Request(request::kPrinterTest, 1);
        }),
        ON_BN_CLICKED(IDC_TEST1, [this] { SendTestPrint(0); }),
        ON_BN_CLICKED(IDC_TEST2, [this] { SendTestPrint(1); }),
        ON_BN_CLICKED(IDC_TEST3, [this] { SendTestPrint(2); }),
        ON_NOTIFY(TCN_SELCHANGE, IDC_TABS, [this](NotifyHeader*, intptr_t*) { OnTabChanged(); }),
        ON_EN_CHANGE(IDC_COUNT, [this] { OnCountChanged(); }),
        ON_EN_CHANGE(IDC_NOZZLE_COUNT, [this] { OnCountChanged(); }),
        ON_WM_TIMER([this](uintptr_t id) { OnTimer(id); }),
    });
}

CMechanicalCalibrationWnd::~CMechanicalCalibrationWnd() {
    // The rows' windows are children of the page's: they go first.
    for (auto& row : overlapRows_) row->DestroyWindow();
    for (auto& row : positionRows_) row->DestroyWindow();
    overlapRows_.clear();
    positionRows_.clear();
    DestroyWindow();
}

void CMechanicalCalibrationWnd::Show(int id, bool shown) {
    if (DialogControl* control = GetDlgItem(id)) control->ShowWindow(shown ? SW_SHOWNORMAL : SW_HIDE);
}

intptr_t CMechanicalCalibrationWnd::Request(uint32_t message, uintptr_t wParam) {
    return GetOwnerWindow() != 0 ? Loop().SendMessage(GetOwnerWindow(), message, wParam, 0) : 0;
}

// Position labels pair the first head of a block with the others in it; overlap labels pair a head
// with the one P further on. With H = 6 and P = 3 the positions are H1-H2, H1-H3, H4-H5, H4-H6,
// and the overlaps H1-H4, H2-H5, H3-H6 land at indexes 2 to 4. The list still has H entries, the
// unused ones empty, because OnInitDialog indexes it by head.
void CMechanicalCalibrationWnd::BuildPairLabels() {
    const int H = modelHeadCount_;
    const int P = groups_;
    Show(IDC_TABS, true);
    if (P > 1) {
        Show(IDC_POSITION_GROUP, true);
        Show(IDC_POSITION_PRINT, true);
    }
    positionLabels_.assign(size_t(P > 1 ? (H / P) * (P - 1) : 0), u"");
    overlapLabels_.assign(size_t(H), u"");
    if (P > 1)
        for (int g = 0; g < H / P; ++g)
            for (int j = 0; j <= P - 2; ++j) positionLabels_[size_t((P - 1) * g + j)] = PairLabel(g * P + 1, g * P + j + 2);
    if (P >= 1)
        for (int k = 0; k < H - P; ++k) overlapLabels_[size_t(P - 1 + k)] = PairLabel(k + 1, k + P + 1);
}

// Returns null when the window cannot be created, and the callers then stop adding rows. The
// caller places the row and loads its value.
std::unique_ptr<CHorizontalCalibrationGroup> CMechanicalCalibrationWnd::MakeRow(const std::string& field,
                                                                                const std::u16string& label) {
    auto row = std::make_unique<CHorizontalCalibrationGroup>(Loop(), this);
    row->SetDirectMode(true);
    row->SetLanguage(GetLanguage());
    row->SetRequestWindow(GetOwnerWindow());
    row->BindMessages(GetCodec(), GetMessageMap());
    row->SetParameterName(field);
    if (!row->Create(this)) return nullptr;
    if (!label.empty()) row->SetLabel(label);
    row->EnableWindow(true);
    return row;
}

// Cell m runs across, then down, and pitch_ must be set first. With two columns, a frame 420 wide,
// a pitch of 40 and a row 26 high, cell 3 starts 10 + 205 = 215 from the left and 20 + 14 + 40 =
// 74 from the top, plus extra. When P is 1 the callers pass one column, so the full width is never
// added to left.
void CMechanicalCalibrationWnd::PlaceRow(CHorizontalCalibrationGroup& row, int box, int m, int columns, int extra) {
    const UiRect frame = GetDlgItem(box)->GetRect();
    const UiRect own = row.GetWindowRect();
    const int w = groups_ > 1 ? (frame.Width() - 20) / columns : frame.Width();
    UiRect place;
    place.left = frame.left + 10 + (m % columns) * (w + 5);
    place.top = frame.top + 20 + (pitch_ - own.Height()) + (m / columns) * pitch_ + extra;
    place.right = place.left + own.Width();
    place.bottom = place.top + int(kRowHeight * GetDpiScale());
    row.MoveWindow(place);
}

// Moves the buttons vertically only, to the middle of the space between rowBottom and the bottom
// of the box; their height and horizontal place stay.
void CMechanicalCalibrationWnd::CenterButtons(const std::vector<int>& ids, int rowBottom, int box) {
    const int boxBottom = GetDlgItem(box)->GetRect().bottom;
    for (int id : ids) {
        DialogControl* button = GetDlgItem(id);
        UiRect r = button->GetRect();
        const int height = r.Height();
        r.top = rowBottom + (boxBottom - rowBottom - height) / 2;
        r.bottom = r.top + height;
        button->MoveWindow(r);
    }
}

bool CMechanicalCalibrationWnd::OnInitDialog() {
    const int H = modelHeadCount_;
    // One block when P exceeds H; P = 0 has no layout and gets no rows.
    groups_ = std::min(std::max(0, int(GetGroupCount())), std::max(H, 1));
    // P is now 0 or lies between 1 and max(H, 1); the divisions by P stand behind tests that it is
    // above zero.
    const int P = groups_;
    auto* tabs = GetDlgItemAs<TabControl>(IDC_TABS);
    const bool english = settings::IsEnglish(*this);
    tabs->InsertItem(0, platform::Utf8ToUtf16(english ? "Standard" : "基准"));
    const std::u16string rl = LoadResString(214), lr = LoadResString(213);
    tabs->InsertItem(1, rl.empty() ? u"R->L" : rl);
    tabs->InsertItem(2, lr.empty() ? u"L->R" : lr);
    BuildPairLabels();

    if (P > 0) {
        // One line more than there are blocks, and one pitch that fits both frames. With H = 6, P
        // = 3 and heights of 150 (position) and 120 (overlap), n is 3, the pitch is min(50, 40) =
        // 40 and d is 40 + 120 - 150 = 10, so the overlap rows move down by 10. At most one of the
        // two extras is above zero.
        const int n = H / P + 1;
        const int positionHeight = GetDlgItem(IDC_POSITION_GROUP)->GetRect().Height();
        const int overlapHeight = GetDlgItem(IDC_OVERLAP_GROUP)->GetRect().Height();
        pitch_ = std::min(positionHeight / n, overlapHeight / n);
        const int d = pitch_ + overlapHeight - positionHeight;
        const int positionExtra = d < 0 ? -d : 0;
        const int overlapExtra = d < 0 ? 0 : d;

        for (size_t i = 0; i < positionLabels_.size(); ++i) {
            auto row = MakeRow("m_group_overlap" + std::to_string(i), positionLabels_[i]);
            if (!row) break;
            PlaceRow(*row, IDC_POSITION_GROUP, int(i), P > 1 ? P - 1 : 1, positionExtra);
            row->ShowWindow(SW_SHOWNORMAL);
            row->LoadValue();
            positionRows_.push_back(std::move(row));
        }
        // No position rows, as when P is 1, leaves nothing to print or apply, so both buttons go.
        if (!positionRows_.empty())
            CenterButtons({IDC_POSITION_PRINT, IDC_POSITION_APPLY}, positionRows_.back()->GetWindowRect().bottom,
                          IDC_POSITION_GROUP);
        else {
            Show(IDC_POSITION_PRINT, false);
            Show(IDC_POSITION_APPLY, false);
        }

        // A row is made for each of the H heads, though only P - 1 to H - 2 are visible, so that a
        // row's index equals the number in its field name. With H = 6 and P = 3, rows 2 to 4 show.
        // The hidden rows are loaded and later applied like the others.
        for (int i = 0; i < H; ++i) {
            auto row = MakeRow("m_overlapt" + std::to_string(i), overlapLabels_[size_t(i)]);
            if (!row) break;
            if (i >= P - 1) {
                // Subtracting P - 1 puts the first visible row in cell 0.
                PlaceRow(*row, IDC_OVERLAP_GROUP, i - (P - 1), P, overlapExtra);
                row->ShowWindow(i < H - 1 ? SW_SHOWNORMAL : SW_HIDE);
            } else {
                row->ShowWindow(SW_HIDE);
            }
            row->LoadValue();
            overlapRows_.push_back(std::move(row));
        }
        // Sized to the rows really made; the two vectors must stay the same length because they
        // share an index.
        overlapSetByPage_.assign(overlapRows_.size(), false);
    }
    const std::vector<int> overlapButtons{IDC_OVERLAP_APPLY, IDC_OVERLAP_PRINT, IDC_TEST1, IDC_TEST2, IDC_TEST3};
    // Row H - 2 is the last visible one. These tests make sure it exists and that P < H, since
    // with P equal to H no overlap row is visible to centre under.
    if (P > 0 && P < H && size_t(H - 1) <= overlapRows_.size() && H >= 2)
        CenterButtons(overlapButtons, overlapRows_[size_t(H - 2)]->GetWindowRect().bottom, IDC_OVERLAP_GROUP);
    else
        for (int id : overlapButtons) Show(id, false);
    // One block keeps "Test1" (and "Print" through the tab) at their template places.
    if (P > 0) Show(IDC_TEST1, true);
    Show(IDC_TEST2, P == 3);
    Show(IDC_TEST3, P == 3);

    for (int id : {IDC_VERTICAL_PRINT, IDC_STEP_PRINT, IDC_NOZZLE_PRINT, IDC_SPLICE_PRINT, IDC_OVERLAP_APPLY,
                   IDC_OVERLAP_PRINT, IDC_WAVE_PRINT, IDC_POSITION_PRINT, IDC_HIDDEN_PRINT, IDC_TEST1, IDC_TEST2,
                   IDC_TEST3, IDC_RIGHT_PRINT, IDC_TILT_PRINTER, IDC_POSITION_APPLY, IDC_LEFT_TEST, IDC_RIGHT_TEST})
        RegisterControl(GetDlgItem(id));

    countEdit_.SubclassDlgItem(IDC_COUNT, this);
    countSpin_.SubclassDlgItem(IDC_COUNT_SPIN, this);
    nozzleCountEdit_.SubclassDlgItem(IDC_NOZZLE_COUNT, this);
    nozzleCountSpin_.SubclassDlgItem(IDC_NOZZLE_COUNT_SPIN, this);
    startEdit_.SubclassDlgItem(IDC_START, this);
    startSpin_.SubclassDlgItem(IDC_START_SPIN, this);
    endEdit_.SubclassDlgItem(IDC_END, this);
    endSpin_.SubclassDlgItem(IDC_END_SPIN, this);
    InitNumSpinEdit(&countSpin_, &countEdit_, 1, 15, 1, 1, 1, "");
    ShowSpinValue(&countSpin_, "m_vertical_number", kEepromMessage, 1.0);
    InitNumSpinEdit(&nozzleCountSpin_, &nozzleCountEdit_, 1, 15, 1, 1, 1, "");
    ShowSpinValue(&nozzleCountSpin_, "m_nozzlecal_number", kEepromMessage, 1.0);
    InitNumSpinEdit(&startSpin_, &startEdit_, 0, 100, 0, 1, 1, "");
    ShowSpinValue(&startSpin_, "m_compensate_advanced_mode_color", kEepromMessage, 1.0);
    InitNumSpinEdit(&endSpin_, &endEdit_, 0, 100, 0, 1, 1, "");
    ShowSpinValue(&endSpin_, "m_printer_count", kEepromMessage, 1.0);
    // Fills both width texts once both spins are set up; earlier change messages may have returned
    // early.
    OnCountChanged();

    // The nozzle count is hidden but still set up above, because OnCountChanged needs both spins
    // and writes both counts.
    for (int id : {IDC_STEP_GROUP, IDC_WAVE_GROUP, IDC_STEP_PRINT, IDC_WAVE_PRINT, IDC_NOZZLE_GROUP,
                   IDC_NOZZLE_COUNT_LABEL, IDC_NOZZLE_COUNT, IDC_NOZZLE_COUNT_SPIN, IDC_NOZZLE_WIDTH_LABEL,
                   IDC_NOZZLE_WIDTH, IDC_NOZZLE_MM, IDC_NOZZLE_PRINT})
        Show(id, false);
    SetTimer(0, kArmMs);
    // Runs after the button block because it decides afresh whether the overlap print button
    // shows. Hiding the tabs comes later still, since BuildPairLabels has shown them; the page
    // then stays on the field set chosen here.
    OnTabChanged();
    if (ReadSystemConfigFlag(kSplicingSwitch) == 0) Show(IDC_TABS, false);
    if (P <= 1) {
        for (int id : {IDC_POSITION_PRINT, IDC_HIDDEN_PRINT, IDC_POSITION_APPLY, IDC_POSITION_GROUP}) Show(id, false);
    }
    if (P == 0) {
        shell::ShellMessageBox(platform::Utf8ToUtf16(english ? "The printer type has no head group: no rows to calibrate."
                                                             : "喷头组数为0，没有可校准的喷头。"),
                               u"", MB_ICONWARNING | MB_OK | MB_TOPMOST, GetSafeHwnd());
    }
    return true;
}

// No selection counts as the first tab. The rows are renamed before they are reloaded, and the
// flags are cleared because the values now come from the settings, not from the page. Edits not
// yet applied are not written first.
void CMechanicalCalibrationWnd::OnTabChanged() {
    int t = GetDlgItemAs<TabControl>(IDC_TABS)->GetCurSel();
    if (t < 0 || t > 2) t = 0;
    const int H = modelHeadCount_;
    const int P = groups_;
    for (size_t i = 0; i < overlapRows_.size(); ++i) {
        CHorizontalCalibrationGroup& row = *overlapRows_[i];
        row.SetParameterName(kOverlapPrefixes[t] + std::to_string(i));
        const bool shown = int(i) >= P - 1 && int(i) <= H - 2;
        row.ShowWindow(shown ? SW_SHOWNORMAL : SW_HIDE);
        row.LoadValue();
        overlapSetByPage_[i] = false;
    }
    for (int id : {IDC_START_LABEL, IDC_START, IDC_START_SPIN, IDC_END_LABEL, IDC_END, IDC_END_SPIN}) Show(id, t != 0);
    if (P > 0) Show(IDC_OVERLAP_PRINT, t == 0);
}

// Works out both widths, then stores the counts if edits are armed. With a band height of 180, P =
// 2 and a count of 3, w1 is 2880 / 720 * 25.4 * 3 = 304.8, shown as 304 because int() cuts the
// fraction; w2 is 76.2, shown as 76.
void CMechanicalCalibrationWnd::OnCountChanged() {
    if (countSpin_.GetBuddy() == nullptr || nozzleCountSpin_.GetBuddy() == nullptr) return;  // still being set up
    const int P = groups_;
    const double w1 = bandHeight_ * 8 * P / 720.0 * 25.4 * countSpin_.GetPos(1.0);
    const double w2 = bandHeight_ * 2 * P / 720.0 * 25.4 * nozzleCountSpin_.GetPos(1.0);
    SetDlgItemText(IDC_WIDTH, platform::Utf8ToUtf16(shell::FormatInt("%d", int(w1))));
    SetDlgItemText(IDC_NOZZLE_WIDTH, platform::Utf8ToUtf16(shell::FormatInt("%d", int(w2))));
    // Before the timer fires, change messages may come from the page loading its own values, so
    // they only update the texts.
    if (!editsArmed_) return;
    if (P != 0) {
        WriteSpinValue(&countSpin_, "m_vertical_number", kEepromMessage, 1.0);
        WriteSpinValue(&nozzleCountSpin_, "m_nozzlecal_number", kEepromMessage, 1.0);
    }
    Request(request::kApplySettings);
}

void CMechanicalCalibrationWnd::OnTimer(uintptr_t id) {
    if (id == 0) editsArmed_ = true;
}

// A row that does not exist reads as 0, so callers need no bounds check.
double CMechanicalCalibrationWnd::RowValue(size_t i) const {
    return i < overlapRows_.size() ? overlapRows_[i]->Spin().GetPos(1.0) : 0.0;
}

// Changes the spin and sets the flag; the setting itself is written by the next ApplyOverlap.
void CMechanicalCalibrationWnd::SetOverlapValue(size_t i, double value) {
    if (i >= overlapRows_.size()) return;
    overlapRows_[i]->Spin().SetPos(value, 1.0);
    overlapSetByPage_[i] = true;
}

// Rows take one of two paths. A value set by the page is written here directly, while one the
// operator may have typed goes through the row's own ApplyValue. A negative reading with IsValid()
// at 0 is first replaced by 0 and flagged, so -3 is stored as 0 by the direct path.
void CMechanicalCalibrationWnd::ApplyOverlap() {
    for (size_t i = 0; i < overlapRows_.size(); ++i) {
        CHorizontalCalibrationGroup& row = *overlapRows_[i];
        // A text that is no number in range reads as the minimum: it is left to the row's own check.
        if (row.Edit().IsValid() == 0 && row.Spin().GetPos(1.0) < 0) SetOverlapValue(i, 0);
        if (overlapSetByPage_[i]) {
            const double value = row.Spin().GetPos(1.0);
            // A value equal to the stored one is not written again.
            if (value != GetEepromSetting(row.GetParameterName(), 1.0))
                SetParameterValue(row.GetParameterName(), value, kEepromMessage);
            // Cleared so that the next apply takes the operator's edit through the row again.
            overlapSetByPage_[i] = false;
        } else {
            row.ApplyValue(0);
        }
    }
    // Both are written whichever tab is selected, also on the first one, where their controls are
    // hidden.
    WriteSpinValue(&startSpin_, "m_compensate_advanced_mode_color", kEepromMessage, 1.0);
    WriteSpinValue(&endSpin_, "m_printer_count", kEepromMessage, 1.0);
    Request(request::kApplySettings);
}

// Derives the dependent overlap rows from one base row per block boundary and the difference in
// position between neighbouring blocks. Base rows are read but not set by these loops, so a second
// apply does not add the differences again. The results go to the fields of the selected tab.
void CMechanicalCalibrationWnd::ApplyPositions() {
    for (auto& row : positionRows_) row->ApplyValue(0);
    const int H = modelHeadCount_;
    const int P = groups_;
    const auto hp = [this](int k) {
        return k >= 0 && size_t(k) < positionRows_.size() ? positionRows_[size_t(k)]->Spin().GetPos(1.0) : 0.0;
    };
    const auto has = [this](int k) { return k >= 0 && size_t(k) < positionRows_.size(); };
    if (P == 3) {
        // Here a and c are the first position rows of the block before b and of the block at b.
        // For b = 3 they are 0 and 2: with row 2 at 10 and positions 1, 2, 4, 3, row 3 becomes 10
        // + 1 - 4 = 7 and row 4 becomes 10 + 2 - 3 = 9.
        for (int b = 3; b < H; b += 3) {
            const int a = (b / 3 - 1) * 2, c = (b / 3) * 2;
            // Stops at a block without position rows, such as the incomplete third one when H is
            // 7; otherwise hp would put in 0 for the missing values.
            if (!has(c + 1)) break;
            const double base = RowValue(size_t(b - 1));
            SetOverlapValue(size_t(b), base + hp(a) - hp(c));
            SetOverlapValue(size_t(b + 1), base + hp(a + 1) - hp(c + 1));
        }
    } else if (P > 1) {
        // With P = 2 and b = 2, row 2 becomes row 1 plus position 0 minus position 1: 10 + 5 - 2 =
        // 13.
        for (int b = P; b < H; b += 2) {
            if (!has(b / 2)) break;
            SetOverlapValue(size_t(b), RowValue(size_t(b - 1)) + hp(b / 2 - 1) - hp(b / 2));
        }
    }
    ApplyOverlap();
    Request(request::kApplySettings);
}

// Writes the overlap values first so the test print follows them. A stored direction of exactly 2
// selects U(160) and other values U(159); the three buttons pass 0, 1 and 2 as the row.
void CMechanicalCalibrationWnd::SendTestPrint(int row) {
    ApplyOverlap();
    const double direction = GetEepromSetting("m_print_direction", 1.0);
    Request(direction == 2 ? U(160) : U(159), uintptr_t(row));
}
