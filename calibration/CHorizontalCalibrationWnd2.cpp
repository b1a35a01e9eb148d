/*
 * Lays out one row window per head in two columns and runs the page's buttons over the whole set.
 * The selected tab supplies the direction, which picks the values the rows load and the pattern
 * request that goes out. Apply, Print and Test share ApplyAll, which checks the rows before the
 * first write, so a refused cell stops the request as well. Requests go to the owner window, and a
 * pattern request follows the apply request.
 */
#include "calibration/CHorizontalCalibrationWnd2.h"

#include "platform/os/TextCodec.h"
#include "platform/ui/DialogMessage.h"
#include "platform/ui/DialogTab.h"
#include "platform/ui/DpiScale.h"
#include "platform/ui/MessageMap.h"
#include "settings/PageControls.h"
#include "shell/MainDialogRequests.h"
#include "shell/ShellPrompts.h"

using namespace platform::ui;

namespace {
// Height before DPI scaling; at a scale of 1.5 a row is 39 high.
constexpr int kRowHeight = 26;
constexpr uint32_t kPrintRL = request::kUser + 119, kPrintLR = request::kUser + 121;
constexpr uint32_t kTestRL = request::kUser + 136, kTestLR = request::kUser + 138;
}  // namespace

CHorizontalCalibrationWnd2::CHorizontalCalibrationWnd2(UiLoop& loop, int headCount, std::vector<std::string> colorNames,
                                                       Dialog* parent)
    : Dialog(loop, kTemplateId, parent), colorNames_(std::move(colorNames)), headCount_(headCount) {
    AddMessageMap({
        ON_BN_CLICKED(IDC_APPLY, [this] {
            if (ApplyAll()) Request(request::kApplySettings);
        }),
        ON_BN_CLICKED(IDC_PRINT, [this] { OnPattern(kPrintRL, kPrintLR, 0); }),
        ON_BN_CLICKED(IDC_TEST, [this] { OnPattern(kTestRL, kTestLR, 1); }),
        ON_BN_CLICKED(IDC_RESET, [this] { ResetAll(); }),
        ON_NOTIFY(TCN_SELCHANGE, IDC_TABS, [this](NotifyHeader*, intptr_t*) { OnTabChanged(); }),
    });
}

// Row windows are children of the page window, so they are destroyed while their parent still
// exists.
CHorizontalCalibrationWnd2::~CHorizontalCalibrationWnd2() {
    for (auto& row : rows_) row->DestroyWindow();
    DestroyWindow();
}

// Anything but the second tab counts as direction 0, including no selection or a missing tab
// control.
int CHorizontalCalibrationWnd2::Direction() const {
    const auto* tabs = GetDlgItemAs<TabControl>(IDC_TABS);
    return tabs != nullptr && tabs->GetCurSel() == 1 ? 1 : 0;
}

bool CHorizontalCalibrationWnd2::OnInitDialog() {
    const bool english = settings::IsEnglish(*this);
    if (auto* tabs = GetDlgItemAs<TabControl>(IDC_TABS)) {
        tabs->InsertItem(0, platform::Utf8ToUtf16(english ? "R->L" : "左<-右"));
        tabs->InsertItem(1, platform::Utf8ToUtf16(english ? "L->R" : "左->右"));
    }
    // Only a negative count falls back to 2; zero stays zero and the loop makes no rows.
    if (headCount_ < 0) headCount_ = 2;
    for (int i = 0; i < headCount_; ++i) {
        auto row = std::make_unique<CHorizontalCalibrationPrinter2>(Loop(), this);
        row->SetReferenceColourValue(int(GetEepromSetting("m_hor_color", 1.0)));
        row->SetLanguage(GetLanguage());
        row->SetGroupCount(GetGroupCount());
        row->SetRequestWindow(GetOwnerWindow());
        row->BindMessages(GetCodec(), GetMessageMap());
        row->SetHead(i);
        row->SetColorNames(colorNames_);
        // The source is read here, so SetPointerSource has no effect on rows already made.
        row->SetPointerSource(pointer_);
        // A failed row ends the loop: rows_ then holds the heads made so far, and apply and reset
        // cover just those.
        if (!row->Create(this)) break;
        PlaceRow(*row, i);
        row->ShowWindow(SW_SHOWNORMAL);
        rows_.push_back(std::move(row));
    }
    for (int id : {IDC_APPLY, IDC_PRINT, IDC_RESET, IDC_TEST}) RegisterControl(GetDlgItem(id));
    if (!rows_.empty()) {
        const int lastBottom = rows_.back()->GetWindowRect().bottom;
        const int frameBottom = GetDlgItem(IDC_FRAME)->GetRect().bottom;
        for (int id : {IDC_APPLY, IDC_PRINT, IDC_RESET, IDC_TEST}) {
            DialogControl* button = GetDlgItem(id);
            UiRect r = button->GetRect();
            const int height = r.Height();
            // Centres the button in the space under the last row. With the row ending at 300, the
            // frame at 360 and a height of 20, top is 300 + (60 - 20) / 2 = 320.
            r.top = lastBottom + (frameBottom - lastBottom - height) / 2;
            r.bottom = r.top + height;
            button->MoveWindow(r);
        }
    }
    return true;
}

