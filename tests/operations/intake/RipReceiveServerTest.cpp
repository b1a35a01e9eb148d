// The RIP receive server against real TCP senders on loopback.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <thread>
#include <unistd.h>
#include <vector>

#include "common/AesEcb.h"
#include "common/CipherKeys.h"
#include "operations/intake/RipReceiveServer.h"
#include "platform/net/TcpListener.h"
#include "printdata/RipDataQueue.h"

namespace {

using Bytes = std::vector<uint8_t>;

// These tests send job streams over loopback TCP to a running receive server and check how each
// stream ended, where its rows went and which flags the queue raised. Job builds the header and
// rows with predictable bytes; the fixture owns the queue and the server. The server's callbacks
// store results and log lines under a mutex, and NextResult waits for them. A test usually starts
// the server, connects, sends, takes the result and then reads the ring or the job file. Whether
// the next sender is served depends on the state left in the queue, so the order of pops, flag
// takes and resets matters.
struct Job {
    uint32_t tag = kPrnMagicVKDR;
    uint32_t width = 100, height = 2, channels = 4, bytesPerLine = 25, xDpi = 360;
    bool legacy = false;
    bool enciphered = false;

    Bytes Header() const
    {
        // The legacy header has 48 bytes and the current one 84. Starting from zeros leaves every
        // field not stored below at 0.
        Bytes h(legacy ? 48 : 84, 0);
        PrnStoreLe32(&h[0], tag);
        if (legacy) {
            // Each pair is a byte offset in the legacy header and the value stored there, for
            // example the width at 20.
            const uint32_t fields[][2] = {{4, xDpi}, {8, 600}, {12, bytesPerLine}, {16, height},
                                          {20, width}, {28, channels}, {32, 2}};
            for (const auto& f : fields)
                PrnStoreLe32(&h[f[0]], f[1]);
            return h;
        }
        PRN_HEADER p;
        p.magic = tag;
        p.width = width;
        p.height = height;
        p.channels = channels;
        p.xDpi = xDpi;
        p.yDpi = 600;
        p.bytesPerLine = bytesPerLine;
        p.ToBytes(h.data());
        if (enciphered) {
            uint8_t key[16];
            GetPrnHeaderKey(key);
            // Only 80 of the 84 bytes are enciphered, five AES blocks of 16; the last four are no
            // full block and stay plain. The tag is inside the first block, so it cannot be
            // recognised before deciphering.
            AesEncryptEcb(key, 16, h.data(), h.data(), 80);
        }
        return h;
    }
    // Widening before the multiplication keeps large jobs from wrapping at 32 bits, such as 6
    // channels of 0xFFFFFFFF lines.
    uint64_t Rows() const { return uint64_t(channels) * height; }
    Bytes Row(uint64_t r) const
    {
        Bytes row(bytesPerLine);
        // Row 0 begins 1, 8, 15 and row 1 begins 32, 39, 46. As 31 is odd, the first byte repeats
        // only after 256 rows, so a lost, swapped or shifted row shows up in the largest
        // comparison here, 240 rows.
        for (size_t i = 0; i < row.size(); ++i)
            row[i] = uint8_t(r * 31 + i * 7 + 1);
        return row;
    }
    // The row count is a parameter so that a stream can hold fewer rows than its header declares,
    // which is how the broken streams are made.
    Bytes Stream(uint64_t rows) const
    {
        Bytes s = Header();
        for (uint64_t r = 0; r < rows; ++r) {
            const Bytes row = Row(r);
            s.insert(s.end(), row.begin(), row.end());
        }
        return s;
    }
};

class RipServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = std::filesystem::temp_directory_path() /
               ("rip_server_" + std::to_string(getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        config_.patternFlag = &pattern_;
        // The queue gets the address of the flag, so a test can change it while the server runs.
        config_.printingFlag = &printing_;
        // The channel count of a stream is compared with this: 4 channels go to the ring, while
        // the tests for the job file use 6.
        config_.colourCount = 4;
        config_.groupCount = 1;
        config_.xPrintResolution = 360;
        // The temp folder is not created here; one test puts a plain file in its place to make the
        // job file fail.
        config_.jobFilePath = (dir_ / "temp" / "tem.rip").string();
    }
    void TearDown() override
    {
        // The server must go first. The mutex, the condition variable and the lists its callbacks
        // use are declared after it, so without this reset they would be destroyed while the
        // server still existed.
        server_.reset();
        std::filesystem::remove_all(dir_);
    }

    void StartServer(const std::string& address = "127.0.0.1", int receiveTimeoutMs = 60000, int headerTimeoutMs = 5000)
    {
        // Port 0 lets the system pick a free port, which Connect then asks the server for;
        // parallel runs do not collide.
        queue_ = std::make_unique<RipDataQueue>(address, 0);
        queue_->Configure(config_);
        RipReceiveServer::Options options;
        options.receiveTimeoutMs = receiveTimeoutMs;
        options.headerTimeoutMs = headerTimeoutMs;
        options.acceptPollMs = 10;
        options.log = [this](const std::string& line) {
            std::lock_guard<std::mutex> hold(mutex_);
            log_.push_back(line);
        };
        options.streamEnded = [this](const RipStreamResult& r) {
            std::lock_guard<std::mutex> hold(mutex_);
            results_.push_back(r);
            changed_.notify_all();
        };
        server_ = std::make_unique<RipReceiveServer>(*queue_, options);
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(server_->Start());
    }

    TcpConnection Connect() const
    {
        // An open connection does not show that the server has accepted it: the system completes
        // connections in the listen queue. Tests of a waiting sender therefore look for a missing
        // result, not for a failed connect.
        TcpConnection c = TcpConnection::Connect("127.0.0.1", server_->Port(), 2000);
        EXPECT_TRUE(c.IsOpen());
        return c;
    }

    // Sends the bytes in segments of `segment` and leaves the connection open.
    static void Send(TcpConnection& c, const Bytes& bytes, size_t segment = 65536)
    {
        // The last segment may be shorter: 100 bytes in segments of 7 make 14 calls of 7 bytes and
        // one of 2.
        for (size_t at = 0; at < bytes.size(); at += segment)
            ASSERT_GT(c.SendAll(bytes.data() + at, std::min(segment, bytes.size() - at), 5000), 0);
    }

    std::optional<RipStreamResult> NextResult(int timeoutMs = 10000)
    {
        std::unique_lock<std::mutex> hold(mutex_);
        // The condition is tested before waiting, so a result that came earlier is not missed.
        // Tests pass a short timeout, such as 300 ms, to show that no stream has ended.
        if (!changed_.wait_for(hold, std::chrono::milliseconds(timeoutMs), [this] { return !results_.empty(); }))
            return std::nullopt;
        RipStreamResult r = results_.front();
        results_.pop_front();
        return r;
    }

    // The server closes its side: the sender sees the end of the stream.
    static bool ServerClosed(TcpConnection& c)
    {
        // Unread bytes left behind make the close a reset.
        uint8_t byte;
        const long n = c.Receive(&byte, 1, 5000);
        return n == kTcpClosed || n == kTcpError;
    }

    std::vector<Bytes> PopAll(uint32_t lineBytes)
    {
        std::vector<Bytes> rows;
        // Pop returns a pointer without a length, so lineBytes must be the bytes per line of the
        // job in the ring. The row is copied before the next pop.
        while (const char* line = queue_->Pop())
            rows.emplace_back(line, line + lineBytes);
        return rows;
    }

    static Bytes ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }

