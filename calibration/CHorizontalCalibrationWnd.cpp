/*
 * Edits the head spacings for both print directions, plus a two-way correction, and requests the
 * test patterns that check them. Direction 0 is right to left and 1 is left to right; rows_ holds
 * one list of head rows for each. Typed values stay in the rows until ApplyRow writes them and
 * asks the owner window to apply the settings, which pattern printing does first. Spacing field
 * names contain the print VSD and the two-way field also the print speed, so a timer watches both
 * and reloads the page when either changes.
 */
#include "calibration/CHorizontalCalibrationWnd.h"

#include "calibration/CPrinterInstallWnd.h"
#include "calibration/CenterControlVertically.h"
#include "calibration/GroupCopyFile.h"
#include "calibration/HeadGrid.h"
#include "codec/Decode.h"
#include "platform/os/TextCodec.h"
#include "platform/ui/DpiScale.h"
#include "platform/ui/MessageMap.h"
#include "settings/PageControls.h"
#include "shell/MainDialogRequests.h"
#include "shell/MessageInfoNumbers.h"
#include "shell/ShellPrompts.h"

using namespace platform::ui;

namespace {
constexpr int kRowHeight = 26;
// Pattern requests come in pairs, right to left first; OnPattern picks one by direction.
constexpr uint32_t kPrintRL = request::kUser + 157, kPrintLR = request::kUser + 158;
constexpr uint32_t kTestRL = request::kUser + 136, kTestLR = request::kUser + 138;
constexpr uint32_t kBidirPrint = request::kUser + 120;

std::u16string U16(const std::string& text) { return platform::Utf8ToUtf16(text); }
}  // namespace

CHorizontalCalibrationWnd::CHorizontalCalibrationWnd(UiLoop& loop, int headCount, Dialog* parent)
    : Dialog(loop, kTemplateId, parent), headCount_(headCount) {
    // The test and two-pass buttons send the same pair of requests and differ in lParam alone, 1
    // against 3.
    AddMessageMap({
        ON_BN_CLICKED(IDC_APPLY_RL, [this] { ApplyRow(0); }),
        ON_BN_CLICKED(IDC_APPLY_LR, [this] { ApplyRow(1); }),
        ON_BN_CLICKED(IDC_PRINT_RL, [this] { OnPattern(0, kPrintRL, kPrintLR, 2, 0); }),
        ON_BN_CLICKED(IDC_PRINT_LR, [this] { OnPattern(1, kPrintRL, kPrintLR, 2, 0); }),
        ON_BN_CLICKED(IDC_TEST_RL, [this] { OnPattern(0, kTestRL, kTestLR, 0, 1); }),
        ON_BN_CLICKED(IDC_TEST_LR, [this] { OnPattern(1, kTestRL, kTestLR, 0, 1); }),
        ON_BN_CLICKED(IDC_2PASS_RL, [this] { OnPattern(0, kTestRL, kTestLR, 0, 3); }),
        ON_BN_CLICKED(IDC_2PASS_LR, [this] { OnPattern(1, kTestRL, kTestLR, 0, 3); }),
        ON_BN_CLICKED(IDC_TEST1D_RL, [this] {
            OnPattern(0, request::kLineTestRightToLeft1D, request::kLineTestLeftToRight1D, 0, 0);
        }),
        ON_BN_CLICKED(IDC_TEST1D_LR, [this] {
            OnPattern(1, request::kLineTestRightToLeft1D, request::kLineTestLeftToRight1D, 0, 0);
        }),
        ON_BN_CLICKED(IDC_COPY_RL, [this] { CopyRowValues(0); }),
        ON_BN_CLICKED(IDC_COPY_LR, [this] { CopyRowValues(1); }),
        ON_BN_CLICKED(IDC_PASTE_RL, [this] { PasteRowValues(0); }),
        ON_BN_CLICKED(IDC_PASTE_LR, [this] { PasteRowValues(1); }),
        ON_BN_CLICKED(IDC_INSTALL_RL, [this] { OpenInstallDialog(); }),
        ON_BN_CLICKED(IDC_INSTALL_LR, [this] { OpenInstallDialog(); }),
        ON_BN_CLICKED(IDC_BIDIR_APPLY, [this] { ApplyBidirectional(); }),
        ON_BN_CLICKED(IDC_BIDIR_TEST, [this] { ApplyBidirectional(); }),
        ON_BN_CLICKED(IDC_BIDIR_PRINT, [this] {
            // The correction is stored and applied first, so the pattern is printed with the value
            // now shown.
            ApplyBidirectional();
            Request(kBidirPrint);
        }),
        ON_EN_CHANGE(IDC_GROUP_RL, [this] { OnGroupCountChanged(0); }),
        ON_EN_CHANGE(IDC_GROUP_LR, [this] { OnGroupCountChanged(1); }),
        ON_WM_TIMER([this](uintptr_t id) { OnTimer(id); }),
    });
}

