/*
 * Exercises a bounded queue of raster lines: SetHeader fixes the slot size, Push and PushLines
 * store lines, and Pop or PopInto hand them out oldest first. Each test line starts with a
 * sequence number, so a lost, reordered or overwritten line shows as a wrong number. The RipQueue
 * fixture swaps the queue's sleep for a recorder, which lets tests assert waits without spending
 * them. A full ring blocks the writer until a pop makes room or the queue is stopped, so those two
 * cases use real threads.
 */
#include "printdata/RipDataQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr uint32_t kSlots = RipDataQueue::kSlotCount;

// A byte holds four pixels here, so 8 bytes give a width of 32. The product is unsigned:
// 0xFFFFFFFF wraps to 0xFFFFFFFC instead of overflowing.
PRN_HEADER HeaderWithLine(uint32_t bytesPerLine)
{
    PRN_HEADER h;
    h.width = bytesPerLine * 4;
    h.height = 10;
    h.bytesPerLine = bytesPerLine;
    return h;
}

// Lines carry their sequence number in their first four bytes.
std::vector<char> Line(uint32_t seq, uint32_t bytes = 8)
{
    // The copy below writes four bytes, so bytes must be at least 4.
    std::vector<char> l(bytes, char(0x5A));
    std::memcpy(l.data(), &seq, 4);
    return l;
}

uint32_t Seq(const char* line)
{
    uint32_t v;
    // Copied rather than cast, because a char pointer carries no promise of 4-byte alignment.
    std::memcpy(&v, line, 4);
    return v;
}

// Records the waits instead of sleeping.
struct FakeSleep {
    // Guards calls, as a wait may be recorded on one thread while the test thread takes the list.
    std::mutex m;
    std::vector<int> calls;
    RipDataQueue::SleepFn Fn()
    {
        // The function keeps a pointer to this object, so the recorder must exist whenever the
        // queue waits.
        return [this](int ms) {
            std::lock_guard<std::mutex> lock(m);
            calls.push_back(ms);
        };
    }
    std::vector<int> Take()
    {
        std::lock_guard<std::mutex> lock(m);
        // Empties the list as it returns it, so each Take reports the waits since the one before.
        return std::exchange(calls, {});
    }
};

class RipQueue : public ::testing::Test {
protected:
    RipQueue() { q.SetSleepForTest(sleep.Fn()); }
    // Joins the lines into one block and stores them with a single PushLines call; bytes is the
    // length of a source line and may differ from the slot size.
    void Fill(uint32_t first, uint32_t count, uint32_t bytes = 8)
    {
        std::vector<char> lines;
        for (uint32_t i = 0; i < count; ++i) {
            auto l = Line(first + i, bytes);
            lines.insert(lines.end(), l.begin(), l.end());
        }
        q.PushLines(lines.data(), int(bytes), int(count));
    }
    RipDataQueue q;
    FakeSleep sleep;
};

TEST_F(RipQueue, PushBeforeHeaderStoresNothing)
{
    auto l = Line(1);
    EXPECT_EQ(0, q.Push(l.data(), 8));
    EXPECT_EQ(0, q.PushLines(l.data(), 8, 1));
    EXPECT_EQ(0, q.GetPendingCount());
    EXPECT_EQ(nullptr, q.Pop());
    // The parentheses make this ten waits of 10 ms: Pop retries on an empty queue before it gives
    // up with null.
    EXPECT_EQ(std::vector<int>(10, 10), sleep.Take());
}

