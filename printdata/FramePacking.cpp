#include "printdata/FramePacking.h"

#include "printdata/BandFrame.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define ZORVIK_STREAM_STORES 1
#endif

namespace {

struct Route {
    size_t boardFirst;  // first record of the board
    int heads;
    int slot;
    int h;              // head position within a step of the column
    int board;
};

// A board whose heads sit in order at positions h0 .. h0 + heads - 1 of a step, one route each:
// a step's words of the board are one run of the column, copied as a whole.
struct BoardRun {
    bool whole = false;
    int h0 = 0;
};

constexpr uint32_t kMicrosPerSecond = 1000000;
constexpr size_t kDataAt = offsetof(BandFrame, data);
// Frame areas above this are written with streaming stores: far larger than the caches, and
// reading their lines in before overwriting them would cost as much again as the writes.
constexpr size_t kStreamAreaBytes = size_t{64} << 20;
std::atomic<size_t> g_streamAreaBytes{kStreamAreaBytes};

template <int WordBytes, int PerRecord>
void PackWords(const uint8_t* column, int steps, int H, const std::vector<Route>& routes, int c, uint8_t* area)
{
    // Route after route: word j = s x heads + slot of the board's column lands in record j / PerRecord
    // at word j % PerRecord; both advance by heads words a step. Distinct (slot, step) pairs never
    // share a word, so routes sharing a slot still overwrite in head order.
    const size_t stepBytes = static_cast<size_t>(H) * WordBytes;
    for (const Route& r : routes) {
        const uint8_t* word = column + static_cast<size_t>(r.h) * WordBytes;
        uint8_t* record = area + (r.boardFirst + static_cast<size_t>(c) * r.heads) * BandFrame::kRecordBytes + kDataAt;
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

// Constant-size copies for the usual runs (a library call per run would cost more than the copy).
inline void CopyRun(uint8_t* to, const uint8_t* from, size_t bytes)
{
    switch (bytes) {
    case 4: std::memcpy(to, from, 4); break;
    case 8: std::memcpy(to, from, 8); break;
    case 16: std::memcpy(to, from, 16); break;
    case 32: std::memcpy(to, from, 32); break;
    default: std::memcpy(to, from, bytes); break;
    }
}

// Where the next run of a whole board goes: word `at` of `record` (its data words).
struct RunCursor {
    uint8_t* record;
    int at;
    int h0;
    int heads;
};

// The words of whole boards: board word j = s x heads + slot comes from step s, position h0 + slot.
// Steps outside, boards inside, so the column is read once from front to back. Zero words are
// copied too; the records start zeroed, so the bytes are the same.
template <int WordBytes, int PerRecord>
void PackRuns(const uint8_t* column, int steps, int H, RunCursor* cursors, int count)
{
    const size_t stepBytes = static_cast<size_t>(H) * WordBytes;
    for (int s = 0; s < steps; ++s, column += stepBytes) {
        for (int b = 0; b < count; ++b) {
            RunCursor& r = cursors[b];
            const uint8_t* from = column + static_cast<size_t>(r.h0) * WordBytes;
            if (r.at + r.heads <= PerRecord) {
                CopyRun(r.record + static_cast<size_t>(r.at) * WordBytes, from, static_cast<size_t>(r.heads) * WordBytes);
                r.at += r.heads;
            } else {
                const int first = PerRecord - r.at;
                std::memcpy(r.record + static_cast<size_t>(r.at) * WordBytes, from, static_cast<size_t>(first) * WordBytes);
                r.record += BandFrame::kRecordBytes;
                r.at = r.heads - first;
                std::memcpy(r.record, from + static_cast<size_t>(first) * WordBytes, static_cast<size_t>(r.at) * WordBytes);
            }
            if (r.at == PerRecord) {
                r.at = 0;
                r.record += BandFrame::kRecordBytes;
            }
        }
    }
}

// Copies finished records into the frame area, with streaming stores when asked and possible.
void CopyOut(uint8_t* to, const uint8_t* from, size_t bytes, bool stream)
{
#ifdef ZORVIK_STREAM_STORES
    if (stream) {
        while (bytes > 0 && (reinterpret_cast<uintptr_t>(to) & 15) != 0) {
            *to++ = *from++;
            --bytes;
        }
        for (; bytes >= 16; bytes -= 16, to += 16, from += 16)
            _mm_stream_si128(reinterpret_cast<__m128i*>(to), _mm_loadu_si128(reinterpret_cast<const __m128i*>(from)));
        std::memcpy(to, from, bytes);
        return;
    }
#endif
    (void)stream;
    std::memcpy(to, from, bytes);
}

// Which boards take their words as whole runs: every slot routed once, from consecutive positions.
std::vector<BoardRun> FindBoardRuns(const std::vector<Route>& routes, const std::vector<uint8_t>& boardHeads, int perRecord)
{
    std::vector<BoardRun> runs(boardHeads.size());
    for (size_t k = 0; k < boardHeads.size(); ++k) {
        const int heads = boardHeads[k];
        std::vector<int> hOfSlot(static_cast<size_t>(heads), -1);
        int count = 0;
        bool ordered = heads > 0 && heads <= perRecord;
        for (const Route& r : routes) {
            if (r.board != static_cast<int>(k))
                continue;
            ++count;
            if (hOfSlot[static_cast<size_t>(r.slot)] >= 0)
                ordered = false;
            hOfSlot[static_cast<size_t>(r.slot)] = r.h;
        }
        for (int s = 1; s < heads && ordered; ++s)
            ordered = hOfSlot[static_cast<size_t>(s)] == hOfSlot[0] + s;
        runs[k].whole = ordered && count == heads;
        runs[k].h0 = ordered ? hOfSlot[0] : 0;
    }
    return runs;
}

}  // namespace

void SetStreamedFrameAreaForTest(size_t bytes) { g_streamAreaBytes = bytes; }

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
    // A column's records of every board are built in a small buffer that stays in the cache, then
    // copied out board by board (each board's records of a column are one run of the area).
    std::vector<size_t> boardFirst(static_cast<size_t>(boards)), localFirst(static_cast<size_t>(boards));
    size_t records = 0, columnRecords = 0;
    for (int k = 0; k < boards; ++k) {
        boardFirst[static_cast<size_t>(k)] = records;
        localFirst[static_cast<size_t>(k)] = columnRecords;
        records += static_cast<size_t>(f.boardHeads[static_cast<size_t>(k)]) * static_cast<size_t>(p.columns);
        columnRecords += f.boardHeads[static_cast<size_t>(k)];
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
        routes.push_back(Route{localFirst[static_cast<size_t>(k)], f.boardHeads[static_cast<size_t>(k)], slot, h, k});
    }
    const std::vector<BoardRun> runs = FindBoardRuns(routes, f.boardHeads, mode16 ? BandFrame::kDataWords16 : BandFrame::kDataWords32);
    std::vector<Route> loose;
    for (const Route& r : routes)
        if (!runs[static_cast<size_t>(r.board)].whole)
            loose.push_back(r);
    const bool stream = records * BandFrame::kRecordBytes > g_streamAreaBytes.load();
    std::vector<uint8_t> local(columnRecords * BandFrame::kRecordBytes);
    std::vector<RunCursor> cursors;
    cursors.reserve(static_cast<size_t>(boards));

    fromColumn = std::max(fromColumn, 0);
    toColumn = std::min(toColumn, p.columns);
    for (int c = fromColumn; c < toColumn; ++c) {
        const bool sent = c >= p.firstColumn && c <= p.lastColumn;
        if (!sent)  // no headers, but the words and checksums as in a sent column
            std::memset(local.data(), 0, local.size());
        for (int k = 0; k < boards && sent; ++k) {
            const int heads = f.boardHeads[static_cast<size_t>(k)];
            const uint8_t board = static_cast<uint8_t>(k < static_cast<int>(f.boardBytes.size()) ? f.boardBytes[static_cast<size_t>(k)] : 0);
            const uint32_t address = k < static_cast<int>(f.addressWords.size()) ? f.addressWords[static_cast<size_t>(k)]
                                                                                 : BandFrame::kDefaultAddressWord;
            const uint32_t step = heads == 8 ? 7 : 15;
            uint8_t* first = local.data() + localFirst[static_cast<size_t>(k)] * BandFrame::kRecordBytes;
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
        cursors.clear();
        for (int k = 0; k < boards; ++k)
            if (runs[static_cast<size_t>(k)].whole)
                cursors.push_back(RunCursor{local.data() + localFirst[static_cast<size_t>(k)] * BandFrame::kRecordBytes + kDataAt,
                                            0, runs[static_cast<size_t>(k)].h0, f.boardHeads[static_cast<size_t>(k)]});
        if (mode16)
            PackRuns<2, BandFrame::kDataWords16>(column, steps, H, cursors.data(), static_cast<int>(cursors.size()));
        else
            PackRuns<4, BandFrame::kDataWords32>(column, steps, H, cursors.data(), static_cast<int>(cursors.size()));
        if (mode16)
            PackWords<2, BandFrame::kDataWords16>(column, steps, H, loose, 0, local.data());
        else
            PackWords<4, BandFrame::kDataWords32>(column, steps, H, loose, 0, local.data());
        for (size_t i = 0; i < columnRecords; ++i)
            SetBandFrameChecksum(local.data() + i * BandFrame::kRecordBytes, BandFrame::kFrameBytes);
        for (int k = 0; k < boards; ++k) {
            const int heads = f.boardHeads[static_cast<size_t>(k)];
            CopyOut(p.area + (boardFirst[static_cast<size_t>(k)] + static_cast<size_t>(c) * heads) * BandFrame::kRecordBytes,
                    local.data() + localFirst[static_cast<size_t>(k)] * BandFrame::kRecordBytes,
                    static_cast<size_t>(heads) * BandFrame::kRecordBytes, stream);
        }
    }
#ifdef ZORVIK_STREAM_STORES
    if (stream)
        _mm_sfence();  // the streamed records are in memory before the workers are joined
#endif
}
