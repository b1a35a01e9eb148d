// Arbitrary frames that pass the address pattern and the checksum are handled or dropped, never
// read out of bounds (run under ASan and UBSan in CI).
#include <gtest/gtest.h>

#include <random>

#include "tests/boardlink/support/TestBoard.h"
#include "boardlink/link/Cwinpcap.h"
#include "boardlink/link/NetPacketHeader.h"

TEST(CwinpcapRobustness, HundredThousandHostileFramesAreHandledOrDropped) {
    auto codec = linktest::LoadBoardCodec();
    ASSERT_NE(codec, nullptr);
    Cwinpcap link;
    link.SetBoardIndex(-1);
    link.SetBoardNumber(1);
    link.SetCodec(codec.get());
    const auto status = linktest::BuildStatusFrame(*codec, {{"InitStatus", 1}, {"ParmType", 1}, {"PrinterIndex", 3}});
    std::mt19937 rng(12345);
    auto byte = [&] { return uint8_t(rng()); };
    const uint8_t head[12] = {0x7B, 0x23, 0xFC, 0x98, 0x10, 0x99, 0x00, 0x00, 0x56, 0x78, 0x9A, 0xBC};
    int accepted = 0;
    for (int i = 0; i < 100000; ++i) {
        RawFrame r;
        switch (i % 4) {
        case 0: {  // random body of random length and type, valid pattern and checksum
            const size_t n = rng() % 400;
            r.bytes.resize(n);
            for (auto& b : r.bytes) b = byte();
            for (size_t k = 0; k < 12 && k < n; ++k) r.bytes[k] = head[k];
            if (n >= 16) {
                r.bytes[14] = 0;
                r.bytes[15] = uint8_t(3 + rng() % 3);
            }
            if (n >= 20) NetPacketHeader::SetChecksum(r.bytes.data(), int32_t(n & ~size_t(3)));
            break;
        }
        case 1: {  // a real status frame with bits flipped, resealed half of the time
            r.bytes = status;
            for (int f = 0; f < 4; ++f) r.bytes[rng() % r.bytes.size()] ^= uint8_t(1u << (rng() % 8));
            for (size_t k = 0; k < 12; ++k) r.bytes[k] = head[k];
            if (rng() % 2) NetPacketHeader::SetChecksum(r.bytes.data(), int32_t(r.bytes.size()));
            break;
        }
        case 2: {  // short frames, cut anywhere
            r.bytes.assign(status.begin(), status.begin() + long(rng() % 90));
            break;
        }
        default: {  // wire length that disagrees with what was captured
            r.bytes = status;
            r.bytes.resize(rng() % status.size());
            break;
        }
        }
        r.wireLength = (i % 4 == 3) ? uint32_t(status.size() + rng() % 3000) : uint32_t(r.bytes.size());
        accepted += link.HandleReceivedFrame(r);
    }
    EXPECT_GT(accepted, 0);
    EXPECT_LE(link.GetStatusFrameCount(), 500);
}