TEST_F(RipQueue, LinesKeepTheirOrderAcrossTheWrap)
{
    ASSERT_TRUE(q.SetHeader(HeaderWithLine(8)));
    uint32_t next = 0;
    // Keep a few lines pending while the write position passes the end of the ring twice.
    for (uint32_t i = 0; i < 2 * kSlots + 7; ++i) {
        auto l = Line(i);
        q.Push(l.data(), 8);
        // The first pop comes at i = 5, with six lines pending; from then on each push is matched
        // by a pop and five stay behind.
        if (q.GetPendingCount() > 5) {
            const char* p = q.Pop();
            ASSERT_NE(nullptr, p);
            ASSERT_EQ(next++, Seq(p));
        }
    }
    EXPECT_EQ(5, q.GetPendingCount());
    while (const char* p = q.Pop()) {
        ASSERT_EQ(next++, Seq(p));
        // Leaves before the loop condition pops an empty queue.
        if (q.GetPendingCount() == 0)
            break;
    }
    EXPECT_EQ(2 * kSlots + 7, next);
}

TEST_F(RipQueue, FullRingHoldsTheWriterAndKeepsUnreadLines)
{
    ASSERT_TRUE(q.SetHeader(HeaderWithLine(8)));
    Fill(0, kSlots - 5);
    std::atomic<bool> writerDone{false};
    std::thread writer([&] {
        Fill(kSlots - 5, 10); // five fit, five must wait
        writerDone = true;
    });
    // Waits until the writer has used the last five free slots; the pops below must not start
    // earlier, or the ring might never be seen full.
    while (q.GetPendingCount() < int(kSlots))
        std::this_thread::yield();
    // Five lines still have no slot, so the call cannot have returned.
    EXPECT_FALSE(writerDone.load());
    // The oldest lines are intact: nothing was written over them.
    for (uint32_t i = 0; i < 5; ++i) {
        const char* p = q.Pop();
        ASSERT_NE(nullptr, p);
        EXPECT_EQ(i, Seq(p));
    }
    // Five pops freed five slots, just enough for the writer to finish; joining before them would
    // hang.
    writer.join();
    // kSlots - 5 stored, 10 added and 5 popped leave exactly kSlots.
    EXPECT_EQ(int(kSlots), q.GetPendingCount());
    for (uint32_t i = 5; i < kSlots + 5; ++i) {
        const char* p = q.Pop();
        ASSERT_NE(nullptr, p);
        ASSERT_EQ(i, Seq(p));
    }
    EXPECT_EQ(0, q.GetPendingCount());
}

TEST_F(RipQueue, PushThrottlesOnlyAboveNinetyThousand)
{
    ASSERT_TRUE(q.SetHeader(HeaderWithLine(8)));
    Fill(0, RipDataQueue::kNearlyFullLines - 1);
    auto l = Line(0);
    // Reaching the mark is not yet nearly full; the next push goes one past it and brings the flag
    // and a single pause of 1000 ms.
    EXPECT_EQ(RipDataQueue::kNearlyFullLines, q.Push(l.data(), 8));
    EXPECT_FALSE(q.IsNearlyFull());
    EXPECT_TRUE(sleep.Take().empty());
    EXPECT_EQ(RipDataQueue::kNearlyFullLines + 1, q.Push(l.data(), 8));
    EXPECT_TRUE(q.IsNearlyFull());
    EXPECT_EQ(std::vector<int>{1000}, sleep.Take());
    // PushLines leaves the pause to its callers.
    Fill(0, 3);
    EXPECT_TRUE(sleep.Take().empty());
}

TEST_F(RipQueue, PushLinesWithNoLinesReturnsThePendingCount)
{
    ASSERT_TRUE(q.SetHeader(HeaderWithLine(8)));
    Fill(0, 3);
    auto l = Line(0);
    // A count of zero stores nothing, but the return value is still the pending count and not 0.
    EXPECT_EQ(3, q.PushLines(l.data(), 8, 0));
    EXPECT_EQ(3, q.GetPendingCount());
}

