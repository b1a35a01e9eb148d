// Which frames a link accepts and how it binds to its board.
#include <gtest/gtest.h>

#include "tests/boardlink/support/LinkTestFrames.h"
#include "boardlink/link/Cwinpcap.h"

using linktest::AsRaw;
using linktest::BoardFrame;

// Hand-built frames go straight into HandleReceivedFrame, with no adapter, port or thread, and the
// getters then show what the link kept. The return value is 1 for an accepted frame and 0 for a
// dropped one. With board index -1 the first accepted frame fixes the board byte, so the order of
// frames on one link matters. Acceptance also marks the link connected and raises two flags that
// are cleared by taking them.
TEST(CwinpcapDispatch, SingleBoardBindsToTheFirstBoardAndDropsOthers) {
    Cwinpcap link;
    link.SetBoardIndex(-1);
    EXPECT_EQ(link.HandleReceivedFrame(AsRaw(BoardFrame(0x02, 0x7B, 4, 132, 0x55))), 1);
    EXPECT_EQ(link.GetLearnedBoardByte(), 0x02);
    EXPECT_EQ(link.GetPcByte(), 0x7B);
    // Frame bytes 1, 0, 11 and 10 from the top down: 0x23, the PC byte 0x7B, 0xBC, 0x9A.
    EXPECT_EQ(link.GetPcWord(), 0x237BBC9Au);
    EXPECT_EQ(link.GetReceivedSourceByte7(), 0x55000000u);
    EXPECT_EQ(link.HandleReceivedFrame(AsRaw(BoardFrame(0x03))), 0);
    EXPECT_EQ(link.HandleReceivedFrame(AsRaw(BoardFrame(0x02))), 1);
}

TEST(CwinpcapDispatch, MultiBoardExpectsItsIndexOrTwiceItForAnotherPcByte) {
    // All cases run with index 1: PC byte 0x7B expects board byte 1, while 0x7A expects 2 * 1 = 2.
    struct Case {
        uint8_t pcByte, boardByte;
        uint8_t accepted;
    } cases[] = {{0x7B, 1, 1}, {0x7B, 2, 0}, {0x7A, 2, 1}, {0x7A, 1, 0}};
    for (const auto& c : cases) {
        Cwinpcap link;
        link.SetBoardIndex(1);
        EXPECT_EQ(link.HandleReceivedFrame(AsRaw(BoardFrame(c.boardByte, c.pcByte))), c.accepted)
            << int(c.pcByte) << "/" << int(c.boardByte);
        if (c.accepted) {
            EXPECT_EQ(link.GetLearnedBoardByte(), c.boardByte);
            EXPECT_EQ(link.GetPcWord(), 0x2300BC9Au | (uint32_t(c.pcByte) << 16));
        } else {
            EXPECT_EQ(link.GetLearnedBoardByte(), -1);
            EXPECT_FALSE(link.IsConnected());
        }
    }
}

TEST(CwinpcapDispatch, CorruptForeignAndShortFramesAreDropped) {
    auto good = BoardFrame(0);
    struct Case {
        const char* what;
        size_t at;  // byte to change; ~0 = truncate
        uint8_t value;
    } cases[] = {{"checksum bit", 40, 0x01},  {"pattern byte 1", 1, 0x24}, {"pattern byte 5", 5, 0x98},
                 {"pattern byte 8", 8, 0x57}, {"pattern byte 11", 11, 0xBD}};
    for (const auto& c : cases) {
        Cwinpcap link;
        link.SetBoardIndex(-1);
        auto f = good;
        // XOR with a nonzero value is certain to change the byte, whatever it held.
        f[c.at] ^= c.value;
        EXPECT_EQ(link.HandleReceivedFrame(AsRaw(f)), 0) << c.what;
        EXPECT_FALSE(link.TakeFrameReceived()) << c.what;
    }
    Cwinpcap link;
    link.SetBoardIndex(-1);
    for (size_t n : {0u, 1u, 15u}) {
        std::vector<uint8_t> f(good.begin(), good.begin() + long(n));
        EXPECT_EQ(link.HandleReceivedFrame(AsRaw(f)), 0) << n;
    }
    // A wire length that claims more than was captured sums only what is there.
    RawFrame r = AsRaw(good);
    r.wireLength = 5000;
    EXPECT_EQ(link.HandleReceivedFrame(r), 1);
}

TEST(CwinpcapDispatch, AcceptedFrameRaisesLinkStateOnce) {
    Cwinpcap link;
    link.SetBoardIndex(-1);
    EXPECT_FALSE(link.IsConnected());
    EXPECT_TRUE(link.IsSearching());
    ASSERT_EQ(link.HandleReceivedFrame(AsRaw(BoardFrame(0))), 1);
    EXPECT_TRUE(link.IsConnected());
    EXPECT_FALSE(link.IsSearching());
    // Peeking leaves the event in place, so the take that follows still finds it.
    EXPECT_TRUE(link.PeekLinkUpEvent());
    EXPECT_TRUE(link.TakeLinkUpEvent());
    EXPECT_FALSE(link.TakeLinkUpEvent());
    EXPECT_TRUE(link.TakeFrameReceived());
    EXPECT_FALSE(link.TakeFrameReceived());
    ASSERT_EQ(link.HandleReceivedFrame(AsRaw(BoardFrame(0))), 1);
    // The link was already up, so a second accepted frame is no new link-up event.
    EXPECT_FALSE(link.TakeLinkUpEvent());
}
