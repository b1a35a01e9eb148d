#pragma once
// The main dialog's one waveform editor (command 50003): the window is made on the first open
// and kept until the opener goes; every later open shows the same window again, with its slots,
// head tabs and zoom as they were left.
//
//   WaveEditorOpener editor(WaveEditorOpener::FromWindow(window, loop, dialog.GetSafeHwnd(), prompts));
//   commands.GetOpeners().waveEditor = [&editor] { editor.Open(); };
#include <functional>
#include <memory>

#include "platform/ui/Prompts.h"
#include "platform/ui/UiLoop.h"
#include "waveform/WaveEditorHost.h"

class CQuenlo;
class CWaveSetMain;

class WaveEditorOpener {
public:
    struct Sources {
        platform::ui::UiLoop* loop = nullptr;
        platform::ui::UiPrompts* prompts = nullptr;
        // The main dialog: the editor's requests go there (1226 after an upload).
        platform::ui::WindowHandle mainDialog = 0;
        // The editor's view of the main program, made once, on the first open.
        std::function<std::unique_ptr<WaveEditorHost>()> makeHost;
    };
    // The main window's boards, store, downloader and actions; the upload's end asks the main
    // dialog to check the boards' waveforms.
    static Sources FromWindow(CQuenlo& window, platform::ui::UiLoop& loop, platform::ui::WindowHandle mainDialog,
                              platform::ui::UiPrompts* prompts);

    explicit WaveEditorOpener(Sources sources);
    ~WaveEditorOpener();
    WaveEditorOpener(const WaveEditorOpener&) = delete;
    WaveEditorOpener& operator=(const WaveEditorOpener&) = delete;

    // UI thread. Makes the window on first use and shows it; false when it cannot be made (the
    // next open tries again).
    bool Open();
    // Null before the first open.
    CWaveSetMain* Window() const { return window_.get(); }

private:
    Sources sources_;
    std::unique_ptr<WaveEditorHost> host_;
    std::unique_ptr<CWaveSetMain> window_;  // declared after the host: it goes first
};
