/*
 * Runs a hardware test page from two timers and a set of check boxes and buttons created at run
 * time. The one-second timer copies sensor values into disabled boxes; the 100 ms timer compares
 * the other boxes with the states last handled and acts on a difference. Drive buttons bypass the
 * polling and act on press and release. Actions leave through Request, while pumpedBoards_ and
 * vacuumOn_ remember what was switched on, so that hiding or destroying the page can switch it
 * off. Code that changes ticks itself must keep the stored states in mind, or the next poll takes
 * its own change for the user's.
 */
#include "settings/PeripheralTestPage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include "boardlink/link/Cwinpcap.h"
#include "common/Paths.h"
#include "platform/os/TextCodec.h"
#include "platform/ui/DialogButton.h"
#include "platform/ui/MessageMap.h"
#include "settings/PageControls.h"
#include "shell/MainDialogRequests.h"
#include "shell/RoundButton.h"
#include "shell/ShellPrompts.h"

using namespace platform::ui;

namespace {

constexpr uint32_t kCheckStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
// 1.75 mm in inches: the carriage counts as at its origin within this distance.
constexpr double kOriginToleranceInches = 0.0688976377952756;

struct Cell {
    int width, height;
};

}  // namespace

CPeripheralTestDlg::CPeripheralTestDlg(UiLoop& loop, UiPrompts* prompts, Dialog* parent)
    : Dialog(loop, kTemplateId, parent), prompts_(prompts) {
    AddMessageMap({ON_WM_TIMER([this](uintptr_t id) { OnTimer(id); }),
                   ON_WM_CLOSE([this] { SwitchDrivesOff(); }),
                   ON_WM_DESTROY([this] {
                       // Read before SwitchOffWhatIsOn clears it. The vacuum-off request thus goes
                       // out once on destruction, whether or not the page had the vacuum on.
                       const bool vacuumSent = vacuumOn_;
                       SwitchOffWhatIsOn();
                       if (!vacuumSent) Request(request::kYMoveDrive, 0, 0);
                   })});
}

CPeripheralTestDlg::~CPeripheralTestDlg() = default;

bool CPeripheralTestDlg::OnInitDialog() {
    SetTimer(kSensorTimer, 1000);
    SetTimer(kPollTimer, 100);
    CreateBoxes();
    if (DialogControl* bottle = GetDlgItem(IDC_BOTTLE_GROUP)) bottle->ShowWindow(SW_HIDE);
    return true;
}

