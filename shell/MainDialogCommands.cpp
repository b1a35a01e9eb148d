/*
 * Connects the main dialog's menu commands to the actions of the window. The constructor fills a
 * table from command id to handler; Map exposes that table to the dialog, and both menu clicks and
 * popup choices end in Dispatch. Cleaning procedures stay outside the table, as a range of ids
 * computed from their index. RegisterRequests is a separate step that lets window messages open
 * the popups and the status dialog. Dialog, prompts and openers are optional, and a command whose
 * opener is unset skips that part. Most work runs on the calling thread, but applying an import
 * has its own thread, which this class joins.
 */
#include "shell/MainDialogCommands.h"

#include <cstdio>

#include "boardlink/writeback/LanguageSwitch.h"
#include "codec/Decode.h"
#include "common/FlagGuard.h"
#include "common/LangText.h"
#include "platform/os/TextCodec.h"
#include "platform/os/ThreadLanguage.h"
#include "platform/ui/ControlSkinFlag.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Prompts.h"
#include "shell/CAboutDlgAll.h"
#include "shell/CAreaStatistics.h"
#include "shell/MainDialogRequests.h"

using namespace command;
using platform::Utf8ToUtf16;

// The returned string goes unchanged to the history opener, so its exact spelling is part of what
// that opener receives. Any other command gives an empty string.
std::string command::HistoryKind(int c)
{
    switch (c) {
    case kPrintHistory: return "PrintHistory";
    case kCleanHistory: return "CleanHistory";
    case kParameterHistory: return "ParmChangeHistory";
    case kErrorHistory: return "WarnHistory";
    case kVoltageHistory: return "VoltagChangeHistory";
    default: return "";
    }
}

// The handlers capture this object and the window by address, so the object must stay where it was
// built and the window must outlive it.
MainDialogCommands::MainDialogCommands(CQuenlo& window, DialogSide side) : window_(window), side_(std::move(side))
{
    RegisterHandlers();
}

// The import thread uses window_ and importProgress_, so it has to end before the members go.
// Destroying a std::thread that is still joinable would also terminate the process.
MainDialogCommands::~MainDialogCommands() { WaitImportDone(); }

// Blocks the caller until the running import has ended. It returns at once before the first import
// and after an earlier join, so it can be called repeatedly.
void MainDialogCommands::WaitImportDone()
{
    if (importThread_.joinable()) importThread_.join();
}

platform::ui::MessageMap MainDialogCommands::Map()
{
    platform::ui::MessageMap map;
    // Each entry keeps only the id and looks the handler up when the command arrives. Replacing a
    // handler later therefore takes effect, but an id first registered after this call has no
    // entry in the returned map.
    for (const auto& [id, handler] : handlers_) {
        (void)handler;
        map.push_back(platform::ui::ON_COMMAND(id, [this, id = id] { Dispatch(id); }));
    }
    map.push_back(platform::ui::ON_COMMAND_RANGE(menu::kCleanFirst, menu::kCleanLast,
                                                 [this](int id) { RunCleaning(id); }));
    return map;
}

// A second registration for the same command replaces the first.
void MainDialogCommands::Register(int command, Handler handler) { handlers_[command] = std::move(handler); }

bool MainDialogCommands::HasHandler(int command) const { return handlers_.count(command) != 0; }

// Returns whether the command was recognised, not whether it did anything: a cleaning id gives
// true even when RunCleaning finds no such procedure. An unknown id or an empty handler gives
// false.
bool MainDialogCommands::Dispatch(int command)
{
    if (command >= menu::kCleanFirst && command <= menu::kCleanLast) {
        RunCleaning(command);
        return true;
    }
    const auto found = handlers_.find(command);
    if (found == handlers_.end() || !found->second) return false;
    found->second();
    return true;
}

// A language id of 0 means that the thread's UI language decides. The mask keeps the primary
// language and drops the regional part: 0x0409 becomes 9, English, while 0x0804 becomes 4.
bool MainDialogCommands::English() const
{
    if (side_.languageId != 0) return side_.languageId == int(LanguageSwitch::kEnglish);
    return (platform::GetThreadUILanguage() & 0x3FF) == 9;
}

