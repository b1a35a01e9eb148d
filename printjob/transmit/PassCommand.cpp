/*
 * Sends one board the command that starts, resumes, pauses or stops firing, as chosen by
 * fireColumns. Conditions come first: spray idle, no board fault or lost link, paper moving, and
 * the ink stack at its origin or the user willing to go on. Only then is the board's message
 * filled, encoded and sent under its lock. Early returns give a code other than kPassCommandSent,
 * so a caller can tell that the board did not get its command.
 */
#include "printjob/transmit/PassCommand.h"

#include <chrono>
#include <thread>

#include "boardlink/link/Cwinpcap.h"
#include "boardlink/writeback/SettingsWriteBack.h"
#include "codec/Decode.h"
#include "common/ScopedLock.h"

namespace {

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void StopSprayAndWait(PassCommandServices& window) {
    window.StopAutoWetSpray();
    while (!window.IsFlashSprayIdle()) SleepMs(1);
}

// False when the ink stack is not at its origin and the user does not go on.
bool InkStackReady(PassCommandServices& window, int continueCode) {
    window.MoveInkStackToOrigin();
    if (window.IsInkStackAtOrigin()) return true;
    if (!window.AskContinueAfterInkStackFailure()) return false;
    window.WriteLog(continueCode, "Select Continue!");
    return true;
}

// Shows the value as the unsigned number that goes into the message: -1 reads 4294967295.
std::string Unsigned(int32_t value) { return std::to_string(uint32_t(value)); }

}  // namespace

int32_t SendPassCommand(PassCommandServices& window, int32_t xdirection, int32_t fireframecount, int32_t xfrequency,
                        int32_t startpose, int32_t fireColumns, int32_t firefrequency, int32_t ystep,
                        int32_t /*ydirection*/, Cwinpcap* board, int32_t passIndex) {
    window.WriteLog(1722, "xdirection:" + Unsigned(xdirection));
    window.WriteLog(1723, "pass_index:" + std::to_string(passIndex));
    StopSprayAndWait(window);
    window.WriteLog(1730, "fireframecount:" + Unsigned(fireframecount));
    // Nothing sent is not "sent": the callers must not go on as if the board had its command.
    if (window.HasBoardFault() || window.IsLinkLost()) return kPassCommandNotSent;
    // Must come before the stall test, so that the first pass is judged by a restarted watch.
    if (passIndex == 0) window.RestartPaperStallWatch();
    if (window.IsPaperStalled()) {
        if (fireColumns == kFireStop) return kPassCommandPaperStalled;
        const std::string dollars(34, '$');
        window.WriteLog(1750, dollars + "纸张停止运动，打印取消" + dollars);
        // Cancel and alarm are raised once: outside a print, or with a cancel already requested,
        // only the code is returned.
        if (!window.IsPrinting() || window.IsCancelRequested()) return kPassCommandPaperStalled;
        window.RequestCancel();
        window.StartPaperMovementAlarm();
        return kPassCommandPaperStalled;
    }
    if (!InkStackReady(window, 1772)) return kPassCommandNotSent;
    // Resume, pause and stop travel as special fireColumns values; the adjustments below are for
    // real passes only.
    const bool printing = fireColumns != kFireResume && fireColumns != kFirePause && fireColumns != kFireStop;
    if (printing) {
        window.NoteLastPassCommandTime();
        const uint32_t direction = window.GetDirectionWord();
        if (window.GetModelHeadCount() == 12 && !window.IsPatternPrint() && direction <= 1)
            window.SetPeripheralDriveValue(0x100, 1);
        if (window.GetXResolution() == 720 && window.GetXPrintResolution() == 300) xfrequency = 0;
        window.WriteLog(1802, "xfrequency:" + Unsigned(xfrequency));
        // In a pattern print other than a step pattern, boards with a number other than 1 get no
        // feed.
        if (!window.IsStepPatternActive() && window.IsPatternPrint() && board != nullptr &&
            board->GetBoardNumber() != 1)
            ystep = 0;
    }
    window.WriteLog(1806, "ystep:" + Unsigned(ystep));
    if (fireColumns == kFireResume) window.ReleaseProcedureBusy();
    if (!InkStackReady(window, 1818) || !InkStackReady(window, 1830)) return kPassCommandNotSent;

    Decode* codec = board != nullptr ? board->GetCodec() : nullptr;
    _Message* msg = board != nullptr ? board->GetMessage("开始打印") : nullptr;
    if (codec == nullptr || msg == nullptr) {
        window.ShowPassCommandFailure();
        return kPassCommandFailed;
    }
    // Held through the send, since the values, the encoding and the direct change to rawbuf must
    // reach the board as one command.
    ScopedLock hold(&msg->lock);
    window.WriteLog(1835, "等待闪喷结束!");
    window.NoteLastPassCommandTime();
    codec->InitMessage(msg);
    codec->setValue(msg, "type", 1);
    codec->setValue(msg, "command", 10);
    codec->setValue(msg, "xdirection", uint32_t(xdirection));
    codec->setValue(msg, "fireframecount", uint32_t(fireframecount));
    codec->setValue(msg, "xfrequency", uint32_t(xfrequency));
    codec->setValue(msg, "startpose", uint32_t(startpose));
    codec->setValue(msg, "firefrequency", uint32_t(firefrequency));
    codec->setValue(msg, "ystep", uint32_t(ystep));
    codec->setValue(msg, "FireNO_1_pass", uint32_t(fireColumns));
    const double yWait = window.GetYSleep();
    codec->setValue(msg, "y_wait", yWait);
    window.WriteLog(1854, DoubleToFixedString(yWait));
    // The caller's ydirection is not used; this field is 1 in each command.
    codec->setValue(msg, "ydirectiron", 1);
    codec->recode_msg(msg, msg->rawbuf);
    // Changed directly in the encoded bytes, so it has to follow recode_msg. An xdirection of 1
    // sets bit 0 and other values clear it.
    if (xdirection == 1)
        msg->rawbuf[31] |= 0x01;
    else
        msg->rawbuf[31] &= uint8_t(~0x01);
    // The ink stack moves and prompts may have taken a while since the first stop, so the spray is
    // stopped again right before the send.
    StopSprayAndWait(window);
    window.WriteLog(1867, "isStopSpary");
    const bool first = board->GetBoardNumber() == 1;
    // The pending mark covers just the send and is cleared before the result is tested, so a
    // failure does not leave it set.
    if (first) board->SetPassCommandPending(true);
    const int32_t sent = board->SendPacketWithRetry(msg->rawbuf, uint32_t(codec->getMsgRawLength(msg)));
    if (first) board->SetPassCommandPending(false);
    if (sent < 0) {
        window.ShowPassCommandFailure();
        return kPassCommandFailed;
    }
    window.WriteLog(1878, "printcmd_end!");
    return kPassCommandSent;
}
