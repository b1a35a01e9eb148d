#include "PassFiring.h"

#include <algorithm>
#include <bit>
#include <cstring>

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
            const FrameView frame = pass.frames[first + r];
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

void ForEachHeadDot(const FiredPass& pass, int wordBytes,
                    const std::function<void(uint32_t column, int head, int line, int value)>& dot)
{
    constexpr size_t kData = 24, kDataBytes = 804, kPlane = 400, kHeadBytes = 2 * kPlane;
    const size_t heads = pass.headsPerColumn != 0 ? pass.headsPerColumn : 1;
    const size_t word = wordBytes == 2 ? 2 : 4;
    // Per head slot its 800 bytes in the order it takes them: high plane, then low plane.
    std::vector<uint8_t> columnData(heads * kDataBytes);
    std::vector<uint8_t> head(heads * kHeadBytes);
    for (size_t first = 0; first + heads <= pass.frames.size(); first += heads) {
        std::fill(columnData.begin(), columnData.end(), uint8_t(0));
        for (size_t r = 0; r < heads; ++r) {
            const FrameView frame = pass.frames[first + r];
            if (frame.size() >= kData + kDataBytes)
                std::copy_n(frame.begin() + kData, kDataBytes, columnData.begin() + std::ptrdiff_t(r * kDataBytes));
        }
        std::fill(head.begin(), head.end(), uint8_t(0));
        for (size_t at = 0; at < columnData.size(); ++at) {
            const size_t j = at / word, slot = j % heads, b = (j / heads) * word + at % word;
            if (b < kHeadBytes) head[slot * kHeadBytes + b] = columnData[at];
        }
        for (size_t slot = 0; slot < heads; ++slot) {
            const uint8_t* hi = head.data() + slot * kHeadBytes;
            const uint8_t* lo = hi + kPlane;
            for (size_t b = 0; b < kPlane; ++b) {
                if ((hi[b] | lo[b]) == 0) continue;
                for (int q = 0; q < 8; ++q) {
                    const int v = ((hi[b] >> (7 - q)) & 1) << 1 | ((lo[b] >> (7 - q)) & 1);
                    if (v != 0) dot(uint32_t(first / heads), int(slot), int(8 * b) + q, v);
                }
            }
        }
    }
}

HeadNozzle NozzleOfLine16(int line)
{
    // Line groups of sixteen: group g holds one line of each of 200 nozzles, 16 lines apart.
    // Entry half x 8 + row x 2 + part is the group that takes nozzles part x 200 .. + 199 of
    // that row, placed from the end of the group; the groups 4..7 and 12..15 are wired from the
    // far end of the row.
    static const int kGroups[16] = {14, 15, 0, 1, 12, 13, 2, 3, 8, 9, 6, 7, 10, 11, 4, 5};
    const int group = line % 16, col = line / 16;
    int entry = 0;
    while (entry < 15 && kGroups[entry] != group) ++entry;
    const int placed = (entry % 2) * 200 + (199 - col);
    HeadNozzle n;
    n.row = (entry / 8) * 4 + (entry % 8) / 2;
    n.nozzle = group % 8 > 3 ? 399 - placed : placed;
    return n;
}

HeadWiring HeadWiring::ForHeadBoardVersion(uint16_t version)
{
    // The line groups of each row, first half then second, as the host lays its rows out.
    static constexpr uint16_t k16[16] = {14, 15, 0, 1, 12, 13, 2, 3, 8, 9, 6, 7, 10, 11, 4, 5};
    static constexpr uint16_t k32[32] = {25, 17, 9, 1, 26, 18, 10, 2, 29, 21, 13, 5, 30, 22, 14, 6,
                                         24, 16, 8, 0, 27, 19, 11, 3, 28, 20, 12, 4, 31, 23, 15, 7};
    HeadWiring w;
    if (version >= 0x9000) {
        w.wordBytes = 2;
        w.rowLines = 2;
        std::copy(std::begin(k16), std::end(k16), w.order.begin());
    } else {
        w.wordBytes = 4;
        w.rowLines = 4;
        std::copy(std::begin(k32), std::end(k32), w.order.begin());
    }
    return w;
}

int HeadWiring::ChannelOfLine(int line) const
{
    const int groups = 8 * rowLines;
    const int group = line % groups;
    for (int e = 0; e < groups; ++e)
        if (order[size_t(e)] == group) return (e % (4 * rowLines)) / rowLines;
    return 0;
}

namespace {

bool AllZero(const uint8_t* bytes, size_t n)
{
    uint64_t bits = 0;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        bits |= word;
    }
    for (; i < n; ++i) bits |= bytes[i];
    return bits == 0;
}

}  // namespace