int MainDialogCommands::Box(const std::string& chinese, const std::string& english, const std::string& captionChinese,
                            const std::string& captionEnglish, uint32_t flags)
{
    // With no prompts to show the box, the caller gets the answer that stands for dismissing it,
    // so code that checks the result still works.
    if (side_.prompts == nullptr) return platform::ui::DismissAnswer(flags);
    const bool en = English();
    return side_.prompts->MessageBox(Utf8ToUtf16(en ? english : chinese), Utf8ToUtf16(en ? captionEnglish : captionChinese),
                                     flags | platform::ui::MB_TOPMOST,
                                     side_.dialog != nullptr ? side_.dialog->GetSafeHwnd() : 0);
}

void MainDialogCommands::RegisterHandlers()
{
    // Capturing this reference by reference binds to the window itself, not to the local name, so
    // the handlers stay valid after this function returns. The page and toDialog helpers are real
    // locals and must be captured by copy.
    CQuenlo& w = window_;
    const auto page = [this](int n) {
        if (side_.showConfigWnd) side_.showConfigWnd(n);
    };
    const auto toDialog = [this](uint32_t message) {
        if (side_.dialog != nullptr) side_.dialog->SendMessage(message, 0, 0);
    };

    // Jobs.
    Register(kAdd, [&w] { w.AddPrintJobs(); });
    Register(kRemove, [&w] { w.RemoveSelectedJobs(); });
    Register(kJobPrint, [&w] { w.Window().NotifyControl(u"Toolbar_StartPrint", "click"); });
    Register(kJobCancel, [&w] { w.CancelSelectedJobs(); });
    Register(kJobRemove, [&w] { w.Window().NotifyControl(u"Toolbar_RemoveJob", "click"); });
    Register(kJobRemoveAll, [&w] { w.RemoveAllJobs(); });
    // The list item is refreshed after the opener returns, so that it can show what was edited;
    // the refresh runs even without an opener.
    Register(kJobAttribute, [this, &w] {
        if (openers_.jobSettings) openers_.jobSettings();
        w.RefreshSelectedJobItem();
    });
    Register(kJobOpenFolder, [this, &w] {
        // Without a file manager ("xdg-open") the command would do nothing without a word.
        if (!w.OpenJobFolder())
            Box("无法打开文件夹(xdg-open)", "Cannot open the folder (xdg-open)", "打开文件夹", "Open fold", platform::ui::MB_OK);
    });

    // Setup wizard pages.
    Register(kMovementTest, [page] { page(5); });
    // The page is opened before the drive request is sent, so the request arrives with the page
    // already asked for.
    Register(kPeripheralTest, [page, toDialog] {
        page(7);
        toDialog(request::kPeripheralDrive);
    });
    Register(kPaperWidthTest, [this, page] {
        page(6);
        PaperWidthTest();
    });
    // The wet type is remembered before page 9 opens, while it is still the value from before any
    // change made there. It is skipped until RegisterRequests has supplied the request object.
    Register(kMoisturizing, [this, &w, page] {
        if (requests_ != nullptr) requests_->RememberAutoWetType(w.Store().GetAutoWetType());
        page(9);
    });
    Register(kConfig, [toDialog] { toDialog(request::kConfigWindow); });

    // Tools and options.
    Register(kBoardUpgrade, [this, &w] {
        if (openers_.boardUpgrade) w.BoardUpgradeWindowThread(openers_.boardUpgrade);
    });
    Register(kReflashNic, [this] { ReflashNic(); });
    Register(kExport, [&w] {
        if (!w.IsLinkLost()) w.ExportParameters(u"bin files(*.bin)");
    });
    Register(kImport, [this] { ImportParameters(); });
    Register(kLanguage, [this] { SwitchLanguage(); });

    // Help.
    Register(kAbout, [this, &w] {
        w.Language().initThreadLanguage();
        ShowBoardInfo(CAboutDlgAll::kAboutMode);
    });
    Register(kAreaStatistics, [this] { ShowAreaStatistics(); });
    // The id is captured by value, so each history command keeps its own kind after the loop ends.
    for (int c : {kPrintHistory, kCleanHistory, kParameterHistory, kErrorHistory, kVoltageHistory})
        Register(c, [this, c] {
            if (openers_.history) openers_.history(HistoryKind(c));
        });

    // The waveform editor: print jobs are refused while the command runs.
    Register(kWaveEdit, [this, &w] {
        // The guard is a named local, so the flag stays set until the handler returns, on every
        // way out. It covers the editor only for as long as the opener call lasts.
        FlagGuard editing(&w.JobWindow().waveformEditActive, true, false);
        w.StopAutoWetSpray();
        if (openers_.waveEditor) openers_.waveEditor();
    });
}

