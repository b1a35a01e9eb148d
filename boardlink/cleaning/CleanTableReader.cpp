/*
 * Walks the image from kCleanTableStart, one count and its records per procedure, while
 * ImageCursor checks bounds and calls the fetch hook before it reads a byte. ReadRecord finds a
 * record's length and moves the shared position, IsBadRecord compares its last byte with the CRC
 * of the others, and ReadCleanTable gathers a procedure's failures and asks whether to start over.
 * The flag complementSeen runs through the whole read and switches to fixed 11-byte records.
 */
#include "boardlink/cleaning/CleanTableReader.h"

#include <algorithm>
#include <vector>

#include "boardlink/link/Crc8Poly31.h"
#include "common/LangText.h"

namespace {

constexpr size_t kReportLimit = 200;

// Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted, so a Chinese
// character of three bytes counts as 1.
size_t CharCount(const std::string& utf8)
{
    return static_cast<size_t>(std::count_if(utf8.begin(), utf8.end(),
                                             [](char c) { return (static_cast<uint8_t>(c) & 0xC0) != 0x80; }));
}

class ImageCursor {
public:
    ImageCursor(std::span<uint8_t> image, const CleanTableReadHooks& hooks)
        : image_(image), size_(static_cast<int>(std::min<size_t>(image.size(), kCleanImageSize))), hooks_(hooks)
    {
    }

    int size() const { return size_; }

    // One byte at address; false past the end of the image.
    bool Byte(int address, uint8_t& out)
    {
        if (address < 0 || address >= size_)
            return false;
        if (hooks_.fetchByte)
            hooks_.fetchByte(address);
        out = image_[static_cast<size_t>(address)];
        return true;
    }

private:
    std::span<uint8_t> image_;
    int size_;
    const CleanTableReadHooks& hooks_;
};

struct RecordRead {
    std::vector<uint8_t> bytes;
    int length = 0;          // the record's length: 11, or byte 1 of an earlier-form record
    bool truncated = false;  // the image ended inside the record
};

RecordRead ReadRecord(ImageCursor& cursor, int& pos, bool& complementSeen)
{
    RecordRead r;
    size_t want = 2;
    while (r.bytes.size() < want) {
        uint8_t b = 0;
        if (!cursor.Byte(pos, b)) {
            r.truncated = true;
            break;
        }
        ++pos;
        r.bytes.push_back(b);
        if (r.bytes.size() == 2) {
            // A first pair such as 3 and 252 adds up to 255 and marks the complement form; later
            // records are then 11 bytes whatever their byte 1 says.
            if (r.bytes[0] + r.bytes[1] == 255)
                complementSeen = true;
            r.length = complementSeen ? static_cast<int>(kCleanRecordSize) : r.bytes[1];
            // Two bytes are already read, so a length of 0 or 1 ends the record here.
            want = std::max<size_t>(2, static_cast<size_t>(r.length));
        }
    }
    return r;
}

bool IsBadRecord(const RecordRead& r)
{
    if (r.truncated || r.length == 0 || r.bytes.empty())
        return true;
    const uint8_t n = static_cast<uint8_t>(r.bytes.size() - 1);
    return r.bytes.back() != Crc8Poly31(r.bytes.data(), n);
}

}  // namespace

std::string CleanCheckFailedLine(int procedure, std::span<const uint8_t> record, int stepNumber)
{
    std::string line = PickLangString("清洗校验失败: ", "Cleaning check failed:");
    line += std::to_string(procedure) + "->";
    for (uint8_t b : record)
        line += std::to_string(b) + ":";
    line += std::to_string(stepNumber) + "\n";
    return line;
}

std::string CleanRereadQuestion()
{
    return PickLangString("是否重新读取清洗配置？", "Whether to reread the cleaning configuration？");
}

std::string CleanRereadCaption()
{
    return PickLangString("清洗配置读取校验失败", "Cleaning configuration read verification failed");
}

CleanTableRead ReadCleanTable(std::span<uint8_t> image, int procedureCount, const CleanTableReadHooks& hooks)
{
    CleanTableRead result;
    ImageCursor cursor(image, hooks);
    bool complementSeen = false;
    int pos = kCleanTableStart;
    std::string report;

    // The loop head has no step: i advances only after a procedure without bad records and goes
    // back to 0 for a reread.
    for (int i = 0; i < procedureCount;) {
        pos = PlaceCleanField(pos, kCleanCountSize);
        uint8_t c[4] = {};
        bool whole = true;
        for (int b = 0; b < 4; ++b)
            whole = cursor.Byte(pos + b, c[b]) && whole;
        // An incomplete count becomes 0 and one with the top bit set becomes negative; like other
        // counts outside 1 to 99, they leave the procedure empty without a failed check.
        const int32_t count = whole ? static_cast<int32_t>(c[0] | (c[1] << 8) | (c[2] << 16) |
                                                           (static_cast<uint32_t>(c[3]) << 24))
                                    : 0;
        pos = std::min(pos + kCleanCountSize, cursor.size());

        CleanProcedure procedure;
        for (int k = 0; count >= 1 && count <= kCleanMaxSteps && k < count; ++k) {
            // Records of the earlier form are read straight on; only the complement form skips the
            // reserved bytes.
            if (complementSeen)
                pos = PlaceCleanField(pos, static_cast<int>(kCleanRecordSize));
            RecordRead r = ReadRecord(cursor, pos, complementSeen);
            // The check byte is no parameter: decode from the bytes before it.
            const size_t params = r.length == static_cast<int>(kCleanRecordSize)
                                      ? kCleanRecordSize - 1
                                      : std::max<size_t>(2, static_cast<size_t>(std::max(r.length - 1, 0)));
            CleanStep step;
            DecodeCleanStep(step, std::span<const uint8_t>(r.bytes.data(), std::min(params, r.bytes.size())), i);
            procedure.push_back(step);
            if (IsBadRecord(r)) {
                result.verified = false;
                // The limit is tested before a line is added, so the last line may take the report
                // past 200 characters.
                if (CharCount(report) <= kReportLimit)
                    report += CleanCheckFailedLine(i, r.bytes, k + 1);
            }
        }

        if (!result.verified) {
            report += CleanRereadQuestion() + "\n";
            const bool again = hooks.askReread && hooks.askReread(report, CleanRereadCaption());
            // The failed procedure is not added: the table keeps those before it, and the loop at
            // the end fills up with empty ones.
            if (!again)
                break;
            result.table.clear();
            result.verified = true;
            report.clear();
            pos = kCleanTableStart;
            i = 0;
            continue;
        }
        result.table.push_back(std::move(procedure));
        ++i;
    }
    while (static_cast<int>(result.table.size()) < procedureCount)
        result.table.emplace_back();
    return result;
}
