/*
 * Shows each head's temperature in disabled rows and edits the three heating settings below them.
 * OnInitDialog lays the rows out in a grid, binds the number boxes, fills both and starts a timer
 * whose ticks call RefreshTemperatures. Each refresh goes from head to socket through the socket
 * map, from socket to board through the per-board head counts, and then reads the value from that
 * board's status message. Nothing typed is stored until OnApply has checked all three boxes.
 */
#include "settings/HeadTempDlg.h"

#include <cmath>
#include <string>

#include "boardlink/link/Cwinpcap.h"
#include "codec/Decode.h"
#include "platform/os/TextCodec.h"
#include "platform/ui/DpiScale.h"
#include "platform/ui/MessageMap.h"
#include "settings/PageControls.h"
#include "shell/MainDialogRequests.h"
#include "shell/MessageInfoNumbers.h"

using namespace platform::ui;

namespace {

// The three arrays run in parallel: index k ties a settings field to its edit box and its spin
// control, so a reordering must be made in all of them.
constexpr std::array<const char*, 3> kFields = {"m_tm", "m_min", "m_max"};
constexpr std::array<int, 3> kEdits = {CPrinterWendu::IDC_TARGET, CPrinterWendu::IDC_MIN, CPrinterWendu::IDC_MAX};
constexpr std::array<int, 3> kSpins = {CPrinterWendu::IDC_TARGET_SPIN, CPrinterWendu::IDC_MIN_SPIN,
                                       CPrinterWendu::IDC_MAX_SPIN};

}  // namespace

HeadRowGrid HeadTemperatureGrid(int heads)
{
    HeadRowGrid g;
    // 4 or 5 heads go in 2 columns, 6 in 3. The result is 2 or 3 even for no heads, so callers can
    // divide by it.
    g.columns = heads > 3 && heads % 3 != 0 ? 2 : 3;
    // Rounds up to whole rows and adds one spare: 4 heads give (4 + 1) / 2 + 1 = 3 rows.
    g.rows = (heads + g.columns - 1) / g.columns + 1;
    return g;
}

int FindBoardOfSocket(const std::vector<int>& headsPerBoard, int& socket)
{
    // With boards of 8 and 4 heads, socket 9 fails 9 < 8, passes 9 < 12, becomes 1 and yields
    // board 1. A socket past the end is left unchanged, and a negative one matches the first board
    // without being adjusted.
    int sum = 0;
    for (size_t b = 0; b < headsPerBoard.size(); ++b) {
        if (socket < sum + headsPerBoard[b]) {
            if (sum > 0)
                socket -= sum;
            return int(b);
        }
        sum += headsPerBoard[b];
    }
    return -1;
}

CPrinterWendu::CPrinterWendu(UiLoop& loop, int modelHeads, std::vector<int> headsPerBoard, std::vector<int> socketMap,
                             Dialog* parent)
    : Dialog(loop, kTemplateId, parent), heads_(modelHeads > 0 ? modelHeads : 0),
      headsPerBoard_(std::move(headsPerBoard)), socketMap_(std::move(socketMap))
{
    AddMessageMap({
        ON_BN_CLICKED(IDC_APPLY, [this] { OnApply(); }),
        ON_WM_TIMER([this](uintptr_t id) {
            if (id == kRefreshTimer)
                RefreshTemperatures(0);
        }),
    });
}

CPrinterWendu::~CPrinterWendu()
{
    // The rows are children of this window: they go before it.
    for (auto& row : rows_)
        row->DestroyWindow();
}

