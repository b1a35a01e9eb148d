// The main window's side of the setup wizard's sources.
#include "common/LangText.h"
#include "mainwindow/CQuenlo.h"
#include "settings/SetupWizardHost.h"

SetupWizardHost::Sources SetupWizardHost::FromWindow(CQuenlo& window, platform::ui::UiLoop& loop,
                                                     platform::ui::WindowHandle mainDialog,
                                                     platform::ui::UiPrompts* prompts, bool* cleanSaveFlag) {
    CQuenlo* w = &window;
    Sources s;
    s.loop = &loop;
    s.prompts = prompts;
    s.mainDialog = mainDialog;
    s.language = g_englishMode.load() ? platform::ui::DialogLanguage::English : platform::ui::DialogLanguage::Chinese;
    s.boards = [w] { return w->Links().Boards(); };
    s.codec = w->Messages().GetCodec();
    s.messages = w->Messages().GetMap();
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
    s.eepromWritesDone = [w] { return w->WriteQueue().PendingWrites().empty(); };
    return s;
}