CHorizontalCalibrationWnd::~CHorizontalCalibrationWnd() {
    // The rows' windows are children of the page's: they go first.
    for (auto& rows : rows_)
        for (auto& row : rows) row->DestroyWindow();
    DestroyWindow();
}

bool CHorizontalCalibrationWnd::FieldDefined(const std::string& name) const {
    _Message* message = FindMessage(kEepromMessage);
    return message != nullptr && GetCodec() != nullptr && GetCodec()->getIndex(message, name) >= 0;
}

// The name has to be set before loading, and "n/a" is written last because loading fills the same
// text. Text not yet applied is replaced.
void CHorizontalCalibrationWnd::LoadRow(CHorizontalCalibrationGroup& row, const std::string& name) {
    row.SetParameterName(name);
    row.LoadValue();
    // A head beyond the settings image has no field: shown as not stored, never edited.
    const bool defined = FieldDefined(name);
    row.EnableWindow(defined);
    if (!defined) row.SetDlgItemText(CHorizontalCalibrationGroup::IDC_VALUE, u"n/a");
}

// Size of one dot across the print: 25.4 mm per inch over the dots per inch, so 600 dpi gives
// about 0.0423 mm.
double CHorizontalCalibrationWnd::DotMillimetres() const { return 25.4 / GetXPrintResolutionDpi(); }

// The head is added in decimal, counted from 0: direction 0, VSD 2 and head 10 give
// "m_grille_spacel210".
std::string CHorizontalCalibrationWnd::SpacingField(int direction, int head) const {
    return (direction == 0 ? "m_grille_spacel" : "m_grille_spacer") + std::to_string(printVsd_) +
           std::to_string(head);
}

// VSD 1 and speed 2 give "adjusted_two_way12".
std::string CHorizontalCalibrationWnd::BidirectionalField() const {
    return "adjusted_two_way" + std::to_string(printVsd_) + std::to_string(printSpeed_);
}

bool CHorizontalCalibrationWnd::OnInitDialog() {
    // Speed and VSD come first, because the field names used further down are built from them.
    printSpeed_ = int(GetPrintSpeed());
    printVsd_ = GetPrintVsd();
    bidirEdit_.SubclassDlgItem(IDC_BIDIR_DELTA, this);
    bidirSpin_.SubclassDlgItem(IDC_BIDIR_SPIN, this);
    InitNumSpinEdit(&bidirSpin_, &bidirEdit_, -10000, 10000, 0, 1, 0.5, "");
    ShowParameterValue(GetDlgItem(IDC_BIDIR_VALUE), BidirectionalField(), kEepromMessage, 1.0);
    // This spin holds a change to add to the shown value, not the value itself, so it starts at 0.
    bidirSpin_.SetPos(0, 1.0);
    // A negative count falls back to two heads; zero is kept and makes no rows.
    if (headCount_ < 0) headCount_ = 2;
    // MakeRows hands this scale to the rows, and CenterStrip needs the rows in place, so the three
    // steps keep this order.
    scale_ = DotMillimetres();
    MakeRows();
    for (int d = 0; d < 2; ++d) CenterStrip(d);
    for (int id : {IDC_PRINT_RL, IDC_PRINT_LR, IDC_TEST_RL, IDC_TEST_LR, IDC_APPLY_RL, IDC_APPLY_LR, IDC_TEST1D_RL,
                   IDC_TEST1D_LR, IDC_2PASS_RL, IDC_2PASS_LR, IDC_BIDIR_PRINT, IDC_INSTALL_RL, IDC_INSTALL_LR})
        RegisterControl(GetDlgItem(id));
    groupEdit_[0].SubclassDlgItem(IDC_GROUP_RL, this);
    groupSpin_[0].SubclassDlgItem(IDC_GROUP_SPIN_RL, this);
    groupEdit_[1].SubclassDlgItem(IDC_GROUP_LR, this);
    groupSpin_[1].SubclassDlgItem(IDC_GROUP_SPIN_LR, this);
    for (int d = 0; d < 2; ++d) {
        InitNumSpinEdit(&groupSpin_[d], &groupEdit_[d], 20, 250, 1, 1, 1, "");
        ShowSpinValue(&groupSpin_[d], "m_hor_calibration_number", kEepromMessage, 1.0);
    }
    // Zero asks for the count just loaded into the first spin.
    ShowPatternWidth(0);
    // While this flag is set, OnGroupCountChanged ignores edit changes; from here on the
    // operator's changes are stored and applied.
    updating_ = false;
    // The bracket is closed here, so the frame captions are expected to end with an open one: a
    // caption ending in "(" at 720 dpi ends in "(720)". Running this twice would append the number
    // twice.
    const std::string dpi = shell::FormatInt("%d", int(GetXPrintResolutionDpi()));
    for (int id : {IDC_FRAME_RL, IDC_FRAME_LR})
        if (DialogControl* frame = GetDlgItem(id)) frame->SetWindowText(frame->GetWindowText() + U16(dpi + ")"));
    SetTimer(kTimerId, kTimerMs);
    return true;
}