bool CPrinterWendu::OnInitDialog()
{
    DialogControl* group = GetDlgItem(IDC_GROUP);
    // Without the group box the rectangle is empty, and the cell sizes below come out as 0.
    const UiRect box = group ? group->GetRect() : UiRect{};
    const HeadRowGrid grid = HeadTemperatureGrid(heads_);
    const bool english = settings::IsEnglish(*this);
    for (int i = 0; i < heads_; ++i) {
        auto row = std::make_unique<CHorizontalCalibrationGroup>(Loop(), this);
        row->SetDirectMode(true);
        row->SetReadOnly(true);
        row->SetLanguage(GetLanguage());
        row->SetOwnerWindow(GetOwnerWindow());
        row->BindMessages(GetCodec(), GetMessageMap());
        if (!row->Create(this, group))
            continue;
        const std::string label = shell::FormatInt(english ? "H%d Tem" : "H%d温度", i + 1) + "(℃)";
        row->SetLabel(platform::Utf8ToUtf16(label));
        const UiRect own = row->GetWindowRect();
        const int h = grid.rows > 0 ? box.Height() / grid.rows : 0;
        // The height the row leaves free in its cell; it pushes the row down towards the cell's
        // lower edge.
        const int gap = h - own.Height();
        const int w = box.Width() / grid.columns;
        // Cells fill left to right, then down: in 3 columns, head index 4 lands in column 1 of row
        // 1.
        const int left = (w + 5) * (i % grid.columns) + 10;
        const int top = gap + (i / grid.columns) * h + 12;
        row->MoveWindow({left, top, left + own.Width(), top + int(26 * GetDpiScale())});
        row->ShowWindow(SW_SHOW);
        row->LoadValue();
        for (int id : {CHorizontalCalibrationGroup::IDC_EDIT, CHorizontalCalibrationGroup::IDC_VALUE,
                       CHorizontalCalibrationGroup::IDC_SPIN})
            if (DialogControl* c = row->GetDlgItem(id))
                c->EnableWindow(false);
        row->EnableWindow(false);
        rows_.push_back(std::move(row));
    }
    for (size_t k = 0; k < kFields.size(); ++k) {
        edits_[k].SubclassDlgItem(kEdits[k], this);
        spins_[k].SubclassDlgItem(kSpins[k], this);
        InitNumSpinEdit(&spins_[k], &edits_[k], 0, 40, 0, 1.0, 1.0, "");
        ShowSpinValue(&spins_[k], kFields[k], kEepromMessage, 1.0);
    }
    // Fills the rows at once, as the first timer tick comes only after kRefreshMs.
    RefreshTemperatures(0);
    SetTimer(kRefreshTimer, kRefreshMs);
    return true;
}

std::optional<double> CPrinterWendu::ReadHeadTemperature(int head) const
{
    // A head without a map entry reads as 0, unlike an unreachable board or a missing status
    // message, which give no value.
    if (head < 0 || size_t(head) >= socketMap_.size())
        return 0.0;
    // Must be a copy: FindBoardOfSocket rewrites it to the board's own index, and the map is
    // const.
    int socket = socketMap_[size_t(head)];
    const int board = FindBoardOfSocket(headsPerBoard_, socket);
    const auto& boards = GetBoards();
    if (board < 0 || size_t(board) >= boards.size() || !boards[size_t(board)] || !GetCodec())
        return std::nullopt;
    _Message* status = boards[size_t(board)]->GetMessage("电压状态");
    if (!status)
        return std::nullopt;
    // The double modulo keeps the field number in 0 to 7 for negative sockets too: -3 gives 5, and
    // 9 gives 1.
    return GetCodec()->getParmentResult(status, shell::FormatInt("m_temperature%d", ((socket % 8) + 8) % 8));
}

void CPrinterWendu::RefreshTemperatures(int)
{
    // Stops at the shortest of rows, map entries and heads, so a short socket map leaves the
    // remaining rows untouched.
    for (size_t i = 0; i < rows_.size() && i < socketMap_.size() && int(i) < heads_; ++i) {
        const std::optional<double> t = ReadHeadTemperature(int(i));
        rows_[i]->SetDlgItemText(CHorizontalCalibrationGroup::IDC_EDIT,
                                 platform::Utf8ToUtf16(t ? shell::FormatDouble("%g", *t) : std::string("n/a")));
    }
}

void CPrinterWendu::OnApply()
{
    const bool english = settings::IsEnglish(*this);
    const std::array<const char*, 3> labels = {english ? "HeatTemperat" : "加热温度", english ? "MNTEMP" : "最低温度",
                                               english ? "MMTEMP" : "最高温度"};
    // All three boxes are checked before any is written, so one bad entry leaves all three
    // settings as they were.
    for (size_t k = 0; k < kFields.size(); ++k)
        if (!CheckSpinInput(&spins_[k], labels[k]))
            return;
    for (size_t k = 0; k < kFields.size(); ++k)
        WriteSpinValue(&spins_[k], kFields[k], kEepromMessage, 1.0);
    // Sent after the writes, so the main dialog finds the new values when it handles the request.
    if (GetOwnerWindow() != 0)
        Loop().SendMessage(GetOwnerWindow(), request::kApplySettings);
}