    bool StreamOver()
    {
        // Only looks; the result stays in the list for NextResult.
        std::lock_guard<std::mutex> hold(mutex_);
        return !results_.empty();
    }

    bool LogHas(const std::string& text)
    {
        std::lock_guard<std::mutex> hold(mutex_);
        // Lines gather over the whole test and are not removed, so a match may come from an
        // earlier stream of the same test.
        for (const auto& l : log_)
            if (l.find(text) != std::string::npos)
                return true;
        return false;
    }

    std::filesystem::path dir_;
    uint8_t pattern_ = 0;
    uint8_t printing_ = 0;
    RipDataQueue::ReceiverConfig config_;
    std::unique_ptr<RipDataQueue> queue_;
    std::unique_ptr<RipReceiveServer> server_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<RipStreamResult> results_;
    std::vector<std::string> log_;
};

TEST_F(RipServerTest, LegacyRowsReachTheRingInOrderAndTheServerClosesAfterTheLastRow)
{
    StartServer();
    Job job{kPrnMagicFyft, 100, 2, 4, 25};
    job.legacy = true;
    TcpConnection sender = Connect();
    Send(sender, job.Stream(job.Rows()));
    // The sender keeps its side open: the server must not wait for more.
    EXPECT_TRUE(ServerClosed(sender));
    const auto result = NextResult();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->end, RipStreamEnd::Complete);
    EXPECT_FALSE(result->toFile);
    const PRN_HEADER h = queue_->GetHeader();
    EXPECT_EQ(h.magic, kPrnMagicFyft);
    EXPECT_EQ(h.width, 100u);
    EXPECT_EQ(h.height, 2u);
    EXPECT_EQ(h.channels, 4u);
    EXPECT_EQ(h.bytesPerLine, 25u);
    EXPECT_EQ(h.xDpi, 360u);
    // The 2 was stored at offset 32 of the legacy header, so this also checks that the field was
    // moved.
    EXPECT_EQ(h.bitsPerPixel, 2u);
    // A row is one channel of one line: 2 lines x 4 channels.
    EXPECT_EQ(queue_->GetReceivedRowCount(), 8);
    const auto rows = PopAll(25);
    ASSERT_EQ(rows.size(), 8u);
    for (uint64_t r = 0; r < 8; ++r)
        EXPECT_EQ(rows[r], job.Row(r)) << r;
    EXPECT_FALSE(queue_->TakeStreamBroken());
}