// Lays the boxes out in cells sized from the drive group, 5 columns by 7 rows, and uses the same
// cell size in the other groups. Without the drive group no box is created.
void CPeripheralTestDlg::CreateBoxes() {
    DialogControl* drive = GetDlgItem(IDC_DRIVE_GROUP);
    if (drive == nullptr) return;
    const UiRect grid = drive->GetRect();
    const int columnWidth = grid.Width() / 5;
    const int rowHeight = grid.Height() / 7;
    const bool english = settings::IsEnglish(*this);
    auto place = [&](int groupId, int j, Cell cell, int id, ControlKind kind, uint32_t style, const std::string& text) {
        DialogControl* group = GetDlgItem(groupId);
        // A missing group falls back to the drive group's rectangle. Item j = 12 lands in column
        // 2, row 2 (both 0 based); the largest index, 34, lands in the last cell.
        const UiRect box = group != nullptr ? group->GetRect() : grid;
        const int left = box.left + (j % 5) * columnWidth + 18;
        const int top = box.top + (j / 5) * rowHeight + 17;
        ControlTemplate control;
        control.id = id;
        control.kind = kind;
        control.style = style;
        control.text = platform::Utf8ToUtf16(text);
        return CreateDlgItem(control, UiRect{left, top, left + cell.width, top + cell.height});
    };

    const char* const described[4][2] = {{"S1(M3 Orgin)", "S1(墨栈原点)"},
                                         {"S2(Scrape orgin)", "S2(刮片原点)"},
                                         {"S3(X Orgin)", "S3(小车原点)"},
                                         {"S4(Lack Paper)", "S4(缺纸)"}};
    for (int n = 0; n < kSensors; ++n) {
        const std::string text = n < 4 ? described[n][english ? 0 : 1] : "S" + std::to_string(n + 1);
        // Disabled because these boxes only display; RefreshSensors sets their ticks.
        place(IDC_SENSOR_GROUP, n, {150, 22}, kSensorFirst + n, ControlKind::CheckBox, kCheckStyle | WS_DISABLED, text);
    }
    for (int k = 0; k < kDrives; ++k) {
        DialogControl* button = place(IDC_DRIVE_GROUP, k, {60, 21}, kDriveFirst + k, ControlKind::PushButton,
                                      WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, kDriveTexts[k]);
        auto* push = dynamic_cast<ButtonControl*>(button);
        if (push == nullptr) continue;
        // Drawn as a plain face; the press and the release each reach the page.
        driveFaces_[size_t(k)] = std::make_unique<CRoundButton2>();
        driveFaces_[size_t(k)]->Attach(push);
        push->SetOwnerInput([this, k](const OwnerInputEvent& event) { OnDriveInput(k, event); });
    }
    for (int i = 0; i < kSuctionBoxes; ++i) {
        // Boxes 0 to 29 are the heads, 30 is select all, 31 to 33 the groups G1 to G3, and 34 is
        // created without the visible style.
        std::string text = "H" + std::to_string(i + 1);
        if (i == 30) text = english ? "Select all" : "全选";
        if (i > 30 && i < 34) text = "G" + std::to_string(i - 30);
        uint32_t style = kCheckStyle;
        if (i == 34) style &= ~WS_VISIBLE;
        // Greyed once, at creation. The board list may change later, so SendSuctionOutputs asks
        // CanSwitchHead again before a head enters a drive word.
        if (i < settings::kSuctionHeads && !CanSwitchHead(i)) style |= WS_DISABLED;
        place(IDC_SUCK_GROUP, i, {80, 22}, kSuctionFirst + i, ControlKind::CheckBox, style, text);
    }
    const char* const colours[kVacuumBoxes] = {"C", "Y", "M", "K"};
    for (int v = 0; v < kVacuumBoxes; ++v)
        place(IDC_VACUUM_GROUP, v, {80, 22}, kVacuumFirst + v, ControlKind::CheckBox, kCheckStyle, colours[v]);
}

bool CPeripheralTestDlg::CanSwitchHead(int head) const {
    if (head < 0 || head >= 24) return false;
    // In the per-board layout head 17 belongs to board 17 / 8 = 2 and so needs at least three
    // boards. The single layout drives the heads from board 0 and does not look at the count.
    return UsesSingleLayout() || head / 8 < int(GetBoards().size());
}

intptr_t CPeripheralTestDlg::Request(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    // Without an owner window the request is dropped and 0 returned, the same value a handler
    // might return, so callers cannot tell the two apart.
    if (GetOwnerWindow() == 0) return 0;
    return Loop().SendMessage(GetOwnerWindow(), message, wParam, lParam);
}

void CPeripheralTestDlg::OnDriveInput(int index, const OwnerInputEvent& event) {
    const int id = kDriveFirst + index;
    const intptr_t board = (id - kDriveFirst) / 30;
    if (event.kind == OwnerInputKind::LButtonDown) {
        // Button 0 drives bit 8 and button 23 bit 31; from button 24 on the bits wrap, so button
        // 24 drives bit 0 and button 29 bit 5. With 30 buttons the board above works out as 0.
        const uint32_t word = uint32_t{1} << (((id - kDriveFirst) % 30 + 8) % 32);
        Request(request::kPeripheralDrive, word, board);
    } else if (event.kind == OwnerInputKind::LButtonUp) {
        // The release sends a zero word, not the button's bit. It uses the same request as the
        // suction pumps.
        Request(request::kPeripheralDrive, 0, board);
    }
}

void CPeripheralTestDlg::SwitchDrivesOff() {
    Request(request::kPeripheralDrive, 0, 0);
    Request(request::kPeripheralDrive, 0, 1);
}

void CPeripheralTestDlg::OnTimer(uintptr_t id) {
    if (id == kSensorTimer) RefreshSensors();
    if (id != kPollTimer) return;
    // While hidden the boxes are not polled. Repeating the switch-off each tick costs nothing,
    // since its records are empty after the first pass.
    if (WizardHidden()) {
        SwitchOffWhatIsOn();
        return;
    }
    PollBoxes();
}

