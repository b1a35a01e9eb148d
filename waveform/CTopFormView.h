#pragma once
// The waveform editor's file and upload view (form 62841, Chinese only): opens ".wfm" and ".mif"
// files into the editor's slots, imports one table, reads the first board's tables, keeps the
// header fields, saves, keeps undo snapshots ("wave_temp/<n>.wfm" beside the program), adds and
// deletes segments, uploads to every board and opens the package builder and the nozzle check.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/Waveform.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Prompts.h"
#include "waveform/CBottomFormView.h"
#include "waveform/WaveEditorFile.h"
#include "waveform/WaveEditorHost.h"

class COperationProgress;

class CTopFormView : public platform::ui::Dialog {
public:
    static constexpr int kTemplateId = 62841;
    enum : int {
        IDC_PATH = 10021,
        IDC_OPEN = 3301,
        IDC_USER_ID = 1006,
        IDC_VERSION = 1003,
        IDC_VSD = 1000,
        IDC_DIGEST = 1004,
        IDC_SAVE_WFM = 3303,
        IDC_SAVE_MIF = 3307,
        IDC_SEND = 3302,
        IDC_ADD_NODE = 3300,
        IDC_DELETE_NODE = 3304,
        IDC_UNDO = 62836,
        IDC_REDO = 62838,
        IDC_PACKAGE = 5008,
        IDC_NOZZLE_CHECK = 5009,
        IDC_READ_BOARD = 53846,
        IDC_IMPORT = 3318,
        IDC_TABLE_COUNT = 1005,
        IDC_HEAD_TABS = 12345,
    };
    static constexpr int kSpValues = 10;
    static constexpr int kSpResource = 221;

    CTopFormView(platform::ui::UiLoop& loop, platform::ui::UiPrompts* prompts = nullptr);
    ~CTopFormView() override;

    // Set-up by the frame.
    void SetCurveView(CBottomFormView* view) { curve_ = view; }
    void SetMainWindow(WaveEditorHost* host);
    // The main dialog: told by the upload's progress window when it completes.
    void SetParentDialog(platform::ui::WindowHandle dialog) { parentDialog_ = dialog; }
    void SetSegmentEditor(CBottomFormView::SegmentEditor editor) { editor_ = std::move(editor); }
    bool OnInitDialog() override;
    // Places the controls for a pane `width` pixels wide: the first row wraps where it would
    // leave the pane (a label stays with its field, a "..." with what it belongs to) and the
    // head tabs take the rest of their row. Returns the height the pane needs.
    int ArrangeRows(int width);

    // Command handlers.
    void OnAddNode();
    void OnOpenFile();
    void OnSendToBoards();
    void OnSaveWfm();
    void OnDeleteNode();
    void OnSaveMif();
    void OnImportTable();
    void OnPackage();
    void OnNozzleCheck();
    void OnReadFromBoard();
    void OnUndo();
    void OnRedo();
    void OnVsdChanged();
    void OnTableCountChanged();
    void OnHeadTabChanged();

    bool LoadSpTable();
    void RefreshHeadTabs();
    void SelectCurrentHeadTab();
    void ShowHeaderFields();
    // False (with its message) when the user ID is not a 16-bit number.
    bool ApplyHeaderFields();
    // Path empty: asks with the save dialog. True when the file was written.
    bool SaveWaveformFile(std::string path, const std::string& extension);
    void SaveUndoSnapshot();
    void RestoreSnapshot(int n);
    void LoadTablesFromBoard(const std::vector<Waveform>& tables);
    void ImportTable(const Waveform& table);
    // Opens a picked path as the open dialog's choice does.
    void OpenPath(const std::string& path);

    const std::string& CurrentPath() const { return path_; }
    const std::string& FileTitle() const { return title_; }
    const std::string& DigestText() const { return digestText_; }
    bool IsWfm() const { return isWfm_; }
    int TableCount() const { return tableCount_; }
    int UndoPosition() const { return undoPos_; }
    int UndoTop() const { return undoTop_; }
    const std::vector<uint32_t>& SpTable() const { return sp_; }
    // The running upload ends (joined).
    void WaitForUpload();
    COperationProgress* Progress() const { return progressWindow_.get(); }
    double UploadProgress() const { return uploadProgress_; }

    // "wave_temp/" and "wave_history/" beside the program.
    static std::string SnapshotPath(int n);
    static std::string HistoryFolder();

private:
    struct Placed {
        int id;
        platform::ui::DialogControl* control;
        platform::ui::UiRect rect;  // as the form's template places it
    };
    std::vector<Placed> templatePlaces_;

    void Warn(const std::string& text);
    bool NeedSpTable();
    std::string EditText(int id) const;
    void SetEditText(int id, const std::string& text);
    int VsdSelection() const;
    std::string VsdText() const;
    void SelectVsdOfCurrentSlot();
    // The rest of a file read (open and undo): scales, VSD, table count, copies, tab.
    void ContinueAfterRead(int tables);
    void CopySlotZeroFrom(int first, bool headers);
    void UpdateSendButton();
    void RepaintCurve();
    bool RunSegmentEditor(double& start, double& end, double& lengthUs);
    void ShowLoadMessage(const WaveLoad& load);
    // What the upload worker works from, taken on the UI thread.
    struct UploadJob {
        WaveSlotSet slotCopy;
        int currentSlot;
        int tableCount;
        std::string path;
        std::string title;
        WaveEditorHost* host;
    };
    void UploadThread(UploadJob& job);

    platform::ui::UiPrompts* prompts_;
    WaveEditorHost* host_ = nullptr;
    platform::ui::WindowHandle parentDialog_ = 0;
    CBottomFormView* curve_ = nullptr;
    CBottomFormView::SegmentEditor editor_;
    std::recursive_mutex saveLock_;
    bool isWfm_ = false;
    std::vector<uint32_t> sp_;
    std::string path_;
    std::string title_;
    std::string digestText_;
    int undoPos_ = 0;
    int undoTop_ = 0;
    int tableCount_ = 1;
    std::atomic<double> uploadProgress_{0};
    std::unique_ptr<COperationProgress> progressWindow_;
    std::unique_ptr<platform::ui::ScopedMouseBlock> mouseBlock_;
    std::thread upload_;
    // Tasks posted by the upload worker run only while the view lives.
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};
