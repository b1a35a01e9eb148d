/*
 * Runs the controls of the editor's upper pane: the message map sends button, list, field and tab
 * events to handlers, which work on the global slot arrays, the tab number and the tab order.
 * ShowHeaderFields carries header words from the current slot to the fields and ApplyHeaderFields
 * carries them back, while the decrypted SP table links a VSD choice to its pair of header values.
 * A segment edit changes the slots first, then repaints the curve, then saves an undo snapshot.
 * Adding, deleting and choosing a VSD do nothing until path_ is set.
 */
#include "waveform/CTopFormView.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/AES.h"
#include "common/Paths.h"
#include "common/RawResource.h"
#include "common/WaveFileKey.h"
#include "platform/os/TextCodec.h"
#include "platform/ui/DialogComboBox.h"
#include "platform/ui/DialogTab.h"
#include "platform/ui/MessageMap.h"
#include "shell/COperationProgress.h"
#include "waveform/C5WaveConfig.h"
#include "waveform/CdlgSetWave.h"
#include "waveform/WaveEditorMessages.h"

using namespace platform::ui;

namespace {

// Indexed by the VSD choice, 0 to 4, and stored in header word 10. The order must match both the
// combo box entries and the value pairs in sp_.
constexpr uint16_t kVsdCodes[5] = {0x11, 0x21, 0x31, 0x32, 0x33};
constexpr int kSpBytes = 48;  // ten values in whole 16-byte blocks

}  // namespace

CTopFormView::CTopFormView(UiLoop& loop, UiPrompts* prompts) : Dialog(loop, kTemplateId, nullptr), prompts_(prompts) {
    AddMessageMap({
        ON_BN_CLICKED(IDC_ADD_NODE, [this] { OnAddNode(); }),
        ON_BN_CLICKED(IDC_OPEN, [this] { OnOpenFile(); }),
        ON_BN_CLICKED(IDC_SEND, [this] { OnSendToBoards(); }),
        ON_BN_CLICKED(IDC_SAVE_WFM, [this] { OnSaveWfm(); }),
        ON_BN_CLICKED(IDC_DELETE_NODE, [this] { OnDeleteNode(); }),
        ON_BN_CLICKED(IDC_SAVE_MIF, [this] { OnSaveMif(); }),
        ON_BN_CLICKED(IDC_IMPORT, [this] { OnImportTable(); }),
        ON_BN_CLICKED(IDC_PACKAGE, [this] { OnPackage(); }),
        ON_BN_CLICKED(IDC_NOZZLE_CHECK, [this] { OnNozzleCheck(); }),
        ON_BN_CLICKED(IDC_READ_BOARD, [this] { OnReadFromBoard(); }),
        ON_BN_CLICKED(IDC_UNDO, [this] { OnUndo(); }),
        ON_BN_CLICKED(IDC_REDO, [this] { OnRedo(); }),
        ON_CBN_SELCHANGE(IDC_VSD, [this] { OnVsdChanged(); }),
        ON_EN_CHANGE(IDC_TABLE_COUNT, [this] { OnTableCountChanged(); }),
        ON_NOTIFY(TCN_SELCHANGE, IDC_HEAD_TABS, [this](NotifyHeader*, intptr_t*) { OnHeadTabChanged(); }),
    });
}

// The worker must be joined before the members go: destroying a std::thread that is still joinable
// ends the program.
CTopFormView::~CTopFormView() { WaitForUpload(); }

void CTopFormView::WaitForUpload() {
    // Blocks the caller until the worker returns. The joinable test lets this be called again, or
    // with no upload ever started.
    if (upload_.joinable()) upload_.join();
}

std::string CTopFormView::SnapshotPath(int n) { return GetExeDir() + "wave_temp/" + std::to_string(n) + ".wfm"; }

std::string CTopFormView::HistoryFolder() { return GetExeDir() + "wave_history/"; }

void CTopFormView::Warn(const std::string& text) { ShowWaveWarning(prompts_, text); }

std::string CTopFormView::EditText(int id) const { return platform::Utf16ToUtf8(GetDlgItemText(id)); }

void CTopFormView::SetEditText(int id, const std::string& text) { SetDlgItemText(id, platform::Utf8ToUtf16(text)); }

void CTopFormView::SetMainWindow(WaveEditorHost* host) {
    host_ = host;
    // With a host the count is held between 1 and kWaveSlots, so at least one tab exists; a null
    // host keeps the present count.
    if (host_ != nullptr) tableCount_ = std::clamp(host_->HeadCount(), 1, kWaveSlots);
    RefreshHeadTabs();
}

bool CTopFormView::OnInitDialog() {
    RefreshHeadTabs();
    g_currentHeadTab = 0;
    return true;
}

