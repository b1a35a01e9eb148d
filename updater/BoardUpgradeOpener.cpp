/*
 * Turns what the main window hands over into a running upgrade dialog. The returned opener copies
 * the hand-over into bindings, lets adjust change them, then builds, runs and destroys the dialog
 * inside a single loop.Send call. The window overload only adds the close steps and delegates to
 * the first.
 */
#include "updater/BoardUpgradeOpener.h"

#include "updater/UpgradeCloseSteps.h"

CQuenlo::BoardUpgradeOpener MakeBoardUpgradeOpener(platform::ui::UiLoop& loop, platform::ui::UiPrompts* prompts,
                                                   SoftwareUpgradeHost software,
                                                   std::function<void(BoardUpgradeBindings&)> adjust,
                                                   std::function<void(CBoardUpgradeDlg*)> made)
{
    return [&loop, prompts, software, adjust, made](const CQuenlo::BoardUpgradeHandOver& handOver) {
        BoardUpgradeBindings bindings;
        // Only the address is kept, so the hand-over's list must outlive the dialog.
        bindings.boards = &handOver.boards;
        bindings.isPrinting = handOver.isPrinting;
        bindings.clearWavesVerified = handOver.clearWavesVerified;
        bindings.recheckWaveforms = handOver.recheckWaveforms;
        bindings.prompts = prompts;
        bindings.logLock = handOver.logLock;
        bindings.headBoardVersion = handOver.headBoardVersion;
        bindings.userId = handOver.userId;
        bindings.software = software;
        // Must follow the line above, which overwrites the whole software member, its logLock
        // included.
        bindings.software.logLock = handOver.logLock;
        if (adjust) adjust(bindings);
        // The lambda captures locals by reference, so Send must not return before it has run.
        loop.Send([&] {
            CBoardUpgradeDlg dialog(loop, bindings);
            if (made) made(&dialog);
            dialog.DoModal();
            // Null arrives while the dialog still exists, so a holder can drop its pointer in
            // time.
            if (made) made(nullptr);
        });
    };
}

CQuenlo::BoardUpgradeOpener MakeBoardUpgradeOpener(CQuenlo& window, platform::ui::UiLoop& loop,
                                                   platform::ui::UiPrompts* prompts)
{
    SoftwareUpgradeHost software;
    software.closeSteps = [&window] { RunUpgradeCloseSteps(window); };
    return MakeBoardUpgradeOpener(loop, prompts, std::move(software));
}
