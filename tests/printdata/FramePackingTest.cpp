// Frame packing against the plain routine it replaced (headers first, then a routing look-up per word).
#include "printdata/FramePacking.h"

#include "printdata/BandFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <random>
#include <vector>

namespace {

// The former header writer and word packer, kept as the reference.
void ReferencePack(const FramePackParams& p)
{
    // Works in two stages: headers for the boards, then data words and checksums. The order
    // matters, since a checksum has to cover a finished record. Records lie board after board, and
    // within a board column after column with one record per head, so column c of a board starts
    // heads * c records into it.
    const BandFrameSettings& f = *p.frames;
    const int W = p.columns;
    size_t boardStart = 0;
    for (size_t k = 0; k < f.boardHeads.size(); ++k) {
        const int heads = f.boardHeads[k];
        // For a first board of 8 heads, 9 columns and the range 2 to 6, first is 16 and count is
        // 40; the 16 records before and the 16 after are zeroed and get no header.
        const size_t first = boardStart + static_cast<size_t>(heads) * static_cast<size_t>(p.firstColumn);
        const size_t count = static_cast<size_t>(heads) * static_cast<size_t>(p.lastColumn - p.firstColumn + 1);
        const uint8_t board = static_cast<uint8_t>(k < f.boardBytes.size() ? f.boardBytes[k] : 0);
        const uint32_t address = k < f.addressWords.size() ? f.addressWords[k] : BandFrame::kDefaultAddressWord;
        const size_t boardEnd = boardStart + static_cast<size_t>(heads) * static_cast<size_t>(W);
        std::memset(p.area + boardStart * BandFrame::kRecordBytes, 0, (first - boardStart) * BandFrame::kRecordBytes);
        std::memset(p.area + (first + count) * BandFrame::kRecordBytes, 0,
                    (boardEnd - first - count) * BandFrame::kRecordBytes);
        // Frame number and clock start afresh for each board, at its first column in the range.
        BandFrameClock clock;
        const uint32_t step = heads == 8 ? 7 : 15;
        for (size_t n = 0; n < count; ++n) {
            uint8_t* record = p.area + (first + n) * BandFrame::kRecordBytes;
            BandFrame::Reset(record, board, p.bandIndex, static_cast<uint32_t>(n), address);
            StepBandFrameTimestamp(record, &clock, clock, step);
        }
        boardStart += static_cast<size_t>(heads) * static_cast<size_t>(W);
    }

    const int H = f.routingLength;
    const bool mode16 = f.mode16 != 0;
    const int wordBytes = mode16 ? 2 : 4;
    const int perRecord = mode16 ? BandFrame::kDataWords16 : BandFrame::kDataWords32;
    int steps = mode16 ? 400 : 200;
    // max keeps the division valid when H is 0. Rounding down leaves out a partial step at the end
    // of a column, such as the 3 spare bytes the test adds.
    steps = std::min<int>(steps, static_cast<int>(p.columnBytes / static_cast<size_t>(std::max(H * wordBytes, 1))));
    const int boards = static_cast<int>(f.boardHeads.size());
    std::vector<size_t> boardFirst(static_cast<size_t>(boards));
    size_t records = 0;
    for (int k = 0; k < boards; ++k) {
        boardFirst[static_cast<size_t>(k)] = records;
        records += static_cast<size_t>(f.boardHeads[static_cast<size_t>(k)]) * static_cast<size_t>(W);
    }
    // Runs over all W columns, so records outside firstColumn to lastColumn also receive data and
    // a checksum on top of their zeroed bytes.
    for (int c = 0; c < W; ++c) {
        const uint8_t* column = p.stream + static_cast<size_t>(c) * p.columnBytes;
        for (int s = 0; s < steps; ++s) {
            for (int h = 0; h < H; ++h) {
                const uint8_t* word = column + (static_cast<size_t>(s) * H + h) * wordBytes;
                const size_t mapIndex = static_cast<size_t>(f.routingStart) + static_cast<size_t>(h);
                if (mapIndex >= f.routingMap.size())
                    continue;
                const uint8_t r = f.routingMap[mapIndex];
                if (r == 255 || r >= f.routingTable.size())
                    continue;
                bool zero = true;
                for (int b = 0; b < wordBytes; ++b)
                    zero = zero && word[b] == 0;
                // Skipping is not the same as writing zeros: when two positions feed one head, a
                // later zero word leaves the earlier word in place, while a later non-zero word
                // replaces it.
                if (zero)
                    continue;
                const uint32_t entry = f.routingTable[r];
                const int k = BandFrameSettings::RouteBoard(entry);
                const int slot = BandFrameSettings::RouteSlot(entry);
                if (k >= boards || slot >= f.boardHeads[static_cast<size_t>(k)])
                    continue;
                const int heads = f.boardHeads[static_cast<size_t>(k)];
                // The board's words for a column are numbered step by step across its heads, then
                // cut into records. With 8 heads, step 30 and slot 3, j is 243; at 200 words to a
                // record that is word 43 of the column's second record. A record is therefore not
                // tied to one head.
                const int j = s * heads + slot;
                const size_t record = boardFirst[static_cast<size_t>(k)] + static_cast<size_t>(c) * heads
                                      + static_cast<size_t>(j / perRecord);
                std::memcpy(p.area + record * BandFrame::kRecordBytes + offsetof(BandFrame, data)
                                + static_cast<size_t>(j % perRecord) * wordBytes,
                            word, static_cast<size_t>(wordBytes));
            }
        }
        for (int k = 0; k < boards; ++k) {
            const int heads = f.boardHeads[static_cast<size_t>(k)];
            for (int i = 0; i < heads; ++i) {
                const size_t record = boardFirst[static_cast<size_t>(k)] + static_cast<size_t>(c) * heads + i;
                SetBandFrameChecksum(p.area + record * BandFrame::kRecordBytes, BandFrame::kFrameBytes);
            }
        }
    }
}

// The suite fills these fields by position, so their order matters to each PackCase line; a line
// that ends at workers leaves routing at 0.
struct PackCase {
    std::vector<uint8_t> boardHeads;
    int mode16;
    int columns;
    int firstColumn, lastColumn;
    int stepsShort;  // columns this many steps shorter than a full head column
    int density;     // percent of non-zero stream bytes
    int workers;
    int routing = 0;  // 0 heads shuffled, 1 in board order, 2 in order but one head sent twice
};

// GoogleTest finds PrintTo through the namespace of PackCase, so the two have to stay together. A
// case prints as 8h_4h_16bit_7cols_50pct_routing0.
void PrintTo(const PackCase& c, std::ostream* os)
{
    for (uint8_t h : c.boardHeads)
        *os << int{h} << "h_";
    *os << (c.mode16 ? "16bit_" : "32bit_") << c.columns << "cols_" << c.density << "pct_routing" << c.routing;
}

class FramePacking : public ::testing::TestWithParam<PackCase> {};

TEST_P(FramePacking, MatchesTheReferenceByteForByte)
{
    const PackCase c = GetParam();
    std::mt19937 rng(static_cast<unsigned>(c.columns * 31 + c.density + c.mode16));
    BandFrameSettings f;
    f.mode16 = static_cast<uint8_t>(c.mode16);
    f.boardHeads = c.boardHeads;
    int heads = 0;
    for (uint8_t h : c.boardHeads)
        heads += h;
    f.framedHeads = static_cast<uint16_t>(heads);
    // Every head of every board, plus a dropped position, one past the table and one naming a
    // slot the board does not have; the map starts one position in.
    for (size_t k = 0; k < c.boardHeads.size(); ++k) {
        // The table index equals the running head number: with boards of 8 and 4 heads, index 9 is
        // slot 1 of board 1.
        for (int s = 0; s < c.boardHeads[k]; ++s)
            f.routingTable.push_back(BandFrameSettings::RouteEntry(static_cast<uint8_t>(k), static_cast<uint8_t>(s)));
        f.boardBytes.push_back(static_cast<uint16_t>(0x40 + k));
    }
    f.addressWords.push_back(0x11223344);  // the other boards use the default
    f.routingTable.push_back(BandFrameSettings::RouteEntry(0, 40));
    std::vector<uint8_t> order(static_cast<size_t>(heads));
    for (int i = 0; i < heads; ++i)
        order[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    if (c.routing == 0)
        std::shuffle(order.begin(), order.end(), rng);
    // Not read, as routingStart is 1; a packer that ignored the start would send a wrong word to
    // head 0.
    f.routingMap.push_back(0);
    for (uint8_t o : order)
        f.routingMap.push_back(o);
    f.routingMap.push_back(255);
    f.routingMap.push_back(static_cast<uint8_t>(heads));      // slot out of range
    f.routingMap.push_back(static_cast<uint8_t>(heads + 9));  // past the table
    if (c.routing != 1)
        f.routingMap.push_back(order[0]);  // a second word for one head
    f.routingStart = 1;
    f.routingLength = static_cast<uint16_t>(f.routingMap.size());  // the last position is past the map

    const int wordBytes = c.mode16 ? 2 : 4;
    const int steps = (c.mode16 ? 400 : 200) - c.stepsShort;
    // The 3 extra bytes make columnBytes odd, so many columns start off the word grid.
    const size_t columnBytes = static_cast<size_t>(steps) * f.routingLength * wordBytes + 3;
    std::vector<uint8_t> stream(columnBytes * static_cast<size_t>(c.columns));
    for (auto& b : stream)
        b = static_cast<int>(rng() % 100) < c.density ? static_cast<uint8_t>(rng()) : 0;

    const size_t records = static_cast<size_t>(heads) * static_cast<size_t>(c.columns);
    std::vector<uint8_t> want(records * BandFrame::kRecordBytes + 100);
    for (auto& b : want)
        b = static_cast<uint8_t>(rng());  // the area held head data before
    // Copied before packing, so both areas start with the same noise and a byte that one packer
    // alone writes stands out.
    std::vector<uint8_t> got = want;

    FramePackParams p;
    p.frames = &f;
    p.stream = stream.data();
    p.columnBytes = columnBytes;
    p.columns = c.columns;
    p.firstColumn = c.firstColumn;
    p.lastColumn = c.lastColumn;
    p.bandIndex = 0x01020304;
    p.area = want.data();
    ReferencePack(p);
    p.area = got.data();
    // Rounded up to cover the columns: 9 columns for 4 workers give 3 each, and the last worker
    // gets the empty range 9 to 9. A range that starts midway must continue frame numbers and
    // clock as if the columns before it had been packed in the same call.
    const int per = (c.columns + c.workers - 1) / c.workers;
    for (int m = 0; m < c.workers; ++m)
        PackBandFrames(p, m * per, std::min(c.columns, (m + 1) * per));
    for (size_t i = 0; i < want.size(); ++i)
        ASSERT_EQ(got[i], want[i]) << "record " << i / BandFrame::kRecordBytes << " byte " << i % BandFrame::kRecordBytes;

    // Again with streaming stores, into an area that starts off the 16-byte grid.
    std::vector<uint8_t> streamed(want.size() + 1);
    // The guard bytes past the records are copied over, so the final comparison can run over the
    // whole size; the record part starts as zeros.
    const size_t tail = records * BandFrame::kRecordBytes;
    std::memcpy(streamed.data() + 1 + tail, want.data() + tail, want.size() - tail);
    p.area = streamed.data() + 1;
    SetStreamedFrameAreaForTest(0);
    for (int m = 0; m < c.workers; ++m)
        PackBandFrames(p, m * per, std::min(c.columns, (m + 1) * per));
    // Put back before the assertions, because a failed ASSERT_EQ leaves the test at once and later
    // cases would keep the limit of 0.
    SetStreamedFrameAreaForTest(size_t{64} << 20);
    for (size_t i = 0; i < want.size(); ++i)
        ASSERT_EQ(streamed[i + 1], want[i]) << "streamed: record " << i / BandFrame::kRecordBytes << " byte "
                                            << i % BandFrame::kRecordBytes;
}

// The steps in a column are 200 or 400 minus stepsShort: 199 leaves a single 32-bit step, 17
// leaves 383 steps of 16 bits, and 195 keeps the 17000-column case small with 5.
INSTANTIATE_TEST_SUITE_P(
    BoardsModesAndRanges, FramePacking,
    ::testing::Values(PackCase{{8}, 0, 3, 0, 2, 0, 30, 1}, PackCase{{4}, 1, 5, 0, 4, 0, 100, 2},
                      PackCase{{8, 8, 8, 8}, 0, 9, 2, 6, 0, 30, 4}, PackCase{{8, 4}, 1, 7, 3, 3, 17, 50, 3},
                      PackCase{{4, 8}, 0, 6, 0, 5, 199, 100, 4}, PackCase{{8}, 0, 4, 1, 2, 0, 0, 2},
                      // Frames numbered past a second of capture clock: 68,000 frames x 15 us.
                      PackCase{{4}, 0, 17000, 0, 16999, 195, 1, 8},
                      // Heads in board order: each board's words of a step are copied as one run,
                      // split where a run crosses a record.
                      PackCase{{8, 8, 8}, 0, 5, 0, 4, 0, 30, 2, 1}, PackCase{{8, 4, 2}, 1, 6, 1, 4, 0, 60, 3, 1},
                      PackCase{{4, 8}, 0, 4, 0, 3, 150, 100, 1, 1}, PackCase{{8, 8}, 1, 3, 0, 2, 0, 50, 1, 2},
                      PackCase{{3, 8}, 0, 4, 0, 3, 0, 40, 2, 1}));

}  // namespace
