// Band records through a real raw socket: paced and as fast as possible, nothing lost or changed.
#include <gtest/gtest.h>

#include <vector>

#include "VethNetwork.h"
#include "platform/net/BandRecord.h"
#include "platform/net/PcapPort.h"

TEST(PcapPortVeth, BandRecordsArriveWholeAndInOrder) {
    const std::string why = VethNetwork::Unavailable();
    if (!why.empty()) GTEST_SKIP() << why;
    VethNetwork net(1);
    ASSERT_TRUE(net.ok()) << net.error();
    PcapPort pc, board;
    ASSERT_EQ(pc.Open(net.PcAdapter(0)), 0) << pc.LastError();
    net.InBoardNamespace([&] { ASSERT_EQ(board.Open(net.BoardAdapter(0)), 0) << board.LastError(); });

    constexpr int kRecords = 100;
    constexpr uint32_t kFrame = 832;
    std::vector<uint8_t> run;
    for (int i = 0; i < kRecords; ++i) {
        const uint32_t micros = uint32_t(i) * 15;
        BandRecordHeader h{micros / 1000000, micros % 1000000, kFrame, kFrame};
        const size_t at = run.size();
        run.resize(at + kBandRecordHeaderSize + kFrame, 0);
        WriteBandRecordHeader(run.data() + at, h);
        uint8_t* f = run.data() + at + kBandRecordHeaderSize;
        // A frame the kernel passes untouched: our own addresses, a length instead of a type.
        const uint8_t head[14] = {0x00, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0x7B, 0x23, 0xFC, 0x98, 0x10, 0x99, 0x03, 0x40};
        std::copy(head, head + 14, f);
        f[36] = uint8_t(i);
        f[500] = uint8_t(255 - i);
    }
    for (bool paced : {true, false}) {
        EXPECT_EQ(pc.TransmitRecords(run.data(), run.size(), paced), run.size()) << paced;
        for (int i = 0; i < kRecords; ++i) {
            RawFrame got;
            do {
                ASSERT_EQ(board.Receive(got, 2000), 1) << "record " << i << (paced ? " paced" : "");
            } while (got.bytes.size() < 12 || got.bytes[8] != 0xFC);  // not ours: kernel chatter
            ASSERT_EQ(got.bytes.size(), size_t(kFrame));
            EXPECT_EQ(got.bytes[36], uint8_t(i));
            EXPECT_EQ(got.bytes[500], uint8_t(255 - i));
        }
    }
    // A record that runs past the end stops the run there.
    EXPECT_EQ(pc.TransmitRecords(run.data(), run.size() - 1, false),
              size_t(kRecords - 1) * (kBandRecordHeaderSize + kFrame));
}
