/*
 * Stamps a run of band frame records with header, time stamp and checksum, either in place over
 * data that is kept or in a fresh buffer of blank frames that is then sent in chunks. Both paths
 * go through the same stamping loop, so a record's position in the buffer is its frame number in
 * the band.
 */
#include "printjob/transmit/BandFrameRebuild.h"

#include <vector>

#include "boardlink/link/Cwinpcap.h"
#include "printdata/BandFrame.h"

namespace {

void StampFrames(Cwinpcap& link, uint8_t* records, int32_t bandIndex, int32_t frameCount, int32_t heads,
                 bool blank) {
    const int32_t learned = link.GetLearnedBoardByte();
    const uint8_t boardByte = uint8_t(learned < 0 ? 0xFF : learned);
    const uint32_t address = link.GetPcWord();
    const uint32_t step = BandFrameStep(heads);
    BandFrameClock clock;
    for (int32_t i = 0; i < frameCount; ++i) {
        uint8_t* record = records + size_t(i) * BandFrame::kRecordBytes;
        if (blank)
            BandFrame::Reset(record, boardByte, uint32_t(bandIndex), uint32_t(i), address);
        else
            BandFrame::Init(record, boardByte, uint32_t(bandIndex), uint32_t(i), address);
        StepBandFrameTimestamp(record, &clock, clock, step);
        // Comes last because the checksum must cover the header and time stamp just written.
        SetBandFrameChecksum(record, BandFrame::kFrameBytes);
    }
}

}  // namespace

uint32_t BandFrameStep(int32_t heads) { return heads == 8 ? 7 : 15; }

bool RebuildBandFrames(Cwinpcap& link, uint8_t* frameBase, int32_t /*startFrame*/, int32_t bandIndex,
                       int32_t frameCount, int32_t heads) {
    // Skipping the rewrite still counts as success, so the result does not tell whether the
    // records changed.
    if (link.SecondsSinceLastReceive() > Cwinpcap::kBandSilenceSeconds || frameBase == nullptr) return true;
    StampFrames(link, frameBase, bandIndex, frameCount, heads, false);
    return true;
}

bool SendBandFramesRebuilt(Cwinpcap& link, const uint8_t* /*frameBase*/, int32_t startFrame, int32_t bandIndex,
                           int32_t frameCount, int32_t heads) {
    if (frameCount <= 0) return true;
    // Holds the band from frame 0 even when startFrame is higher, so that record positions still
    // match frame numbers.
    std::vector<uint8_t> buffer(size_t(frameCount) * BandFrame::kRecordBytes);
    StampFrames(link, buffer.data(), bandIndex, frameCount, heads, true);
    Cwinpcap::BandChunkRules rules;
    rules.sync = link.BandSync(heads, true);
    rules.stopWhenSilent = false;
    rules.fullLogCode = 1480;
    rules.shortSendFails = false;
    rules.waitForPassCommand = false;
    link.WriteLog(1472, std::to_string(Cwinpcap::kBandChunkFrames));
    return link.SendBandChunks(buffer.data(), startFrame, frameCount, rules);
}
