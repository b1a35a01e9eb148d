/*
 * Checks the stage that turns a pass of composited head data into band records inside a pass
 * block. StageFixture builds a BandComposite over a small head layout; a test calls Build, then
 * Begin for each pass, writes pixels to the returned head data and calls RunBandStage. Results are
 * read from the current slot: its header holds the column range, blank mark and band index, and
 * its frame area the records. Decode runs the framing backwards, so random data can be compared as
 * a whole, while one golden test fixes the exact bytes.
 */
#include "printdata/BandComposite.h"
#include "printdata/BandFrame.h"

#include "Prn3Fixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <vector>

namespace {

uint32_t Be32(const uint8_t* p)
{
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

uint32_t Le32(const uint8_t* p)
{
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

// Four heads of 800 nozzle rows: 32 columns (the smallest composite), 12,800 composite rows.
struct StageFixture {
    explicit StageFixture(int heads = 4) : h(heads)
    {
        h.OneBoard();
    }
    // Changes to h.frames have to be made before this call, because the layout is taken from h
    // here. The composite also gets a pointer to the stream buffer, so stream must not be resized
    // afterwards.
    void Build(int skipX, int skipY, int threads = 4)
    {
        layout = h.Layout();
        ASSERT_TRUE(layout);
        comp = std::make_unique<BandComposite>(*layout, 32, 3200, 0, 8, 0, 10, threads);
        comp->SetSkipBlank(skipX, skipY);
        stream.assign(comp->StreamBytes(), 0);
        comp->SetColumnStream(stream.data(), stream.size());
    }
    // Starts a pass; returns the head data to fill.
    uint8_t* Begin(int direction)
    {
        comp->SetPass(32, direction, 3200);
        // Moves on to the next block of the ring, so a slot pointer taken earlier no longer has to
        // be the current one.
        comp->TakePassBlock();
        return comp->HeadData();
    }
    const uint8_t* Record(size_t i) const
    {
        return comp->CurrentSlot()->frameArea + i * BandFrame::kRecordBytes;
    }
    // Rebuilds the composite from the frames of the column range: frames -> stream -> head rows.
    std::vector<uint8_t> Decode(int direction) const
    {
        const BandFrameSettings& f = h.frames;
        const int W = comp->CompositeWidth(), Rc = comp->CompositeRows(), H = f.routingLength;
        // One column carries 2 bits for each composite row: 12,800 rows give 3200 bytes, which is
        // also 200 steps of 4 heads with one 32-bit word each.
        const size_t columnBytes = static_cast<size_t>(Rc) * 2 / 8;
        const PassBlockHeader* header = comp->CurrentSlot()->Header();
        std::vector<uint8_t> composite(static_cast<size_t>(comp->DataBytes()), 0);
        // Records are grouped by board, and a board has one record per head for each column. Four
        // heads and 32 columns take records 0 to 127.
        std::vector<size_t> boardFirst;
        size_t first = 0;
        for (uint8_t heads : f.boardHeads) {
            boardFirst.push_back(first);
            first += size_t{heads} * static_cast<size_t>(W);
        }
        // Only the columns in the header's range have frames; the others stay zero in the result,
        // as trimmed columns have no ink.
        for (int c = header->firstColumn; c <= header->lastColumn; ++c) {
            std::vector<uint8_t> column(columnBytes, 0);
            for (int s = 0; s < 200; ++s)
                for (int hd = 0; hd < H; ++hd) {
                    // Two lookups: the map turns the head's position into a table index, and the
                    // table entry names the board and the slot on it.
                    uint32_t entry = f.routingTable[f.routingMap[static_cast<size_t>(f.routingStart + hd)]];
                    int k = BandFrameSettings::RouteBoard(entry), slot = BandFrameSettings::RouteSlot(entry);
                    int heads = f.boardHeads[static_cast<size_t>(k)];
                    // Words of a board are interleaved by slot and then cut into records of 201.
                    // With 4 heads, step 100 of slot 0 is word 400, which is word 199 of the
                    // column's record 1.
                    int j = s * heads + slot;
                    const uint8_t* rec = Record(boardFirst[static_cast<size_t>(k)] + static_cast<size_t>(c) * heads
                                                + static_cast<size_t>(j / 201));
                    std::memcpy(&column[(static_cast<size_t>(s) * H + hd) * 4], rec + 40 + (j % 201) * 4, 4);
                }
            // Direction 0 sends the columns from right to left, so column 0 holds the last pixel.
            const int pixel = direction ? c : W - 1 - c;
            // A column is two bit planes, one after the other: first the high bits of all rows,
            // then the low bits. Each byte covers eight rows, the topmost in bit 0x80.
            for (int b = 0; b < 2; ++b)
                for (int g = 0; g < Rc / 8; ++g)
                    for (int r = 0; r < 8; ++r)
                        if (column[static_cast<size_t>(b) * (Rc / 8) + g] & (0x80 >> r)) {
                            int bit = 2 * pixel + b;
                            composite[static_cast<size_t>(8 * g + r) * (W / 4) + bit / 8] |=
                                static_cast<uint8_t>(0x80 >> (bit % 8));
                        }
        }
        return composite;
    }

    Prn3Heads h;
    std::unique_ptr<HeadLayout> layout;
    std::unique_ptr<BandComposite> comp;
    std::vector<uint8_t> stream;
};

}  // namespace

TEST(BandStage, GoldenBytesOfATinyPassBlock)
{
    StageFixture f;
    f.Build(1, 0);
    ASSERT_EQ(f.comp->CompositeWidth(), 32);
    ASSERT_EQ(f.comp->CompositeRows(), 12800);
    uint8_t* data = f.Begin(1);
    data[0] = 0xC0;  // head row 0, pixel 0: a big drop
    f.comp->RunBandStage(false);

    const PassBlockHeader* header = f.comp->CurrentSlot()->Header();
    EXPECT_EQ(header->blank, 0);
    EXPECT_EQ(header->firstColumn, 0);
    EXPECT_EQ(header->lastColumn, 0);
    EXPECT_EQ(header->bandIndex, 0);

    // The checksum is the negated sum of the other frame words. The fixed words add up to
    // 0x9BC8E234, whose negative is 0x64371DCC. Records 0 and 1 each carry one 0x80000000 word,
    // which flips the top bit, and the frame index takes off one more for each record.
    const std::array<uint32_t, 4> checksums = {0xE4371DCC, 0xE4371DCB, 0x64371DCA, 0x64371DC9};
    for (size_t i = 0; i < 4; ++i) {
        const uint8_t* rec = f.Record(i);
        EXPECT_EQ(Le32(rec + 0), 0u);
        EXPECT_EQ(Le32(rec + 4), 15u * i) << i;
        EXPECT_EQ(Le32(rec + 8), 832u);
        EXPECT_EQ(Le32(rec + 12), 832u);
        const std::array<uint8_t, 16> frameHead = {0x01, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0x7B, 0x23,
                                                   0xFC, 0x98, 0x10, 0x99, 0x03, 0x40, 0x00, 0x00};
        for (size_t b = 0; b < frameHead.size(); ++b)
            EXPECT_EQ(rec[16 + b], frameHead[b]);
        EXPECT_EQ(Be32(rec + 32), 0u);
        EXPECT_EQ(Be32(rec + 36), i);
        EXPECT_EQ(Be32(rec + 844), checksums[i]) << i;
        // The two bits of the pixel: stream word 0 (record 0, word 0) and word 400 (record 1, word 199).
        for (int w = 0; w < 201; ++w) {
            uint32_t expected = (i == 0 && w == 0) || (i == 1 && w == 199) ? 0x80000000u : 0u;
            ASSERT_EQ(Be32(rec + 40 + 4 * w), expected) << i << " " << w;
        }
    }
    // The other columns are not sent and stay zero.
    for (size_t i = 4; i < 128; ++i)
        for (size_t b = 0; b < BandFrame::kRecordBytes; ++b)
            ASSERT_EQ(f.Record(i)[b], 0) << i;
}

TEST(BandStage, FramesDecodeBackToTheComposite)
{
    for (int direction : {0, 1}) {
        StageFixture f;
        // Three threads do not divide the 32 columns evenly, so the result must not depend on
        // equal shares.
        f.Build(0, 0, 3);
        uint8_t* data = f.Begin(direction);
        std::mt19937 rng(static_cast<unsigned>(direction + 5));
        std::vector<uint8_t> composite(static_cast<size_t>(f.comp->DataBytes()));
        for (auto& b : composite)
            b = static_cast<uint8_t>(rng() & rng());  // some zero words as well
        // 9000 bytes are the first 1125 rows of 8 bytes, left without ink over the full width.
        for (size_t i = 0; i < 9000; ++i)
            composite[i] = 0;
        std::copy(composite.begin(), composite.end(), data);
        f.comp->RunBandStage(false);
        EXPECT_EQ(f.Decode(direction), composite) << direction;
        for (size_t i = 0; i < 128; ++i) {
            const uint8_t* rec = f.Record(i);
            uint32_t sum = 0;
            for (int w = 0; w < 208; ++w)
                sum += Be32(rec + 16 + 4 * w);
            ASSERT_EQ(sum, 0u) << i;
            ASSERT_EQ(Be32(rec + 36), i);
            ASSERT_EQ(Le32(rec + 4), 15u * i);
        }
        // The last four 32-bit words of each column's group stay zero.
        for (int w = 197; w < 201; ++w)
            EXPECT_EQ(Be32(f.Record(3) + 40 + 4 * w), 0u);
    }
}

TEST(BandStage, TwoBoardsGetTheirOwnHeads)
{
    StageFixture f;
    f.h.frames.boardHeads = {2, 2};
    f.h.frames.boardBytes = {1, 2};
    f.h.frames.addressWords = {0x237BBC9A, 0x237ABC9A};
    // Reversing the map sends head 0 to board 1, slot 1, so a stage that ignored the map would not
    // decode back to the input.
    f.h.frames.routingMap = {3, 2, 1, 0};  // head h goes to table entry 3 - h
    f.h.frames.routingTable = {BandFrameSettings::RouteEntry(0, 0), BandFrameSettings::RouteEntry(0, 1),
                               BandFrameSettings::RouteEntry(1, 0), BandFrameSettings::RouteEntry(1, 1)};
    f.Build(0, 0);
    uint8_t* data = f.Begin(1);
    std::mt19937 rng(3);
    std::vector<uint8_t> composite(static_cast<size_t>(f.comp->DataBytes()));
    for (auto& b : composite)
        b = static_cast<uint8_t>(rng());
    std::copy(composite.begin(), composite.end(), data);
    f.comp->RunBandStage(false);
    EXPECT_EQ(f.Decode(1), composite);
    // Board 1's records start after board 0's 2 x 32; its frames carry its own address.
    const uint8_t* rec = f.Record(64);
    EXPECT_EQ(rec[16], 2);
    EXPECT_EQ(Le32(rec + 20), 0x237ABC9Au);
    EXPECT_EQ(Be32(rec + 36), 0u);
    EXPECT_EQ(Le32(f.Record(65) + 4), 15u);
}

TEST(BandStage, EightHeadBoardsStepSevenMicroseconds)
{
    StageFixture f;
    f.h.frames.boardHeads = {8};
    f.h.frames.framedHeads = 8;
    f.Build(0, 0);
    f.Begin(1);
    f.comp->RunBandStage(false);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(Le32(f.Record(i) + 4), 7u * i);
    // Eight heads and 32 columns make 256 records, so this is the last one. No ink was drawn, but
    // with both skips off the pass is framed in full.
    EXPECT_EQ(Le32(f.Record(255) + 4), 7u * 255);
}

TEST(BandStage, BandIndicesFollowTheFirstDirection)
{
    struct Case {
        int firstDirection;
        std::array<int, 3> header, frames;
    };
    // With direction 0 first, the header and the frames of the first pass carry different indices,
    // 0 and 1, and agree from the second pass on. With direction 1 first, both count 0, 1, 2.
    const Case cases[] = {
        {0, {0, 2, 3}, {1, 2, 3}},
        {1, {0, 1, 2}, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        StageFixture f;
        f.Build(0, 0);
        for (int pass = 0; pass < 3; ++pass) {
            f.Begin((c.firstDirection + pass) % 2);
            f.comp->RunBandStage(false);
            EXPECT_EQ(f.comp->CurrentSlot()->Header()->bandIndex, c.header[static_cast<size_t>(pass)]);
            EXPECT_EQ(Be32(f.Record(5) + 32), static_cast<uint32_t>(c.frames[static_cast<size_t>(pass)]));
        }
    }
}

TEST(BandStage, BlankPassIsMarkedAndKeepsTheBandCounter)
{
    StageFixture f;
    f.Build(0, 1);
    uint8_t* data = f.Begin(1);
    // Ink is written although the pass is then declared blank, which shows that the argument
    // decides and not the data.
    data[100] = 0xFF;
    f.comp->RunBandStage(true);  // all channels blank: the head data is dropped
    EXPECT_EQ(f.comp->CurrentSlot()->Header()->blank, 1);
    EXPECT_EQ(f.comp->BandCounter(), 0);
    data = f.Begin(1);
    data[100] = 0xFF;
    f.comp->RunBandStage(false);
    const PassBlockHeader* header = f.comp->CurrentSlot()->Header();
    EXPECT_EQ(header->blank, 0);
    // The blank pass used up no index, so the first pass with ink still gets 0.
    EXPECT_EQ(header->bandIndex, 0);
    EXPECT_EQ(header->firstColumn, 0);   // skipBlankY alone does not trim
    EXPECT_EQ(header->lastColumn, 31);
}

TEST(BandStage, TrimsToTheOnlyInkedColumn)
{
    struct Case {
        int direction, pixel, column;
    };
    const Case cases[] = {{1, 0, 0}, {1, 31, 31}, {0, 0, 31}, {0, 31, 0}};
    for (const Case& c : cases) {
        StageFixture f;
        f.Build(1, 1);
        uint8_t* data = f.Begin(c.direction);
        const int rowBytes = f.comp->CompositeRowBytes();
        // Draws in row 5 and sets only the low bit of the pixel, so the search for ink must look
        // at both bit planes and not just at the first row. Pixel 31 is bit 0x01 of the row's byte
        // 7.
        data[static_cast<size_t>(5 * rowBytes + c.pixel / 4)] = static_cast<uint8_t>(0x40 >> (2 * (c.pixel % 4)));
        f.comp->RunBandStage(false);
        const PassBlockHeader* header = f.comp->CurrentSlot()->Header();
        EXPECT_EQ(header->firstColumn, c.column) << c.direction << " " << c.pixel;
        EXPECT_EQ(header->lastColumn, c.column);
    }
}

TEST(BandStage, SkipXAloneKeepsThePreviousRangeForABlankPass)
{
    StageFixture f;
    f.Build(1, 0);
    uint8_t* data = f.Begin(1);
    data[2] = 0x0C;  // pixel 10
    data[f.comp->CompositeRowBytes() + 5] = 0x03;  // pixel 23
    f.comp->RunBandStage(false);
    EXPECT_EQ(f.comp->CurrentSlot()->Header()->firstColumn, 10);
    EXPECT_EQ(f.comp->CurrentSlot()->Header()->lastColumn, 23);
    f.Begin(0);
    f.comp->RunBandStage(false);
    const PassBlockHeader* header = f.comp->CurrentSlot()->Header();
    EXPECT_EQ(header->blank, 0);
    // An empty pass has no inked column to take a range from. It is not marked blank without
    // skipBlankY, and the old range stays as it was, not mirrored for the other direction.
    EXPECT_EQ(header->firstColumn, 10);
    EXPECT_EQ(header->lastColumn, 23);
}

TEST(BandStage, RingOfTwoBlocks)
{
    StageFixture f;
    f.Build(0, 0);
    f.Begin(1);
    PassBlockSlot* first = f.comp->CurrentSlot();
    f.Begin(1);
    PassBlockSlot* second = f.comp->CurrentSlot();
    f.Begin(1);
    EXPECT_NE(first, second);
    // The third pass reuses the first block, so a block's contents hold only until the second
    // TakePassBlock after it was taken.
    EXPECT_EQ(f.comp->CurrentSlot(), first);
    // The frame area starts 192 bytes into the buffer, so records are addressed from frameArea and
    // not from the start of the buffer.
    EXPECT_EQ(first->frameArea, first->buffer + 192);
    EXPECT_EQ(first->dataBytes, f.comp->DataBytes());
    EXPECT_EQ(first->columns, 32);
}
