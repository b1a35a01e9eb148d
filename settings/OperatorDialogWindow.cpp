// The main window's side of the operator dialogs' sources.
#include "boardlink/link/Cwinpcap.h"
#include "codec/Decode.h"
#include "mainwindow/CQuenlo.h"
#include "settings/MainWindowSources.h"
#include "settings/OperatorDialogOpeners.h"
#include "shell/CMessageInfoBase.h"

namespace {
constexpr const char* kSprayReport = "闪喷参数";
}

// The lambdas hold a plain pointer to the window, so the window must outlive the returned sources
// and whatever object keeps them.
OperatorDialogOpeners::Sources OperatorDialogOpeners::FromWindow(CQuenlo& window, platform::ui::UiLoop& loop,
                                                                 platform::ui::WindowHandle mainDialog)
{
    CQuenlo* w = &window;
    Sources s;
    FillMainWindowSources(s, window, loop, mainDialog);
    s.boards = [w] { return w->Links().Boards(); };
    s.socketMap = [w] {
        // Kept in a local so that both iterators below come from one container.
        const std::vector<int32_t> map = w->Store().GetDataSocketMap();
        return std::vector<int>(map.begin(), map.end());
    };
    s.applyVoltage = [w](double percent) { return w->ApplyVoltageToAllHeads(percent); };
    s.modelHeadCount = [w] { return w->Store().GetModelHeadCount(); };
    s.headsPerBoard = [w] { return w->Store().GetHeadCounts(); };
    s.refreshTemperatureLimits = [w] { w->Config().RefreshTemperatureLimits(); };
    // A non-zero result for the EEPROM message counts as unsent changes, which makes the spray
    // dialog's numbers go out even after a cancel.
    s.hasUnsentSettings = [w] { return w->Messages().GetCodec()->Getparmnamesize(CMessageInfoBase::kEepromMessage) != 0; };
    s.sendSpray = [w](double seconds, double count, double hz) { return w->SendSpraySettings(seconds, count, hz); };
    // Board 0 takes the spray settings and reports them back on its own link's message.
    s.refreshSprayReport = [w] {
        Cwinpcap* board = w->Links().Board(0);
        const auto shared = w->Messages().GetMap()->find(kSprayReport);
        // Without board 0, or with the shared entry absent or null, the shared message keeps its
        // earlier values and the dialog starts from those.
        if (board == nullptr || shared == w->Messages().GetMap()->end() || shared->second == nullptr)
            return;
        // Copies the three values from the link's own message into the shared one, field by field;
        // other fields of the shared message stay untouched.
        for (const char* field : {"printtime", "printcount", "printperiod"})
            w->Messages().GetCodec()->setValue(shared->second, field, board->GetParamValue(kSprayReport, field));
    };
    return s;
}