// Heads fill the grid left to right, then down. Five heads give (5 + 1) / 2 + 1 = 4 lines, the
// spare one leaving room for the buttons. In a frame 200 high a line is 50, so head 3 sits in the
// right column of the second line; a row 26 high gets a gap of 24 and starts 74 below the frame
// top.
void CHorizontalCalibrationWnd2::PlaceRow(CHorizontalCalibrationPrinter2& row, int i) {
    const UiRect frame = GetDlgItem(IDC_FRAME)->GetRect();
    const UiRect own = row.GetWindowRect();
    const int lineHeight = frame.Height() / ((headCount_ + 1) / 2 + 1);
    const int columnWidth = (frame.Width() - 10) / 2;
    const int gap = lineHeight - own.Height();
    UiRect place;
    place.left = frame.left + 5 + (i % 2) * columnWidth;
    place.top = frame.top + (i / 2) * lineHeight + gap;
    place.right = place.left + own.Width();
    place.bottom = place.top + int(kRowHeight * GetDpiScale());
    row.MoveWindow(place);
}

intptr_t CHorizontalCalibrationWnd2::Request(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    return GetOwnerWindow() != 0 ? Loop().SendMessage(GetOwnerWindow(), message, wParam, lParam) : 0;
}

// Two passes keep the write all or nothing: the first bad cell in row order returns before
// ApplyValues runs on a row. With no rows it returns true.
bool CHorizontalCalibrationWnd2::ApplyAll() {
    for (const auto& row : rows_) {
        const int cell = row->FindInvalidCell();
        if (cell < 0) continue;
        const bool english = settings::IsEnglish(*this);
        const std::u16string text =
            row->CellLabel(cell) + platform::Utf8ToUtf16(english ? ": enter a whole number from -128 to 127. Nothing was written."
                                                                 : "：请输入 -128 到 127 之间的整数。未写入任何值。");
        shell::ShellMessageBox(text, std::u16string(), MB_ICONWARNING | MB_OK | MB_TOPMOST, GetSafeHwnd());
        return false;
    }
    for (auto& row : rows_) row->ApplyValues();
    return true;
}

void CHorizontalCalibrationWnd2::OnPattern(uint32_t rl, uint32_t lr, uintptr_t wParam) {
    if (!ApplyAll()) return;
    Request(request::kApplySettings);
    // Sent last, so the values written above have been handed over before the pattern is
    // requested.
    Request(Direction() == 0 ? rl : lr, wParam, 0);
}

void CHorizontalCalibrationWnd2::ResetAll() {
    const bool english = settings::IsEnglish(*this);
    const int answer = shell::ShellMessageBox(platform::Utf8ToUtf16(english ? "Reset calibration value?" : "复位校准值？"),
                                              platform::Utf8ToUtf16(english ? "Reset" : "复位"), MB_YESNO | MB_TOPMOST);
    if (answer != IDYES) return;
    for (auto& row : rows_) row->ResetValues();
    Request(request::kApplySettings);
}

// Direction is set before LoadValues so the reload follows the new tab. Nothing is applied first,
// so edits not yet applied are not written by this switch.
void CHorizontalCalibrationWnd2::OnTabChanged() {
    const int direction = Direction();
    for (auto& row : rows_) {
        row->SetDirection(direction);
        row->ShowWindow(SW_SHOWNORMAL);
        row->LoadValues();
    }
}
