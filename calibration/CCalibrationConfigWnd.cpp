/*
 * Runs the page that edits the calibration pattern settings and the head voltages. OnInitDialog
 * shows the stored settings, counts the heads that report a pulse width and builds the voltage
 * rows only when there is more than one. The apply handlers write their fields first and then send
 * one request to the owner window, which does the rest. A voltage apply goes through a detached
 * worker that afterwards posts back to the UI thread, where a timer is armed to read the rows
 * again from the boards. The board head counts must be set before initialisation, because the
 * heads are counted only there.
 */
#include "calibration/CCalibrationConfigWnd.h"

#include "boardlink/store/CParamStore.h"

#include <cmath>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "boardlink/link/Cwinpcap.h"
#include "platform/os/TextCodec.h"
#include "platform/ui/DialogComboBox.h"
#include "platform/ui/DpiScale.h"
#include "platform/ui/MessageMap.h"
#include "settings/PageControls.h"
#include "shell/MainDialogRequests.h"
#include "shell/RequestNumbers.h"

using namespace platform::ui;

namespace {
constexpr const char* kColorItems = "K;C;M;Y";
constexpr int kRowHeight = 26;
constexpr int kPulseHeadsCounted = 8;

// Truncates toward zero once the values a cast cannot hold are dealt with, since converting NaN or
// an out-of-range double to int is undefined behaviour. NaN gives 0 and the rest stop at the int
// limits: 3e9 becomes 2147483647.
int ToInt(double x) {
    if (std::isnan(x)) return 0;
    if (x <= -2147483648.0) return INT32_MIN;
    if (x >= 2147483647.0) return INT32_MAX;
    return static_cast<int>(x);
}
}  // namespace

CCalibrationConfigWnd::CCalibrationConfigWnd(UiLoop& loop, int modelHeadCount, Dialog* parent)
    : Dialog(loop, kTemplateId, parent), modelHeadCount_(modelHeadCount),
      self_(std::make_shared<CCalibrationConfigWnd*>(this)) {
    AddMessageMap({
        ON_BN_CLICKED(IDC_COLOR_APPLY, [this] { OnColorApply(); }),
        ON_BN_CLICKED(IDC_NOZZLE_APPLY, [this] { OnNozzleApply(); }),
        ON_BN_CLICKED(IDC_PRINT, [this] { OnPrint(); }),
        ON_BN_CLICKED(IDC_OFFSET_APPLY, [this] { OnOffsetApply(); }),
        ON_BN_CLICKED(IDC_VOLTAGE_APPLY, [this] { OnVoltageApply(); }),
        ON_BN_CLICKED(IDC_PRINT_R1, [this] { OnPrintRow(0); }),
        ON_BN_CLICKED(IDC_PRINT_R2, [this] { OnPrintRow(1); }),
        ON_BN_CLICKED(IDC_PRINT_R3, [this] { OnPrintRow(2); }),
        ON_WM_TIMER([this](uintptr_t id) { OnTimer(id); }),
    });
}

CCalibrationConfigWnd::~CCalibrationConfigWnd() {
    // The handle goes before anything else, so a posted ArmRefresh that runs later finds it
    // expired and leaves the page alone.
    self_.reset();
    // The rows' windows are children of the page's: they go first.
    for (auto& row : voltageRows_) row->DestroyWindow();
    voltageRows_.clear();
    DestroyWindow();
}