int CTopFormView::ArrangeRows(int width) {
    using platform::ui::UiRect;
    // The template rectangles are recorded once, before the first move. Each later call computes
    // from them, so repeated resizing does not add up shifts and a widened pane gets its single
    // line back.
    if (templatePlaces_.empty())
        for (DialogControl* control : GetControls()) templatePlaces_.push_back({control->GetDlgCtrlID(), control, control->GetRect()});
    const UiRect dlu = MapDialogRect(UiRect{0, 0, 4, 16});
    const int margin = dlu.right, lineStep = dlu.bottom;
    const UiRect form = MapDialogRect(UiRect{0, 0, 0, 51});
    const UiRect tabs = MapDialogRect(UiRect{137, 36, 0, 0});
    // The first row is what lies above the head tabs' row, left to right.
    std::vector<const Placed*> first, second;
    for (const Placed& p : templatePlaces_) (p.rect.top < tabs.top - lineStep / 4 ? first : second).push_back(&p);
    std::sort(first.begin(), first.end(), [](const Placed* a, const Placed* b) { return a->rect.left < b->rect.left; });
    // Runs that stay together on one line.
    std::vector<std::vector<const Placed*>> runs;
    // A control joins the run before it when its left neighbour is a static label or when its own
    // text is "...". A label, its field and a "..." button thus form one run of three.
    for (size_t k = 0; k < first.size(); ++k) {
        const bool joins = k > 0 && (first[k - 1]->control->GetKind() == platform::ui::ControlKind::Static ||
                                     first[k]->control->GetWindowText() == u"...");
        if (!joins) runs.emplace_back();
        runs.back().push_back(first[k]);
    }
    // x is the right end of the last run as placed, previousRight its right end in the template.
    // Their separate tracking keeps the template's gaps after a wrap.
    int lines = 1, x = first.empty() ? 0 : first.front()->rect.left, previousRight = x;
    for (const auto& run : runs) {
        const int gap = run.front()->rect.left - previousRight;
        const int span = run.back()->rect.right - run.front()->rect.left;
        int at = x + std::max(gap, 0);
        // A run that already starts a line stays there even if it is too wide, so no line is left
        // empty. With width 300 and margin 8, a run at 250 spanning 60 would end at 310, past 292,
        // and moves to the next line.
        if (at != first.front()->rect.left && at + span > width - margin) {
            ++lines;
            at = first.front()->rect.left;
        }
        const int dx = at - run.front()->rect.left, dy = (lines - 1) * lineStep;
        for (const Placed* p : run)
            p->control->MoveWindow(UiRect{p->rect.left + dx, p->rect.top + dy, p->rect.right + dx, p->rect.bottom + dy});
        x = at + span;
        previousRight = run.back()->rect.right;
    }
    const int dy = (lines - 1) * lineStep;
    // Everything from the tab row down moves by the height of the added lines: three lines give a
    // shift of two lineStep. The tab control also stretches to the margin but keeps a width of at
    // least four margins.
    for (const Placed* p : second) {
        UiRect r{p->rect.left, p->rect.top + dy, p->rect.right, p->rect.bottom + dy};
        if (p->id == IDC_HEAD_TABS) r.right = std::max(r.left + 4 * margin, width - margin);
        p->control->MoveWindow(r);
    }
    return form.bottom + dy;
}

bool CTopFormView::LoadSpTable() {
    // An empty sp_ means "not loaded", so the failure path clears these zeros again; otherwise
    // NeedSpTable would accept them as a table.
    sp_.assign(kSpValues, 0);
    int length = 0;
    std::unique_ptr<unsigned char[]> bytes = LoadRawResource(kSpResource, length, false);
    if (bytes == nullptr || length < kSpBytes) {
        sp_.clear();
        return false;
    }
    uint8_t key[16];
    GetWaveFileKey(key);
    AES aes(key);
    std::memset(key, 0, sizeof key);
    // Decrypts in place and in whole blocks: the ten values fill 40 bytes, and the last 8 of the
    // 48 are not used.
    aes.Decrypt(bytes.get(), kSpBytes);
    for (int i = 0; i < kSpValues; ++i) {
        const unsigned char* v = bytes.get() + 4 * i;
        // Assembled byte by byte as little-endian, whatever the machine's own order: 34 12 00 00
        // gives 0x1234.
        sp_[size_t(i)] = uint32_t(v[0]) | uint32_t(v[1]) << 8 | uint32_t(v[2]) << 16 | uint32_t(v[3]) << 24;
    }
    return true;
}

bool CTopFormView::NeedSpTable() {
    // The table is loaded on first need and then kept; after a failure the next call tries again.
    if (!sp_.empty() || LoadSpTable()) return true;
    Warn("SP文件沒有找到!");
    return false;
}