TEST_F(RipServerTest, PlainAndEncipheredStreamsArriveIdenticalInAnySegmentSize)
{
    StartServer();
    // 60 lines x 4 channels make 240 rows of 1000 bytes, so with segments of 1 the header and
    // every row arrive in pieces.
    Job job{kPrnMagicVKDR, 4000, 60, 4, 1000};
    for (const bool enciphered : {false, true}) {
        for (const size_t segment : {size_t(1), size_t(7), size_t(65536)}) {
            SCOPED_TRACE(std::to_string(enciphered) + " / " + std::to_string(segment));
            job.enciphered = enciphered;
            TcpConnection sender = Connect();
            // Sending has its own thread so that this one can empty the ring meanwhile. No reset
            // follows a round: once the stream is complete and its rows are popped, the next
            // sender is let in.
            std::thread send([&] { Send(sender, job.Stream(job.Rows()), segment); });
            // The ring is read while the rows come, as the band reader does.
            std::vector<Bytes> rows;
            while (rows.size() < job.Rows()) {
                // Looked at before the pop: an empty pop after the stream's end means no more rows.
                const bool over = StreamOver();
                if (const char* line = queue_->Pop())
                    rows.emplace_back(line, line + job.bytesPerLine);
                else if (over)
                    break;
            }
            // Joined before the assertions, because an ASSERT that returned with the thread still
            // joinable would end the whole program.
            send.join();
            const auto result = NextResult();
            ASSERT_TRUE(result);
            EXPECT_EQ(result->end, RipStreamEnd::Complete);
            EXPECT_EQ(queue_->GetHeader().magic, kPrnMagicVKDR);
            ASSERT_EQ(rows.size(), job.Rows()) << RipStreamEndName(result->end) << " " << result->rows << " pending "
                                               << queue_->GetPendingCount();
            for (uint64_t r = 0; r < job.Rows(); ++r)
                ASSERT_EQ(rows[r], job.Row(r)) << r;
        }
    }
}

TEST_F(RipServerTest, ChannelsOtherThanTheColourCountGoToTheJobFileWithTheHeaderAsReceived)
{
    StartServer();
    Job job{kPrnMagicVKDR, 400, 5, 6, 100};
    job.enciphered = true;
    const Bytes stream = job.Stream(job.Rows());
    TcpConnection sender = Connect();
    Send(sender, stream, 333);
    const auto result = NextResult();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->end, RipStreamEnd::Complete);
    EXPECT_TRUE(result->toFile);
    EXPECT_TRUE(queue_->HasReceivedFile());
    EXPECT_EQ(queue_->GetReceivedRowCount(), 30);
    EXPECT_EQ(queue_->GetPendingCount(), 0);
    // The file holds the stream exactly as sent, its header still enciphered, while the queue's
    // own copy of the header is deciphered, as the channel count below shows.
    EXPECT_EQ(ReadFile(config_.jobFilePath), stream);
    EXPECT_EQ(queue_->GetHeader().channels, 6u);
}

