/*
 * Accepts print data over TCP and feeds it into the shared RIP queue, one sender at a time. The
 * worker thread runs Serve: it waits until the queue and printer are free, accepts a connection,
 * clears the queue and lets ReceiveRipStream read through a TcpByteSource. That source turns
 * socket results into byte counts and keeps the reason for a failure in flags. Stop must end the
 * accept, any stream and the thread before the listener is freed.
 */
#include "operations/intake/RipReceiveServer.h"

#include <algorithm>
#include <chrono>

#include "platform/net/TcpListener.h"
#include "printdata/RipDataQueue.h"

namespace {

// Connections that arrive while a stream or its job is in progress wait in the system's listen
// backlog.
constexpr int kBacklog = 20;

using Clock = std::chrono::steady_clock;

// Reads from one connection under two limits: a timeout for each receive and, until HeaderReceived
// is called, one deadline for the whole header. The deadline runs from construction, so a sender
// that trickles bytes cannot extend it. The connection and sleep function are held by reference
// and must outlive the object.
class TcpByteSource : public RipByteSource {
public:
    TcpByteSource(TcpConnection& connection, int timeoutMs, int headerTimeoutMs, const WorkerThread::SleepFn& sleep)
        : connection_(connection), timeoutMs_(timeoutMs), headerDeadline_(Clock::now() + std::chrono::milliseconds(headerTimeoutMs)),
          sleep_(sleep)
    {
    }

    long Receive(void* buffer, size_t size) override
    {
        int waitMs = timeoutMs_;
        if (!headerIn_) {
            // Rounded up, so a remaining fraction of a millisecond does not count as already late.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(headerDeadline_ - Clock::now()).count();
            if (left <= 0) {
                headerLate_ = true;
                return -1;
            }
            // With a 30000 ms receive timeout and 3000 ms left for the header, the wait is 3000
            // ms.
            waitMs = int(std::min<long long>(waitMs, left));
        }
        const long n = connection_.Receive(buffer, size, waitMs);
        if (n == kTcpStopped)
            stopping_ = true;
        if (n == kTcpTimedOut && !headerIn_ && Clock::now() >= headerDeadline_)
            headerLate_ = true;
        // Stop, timeout and error all become -1; callers tell them apart through Stopping and
        // HeaderLate.
        return n >= 0 ? n : -1;
    }
    void HeaderReceived() override { headerIn_ = true; }
    bool HeaderLate() const override { return headerLate_; }
    bool Pause(int ms) override
    {
        if (!sleep_(ms))
            stopping_ = true;
        return !stopping_;
    }
    bool Stopping() const override { return stopping_; }

private:
    TcpConnection& connection_;
    int timeoutMs_;
    Clock::time_point headerDeadline_;
    const WorkerThread::SleepFn& sleep_;
    bool stopping_ = false;
    bool headerIn_ = false;
    bool headerLate_ = false;
};

// A null flag counts as clear.
bool FlagSet(const uint8_t* flag) { return flag != nullptr && __atomic_load_n(flag, __ATOMIC_ACQUIRE) != 0; }

}  // namespace

RipReceiveServer::RipReceiveServer(RipDataQueue& queue, Options options)
    : queue_(queue), options_(std::move(options))
{
}

RipReceiveServer::~RipReceiveServer() { Stop(); }

bool RipReceiveServer::Start()
{
    // Starting a running server changes nothing and reports success.
    if (worker_.Running())
        return true;
    const std::string& address = queue_.ServerAddress();
    listener_ = std::make_unique<TcpListener>();
    if (!listener_->Listen(address, queue_.ServerPort(), kBacklog)) {
        queue_.SetBindFailure();
        if (options_.log)
            options_.log("RIP server cannot listen on " + address + ":" + std::to_string(queue_.ServerPort()) +
                         ": " + listener_->LastError());
        listener_.reset();
        return false;
    }
    port_ = listener_->Port();
    loopback_ = TcpListener::IsLoopback(address);
    if (!loopback_ && options_.log)
        options_.log("Warning: RIP server listens on " + address + ":" + std::to_string(port_) +
                     " and takes print jobs from other computers");
    worker_.Start([this](const WorkerThread::SleepFn& sleep) { Serve(sleep); });
    return true;
}

void RipReceiveServer::Stop()
{
    if (listener_)
        listener_->RequestStop();
    // A stream may wait for room in a full ring that nobody empties any more.
    if (inStream_.load())
        queue_.Stop();
    // The thread uses listener_, so it has to end before the reset below.
    worker_.Stop();
    listener_.reset();
}

bool RipReceiveServer::ReadyForSender() const
{
    if (queue_.HasHeaderError() || queue_.IsReceiverHeld())
        return false;
    // The last stream's break is not taken up yet: its stop must meet its own job, not the next one.
    if (queue_.HasStreamBroken())
        return false;
    const RipDataQueue::ReceiverConfig config = queue_.GetConfig();
    // Without a pattern flag no sender is taken, whereas a missing printing flag counts as not
    // printing.
    if (config.patternFlag == nullptr || FlagSet(config.printingFlag))
        return false;
    // The last stream's job has not been taken up yet: a new stream would wipe it.
    return queue_.GetPendingCount() == 0 && !queue_.HasReceivedFile();
}

void RipReceiveServer::Serve(const WorkerThread::SleepFn& sleep)
{
    while (!listener_->StopRequested()) {
        if (!ReadyForSender()) {
            if (!sleep(1))
                return;
            continue;
        }
        TcpConnection connection;
        // The poll time limits each accept, so readiness is checked again even when nobody
        // connects.
        const long accepted = listener_->Accept(connection, options_.acceptPollMs);
        if (accepted == kTcpStopped)
            return;
        if (accepted != 1) {
            // An accept that fails outright (no descriptors left) must not spin.
            if (accepted == kTcpError && !sleep(10))
                return;
            continue;
        }
        // A job may have started while the accept waited: the sender waits for it as in the backlog.
        while (!ReadyForSender()) {
            if (!sleep(1))
                return;
        }
        if (!loopback_ && options_.log)
            options_.log("Warning: RIP job stream from " + connection.Peer());
        // Clearing is allowed only now, after ReadyForSender has confirmed that no earlier job is
        // left in the queue.
        queue_.Clear();
        // Tells Stop that a stream may be blocked on the queue; outside a stream, Stop leaves the
        // queue alone.
        inStream_ = true;
        TcpByteSource source(connection, options_.receiveTimeoutMs, options_.headerTimeoutMs, sleep);
        const RipStreamResult result = ReceiveRipStream(source, queue_, options_.log);
        connection.Close();
        inStream_ = false;
        if (result.end == RipStreamEnd::HeaderLate && options_.log)
            options_.log("RIP stream from " + connection.Peer() + ": no whole header within " +
                         std::to_string(options_.headerTimeoutMs) + " ms; connection closed");
        if (options_.streamEnded)
            options_.streamEnded(result);
    }
}
