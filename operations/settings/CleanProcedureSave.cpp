#include "operations/settings/CleanProcedureSave.h"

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

namespace {

bool BadRange(int start, int end, const uint8_t* image)
{
    return end < start || start < 0 || image == nullptr || end >= int(kRawBufferSize);
}

}  // namespace

bool EepromImageWriter::WriteEepromImageRange(int start, int end, const uint8_t* image)
{
    Operation op;
    return WriteRange(op, start, end, image);
}

int EepromImageWriter::WriteEepromImageRanges(const std::vector<ImageRange>& ranges, const uint8_t* image)
{
    if (deps_.queue == nullptr || deps_.settings == nullptr) return 0;
    Operation op;
    int queued = 0;
    for (const ImageRange& range : ranges) {
        if (BadRange(range.begin, range.end, image)) continue;
        if (WriteRange(op, range.begin, range.end, image)) continue;
        // Every byte of the range, the edges queued before the failure included: the queue keeps
        // one entry per address, so nothing is written twice.
        ++queued;
        std::lock_guard<CriticalSection> hold(deps_.settings->lock);
        Queue(range.begin, range.end, image);
    }
    return queued;
}

bool EepromImageWriter::WriteRange(Operation& op, int start, int end, const uint8_t* image)
{
    Cwinpcap* link = deps_.board0 ? deps_.board0() : nullptr;
    if (link == nullptr || deps_.queue == nullptr || deps_.settings == nullptr) return false;
    std::lock_guard<CriticalSection> access(link->BlockAccessLock());
    // Nothing can reach the board, or an earlier range of this save found so: the caller queues
    // the range, which the queue keeps until the link returns.
    if (!op.direct || LinkLost()) return false;
    std::lock_guard<CriticalSection> imageLock(deps_.settings->lock);
    Counted flag(blockWrite_);
    if (BadRange(start, end, image)) return false;

    const int first = start / kBlockBytes * kBlockBytes + kBlockBytes;
    const int last = end / kBlockBytes * kBlockBytes;
    if (first <= end) Queue(start, first - 1, image);
    Queue(last, end, image);
    if (first == last) return true;
    for (int block = first; block + kBlockBytes <= last; block += kBlockBytes) {
        if (WriteBlock(*link, block, image, op)) continue;
        op.direct = false;
        return false;
    }
    return true;
}

void EepromImageWriter::TellSendFailed(Operation& op)
{
    if (op.told || !deps_.messageBox) return;
    op.told = true;
    deps_.messageBox(PickLangTextFromStrings(kSendFailedZh, kSendFailedEn),
                     PickLangTextFromStrings(kSendFailedCaptionZh, kSendFailedCaptionEn),
                     platform::ui::MB_OKCANCEL | platform::ui::MB_TOPMOST);
}

bool EepromImageWriter::WriteBlock(Cwinpcap& link, int block, const uint8_t* image, Operation& op)
{
    for (int attempt = 0; attempt < kBlockAttempts && !LinkLost(); ++attempt) {
        link.SendLockKeepAlive();
        if (link.WriteEepromPage64(block, image, 0, nullptr, 0) == 0) {
            // A board that is not heard: the queue waits for it and tells of the loss itself.
            if (!LinkUp() || LinkLost()) break;
            TellSendFailed(op);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        uint8_t page[kReadBackBytes];
        const int pageStart = block / kReadBackBytes * kReadBackBytes;
        if (link.ReadEepromBlock(pageStart, page) != 0 &&
            std::memcmp(page + (block - pageStart), image + block, kBlockBytes) == 0)
            return true;
        if (!LinkUp()) break;
    }
    Log(kGiveUpLogCode, "EEPROM block " + std::to_string(block) + " not taken; left to the write queue");
    return false;
}

CleanSaveResult SaveCleanProceduresToBoard(CleanConfig& clean, EepromImageWriter& writer, _Message* settings,
                                           const CleanProcedureTable& table,
                                           const std::function<void(const std::string&, const std::string&)>& showMessage)
{
    CleanSaveResult result;
    if (settings == nullptr) return result;
    const CleanTableWrite stored = clean.StoreTable(table);
    if (stored.status != CleanTableStatus::Ok) {
        if (showMessage) showMessage(kCleanTableTooLargeZh, kCleanTableTooLargeEn);
        return result;
    }
    result.saved = true;
    std::vector<ImageRange> ranges;
    for (const CleanTableRange& range : stored.ranges) {
        // Inclusive end: the byte after the last record goes too, with its present value; a table
        // that ends at the image's end has no such byte.
        ranges.push_back({range.begin, std::min(range.end, int(kRawBufferSize) - 1)});
    }
    result.queuedRanges = writer.WriteEepromImageRanges(ranges, settings->rawbuf);
    return result;
}