TEST_F(RipServerTest, BadHeadersAreRefusedBeforeAnyRowAndBlockTheServerUntilCleared)
{
    StartServer();
    struct Case {
        const char* name;
        Job job;
    };
    // The upper bound lies between the last case and the disk test below, whose 100000 bytes per
    // line pass the header check.
    const Case cases[] = {
        {"tag 0", Job{0, 100, 2, 4, 25}},
        {"bytes per line 0", Job{kPrnMagicVKDR, 100, 2, 4, 0}},
        {"bytes per line 100001", Job{kPrnMagicVKDR, 100, 2, 4, 100001}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TcpConnection sender = Connect();
        // The server may close once it has read the header, before the rows are all sent.
        const Bytes stream = c.job.Stream(2);
        (void)sender.SendAll(stream.data(), stream.size(), 5000);
        const auto result = NextResult();
        ASSERT_TRUE(result);
        EXPECT_EQ(result->end, RipStreamEnd::BadHeader);
        EXPECT_TRUE(ServerClosed(sender));
        EXPECT_EQ(queue_->GetReceivedRowCount(), 0);
        EXPECT_EQ(queue_->GetPendingCount(), 0);
        // The timer shows the message once.
        EXPECT_TRUE(queue_->TakeHeaderError());
        EXPECT_FALSE(queue_->TakeHeaderError());

        // Nothing is taken in until the flag is cleared.
        const Job good{kPrnMagicVKDR, 100, 1, 4, 25};
        TcpConnection next = Connect();
        Send(next, good.Stream(good.Rows()));
        // Taking the error above only reported it once; the block stays until ClearHeaderError,
        // after which the waiting stream is served without being sent again.
        EXPECT_FALSE(NextResult(300));
        queue_->ClearHeaderError();
        const auto served = NextResult();
        ASSERT_TRUE(served);
        EXPECT_EQ(served->end, RipStreamEnd::Complete);
        // Popping the 4 rows also empties the ring, without which the next case's sender would be
        // kept waiting.
        EXPECT_EQ(PopAll(25).size(), 4u);
    }
}

TEST_F(RipServerTest, AJobFileThatCannotBeMadeClosesTheStreamAndRecordsNoFile)
{
    // The job file's folder is a file.
    std::ofstream(dir_ / "temp") << "x";
    StartServer();
    // Six channels send the job to the file rather than the ring.
    Job job{kPrnMagicVKDR, 100, 2, 6, 25};
    TcpConnection sender = Connect();
    Send(sender, job.Stream(job.Rows()));
    const auto result = NextResult();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->end, RipStreamEnd::FileFailed);
    EXPECT_TRUE(ServerClosed(sender));
    EXPECT_FALSE(queue_->HasReceivedFile());
    EXPECT_EQ(queue_->GetReceivedRowCount(), 0);
    EXPECT_TRUE(LogHas("cannot make the job file"));
}

