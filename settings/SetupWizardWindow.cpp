// The main window's side of the setup wizard's sources.
#include "mainwindow/CQuenlo.h"
#include "settings/MainWindowSources.h"
#include "settings/SetupWizardHost.h"

// Fills the wizard's sources from the main window. Counts, names and boards are callables that
// read the window at each call, so a wizard opened later gets the current values. The clean table
// and the two flags are handed over as pointers into the window, and the callables capture its
// address, so the window must outlive the sources and the host that holds them.
SetupWizardHost::Sources SetupWizardHost::FromWindow(CQuenlo& window, platform::ui::UiLoop& loop,
                                                     platform::ui::WindowHandle mainDialog,
                                                     platform::ui::UiPrompts* prompts, bool* cleanSaveFlag) {
    CQuenlo* w = &window;
    Sources s;
    FillMainWindowSources(s, window, loop, mainDialog);
    s.prompts = prompts;
    s.boards = [w] { return w->Links().Boards(); };
    // The ink order page's channel boxes list these names (Y, M, C, K when the store has none).
    s.colourNames = [w] { return w->Store().GetColorNames(); };
    s.modelHeadCount = [w] { return w->Store().GetModelHeadCount(); };
    s.totalHeadCount = [w] { return w->GetTotalHeadCount(); };
    s.headGroupCount = [w] { return w->Store().GetGroupCount(); };
    s.vsdNames = [w] { return w->Store().GetAuxText(); };
    s.cleanSaveFlag = cleanSaveFlag;
    s.cleanTable = &w->GetCleanProcedureTable();
    s.autoInkStack = &w->State().autoInkStack;
    s.motionTest = &w->State().motionTest;
    s.printing = [w] { return w->State().printJobRunning.load() != 0; };
    s.log = [w](const std::string& text) { w->WriteLogText(text); };
    s.lowAddressWrites = [w](bool on) { w->EepromAccess().SetLowAddressWrites(on); };
    // SetupWizardHost calls this and the permission setter above from its watcher thread as well,
    // not just from the UI thread.
    s.eepromWritesDone = [w] { return w->WriteQueue().PendingWrites().empty(); };
    return s;
}