bool CCalibrationConfigWnd::OnInitDialog() {
    const bool english = settings::IsEnglish(*this);
    settings::FillComboFromList(GetDlgItemAs<ComboBoxControl>(IDC_POINT_TYPE),
                                english ? "Big Point;Middle Point;Small Point" : "大点;中点;小点");
    for (int id : {IDC_STEP_COLOR, IDC_HOR_COLOR, IDC_TWOWAY_COLOR})
        settings::FillComboFromList(GetDlgItemAs<ComboBoxControl>(id), kColorItems);
    ShowComboValue(GetDlgItemAs<ComboBoxControl>(IDC_STEP_COLOR), "m_step_color", kEepromMessage, true);
    ShowComboValue(GetDlgItemAs<ComboBoxControl>(IDC_HOR_COLOR), "m_hor_color", kEepromMessage, true);
    ShowComboValue(GetDlgItemAs<ComboBoxControl>(IDC_TWOWAY_COLOR), "m_twoway_color", kEepromMessage, true);
    ShowComboValue(GetDlgItemAs<ComboBoxControl>(IDC_POINT_TYPE), "m_calibration_point_type", kEepromMessage, true);

    widthEdit_.SubclassDlgItem(IDC_WIDTH, this);
    widthSpin_.SubclassDlgItem(IDC_WIDTH_SPIN, this);
    countEdit_.SubclassDlgItem(IDC_COUNT, this);
    countSpin_.SubclassDlgItem(IDC_COUNT_SPIN, this);
    overlapEdit_.SubclassDlgItem(IDC_OVERLAP, this);
    overlapSpin_.SubclassDlgItem(IDC_OVERLAP_SPIN, this);
    groupOffsetEdit_.SubclassDlgItem(IDC_GROUP_OFFSET, this);
    groupOffsetSpin_.SubclassDlgItem(IDC_GROUP_OFFSET_SPIN, this);
    // The ranges are set after both controls of a pair are subclassed and before ShowSpinValue
    // gives the spin a position.
    InitNumSpinEdit(&widthSpin_, &widthEdit_, 0, 10000, 10, 1, 1, "");
    InitNumSpinEdit(&countSpin_, &countEdit_, 0, 10000, 10, 1, 1, "");
    InitNumSpinEdit(&overlapSpin_, &overlapEdit_, -10, 10, 0, 1, 1, "");
    InitNumSpinEdit(&groupOffsetSpin_, &groupOffsetEdit_, -10, 10, 0, 1, 1, "");
    ShowSpinValue(&widthSpin_, "m_printer_test_width", kEepromMessage, 1.0);
    // The page shows the width the check will print with, not a stored value it would replace.
    widthSpin_.SetPos(CParamStore::PrinterTestWidthMm(GetEepromSetting("m_printer_test_width", 1.0)), 1.0);
    ShowSpinValue(&countSpin_, "m_printer_test_nozzle_count", kEepromMessage, 1.0);
    ShowSpinValue(&overlapSpin_, "overlap_offset", kEepromMessage, 1.0);
    ShowSpinValue(&groupOffsetSpin_, "group_spacing_offset", kEepromMessage, 1.0);
    RegisterControl(GetDlgItem(IDC_PRINT));
    RegisterControl(GetDlgItem(IDC_NOZZLE_APPLY));

    pulseHeadCount_ = 0;
    // Heads are numbered across all boards here. With board head counts {2, 2} only heads 0 to 3
    // can count, because ReadHeadPulseWidth gives 0 for a head without a board.
    for (int head = 0; head < kPulseHeadsCounted; ++head)
        if (ReadHeadPulseWidth(head) != 0.0) ++pulseHeadCount_;  // a NaN counts too

    // With one counted head or none there is nothing to adjust per head: no rows are made and the
    // whole voltage group is hidden.
    if (pulseHeadCount_ > 1) {
        for (int j = 0; j < modelHeadCount_; ++j) {
            auto row = std::make_unique<CHorizontalCalibrationGroup>(Loop(), this);
            row->SetDirectMode(true);
            row->SetLanguage(GetLanguage());
            row->SetRequestWindow(GetOwnerWindow());
            row->BindMessages(GetCodec(), GetMessageMap());
            // A row that cannot be created ends the loop, so voltageRows_ may be shorter than
            // modelHeadCount_. BuildHeadVoltages checks both limits for that reason.
            if (!row->Create(this)) break;
            char label[32];
            std::snprintf(label, sizeof label, english ? "H%d V" : "H%d电压", j + 1);
            row->SetLabel(platform::Utf8ToUtf16(std::string(label) + "(%)"));
            row->EnableWindow(true);
            PlaceRow(*row, j);
            row->ShowWindow(SW_SHOWNORMAL);
            row->LoadValue();
            voltageRows_.push_back(std::move(row));
        }
    } else {
        for (int id : {IDC_VOLTAGE_GROUP, IDC_VOLTAGE_APPLY, IDC_PRINT_R1, IDC_PRINT_R2, IDC_PRINT_R3})
            GetDlgItem(id)->ShowWindow(SW_HIDE);
    }
    // The third print button belongs to a third group, so any other group count hides it even when
    // the voltage rows are shown.
    if (GetGroupCount() != 3) GetDlgItem(IDC_PRINT_R3)->ShowWindow(SW_HIDE);
    for (int id : {IDC_PRINT_R1, IDC_PRINT_R2, IDC_PRINT_R3, IDC_VOLTAGE_APPLY}) RegisterControl(GetDlgItem(id));
    if (pulseHeadCount_ > 1) {
        // The buttons are placed relative to the last row, so this has to follow the loop that
        // places the rows.
        CenterVoltageButtons();
        RefreshVoltageRows(0);
    }
    // Takes the fields reset above (a blank colour) to the boards.
    Request(request::kApplySettings);
    return true;
}