// A sender writes as much as its header declares: one that declares more than the job file's disk
// can take (here petabytes) is refused before the file is made, the operator is told, and the next
// stream is served.
TEST_F(RipServerTest, AJobLargerThanTheDiskIsRefusedBeforeItsFileIsMade)
{
    StartServer();
    // 4294967295 lines x 6 channels x 100000 bytes are about 2.6 petabytes, while only the header
    // and 1 MiB of rows are really sent. The refusal thus rests on the declared size.
    Job huge{kPrnMagicVKDR, 400000, 0xFFFFFFFFu, 6, 100000};
    TcpConnection sender = Connect();
    (void)sender.SendAll(huge.Header().data(), huge.Header().size(), 5000);
    Bytes rows(1 << 20, 0x5A);
    (void)sender.SendAll(rows.data(), rows.size(), 2000);
    const auto result = NextResult();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->end, RipStreamEnd::TooLarge);
    EXPECT_TRUE(ServerClosed(sender));
    EXPECT_FALSE(std::filesystem::exists(config_.jobFilePath));
    EXPECT_FALSE(queue_->HasReceivedFile());
    EXPECT_EQ(queue_->GetReceivedRowCount(), 0);
    EXPECT_TRUE(queue_->TakeOversizedStream());
    EXPECT_FALSE(queue_->TakeOversizedStream());
    EXPECT_TRUE(LogHas("more than the disk"));

    // Once the flag has been taken, no further call is needed before the next stream, unlike after
    // a bad header.
    const Job good{kPrnMagicVKDR, 100, 2, 6, 25};
    TcpConnection next = Connect();
    Send(next, good.Stream(good.Rows()));
    const auto served = NextResult();
    ASSERT_TRUE(served);
    EXPECT_EQ(served->end, RipStreamEnd::Complete);
    EXPECT_EQ(ReadFile(config_.jobFilePath), good.Stream(good.Rows()));
}

TEST_F(RipServerTest, ASenderThatClosesEarlyOrGoesSilentBreaksTheStreamAndItsRowsStay)
{
    // With 300 ms the silent sender is given up soon; the default of 60 s would outlast the 10 s
    // that NextResult waits.
    StartServer("127.0.0.1", 300);
    const Job job{kPrnMagicVKDR, 100, 4, 4, 25};
    for (const bool closes : {true, false}) {
        SCOPED_TRACE(closes ? "closes" : "silent");
        TcpConnection sender = Connect();
        // Half of the 16 declared rows are sent, 8 rows of 25 bytes, so the stream always stops at
        // the end of a row.
        Send(sender, job.Stream(job.Rows() / 2));
        if (closes)
            sender.ShutdownSend();
        const auto result = NextResult();
        ASSERT_TRUE(result);
        EXPECT_EQ(result->end, RipStreamEnd::Broken);
        EXPECT_EQ(result->rows, job.Rows() / 2);
        // Taking the flag is also what frees the way for the next round, since an untaken stop
        // holds back the next sender.
        EXPECT_TRUE(queue_->TakeStreamBroken());
        EXPECT_FALSE(queue_->TakeStreamBroken());
        EXPECT_EQ(queue_->GetPendingCount(), int(job.Rows() / 2));
        EXPECT_TRUE(ServerClosed(sender));
        // The job side takes the rows up and resets the queue.
        queue_->ResetAfterJob();
    }
}

// A sender that closes right after its header put nothing into the ring, so no job starts for it:
// it raises no stop, which the window would otherwise take as the stop of the next sender's job.
// The next job, sent at once, is taken in whole.
TEST_F(RipServerTest, AStreamEndingAfterItsHeaderStopsNothingAndTheNextJobArrivesWhole)
{
    StartServer();
    const Job cut{kPrnMagicVKDR, 100, 50, 4, 25};
    const Job good{kPrnMagicVKDR, 100, 3, 4, 25};
    TcpConnection first = Connect();
    Send(first, cut.Header());
    first.ShutdownSend();
    // The second sender connects and sends before the first result is looked at, so its job is
    // already waiting when the first stream ends. Results come in the order the streams were
    // served.
    TcpConnection second = Connect();
    Send(second, good.Stream(good.Rows()));

    auto result = NextResult();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->end, RipStreamEnd::Broken);
    EXPECT_EQ(result->rows, 0u);
    EXPECT_TRUE(LogHas("RIP stream broken after 0 of 200 rows"));
    result = NextResult();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->end, RipStreamEnd::Complete);
    EXPECT_FALSE(queue_->TakeStreamBroken()) << "a stop the second job would take for its own";
    const auto rows = PopAll(25);
    ASSERT_EQ(rows.size(), good.Rows());
    for (uint64_t r = 0; r < good.Rows(); ++r)
        EXPECT_EQ(rows[r], good.Row(r)) << r;
}

