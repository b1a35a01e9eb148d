// The window's messages and the end of the program. Closing never ends another process: both
// ways out hand over to the close procedure, which the main dialog sets to its shut-down (the
// carriage parked, pending settings written); until then only this process ends.
#include "common/ResString.h"
#include "mainwindow/CQuenlo.h"
#include "platform/os/ProcessExit.h"
#include "platform/os/TextCodec.h"
#include "platform/ui/UiControl.h"
#include "platform/ui/UiLoop.h"
#include "platform/ui/UiWindowModel.h"

intptr_t CQuenlo::HandleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    bool handled = false;
    intptr_t result = 0;
    if (message == kWmClose)
        result = OnClose(message, wParam, lParam, handled);
    else if (message == kWmDestroy)
        result = OnDestroy(message, wParam, lParam, handled);
    if (handled) return result;
    return HandleCustomMessage(message, wParam, lParam, handled);
}

intptr_t CQuenlo::OnClose(uint32_t, uintptr_t, intptr_t, bool& handled)
{
    handled = true;
    RunCloseProcedure(0);
    return 0;
}

intptr_t CQuenlo::OnDestroy(uint32_t, uintptr_t, intptr_t, bool& handled)
{
    handled = true;
    const uint32_t style = platform::ui::MB_YESNO | platform::ui::MB_TOPMOST;
    const int answer = setup_.prompts->MessageBox(platform::Utf8ToUtf16(kExitQuestion),
                                                  LoadResString(kCaptionStringId), style, handle_);
    if (answer != platform::ui::IDYES) return 0;
    WriteLog(kExitLogCode, kExitLogText);
    RunCloseProcedure(0);
    return 0;
}

intptr_t CQuenlo::HandleCustomMessage(uint32_t message, uintptr_t, intptr_t lParam, bool&)
{
    // A menu item (WM_USER+3, lParam: the item's notification) goes to the menu command handler;
    // the message then goes on to the kit as well, so the handled flag stays clear.
    if (message == platform::ui::WM_USER + 3 && lParam != 0) {
        const auto* item = reinterpret_cast<const platform::ui::UiNotify*>(lParam);
        if (item->sender != nullptr) OnMenuItem(platform::Utf16ToUtf8(item->sender->GetName()), true);
    }
    return 0;
}

void CQuenlo::SetCloseProcedure(CloseProcedure procedure)
{
    std::lock_guard<std::mutex> hold(closeLock_);
    closeProcedure_ = std::move(procedure);
}

void CQuenlo::RunCloseProcedure(int exitCode)
{
    CloseProcedure procedure;
    {
        std::lock_guard<std::mutex> hold(closeLock_);
        procedure = closeProcedure_;
    }
    if (procedure)
        procedure(exitCode);
    else
        platform::ExitProcess(exitCode);
}
