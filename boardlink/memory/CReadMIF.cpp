/*
 * Reads one 256-byte block from the flash of each suitable board into that board's image, and
 * takes the settle time from a text file at construction. For each board it clears the old reply,
 * sends the read command, waits a fixed time and accepts the block when its length and checksum
 * fit. The downloader's lock is held over the whole board list.
 */
#include "boardlink/memory/CReadMIF.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "boardlink/link/CommandPacket.h"
#include "boardlink/link/Cwinpcap.h"
#include "common/Crc.h"
#include "common/FileIO.h"
#include "common/Paths.h"
#include "common/ScopedLock.h"

CReadMIF::CReadMIF(void* owner) : owner_(owner) {
    time_span = ParseTimeSpan(ReadTextFile(GetExeDir() + "time_span.txt"));
}

int32_t CReadMIF::ParseTimeSpan(const std::string& text) {
    // Text without a leading number gives 0 and so the default. "2500 ms" gives 2500, and a
    // negative number is kept.
    const int value = std::atoi(text.c_str());
    return value != 0 ? value : kDefaultTimeSpan;
}

bool CReadMIF::ReadFlashBlocks(const std::vector<Cwinpcap*>& boards, int32_t offset) {
    ScopedLock guard(&lock_);
    // A block that does not fit inside the image is ignored, and the result is still true.
    if (offset < 0 || uint32_t(offset) + kBlockBytes > Cwinpcap::kImageSize) return true;
    for (Cwinpcap* board : boards) {
        if (board == nullptr) continue;
        if (!board->SupportsWaveUpgrade() || board->IsSmallCoreBoard() || board->HasNarrowPulseWidths()) continue;
        // Offset 0x100 is read from 0x90100 in the lower bank or 0x890100 in the upper one.
        const uint32_t base = board->UsesUpperFlashBank() ? kUpperBankBase : kLowerBankBase;
        uint8_t* image = board->WaveImage() + offset;
        // Fifteen tries of 200 ms take about 3 s for a connected board without a valid answer; its
        // image then keeps what it held.
        for (int attempt = 0; attempt < kFlashReadTries; ++attempt) {
            if (!board->IsConnected()) {
                std::memset(image, 0xFF, kBlockBytes);
                // There is no pause on this path, but a link that returns during the remaining
                // tries can still replace the 0xFF bytes.
                continue;
            }
            // Without this, the words of an earlier block could be taken for this one after the
            // wait.
            board->ClearBlockReadReply();
            CommandPacket packet;
            packet.SetFlashReadCommand(2, int32_t(base + uint32_t(offset)), 0);
            board->SendPacketWithRetry(packet.data(), CommandPacket::kSize);
            std::this_thread::sleep_for(std::chrono::milliseconds(kReplyWaitMs));
            const std::vector<uint32_t> words = board->GetBlockReadReply().flashWords;
            if (words.size() != kBlockBytes / 4) continue;
            uint8_t block[kBlockBytes];
            for (size_t w = 0; w < words.size(); ++w) {
                block[4 * w] = uint8_t(words[w] >> 24);
                block[4 * w + 1] = uint8_t(words[w] >> 16);
                block[4 * w + 2] = uint8_t(words[w] >> 8);
                block[4 * w + 3] = uint8_t(words[w]);
            }
            // The last byte is the CRC-8 of the 255 before it. Checking a local copy first keeps a
            // damaged block out of the image.
            if (block[255] != Crc8(block, 255)) continue;
            std::memcpy(image, block, kBlockBytes);
            break;
        }
    }
    return true;
}
