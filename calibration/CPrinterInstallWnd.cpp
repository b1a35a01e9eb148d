/*
 * Edits one spacing value per head and stores it for both the left and the right side.
 * OnInitDialog builds a row for each head, bound to the left field of the current VSD, and lays
 * the rows out in a grid inside the frame. OnOK writes the rows to the left fields, points them at
 * the right fields and writes the same text there, then asks the owner window to apply the
 * settings. A row's index in rows_ doubles as its head number in the field names.
 */
#include "calibration/CPrinterInstallWnd.h"

#include "calibration/CenterControlVertically.h"
#include "calibration/HeadGrid.h"
#include "platform/os/TextCodec.h"
#include "platform/ui/DpiScale.h"
#include "settings/PageControls.h"
#include "shell/MainDialogRequests.h"
#include "shell/MessageInfoNumbers.h"
#include "shell/ShellPrompts.h"

using namespace platform::ui;

namespace {
// Height before DPI scaling.
constexpr int kRowHeight = 26;
}  // namespace

CPrinterInstallWnd::CPrinterInstallWnd(UiLoop& loop, int headCount, Dialog* parent)
    : Dialog(loop, kTemplateId, parent), headCount_(headCount) {}

// The rows are child windows of this dialog, so they are taken down before it.
CPrinterInstallWnd::~CPrinterInstallWnd() {
    for (auto& row : rows_) row->DestroyWindow();
    DestroyWindow();
}

// The two numbers are joined without a separator or padding: VSD 2 and head 0 give
// m_grille_spacel20. Heads count from 0 here but from 1 in the labels.
std::string CPrinterInstallWnd::LeftField(int vsd, int head) {
    return "m_grille_spacel" + std::to_string(vsd) + std::to_string(head);
}

std::string CPrinterInstallWnd::RightField(int vsd, int head) {
    return "m_grille_spacer" + std::to_string(vsd) + std::to_string(head);
}

bool CPrinterInstallWnd::OnInitDialog() {
    vsd_ = GetPrintVsd();
    for (int i = 0; i < headCount_; ++i) {
        auto row = std::make_unique<CHorizontalCalibrationGroup>(Loop(), this);
        // The language, codec, messages and field name have to be in place before LoadValue, which
        // reads the value they select.
        row->SetDirectMode(true);
        row->SetLanguage(GetLanguage());
        row->SetGroupCount(GetGroupCount());
        row->SetRequestWindow(GetOwnerWindow());
        row->BindMessages(GetCodec(), GetMessageMap());
        row->SetParameterName(LeftField(vsd_, i));
        // Stops instead of skipping, so that rows_ has no gaps and index j still means head j when
        // OK writes.
        if (!row->Create(this)) break;
        row->SetLabel(platform::Utf8ToUtf16(shell::FormatInt("H1-%d(mm)", i + 1)));
        row->LoadValue();
        row->EnableWindow(true);
        PlaceRow(*row, i);
        row->ShowWindow(SW_SHOWNORMAL);
        rows_.push_back(std::move(row));
    }
    // With no rows there is no last row to measure, and the buttons stay where the template put
    // them.
    if (!rows_.empty()) {
        const int lastBottom = rows_.back()->GetWindowRect().bottom;
        const int frameBottom = GetDlgItem(IDC_FRAME)->GetRect().bottom;
        CenterControlVertically(*this, lastBottom, frameBottom, GetDlgItem(IDOK));
        CenterControlVertically(*this, lastBottom, frameBottom, GetDlgItem(IDCANCEL));
    }
    return true;
}

void CPrinterInstallWnd::PlaceRow(CHorizontalCalibrationGroup& row, int i) {
    const HeadGrid grid = HeadGrid::ForInstall(headCount_);
    const UiRect box = GetDlgItem(IDC_FRAME)->GetRect();
    const UiRect own = row.GetWindowRect();
    const int h = box.Height() / grid.lines;
    const int gap = h - own.Height();
    const int w = box.Width() / grid.columns;
    UiRect place;
    place.left = box.left + (i % grid.columns) * w + 10;
    place.top = gap + box.top + (i / grid.columns) * h + 20;
    place.right = place.left + own.Width();
    place.bottom = place.top + int(kRowHeight * GetDpiScale());
    row.MoveWindow(place);
}

void CPrinterInstallWnd::OnOK() {
    const bool english = settings::IsEnglish(*this);
    const std::string blanks(18, ' ');
    const std::string text = english ? "Will modify the left < -right group spacing , whether to continue?" + blanks
                                     : "将修改左<-右组间距,是否继续？" + blanks;
    const int answer = shell::ShellMessageBox(platform::Utf8ToUtf16(text), platform::Utf8ToUtf16(english ? "Warn" : "警告"),
                                              MB_YESNO | MB_TOPMOST);
    if (answer == IDYES) {
        // The left fields are written first, while the rows still go by their left names; the next
        // loop renames them.
        for (size_t j = 0; j < rows_.size(); ++j) {
            rows_[j]->SetParameterName(LeftField(vsd_, int(j)));
            rows_[j]->ApplyValue(0);
        }
        // The right side takes the number shown even when the row was not edited (a row write
        // skips untouched edits); a text that is not a number writes nothing.
        for (size_t j = 0; j < rows_.size(); ++j) {
            CHorizontalCalibrationGroup& row = *rows_[j];
            row.SetParameterName(RightField(vsd_, int(j)));
            row.WriteTextValue(row.GetDlgItem(CHorizontalCalibrationGroup::IDC_EDIT), RightField(vsd_, int(j)),
                               kEepromMessage, 1.0);
        }
        if (GetOwnerWindow() != 0) Loop().SendMessage(GetOwnerWindow(), request::kApplySettings, 0, 0);
    }
    // Reached after either answer, so the caller gets IDOK for No as well.
    EndDialog(IDOK);
}
