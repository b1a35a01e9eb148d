// The main window's side of the waveform editor.
#include "mainwindow/CQuenlo.h"
#include "shell/MainDialogRequests.h"
#include "waveform/WaveEditorBoards.h"
#include "waveform/WaveEditorOpener.h"

// Packs what the opener needs from the main window and defers building the host until the first
// open. The deferred function keeps plain pointers to the window and the loop, so both must
// outlive its use and that of the host's hooks. Without a downloader it returns null, and the
// opener then passes a null host to the editor window. When an upload ends, the hook sends
// kWaveUpgradable to the main dialog, or does nothing if the handle is 0.
WaveEditorOpener::Sources WaveEditorOpener::FromWindow(CQuenlo& window, platform::ui::UiLoop& loop,
                                                       platform::ui::WindowHandle mainDialog,
                                                       platform::ui::UiPrompts* prompts) {
    CQuenlo* w = &window;
    platform::ui::UiLoop* ui = &loop;
    Sources s;
    s.loop = &loop;
    s.prompts = prompts;
    s.mainDialog = mainDialog;
    s.makeHost = [w, ui, mainDialog]() -> std::unique_ptr<WaveEditorHost> {
        if (w->Downloader() == nullptr) return nullptr;
        BoardWaveEditorHost::Hooks hooks;
        hooks.headCount = [w] { return w->GetTotalHeadCount(); };
        hooks.printingOrCleaning = [w] { return w->IsPrintingOrCleaning(); };
        hooks.setLoadedWaveFile = [w](const std::string& path) { w->SetLoadedWaveFile(path); };
        hooks.printNozzleCheck = [w] { w->PrintNozzleCheck(); };
        hooks.uploadEnded = [ui, mainDialog] {
            if (mainDialog != 0) ui->SendMessage(mainDialog, request::kWaveUpgradable);
        };
        // The board list as it is now, like the editor's copy of it.
        return std::make_unique<BoardWaveEditorHost>(w->Links().Boards(), &w->Store(), *w->Downloader(),
                                                     std::move(hooks));
    };
    return s;
}