// Lays the rows out as a grid inside the voltage group box. It is called only for j below
// modelHeadCount_, so heads is at least 1 and the divisions by k hold.
void CCalibrationConfigWnd::PlaceRow(CHorizontalCalibrationGroup& row, int j) {
    const int heads = modelHeadCount_;
    // Columns: up to four heads share one line; above that 5 or 4 columns are used when they
    // divide the count evenly, otherwise 3. So 10 heads give 5 columns, 8 give 4 and 6 give 3.
    const int k = heads <= 4 ? heads : heads % 5 == 0 ? 5 : heads % 4 == 0 ? 4 : 3;
    // The line count is rounded up and one more is added, which leaves a strip at the bottom for
    // the buttons. For 8 heads: (8 + 3) / 4 + 1 = 3 lines, two of them with rows.
    const int lines = (heads + k - 1) / k + 1;
    const UiRect box = GetDlgItem(IDC_VOLTAGE_GROUP)->GetRect();
    const UiRect own = row.GetWindowRect();
    const int pitch = box.Height() / lines;
    const int gap = pitch - own.Height();
    const int w = box.Width() / k;
    UiRect place;
    place.left = (j % k) * (w + 5) + box.left + 10;
    place.top = gap + box.top + (j / k) * pitch + 12;
    place.right = place.left + own.Width();
    place.bottom = place.top + int(kRowHeight * GetDpiScale());
    row.MoveWindow(place);
}

// Moves the buttons vertically only, to the middle of the space between the last row and the
// bottom of the box. If the last row ends at 212, the box at 300 and a button is 28 high, its top
// becomes 212 + (88 - 28) / 2 = 242.
void CCalibrationConfigWnd::CenterVoltageButtons() {
    if (voltageRows_.empty()) return;
    const int lastBottom = voltageRows_.back()->GetWindowRect().bottom;
    const int boxBottom = GetDlgItem(IDC_VOLTAGE_GROUP)->GetRect().bottom;
    for (int id : {IDC_PRINT_R1, IDC_PRINT_R2, IDC_PRINT_R3, IDC_VOLTAGE_APPLY}) {
        DialogControl* button = GetDlgItem(id);
        UiRect r = button->GetRect();
        const int height = r.Height();
        r.top = lastBottom + (boxBottom - lastBottom - height) / 2;
        r.bottom = r.top + height;
        button->MoveWindow(r);
    }
}