void CHorizontalCalibrationWnd::MakeRows() {
    for (int d = 0; d < 2; ++d) {
        for (int n = 0; n < headCount_; ++n) {
            // A row gets its scale, language, message bindings and field name before its window is
            // created; the label and value need the created controls and follow after.
            auto row = std::make_unique<CHorizontalCalibrationGroup>(Loop(), this);
            row->SetScale(scale_);
            row->SetLanguage(GetLanguage());
            row->SetGroupCount(GetGroupCount());
            row->SetRequestWindow(GetOwnerWindow());
            row->BindMessages(GetCodec(), GetMessageMap());
            row->SetParameterName(SpacingField(d, n));
            // Stopping at the first failure keeps a row's index equal to its head number, which
            // RefreshRows relies on. The list may then be shorter than headCount_.
            if (!row->Create(this)) break;
            row->SetLabel(U16(shell::FormatInt("H1-%d", n + 1)));
            LoadRow(*row, SpacingField(d, n));
            PlaceRow(*row, d, n);
            row->ShowWindow(SW_SHOWNORMAL);
            rows_[d].push_back(std::move(row));
        }
    }
}

void CHorizontalCalibrationWnd::PlaceRow(CHorizontalCalibrationGroup& row, int direction, int head) {
    const HeadGrid grid = HeadGrid::ForPage(headCount_);
    const UiRect frame = GetDlgItem(direction == 0 ? IDC_FRAME_RL : IDC_FRAME_LR)->GetRect();
    const UiRect own = row.GetWindowRect();
    const int lineHeight = frame.Height() / grid.lines;
    const int columnWidth = frame.Width() / grid.columns;
    const int gap = lineHeight - own.Height();
    UiRect place;
    place.left = frame.left + (head % grid.columns) * columnWidth + 10;
    place.top = frame.top + gap + (head / grid.columns) * lineHeight + 20;
    place.right = place.left + own.Width();
    // The height follows the display scale, not the created window: at scale 1.5 it is 39 pixels.
    place.bottom = place.top + int(kRowHeight * GetDpiScale());
    row.MoveWindow(place);
}