void CountBandDots(const FrameBlock& frames, uint32_t headsPerColumn, const HeadWiring& wiring,
                   ChannelSizeDots& bySize, std::vector<std::array<uint64_t, 4>>& headDots)
{
    constexpr size_t kData = 24, kDataBytes = 804, kPlane = 400;
    const size_t heads = headsPerColumn != 0 ? headsPerColumn : 1;
    const size_t word = wiring.wordBytes == 2 ? 2 : 4;
    if (headDots.size() < heads) headDots.resize(heads, std::array<uint64_t, 4>{});
    // A byte b of a plane holds lines 8b..8b+7 (bit 7 first); its channels repeat every
    // groups / 8 bytes. masks[b % period][channel]: the bits of that channel.
    const int groups = 8 * wiring.rowLines;
    const size_t period = size_t(groups / 8);
    std::vector<std::array<uint8_t, 4>> masks(period, std::array<uint8_t, 4>{});
    for (size_t b = 0; b < period; ++b)
        for (int q = 0; q < 8; ++q)
            masks[b][size_t(wiring.ChannelOfLine(int(8 * b) + q))] |= uint8_t(0x80 >> q);
    // A word of a head's plane holds one whole period of channels (2 bytes on the 16-bit board,
    // 4 on the 32-bit one), so a channel's bits in a word are one mask. The heads' words
    // interleave in the column (word j of the column belongs to slot j % heads), and a frame's 804
    // data bytes hold whole words: each word is read where it lies, nothing is copied.
    std::array<uint32_t, 4> channelMask{};
    for (size_t b = 0; b < word; ++b)
        for (size_t c = 0; c < 4; ++c) channelMask[c] |= uint32_t(masks[b % period][c]) << (8 * b);
    const size_t planeWords = kPlane / word;
    struct WordAt {
        uint32_t frame, byte;
    };
    // where[(slot * planeWords + k) * 2 + plane]: the frame in the column and the byte in it.
    std::vector<WordAt> where(heads * planeWords * 2);
    for (size_t slot = 0; slot < heads; ++slot)
        for (size_t k = 0; k < planeWords; ++k)
            for (size_t plane = 0; plane < 2; ++plane) {
                const size_t at = ((k + plane * planeWords) * heads + slot) * word;
                where[(slot * planeWords + k) * 2 + plane] = {uint32_t(at / kDataBytes), uint32_t(kData + at % kDataBytes)};
            }
    std::vector<const uint8_t*> column(heads);
    for (size_t first = 0; first + heads <= frames.size(); first += heads) {
        // Most columns of a band are blank: they are passed over after one look.
        bool any = false;
        for (size_t r = 0; r < heads; ++r) {
            const FrameView frame = frames[first + r];
            const bool full = frame.size() >= kData + kDataBytes;
            column[r] = full ? frame.data() : nullptr;
            any = any || (full && !AllZero(frame.data() + kData, kDataBytes));
        }
        if (!any) continue;
        const auto read = [&](const WordAt& w) -> uint32_t {
            const uint8_t* f = column[w.frame];
            if (f == nullptr) return 0;
            uint32_t v = 0;
            std::memcpy(&v, f + w.byte, word);
            return v;
        };
        for (size_t slot = 0; slot < heads; ++slot) {
            const WordAt* at = where.data() + slot * planeWords * 2;
            for (size_t k = 0; k < planeWords; ++k, at += 2) {
                const uint32_t hi = read(at[0]), lo = read(at[1]);
                if ((hi | lo) == 0) continue;
                for (size_t c = 0; c < 4; ++c) {
                    const uint32_t h = hi & channelMask[c], l = lo & channelMask[c];
                    if ((h | l) == 0) continue;
                    const uint64_t v3 = unsigned(std::popcount(h & l)), v2 = unsigned(std::popcount(h & ~l)),
                                   v1 = unsigned(std::popcount(l & ~h));
                    bySize[3 * c] += v1;
                    bySize[3 * c + 1] += v2;
                    bySize[3 * c + 2] += v3;
                    headDots[slot][c] += v1 + v2 + v3;
                }
            }
        }
    }
}

namespace {

void Count(PrintedMedia& media, uint32_t bandIndex, const FrameBlock& frames,
           const std::map<std::string, double>& fields, FiredPass& pass)
{
    pass.bandIndex = bandIndex;
    pass.direction = static_cast<int>(Field(fields, "xdirection"));
    pass.startPosition = static_cast<int64_t>(Field(fields, "startpose"));
    pass.columns = static_cast<uint32_t>(Field(fields, "FireNO_1_pass"));
    pass.headsPerColumn = static_cast<uint32_t>(Field(fields, "fireframecount", 1));
    pass.ystep = Field(fields, "ystep");
    pass.ydirection = static_cast<int>(Field(fields, "ydirectiron", 1));
    pass.mediaAt = media.mediaPulses;

    PassCounts counts;
    counts.bandIndex = bandIndex;
    counts.direction = pass.direction;
    counts.columns = pass.columns;
    counts.frames = frames.size();
    counts.ystep = pass.ystep;
    counts.ydirection = pass.ydirection;
    counts.mediaAt = pass.mediaAt;
    CountBandDots(frames, pass.headsPerColumn, media.wiring, counts.bySize, media.totals.headChannelDots);
    for (uint64_t n : counts.bySize) counts.dots += n;
    PrintedTotals& t = media.totals;
    ++t.passes;
    t.frames += counts.frames;
    t.dots += counts.dots;
    t.inkedPasses += counts.dots > 0;
    for (size_t i = 0; i < t.bySize.size(); ++i) t.bySize[i] += counts.bySize[i];
    media.passes.push_back(counts);
    Feed(media, fields);
}

}  // namespace

void FirePass(PrintedMedia& media, uint32_t bandIndex, const FrameBlock& frames,
              const std::map<std::string, double>& fields)
{
    FiredPass pass;
    Count(media, bandIndex, frames, fields, pass);
    if (!media.keepFrames) return;
    pass.frames = frames;
    media.fired.push_back(std::move(pass));
}

void FirePass(PrintedMedia& media, uint32_t bandIndex, FrameBlock&& frames,
              const std::map<std::string, double>& fields)
{
    FiredPass pass;
    Count(media, bandIndex, frames, fields, pass);
    if (!media.keepFrames) return;
    pass.frames = std::move(frames);
    media.fired.push_back(std::move(pass));
}

void RepeatPass(PrintedMedia& media, const std::map<std::string, double>& fields)
{
    (void)fields;
    ++media.repeatedCommands;
}
