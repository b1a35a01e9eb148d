/*
 * Shows one nozzle row at a time as a grid of 400 check boxes and turns clicks into changes of the
 * flags object it owns. The flags are the real state; the boxes are refilled from them when a row
 * is picked. A change only sets saveRequested_, which the next timer tick turns into one request
 * to the worker. Print and Empty go around the timer, because their file access has to happen in a
 * fixed order with what follows or precedes it.
 */
#include "settings/NozzleDiscardDlg.h"

#include "platform/os/TextCodec.h"
#include "platform/ui/DialogButton.h"
#include "platform/ui/DialogComboBox.h"
#include "platform/ui/MessageMap.h"
#include "settings/PageControls.h"
#include "shell/ShellPrompts.h"

using namespace platform::ui;

namespace {
// The boxes start disabled, as no row is chosen yet, and OnRowSelected enables them. An auto check
// box flips its own tick, so the click handler changes only the flag.
constexpr uint32_t kCheckStyle = WS_CHILD | WS_VISIBLE | WS_DISABLED | WS_TABSTOP | BS_AUTOCHECKBOX;
constexpr int kPerLine = 20;
}  // namespace

CNozzleDiscardDlg::CNozzleDiscardDlg(UiLoop& loop, int headCount, Dialog* parent)
    : Dialog(loop, kTemplateId, parent), flags_(std::make_unique<NozzleDiscardFlags>(headCount))
{
    AddMessageMap({
        ON_CBN_SELCHANGE(IDC_ROW, [this] { OnRowSelected(); }),
        ON_CONTROL_RANGE(BN_CLICKED, kFirstNozzleId, kFirstNozzleId + kNozzlesPerRow - 1,
                         [this](int id) { OnNozzleClicked(id); }),
        ON_BN_CLICKED(IDC_SELECT_ALL, [this] { OnSelectAll(); }),
        ON_BN_CLICKED(IDC_PRINT, [this] { OnPrint(); }),
        ON_BN_CLICKED(IDC_EMPTY, [this] { OnEmpty(); }),
        ON_BN_CLICKED(IDC_SAVE, [this] { saveRequested_ = true; }),
        ON_WM_TIMER([this](uintptr_t id) {
            if (id != kSaveTimer || !saveRequested_)
                return;
            // Reset before the request, so a later click sets it again and is picked up by the
            // next tick.
            saveRequested_ = false;
            flags_->RequestSave();
        }),
    });
}

CNozzleDiscardDlg::~CNozzleDiscardDlg() { flags_->WaitForSaves(); }

bool CNozzleDiscardDlg::OnInitDialog()
{
    // Read again on opening, so that flags saved by another instance since construction are shown.
    flags_->Load();
    if (auto* list = GetDlgItemAs<ComboBoxControl>(IDC_ROW))
        for (const std::string& name : flags_->RowNames())
            list->AddString(platform::Utf8ToUtf16(name));
    const DialogControl* group = GetDlgItem(IDC_GROUP);
    const UiRect box = group ? group->GetRect() : UiRect{};
    // 20 lines share 400 / 20 + 1 = 21 steps; the spare one makes room for the offset of 21 at the
    // top. A group 630 high gives a pitch of 30, and the last line ends at 19 * 30 + 21 + 22 =
    // 613.
    const int pitch = box.Height() / (kNozzlesPerRow / kPerLine + 1);
    const int column = (box.Width() - 20) / kPerLine;
    for (int r = 0; r < kNozzlesPerRow / kPerLine; ++r)
        for (int m = 1; m <= kPerLine; ++m) {
            // Numbers run along the line: r = 1, m = 1 gives nozzle 21 with id 50021, and the
            // handlers get the nozzle back by subtracting 50000.
            const int n = kPerLine * r + m;
            ControlTemplate check;
            check.id = 50000 + n;
            check.kind = ControlKind::CheckBox;
            check.style = kCheckStyle;
            check.text = platform::Utf8ToUtf16("S" + std::to_string(n));
            const int left = box.left + (m - 1) * column + 20;
            const int top = box.top + r * pitch + 21;
            CreateDlgItem(check, UiRect{left, top, left + column, top + 22});
        }
    RegisterControl(GetDlgItem(IDC_PRINT));
    RegisterControl(GetDlgItem(IDC_EMPTY));
    SetTimer(kSaveTimer, kSaveMs);
    return true;
}

std::string CNozzleDiscardDlg::SelectedRow() const
{
    // The cast only reaches the non-const lookup; nothing is changed through it.
    auto* list = const_cast<CNozzleDiscardDlg*>(this)->GetDlgItemAs<ComboBoxControl>(IDC_ROW);
    const int index = list ? list->GetCurSel() : -1;
    const auto& names = flags_->RowNames();
    // A list position is used as an index into RowNames, so the list must keep the order in which
    // OnInitDialog added them. No selection gives an empty name, which the flags treat as an
    // unknown row.
    return index >= 0 && size_t(index) < names.size() ? names[size_t(index)] : std::string();
}

void CNozzleDiscardDlg::OnRowSelected()
{
    const NozzleDiscardFlags::Row row = flags_->GetRow(SelectedRow());
    for (int n = 1; n <= kNozzlesPerRow; ++n)
        if (auto* check = GetDlgItemAs<ButtonControl>(50000 + n)) {
            check->EnableWindow(true);
            check->SetCheck(row[size_t(n - 1)] != 0 ? 1 : 0);
        }
}

void CNozzleDiscardDlg::OnNozzleClicked(int id)
{
    // Toggle refuses an unknown row, and then no save is asked for.
    if (flags_->Toggle(SelectedRow(), id - 50000))
        saveRequested_ = true;
}

void CNozzleDiscardDlg::OnSelectAll()
{
    const std::string row = SelectedRow();
    // Leaves before any box is ticked, since without a row the ticks would have no flags behind
    // them.
    if (row.empty())
        return;
    for (int n = 1; n <= kNozzlesPerRow; ++n)
        if (auto* check = GetDlgItemAs<ButtonControl>(50000 + n))
            check->SetCheck(1);
    flags_->SelectAll(row);
    saveRequested_ = true;
}

void CNozzleDiscardDlg::OnPrint()
{
    // Saved on this thread, not the worker, so the write has finished before the print request
    // goes out.
    flags_->SaveToJson();
    if (GetOwnerWindow() != 0)
        Loop().SendMessage(GetOwnerWindow(), kPrintPatternRequest);
}

void CNozzleDiscardDlg::OnEmpty()
{
    const bool english = settings::IsEnglish(*this);
    const std::string text = english ? "Determine clear record, open all the nozzle" : "确定清除记录，打开所有喷孔";
    const int answer = shell::ShellMessageBox(platform::Utf8ToUtf16(text), platform::Utf8ToUtf16(english ? "Warning" : "警告"),
                                              MB_YESNO | MB_TOPMOST, GetSafeHwnd());
    if (answer != IDYES)
        return;
    // A save asked for or running before must not land after the emptied file.
    saveRequested_ = false;
    flags_->WaitForSaves();
    // Only the row on screen needs its ticks removed; Empty clears the flags of every row, and the
    // others are shown from them when picked.
    for (int n = 1; n <= kNozzlesPerRow; ++n)
        if (auto* check = GetDlgItemAs<ButtonControl>(50000 + n))
            check->SetCheck(0);
    flags_->Empty();
}
