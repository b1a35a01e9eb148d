/*
 * Sends a waveform choice to one board and stores it there once the send has succeeded. The
 * checked send picks a path by head type and wraps the unchecked one in the waveform lock and a
 * CRC test. Reapplying settings loads them first and then has the waveform sent out.
 */
#include "operations/settings/PointType.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>
#include <thread>

#include "boardlink/link/Cwinpcap.h"
#include "boardlink/store/CParamStore.h"
#include "boardlink/writeback/SettingsWriteBack.h"
#include "codec/Decode.h"
#include "codec/Message.h"
#include "common/ScopedLock.h"
#include "operations/settings/MachineGetters.h"
#include "printjob/convert/PrinterTypeTests.h"

Cwinpcap* PointTypeSender::Board(int board) const
{
    const std::vector<Cwinpcap*> boards = deps_.boards ? deps_.boards() : std::vector<Cwinpcap*>{};
    return board >= 0 && size_t(board) < boards.size() ? boards[size_t(board)] : nullptr;
}

bool PointTypeSender::SendBoardWaveform(double parmtype, double pointType, int board)
{
    Cwinpcap* link = Board(board);
    if (link == nullptr) return false;
    if (link->HasNarrowPulseWidths()) return SendBoardWaveformNoCheck(parmtype, pointType, board);
    if (IsExtendedHeadType(*link)) return true;
    // One extended board anywhere forces type 0 on this board too.
    if (AnyBoardExtendedHeadType(deps_.boards())) pointType = 0;
    ScopedLock waveform(&link->WaveDownloadLock());
    if (!SendBoardWaveformNoCheck(parmtype, pointType, board)) return false;
    // A bad CRC is shown, but the result stays true because it reports the send alone.
    if (!link->IsHeadBoardCrcOk()) Show(kWaveErrorZh, kWaveErrorEn);
    return true;
}

bool PointTypeSender::SendBoardWaveformNoCheck(double parmtype, double pointType, int board)
{
    Cwinpcap* link = Board(board);
    _Message* msg = deps_.pointTypeMessage;
    if (link == nullptr || msg == nullptr || deps_.codec == nullptr) return false;
    link->SendLockKeepAlive();
    if (deps_.log) deps_.log(kLogCode, "设置波形:" + DoubleToFixedString(pointType));
    int32_t sent = -1;
    {
        // The message is shared by all boards, so the lock covers filling, encoding and sending;
        // otherwise two sends could mix their values.
        std::lock_guard<CriticalSection> hold(msg->lock);
        std::memset(msg->rawbuf, 0, sizeof msg->rawbuf);
        deps_.codec->setValue(msg, "parmtype", parmtype);
        deps_.codec->setValue(msg, "pointtype", pointType);
        deps_.codec->recode_msg(msg, msg->rawbuf);
        sent = link->SendPacketWithRetry(msg->rawbuf, uint32_t(deps_.codec->getMsgRawLength(msg)));
    }
    if (sent < 0) {
        Show(kSendFailedZh, kSendFailedEn);
        return false;
    }
    // Stores the low byte of the truncated type: 3.9 is kept as 3.
    if (deps_.writeEepromByte)
        deps_.writeEepromByte(kPointTypeAddress, uint32_t(int32_t(std::trunc(pointType))) & 0xFFu, board);
    if (deps_.sleepMs)
        deps_.sleepMs(kSettleMs);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(kSettleMs));
    return true;
}

bool ReapplyPrintSettings(CParamStore& store, const ReapplyDeps& deps)
{
    // A callback that is not set counts as not busy or not lost.
    if ((deps.busy && deps.busy()) || (deps.isLinkLost && deps.isLinkLost())) return false;
    store.LoadCurrentPrintSettings(GetPrintVsdName(store));
    if (deps.applyWaveformToAllBoards) deps.applyWaveformToAllBoards();
    return true;
}
