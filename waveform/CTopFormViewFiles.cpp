// The file side of the editor's top view: open, import, board read, save and undo snapshots.
#include <cstdio>

#include "common/FlagGuard.h"
#include "common/Folders.h"
#include "common/Paths.h"
#include "platform/os/TextCodec.h"
#include "platform/ui/ControlSkinFlag.h"
#include "platform/ui/FileDialogs.h"
#include "waveform/CTopFormView.h"
#include "waveform/WaveEditorMessages.h"

using namespace platform::ui;

namespace {

const char16_t kOpenFilter[] = u"WFM(*.wfm;*.mif)\0*.wfm;*.mif\0";
const char16_t kWfmFilter[] = u"WFM(*.wfm)\0*.wfm\0";
const char16_t kMifFilter[] = u"MIF(*.mif)\0*.mif\0";

template <size_t N>
std::u16string Filter(const char16_t (&text)[N]) {
    // N - 1 drops only the literal's own terminator. The length must be given, because a string
    // built from the bare pointer would stop at the first embedded NUL and lose the pattern.
    return std::u16string(text, N - 1);
}

bool HasWfm(const std::string& path) { return path.find(".wfm") != std::string::npos; }

// The file's name without folder and extension.
std::string TitleOf(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // The dot is looked for after the folder is cut off, so one in a folder name does no harm:
    // "d.x/wave.v2.wfm" gives "wave.v2".
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string AskOpenPath() {
    FlagGuard plain(&g_skinSuppressed, true, false);
    WString picked;
    // A dialog left without a choice comes back as an empty path, which both callers take as "do
    // nothing".
    if (!ShowOpenFileDialog(picked, u"", Filter(kOpenFilter))) return {};
    return platform::Utf16ToUtf8(picked);
}

}  // namespace

void CTopFormView::ShowLoadMessage(const WaveLoad& load) {
    // Only these two results give a message. CheckFailed is a warning, not a stop: callers go on
    // with the tables that were read.
    if (load.result == WaveLoadResult::Unreadable) Warn("文件打开失败");
    if (load.result == WaveLoadResult::CheckFailed) Warn(WaveCheckText(load.check));
}

void CTopFormView::CopySlotZeroFrom(int first, bool headers) {
    // Fills the slots past the loaded tables, so with 3 tables slots 3 to 39 repeat slot 0.
    // Starting at 1 or later keeps slot 0 from being its own target.
    for (int i = std::max(first, 1); i < kWaveSlots; ++i) {
        g_waveSegments[size_t(i)] = g_waveSegments[0];
        g_waveMarkers[size_t(i)] = g_waveMarkers[0];
        if (headers) g_waveHeaders[size_t(i)] = g_waveHeaders[0];
    }
}

void CTopFormView::ContinueAfterRead(int tables) {
    if (curve_ != nullptr) curve_->Rescale();
    if (!NeedSpTable()) return;
    // Must precede SetVsdName, since VsdText reads the combo box that this call sets.
    SelectVsdOfCurrentSlot();
    if (curve_ != nullptr) curve_->SetVsdName(VsdText());
    tableCount_ = tables;
    SetEditText(IDC_TABLE_COUNT, std::to_string(tables));
    CopySlotZeroFrom(tableCount_, true);
    SelectCurrentHeadTab();
}

void CTopFormView::OnOpenFile() {
    if (NeedSpTable()) {
        const std::string path = AskOpenPath();
        if (!path.empty()) OpenPath(path);
    }
    UpdateSendButton();
}

void CTopFormView::OpenPath(const std::string& path) {
    g_currentHeadTab = 0;
    if (path.empty()) return;
    // The extension test is case-sensitive: "X.WFM" is read as a ".mif" file.
    if (HasWfm(path) && LoadWaveforms(path).empty()) return;
    isWfm_ = HasWfm(path);
    SetEditText(IDC_PATH, path);
    const WaveLoad load = LoadWaveformFile(path, isWfm_);
    ShowLoadMessage(load);
    if (load.result == WaveLoadResult::Loaded || load.result == WaveLoadResult::CheckFailed) ContinueAfterRead(load.tables);
    // Needed before any editing: the add, delete, undo, redo and ".mif" save handlers return at
    // once while path_ is empty.
    path_ = path;
    if (host_ != nullptr) host_->SetLoadedWaveFile(path);
    ShowHeaderFields();
    // Restarts the history with the opened file as snapshot 0. The buttons are switched off
    // afterwards because SaveUndoSnapshot enables Undo, and there is nothing yet to go back to.
    undoPos_ = undoTop_ = 0;
    SaveUndoSnapshot();
    if (DialogControl* undo = GetDlgItem(IDC_UNDO)) undo->EnableWindow(false);
    if (DialogControl* redo = GetDlgItem(IDC_REDO)) redo->EnableWindow(false);
    title_ = TitleOf(path);
    RefreshHeadTabs();
    UpdateSendButton();
}

void CTopFormView::ImportTable(const Waveform& table) {
    const int slot = CurrentWaveSlot();
    const WaveLoad load = ImportWaveformTable(table, slot);
    ShowLoadMessage(load);
    if (load.result == WaveLoadResult::NoTables) return;
    // Selects the slot's VSD in the combo box, so it must run before VsdText is read below.
    ShowHeaderFields();
    if (curve_ != nullptr) {
        curve_->Rescale();
        curve_->SetVsdName(VsdText());
    }
    SelectCurrentHeadTab();
}

void CTopFormView::OnImportTable() {
    if (NeedSpTable()) {
        const std::string path = AskOpenPath();
        const std::vector<Waveform> tables = path.empty() ? std::vector<Waveform>{} : LoadWaveforms(path);
        if (!tables.empty()) {
            isWfm_ = HasWfm(path);
            // Only the file's first table is taken, and path_ stays that of the open file.
            ImportTable(tables.front());
            ShowHeaderFields();
            undoPos_ = undoTop_ = 0;
            SaveUndoSnapshot();
        }
    }
    UpdateSendButton();
}

void CTopFormView::OnReadFromBoard() {
    if (host_ == nullptr) return;
    const std::vector<Waveform> tables = host_->EditableWaveTables();
    if (!tables.empty()) LoadTablesFromBoard(tables);
}

void CTopFormView::LoadTablesFromBoard(const std::vector<Waveform>& tables) {
    if (!NeedSpTable()) return;
    const WaveLoad load = LoadWaveformTables(tables);
    ShowLoadMessage(load);
    if (load.result == WaveLoadResult::NoTables) return;
    ShowHeaderFields();
    if (curve_ != nullptr) {
        curve_->Rescale();
        curve_->SetVsdName(VsdText());
    }
    tableCount_ = load.tables;
    SetEditText(IDC_TABLE_COUNT, std::to_string(load.tables));
    // Headers are left out here, unlike after a file read: the slots beyond the board's tables get
    // slot 0's segments and markers but keep their own headers.
    CopySlotZeroFrom(tableCount_, false);
    SelectCurrentHeadTab();
}

bool CTopFormView::SaveWaveformFile(std::string path, const std::string& extension) {
    std::lock_guard<std::recursive_mutex> guard(saveLock_);
    FlagGuard plain(&g_skinSuppressed, true, false);
    const bool wfm = extension == ".wfm";
    if (path.empty()) {
        WString chosen;
        ShowSaveFileDialog(chosen, u"", wfm ? Filter(kWfmFilter) : Filter(kMifFilter), nullptr);
        if (chosen.empty()) return false;
        path = platform::Utf16ToUtf8(chosen);
        if (path.find(extension) == std::string::npos) path += extension;
    }
    // Puts the typed fields into the headers before they are written; a refused user ID ends the
    // save with no file touched. A ".mif" save skips this step.
    if (wfm && !ApplyHeaderFields()) return false;
    const WaveSave save = SaveWaveformSlots(path, wfm, tableCount_, CurrentWaveSlot());
    if (save.status == WaveFileStatus::NotOpened || save.status == WaveFileStatus::WriteFailed) Warn(kWaveReadOnlyText);
    if (save.status == WaveFileStatus::TooManySegments) Warn(WaveCheckText(save.check));
    // Shows the headers as they now stand, so a version typed as "0010023" comes back as "10023".
    ShowHeaderFields();
    return save.status == WaveFileStatus::Written;
}

void CTopFormView::OnSaveWfm() {
    // Without a choice ApplyHeaderFields would write 255 as the VSD code and leave words 6 to 9
    // unset by this save.
    if (VsdSelection() < 0) {
        Warn("请选择VSD！");
        return;
    }
    SaveWaveformFile("", ".wfm");
}

void CTopFormView::OnSaveMif() {
    if (!path_.empty()) SaveWaveformFile("", ".mif");
}

void CTopFormView::SaveUndoSnapshot() {
    // Undo covers a single table only; with more, neither the positions nor the buttons change.
    if (tableCount_ > 1) return;
    // After an undo, undoPos_ names the snapshot on show, so the new one goes in the place after
    // it. With top 3 and position 1, "2.wfm" is overwritten and both become 3, which drops the
    // undone state.
    if (undoPos_ != undoTop_) ++undoPos_;
    CreateFolder(GetExeDir() + "wave_temp", false);
    SaveWaveformFile(SnapshotPath(undoPos_), ".wfm");
    undoPos_ = undoTop_ = undoPos_ + 1;
    if (DialogControl* redo = GetDlgItem(IDC_REDO)) redo->EnableWindow(false);
    if (DialogControl* undo = GetDlgItem(IDC_UNDO)) undo->EnableWindow(true);
}

void CTopFormView::RestoreSnapshot(int n) {
    // Snapshots are always in ".wfm" form, hence the fixed true even when a ".mif" file is open;
    // path_ and isWfm_ stay as they are.
    const WaveLoad load = LoadWaveformFile(SnapshotPath(n), true);
    ShowLoadMessage(load);
    if (load.result == WaveLoadResult::Loaded || load.result == WaveLoadResult::CheckFailed) ContinueAfterRead(load.tables);
    ShowHeaderFields();
}

void CTopFormView::OnUndo() {
    if (path_.empty()) return;
    // When both positions are equal, the state on show is already saved as undoPos_ - 1, so going
    // back takes two steps: from 3 and 3 it restores snapshot 1. Otherwise one step is enough.
    if (undoTop_ == undoPos_) --undoPos_;
    --undoPos_;
    RestoreSnapshot(undoPos_);
    if (DialogControl* redo = GetDlgItem(IDC_REDO)) redo->EnableWindow(undoTop_ != undoPos_);
    if (DialogControl* undo = GetDlgItem(IDC_UNDO)) undo->EnableWindow(undoPos_ != 0);
}

void CTopFormView::OnRedo() {
    if (path_.empty()) return;
    // Position 0 means the first snapshot is on show, so the one to bring back is 1.
    if (undoPos_ == 0) undoPos_ = 1;
    RestoreSnapshot(undoPos_);
    // undoPos_ still names the snapshot just restored and is raised only at the end. With top 3,
    // restoring snapshot 2 gives 3 on both sides and Redo goes off.
    if (DialogControl* redo = GetDlgItem(IDC_REDO)) redo->EnableWindow(undoPos_ + 1 != undoTop_);
    if (DialogControl* undo = GetDlgItem(IDC_UNDO)) undo->EnableWindow(undoPos_ != 0);
    ++undoPos_;
}
