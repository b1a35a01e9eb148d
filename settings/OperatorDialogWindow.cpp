// The main window's side of the operator dialogs' sources.
#include "codec/Decode.h"
#include "common/LangText.h"
#include "mainwindow/CQuenlo.h"
#include "settings/OperatorDialogOpeners.h"
#include "shell/CMessageInfoBase.h"

OperatorDialogOpeners::Sources OperatorDialogOpeners::FromWindow(CQuenlo& window, platform::ui::UiLoop& loop,
                                                                 platform::ui::WindowHandle mainDialog)
{
    CQuenlo* w = &window;
    Sources s;
    s.loop = &loop;
    s.mainDialog = mainDialog;
    s.language = g_englishMode.load() ? platform::ui::DialogLanguage::English : platform::ui::DialogLanguage::Chinese;
    s.boards = [w] { return w->Links().Boards(); };
    s.codec = w->Messages().GetCodec();
    s.messages = w->Messages().GetMap();
    s.socketMap = [w] {
        const std::vector<int32_t> map = w->Store().GetDataSocketMap();
        return std::vector<int>(map.begin(), map.end());
    };
    s.applyVoltage = [w](double percent) { return w->ApplyVoltageToAllHeads(percent); };
    s.modelHeadCount = [w] { return w->Store().GetModelHeadCount(); };
    s.headsPerBoard = [w] { return w->Store().GetHeadCounts(); };
    s.refreshTemperatureLimits = [w] { w->Config().RefreshTemperatureLimits(); };
    s.hasUnsentSettings = [w] { return w->Messages().GetCodec()->Getparmnamesize(CMessageInfoBase::kEepromMessage) != 0; };
    s.sendSpray = [w](double seconds, double count, double hz) { return w->SendSpraySettings(seconds, count, hz); };
    return s;
}
