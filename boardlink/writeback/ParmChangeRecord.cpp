/*
 * Converts parameter changes to and from fixed-size records. Making a record formats the time,
 * converts the name to GBK and stores the value bytewise; reading loads a whole file and copies
 * its records out unchanged, leaving the value to be decoded by ParmChangeValue.
 */
#include "boardlink/writeback/ParmChangeRecord.h"

#include "common/FileIO.h"
#include "common/Paths.h"
#include "common/TextConvert.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <ctime>

std::string GetParamChangeHistoryDir()
{
    return GetSystemDrive() + "temp/PrintHistory/ParmChangeHistory";
}

std::string& FormatTimeText(int64_t seconds, const std::string& format, std::string& out)
{
    const std::time_t t = std::time_t(seconds);
    std::tm local{};
    char text[128];
    size_t n = 0;
    if (localtime_r(&t, &local))
        n = std::strftime(text, sizeof(text), format.c_str(), &local);
    // With n still 0 the uninitialised buffer is not read and `out` becomes empty.
    out.assign(text, n);
    return out;
}

namespace {

// Length of the longest GBK prefix of at most `limit` bytes that ends between characters.
size_t GbkPrefix(const std::string& gbk, size_t limit)
{
    // A byte from 0x81 up starts a two-byte character. With a limit of 131, 65 such characters
    // take 130 bytes and the next would reach 132, so the cut is at 130.
    size_t i = 0;
    while (i < gbk.size()) {
        const size_t step = uint8_t(gbk[i]) >= 0x81 && i + 1 < gbk.size() ? 2 : 1;
        if (i + step > limit)
            break;
        i += step;
    }
    return i;
}

} // namespace

ParmChangeRecord MakeParmChangeRecord(int64_t seconds, const std::string& name, double value)
{
    ParmChangeRecord r;
    // Supplies the closing zeros and the padding, since the copies below write text only.
    std::memset(&r, 0, sizeof(r));
    std::string time;
    FormatTimeText(seconds, "%Y-%m-%d %H:%M:%S", time);
    std::memcpy(r.time, time.data(), std::min(time.size(), sizeof(r.time) - 1));
    const std::string gbk = Utf8ToGbk(name);
    std::memcpy(r.name, gbk.data(), GbkPrefix(gbk, kParmChangeNameMax));
    const uint64_t bits = std::bit_cast<uint64_t>(value);
    for (int i = 0; i < 8; ++i)
        r.value[i] = uint8_t(bits >> (8 * i));
    return r;
}

double ParmChangeValue(const ParmChangeRecord& record)
{
    uint64_t bits = 0;
    // Starts at the highest byte, undoing the low-first order in which the value was stored.
    for (int i = 7; i >= 0; --i)
        bits = bits << 8 | record.value[i];
    return std::bit_cast<double>(bits);
}

std::vector<ParmChangeRecord> ReadParmChangeRecords(const std::string& path)
{
    int32_t length = 0;
    const auto bytes = ReadBinaryFile(path, length);
    std::vector<ParmChangeRecord> records;
    if (!bytes)
        return records;
    // The division drops a partial record: 500 bytes give 2 records and leave 52 unread.
    records.resize(size_t(length) / kParmChangeRecordSize);
    std::memcpy(records.data(), bytes.get(), records.size() * kParmChangeRecordSize);
    return records;
}
