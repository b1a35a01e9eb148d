/*
 * Joins the main dialog's menu commands to the windows they open. The constructor gives
 * MainDialogCommands its hooks into the dialog, registers its requests, fills in the history and
 * upgrade openers and last adds its command map to the dialog. The hooks keep references, so
 * window, loop and dialog must outlive their use.
 */
#include "app/ProgramCommands.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>

#include "historyview/CPrintHistoryDlg.h"
#include "mainwindow/CQuenlo.h"
#include "shell/CAboutDlgAll.h"
#include "shell/CQuenloMFCDlg.h"
#include "shell/MainDialogCommands.h"
#include "updater/BoardUpgradeOpener.h"

namespace {

void AddItems(QMenu& menu, const MenuItems& items)
{
    for (const MenuItem& item : items) {
        if (item.IsSeparator()) {
            menu.addSeparator();
        } else if (item.IsPopup()) {
            AddItems(*menu.addMenu(QString::fromStdString(item.text)), item.items);
        } else {
            // The number travels with the action, so TrackPopup can return it whichever submenu it
            // sat in.
            menu.addAction(QString::fromStdString(item.text))->setData(item.id);
        }
    }
}

// The popup at the mouse, where the right click that asked for it happened.
int TrackPopup(const MenuItems& items, int, int)
{
    if (items.empty()) return 0;
    QMenu menu;
    AddItems(menu, items);
    // exec blocks until the menu closes and gives null when nothing was chosen, which becomes 0,
    // as for an empty list. The action belongs to the menu, so its number is read before the menu
    // goes.
    const QAction* chosen = menu.exec(QCursor::pos());
    return chosen != nullptr ? chosen->data().toInt() : 0;
}

}  // namespace

ProgramCommands::ProgramCommands(CQuenlo& window, platform::ui::UiLoop& loop, CQuenloMFCDlg& dialog,
                                 MainDialogRequests& requests, platform::ui::UiPrompts* prompts)
{
    SetScreenSizeSource([] {
        const QScreen* screen = QGuiApplication::primaryScreen();
        return screen != nullptr ? ScreenSize{screen->geometry().width(), screen->geometry().height()} : ScreenSize{};
    });
    MainDialogCommands::DialogSide side;
    side.dialog = &dialog;
    side.prompts = prompts;
    side.languageId = dialog.GetLanguageId();
    side.showConfigWnd = [&dialog](int page) { dialog.ShowConfigWnd(page); };
    side.openImportProgress = [&dialog](const std::u16string& caption, const std::u16string& message,
                                        const std::atomic<double>* progress) {
        dialog.OpenSaveSlotProgress(caption, message, progress);
    };
    side.trackPopup = TrackPopup;
    commands_ = std::make_unique<MainDialogCommands>(window, std::move(side));
    commands_->RegisterRequests(requests);
    MainDialogCommands::Openers& openers = commands_->GetOpeners();
    openers.history = [&window, &loop, &dialog, prompts](const std::string& kind) {
        // Made anew for each opening and gone once DoModal has returned.
        CPrintHistoryDlg history(loop, window.GetBigDropsPerLitre(), window.GetMiddleDropsPerLitre(),
                                 window.GetSmallDropsPerLitre(), &window.GetPrintHistory(), kind, &dialog, prompts);
        history.DoModal();
    };
    openers.boardUpgrade = MakeBoardUpgradeOpener(window, loop, prompts);
    dialog.AddRequestTable(commands_->Map());
}

ProgramCommands::~ProgramCommands()
{
    // The source is set for the whole program, not for this object, so it is taken out again here.
    SetScreenSizeSource({});
}
