#include "PassFiring.h"

#include <algorithm>

namespace {

double Field(const std::map<std::string, double>& fields, const char* key, double otherwise = 0)
{
    const auto it = fields.find(key);
    return it != fields.end() ? it->second : otherwise;
}

void Feed(PrintedMedia& media, const std::map<std::string, double>& fields)
{
    const double ystep = Field(fields, "ystep");
    media.mediaPulses += Field(fields, "ydirectiron", 1) == 0 ? -ystep : ystep;
}

}  // namespace

void ForEachDot(const FiredPass& pass, const std::function<void(uint32_t column, int value)>& dot)
{
    // Ethernet frame: 24 bytes of addresses and band header, 804 data bytes, the checksum.
    constexpr size_t kData = 24, kDataBytes = 804, kPlanePerHead = 400;
    const size_t heads = pass.headsPerColumn != 0 ? pass.headsPerColumn : 1;
    std::vector<uint8_t> column(heads * kDataBytes);
    for (size_t first = 0; first + heads <= pass.frames.size(); first += heads) {
        std::fill(column.begin(), column.end(), uint8_t(0));
        for (size_t r = 0; r < heads; ++r) {
            const std::vector<uint8_t>& frame = pass.frames[first + r];
            if (frame.size() >= kData + kDataBytes)
                std::copy_n(frame.begin() + kData, kDataBytes, column.begin() + std::ptrdiff_t(r * kDataBytes));
        }
        const size_t plane = heads * kPlanePerHead;
        for (size_t b = 0; b < plane; ++b) {
            const uint8_t hi = column[b], lo = column[plane + b];
            if ((hi | lo) == 0) continue;
            for (int bit = 7; bit >= 0; --bit) {
                const int v = ((hi >> bit) & 1) << 1 | ((lo >> bit) & 1);
                if (v != 0) dot(uint32_t(first / heads), v);
            }
        }
    }
}

void FirePass(PrintedMedia& media, uint32_t bandIndex, const std::vector<std::vector<uint8_t>>& frames,
              const std::map<std::string, double>& fields)
{
    FiredPass pass;
    pass.bandIndex = bandIndex;
    pass.direction = static_cast<int>(Field(fields, "xdirection"));
    pass.startPosition = static_cast<int64_t>(Field(fields, "startpose"));
    pass.columns = static_cast<uint32_t>(Field(fields, "FireNO_1_pass"));
    pass.headsPerColumn = static_cast<uint32_t>(Field(fields, "fireframecount", 1));
    pass.ystep = Field(fields, "ystep");
    pass.ydirection = static_cast<int>(Field(fields, "ydirectiron", 1));
    pass.mediaAt = media.mediaPulses;
    pass.frames = frames;
    media.fired.push_back(std::move(pass));
    Feed(media, fields);
}

void RepeatPass(PrintedMedia& media, const std::map<std::string, double>& fields)
{
    (void)fields;
    ++media.repeatedCommands;
}