// A stream broken after some rows raises the stop of its job. Until the window has taken it, the
// next sender waits, even when the broken job has already ended: the stop meets its own job.
TEST_F(RipServerTest, TheNextSenderWaitsUntilABrokenStreamsStopIsTaken)
{
    StartServer();
    const Job job{kPrnMagicVKDR, 100, 4, 4, 25};
    TcpConnection first = Connect();
    Send(first, job.Stream(job.Rows() / 2));
    first.ShutdownSend();
    auto result = NextResult();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->end, RipStreamEnd::Broken);
    EXPECT_EQ(PopAll(25).size(), job.Rows() / 2);
    queue_->ResetAfterJob();  // the broken job ran out of rows and ended

    TcpConnection second = Connect();
    Send(second, job.Stream(job.Rows()));
    // The ring is empty and the queue has been reset, so the untaken stop is the one thing left
    // that holds the second sender back.
    EXPECT_FALSE(NextResult(300));
    EXPECT_EQ(queue_->GetPendingCount(), 0);
    EXPECT_TRUE(queue_->TakeStreamBroken());  // the window's timer
    result = NextResult();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->end, RipStreamEnd::Complete);
    EXPECT_EQ(PopAll(25).size(), job.Rows());
}

// A sender that trickles its header (or sends nothing) loses the connection once the header's
// time is up, and the next sender is served.
TEST_F(RipServerTest, AHeaderThatDoesNotComeInTimeEndsTheConnection)
{
    // The receive timeout stays at 60 s, so it must be the header's 300 ms that end the
    // connection.
    StartServer("127.0.0.1", 60000, 300);
    const Job job{kPrnMagicVKDR, 100, 2, 4, 25};
    for (const bool trickles : {true, false}) {
        SCOPED_TRACE(trickles ? "a byte every 20 ms" : "nothing");
        TcpConnection slow = Connect();
        std::atomic<bool> over{false};
        std::thread trickle([&] {
            if (!trickles)
                return;
            // The whole stream is trickled, 84 + 200 bytes. The header alone would take about 1.7
            // s, and no gap between bytes comes near the receive timeout, so only a limit on the
            // header's total time can catch this sender.
            const Bytes header = job.Stream(job.Rows());
            for (size_t i = 0; i < header.size() && !over.load(); ++i) {
                if (slow.SendAll(&header[i], 1, 1000) <= 0)
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
        const auto result = NextResult(10000);
        // Set before the join so that the trickling thread stops at its next byte even if its
        // sends still succeed.
        over = true;
        trickle.join();
        ASSERT_TRUE(result);
        EXPECT_EQ(result->end, RipStreamEnd::HeaderLate);
        EXPECT_EQ(queue_->GetPendingCount(), 0);
        EXPECT_TRUE(ServerClosed(slow));
        EXPECT_TRUE(LogHas("no whole header within 300 ms; connection closed"));

        TcpConnection next = Connect();
        Send(next, job.Stream(job.Rows()));
        const auto served = NextResult();
        ASSERT_TRUE(served);
        EXPECT_EQ(served->end, RipStreamEnd::Complete);
        EXPECT_EQ(PopAll(25).size(), job.Rows());
        queue_->ResetAfterJob();
    }
}

TEST_F(RipServerTest, ASenderWaitsWhileAJobPrintsAndWhileTheLastStreamIsNotTakenUp)
{
    StartServer();
    const Job job{kPrnMagicVKDR, 100, 1, 4, 25};
    // The window's flags are single bytes written atomically.
    __atomic_store_n(&printing_, 1, __ATOMIC_RELEASE);
    TcpConnection first = Connect();
    Send(first, job.Stream(job.Rows()));
    // The stream has been sent in full, yet nothing is served while the printing flag is set.
    // Clearing the flag is enough to let it in.
    EXPECT_FALSE(NextResult(300));
    __atomic_store_n(&printing_, 0, __ATOMIC_RELEASE);
    auto result = NextResult();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->end, RipStreamEnd::Complete);

    // The four rows wait for their job: a second sender must not wipe them.
    TcpConnection second = Connect();
    Send(second, job.Stream(job.Rows()));
    EXPECT_FALSE(NextResult(300));
    EXPECT_EQ(queue_->GetPendingCount(), 4);
    // From here the receiver is held by the job and not by the rows: after the pops the ring is
    // empty, yet the second sender still waits until ResetAfterJob.
    queue_->HoldReceiver();  // the job thread starts
    EXPECT_EQ(PopAll(25).size(), 4u);
    EXPECT_FALSE(NextResult(300));
    queue_->ResetAfterJob();  // and ends
    result = NextResult();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->end, RipStreamEnd::Complete);
}

TEST_F(RipServerTest, AShortHeaderRecordsNothing)
{
    StartServer();
    TcpConnection sender = Connect();
    // 30 bytes are fewer than even the legacy header's 48. As the sender then closes, the stream
    // ends as short and not as late, and it raises no error that would block the next sender.
    Send(sender, Bytes(30, 0x56));
    sender.ShutdownSend();
    const auto result = NextResult();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->end, RipStreamEnd::ShortHeader);
    EXPECT_FALSE(queue_->HasHeaderError());
    EXPECT_FALSE(queue_->TakeStreamBroken());
}