void CPeripheralTestDlg::RefreshSensors() {
    if (GetBoards().empty() || GetBoards()[0] == nullptr) return;
    _Message* state = GetBoards()[0]->GetMessage(kBoardStateMessage);
    if (state == nullptr) return;
    for (int n = 0; n < kSensors; ++n) {
        const double value = GetParameterValue(state, "Sensor" + std::to_string(n), 1.0);
        // The fraction is cut before the test, so 0.9 shows as off and 1.0 as on.
        CheckDlgButton(kSensorFirst + n, int(std::trunc(value)) != 0 ? BST_CHECKED : BST_UNCHECKED);
    }
}

void CPeripheralTestDlg::PollBoxes() {
    // One change per tick, the first found, as the boxes are switched one at a time.
    auto changed = [this](int index) { return Checked(kSuctionFirst + index) != suctionState_[size_t(index)]; };
    // Select all and the groups are looked at before single heads, because they rewrite the head
    // boxes. Each branch stores the new state before it acts, so the same change is not handled
    // again on the next tick.
    if (changed(30)) {
        suctionState_[30] = Checked(kSelectAll);
        // The head boxes' stored states are not updated here. The following ticks find those heads
        // changed and catch up one by one, each time sending words built from the current ticks.
        SetSuctionBoxes(suctionState_[30], suctionState_[30], suctionState_[30]);
        return;
    }
    for (int g = 0; g < 3; ++g) {
        if (!changed(31 + g)) continue;
        suctionState_[size_t(31 + g)] = Checked(kGroupFirst + g);
        const bool on = suctionState_[size_t(31 + g)];
        // Unticking a group passes three false values and so clears the heads of the other groups
        // too.
        SetSuctionBoxes(on && g == 0, on && g == 1, on && g == 2);
        return;
    }
    for (int i = 0; i < settings::kSuctionHeads; ++i) {
        if (!changed(i)) continue;
        suctionState_[size_t(i)] = Checked(kSuctionFirst + i);
        SendSuctionOutputs();
        return;
    }
    for (int v = 0; v < kVacuumBoxes; ++v) {
        if (Checked(kVacuumFirst + v) == vacuumState_[size_t(v)]) continue;
        vacuumState_[size_t(v)] = Checked(kVacuumFirst + v);
        ApplyVacuumBoxes();
        return;
    }
}

void CPeripheralTestDlg::SetSuctionBoxes(bool first, bool second, bool third) {
    const bool pattern[3] = {first, second, third};
    for (int i = 0; i < settings::kSuctionHeads; ++i) {
        // Heads are dealt out in threes: G2 alone ticks H2, H5, H8 and so on up to H23, as far as
        // they can be switched. Other head boxes are unticked, so a group replaces the earlier
        // choice instead of adding to it.
        const bool on = pattern[i % 3] && CanSwitchHead(i);
        CheckDlgButton(kSuctionFirst + i, on ? BST_CHECKED : BST_UNCHECKED);
    }
    SendSuctionOutputs();
}

// Builds the words from the boxes as they stand now, not from suctionState_, so it can run right
// after SetSuctionBoxes.
void CPeripheralTestDlg::SendSuctionOutputs() {
    settings::SuctionBoxes heads{};
    for (int i = 0; i < settings::kSuctionHeads; ++i) heads[size_t(i)] = CanSwitchHead(i) && Checked(kSuctionFirst + i);
    if (UsesSingleLayout()) {
        const uint64_t word = settings::SingleSuctionWord(heads);
        Request(request::kPeripheralDrive, uintptr_t(word), 0);
        // A board is remembered only while its last word was non-zero; SwitchOffWhatIsOn sends its
        // zero words to exactly these boards.
        if (word != 0) pumpedBoards_.insert(0); else pumpedBoards_.erase(0);
        return;
    }
    // Three boards are enough, as CanSwitchHead refuses heads from index 24 on. Zero words are
    // sent as well, which is how unticking the last head of a board stops its pump.
    const int boards = std::min<int>(3, int(GetBoards().size()));
    for (int g = 0; g < boards; ++g) {
        const uint32_t word = settings::PerBoardSuctionWord(heads, g);
        Request(request::kPeripheralDrive, word, g);
        if (word != 0) pumpedBoards_.insert(g); else pumpedBoards_.erase(g);
    }
}