void CHorizontalCalibrationWnd::CenterStrip(int d) {
    // Without rows there is no last row to measure from, and the controls stay where the template
    // put them.
    if (rows_[d].empty()) return;
    const int lastBottom = rows_[d].back()->GetWindowRect().bottom;
    const int frameBottom = GetDlgItem(d == 0 ? IDC_FRAME_RL : IDC_FRAME_LR)->GetRect().bottom;
    const int strip[2][14] = {
        {IDC_GROUP_SPIN_RL, IDC_GROUP_RL, IDC_WIDTH_RL, IDC_COPY_RL, IDC_PASTE_RL, IDC_INSTALL_RL, IDC_GROUP_LABEL_RL,
         IDC_WIDTH_LABEL_RL, IDC_MM_RL, IDC_TEST1D_RL, IDC_TEST_RL, IDC_PRINT_RL, IDC_APPLY_RL, IDC_2PASS_RL},
        {IDC_GROUP_SPIN_LR, IDC_GROUP_LR, IDC_WIDTH_LR, IDC_COPY_LR, IDC_PASTE_LR, IDC_INSTALL_LR, IDC_GROUP_LABEL_LR,
         IDC_WIDTH_LABEL_LR, IDC_MM_LR, IDC_TEST1D_LR, IDC_TEST_LR, IDC_PRINT_LR, IDC_APPLY_LR, IDC_2PASS_LR}};
    // The strip is centred in the space between the last row and the bottom of the frame.
    for (int id : strip[d]) CenterControlVertically(*this, lastBottom, frameBottom, GetDlgItem(id));
}

void CHorizontalCalibrationWnd::OnTimer(uintptr_t id) {
    if (id != kTimerId) return;
    // Speed is compared as a whole number, the form used in the field name, so a change from 2.0
    // to 2.4 reloads nothing.
    if (int(GetPrintSpeed()) != printSpeed_ || GetPrintVsd() != printVsd_) RefreshRows();
}

// The new speed and VSD must be stored before the names are built, or the old fields would be
// loaded again. Unapplied row texts are replaced, while a pending change in the two-way spin is
// kept.
void CHorizontalCalibrationWnd::RefreshRows() {
    printSpeed_ = int(GetPrintSpeed());
    printVsd_ = GetPrintVsd();
    ShowParameterValue(GetDlgItem(IDC_BIDIR_VALUE), BidirectionalField(), kEepromMessage, 1.0);
    for (int d = 0; d < 2; ++d)
        for (size_t n = 0; n < rows_[d].size(); ++n) LoadRow(*rows_[d][n], SpacingField(d, int(n)));
}

// Without an owner window nothing is sent and the answer is 0.
intptr_t CHorizontalCalibrationWnd::Request(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    return GetOwnerWindow() != 0 ? Loop().SendMessage(GetOwnerWindow(), message, wParam, lParam) : 0;
}

void CHorizontalCalibrationWnd::ApplyRow(int direction) {
    // The first spin serves both directions, since OnGroupCountChanged keeps the two equal.
    WriteSpinValue(&groupSpin_[0], "m_hor_calibration_number", kEepromMessage, 1.0);
    // Rows without a field hold "n/a" and are passed over. The owner is asked once, after the
    // writes.
    for (auto& row : rows_[direction == 0 ? 0 : 1])
        if (FieldDefined(row->GetParameterName())) row->ApplyValue(0);
    Request(request::kApplySettings);
}

void CHorizontalCalibrationWnd::OnPattern(int direction, uint32_t rl, uint32_t lr, uintptr_t wParam, intptr_t lParam) {
    // Applying first makes the pattern show the values on screen, including ones typed just before
    // the click.
    ApplyRow(direction);
    Request(direction == 0 ? rl : lr, wParam, lParam);
}

void CHorizontalCalibrationWnd::ApplyBidirectional() {
    DialogControl* label = GetDlgItem(IDC_BIDIR_VALUE);
    const double shown =
        shell::ParseLeadingNumber(platform::Utf16ToUtf8(label->GetWindowText())).value_or(0.0);
    // A shown 12 and a spin at -3 give 9. A label without a leading number counts as 0.
    const double newValue = shown + bidirSpin_.GetPos(1.0);
    // The label must hold the sum before WriteTextValue, which stores from that control.
    label->SetWindowText(U16(shell::FormatDouble("%g", newValue)));
    // Back to 0, so pressing the button again does not add the same change twice.
    bidirSpin_.SetPos(0, 1.0);
    WriteTextValue(label, BidirectionalField(), kEepromMessage, 1.0);
    Request(request::kApplySettings);
}