TEST_F(RipQueue, LinesAreCutOrPaddedToTheSlot)
{
    ASSERT_TRUE(q.SetHeader(HeaderWithLine(8)));
    std::vector<char> longLine(12, char(0x11)), shortLine(5, char(0x22));
    // Twelve bytes are cut to the 8-byte slot, eight fit exactly, and five are followed by three
    // zero bytes.
    q.Push(longLine.data(), 12);
    q.Push(longLine.data(), 8);
    q.Push(shortLine.data(), 5);
    const char* p = q.Pop();
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(0, std::memcmp(p, longLine.data(), 8));
    ASSERT_NE(nullptr, q.Pop());
    p = q.Pop();
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(std::vector<char>({0x22, 0x22, 0x22, 0x22, 0x22, 0, 0, 0}), std::vector<char>(p, p + 8));
}

TEST_F(RipQueue, ResetKeepsPendingLinesReadableForAnySlotSize)
{
    ASSERT_TRUE(q.SetHeader(HeaderWithLine(8)));
    Fill(0, 7);
    EXPECT_EQ(0u, Seq(q.Pop()));
    // Same-size or smaller slots keep the ring; larger ones reallocate it. Either way the
    // pending lines still come out in order and the count is unchanged.
    ASSERT_TRUE(q.SetHeader(HeaderWithLine(4)));
    EXPECT_EQ(6, q.GetPendingCount());
    // Four bytes are just enough for the sequence number, so it survives the cut to the smaller
    // slot.
    EXPECT_EQ(1u, Seq(q.Pop()));
    ASSERT_TRUE(q.SetHeader(HeaderWithLine(64)));
    EXPECT_EQ(5, q.GetPendingCount());
    std::vector<uint8_t> line(64);
    ASSERT_TRUE(q.PopInto(line.data(), line.size()));
    EXPECT_EQ(2u, Seq(reinterpret_cast<const char*>(line.data())));
    // The filler in bytes 4 to 7 went with the cut to four bytes; the larger slot pads with zeros.
    EXPECT_EQ(std::vector<uint8_t>(60, 0), std::vector<uint8_t>(line.begin() + 4, line.end()));
    Fill(100, 1, 64);
    for (uint32_t expected : {3u, 4u, 5u, 6u, 100u})
        EXPECT_EQ(expected, Seq(q.Pop()));
    EXPECT_EQ(0, q.GetPendingCount());
}

TEST_F(RipQueue, HeadersThatNeedNoOrAnImpossibleRingAreRefused)
{
    EXPECT_FALSE(q.SetHeader(HeaderWithLine(0)));
    EXPECT_FALSE(q.SetHeader(HeaderWithLine(0xFFFFFFFFu)));
    auto l = Line(1);
    // A refused header leaves no ring behind, so a push stores nothing, as before the first
    // header.
    EXPECT_EQ(0, q.Push(l.data(), 8));
    EXPECT_EQ(0, q.GetPendingCount());
}

TEST_F(RipQueue, ResetAfterJobDiscardsPendingLinesAndFreesTheRing)
{
    q.HoldReceiver();
    ASSERT_TRUE(q.SetHeader(HeaderWithLine(8)));
    Fill(0, 4);
    // Set beforehand, like the receiver hold above, so that the reset has something to clear.
    q.SetReceivedFile(true);
    q.ResetAfterJob();
    EXPECT_EQ(0, q.GetPendingCount());
    EXPECT_FALSE(q.IsReceiverHeld());
    EXPECT_FALSE(q.HasReceivedFile());
    EXPECT_TRUE(q.IsStreamEnded());
    auto l = Line(9);
    EXPECT_EQ(0, q.Push(l.data(), 8)); // no ring until the next header
    EXPECT_EQ(nullptr, q.Pop());
}

TEST_F(RipQueue, ReceivedRowsCountPushesOnly)
{
    ASSERT_TRUE(q.SetHeader(HeaderWithLine(8)));
    auto l = Line(1);
    q.Push(l.data(), 8);
    q.Push(l.data(), 8);
    // These five go through PushLines and do not raise the row count, which stays at the two
    // single pushes.
    Fill(0, 5);
    EXPECT_EQ(2, q.GetReceivedRowCount());
    q.Clear();
    EXPECT_EQ(0, q.GetReceivedRowCount());
}

