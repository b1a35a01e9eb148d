/*
 * Lets the operator pick a package, chooses a procedure from the text of the path and starts it on
 * the worker link. The worker's status text, button state and cursor come back as messages handled
 * in the message map, while progress is polled by a timer. Busy mode starts in EnterBusyMode and
 * ends on the first timer tick that finds the start button enabled again, so a procedure has to
 * enable that button when it finishes.
 */
#include "updater/CBoardUpgradeDlg.h"

#include <chrono>
#include <thread>

#include "boardlink/link/Cwinpcap.h"
#include "common/FlagGuard.h"
#include "common/LangText.h"
#include "common/LogFile.h"
#include "platform/os/TextCodec.h"
#include "platform/ui/ControlSkinFlag.h"
#include "platform/ui/DialogComboBox.h"
#include "platform/ui/DialogRange.h"
#include "platform/ui/FileDialogs.h"
#include "updater/FirmwareUpgrade.h"
#include "updater/UpgradeTexts.h"
#include "updater/UpgradeWorkerLink.h"
#include "waveform/WatUpgrade.h"

using namespace platform::ui;

namespace {

constexpr uintptr_t kProgressTimer = 0;
constexpr uint32_t kProgressPeriodMs = 100;
constexpr int kWatStartDelayMs = 200;
const char kUpgradeLog[] = "________________________________________________________Upgrade";

// A filter of "description|pattern|...||" as the dialog takes it: each part ended by a zero.
WString Filter(const std::string& text)
{
    // For "A|*.a||" the bars become zeros and the loop then drops one of the two closing zeros, so
    // exactly one remains at the end.
    WString out = platform::Utf8ToUtf16(text);
    for (auto& c : out)
        if (c == u'|') c = u'\0';
    while (out.size() >= 2 && out[out.size() - 1] == u'\0' && out[out.size() - 2] == u'\0') out.pop_back();
    return out;
}

// Both separators count, so "C:/a\b.dat" gives "b.dat"; a path without a separator comes back
// whole.
std::string BaseName(const std::string& path)
{
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

}  // namespace

// The link is built from the member bindings_, not from the parameter, which has been moved from
// by then. This relies on bindings_ being declared before link_ in the class.
CBoardUpgradeDlg::CBoardUpgradeDlg(UiLoop& loop, BoardUpgradeBindings bindings, Dialog* parent)
    : Dialog(loop, kTemplateId, parent),
      bindings_(std::move(bindings)),
      link_(std::make_shared<UpgradeWorkerLink>(loop, bindings_.prompts))
{
    AddMessageMap({
        ON_BN_CLICKED(IDC_START, [this] { OnStart(); }),
        ON_BN_CLICKED(IDC_BROWSE, [this] { OnBrowse(); }),
        ON_BN_CLICKED(IDC_SET_MAC, [this] { OnSetMac(); }),
        ON_WM_TIMER([this](uintptr_t id) { OnTimer(id); }),
        ON_MESSAGE(UpgradeWorkerLink::kMsgStatus,
                   [this](uintptr_t, intptr_t text) {
                       // The message carries a pointer to the sender's string, which has to stay
                       // alive until this handler returns.
                       SetDlgItemText(IDC_STATUS, *reinterpret_cast<const std::u16string*>(text));
                       ShowStatusColour();
                       return intptr_t{0};
                   }),
        ON_MESSAGE(UpgradeWorkerLink::kMsgEnableStart,
                   [this](uintptr_t enable, intptr_t) {
                       // OnTimer reads this enabled state as the end of the run.
                       if (auto* start = GetDlgItem(IDC_START)) start->EnableWindow(enable != 0);
                       return intptr_t{0};
                   }),
        ON_MESSAGE(UpgradeWorkerLink::kMsgRestoreCursor,
                   [this](uintptr_t, intptr_t) {
                       waitCursor_ = false;
                       return intptr_t{0};
                   }),
    });
}

// Undoes the Attach of OnInitDialog. The link is held by a shared pointer and so may outlive the
// dialog.
CBoardUpgradeDlg::~CBoardUpgradeDlg() { link_->Detach(); }

bool CBoardUpgradeDlg::OnInitDialog()
{
    link_->Attach(GetSafeHwnd());
    // The range matches OnTimer, which multiplies the 0 to 1 progress by 100, so 0.5 is shown as
    // 50.
    if (auto* progress = GetDlgItemAs<ProgressControl>(IDC_PROGRESS)) progress->SetRange32(0, 100);
    if (auto* status = GetDlgItem(IDC_STATUS)) status->SetFont(DialogFont{"Microsoft Sans Serif", 15, 400});
    const auto& boards = *bindings_.boards;
    if (auto* combo = GetDlgItemAs<ComboBoxControl>(IDC_BOARD_COMBO)) {
        combo->ResetContent();
        // Entries go in by board order and are numbered from 1 for the operator; OnStart uses the
        // selected position directly as an index into the same list.
        for (size_t i = 0; i < boards.size(); ++i)
            combo->AddString(platform::Utf8ToUtf16(PickLangString("系統", "System") + std::to_string(i + 1)));
        combo->SetCurSel(0);
    }
    if (auto* mac = GetDlgItem(IDC_SET_MAC)) mac->ShowWindow(SW_HIDE);
    if (boards.size() == 1) ShowCombo(false);
    // One board without wave support is enough to clear the flag, and later boards are then not
    // asked. An empty list leaves it true.
    allTakeWaves_ = true;
    for (Cwinpcap* board : boards) allTakeWaves_ = allTakeWaves_ && board->SupportsWaveUpgrade() != 0;
    link_->SetProgress(0);
    return true;
}

void CBoardUpgradeDlg::ShowCombo(bool show)
{
    for (int id : {IDC_BOARD_COMBO, IDC_COMBO_LABEL})
        if (auto* control = GetDlgItem(id)) control->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

std::string CBoardUpgradeDlg::PathText() const { return platform::Utf16ToUtf8(GetDlgItemText(IDC_PATH)); }

double CBoardUpgradeDlg::GetProgressValue() const { return link_->Progress(); }

bool CBoardUpgradeDlg::WaitForWorkers(int milliseconds) { return link_->WaitIdle(milliseconds); }

void CBoardUpgradeDlg::OnBrowse()
{
    // Waveform types are offered only if each board takes them, since both waveform routes work on
    // the whole board list.
    const std::string filter = allTakeWaves_
                                   ? "DAT;SAT;WFM;WAT(*.dat;*.sat;*.wfm;*.wat)|*.dat;*.sat;*.wfm;*.wat||"
                                   : "DAT;SAT;(*.dat;*.sat)|*.dat;*.sat||";
    WString picked;
    {
        // The inner block ends the guard as soon as the file dialog closes, before this dialog's
        // own controls are touched.
        FlagGuard plain(&g_skinSuppressed, true, false);
        // Cancelling leaves the path, the stored name and the combo as they were.
        if (!ShowOpenFileDialog(picked, u"", Filter(filter))) return;
    }
    SetDlgItemText(IDC_PATH, picked);
    // The bare name is passed on in the firmware job, where the companion check splits it at
    // underscores.
    selectedFileName_ = BaseName(platform::Utf16ToUtf8(picked));
    // Waveforms go to the whole board list, so choosing a single board has no meaning for them.
    const bool waveFile = Contains(selectedFileName_, ".wfm") || Contains(selectedFileName_, ".wat");
    ShowCombo(!waveFile && bindings_.boards->size() > 1);
}

// Call this before the worker can finish. The worker's last steps enable the start button, and
// disabling it after that would leave the dialog busy for good.
void CBoardUpgradeDlg::EnterBusyMode()
{
    if (auto* start = GetDlgItem(IDC_START)) start->EnableWindow(false);
    waitCursor_ = true;
    // A block from the previous run can still be there if no timer tick has cleared it yet; it is
    // then reused.
    if (!mouseBlock_) mouseBlock_ = std::make_unique<ScopedMouseBlock>(Loop());
}

void CBoardUpgradeDlg::OnStart()
{
    // Without an isPrinting callback the board counts as not printing. Without prompts the refusal
    // is silent, but the upgrade is still refused.
    if (bindings_.isPrinting && bindings_.isPrinting()) {
        if (bindings_.prompts)
            bindings_.prompts->MessageBox(platform::Utf8ToUtf16(PickLangString("打印过程中不能升级！", "Cannot upgrade during printing!")),
                                          platform::Utf8ToUtf16(UpgradeFailureCaption()), MB_OKCANCEL | MB_TOPMOST,
                                          GetSafeHwnd());
        return;
    }
    const std::string path = PathText();
    link_->SetProgress(0);
    const BoardUpgradeBindings& b = bindings_;
    // The tests run in the order .sat, .wat, .wfm. A path with none of them, an empty one
    // included, takes the firmware route.
    if (Contains(path, ".sat")) {
        EnterBusyMode();
        const SoftwareUpgradeHost host = b.software;
        CriticalSection* logLock = b.logLock;
        // The lambda holds copies, so the worker does not reach into the dialog's members.
        link_->Start([path, host, logLock](UpgradeWorkerLink& link) {
            SoftwareUpgradeHost withLog = host;
            withLog.logLock = logLock;
            UpgradeSoftwarePackage(link, path, withLog);
        });
        SetTimer(kProgressTimer, kProgressPeriodMs);
    } else if (Contains(path, ".wat")) {
        EnterBusyMode();
        SetTimer(kProgressTimer, kProgressPeriodMs);
        // The list is copied but the boards are not; the pointers must stay valid until the worker
        // ends.
        const std::vector<Cwinpcap*> boards = *b.boards;
        link_->Start([path, boards](UpgradeWorkerLink& link) {
            // The pause is taken on the worker, so the UI thread is not held up.
            std::this_thread::sleep_for(std::chrono::milliseconds(kWatStartDelayMs));
            UpgradeWatPackage(link, path, boards, link.Mif());
        });
    } else if (Contains(path, ".wfm")) {
        // Leaves before busy mode is entered, so there is no button, mouse block or timer to undo.
        if (!allTakeWaves_) return;
        SetDlgItemText(IDC_STATUS, platform::Utf8ToUtf16(PickLangString("升级波形", "Upgrade waveform")));
        ShowStatusColour();
        EnterBusyMode();
        // The copy gives the worker its own callbacks, but its boards member still points at the
        // opener's list, which must outlive the run.
        BoardUpgradeBindings copy = b;
        link_->Start([copy, path](UpgradeWorkerLink& link) { UpgradeWfmFile(link, copy, path); });
        SetTimer(kProgressTimer, kProgressPeriodMs);
    } else {
        // The firmware job needs one board, and even the fallback index 0 would be out of range
        // here.
        if (b.boards->empty()) return;
        EnterBusyMode();
        FirmwareUpgradeJob job;
        const auto* combo = GetDlgItemAs<ComboBoxControl>(IDC_BOARD_COMBO);
        const int selected = combo ? combo->GetCurSel() : 0;
        // With no selection (-1) or an index past the end the first board is taken: for three
        // boards, 1 gives the second and 3 gives the first.
        job.board = (*b.boards)[size_t(selected < 0 || size_t(selected) >= b.boards->size() ? 0 : selected)];
        job.path = path;
        job.selectedFileName = selectedFileName_;
        job.headBoardVersion = b.headBoardVersion;
        job.userId = b.userId;
        job.logLock = b.logLock;
        job.sleep = b.sleep;
        job.flashBusy = b.flashBusy;
        // The run starts in normal mode; UpgradeFirmware switches to slow mode by itself when the
        // first block calls for it.
        link_->Start([job](UpgradeWorkerLink& link) { UpgradeFirmware(link, job, false); });
        SetTimer(kProgressTimer, kProgressPeriodMs);
        AppendLogLine(kUpgradeLog, b.logLock);
    }
}

void CBoardUpgradeDlg::OnTimer(uintptr_t id)
{
    if (id != kProgressTimer) return;
    const auto* start = GetDlgItem(IDC_START);
    // The worker has given the button back, so the mouse block goes and this is the last tick. The
    // bar is still updated below, which leaves the final value on screen.
    if (start && start->IsWindowEnabled()) {
        mouseBlock_.reset();
        KillTimer(kProgressTimer);
    }
    if (auto* progress = GetDlgItemAs<ProgressControl>(IDC_PROGRESS)) progress->SetPos(int(link_->Progress() * 100));
}

std::optional<uint32_t> CBoardUpgradeDlg::OnCtlColor(int id) const
{
    if (id != IDC_STATUS) return std::nullopt;
    if (platform::Utf16ToUtf8(GetDlgItemText(IDC_STATUS)) != UpgradeSuccessText()) return std::nullopt;
    return kRedText;
}

void CBoardUpgradeDlg::ShowStatusColour()
{
    DialogControl* status = GetDlgItem(IDC_STATUS);
    if (status == nullptr) return;
    // For kRedText, 0xFF0000, the swap below gives 0x000000FF. No colour is passed on as no
    // colour, so red does not stay behind when a later text replaces the success text.
    const std::optional<uint32_t> rgb = OnCtlColor(IDC_STATUS);
    // 0xRRGGBB to the control's COLORREF 0x00BBGGRR.
    status->SetTextColor(rgb ? std::optional<uint32_t>(((*rgb & 0xFF) << 16) | (*rgb & 0xFF00) | ((*rgb >> 16) & 0xFF))
                             : std::nullopt);
}

void CBoardUpgradeDlg::OnCancel()
{
    // Both tests are needed: the mouse block lasts until a timer tick clears it, and a worker may
    // still be running after it has enabled the button, as UpgradeWfmFile does during its recheck.
    if (IsBusy() || link_->Running()) return;
    EndDialog(IDCANCEL);
}

void UpgradeWfmFile(UpgradeWorkerLink& link, const BoardUpgradeBindings& bindings, const std::string& path)
{
    // Cleared before the write starts, so a failed upgrade also leaves the waveforms marked as
    // unverified.
    if (bindings.clearWavesVerified) bindings.clearWavesVerified();
    AppendLogLine("Upgrade wave!", bindings.logLock);
    // The progress variable is lent to the call; the two branches below then set it to a definite
    // 1 or 0.
    const bool ok = link.Mif().UpgradeWaveforms(*bindings.boards, path, 1, link.ProgressValue());
    if (ok) {
        AppendLogLine("Upgrade wave package ok!", bindings.logLock);
        link.SetStatusText(UpgradeSuccessText());
        link.SetProgress(1);
    } else {
        AppendLogLine("Upgrade wave package failed!", bindings.logLock);
        link.SetStatusText(UpgradeFailedText());
        link.SetProgress(0);
        link.ShowMessage(PickLangString("波形升级失败，请重新升级！", "Waveform upgrade failed, please upgrade again!"),
                         UpgradeFailureCaption());
    }
    // Reached on success and on failure, because OnTimer ends busy mode only when the button is
    // enabled.
    link.EnableStartButton(true);
    link.RestoreCursor();
    // Runs on the worker thread after either outcome, as a failed write may also have changed the
    // boards.
    if (bindings.recheckWaveforms) bindings.recheckWaveforms();
}
