// Read-back of the head boards' active waveform: block k of every board that takes waveform
// writes must pass its CRC-8; failed tries leave a dump in "wave_temp/" beside the program.
#include "boardlink/waves/WaveVerify.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "boardlink/memory/CReadMIF.h"
#include "boardlink/link/CommandPacket.h"
#include "boardlink/link/Cwinpcap.h"
#include "common/FileIO.h"
#include "common/LogFile.h"
#include "common/Paths.h"
#include "common/ScopedLock.h"
#include "common/Waveform.h"

namespace {

constexpr uint32_t kActiveBase = 0x80000;
constexpr uint32_t kActiveUpperBase = 0x880000;
constexpr uint32_t kActiveBlockStride = 2048;
constexpr int kHalfBytes = 256;
constexpr int kDumpBytes = 1024;

std::atomic<int> g_replyWaitMs{CReadMIF::kReplyWaitMs};

// The reply after the wait, when one newer than `before` carrying the 64 words has come.
bool TakeWords(Cwinpcap& link, uint64_t before, std::vector<uint32_t>& words) {
    const BlockReadReply reply = link.GetBlockReadReply();
    if (reply.serial == before || reply.flashWords.size() != kHalfBytes / 4) return false;
    words = reply.flashWords;
    return true;
}

// One try: both halves of block k into the start of the waveform image, words turned big-endian.
void ReadActiveBlock(Cwinpcap& link, uint32_t base, int32_t k) {
    uint8_t* image = link.WaveImage();
    for (int h = 0; h < 2; ++h) {
        link.ClearBlockReadReply();
        const uint64_t before = link.GetBlockReadReply().serial;
        CommandPacket packet;
        packet.SetFlashReadCommand(2, int32_t(base + uint32_t(kHalfBytes * h) + kActiveBlockStride * uint32_t(k)), 0);
        if (link.SendPacketWithRetry(packet.data(), CommandPacket::kSize) != 0) continue;
        std::this_thread::sleep_for(std::chrono::milliseconds(g_replyWaitMs.load()));
        std::vector<uint32_t> words;
        if (!TakeWords(link, before, words)) continue;
        uint8_t* half = image + kHalfBytes * h;
        for (size_t w = 0; w < words.size(); ++w) {
            half[4 * w] = uint8_t(words[w] >> 24);
            half[4 * w + 1] = uint8_t(words[w] >> 16);
            half[4 * w + 2] = uint8_t(words[w] >> 8);
            half[4 * w + 3] = uint8_t(words[w]);
        }
    }
    for (int i = 0; i < kWaveBlockBytes; i += 2) std::swap(image[i], image[i + 1]);
}

}  // namespace

void SetActiveWaveReplyWait(int milliseconds) { g_replyWaitMs = milliseconds; }

uint8_t CReadMIF::VerifyWaveBlock(std::vector<Cwinpcap*> boards, int32_t k) {
    ScopedLock guard(&lock_);
    bool result = true;
    if (k < 0) return 0;
    for (Cwinpcap* board : boards) {
        if (board == nullptr || !board->SupportsWaveUpgrade()) continue;
        if (!board->IsHeadBoardCrcOk()) {
            result = false;
            continue;
        }
        board->SendStartPrintMessage();
        if (board->IsSmallCoreBoard() || board->HasNarrowPulseWidths()) {
            if (board->LoadBoardWaveform(-1, 0) == 0) result = false;
            continue;
        }
        const uint32_t base = board->UsesUpperFlashBank() ? kActiveUpperBase : kActiveBase;
        bool passed = false;
        for (int attempt = 0; attempt < Cwinpcap::kActiveWaveBlockTries && !passed; ++attempt) {
            ReadActiveBlock(*board, base, k);
            uint8_t* image = board->WaveImage();
            if (IsWaveBlockValid(image)) {
                passed = true;
                break;
            }
            // The folder must exist; a dump that cannot be written is skipped.
            WriteBinaryFile(GetExeDir() + "wave_temp/" + GetTimestampSuffix(), image, kDumpBytes);
            std::memset(image, 0xFF, kDumpBytes);
        }
        if (!passed) result = false;
    }
    return result ? 1 : 0;
}
