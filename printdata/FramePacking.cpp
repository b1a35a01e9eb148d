#include "printdata/FramePacking.h"

#include "printdata/BandFrame.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

struct Route {
    size_t boardFirst;  // first record of the board
    int heads;
    int slot;
    int h;              // head position within a step of the column
};

constexpr uint32_t kMicrosPerSecond = 1000000;

template <int WordBytes, int PerRecord>
void PackWords(const uint8_t* column, int steps, int H, const std::vector<Route>& routes, int c, uint8_t* area)
{
    // Route after route: word j = s x heads + slot of the board's column lands in record j / PerRecord
    // at word j % PerRecord; both advance by heads words a step. Distinct (slot, step) pairs never
    // share a word, so routes sharing a slot still overwrite in head order.
    const size_t stepBytes = static_cast<size_t>(H) * WordBytes;
    for (const Route& r : routes) {
        const uint8_t* word = column + static_cast<size_t>(r.h) * WordBytes;
        uint8_t* record = area + (r.boardFirst + static_cast<size_t>(c) * r.heads) * BandFrame::kRecordBytes
                          + offsetof(BandFrame, data);
        int at = r.slot;
        for (int s = 0; s < steps; ++s, word += stepBytes) {
            while (at >= PerRecord) {
                at -= PerRecord;
                record += BandFrame::kRecordBytes;
            }
            uint32_t v = 0;
            std::memcpy(&v, word, WordBytes);
            if (v != 0)  // the record is already zero elsewhere
                std::memcpy(record + static_cast<size_t>(at) * WordBytes, word, WordBytes);
            at += r.heads;
        }
    }
}

}  // namespace

void PackBandFrames(const FramePackParams& p, int fromColumn, int toColumn)
{
    if (!p.frames || !p.stream || !p.area)
        return;
    const BandFrameSettings& f = *p.frames;
    const int H = f.routingLength;
    const bool mode16 = f.mode16 != 0;
    const int wordBytes = mode16 ? 2 : 4;
    int steps = mode16 ? 400 : 200;
    steps = std::min<int>(steps, static_cast<int>(p.columnBytes / static_cast<size_t>(std::max(H * wordBytes, 1))));
    const int boards = static_cast<int>(f.boardHeads.size());
    std::vector<size_t> boardFirst(static_cast<size_t>(boards));
    size_t records = 0;
    for (int k = 0; k < boards; ++k) {
        boardFirst[static_cast<size_t>(k)] = records;
        records += static_cast<size_t>(f.boardHeads[static_cast<size_t>(k)]) * static_cast<size_t>(p.columns);
    }
    // The routing of a head position is the same in every step and column: resolve it once.
    std::vector<Route> routes;
    for (int h = 0; h < H; ++h) {
        const size_t mapIndex = static_cast<size_t>(f.routingStart) + static_cast<size_t>(h);
        if (mapIndex >= f.routingMap.size())
            continue;
        const uint8_t r = f.routingMap[mapIndex];
        if (r == 255 || r >= f.routingTable.size())
            continue;
        const uint32_t entry = f.routingTable[r];
        const int k = BandFrameSettings::RouteBoard(entry);
        const int slot = BandFrameSettings::RouteSlot(entry);
        if (k >= boards || slot >= f.boardHeads[static_cast<size_t>(k)])
            continue;
        routes.push_back(Route{boardFirst[static_cast<size_t>(k)], f.boardHeads[static_cast<size_t>(k)], slot, h});
    }

    fromColumn = std::max(fromColumn, 0);
    toColumn = std::min(toColumn, p.columns);
    for (int c = fromColumn; c < toColumn; ++c) {
        const bool sent = c >= p.firstColumn && c <= p.lastColumn;
        for (int k = 0; k < boards; ++k) {
            const int heads = f.boardHeads[static_cast<size_t>(k)];
            const uint8_t board = static_cast<uint8_t>(k < static_cast<int>(f.boardBytes.size()) ? f.boardBytes[static_cast<size_t>(k)] : 0);
            const uint32_t address = k < static_cast<int>(f.addressWords.size()) ? f.addressWords[static_cast<size_t>(k)]
                                                                                 : BandFrame::kDefaultAddressWord;
            const uint32_t step = heads == 8 ? 7 : 15;
            uint8_t* first = p.area + (boardFirst[static_cast<size_t>(k)] + static_cast<size_t>(c) * heads) * BandFrame::kRecordBytes;
            if (!sent) {
                std::memset(first, 0, static_cast<size_t>(heads) * BandFrame::kRecordBytes);
                continue;
            }
            for (int i = 0; i < heads; ++i) {
                // Frames are numbered from the first sent column; the capture clock advances one step a frame.
                const uint32_t n = static_cast<uint32_t>((c - p.firstColumn) * heads + i);
                const uint64_t micros = uint64_t{n} * step;
                uint8_t* record = first + static_cast<size_t>(i) * BandFrame::kRecordBytes;
                BandFrame::Reset(record, board, p.bandIndex, n, address);
                BandFrameClock clock;
                clock.seconds = static_cast<uint32_t>(micros / kMicrosPerSecond);
                clock.micros = static_cast<uint32_t>(micros % kMicrosPerSecond);
                StepBandFrameTimestamp(record, nullptr, clock, step);
            }
        }
        const uint8_t* column = p.stream + static_cast<size_t>(c) * p.columnBytes;
        if (mode16)
            PackWords<2, BandFrame::kDataWords16>(column, steps, H, routes, c, p.area);
        else
            PackWords<4, BandFrame::kDataWords32>(column, steps, H, routes, c, p.area);
        for (int k = 0; k < boards; ++k) {
            const int heads = f.boardHeads[static_cast<size_t>(k)];
            for (int i = 0; i < heads; ++i) {
                const size_t record = boardFirst[static_cast<size_t>(k)] + static_cast<size_t>(c) * heads + i;
                SetBandFrameChecksum(p.area + record * BandFrame::kRecordBytes, BandFrame::kFrameBytes);
            }
        }
    }
}
