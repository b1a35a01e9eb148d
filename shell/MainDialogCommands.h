#pragma once
// The main dialog's command map: the commands of its menu bar (130), the job context menu (181),
// the cleaning procedure menu and the kit window's menus and toolbar, which send the same numbers.
// The windows of folders above this one (job settings, history, waveform editor, board upgrade)
// are opened through openers those folders register; an unset opener does nothing.
//
//   MainDialogCommands commands(window, side);
//   commands.RegisterRequests(requests);   // 1163, 1164 and 1229
//   dialog.AddRequestTable(commands.Map());
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <thread>

#include "mainwindow/CQuenlo.h"
#include "platform/net/AdapterList.h"
#include "platform/ui/MessageMap.h"
#include "shell/MenuResources.h"

class MainDialogRequests;
namespace platform::ui {
class Dialog;
class UiPrompts;
}  // namespace platform::ui

namespace command {
constexpr int kAdd = 32782;
constexpr int kRemove = 32783;
constexpr int kPrint = 32784;
constexpr int kCancel = 32785;
constexpr int kMovementTest = 32792;
constexpr int kPeripheralTest = 32794;
constexpr int kPaperWidthTest = 32836;
constexpr int kBoardUpgrade = 32796;
constexpr int kMoisturizing = 32840;
constexpr int kReflashNic = 11029;
constexpr int kExport = 32833;
constexpr int kImport = 32805;
constexpr int kLanguage = 32837;
constexpr int kAbout = 32808;
constexpr int kAreaStatistics = 32801;
constexpr int kPrintHistory = 32802;
constexpr int kCleanHistory = 32848;
constexpr int kParameterHistory = 32850;
constexpr int kErrorHistory = 32852;
constexpr int kVoltageHistory = 32854;
constexpr int kConfig = 32845;
constexpr int kWaveEdit = 50003;
constexpr int kJobPrint = 32819;
constexpr int kJobCancel = 32820;
constexpr int kJobRemove = 32821;
constexpr int kJobRemoveAll = 32822;
constexpr int kJobAttribute = 32823;
constexpr int kJobOpenFolder = 32880;
// The history kind a history command opens; empty for other numbers.
std::string HistoryKind(int command);
}  // namespace command

class MainDialogCommands {
public:
    using Handler = std::function<void()>;
    // A popup tracked at a point of the dialog's client area: the chosen command, 0 for none.
    using PopupTracker = std::function<int(const MenuItems& popup, int x, int y)>;

    struct DialogSide {
        platform::ui::Dialog* dialog = nullptr;       // parent of the modal dialogs, target of 1126/1130
        platform::ui::UiPrompts* prompts = nullptr;   // "Please restart software", the adapter list
        std::function<void(int page)> showConfigWnd;  // the setup wizard on a page
        // The import's progress window in the save-progress slot, following `progress`.
        std::function<void(const std::u16string& caption, const std::u16string& message,
                           const std::atomic<double>* progress)> openImportProgress;
        PopupTracker trackPopup;
        // The adapters "Reflash NIC" shows; unset: those the boards are searched on now.
        std::function<std::vector<AdapterInfo>()> listAdapters;
        // The dialog's language (1033 English); the language command reads the thread's when 0.
        int languageId = 0;
    };

    struct Openers {
        std::function<void()> jobSettings;                     // ShowJobSettingsDialog
        std::function<void(const std::string& kind)> history;  // CPrintHistoryDlg of a kind
        std::function<void()> waveEditor;                      // shows the one CWaveSetMain
        CQuenlo::BoardUpgradeOpener boardUpgrade;
    };

    MainDialogCommands(CQuenlo& window, DialogSide side);
    // Waits for an import still writing to the boards.
    ~MainDialogCommands();
    MainDialogCommands(const MainDialogCommands&) = delete;
    MainDialogCommands& operator=(const MainDialogCommands&) = delete;

    Openers& GetOpeners() { return openers_; }
    // ON_COMMAND entries for every number with a handler, and the cleaning procedure range.
    platform::ui::MessageMap Map();
    // Enters or replaces the handler of one command (before Map is taken, or on the UI thread).
    void Register(int command, Handler handler);
    bool HasHandler(int command) const;
    // Runs the command's handler on the calling (UI) thread; false when it has none.
    bool Dispatch(int command);
    // Requests 1163 (job context menu), 1164 (cleaning procedure menu) and 1229 (socket status).
    void RegisterRequests(MainDialogRequests& requests);
    intptr_t OnJobMenu(int x, int y);
    intptr_t OnCleanMenu(int x, int y);
    // The cleaning procedure menu: one item per procedure with steps.
    MenuItems CleanProcedureMenu();
    // The About dialog (mode 0) or the socket panels (mode 1), modal.
    intptr_t ShowBoardInfo(int mode);
    // The parameter import's progress (1.0 idle).
    const std::atomic<double>& ImportProgress() const { return importProgress_; }
    void WaitImportDone();

private:
    void RegisterHandlers();
    void RunCleaning(int id);
    void SwitchLanguage();
    void ImportParameters();
    void ShowAreaStatistics();
    void ReflashNic();
    void PaperWidthTest();
    bool English() const;
    int Box(const std::string& chinese, const std::string& english, const std::string& captionChinese,
            const std::string& captionEnglish, uint32_t flags);

    CQuenlo& window_;
    DialogSide side_;
    Openers openers_;
    std::map<int, Handler> handlers_;
    std::atomic<double> importProgress_{1.0};
    std::thread importThread_;
    MainDialogRequests* requests_ = nullptr;
};