void CPeripheralTestDlg::ApplyVacuumBoxes() {
    uintptr_t mask = 0;
    // One bit per colour in box order: C and K ticked give 1 + 8 = 9. The request carries the
    // whole set, not just the box that changed.
    for (int v = 0; v < kVacuumBoxes; ++v)
        if (Checked(kVacuumFirst + v)) mask |= uintptr_t{1} << v;
    if (IsCarriageAtOrigin()) {
        // Sent ahead of the vacuum request, and only when some vacuum is to be on; keep this
        // order.
        if (mask != 0) Request(request::kInkStackOriginIdle, 0, 0);
        Request(request::kYMoveDrive, mask, 0);
        vacuumOn_ = mask != 0;
        return;
    }
    const bool english = settings::IsEnglish(*this);
    const std::u16string text = platform::Utf8ToUtf16(english ? "The car is not at the origin, do not press ink!"
                                                               : "小车不在原点，禁止压墨！");
    const std::u16string caption = platform::Utf8ToUtf16(english ? "Warning" : "警告");
    // The answer is not used: OK and Cancel both lead to the boxes being set back below.
    const uint32_t flags = MB_OKCANCEL | MB_TOPMOST;
    if (prompts_ != nullptr)
        prompts_->MessageBox(text, caption, flags, GetSafeHwnd());
    else
        shell::ShellMessageBox(text, caption, flags, GetSafeHwnd());
    // Nothing was switched: the boxes show the vacuum as it is.
    for (int v = 0; v < kVacuumBoxes; ++v) {
        const bool on = vacuumOn_ && vacuumState_[size_t(v)] && Checked(kVacuumFirst + v);
        CheckDlgButton(kVacuumFirst + v, on ? BST_CHECKED : BST_UNCHECKED);
    }
    // Stores the ticks just set. Otherwise the next poll would see them as a user change, come
    // back here and show the message again.
    for (int v = 0; v < kVacuumBoxes; ++v) vacuumState_[size_t(v)] = Checked(kVacuumFirst + v);
}

double CPeripheralTestDlg::GetOriginPosition() const { return std::trunc(GetEepromSetting("origin_position", 1.0)); }

bool CPeripheralTestDlg::IsCarriageAtOrigin() const {
    double pose = 0;
    if (!GetBoards().empty() && GetBoards()[0] != nullptr)
        pose = GetParameterValue(GetBoards()[0]->GetMessage(kBoardStateMessage), "Pose", 1.0);
    // The tolerance is turned from inches into dots at the X resolution. At 720 dpi it is about
    // 49.6, so a distance of 49 dots counts as at the origin and 50 does not.
    return std::fabs(GetOriginPosition() - pose) < kOriginToleranceInches * GetXResolutionDpi();
}

bool CPeripheralTestDlg::IsV5Setting() const { return GetEepromSetting("m_v5", 1.0) == 1.0; }

bool CPeripheralTestDlg::ReadSingleEepromFlag() const {
    std::ifstream file(GetExeDir() + "single_eeprom.txt");
    int flag = 0;
    // A missing file, text that is not a number, and numbers other than 1 all give false.
    return static_cast<bool>(file >> flag) && flag == 1;
}

bool CPeripheralTestDlg::WizardHidden() const {
    // Climbs to the outermost parent because the whole wizard may be hidden rather than this page.
    // A page that is its own top window tests itself.
    const Dialog* top = this;
    while (top->GetParent() != nullptr) top = top->GetParent();
    return !top->IsWindowVisible();
}

void CPeripheralTestDlg::SwitchOffWhatIsOn() {
    for (intptr_t board : pumpedBoards_) Request(request::kPeripheralDrive, 0, board);
    if (!pumpedBoards_.empty()) {
        pumpedBoards_.clear();
        // Covers the heads, select all and the three groups. Ticks and stored states are cleared
        // together, so that polling finds no change when the wizard is shown again.
        for (int i = 0; i < 34; ++i) {
            CheckDlgButton(kSuctionFirst + i, BST_UNCHECKED);
            suctionState_[size_t(i)] = false;
        }
    }
    // Handled apart from the pumps, as either can be on without the other.
    if (vacuumOn_) {
        Request(request::kYMoveDrive, 0, 0);
        vacuumOn_ = false;
        for (int v = 0; v < kVacuumBoxes; ++v) {
            CheckDlgButton(kVacuumFirst + v, BST_UNCHECKED);
            vacuumState_[size_t(v)] = false;
        }
    }
}