void MainDialogCommands::RegisterRequests(MainDialogRequests& requests)
{
    // Only the address is kept, so the request object must outlive the commands that use it.
    requests_ = &requests;
    requests.Register(request::kJobMenu, [this](uintptr_t x, intptr_t y) { return OnJobMenu(int(x), int(y)); });
    requests.Register(request::kCleanMenu, [this](uintptr_t x, intptr_t y) { return OnCleanMenu(int(x), int(y)); });
    requests.Register(request::kStatusDialog,
                      [this](uintptr_t, intptr_t) { return ShowBoardInfo(CAboutDlgAll::kSocketMode); });
}

intptr_t MainDialogCommands::OnJobMenu(int x, int y)
{
    // An index of -1 means that no job is selected, and no menu is shown.
    if (window_.UiCommands().GetSelectedTaskIndex() == -1) return 0;
    const MenuItems menu = LoadMenuResource(menu::kJobMenu, English());
    if (menu.empty() || !side_.trackPopup) return 0;
    // A choice of 0 means that the popup was closed without picking an item; anything else takes
    // the same path as the menu bar.
    if (const int chosen = side_.trackPopup(menu.front().items, x, y); chosen != 0) Dispatch(chosen);
    return 0;
}

// Builds one item for each procedure that has content. The id comes from the table index, not the
// menu position: with entries 0 and 2 filled, the items get kCleanFirst and kCleanFirst + 2, and
// RunCleaning can recover the index by subtraction. The loop limit keeps the ids inside the range
// that Map and Dispatch treat as cleaning.
MenuItems MainDialogCommands::CleanProcedureMenu()
{
    MenuItems items;
    const CleanProcedureTable& table = window_.GetCleanProcedureTable();
    for (size_t i = 0; i < table.size() && int(i) <= menu::kCleanLast - menu::kCleanFirst; ++i) {
        if (table[i].empty()) continue;
        const std::string text = PickLangString(window_.GetCleanProcedureName(0, int(i)),
                                                window_.GetCleanProcedureName(1, int(i)));
        items.push_back(MenuItem{menu::kCleanFirst + int(i), text, {}});
    }
    return items;
}

intptr_t MainDialogCommands::OnCleanMenu(int x, int y)
{
    if (!side_.trackPopup) return 0;
    if (const int chosen = side_.trackPopup(CleanProcedureMenu(), x, y); chosen != 0) Dispatch(chosen);
    return 0;
}

void MainDialogCommands::RunCleaning(int id)
{
    // The id is turned into a number counted from 1 and compared with the count: kCleanFirst + 2
    // is the third procedure, needs a count of at least 3 and starts index 2. A larger id does
    // nothing.
    if (window_.Cleaning().GetCleanProcedureCount() >= id - (menu::kCleanFirst - 1))
        window_.StartCleaningThread(id - menu::kCleanFirst);
}

void MainDialogCommands::PaperWidthTest()
{
    platform::ui::UiWindowModel& kit = window_.Window();
    platform::ui::UiControl* position = kit.FindControl(u"AutoMediaPosition");
    if (position == nullptr) return;
    const bool on = window_.Store().GetYTestPaper() != 0;
    // Both controls change under one hold of the model lock, so another holder of that lock cannot
    // see one changed without the other.
    std::lock_guard<platform::ui::ModelLock> hold(kit.Lock());
    position->SetVisible(on);
    if (platform::ui::UiControl* button = kit.FindControl(u"Toolbar_AutoMediaPosition")) button->SetEnabled(on);
}

