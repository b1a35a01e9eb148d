/*
 * Exercises in-memory ports, a named in-memory network and the record format for bulk sending.
 * Frames go in singly through Send, or packed by AppendRecord into a run for TransmitRecords, and
 * come out of another port's Receive. The tests read its result as 1 for a frame, 0 for none in
 * the given time and -1 for a closed port. A receive with zero wait serves as the check that a
 * queue is empty, so it has to follow the sends it judges.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>
#include <vector>

#include "platform/net/BandRecord.h"
#include "platform/net/MemoryNetwork.h"
#include "platform/net/MemoryPort.h"

namespace {
// Byte i holds tag + i modulo 256, so Frame(1) runs 1, 2, ... 60, and frames of different tags
// already differ in their first byte.
std::vector<uint8_t> Frame(uint8_t tag, size_t length = 60) {
    std::vector<uint8_t> f(length);
    for (size_t i = 0; i < length; ++i) f[i] = uint8_t(tag + i);
    return f;
}

// Splits the time into seconds and a remainder: 1500000 would be stored as 1 and 500000. Both
// length fields get the full frame size.
void AppendRecord(std::vector<uint8_t>& run, const std::vector<uint8_t>& frame, uint32_t micros) {
    BandRecordHeader h{micros / 1000000, micros % 1000000, uint32_t(frame.size()), uint32_t(frame.size())};
    // The old size is kept as an offset, not a pointer, because resize may move the buffer. The
    // header's room must exist before it is written, and the frame bytes then follow it directly.
    size_t at = run.size();
    run.resize(at + kBandRecordHeaderSize);
    WriteBandRecordHeader(run.data() + at, h);
    run.insert(run.end(), frame.begin(), frame.end());
}
}  // namespace

TEST(MemoryPort, PairCarriesFramesBothWaysAndNotBackToTheSender) {
    auto [a, b] = MemoryPort::CreatePair();
    auto f1 = Frame(1), f2 = Frame(2, 100);
    ASSERT_EQ(a->Send(f1.data(), f1.size()), 0);
    ASSERT_EQ(b->Send(f2.data(), f2.size()), 0);
    RawFrame got;
    ASSERT_EQ(b->Receive(got, 100), 1);
    EXPECT_EQ(got.bytes, f1);
    EXPECT_EQ(got.wireLength, f1.size());
    ASSERT_EQ(a->Receive(got, 100), 1);
    EXPECT_EQ(got.bytes, f2);
    // Each side has taken its one frame by now, so a frame echoed to its own sender would show up
    // here.
    EXPECT_EQ(a->Receive(got, 0), 0);
    EXPECT_EQ(b->Receive(got, 0), 0);
}

TEST(MemoryPort, ClosedPortFailsAndDropsWhatWasSentMeanwhile) {
    auto [a, b] = MemoryPort::CreatePair();
    b->Close();
    auto f = Frame(7);
    EXPECT_EQ(b->Send(f.data(), f.size()), -1);
    RawFrame got;
    EXPECT_EQ(b->Receive(got, 0), -1);
    // The sender is not told that the far end is closed: its send still succeeds.
    EXPECT_EQ(a->Send(f.data(), f.size()), 0);
    ASSERT_EQ(b->Open("again"), 0);
    EXPECT_EQ(b->AdapterName(), "again");
    // Zero, not 1: the frame sent while the port was closed must not be waiting after it is opened
    // again.
    EXPECT_EQ(b->Receive(got, 0), 0);
}

TEST(MemoryPort, CloseWakesABlockedReceiver) {
    auto [a, b] = MemoryPort::CreatePair();
    // 99 is none of the results Receive gives, so it means that the thread has not returned yet.
    std::atomic<int> result{99};
    std::thread t([&, port = b.get()] {
        RawFrame got;
        result = port->Receive(got, 60000);
    });
    // The receiver may not have reached Receive when Close first runs. Repeating it covers both
    // orders, and either way the result must be -1, long before the 60 s wait is over.
    while (result == 99) {
        b->Close();
        std::this_thread::yield();
    }
    t.join();
    EXPECT_EQ(result, -1);
}

TEST(MemoryPort, ManySendersLoseNothing) {
    auto [a, b] = MemoryPort::CreatePair();
    constexpr int kThreads = 4, kEach = 2000;
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t) {
        senders.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                // Sender number plus low and high byte of i make each frame unique: i = 1999 is
                // sent as 207 and 7.
                uint8_t f[8] = {uint8_t(t), uint8_t(i), uint8_t(i >> 8)};
                a->Send(f, sizeof f);
            }
        });
    }
    std::set<int> seen;
    RawFrame got;
    // Ends at the full count or after 2 s without a frame, so a lost frame fails the count below
    // instead of hanging the test.
    while (int(seen.size()) < kThreads * kEach && b->Receive(got, 2000) == 1) {
        // Rebuilds i and adds 100000 per sender. As i stays below 2000, keys of different senders
        // cannot meet: sender 3 with i = 1999 gives 301999. A frame delivered twice does not raise
        // the count.
        seen.insert(got.bytes[0] * 100000 + got.bytes[1] + got.bytes[2] * 256);
    }
    for (auto& s : senders) s.join();
    EXPECT_EQ(int(seen.size()), kThreads * kEach);
}

TEST(MemoryPort, TransmitRecordsSendsWholeRecordsAndStopsAtAMalformedOne) {
    auto [a, b] = MemoryPort::CreatePair();
    std::vector<uint8_t> run;
    AppendRecord(run, Frame(1, 832), 0);
    AppendRecord(run, Frame(2, 832), 15);
    const size_t good = run.size();
    // The result is the number of bytes used up, which here is the whole run.
    EXPECT_EQ(a->TransmitRecords(run.data(), run.size(), true), good);
    // A third record whose length runs past the end.
    AppendRecord(run, Frame(3, 832), 30);
    // One byte less leaves the third header announcing 832 bytes with 831 present. The two records
    // before it are still sent, and the result points at the start of the bad one.
    run.resize(run.size() - 1);
    EXPECT_EQ(a->TransmitRecords(run.data(), run.size(), false), good);
    RawFrame got;
    int frames = 0;
    while (b->Receive(got, 0) == 1) {
        EXPECT_EQ(got.bytes.size(), 832u);
        ++frames;
    }
    // Two whole records from each of the two calls.
    EXPECT_EQ(frames, 4);
}

// A burst of band records goes no faster than the far end takes it, so a command sent after the
// burst waits behind at most the backlog; nothing is lost on the way.
TEST(MemoryPort, TransmitRecordsWaitsWhileTheFarEndLags) {
    auto [a, b] = MemoryPort::CreatePair();
    // Three times the backlog, so the sender cannot finish without waiting for the reader.
    const size_t total = 3 * MemoryHub::kBulkBacklog;
    std::vector<uint8_t> run;
    for (size_t i = 0; i < total; ++i) AppendRecord(run, Frame(uint8_t(i), 832), uint32_t(i));
    std::atomic<bool> sent{false};
    std::atomic<size_t> taken{0};
    std::thread reader([&, port = b.get()] {
        RawFrame got;
        // A slow far end: one frame at a time, until the sender is done.
        while (!sent.load()) {
            if (port->Receive(got, 10) == 1) ++taken;
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    });
    EXPECT_EQ(a->TransmitRecords(run.data(), run.size(), false), run.size());
    sent = true;
    // The reader must be gone before the rest is counted, or both would take frames from the same
    // port.
    reader.join();
    size_t left = 0;
    RawFrame got;
    while (b->Receive(got, 0) == 1) ++left;
    EXPECT_LE(left, MemoryHub::kBulkBacklog) << "the burst ran ahead of the far end";
    // Frames taken during the burst and those left after it must add up to the total, which shows
    // that waiting drops none.
    EXPECT_EQ(taken.load() + left, total);
}

// A far end that takes nothing is waited for once, then the burst goes out as it can.
TEST(MemoryPort, TransmitRecordsToAFarEndThatNeverReadsEnds) {
    auto [a, b] = MemoryPort::CreatePair();
    // Ten records more than the backlog, so the last ones meet a full queue that nobody drains.
    const size_t total = MemoryHub::kBulkBacklog + 10;
    std::vector<uint8_t> run;
    for (size_t i = 0; i < total; ++i) AppendRecord(run, Frame(uint8_t(i), 832), uint32_t(i));
    EXPECT_EQ(a->TransmitRecords(run.data(), run.size(), false), run.size());
    size_t held = 0;
    RawFrame got;
    while (b->Receive(got, 0) == 1) ++held;
    // All of them are held, so the backlog is a mark for waiting and not a capacity at which
    // frames are dropped.
    EXPECT_EQ(held, total);
}

TEST(MemoryNetwork, PortsOpenOnlyKnownAdaptersAndShareTheWire) {
    MemoryNetwork net;
    // Attaching also makes the name known: ports can open eth1 below without an AddAdapter call
    // for it.
    auto board = net.Attach("eth1");
    net.AddAdapter("eth2");
    auto pc1 = net.CreatePort();
    auto pc2 = net.Factory()();
    EXPECT_FALSE(pc1->IsOpen());
    EXPECT_EQ(pc1->Open("eth9"), -1);
    EXPECT_EQ(pc1->Open(""), -1);
    ASSERT_EQ(pc1->Open("eth1"), 0);
    // Two ports may open the same adapter, and each receives its own copy of the frame sent by the
    // board.
    ASSERT_EQ(pc2->Open("eth1"), 0);
    auto f = Frame(5);
    board->Send(f.data(), f.size());
    RawFrame got;
    EXPECT_EQ(pc1->Receive(got, 100), 1);
    EXPECT_EQ(pc2->Receive(got, 100), 1);
    // The other adapter hears nothing of eth1.
    ASSERT_EQ(pc2->Open("eth2"), 0);
    board->Send(f.data(), f.size());
    EXPECT_EQ(pc2->Receive(got, 0), 0);
    EXPECT_EQ(net.AdapterNames(), (std::vector<std::string>{"eth1", "eth2"}));
}

TEST(BandRecord, HeaderIsLittleEndianAndBoundedByTheRun) {
    uint8_t buf[16 + 4] = {};
    // The fields are four bytes each. The first is stored as 04 03 02 01, and the two lengths
    // start at offsets 8 and 12.
    WriteBandRecordHeader(buf, {0x01020304, 999999, 4, 60});
    EXPECT_EQ(buf[0], 0x04);
    EXPECT_EQ(buf[3], 0x01);
    EXPECT_EQ(buf[8], 4);
    EXPECT_EQ(buf[12], 60);
    BandRecordHeader h;
    ASSERT_TRUE(ReadBandRecordHeader(buf, buf + sizeof buf, h));
    EXPECT_EQ(h.seconds, 0x01020304u);
    EXPECT_EQ(h.microseconds, 999999u);
    // The ull suffix matters: 16909060 seconds times 1000000 does not fit in 32 bits.
    EXPECT_EQ(BandRecordMicros(h), 0x01020304ull * 1000000 + 999999);
    // One byte short, the 16-byte header is complete but its 4 data bytes no longer fit. With 15
    // bytes the header itself is cut.
    EXPECT_FALSE(ReadBandRecordHeader(buf, buf + sizeof buf - 1, h));
    EXPECT_FALSE(ReadBandRecordHeader(buf, buf + 15, h));
}