TEST_F(RipQueue, EndOfStreamLetsTheReaderStopWaiting)
{
    ASSERT_TRUE(q.SetHeader(HeaderWithLine(8)));
    Fill(0, 2);
    q.EndStream();
    // Drained needs both an ended stream and an empty queue; two lines are still unread here.
    EXPECT_FALSE(q.IsDrained());
    EXPECT_EQ(0u, Seq(q.Pop()));
    EXPECT_EQ(1u, Seq(q.Pop()));
    EXPECT_TRUE(q.IsDrained());
    EXPECT_EQ(nullptr, q.Pop());
    EXPECT_TRUE(sleep.Take().empty()); // no waiting once the stream has ended
    // The next header opens a new stream.
    ASSERT_TRUE(q.SetHeader(HeaderWithLine(8)));
    EXPECT_FALSE(q.IsStreamEnded());
}

TEST_F(RipQueue, PoppedLineSurvivesAClear)
{
    ASSERT_TRUE(q.SetHeader(HeaderWithLine(8)));
    Fill(42, 1);
    const char* p = q.Pop();
    ASSERT_NE(nullptr, p);
    q.Clear();
    ASSERT_TRUE(q.SetHeader(HeaderWithLine(4096)));
    // A thousand larger lines are written after the clear, so a pointer into reused or freed ring
    // memory would no longer read 42.
    Fill(7, 1000, 4096);
    EXPECT_EQ(42u, Seq(p));
}

TEST_F(RipQueue, ReceiverFlagsAreTakenOnce)
{
    EXPECT_FALSE(q.TakeHeaderError());
    q.SetHeaderError();
    // Taking a flag reads and clears it in one step. The header error also has a lasting state,
    // which HasHeaderError shows until ClearHeaderError.
    EXPECT_TRUE(q.TakeHeaderError());
    EXPECT_FALSE(q.TakeHeaderError()); // reported once
    EXPECT_TRUE(q.HasHeaderError());
    q.ClearHeaderError();
    EXPECT_FALSE(q.HasHeaderError());
    q.SetStreamBroken();
    EXPECT_TRUE(q.TakeStreamBroken());
    EXPECT_FALSE(q.TakeStreamBroken());
    q.SetBindFailure();
    EXPECT_TRUE(q.TakeBindFailure());
    EXPECT_FALSE(q.TakeBindFailure());
    EXPECT_EQ("127.0.0.1", q.ServerAddress());
    EXPECT_EQ(9100, q.ServerPort());
}

// Real threads, real waits: stopping while the consumer pops and the producer is held by a
// full ring ends both cleanly (run under ASan and TSan).
TEST(RipQueueThreads, StopDuringConcurrentPopAndPush)
{
    for (int round = 0; round < 20; ++round) {
        RipDataQueue q;
        ASSERT_TRUE(q.SetHeader(HeaderWithLine(64)));
        std::atomic<bool> stopAll{false};
        std::atomic<uint64_t> popped{0};
        std::thread consumer([&] {
            std::vector<uint8_t> copy(64);
            while (!stopAll.load()) {
                if (const char* p = q.Pop()) {
                    // Reads the whole line, so a sanitizer sees any access to memory released by
                    // Stop.
                    std::memcpy(copy.data(), p, 64);
                    ++popped;
                }
            }
        });
        std::thread producer([&] {
            std::vector<char> lines(64 * 1000, char(round));
            while (!stopAll.load())
                q.PushLines(lines.data(), 64, 1000);
        });
        // Stops only once lines are flowing, so that the stop meets both threads at work.
        while (popped.load() < 2000)
            std::this_thread::yield();
        q.Stop();
        // Set between the two stops: a producer released by the first may enter PushLines again
        // before it sees the flag, and the second stop releases it for good.
        stopAll = true;
        q.Stop(); // frees a producer that refilled the ring meanwhile
        producer.join();
        consumer.join();
        EXPECT_EQ(0, q.GetPendingCount());
    }
}

} // namespace
