/*
 * Runs one waveform update over the boards and then, if a point type still differs, waits and
 * reports the change.
 */
#include "printjob/transmit/WaveformApply.h"

#include "boardlink/link/Cwinpcap.h"

namespace {
constexpr int kPointTypeSettleMs = 1000;
}  // namespace

bool WaveformApply::ApplyWaveformToAllBoards(const std::vector<Cwinpcap*>& boards, bool jobPrinting, int vsdIndex,
                                             double printVsd)
{
    // The job test comes first, so a call refused for printing leaves the flag alone.
    if (jobPrinting || applying_.exchange(true))
        return false;
    // Lowers the flag on every way out, an exception included; otherwise later runs would be
    // refused.
    struct Release {
        std::atomic<bool>& flag;
        ~Release() { flag = false; }
    } release{applying_};
    for (Cwinpcap* board : boards)
        if (board != nullptr && board->IsConnected() && seams_.sendBoardWaveform)
            seams_.sendBoardWaveform(board, vsdIndex);
    lastApplied_ = printVsd;
    if (seams_.anyBoardPointTypeDiffers && seams_.anyBoardPointTypeDiffers(vsdIndex + 1)) {
        if (seams_.sleepMs)
            seams_.sleepMs(kPointTypeSettleMs);
        if (seams_.notifyPrinterTypeChanged)
            seams_.notifyPrinterTypeChanged();
    }
    return true;
}