// Walks the boards while adding up their head counts. The argument is rewritten only on success:
// with counts {4, 2}, head 5 returns board 1 and becomes 1, while head 6 returns -1 and stays 6. A
// caller that still needs the overall number must pass a copy.
int CCalibrationConfigWnd::FindBoardOfHead(int& head) const {
    int sum = 0;
    for (size_t b = 0; b < boardHeadCounts_.size(); ++b) {
        if (head < sum + boardHeadCounts_[b]) {
            head -= sum;
            return int(b);
        }
        sum += boardHeadCounts_[b];
    }
    return -1;
}

// FindBoardOfHead turns the by-value head into the index on its board, and that index completes
// the field name: head 5 with counts {4, 2} reads "PluseWidth1" of board 1. The key must keep this
// spelling to match the board's field.
double CCalibrationConfigWnd::ReadHeadPulseWidth(int head) const {
    const int board = FindBoardOfHead(head);
    if (board < 0 || size_t(board) >= GetBoards().size() || GetBoards()[size_t(board)] == nullptr) return 0;
    return GetBoards()[size_t(board)]->GetParamValue("电压状态", "PluseWidth" + std::to_string(head));
}

std::optional<int> CCalibrationConfigWnd::GetHeadVoltagePercent(int head) const {
    if (head < 0 || size_t(head) >= dataSocketMap_.size()) return std::nullopt;
    // The map turns a model head into the overall head number, except when just one head was
    // counted; then the number is used as it is.
    const int physical = pulseHeadCount_ == 1 ? head : dataSocketMap_[size_t(head)];
    // A copy, because FindBoardOfHead overwrites its argument and ReadHeadPulseWidth below needs
    // the overall number again.
    int onBoard = physical;
    const int board = FindBoardOfHead(onBoard);
    if (board < 0 || size_t(board) >= GetBoards().size() || GetBoards()[size_t(board)] == nullptr) return std::nullopt;
    const double pw = ReadHeadPulseWidth(physical);
    // Two scales, told apart by the size of the reading. Up to 40, the percentage is 2.5 times the
    // value (20 gives 50); above it, 179 is 0 % and 333 is 100 % (256 gives 77 * 100 / 154 = 50).
    // Adding 0.5 makes the truncation in ToInt round. A NaN takes the second branch and ends as 0.
    const double percent = pw > 40 ? (pw - 179) * 100 / 154 + 0.5 : pw * 2.5 + 0.5;
    return ToInt(percent);
}

