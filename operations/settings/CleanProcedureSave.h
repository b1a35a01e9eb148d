#pragma once
// The cleaning procedures to board 0: the table is packed into the parameter image and the
// changed address ranges written, whole 64-byte blocks directly with read-back and the edge bytes
// through the EEPROM write queue. What cannot be written directly goes to the queue, which keeps it
// across a lost link and writes it later.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "boardlink/cleaning/CleanTable.h"

class CleanConfig;
class Cwinpcap;
class EepromWriteQueue;
struct _Message;

struct ImageRange {
    int begin = 0;
    int end = 0;  // inclusive
};

class EepromImageWriter {
public:
    static constexpr int kBlockBytes = 64;
    static constexpr int kReadBackBytes = 128;
    // Sends of one block before the range is left to the queue.
    static constexpr int kBlockAttempts = 6;
    static constexpr int kGiveUpLogCode = 1634;
    static constexpr const char* kSendFailedZh = "数据发送失败！";
    static constexpr const char* kSendFailedEn = "Data sent failure, !";
    static constexpr const char* kSendFailedCaptionZh = "升级失败";
    static constexpr const char* kSendFailedCaptionEn = "upgrade failure";

    struct Deps {
        std::function<Cwinpcap*()> board0;
        _Message* settings = nullptr;  // "EEPROM设置": its lock is the image lock
        EepromWriteQueue* queue = nullptr;
        std::function<bool()> isLinkLost;
        // True while every board was heard in the watchdog's last cycle; up when not set.
        std::function<bool()> isLinkUp;
        // Text, caption, style; the answer.
        std::function<int(const std::u16string&, const std::u16string&, uint32_t)> messageBox;
        std::function<void(int code, const std::string& text)> log;
    };

    explicit EepromImageWriter(Deps deps) : deps_(std::move(deps)) {}

    // Writes EEPROM addresses start..end (inclusive) of board 0 from `image` (the whole parameter
    // image: address a is image[a]). False for a bad range, a lost link, or a block the board did
    // not take after the bounded attempts; the caller then queues the range.
    bool WriteEepromImageRange(int start, int end, const uint8_t* image);
    // The ranges of one save: the operator is told of a failed send once for all of them, and once
    // a block did not go through, this range and every later one go whole to the queue, read from
    // the image under its lock. Returns the number of ranges queued so; bad ranges are skipped.
    int WriteEepromImageRanges(const std::vector<ImageRange>& ranges, const uint8_t* image);
    // Set while a range write runs (the save's progress display counts it).
    bool IsBlockWriteActive() const { return blockWrite_.load() > 0; }

private:
    // What one save shares across its ranges.
    struct Operation {
        bool told = false;
        bool direct = true;  // false after a block failed: the rest goes to the queue
    };
    bool WriteRange(Operation& op, int start, int end, const uint8_t* image);
    bool WriteBlock(Cwinpcap& link, int block, const uint8_t* image, Operation& op);
    void TellSendFailed(Operation& op);
    bool LinkLost() const { return deps_.isLinkLost && deps_.isLinkLost(); }
    bool LinkUp() const { return !deps_.isLinkUp || deps_.isLinkUp(); }
    void Queue(int from, int to, const uint8_t* image);
    void Log(int code, const std::string& text) const
    {
        if (deps_.log) deps_.log(code, text);
    }

    Deps deps_;
    std::atomic<int> blockWrite_{0};
};

struct CleanSaveResult {
    bool saved = false;  // false: refused, nothing changed
    int queuedRanges = 0;
};

inline constexpr const char* kCleanTableTooLargeZh = "清洗流程太多,超出参数区,未保存!";
inline constexpr const char* kCleanTableTooLargeEn = "The cleaning procedures do not fit into the parameter area; nothing was saved!";

// Packs the table into the image (CleanConfig::StoreTable) and writes its ranges as one operation
// of the writer. A table the image cannot hold is refused with a message (Chinese, English) and
// nothing is written.
CleanSaveResult SaveCleanProceduresToBoard(CleanConfig& clean, EepromImageWriter& writer, _Message* settings,
                                           const CleanProcedureTable& table,
                                           const std::function<void(const std::string&, const std::string&)>& showMessage);
