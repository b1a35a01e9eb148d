// Which head and nozzle a fired dot reaches: columns packed by the print engine's frame packer for
// two heads read back per head and data line, in both word sizes; the 16-bit head board's wiring
// gives every nozzle exactly one line.
#include <gtest/gtest.h>

#include <array>
#include <compare>
#include <set>
#include <vector>

#include "printdata/BandFrame.h"
#include "printdata/FramePacking.h"
#include "tools/boardsim/PassFiring.h"

namespace {

struct HeadDot {
    int head, line, value;
    auto operator<=>(const HeadDot&) const = default;
};

// One column for head positions 0 and 1 routed to slots 0 and 1 of a board of eight heads.
FiredPass PackOneColumn(int wordBytes, const std::set<HeadDot>& dots)
{
    constexpr int kHeads = 2, kBoardHeads = 8, kPlane = 400;
    BandFrameSettings f;
    f.mode16 = wordBytes == 2 ? 1 : 0;
    f.wordsPerHeadColumn = wordBytes == 2 ? 400 : 200;
    f.wordsPerColumn = kHeads * f.wordsPerHeadColumn;
    f.routingStart = 0;
    f.routingLength = kHeads;
    f.framedHeads = kBoardHeads;
    f.routingMap = {0, 1};
    f.routingTable = {BandFrameSettings::RouteEntry(0, 0), BandFrameSettings::RouteEntry(0, 1)};
    f.boardHeads = {kBoardHeads};
    f.boardBytes = {0};
    f.addressWords = {BandFrame::kDefaultAddressWord};

    // The column stream: high plane of every head, then the low plane; a head's bytes come a word
    // at a time, the heads' words interleaved.
    std::vector<uint8_t> column(size_t(2 * kPlane * kHeads), 0);
    for (const HeadDot& d : dots)
        for (int plane = 0; plane < 2; ++plane) {
            if (((d.value >> (1 - plane)) & 1) == 0) continue;
            const int b = plane * kPlane + d.line / 8;
            const size_t at = size_t((b / wordBytes * kHeads + d.head) * wordBytes + b % wordBytes);
            column[at] |= uint8_t(0x80 >> (d.line % 8));
        }
    std::vector<uint8_t> area(size_t(kBoardHeads) * BandFrame::kRecordBytes);
    FramePackParams p;
    p.frames = &f;
    p.stream = column.data();
    p.columnBytes = column.size();
    p.columns = 1;
    p.lastColumn = 0;
    p.area = area.data();
    PackBandFrames(p, 0, 1);

    FiredPass pass;
    pass.columns = 1;
    pass.headsPerColumn = kBoardHeads;
    for (int r = 0; r < kBoardHeads; ++r) {
        const uint8_t* record = area.data() + size_t(r) * BandFrame::kRecordBytes;
        pass.frames.Append(record + BandFrame::kHeaderBytes, BandFrame::kRecordBytes - BandFrame::kHeaderBytes);
    }
    return pass;
}

TEST(PassFiringHeads, PackedDotsComeBackOnTheirHeadAndLine)
{
    // Lines at the start, the end and inside a word of each plane; all three values.
    const std::set<HeadDot> dots = {{0, 0, 1}, {1, 0, 2}, {1, 13, 3}, {0, 1601, 2}, {1, 3199, 1}, {0, 3199, 3}};
    for (int wordBytes : {2, 4}) {
        SCOPED_TRACE(wordBytes);
        std::set<HeadDot> got;
        ForEachHeadDot(PackOneColumn(wordBytes, dots), wordBytes, [&](uint32_t column, int head, int line, int value) {
            EXPECT_EQ(column, 0u);
            EXPECT_TRUE(got.insert({head, line, value}).second) << head << " " << line;
        });
        EXPECT_EQ(got, dots);
    }
}

// Counting a band as it fires gives, per head slot and channel, what reading it back dot by dot
// gives, in both word sizes, with a dot on every line of both heads.
TEST(PassFiringHeads, CountsByHeadChannelAndSizeEqualTheDotsReadBack)
{
    std::set<HeadDot> dots;
    for (int line = 0; line < 3200; ++line) {
        dots.insert({0, line, 1 + line % 3});
        if (line % 7 != 0) dots.insert({1, line, 3 - line % 3});
    }
    for (int wordBytes : {2, 4}) {
        SCOPED_TRACE(wordBytes);
        const HeadWiring wiring = HeadWiring::ForHeadBoardVersion(wordBytes == 2 ? 0x9100 : 0x8100);
        ASSERT_EQ(wiring.wordBytes, wordBytes);
        const FiredPass pass = PackOneColumn(wordBytes, dots);
        ChannelSizeDots want{};
        std::vector<std::array<uint64_t, 4>> wantHeads(8, std::array<uint64_t, 4>{});
        ForEachHeadDot(pass, wordBytes, [&](uint32_t, int head, int line, int value) {
            const int channel = wiring.ChannelOfLine(line);
            ++want[size_t(3 * channel + value - 1)];
            ++wantHeads[size_t(head)][size_t(channel)];
        });
        ChannelSizeDots got{};
        std::vector<std::array<uint64_t, 4>> heads;
        CountBandDots(pass.frames, pass.headsPerColumn, wiring, got, heads);
        EXPECT_EQ(got, want);
        EXPECT_EQ(heads, wantHeads);
        // Each channel has a quarter of a head's lines.
        for (size_t c = 0; c < 4; ++c) EXPECT_EQ(heads[0][c], 800u) << c;
    }
}

// A channel is the nozzle row within its half of the head: two rows of 400 nozzles, 800 lines.
TEST(PassFiringHeads, ChannelOfALineIsItsNozzleRowWithinItsHalf)
{
    const HeadWiring sixteen = HeadWiring::ForHeadBoardVersion(0x9000);
    std::array<int, 4> perChannel{};
    for (int line = 0; line < 3200; ++line) {
        EXPECT_EQ(sixteen.ChannelOfLine(line), NozzleOfLine16(line).row % 4) << line;
        ++perChannel[size_t(sixteen.ChannelOfLine(line))];
    }
    EXPECT_EQ(perChannel, (std::array<int, 4>{800, 800, 800, 800}));
    const HeadWiring thirtyTwo = HeadWiring::ForHeadBoardVersion(0x8FFF);
    perChannel = {};
    for (int line = 0; line < 3200; ++line) ++perChannel[size_t(thirtyTwo.ChannelOfLine(line))];
    EXPECT_EQ(perChannel, (std::array<int, 4>{800, 800, 800, 800}));
}

TEST(PassFiringHeads, EveryNozzleOfTheSixteenBitHeadBoardHasOneLine)
{
    std::set<std::pair<int, int>> nozzles;
    for (int line = 0; line < 3200; ++line) {
        const HeadNozzle n = NozzleOfLine16(line);
        ASSERT_GE(n.row, 0);
        ASSERT_LT(n.row, 8);
        ASSERT_GE(n.nozzle, 0);
        ASSERT_LT(n.nozzle, 400);
        EXPECT_TRUE(nozzles.insert({n.row, n.nozzle}).second) << line;
    }
}

}  // namespace