// Replaces what each row shows with the board's present value. The wait blocks the calling thread,
// so calls on the UI thread pass 0.
void CCalibrationConfigWnd::RefreshVoltageRows(int waitMs) {
    if (waitMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
    if (pulseHeadCount_ < 2) return;
    for (size_t j = 0; j < voltageRows_.size(); ++j) {
        CHorizontalCalibrationGroup& row = *voltageRows_[j];
        row.ShowWindow(SW_SHOWNORMAL);
        const std::optional<int> percent = GetHeadVoltagePercent(int(j));
        row.EnableWindow(percent.has_value());
        if (percent) {
            row.Spin().SetPos(*percent, 1.0);
        } else {
            row.SetDlgItemText(CHorizontalCalibrationGroup::IDC_EDIT, u"n/a");
        }
    }
}

// Builds one entry per entry of the socket map, in model head order. With 4 rows and a map of 8,
// entries 0 to 3 come from the rows and 4 to 7 from the boards.
std::vector<int> CCalibrationConfigWnd::BuildHeadVoltages() const {
    std::vector<int> v;
    for (size_t i = 0; i < dataSocketMap_.size(); ++i) {
        if (int(i) < modelHeadCount_ && i < voltageRows_.size()) {
            v.push_back(ToInt(voltageRows_[i]->Spin().GetPos(1.0)));
        } else {
            // The main dialog skips heads no board serves whatever this says.
            v.push_back(GetHeadVoltagePercent(int(i)).value_or(0));
        }
    }
    return v;
}

// Without an owner window nothing is sent and the result is 0.
intptr_t CCalibrationConfigWnd::Request(uint32_t message, uintptr_t wParam) {
    return GetOwnerWindow() != 0 ? Loop().SendMessage(GetOwnerWindow(), message, wParam, 0) : 0;
}

// All four fields are written before the single request, so that one request covers them together.
void CCalibrationConfigWnd::OnColorApply() {
    WriteComboValue(GetDlgItemAs<ComboBoxControl>(IDC_STEP_COLOR), "m_step_color", kEepromMessage);
    WriteComboValue(GetDlgItemAs<ComboBoxControl>(IDC_HOR_COLOR), "m_hor_color", kEepromMessage);
    WriteComboValue(GetDlgItemAs<ComboBoxControl>(IDC_TWOWAY_COLOR), "m_twoway_color", kEepromMessage);
    WriteComboValue(GetDlgItemAs<ComboBoxControl>(IDC_POINT_TYPE), "m_calibration_point_type", kEepromMessage);
    Request(request::kApplySettings);
}

void CCalibrationConfigWnd::OnNozzleApply() {
    WriteSpinValue(&widthSpin_, "m_printer_test_width", kEepromMessage, 1.0);
    WriteSpinValue(&countSpin_, "m_printer_test_nozzle_count", kEepromMessage, 1.0);
    Request(request::kApplySettings);
}

// Applies width and count first, so the check prints with the values on the page and not with
// earlier ones.
void CCalibrationConfigWnd::OnPrint() {
    OnNozzleApply();
    Request(request::kNozzleCheck);
}

void CCalibrationConfigWnd::OnOffsetApply() {
    WriteSpinValue(&overlapSpin_, "overlap_offset", kEepromMessage, 1.0);
    WriteSpinValue(&groupOffsetSpin_, "group_spacing_offset", kEepromMessage, 1.0);
    Request(request::kApplySettings);
}

void CCalibrationConfigWnd::OnPrintRow(uintptr_t row) { Request(request::kVoltageAdjust, row); }

// Sends the whole voltage vector as one request without blocking the page.
void CCalibrationConfigWnd::OnVoltageApply() {
    // The rows are read here, on the UI thread; the worker only carries the request.
    auto voltages = std::make_shared<std::vector<int>>(BuildHeadVoltages());
    UiLoop* loop = &Loop();
    const WindowHandle target = GetOwnerWindow();
    std::weak_ptr<CCalibrationConfigWnd*> page = self_;
    // The thread is detached and may outlive the page, so it captures copies and the weak handle
    // but never this. Its share of the vector keeps the raw pointer in the message valid until
    // SendMessage returns.
    std::thread([loop, target, voltages, page] {
        if (target != 0) loop->SendMessage(target, request::kHeadVoltages, reinterpret_cast<uintptr_t>(voltages.get()), 0);
        // Posted, because the page and its timers belong to the UI thread. The page is also
        // destroyed there, so it cannot vanish between lock() and ArmRefresh.
        loop->Post([page] {
            if (const auto alive = page.lock()) (*alive)->ArmRefresh();
        });
    }).detach();
}

// Each apply takes a new timer id, since setting a timer again under the same id would restart it
// and lose the earlier refresh. Only timers that really started are counted as pending.
void CCalibrationConfigWnd::ArmRefresh() {
    if (SetTimer(nextRefreshTimer_++, kRefreshDelayMs)) ++pendingRefreshes_;
}

void CCalibrationConfigWnd::OnTimer(uintptr_t id) {
    if (id < kRefreshTimerBase) return;
    // Killing the timer makes it fire once, and the count drops only when there was a timer to
    // kill.
    if (KillTimer(id)) --pendingRefreshes_;
    RefreshVoltageRows(0);
}
