// The main window's side of the calibration wizard's sources.
#include "calibration/CalibrationWizardHost.h"
#include "mainwindow/CQuenlo.h"
#include "platform/os/TextCodec.h"
#include "settings/MainWindowSources.h"

// Most sources are functions rather than values, so each wizard opening reads the store as it is
// then. They hold a plain pointer to the window, which must therefore outlive the host that keeps
// them.
CalibrationWizardHost::Sources CalibrationWizardHost::FromWindow(CQuenlo& window, platform::ui::UiLoop& loop,
                                                                 platform::ui::WindowHandle mainDialog) {
    CQuenlo* w = &window;
    Sources s;
    FillMainWindowSources(s, window, loop, mainDialog);
    s.vsdMap = [w] { return w->Store().GetVsdMap(); };
    s.modelHeadCount = [w] { return w->Store().GetModelHeadCount(); };
    s.bandHeight = [] { return CQuenlo::kPatternBandHeight; };
    s.groupCount = [w] { return w->Store().GetGroupCount(); };
    s.dataSocketMap = [w] {
        // The store's list has int32_t elements and the wizard takes int, so the elements are
        // copied one by one into a new vector.
        const std::vector<int32_t> map = w->Store().GetDataSocketMap();
        return std::vector<int>(map.begin(), map.end());
    };
    s.colorNames = [w] {
        std::vector<std::string> names;
        // The store gives UTF-16 names, the pages take UTF-8.
        for (const auto& name : w->Store().GetColorNames()) names.push_back(platform::Utf16ToUtf8(name));
        return names;
    };
    s.boards = [w] { return w->Links().Boards(); };
    // Read at every call, so a wizard already open sees a print job start or end.
    s.printing = [w] { return w->State().printJobRunning.load() != 0; };
    s.boardHeadCounts = [w] { return w->Store().GetHeadCounts(); };
    s.log = [w](const std::string& text) { w->WriteLogText(text); };
    return s;
}