int CTopFormView::VsdSelection() const {
    auto* combo = GetDlgItemAs<ComboBoxControl>(IDC_VSD);
    return combo == nullptr ? -1 : combo->GetCurSel();
}

std::string CTopFormView::VsdText() const { return EditText(IDC_VSD); }

void CTopFormView::RefreshHeadTabs() {
    if (host_ != nullptr) {
        const std::vector<int32_t> order = host_->DataSocketOrder();
        g_headTabSlots.assign(order.begin(), order.end());
    }
    // A host order shorter than the table count, or none at all, is replaced by the plain order in
    // which tab i stands for slot i. Each visible tab therefore has an entry.
    if (int(g_headTabSlots.size()) < tableCount_) {
        g_headTabSlots.clear();
        for (int i = 0; i < tableCount_; ++i) g_headTabSlots.push_back(i);
    }
    auto* tabs = GetDlgItemAs<TabControl>(IDC_HEAD_TABS);
    if (tabs == nullptr) return;
    tabs->DeleteAllItems();
    for (int i = 0; i < tableCount_; ++i) {
        char title[32];
        std::snprintf(title, sizeof title, "喷头%d", i + 1);
        tabs->InsertItem(i, platform::Utf8ToUtf16(title));
    }
    tabs->SetCurSel(0);
}

void CTopFormView::SelectCurrentHeadTab() {
    if (auto* tabs = GetDlgItemAs<TabControl>(IDC_HEAD_TABS)) g_currentHeadTab = tabs->GetCurSel();
    RepaintCurve();
}

void CTopFormView::OnHeadTabChanged() {
    SelectCurrentHeadTab();
    ShowHeaderFields();
}

void CTopFormView::OnTableCountChanged() {
    g_currentHeadTab = 0;
    int count = 0;
    // Text that does not start with a number leaves the count alone, though the tabs are still
    // rebuilt. "50" is cut to 40.
    if (std::sscanf(EditText(IDC_TABLE_COUNT).c_str(), "%d;", &count) == 1)
        tableCount_ = std::min(count, kWaveSlots);  // only 40 slots exist
    RefreshHeadTabs();
}

void CTopFormView::SelectVsdOfCurrentSlot() {
    auto* combo = GetDlgItemAs<ComboBoxControl>(IDC_VSD);
    if (combo == nullptr) return;
    const int slot = CurrentWaveSlot();
    int chosen = -1;
    if (slot >= 0 && g_waveHeaders[size_t(slot)].size() >= 20 && sp_.size() == size_t(kSpValues)) {
        const std::vector<int32_t>& h = g_waveHeaders[size_t(slot)];
        // Pair m of sp_ is compared with header words 7 and 9, and the first match wins. The
        // 64-bit comparison keeps a large unsigned value from equalling a negative header word.
        // Without a match -1 clears the choice.
        for (int m = 0; m < 5 && chosen < 0; ++m)
            if (int64_t(sp_[size_t(2 * m)]) == h[7] && int64_t(sp_[size_t(2 * m + 1)]) == h[9]) chosen = m;
    }
    combo->SetCurSel(chosen);
}

void CTopFormView::ShowHeaderFields() {
    const int slot = CurrentWaveSlot();
    std::string version, digest, user;
    if (slot >= 0 && g_waveHeaders[size_t(slot)].size() >= 20) {
        const std::vector<int32_t>& h = g_waveHeaders[size_t(slot)];
        char text[32];
        // The version drops leading zeros while the digest keeps all eight digits: words 1 and
        // 0x23 show as "10023" here and as "00010023" in the digest field. A slot without a
        // 20-word header empties the fields.
        std::snprintf(text, sizeof text, "%X", (uint32_t(h[2] & 0xFFFF) << 16) + uint32_t(h[3] & 0xFFFF));
        version = text;
        std::snprintf(text, sizeof text, "%04X%04X", unsigned(h[4] & 0xFFFF), unsigned(h[5] & 0xFFFF));
        digest = text;
        user = std::to_string(h[1]);
    }
    SetEditText(IDC_VERSION, version);
    digestText_ = digest;
    SetEditText(IDC_DIGEST, digest);
    SetEditText(IDC_USER_ID, user);
    SelectVsdOfCurrentSlot();
}

