// ripsend against the RIP receive server on loopback.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "operations/intake/RipReceiveServer.h"
#include "printdata/RipDataQueue.h"
#include "tools/ripsend/RipSend.h"

namespace {

// Puts a receive server in front of a queue for four colours and one group. The server's callback
// stores how a stream ended in result_ under mutex_, and WaitResult takes it out again, so a test
// calls WaitResult once for each stream before it sends the next.
class RipSendTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RipDataQueue::ReceiverConfig config;
        config.patternFlag = &pattern_;
        config.printingFlag = &printing_;
        config.colourCount = 4;
        config.groupCount = 1;
        queue_.Configure(config);
        RipReceiveServer::Options options;
        options.acceptPollMs = 10;
        options.streamEnded = [this](const RipStreamResult& r) {
            std::lock_guard<std::mutex> hold(mutex_);
            result_ = r;
            changed_.notify_all();
        };
        server_ = std::make_unique<RipReceiveServer>(queue_, options);
        ASSERT_TRUE(server_->Start());
    }

    RipStreamResult WaitResult()
    {
        std::unique_lock<std::mutex> hold(mutex_);
        // The condition is tested under the lock before any waiting, so a stream that ended before
        // this call is not missed.
        changed_.wait_for(hold, std::chrono::seconds(10), [this] { return result_.has_value(); });
        EXPECT_TRUE(result_.has_value());
        RipStreamResult r = result_.value_or(RipStreamResult{});
        // Emptied so that the next call waits for the next stream instead of returning this one.
        result_.reset();
        return r;
    }

    // The received rows as a stream again, with the header the sender made.
    std::vector<uint8_t> Received(const std::vector<uint8_t>& sent, size_t headerSize)
    {
        // The queue gives out rows without a header, and CountRipDots needs one to read them, so
        // the sender's is put in front.
        std::vector<uint8_t> stream(sent.begin(), sent.begin() + long(headerSize));
        const uint32_t lineBytes = queue_.GetHeader().bytesPerLine;
        while (const char* line = queue_.Pop())
            stream.insert(stream.end(), line, line + lineBytes);
        return stream;
    }

    // The queue's configuration points at these two. Members are destroyed in reverse order, so
    // standing before queue_ they outlive it.
    uint8_t pattern_ = 0, printing_ = 0;
    RipDataQueue queue_{"127.0.0.1", 0};
    std::unique_ptr<RipReceiveServer> server_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<RipStreamResult> result_;
};

TEST_F(RipSendTest, MadeUpJobsArriveWithTheDotsTheSenderCounted)
{
    struct Case {
        bool legacy, encipher;
        size_t segment;
    };
    // The segments send the job in large pieces, in pieces of 7 bytes that cut across header and
    // lines, and byte by byte. A width of 301 dots at 2 bits is 602 bits, so a line takes 76 bytes
    // and ends in 6 bits of padding.
    for (const Case c : {Case{false, false, 65536}, Case{false, true, 7}, Case{true, false, 1}}) {
        SCOPED_TRACE(std::to_string(c.legacy) + std::to_string(c.encipher) + " " + std::to_string(c.segment));
        RipJobShape shape;
        shape.width = 301;
        shape.height = 7;
        shape.legacy = c.legacy;
        shape.encipher = c.encipher;
        const std::vector<uint8_t> job = BuildRipJob(shape);
        const std::vector<uint64_t> dots = CountRipDots(job);
        ASSERT_EQ(dots.size(), 4u);
        // A channel without dots would compare equal even if its rows were lost.
        for (uint64_t d : dots)
            EXPECT_GT(d, 0u);
        RipSendPlan plan;
        plan.segment = c.segment;
        const RipSendResult sent = SendRipStream("127.0.0.1", server_->Port(), job, plan);
        EXPECT_TRUE(sent.ok) << sent.error;
        EXPECT_EQ(sent.sent, job.size());
        EXPECT_EQ(WaitResult().end, RipStreamEnd::Complete);
        EXPECT_EQ(CountRipDots(Received(job, c.legacy ? 48 : 84)), dots);
        EXPECT_EQ(queue_.GetHeader().width, 301u);
    }
}

// Dots by drop size: a line of the first channel holding the values 0, 1, 2, 3, 3.
TEST(RipSendDots, CountedByChannelAndValue)
{
    RipJobShape shape;
    shape.width = 5;
    shape.height = 1;
    shape.channels = 2;
    std::vector<uint8_t> job = BuildRipJob(shape);
    ASSERT_EQ(job.size(), 84u + 2 * 2);  // lines of 2 bytes
    std::fill(job.begin() + 84, job.end(), uint8_t(0));
    job[84] = 0x1B;  // 00 01 10 11
    job[85] = 0xFF;  // 11, then padding past the width that is not counted
    const std::vector<std::array<uint64_t, 4>> dots = CountRipDotsBySize(job);
    ASSERT_EQ(dots.size(), 2u);
    // 0x1B read from the high bits is 0, 1, 2, 3, and the top two bits of 0xFF give the fifth dot,
    // 3. The slot for value 0 stays 0 although one dot has it, because empty dots are not counted.
    EXPECT_EQ(dots[0], (std::array<uint64_t, 4>{0, 1, 1, 2}));
    EXPECT_EQ(dots[1], (std::array<uint64_t, 4>{}));
    EXPECT_EQ(CountRipDots(job), (std::vector<uint64_t>{4, 0}));
}

TEST_F(RipSendTest, TheProgramPausesAndClosesMidStreamOnRequest)
{
    const std::string port = std::to_string(server_->Port());
    const char* paused[] = {"ripsend", "--height", "4", "--pause-after", "100", "--pause-ms", "50", "127.0.0.1", port.c_str()};
    EXPECT_EQ(RipSendMain(9, paused), 0);
    EXPECT_EQ(WaitResult().end, RipStreamEnd::Complete);
    // 4 lines in each of 4 channels make 16 rows.
    EXPECT_EQ(queue_.GetReceivedRowCount(), 16);
    // The first stream's rows are taken out before the second stream uses the same queue.
    while (queue_.Pop() != nullptr) {
    }

    const char* broken[] = {"ripsend", "--close-after", "300", "--segment", "10", "127.0.0.1", port.c_str()};
    // Closing early was asked for, so the sender still ends with 0; the break shows only on the
    // receiving side.
    EXPECT_EQ(RipSendMain(7, broken), 0);
    const RipStreamResult r = WaitResult();
    EXPECT_EQ(r.end, RipStreamEnd::Broken);
    // Of the 300 bytes sent 84 are the header. The other 216 hold 4 whole rows of 50 bytes, and
    // the 16 left over do not count as a row.
    EXPECT_EQ(r.rows, (300u - 84u) / 50u);
    EXPECT_TRUE(queue_.TakeStreamBroken());

    const char* bad[] = {"ripsend", "--width", "-3", "127.0.0.1", port.c_str()};
    // A negative width and, below, a missing port both end with 2.
    EXPECT_EQ(RipSendMain(5, bad), 2);
    const char* noPort[] = {"ripsend", "127.0.0.1"};
    EXPECT_EQ(RipSendMain(2, noPort), 2);
}

}  // namespace