void MainDialogCommands::SwitchLanguage()
{
    // The direction follows the thread's UI language alone; unlike English(), it does not look at
    // side_.languageId.
    const bool english = (platform::GetThreadUILanguage() & 0x3FF) == 9;
    const uint32_t next = english ? LanguageSwitch::kChinese : LanguageSwitch::kEnglish;
    _Message* settings = window_.Shortcuts().eepromSettings;
    Decode* codec = window_.Messages().GetCodec();
    if (settings != nullptr && codec != nullptr) {
        // The value belongs to the language being switched to: leaving English writes 10 for
        // Chinese, and leaving Chinese writes 0 for English. Without settings or a codec this is
        // skipped, and the language file is still written.
        codec->setValue(settings, "language", english ? 10 : 0);
        window_.WriteBack().QueueMessageWrite(settings);
    }
    if (!LanguageSwitch::WriteLanguageFile(next))
        window_.WriteLogText("Language.ini cannot be written");
    // The answer is not used: by now the board write is queued if it could be and the file write
    // has been tried, so Cancel undoes nothing.
    Box("请重启软件", "Please restart software", "警告", "Warning", platform::ui::MB_OKCANCEL);
}

void MainDialogCommands::ImportParameters()
{
    // A result of -1 ends the command before any progress window or thread exists. The link is
    // checked after the file step, so a link lost by then also stops here.
    if (window_.ImportParameterFile() == -1) return;
    if (window_.IsLinkLost()) return;
    // One import at a time: a second one waits for the first to have written its image.
    WaitImportDone();
    // Reset before the window opens, because the window follows this value and would otherwise
    // start from where the last import ended. It is handed over by address, so this object must
    // outlive the window's use of it.
    importProgress_.store(0.0);
    if (side_.openImportProgress)
        side_.openImportProgress(Utf8ToUtf16(PickLangString("参数导入板卡", "Parameters import board")),
                                 Utf8ToUtf16(PickLangString("参数导入板卡完毕!", "Parameters successfully import board")),
                                 &importProgress_);
    // The previous thread must already be joined, since assigning to a std::thread that is still
    // joinable terminates the process.
    importThread_ = std::thread([this] { window_.ApplyImportedParameters(importProgress_); });
}

intptr_t MainDialogCommands::ShowBoardInfo(int mode)
{
    MessageSet& messages = window_.Messages();
    CAboutDlgAll dialog(window_, messages.GetCodec(), messages.GetMap(), side_.dialog);
    // A language id of 0 leaves the dialog's own default language in place.
    if (side_.languageId != 0)
        dialog.SetLanguage(platform::ui::DialogLanguageFromId(uint16_t(side_.languageId)));
    dialog.SetMode(mode);
    if (mode == CAboutDlgAll::kSocketMode) {
        // The guard shares a block with DoModal, so skinning stays suppressed for the whole time
        // the dialog is open and returns when it closes.
        FlagGuard plain(&g_skinSuppressed, true, false);
        dialog.DoModal();
    } else {
        dialog.DoModal();
    }
    return 0;
}

void MainDialogCommands::ShowAreaStatistics()
{
    CAreaStatistics dialog(window_.GetUiLoop(), side_.dialog);
    if (side_.languageId != 0)
        dialog.SetLanguage(platform::ui::DialogLanguageFromId(uint16_t(side_.languageId)));
    // The totals are taken once, before the modal call blocks, each passed through
    // NonNegativeTotal first.
    dialog.SetTotals(NonNegativeTotal(window_.GetPrintAreaTotal()), NonNegativeTotal(window_.GetPrintLengthTotal()),
                     NonNegativeTotal(window_.GetPrintTimeTotal()));
    dialog.DoModal();
}

// No packet-capture driver to reinstall here: the adapters found now are shown, nothing changes.
void MainDialogCommands::ReflashNic()
{
    // The adapters the boards are searched on ("board_adapter.txt" when it names any).
    const std::vector<AdapterInfo> adapters =
        side_.listAdapters ? side_.listAdapters() : ListSearchedAdapters(window_.Links().GetBoardAdapters());
    if (adapters.empty()) {
        Box("未找到网卡", "No network adapter found", "刷新网卡", "Reflash NIC", platform::ui::MB_OK);
        return;
    }
    std::string list;
    for (const AdapterInfo& a : adapters) {
        char speed[32];
        // The speed is divided by a million: 1e9 shows as "1000 Mbit/s". A speed of zero or below
        // is listed as "-" instead of this text.
        std::snprintf(speed, sizeof speed, "%.0f Mbit/s", a.linkSpeed / 1e6);
        list += a.name + "  " + (a.linkSpeed > 0 ? std::string(speed) : "-") + "\n";
    }
    Box("网卡:\n" + list, "Network adapters:\n" + list, "刷新网卡", "Reflash NIC", platform::ui::MB_OK);
}