void CHorizontalCalibrationWnd::OnGroupCountChanged(int direction) {
    // Setting the other spin below changes its edit, which would call this again for the other
    // direction; the flag stops that.
    if (updating_) return;
    updating_ = true;
    const double value = groupSpin_[direction].GetPos(1.0);
    groupSpin_[1 - direction].SetPos(value, 1.0);
    // The typed edit carries the operator's change; the other was only set above.
    WriteSpinValue(&groupSpin_[direction], "m_hor_calibration_number", kEepromMessage, 1.0);
    ShowPatternWidth(int(value));
    Request(request::kApplySettings);
    updating_ = false;
}

void CHorizontalCalibrationWnd::ShowPatternWidth(int count) {
    // Zero means no count was given, so the first spin is read instead.
    if (count == 0) count = int(groupSpin_[0].GetPos(1.0));
    // The fraction is cut off, not rounded: 20 groups give 291.8 and show 291.
    const std::u16string width = U16(shell::FormatInt("%d", int(14.59 * count)));
    SetDlgItemText(IDC_WIDTH_RL, width);
    SetDlgItemText(IDC_WIDTH_LR, width);
}

void CHorizontalCalibrationWnd::CopyRowValues(int direction) {
    std::vector<double> values;
    for (const auto& row : Rows(direction)) {
        const std::string text = platform::Utf16ToUtf8(row->GetDlgItemText(CHorizontalCalibrationGroup::IDC_VALUE));
        // Values are copied in millimetres, so they keep their meaning at another resolution: 12
        // dots at 600 dpi become 0.508. A row without a number, such as "n/a", adds 0 and so keeps
        // the later heads in their positions.
        values.push_back(shell::ParseLeadingNumber(text).value_or(0.0) * DotMillimetres());
    }
    if (!WriteGroupCopy(values)) {
        const bool english = settings::IsEnglish(*this);
        shell::ShellMessageBox(U16(english ? "The copied values could not be saved." : "无法保存复制的数值。"),
                               std::u16string(), MB_ICONERROR | MB_OK | MB_TOPMOST, GetSafeHwnd());
    }
}

void CHorizontalCalibrationWnd::PasteRowValues(int direction) {
    const GroupCopyContents copy = TakeGroupCopy();
    // Damaged contents are refused before a row is touched. The remaining cases go on with the
    // values that were read, and an empty list changes nothing.
    if (copy.status == GroupCopyContents::kOddSize || copy.status == GroupCopyContents::kNotFinite) {
        const bool english = settings::IsEnglish(*this);
        const char* text = copy.status == GroupCopyContents::kOddSize
                               ? (english ? "The copy file is damaged (its size is not a whole number of values); nothing was pasted."
                                          : "复制文件已损坏（大小不是整数个数值），未粘贴。")
                               : (english ? "The copy file holds a value that is not a number; nothing was pasted."
                                          : "复制文件含有非数字的值，未粘贴。");
        shell::ShellMessageBox(U16(text), std::u16string(), MB_ICONWARNING | MB_OK | MB_TOPMOST, GetSafeHwnd());
        return;
    }
    // The dot size of the current resolution turns the copied millimetres back into dots.
    const double dot = DotMillimetres();
    const auto& rows = Rows(direction);
    // The shorter list sets the end: surplus values are dropped and rows without a value keep
    // their text. The paste changes text alone; ApplyRow stores it.
    for (size_t n = 0; n < rows.size() && n < copy.values.size(); ++n)
        rows[n]->SetDlgItemText(CHorizontalCalibrationGroup::IDC_VALUE,
                                U16(shell::FormatDouble("%g", copy.values[n] / dot + 0.5)));
}

void CHorizontalCalibrationWnd::OpenInstallDialog() {
    CPrinterInstallWnd dialog(Loop(), headCount_, this);
    dialog.SetLanguage(GetLanguage());
    dialog.SetGroupCount(GetGroupCount());
    dialog.SetRequestWindow(GetOwnerWindow());
    dialog.BindMessages(GetCodec(), GetMessageMap());
    // The dialog lives on this stack frame, so the pointer is valid during DoModal and is cleared
    // straight after.
    install_ = &dialog;
    dialog.DoModal();
    install_ = nullptr;
    // Fields may have changed while the dialog was open, so the rows are read again; row edits not
    // applied before opening it are lost.
    RefreshRows();
}