bool CTopFormView::ApplyHeaderFields() {
    // A user ID has 16 bits in the files: refuse what would not read back as typed.
    const std::string userText = EditText(IDC_USER_ID);
    // An empty field reads as 0 and is accepted. The check comes before any header is touched, so
    // a refusal changes nothing.
    const long userId = std::strtol(userText.c_str(), nullptr, 10);
    if (userId < 0 || userId > 65535) {
        Warn("用户ID必须在0到65535之间");
        return false;
    }
    std::string version = EditText(IDC_VERSION);
    const int slot = CurrentWaveSlot();
    // A short header of the current slot is grown first, or the loop below would skip it and the
    // writes to words 0 to 10 would run past its end.
    if (slot >= 0 && g_waveHeaders[size_t(slot)].size() < 20) g_waveHeaders[size_t(slot)].resize(20, 0);
    // The last eight characters count, padded with zeros on the left: "10023" becomes "00010023"
    // and splits into 0x0001 and 0x0023.
    if (version.size() > 8) version = version.substr(version.size() - 8);
    while (version.size() < 8) version = "0" + version;
    for (auto& h : g_waveHeaders) {
        if (h.size() < 20) continue;
        // Starting from the old words means that a half which does not parse as hex keeps its
        // value. Version and user ID go to every slot with a full header; the words set after the
        // loop belong to the current slot alone.
        unsigned high = unsigned(h[2]), low = unsigned(h[3]);
        std::sscanf(version.c_str(), "%04X%04X", &high, &low);
        h[2] = int32_t(high & 0xFFFF);
        h[3] = int32_t(low & 0xFFFF);
        h[1] = int32_t(userId);
    }
    if (slot < 0) return true;
    std::vector<int32_t>& h = g_waveHeaders[size_t(slot)];
    h[0] = 0;
    // 255 stands when no VSD is chosen or the SP table is absent; words 6 to 9 then keep their
    // values.
    h[10] = 255;
    const int m = VsdSelection();
    if (m >= 0 && m < 5 && sp_.size() == size_t(kSpValues)) {
        h[6] = 0;
        h[8] = 0;
        h[7] = int32_t(sp_[size_t(2 * m)] & 0xFFFF);
        h[9] = int32_t(sp_[size_t(2 * m + 1)] & 0xFFFF);
        h[10] = kVsdCodes[m];
    }
    return true;
}

void CTopFormView::RepaintCurve() {
    if (curve_ != nullptr) curve_->Redraw();
}

void CTopFormView::UpdateSendButton() {
    const bool can = host_ != nullptr && host_->CanUpgradeWaveforms() && isWfm_;
    if (DialogControl* send = GetDlgItem(IDC_SEND)) send->EnableWindow(can);
}

bool CTopFormView::RunSegmentEditor(double& start, double& end, double& lengthUs) {
    if (editor_) return editor_(start, end, lengthUs);
    CdlgSetWave dialog(Loop(), &start, &end, &lengthUs, prompts_);
    return dialog.DoModal() == IDOK;
}

void CTopFormView::OnAddNode() {
    const int slot = CurrentWaveSlot();
    if (path_.empty() || slot < 0) return;
    std::vector<WaveSegment>& segments = g_waveSegments[size_t(slot)];
    double start = 0, end = 0, lengthUs = 0;
    if (!segments.empty()) {
        // A new segment is proposed as a level continuation of the last one, with the same length.
        // Cancelling the dialog leaves the slots as they were.
        start = end = segments.back().endVoltage;
        lengthUs = segments.back().duration / kWaveUnitsPerMicrosecond;
    }
    if (!RunSegmentEditor(start, end, lengthUs)) return;
    // The previous segment must end where the new one starts, or the curve would jump. If it ran
    // from 0 to 20 and the user enters a start of 15, it now ends at 15.
    if (!segments.empty()) segments.back().endVoltage = start;
    segments.push_back({start, end, lengthUs * kWaveUnitsPerMicrosecond});
    // Adding makes the segments of all slots equal to the current one's, whereas OnDeleteNode
    // shortens only the current slot.
    for (auto& other : g_waveSegments) other = segments;
    RepaintCurve();
    SaveUndoSnapshot();
}

void CTopFormView::OnDeleteNode() {
    const int slot = CurrentWaveSlot();
    if (path_.empty() || slot < 0) return;
    if (!g_waveSegments[size_t(slot)].empty()) g_waveSegments[size_t(slot)].pop_back();
    RepaintCurve();
    SaveUndoSnapshot();
}

void CTopFormView::OnVsdChanged() {
    if (path_.empty()) return;
    if (curve_ != nullptr) curve_->SetVsdName(VsdText());
    RepaintCurve();
    // The header itself is not changed here. With one table the snapshot's save stores the choice
    // through ApplyHeaderFields; with more, no snapshot is made and the choice waits for the next
    // ".wfm" save.
    SaveUndoSnapshot();
}

void CTopFormView::OnPackage() {
    C5WaveConfig builder(Loop(), this, prompts_);
    builder.DoModal();
}

void CTopFormView::OnNozzleCheck() {
    if (host_ != nullptr) host_->PrintNozzleCheck();
}