TEST_F(RipServerTest, StopEndsAStreamInProgressAndABindFailureIsFlagged)
{
    StartServer();
    const Job job{kPrnMagicVKDR, 100, 4, 4, 25};
    TcpConnection sender = Connect();
    // 3 of 16 rows are sent and the connection stays open, so the server is left waiting for more
    // when Stop is called.
    Send(sender, job.Stream(3));
    // Wait until the server is in the rows.
    while (queue_->GetReceivedRowCount() < 3)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    server_->Stop();
    EXPECT_FALSE(server_->Running());
    // An end brought about by Stop is not a broken stream, so no stop for a job is raised.
    EXPECT_FALSE(queue_->TakeStreamBroken());

    // The listener keeps a port chosen by the system, so the second server cannot bind to it. The
    // failure is reported twice, by Start and by a flag in the queue.
    TcpListener holder;
    ASSERT_TRUE(holder.Listen("127.0.0.1", 0, 1));
    RipDataQueue busy("127.0.0.1", holder.Port());
    RipReceiveServer second(busy, {});
    EXPECT_FALSE(second.Start());
    EXPECT_TRUE(busy.TakeBindFailure());
}

TEST_F(RipServerTest, ListeningBeyondThisComputerIsWarnedAboutForEverySender)
{
    StartServer("0.0.0.0");
    EXPECT_TRUE(LogHas("Warning: RIP server listens on 0.0.0.0"));
    TcpConnection sender = Connect();
    sender.ShutdownSend();
    // The sender sends nothing and closes, which still produces a result. Waiting for it makes
    // sure the stream has been handled before the log is searched; the text stops at the colon
    // because the sender's port varies.
    ASSERT_TRUE(NextResult());
    EXPECT_TRUE(LogHas("Warning: RIP job stream from 127.0.0.1:"));
}

TEST(RipStreamHeader, LegacyFieldsMoveToTheirPlacesAndTheRestStaysAsReceived)
{
    uint8_t legacy[48];
    // The bytes run from 1 to 48 without repeating, so each word in the result shows where it came
    // from.
    for (int i = 0; i < 48; ++i)
        legacy[i] = uint8_t(i + 1);
    const PRN_HEADER h = MapLegacyRipHeader(legacy);
    uint8_t out[84];
    h.ToBytes(out);
    // Each pair is the legacy offset and the new one: the width moves from 20 to 8, the height
    // from 16 to 12.
    const int moves[][2] = {{4, 24}, {8, 28}, {12, 36}, {16, 12}, {20, 8}, {28, 16}, {32, 20}};
    for (const auto& m : moves)
        EXPECT_EQ(PrnLoadLe32(out + m[1]), PrnLoadLe32(legacy + m[0])) << m[1];
    // The word at 4 is copied to 24 but also stays where it was, so the legacy x dpi appears twice
    // in the result.
    EXPECT_EQ(std::memcmp(out, legacy, 8), 0);      // tag and the legacy x dpi word
    EXPECT_EQ(std::memcmp(out + 40, legacy + 40, 8), 0);
    for (int i = 48; i < 84; ++i)
        EXPECT_EQ(out[i], 0) << i;
}

}  // namespace
