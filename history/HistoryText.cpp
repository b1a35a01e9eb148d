/*
 * Fills and reads fixed-width text fields: both writers zero the whole field and then copy at most
 * one byte less than its width, which leaves the closing zero that HistoryTextBytes stops at.
 */
#include "history/HistoryText.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "boardlink/writeback/ParmChangeRecord.h"
#include "common/TextConvert.h"
#include "platform/os/Clock.h"

namespace {

// Bytes of the longest run of whole GBK characters of at most `limit` bytes.
size_t WholeGbkPrefix(const std::string& gbk, size_t limit)
{
    size_t i = 0;
    while (i < gbk.size()) {
        // A byte from 0x81 up takes the next byte with it, unless it is the last one. Two such
        // pairs with limit 3 give 2, since the second would end at 4.
        const size_t step = uint8_t(gbk[i]) >= 0x81 && i + 1 < gbk.size() ? 2 : 1;
        if (i + step > limit)
            break;
        i += step;
    }
    return i;
}

} // namespace

void PutHistoryTime(char (&field)[kHistoryTimeSize])
{
    std::memset(field, 0, sizeof field);
    std::string text;
    FormatTimeText(platform::NowWallMillis() / 1000, "%Y-%m-%d %H:%M:%S", text);
    std::memcpy(field, text.data(), std::min(text.size(), sizeof field - 1));
}

void PutHistoryText(char* field, size_t width, const std::string& text)
{
    std::memset(field, 0, width);
    // Without this return, width - 1 would wrap to the largest size_t.
    if (width == 0)
        return;
    const std::string gbk = Utf8ToGbk(text);
    std::memcpy(field, gbk.data(), WholeGbkPrefix(gbk, width - 1));
}

std::string HistoryTextBytes(const char* field, size_t width)
{
    return std::string(field, strnlen(field, width));
}
