/*
 * Stores the cleaning procedures in the settings image and brings the changed byte ranges to the
 * board. StoreTable yields the ranges; the image writer sends the whole blocks inside each range
 * directly, checks them by reading back, and leaves the edge bytes to the write queue. When it
 * returns false, the save puts the whole range into that queue instead, so a change is delayed
 * rather than dropped.
 */
#include "operations/CleanProcedureSave.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

#include "boardlink/cleaning/CleanConfig.h"
#include "boardlink/link/Cwinpcap.h"
#include "boardlink/writeback/EepromWriteQueue.h"
#include "codec/Message.h"
#include "common/LangText.h"
#include "platform/ui/Prompts.h"

namespace {

// Counts a block write for as long as the object lives, so every early return lowers the counter
// again.
class Counted {
public:
    explicit Counted(std::atomic<int>& n) : n_(n) { ++n_; }
    ~Counted() { --n_; }
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;

private:
    std::atomic<int>& n_;
};

}  // namespace

void EepromImageWriter::Queue(int from, int to, const uint8_t* image)
{
    for (int a = from; a <= to; ++a) deps_.queue->QueueEepromByte(a, image[a], 0);
}

bool EepromImageWriter::WriteEepromImageRange(int start, int end, const uint8_t* image)
{
    Cwinpcap* link = deps_.board0 ? deps_.board0() : nullptr;
    if (link == nullptr || deps_.queue == nullptr || deps_.settings == nullptr) return false;
    // Lock order is the link's block access first, then the settings; both stay held through all
    // block writes, including their waits and retries.
    std::lock_guard<CriticalSection> access(link->BlockAccessLock());
    // Nothing can reach the board: the caller queues the range, which the queue keeps until the
    // link returns.
    if (deps_.isLinkLost && deps_.isLinkLost()) return false;
    std::lock_guard<CriticalSection> imageLock(deps_.settings->lock);
    Counted flag(blockWrite_);
    if (end < start || start < 0 || image == nullptr || end >= int(kRawBufferSize)) return false;

    // Blocks are written directly only between first and last. With 64-byte blocks, 10 to 200
    // gives first 64 and last 192: bytes 10 to 63 and 192 to 200 are queued, blocks 64 and 128 are
    // written. A start already on a boundary still has its first block queued.
    const int first = start / kBlockBytes * kBlockBytes + kBlockBytes;
    const int last = end / kBlockBytes * kBlockBytes;
    if (first <= end) Queue(start, first - 1, image);
    Queue(last, end, image);
    if (first == last) return true;
    bool told = false;
    for (int block = first; block + kBlockBytes <= last; block += kBlockBytes)
        if (!WriteBlock(*link, block, image, told)) return false;
    return true;
}

bool EepromImageWriter::WriteBlock(Cwinpcap& link, int block, const uint8_t* image, bool& told)
{
    for (int attempt = 0; attempt < kBlockAttempts; ++attempt) {
        link.SendLockKeepAlive();
        // A write that reports 0 is not final, since only the read-back decides. The flag told is
        // shared by all blocks of the range, so the operator sees at most one message.
        if (link.WriteEepromPage64(block, image, 0, nullptr, 0) == 0 && !told && deps_.messageBox) {
            told = true;
            deps_.messageBox(PickLangTextFromStrings(kSendFailedZh, kSendFailedEn),
                             PickLangTextFromStrings(kSendFailedCaptionZh, kSendFailedCaptionEn),
                             platform::ui::MB_OKCANCEL | platform::ui::MB_TOPMOST);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        uint8_t page[kReadBackBytes];
        // The read works on aligned pages, so the block is compared at its offset: with 256-byte
        // pages, block 320 is found at offset 64 of page 256.
        const int pageStart = block / kReadBackBytes * kReadBackBytes;
        if (link.ReadEepromBlock(pageStart, page) != 0 &&
            std::memcmp(page + (block - pageStart), image + block, kBlockBytes) == 0)
            return true;
    }
    Log(kGiveUpLogCode, "EEPROM block " + std::to_string(block) + " not taken; left to the write queue");
    return false;
}

CleanSaveResult SaveCleanProceduresToBoard(CleanConfig& clean, EepromImageWriter& writer, EepromWriteQueue& queue,
                                           _Message* settings, const CleanProcedureTable& table,
                                           const std::function<void(const std::string&, const std::string&)>& showMessage)
{
    CleanSaveResult result;
    if (settings == nullptr) return result;
    const CleanTableWrite stored = clean.StoreTable(table);
    if (stored.status != CleanTableStatus::Ok) {
        if (showMessage) showMessage(kCleanTableTooLargeZh, kCleanTableTooLargeEn);
        return result;
    }
    // True once the table is stored, even if its bytes are still waiting in the queue.
    result.saved = true;
    for (const CleanTableRange& range : stored.ranges) {
        // Inclusive end: the byte after the last record goes too, with its present value; a table
        // that ends at the image's end has no such byte.
        const int end = std::min(range.end, int(kRawBufferSize) - 1);
        if (writer.WriteEepromImageRange(range.begin, end, settings->rawbuf)) continue;
        // Counts only ranges queued whole; edge bytes queued by a successful range write are not
        // included.
        ++result.queuedRanges;
        std::lock_guard<CriticalSection> hold(settings->lock);
        for (int a = range.begin; a <= end; ++a) queue.QueueEepromByte(a, settings->rawbuf[a], 0);
    }
    return result;
}
